// Supplier-order entry "morvi02f" ("Immissione Ordine"): the lines of the
// order being prepared for the current supplier, one working line of
// "ordine" per EAN, with the save button and "Elimina".
#pragma once

#include "shared/work_entry.h"

namespace gw::supplier {

class morvi02f final : public shared::WorkEntry {
 public:
  explicit morvi02f(ui::Terminal& terminal);

  ui::Button Command5, Command12;
};

}  // namespace gw::supplier
