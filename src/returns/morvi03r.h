// Return view "morvi03r" ("Consultazione Resi"): every working return line,
// searchable and sortable; "Vedo articolo" reopens the chosen line in the
// return entry over the view.
#pragma once

#include "core/db/datalink.h"
#include "lookup/list_screen.h"

namespace gw::returns {

class morvi03r final : public lookup::ListScreen {
 public:
  explicit morvi03r(ui::Terminal& terminal);

  ui::Label Label1;
  ui::Label Label2;
  db::DataLink ordine;
  db::DataLink Data1;
};

}  // namespace gw::returns
