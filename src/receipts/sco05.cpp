// Receipt delete "sco05".
#include "receipts/sco05.h"

#include <string>

#include "core/db/database.h"
#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "receipts/receipt_list.h"
#include "receipts/receipt_rules.h"

namespace gw::receipts {
namespace {

using namespace ui;

constexpr Font kLabelFont{"Arial", 12, true};
constexpr Font kBigFont{"Arial", 14, true};
constexpr Font kGridFont{"Arial", 12, true};

// --- Layout ---------------------------------------------------------------
// The pattern's searches, total and "Vedo articolo" have no part here: a
// row is picked by clicking it.
// clang-format off
constexpr lookup::ListLayout kLayout{
    .form = {.name = "sco05", .caption = "Cancellazione Scontrini", .width = 8790, .height = 10950},
    .eanw =     {.name = "eanw",     .caption = "",       .left =    0, .top =    0, .width =    0, .height =    0, .visible = false},
    .ricw =     {.name = "ricw",     .caption = "",       .left =    0, .top =    0, .width =    0, .height =    0, .visible = false},
    .totqw =    {.name = "totqw",    .caption = "",       .left =    0, .top =    0, .width =    0, .height =    0, .visible = false},
    .ord =      {.name = "ord",      .caption = "",       .left =    0, .top = 1200, .width = 8655, .height = 6735, .font = kGridFont},
    .Command5 = {.name = "Command5", .caption = "",       .left =    0, .top =    0, .width =    0, .height =    0, .visible = false},
    .Command1 = {.name = "Command1", .caption = "USCITA", .left = 4440, .top = 8280, .width = 4215, .height = 1575, .back = 0x00C0C0FF, .font = kBigFont},
};

// ELIMINA ORDINE and USCITA share the row at top 8280, both 4215 wide: 120 to 4335, then 4440 to
// 8655.
constexpr ControlSpec kLabel1  {.name = "Label1",   .caption = "Numero",         .left =    0, .top =    0, .width = 1335, .height =  375, .font = kLabelFont};
constexpr ControlSpec kNumerow {.name = "numerow",  .caption = "",               .left =    0, .top =  360, .width = 1335, .height =  720, .font = kBigFont, .locked = true, .align = Align::Center};
constexpr ControlSpec kLabel4  {.name = "Label4",   .caption = "Descrizione",    .left = 1440, .top =    0, .width = 3000, .height =  375, .font = kLabelFont};
constexpr ControlSpec kDesw    {.name = "desw",     .caption = "",               .left = 1440, .top =  360, .width = 7215, .height =  720, .font = kBigFont, .locked = true};
constexpr ControlSpec kCommand4{.name = "Command4", .caption = "ELIMINA ORDINE", .left =  120, .top = 8280, .width = 4215, .height = 1575, .back = 0x00C0E0FF, .font = kBigFont};
// clang-format on

constexpr std::string_view kNotPicked = "Attenzione.... Selezionare lo scontrino da eliminare";

// The session is ignored: the list always holds every row with codope 13, whatever receipt is
// current, which are the rows sco04's queries leave out.
db::Query AllReceipts(const SessionContext&) {
  return {
      "SELECT [oper] as Num,[Descrizione] as Descrizione,[Data] as Data FROM scontrini WHERE "
      "codope = 13",
      {}};
}

constexpr lookup::ListParams kParams{
    .database = &SessionContext::pathlavoro,
    .load_query = AllReceipts,
    .widths = kReceiptListWidths,
    .order_held = lookup::OrderHeld::InSession,
    .total_column = "",
    .header_sort = false,
};

}  // namespace

// inventario is built on the terminal's databases, bound to the grid, and later passed to
// DeleteReceipt.
sco05::sco05(Terminal& terminal)
    : ListScreen(terminal, kLayout, kParams),
      Label1(*this, kLabel1),
      numerow(*this, kNumerow),
      Label4(*this, kLabel4),
      desw(*this, kDesw),
      Command4(*this, kCommand4),
      inventario(terminal.databases()) {
  bindList(inventario);
  Command4.Click = [this] { Command4_Click(); };
}

void sco05::rowClick(int row) {
  SessionContext& s = session();
  // When PickReceipt refuses the row, nothing here changes: picked_ and the two fields keep what
  // they had.
  if (!PickReceipt(s, ord, row)) return;
  // picked_ is set only through a click on this screen's own grid, and it is the flag
  // Command4_Click checks before deleting.
  picked_ = true;
  // The fields are read back from the session after PickReceipt has taken the row.
  numerow.setText(std::to_string(s.oper));
  desw.setText(s.dsccliente.str());
}

// "ELIMINA ORDINE": the receipt picked on this list, never a number left in
// the session by another screen.
void sco05::Command4_Click() {
  SessionContext& s = session();
  // A new sco05 starts with picked_ false, so a press before any row click only shows kNotPicked.
  if (!picked_) {
    MsgBox(kNotPicked, vbCritical);
    return;
  }
  // The delete runs on the opened working archive and also gets inventario; its audit entry
  // carries the document text and the receipt number.
  DeleteReceipt(databases().open(s.pathlavoro), inventario, s.pathlavoro, s.oper,
                terminal().auditEntry(name(), "CANCELLAZIONE SCONTRINO", s.oper));
  // The list closes right after the delete and is not reloaded here.
  Unload();
}

}  // namespace gw::receipts
