// Return view "morvi03r".
#include "returns/morvi03r.h"

#include "core/ui/terminal.h"

namespace gw::returns {
namespace {

using namespace ui;

// One bold 9 point font is used for every field, list and label of the view.
constexpr Font kFont{"Arial", 9, true};

// --- Layout ---------------------------------------------------------------
// clang-format off
constexpr lookup::ListLayout kLayout{
    .form = {.name = "morvi03r", .caption = "Consultazione Resi", .width = 3645, .height = 4200, .full_screen = false},
    .eanw =     {.name = "eanw",     .caption = "", .left =    0, .top =  255, .width = 1455, .height =  375, .font = kFont},
    .ricw =     {.name = "ricw",     .caption = "", .left = 1500, .top =  255, .width = 1215, .height =  375, .font = kFont, .keyboard = Keyboard::Text},
    .totqw =    {.name = "totqw",    .caption = "", .left = 2760, .top =  255, .width =  825, .height =  375, .font = kFont, .align = Align::Center, .keyboard = Keyboard::Numeric},
    .ord =      {.name = "ord",      .caption = "", .left =    0, .top =  690, .width = 3585, .height = 2475, .font = kFont},
    .Command5 = {.name = "Command5", .caption = "", .left =    0, .top = 3240, .width = 1755, .height =  735, .back = 0x00FF8080, .tooltip = "Vedo articolo", .picture = Picture::View},
    .Command1 = {.name = "Command1", .caption = "", .left = 1830, .top = 3240, .width = 1755, .height =  735, .back = 0x008080FF, .tooltip = "Uscita programma", .picture = Picture::Exit},
};

// The two captions are not part of ListLayout, so they are built as members of the screen from
// these specs.
constexpr ControlSpec kLabel1{.name = "Label1", .caption = "Codice Ean", .left =    0, .top = 0, .width = 1455, .height = 255, .font = kFont};
constexpr ControlSpec kLabel2{.name = "Label2", .caption = "Tot.Resi",   .left = 2760, .top = 0, .width =  825, .height = 255, .font = kFont};
// clang-format on

// --- The list -------------------------------------------------------------
// The description keeps its alias so that the header reads "Descrizione".
constexpr int kWidths[] = {1000, 1800, 400};

// The session is not used: the list always shows every row of "resi", with the columns named Ean,
// Descrizione and Qta. The column widths follow that order.
db::Query ReturnLines(const SessionContext&) {
  return {"SELECT [eanrig] as Ean,[Descrizione] as Descrizione,[colli] as Qta FROM resi ", {}};
}

// The data comes from the session's working database. The down query reads the lines with an EAN
// greater than the one given. "Vedo articolo" opens "morvi02r" over the list.
constexpr lookup::ListParams kParams{
    .database = &SessionContext::pathdati,
    .load_query = ReturnLines,
    .base_query = "SELECT [eanrig] as Ean,[Descrizione] as Descrizione,[colli] as Qta FROM resi",
    .widths = kWidths,
    .order_held = lookup::OrderHeld::InLinkCaption,
    .down_query = "SELECT * FROM resi where eanrig > ? ",
    .down_arrow = lookup::DownArrow::NextLine,
    .entry_screen = "morvi02r",
    .open_entry = lookup::OpenEntry::OverList,
};

}  // namespace

// Both data links take the terminal's database pool.
morvi03r::morvi03r(Terminal& terminal)
    : ListScreen(terminal, kLayout, kParams),
      Label1(*this, kLabel1),
      Label2(*this, kLabel2),
      ordine(terminal.databases()),
      Data1(terminal.databases()) {
  // The list is bound in the body, because the members are built after ListScreen, so ordine
  // exists only from here on.
  bindList(ordine);
}

}  // namespace gw::returns
