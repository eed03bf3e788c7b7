// What the receipt lists share.
#include "receipts/receipt_list.h"

#include "shared/document_look.h"

namespace gw::receipts {

bool PickReceipt(SessionContext& session, const ui::Grid& grid, int row) {
  // Column 1 must read as an operator slot. An empty row or a row with text there gives nullopt,
  // and the function returns before it changes the session.
  const std::optional<int16_t> number = shared::OperatorSlot(grid.TextMatrix(row, 1));
  if (!number) return false;
  session.oper = *number;
  session.dsccliente = grid.TextMatrix(row, 2);
  return true;
}

}  // namespace gw::receipts
