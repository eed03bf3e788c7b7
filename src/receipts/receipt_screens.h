// The screens of the receipts subsystem.
#pragma once

#include "core/ui/terminal.h"

namespace gw::receipts {

void RegisterReceiptScreens(ui::ScreenRegistry& registry);

}  // namespace gw::receipts
