// The supplier menu "morvif": everything done with the supplier chosen on
// the start screen (SessionContext codfor and desfor): the supplier orders,
// the returns and the goods receiving.
#pragma once

#include "core/ui/screen.h"

namespace gw::supplier {

class morvif final : public ui::Screen {
 public:
  explicit morvif(ui::Terminal& terminal);

  ui::Button Command1;
  ui::Label Label1;
  ui::Button Command12, Command13, Command7;
  ui::Button Command5;

  void Form_Load() override;

 private:
  void Command7_Click();
  void Command5_Click();
};

}  // namespace gw::supplier
