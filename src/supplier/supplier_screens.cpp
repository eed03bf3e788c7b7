#include "supplier/supplier_screens.h"

#include <memory>

#include "supplier/morvif.h"
#include "supplier/plov07.h"
#include "supplier/plov08.h"
#include "supplier/plov09.h"
#include "supplier/plov10.h"

namespace gw::supplier {

void RegisterSupplierScreens(ui::ScreenRegistry& registry) {
  registry.add("morvif", [](ui::Terminal& t) { return std::make_unique<morvif>(t); });
  registry.add("plov07", [](ui::Terminal& t) { return std::make_unique<plov07>(t); });
  registry.add("plov08", [](ui::Terminal& t) { return std::make_unique<plov08>(t); });
  registry.add("plov10", [](ui::Terminal& t) { return std::make_unique<plov10>(t); });
  registry.add("plov09", [](ui::Terminal& t) { return std::make_unique<plov09>(t); });
}

}  // namespace gw::supplier
