// Receipt delete "sco05" ("Cancellazione Scontrini"): every receipt, sent
// or not. Picking one shows it in two fields; "ELIMINA ORDINE" removes it,
// header and lines, and closes the list.
#pragma once

#include "core/db/datalink.h"
#include "lookup/list_screen.h"

namespace gw::receipts {

class sco05 final : public lookup::ListScreen {
 public:
  explicit sco05(ui::Terminal& terminal);

  ui::Label Label1;
  ui::TextBox numerow;
  ui::Label Label4;
  ui::TextBox desw;
  ui::Button Command4;
  db::DataLink inventario;

 private:
  void rowClick(int row) override;
  void Command4_Click();

  bool picked_ = false;  // a receipt has been picked on this list
};

}  // namespace gw::receipts
