/*
 * Registers the four return screens under the names that the menu and list params use, and each
 * factory builds a new screen on the given terminal.
 */
#include "returns/return_screens.h"

#include <memory>

#include "returns/cnfordr.h"
#include "returns/morvi01r.h"
#include "returns/morvi02r.h"
#include "returns/morvi03r.h"

namespace gw::returns {

void RegisterReturnScreens(ui::ScreenRegistry& registry) {
  registry.add("morvi01r", [](ui::Terminal& t) { return std::make_unique<morvi01r>(t); });
  registry.add("morvi02r", [](ui::Terminal& t) { return std::make_unique<morvi02r>(t); });
  registry.add("morvi03r", [](ui::Terminal& t) { return std::make_unique<morvi03r>(t); });
  registry.add("cnfordr", [](ui::Terminal& t) { return std::make_unique<cnfordr>(t); });
}

}  // namespace gw::returns
