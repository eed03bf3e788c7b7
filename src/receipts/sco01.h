// Receipt menu "sco01": proposes the number of a new receipt, takes its
// description and opens the receipt's entry, the list of the receipts that
// wait for a till and the list to delete receipts from.
#pragma once

#include <cstdint>

#include "core/db/datalink.h"
#include "core/ui/screen.h"

namespace gw::receipts {

class sco01 final : public ui::Screen {
 public:
  explicit sco01(ui::Terminal& terminal);

  ui::Button Command1;
  ui::Label Label1;
  ui::TextBox operw;
  ui::TextBox descliw;
  ui::Button Command12;
  ui::Button Command13;
  ui::Button Command3;
  ui::Button Command5;
  db::DataLink Data1;

  void Form_Load() override;

 private:
  void Command12_Click();
  void Command13_Click();

  // The number proposed at load, until a receipt is opened under it; 0 then.
  int32_t proposta_ = 0;
};

}  // namespace gw::receipts
