// The screens of the shelf labels and prices subsystem.
#pragma once

#include "core/ui/terminal.h"

namespace gw::labels {

void RegisterLabelScreens(ui::ScreenRegistry& registry);

}  // namespace gw::labels
