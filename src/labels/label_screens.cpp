/*
 * Registers the four label screens under their names, so that a call such as Show("morvi08") from
 * the label menu can build each one on the terminal.
 */
#include "labels/label_screens.h"

#include <memory>

#include "labels/morvi07.h"
#include "labels/morvi08.h"
#include "labels/morvi08b.h"
#include "labels/morvi10.h"

namespace gw::labels {

void RegisterLabelScreens(ui::ScreenRegistry& registry) {
  registry.add("morvi07", [](ui::Terminal& t) { return std::make_unique<morvi07>(t); });
  registry.add("morvi08", [](ui::Terminal& t) { return std::make_unique<morvi08>(t); });
  registry.add("morvi10", [](ui::Terminal& t) { return std::make_unique<morvi10>(t); });
  registry.add("morvi08b", [](ui::Terminal& t) { return std::make_unique<morvi08b>(t); });
}

}  // namespace gw::labels
