// The label menu "morvi07": the label requests (morvi08), the list of the
// current selection (morvi10), the price change (morvi08b), and the button
// that empties the selection while the labels stay requested for printing.
#pragma once

#include "core/ui/screen.h"

namespace gw::labels {

class morvi07 final : public ui::Screen {
 public:
  explicit morvi07(ui::Terminal& terminal);

  ui::Button Command1;
  ui::Button Command12, Command13, Command2;
  // Declared before the button that covers it: seen once that one hides.
  ui::Label Label1;
  ui::Button Command3;
  ui::Button Command5;

  void Form_Load() override;

 private:
  void Command3_Click();
};

}  // namespace gw::labels
