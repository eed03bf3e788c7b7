/*
 * Registers each receipt screen under its own name, with a factory that builds it on the terminal
 * it is given. sco01 opens sco02, sco03 and sco05 through Show with these names.
 */
#include "receipts/receipt_screens.h"

#include <memory>

#include "receipts/sco01.h"
#include "receipts/sco02.h"
#include "receipts/sco03.h"
#include "receipts/sco04.h"
#include "receipts/sco05.h"

namespace gw::receipts {

// A name passed to Show must match one added here.
void RegisterReceiptScreens(ui::ScreenRegistry& registry) {
  registry.add("sco01", [](ui::Terminal& t) { return std::make_unique<sco01>(t); });
  registry.add("sco02", [](ui::Terminal& t) { return std::make_unique<sco02>(t); });
  registry.add("sco03", [](ui::Terminal& t) { return std::make_unique<sco03>(t); });
  registry.add("sco04", [](ui::Terminal& t) { return std::make_unique<sco04>(t); });
  registry.add("sco05", [](ui::Terminal& t) { return std::make_unique<sco05>(t); });
}

}  // namespace gw::receipts
