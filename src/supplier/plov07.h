// The supplier-order menu "plov07" ("ORDINI FORNITORI"): a new order or the
// list of the orders in progress.
#pragma once

#include "core/ui/screen.h"

namespace gw::supplier {

class plov07 final : public ui::Screen {
 public:
  explicit plov07(ui::Terminal& terminal);

  ui::Button Command1;
  ui::Label Label1;
  ui::TextBox opew;
  ui::Button Command2, Command13;
  ui::Button Command5;

  void Form_Load() override;

 private:
  void Command5_Click();
};

}  // namespace gw::supplier
