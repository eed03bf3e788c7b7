// Return entry "morvi02r" ("Immissione Resi"): the goods going back to the
// current supplier, one working line of "resi" per EAN. A line is saved by
// the scan or by Enter in the quantity; one without a description is
// refused; "Annulla" and Esc do nothing.
#pragma once

#include "shared/work_entry.h"

namespace gw::returns {

class morvi02r final : public shared::WorkEntry {
 public:
  explicit morvi02r(ui::Terminal& terminal);
};

}  // namespace gw::returns
