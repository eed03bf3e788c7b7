// Receipt list "sco03": the receipts that still wait for a till. Picking
// one makes it the current receipt and opens its view, from which it is
// sent to a till. The code box finds a receipt by its number and the search
// box by its description.
#pragma once

#include "core/db/datalink.h"
#include "lookup/list_screen.h"

namespace gw::receipts {

class sco03 final : public lookup::ListScreen {
 public:
  explicit sco03(ui::Terminal& terminal);

  ui::Label Label1;
  db::DataLink inventario;

 private:
  void rowClick(int row) override;
};

}  // namespace gw::receipts
