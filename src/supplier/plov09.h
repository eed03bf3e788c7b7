// Receiving against a supplier order, "plov09": one line of the order
// (SessionContext numero, anno, bns) with what was ordered; the clerk
// records the delivered packages, quantity and lot, which mark the line
// received, or removes the line from the order. Saving also teaches
// "codean" the line's EAN when it does not know it.
#pragma once

#include "core/db/datalink.h"
#include "core/ui/screen.h"
#include "shared/entry_screen.h"
#include "supplier/receiving.h"

namespace gw::supplier {

class plov09 final : public shared::EntryScreen {
 public:
  explicit plov09(ui::Terminal& terminal);

  ui::TextBox descrw;
  ui::Label Label5;
  ui::TextBox codicew;
  ui::Label Label2;
  ui::TextBox giacew;
  ui::Label Label3;
  ui::TextBox eanw;
  ui::Label Label6;
  ui::TextBox lottofw;
  ui::Label Label1;
  ui::TextBox imbw;
  ui::Label Label4, Label7;
  ui::Label Label8;
  ui::TextBox colliw, quanw;
  ui::Label Label9;
  ui::TextBox collicw, quanciw;
  ui::Button Command5, Command2, Command1;
  db::DataLink Data1;

  void Form_Load() override;
  // What a case label read on the detail tells: the EAN it was found by
  // (where the line has none), the lot, and the delivered packages with
  // their quantity, left to confirm.
  void collo(const std::string& ean, const CaseLabel& label);

 private:
  void collicw_KeyPress(int& key_ascii);
  void quanw_KeyPress(int& key_ascii);
  void Command5_Click();
  void Command2_Click();

  // Runs the line query on Data1; true when the line is there.
  bool riga();
  // Stores the delivered values in the line; each must stay below `bound`.
  void carica(double bound);
  // Refuses a quantity: the message, then the box emptied and focused.
  void rifiuta(ui::TextBox& box);
  // Closes this screen and the detail, then opens the detail afresh.
  void riapri();
};

}  // namespace gw::supplier
