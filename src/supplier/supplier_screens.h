// The supplier side: the supplier menu, the supplier-order menu, the entry,
// view and confirmation of new supplier orders, the list and detail of the
// orders in progress with their shelf labels, and the receiving against an
// order.
#pragma once

#include <string_view>

#include "core/ui/terminal.h"

namespace gw::supplier {

void RegisterSupplierScreens(ui::ScreenRegistry& registry);

// The screen `name` if it is open in the session, as its own class;
// nullptr otherwise.
template <typename S>
S* OpenScreen(ui::Terminal& terminal, std::string_view name) {
  return dynamic_cast<S*>(terminal.openScreen(name));
}

}  // namespace gw::supplier
