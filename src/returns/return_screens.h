// Supplier returns: the returns menu, the entry and view of the working
// return lines, and their confirmation into a return delivery note.
#pragma once

#include "core/ui/terminal.h"

namespace gw::returns {

void RegisterReturnScreens(ui::ScreenRegistry& registry);

}  // namespace gw::returns
