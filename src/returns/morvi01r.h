// The returns menu "morvi01r" ("GESTIONE RESI"): the goods going back to the
// current supplier, entered, viewed, confirmed into a return delivery note
// or deleted.
#pragma once

#include "shared/work_menu.h"

namespace gw::returns {

class morvi01r final : public shared::WorkMenu {
 public:
  explicit morvi01r(ui::Terminal& terminal);
};

}  // namespace gw::returns
