// The supplier-order menu "morvi01f" ("GESTIONE ORDINE"): the working lines
// of the order being prepared for the current supplier, entered, viewed,
// confirmed into a numbered supplier order or deleted.
#pragma once

#include "shared/work_menu.h"

namespace gw::supplier {

class morvi01f final : public shared::WorkMenu {
 public:
  explicit morvi01f(ui::Terminal& terminal);
};

}  // namespace gw::supplier
