// Receipt list "sco03".
#include "receipts/sco03.h"

#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "receipts/receipt_list.h"

namespace gw::receipts {
namespace {

using namespace ui;

constexpr Font kSmallFont{"Small Fonts", 7};
constexpr Font kBigFont{"Arial", 14, true};
constexpr Font kGridFont{"Arial", 12, true};

// --- Layout ---------------------------------------------------------------
// The pattern's total and "Vedo articolo" have no part here: a row is picked
// by clicking it.
// clang-format off
constexpr lookup::ListLayout kLayout{
    .form = {.name = "sco03", .caption = "Consultazione Inventario", .width = 8790, .height = 10950},
    .eanw =     {.name = "eanw",     .caption = "", .left =    0, .top =  240, .width = 1935, .height =  720, .font = kBigFont, .keyboard = Keyboard::Numeric},
    .ricw =     {.name = "ricw",     .caption = "", .left = 1920, .top =  240, .width = 6735, .height =  720, .font = kBigFont, .keyboard = Keyboard::Text},
    .totqw =    {.name = "totqw",    .caption = "", .left =    0, .top =    0, .width =    0, .height =    0, .visible = false},
    .ord =      {.name = "ord",      .caption = "", .left =    0, .top = 1200, .width = 8655, .height = 6735, .font = kGridFont},
    .Command5 = {.name = "Command5", .caption = "", .left =    0, .top =    0, .width =    0, .height =    0, .visible = false},
    .Command1 = {.name = "Command1", .caption = "USCITA", .left = 120, .top = 8280, .width = 8535, .height = 1575, .back = 0x00C0C0FF, .font = kBigFont},
};

constexpr ControlSpec kLabel1{.name = "Label1", .caption = "Codice Ean", .left = 0, .top = 0, .width = 1335, .height = 375, .font = kSmallFont};
// clang-format on

// --- The list -------------------------------------------------------------
// The searches start from the waiting receipts' header rows as a table of
// their own, so that they list receipts, never their lines. A click on the
// header sorts nothing.
db::Query WaitingReceipts(const SessionContext&) {
  return {
      "SELECT [oper] as Num,[Descrizione] as Descrizione,[Data] as Data FROM scontrini WHERE "
      "codope = 13 and trx = 'P' ",
      {}};
}

constexpr lookup::ListParams kParams{
    .database = &SessionContext::pathlavoro,
    .load_query = WaitingReceipts,
    .base_query =
        "SELECT [oper] as Num,[Descrizione] as Descrizione,[Data] as Data FROM "
        "(SELECT * FROM scontrini WHERE codope = 13 and trx = 'P')",
    .widths = kReceiptListWidths,
    .order_held = lookup::OrderHeld::InSession,
    // The receipt of the number typed; every waiting one while the box is empty.
    .typing_query =
        "SELECT [oper] as Num,[Descrizione] as Descrizione,[Data] as Data FROM "
        "(SELECT * FROM scontrini WHERE codope = 13 and trx = 'P') "
        "WHERE (trim(?1) = '' OR oper = val(?1))",
    // The receipts after the number typed.
    .down_query =
        "SELECT [oper] as Num,[Descrizione] as Descrizione,[Data] as Data FROM "
        "(SELECT * FROM scontrini WHERE codope = 13 and trx = 'P') "
        "WHERE oper > coalesce(val(?), 0)",
    .down_arrow = lookup::DownArrow::Layout,
    .total_column = "",
    .header_sort = false,
};

}  // namespace

sco03::sco03(Terminal& terminal)
    : ListScreen(terminal, kLayout, kParams),
      Label1(*this, kLabel1),
      inventario(terminal.databases()) {
  bindList(inventario);
}

void sco03::rowClick(int row) {
  if (PickReceipt(session(), ord, row)) Show("sco04");
}

}  // namespace gw::receipts
