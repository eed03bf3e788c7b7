// The label list "morvi10": the codes in the current shelf-label selection
// of the working database with the labels requested for each, and their
// total. The code box lists the selection from the typed code onward, the
// description box from the typed description onward, and the description
// header sorts it, descending and ascending in turn.
#pragma once

#include "core/db/datalink.h"
#include "lookup/list_screen.h"

namespace gw::labels {

class morvi10 final : public lookup::ListScreen {
 public:
  explicit morvi10(ui::Terminal& terminal);

  ui::Label Label1;
  ui::Label Label4;
  db::DataLink ordine;
  db::DataLink Data1;

  void Form_Load() override;
};

}  // namespace gw::labels
