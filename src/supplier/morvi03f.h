// Supplier-order view "morvi03f" ("Consultazione Ordine"): every working
// line of the order being prepared, searchable and sortable; "Vedo
// articolo" reopens the chosen line in the entry over the view.
#pragma once

#include "core/db/datalink.h"
#include "lookup/list_screen.h"

namespace gw::supplier {

class morvi03f final : public lookup::ListScreen {
 public:
  explicit morvi03f(ui::Terminal& terminal);

  ui::Label Label1;
  ui::Label Label2;
  db::DataLink ordine;
  db::DataLink Data1;
};

}  // namespace gw::supplier
