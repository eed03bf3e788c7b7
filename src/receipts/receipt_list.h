// What the two receipt lists sco03 and sco05 share: the receipts are their
// header rows, one grid row per receipt (number, description, the date it
// was opened), and a click on a row makes that receipt the current one.
#pragma once

#include <optional>
#include <string>

#include "core/session/session_context.h"
#include "core/ui/control.h"

namespace gw::receipts {

// The columns of the receipt lists, from 1 on.
inline constexpr int kReceiptListWidths[] = {900, 5000, 2000};

// Takes the receipt of grid row `row` (number in column 1, description in
// column 2) as the session's current receipt; false when the row holds no
// receipt number.
bool PickReceipt(SessionContext& session, const ui::Grid& grid, int row);

}  // namespace gw::receipts
