// Receipt view "sco04" ("Consultazione Scontrino"): the lines of the current
// receipt, the way back into its entry for more lines, and "CONFERMA
// SCONTRINO", whose frame sends the receipt to till 1, 2 or 3
// (`Travaso_Scontrino`).
#pragma once

#include <cstdint>

#include "core/db/datalink.h"
#include "lookup/list_screen.h"

namespace gw::receipts {

class sco04 final : public lookup::ListScreen {
 public:
  explicit sco04(ui::Terminal& terminal);

  ui::Label Label1;
  ui::TextBox operw;
  ui::Label Label4;
  ui::TextBox descliw;
  ui::Button Command2;
  ui::Frame Frame1;
  ui::Button Command4, Command3, Command6, Command7;
  ui::Button Command9;
  ui::Button Command8;
  db::DataLink inventario;
  db::DataLink casse;

  void Form_Load() override;

 private:
  void rowClick(int row) override;
  // A till button: the till's database from "casse", then the transfer.
  void cassa(int16_t numero);
  void Travaso_Scontrino(int16_t numero);
  void Command8_Click();
};

}  // namespace gw::receipts
