/*
 * Makes the supplier screens openable by name: RegisterSupplierScreens adds one factory per name
 * to the registry, and each factory builds a new screen on the terminal it is given. These are the
 * names that Show and OpenScreen use, as plov10 does with "plov08" and "plov09".
 */
#include "supplier/supplier_screens.h"

#include <memory>

#include "supplier/cnfordf.h"
#include "supplier/morvi01f.h"
#include "supplier/morvi02f.h"
#include "supplier/morvi03f.h"
#include "supplier/morvif.h"
#include "supplier/plov07.h"
#include "supplier/plov08.h"
#include "supplier/plov09.h"
#include "supplier/plov10.h"

namespace gw::supplier {

// Each of the nine screens gets one entry, under its own class name.
void RegisterSupplierScreens(ui::ScreenRegistry& registry) {
  registry.add("morvif", [](ui::Terminal& t) { return std::make_unique<morvif>(t); });
  registry.add("plov07", [](ui::Terminal& t) { return std::make_unique<plov07>(t); });
  registry.add("plov08", [](ui::Terminal& t) { return std::make_unique<plov08>(t); });
  registry.add("plov10", [](ui::Terminal& t) { return std::make_unique<plov10>(t); });
  registry.add("plov09", [](ui::Terminal& t) { return std::make_unique<plov09>(t); });
  registry.add("morvi01f", [](ui::Terminal& t) { return std::make_unique<morvi01f>(t); });
  registry.add("morvi02f", [](ui::Terminal& t) { return std::make_unique<morvi02f>(t); });
  registry.add("morvi03f", [](ui::Terminal& t) { return std::make_unique<morvi03f>(t); });
  registry.add("cnfordf", [](ui::Terminal& t) { return std::make_unique<cnfordf>(t); });
}

}  // namespace gw::supplier
