// Label list "morvi10".
#include "labels/morvi10.h"

#include "core/session/session_context.h"
#include "core/ui/terminal.h"

namespace gw::labels {
namespace {

using namespace ui;

constexpr Font kBigFont{"Arial", 14, true};
constexpr Font kGridFont{"Arial", 12, true};

// --- Layout ---------------------------------------------------------------
// The list has no "Vedo articolo": its button is kept hidden.
// clang-format off
constexpr lookup::ListLayout kLayout{
    .form = {.name = "morvi10", .caption = "Consultazione Ordine"},
    .eanw =     {.name = "eanw",     .caption = "",       .left =    0, .top =  720, .width = 2775, .height =  720, .font = kBigFont},
    .ricw =     {.name = "ricw",     .caption = "",       .left = 2760, .top =  720, .width = 4935, .height =  720, .font = kBigFont, .keyboard = Keyboard::Text},
    .totqw =    {.name = "totqw",    .caption = "",       .left = 7680, .top =  720, .width = 1215, .height =  720, .font = kBigFont, .align = Align::Center, .keyboard = Keyboard::Numeric},
    .ord =      {.name = "ord",      .caption = "",       .left =    0, .top = 1440, .width = 8895, .height = 7695, .font = kGridFont},
    .Command5 = {.name = "Command5", .caption = "",       .left =    0, .top = 9360, .width = 4455, .height = 1575, .back = kActiveBorder, .visible = false, .tooltip = "Vedo articolo", .picture = Picture::View},
    .Command1 = {.name = "Command1", .caption = "USCITA", .left =    0, .top = 9360, .width = 8895, .height = 1575, .back = 0x008080FF, .font = kBigFont, .tooltip = "Uscita programma", .picture = Picture::Exit},
};

constexpr ControlSpec kLabel1{.name = "Label1", .caption = "Codice Ean",    .left =    0, .top = 360, .width = 2415, .height = 375, .font = kBigFont};
constexpr ControlSpec kLabel4{.name = "Label4", .caption = "Tot.Etichette", .left = 7440, .top = 360, .width = 1455, .height = 375, .font = kBigFont};
// clang-format on

// --- The list -------------------------------------------------------------
constexpr int kWidths[] = {2700, 5000, 800};

db::Query Selection(const SessionContext&) {
  return {
      "SELECT [eanare] as Ean,[Desart] as Descrizione ,[neti] as Qta FROM codean  Where "
      "flagean = 'S' ",
      {}};
}

// The searches and the sort read the selection as their table: its code
// column "Ean" and its description column "descrizione", as the grid's
// header names them. The code search lists the codes in their order.
constexpr lookup::ListParams kParams{
    .database = &SessionContext::pathlavoro,
    .load_query = Selection,
    .base_query =
        "SELECT * FROM (SELECT [eanare] as Ean,[Desart] as Descrizione ,[neti] as Qta "
        "FROM codean  Where flagean = 'S' )",
    .widths = kWidths,
    .order_held = lookup::OrderHeld::InLinkCaption,
    .typing_query =
        "SELECT * FROM (SELECT [eanare] as Ean,[Desart] as Descrizione ,[neti] as Qta "
        "FROM codean  Where flagean = 'S' ) where Ean > ? ORDER BY Ean",
    .down_query =
        "SELECT * FROM (SELECT [eanare] as Ean,[Desart] as Descrizione ,[neti] as Qta "
        "FROM codean  Where flagean = 'S' ) where Ean > ? ORDER BY Ean",
    .down_arrow = lookup::DownArrow::Layout,
};

constexpr std::string_view kNoArchive = "ATTENZIONE !!!. Non è stato selezionato l'archivio dati";

}  // namespace

morvi10::morvi10(Terminal& terminal)
    : ListScreen(terminal, kLayout, kParams),
      Label1(*this, kLabel1),
      Label4(*this, kLabel4),
      ordine(terminal.databases()),
      Data1(terminal.databases()) {
  bindList(ordine);
}

// The list is of the working database, but a store must have been chosen.
void morvi10::Form_Load() {
  SessionContext& s = session();
  s.codlis = "";
  s.codcasa = 0;
  s.anno = CurrentYear();
  if (s.pathdati.empty()) {
    MsgBox(kNoArchive, vbInformation);
    return;
  }
  ListScreen::Form_Load();
}

}  // namespace gw::labels
