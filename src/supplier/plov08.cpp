// Supplier order list "plov08".
#include "supplier/plov08.h"

#include <iterator>
#include <utility>

#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"

namespace gw::supplier {
namespace {

using namespace ui;

constexpr Font kFont{"Arial", 9, true};
constexpr Font kGridFont{"Arial", 8, true};

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{.name = "plov08",
                         .caption = "Elenco ordini Fornitori",
                         .width = 3600,
                         .height = 4200,
                         .full_screen = false};

// clang-format off
constexpr ControlSpec kLabel1  {.name = "Label1",   .caption = "Operatore", .left =    0, .top =   60, .width = 1095, .height =  285, .font = kFont};
constexpr ControlSpec kGirow   {.name = "girow",    .caption = "",          .left = 1140, .top =    0, .width =  735, .height =  375, .font = kFont, .locked = true, .align = Align::Center};
constexpr ControlSpec kRicw    {.name = "ricw",     .caption = "",          .left =    0, .top =  420, .width = 2655, .height =  405, .font = kFont, .keyboard = Keyboard::Text};
constexpr ControlSpec kTotqw   {.name = "totqw",    .caption = "",          .left = 2700, .top =  420, .width =  855, .height =  405, .font = kFont, .locked = true, .align = Align::Center};
constexpr ControlSpec kOrd     {.name = "ord",      .caption = "",          .left =    0, .top =  885, .width = 3555, .height = 2295, .font = kGridFont};
constexpr ControlSpec kCommand5{.name = "Command5", .caption = "",          .left =    0, .top = 3240, .width = 1755, .height =  855, .back = 0x00FF8080, .tooltip = "Vedo ordine", .picture = Picture::View};
constexpr ControlSpec kCommand1{.name = "Command1", .caption = "",          .left = 1800, .top = 3240, .width = 1755, .height =  855, .back = 0x008080FF, .tooltip = "Uscita programma", .picture = Picture::Exit};
// clang-format on

// The headers listed: the number, the supplier, the creation date, the
// state, the year and the clerk.
constexpr std::string_view kSelection =
    "SELECT [Numero] as Num ,[Dscfornitore] As Fornitore,[DataCo] as DataCo, [fl1ts] as "
    "St,[anno],[commesso] FROM testao ";
// Widths of grid columns 0 to 4: column 0 is hidden, then Num 400, Fornitore 1400, DataCo 1200 and
// St 400. The anno and commesso columns keep the grid's own width.
constexpr int kWidths[] = {0, 400, 1400, 1200, 400};
constexpr std::string_view kNoDatabase = "ATTENZIONE !!!. Non è stato selezionato l'archivio dati";

}  // namespace

plov08::plov08(Terminal& terminal)
    : Screen(terminal, kForm),
      Label1(*this, kLabel1),
      girow(*this, kGirow),
      ricw(*this, kRicw),
      totqw(*this, kTotqw),
      ord(*this, kOrd),
      Command5(*this, kCommand5),
      Command1(*this, kCommand1),
      ordine(terminal.databases()) {
  ord.bind(ordine);
  ricw.Change = [this] { ricw_Change(); };
  // Focus on the search box first resets the colours of the search box and the view button, then
  // marks the box yellow.
  ricw.GotFocus = [this] {
    chiaro();
    ricw.BackColor = kYellow;
  };
  ord.Click = [this] { ord_Click(); };
  Command5.Click = [this] { Command5_Click(); };
  Command1.Click = [this] { Unload(); };
}

// The supplier's orders that are not closed, by number. The headers are
// listed as they stand: the clerk field (commesso) is shown, never rewritten.
void plov08::Form_Load() {
  SessionContext& s = session();
  s.codlis = "";
  s.codcasa = 0;
  // The year is set to the current one here; Command5_Click finds an order only if its anno
  // matches it.
  s.anno = CurrentYear();
  girow.setText("");
  if (s.pathdati.empty()) {
    MsgBox(kNoDatabase, vbInformation);
    return;
  }
  // The link's Caption holds the ORDER BY clause, so searches and sorts can swap it without
  // rebuilding the rest of the query.
  ordine.Caption = " ORDER BY [numero]";
  // Closed headers (fl1ts "E") are left out, and the supplier code is bound as a parameter rather
  // than written into the text.
  s.filtro = " WHERE fl1ts <> 'E'  and  codfor = ?";
  s.selezione = std::string(kSelection);
  // The selection and the filter are kept in the session, where the search and sort handlers reuse
  // them.
  elenca({s.selezione + s.filtro + ordine.Caption, {Value(s.codfor)}});
  vedo();
  totqw.setText("0");
}

void plov08::elenca(db::Query query) {
  const SessionContext& s = session();
  if (s.pathdati.empty()) return;
  ordine.DatabaseName = s.pathdati;
  ordine.RecordSource = std::move(query);
  ordine.Refresh();
}

void plov08::vedo() {
  // The widths are set again after each query, by column position from kWidths.
  for (int col = 0; col < static_cast<int>(std::size(kWidths)); ++col)
    ord.setColWidth(col, kWidths[col]);
}

void plov08::chiaro() {
  ricw.BackColor = kWindowBackground;
  Command5.BackColor = kActiveBorder;
}

// The open orders of every supplier whose name sorts at or after the text.
void plov08::ricw_Change() {
  SessionContext& s = session();
  ricw.BackColor = kYellow;
  ordine.Caption = "ORDER BY [dscfornitore]";
  // This filter has no codfor term, so the search spans all suppliers; an empty text matches every
  // name that is set.
  s.filtro = " WHERE fl1ts <> 'E' and dscfornitore >= ? ";
  elenca({s.selezione + s.filtro + ordine.Caption, {Value(ricw.Text())}});
  vedo();
}

void plov08::ord_Click() {
  // Only a click on the header row sorts: column 1 goes to sort1, column 2 to sort2, and any other
  // column does nothing.
  if (ord.MouseRow != 0) return;
  if (ord.Col == 1)
    sort1();
  else if (ord.Col == 2)
    sort2();
}

void plov08::sort1() {}

// Every header of the table, in the direction the session's lists share.
void plov08::sort2() {
  SessionContext& s = session();
  // Toggles the shared direction. "DESC" becomes "ASC ", and anything else, an empty value
  // included, becomes "DESC", so the first click sorts descending.
  s.sortdir = s.sortdir == "DESC" ? "ASC " : "DESC";
  ordine.Caption = " ORDER BY [dsccliente]" + s.sortdir.str();
  // No filter and no parameters are passed here, so closed headers and those of other suppliers
  // come back too.
  elenca({s.selezione + ordine.Caption, {}});
}

// Opens the chosen order of the current year, unless it is closed.
void plov08::Command5_Click() {
  SessionContext& s = session();
  s.ean = "";
  // Row 0 is the header; a row at or past Rows(), or a closed link, means nothing is chosen.
  if (ord.Row <= 0 || ord.Row >= ord.Rows() || !ordine.isOpen()) return;
  const Value number(ord.TextMatrix(ord.Row, 1));
  // A number that is not numeric becomes 0, which the search below finds only if a header of the
  // year is numbered 0.
  s.numero = vb::IsNumeric(number) ? vb::CLng(number) : 0;
  s.dsccliente = ord.TextMatrix(ord.Row, 2);
  db::QueryRecordset& headers = ordine.Recordset();
  // The search runs in the recordset already loaded, on Num and the current year, so it can only
  // find a header the grid is showing.
  headers.findFirst({{"Num", db::Condition::Op::Equal, Value(s.numero)},
                     {"anno", db::Condition::Op::Equal, Value(s.anno)}});
  if (headers.noMatch()) {
    MsgBox("ATTENZIONE !!!. Ordine non presente in archivio", vbInformation);
    return;
  }
  // St is trimmed before the test, so padding around "E" still reads as closed.
  if (vb::Trim(headers.field("St").toText()) == "E") {
    MsgBox("ATTENZIONE !!!. L'Ordine è chiuso e non può essere modificato", vbInformation);
    return;
  }
  // The list is unloaded before plov10 is shown, so the detail takes its place.
  Unload();
  Show("plov10");
}

}  // namespace gw::supplier
