/*
 * Builds the registry of every screen a terminal can open, once per process. It holds the start
 * screen under the name "morvim" and each module's screens, added through that module's own
 * Register function. Add binds a name to a factory that constructs the screen type on the terminal
 * it is given.
 */
#include "app/screens.h"

#include "inventory/inventory_screens.h"
#include "labels/label_screens.h"
#include "orders/order_screens.h"
#include "receipts/receipt_screens.h"
#include "returns/return_screens.h"
#include "start/morvim.h"
#include "supplier/supplier_screens.h"

namespace gw::app {
namespace {

template <typename S>
void Add(ui::ScreenRegistry& registry, std::string_view name) {
  registry.add(name, [](ui::Terminal& t) { return std::make_unique<S>(t); });
}

ui::ScreenRegistry Build() {
  ui::ScreenRegistry registry;
  Add<start::morvim>(registry, "morvim");
  orders::RegisterOrderScreens(registry);
  inventory::RegisterInventoryScreens(registry);
  labels::RegisterLabelScreens(registry);
  supplier::RegisterSupplierScreens(registry);
  receipts::RegisterReceiptScreens(registry);
  returns::RegisterReturnScreens(registry);
  return registry;
}

}  // namespace

const ui::ScreenRegistry& StandardScreens() {
  // A function-local static, so Build runs once, on the first call, and every later caller gets
  // the same read-only registry.
  static const ui::ScreenRegistry registry = Build();
  return registry;
}

}  // namespace gw::app
