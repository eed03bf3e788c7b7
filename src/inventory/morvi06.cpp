// Inventory view "morvi06" and the export file.
#include "inventory/morvi06.h"

#include <vector>

#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "inventory/inventory_export.h"

namespace gw::inventory {
namespace {

using namespace ui;

constexpr Font kSmallFont{"Small Fonts", 7};
constexpr Font kBigFont{"Arial", 14, true};
constexpr Font kGridFont{"Arial", 12, true};

// --- Layout ---------------------------------------------------------------
// clang-format off
constexpr lookup::ListLayout kLayout{
    .form = {.name = "morvi06", .caption = "Consultazione Inventario", .width = 8790, .height = 10950},
    .eanw =     {.name = "eanw",     .caption = "", .left =    0, .top =  240, .width = 1935, .height =  720, .font = kSmallFont},
    .ricw =     {.name = "ricw",     .caption = "", .left = 1920, .top =  240, .width = 5175, .height =  720, .font = kBigFont, .keyboard = Keyboard::Text},
    .totqw =    {.name = "totqw",    .caption = "", .left = 7080, .top =  240, .width = 1575, .height =  720, .font = kBigFont, .align = Align::Center, .keyboard = Keyboard::Numeric},
    .ord =      {.name = "ord",      .caption = "", .left =    0, .top = 1200, .width = 8655, .height = 6735, .font = kGridFont},
    .Command5 = {.name = "Command5", .caption = "", .left =  120, .top = 8280, .width = 2655, .height = 1575, .back = 0x00FFC0C0, .tooltip = "Vedo articolo", .picture = Picture::View},
    .Command1 = {.name = "Command1", .caption = "", .left = 5760, .top = 8280, .width = 2895, .height = 1575, .back = 0x00C0C0FF, .tooltip = "Uscita programma", .picture = Picture::Exit},
};

constexpr ControlSpec kLabel1  {.name = "Label1",   .caption = "Codice Ean", .left =    0, .top =    0, .width = 1335, .height =  375, .font = kSmallFont};
constexpr ControlSpec kLabel4  {.name = "Label4",   .caption = "Tot.Inven.", .left = 2760, .top =    0, .width =  735, .height =  255};
constexpr ControlSpec kCommand2{.name = "Command2", .caption = "",           .left = 2880, .top = 8280, .width = 2655, .height = 1575, .back = 0x00C0E0FF, .tooltip = "Crea file testo INVE1.dat", .picture = Picture::Confirm};
// clang-format on

constexpr std::string_view kNoData = "ATTENZIONE !!!. Non ci sono dati ";
constexpr std::string_view kNoDatabase = "ATTENZIONE !!!. Non è stato selezionato l'archivio dati";
constexpr std::string_view kNotWritten = "ATTENZIONE !!!. Impossibile scrivere il file ";

// --- The list -------------------------------------------------------------
// The description keeps its alias so that the header reads "Descrizione":
// the engine names a column without one as the table declares it.
constexpr int kWidths[] = {2500, 5000, 800};

// This is the list's load query, bound to the session's operator slot. It shows only the lines of
// that slot, while the base and typing queries below carry no operator filter.
db::Query OperatorLines(const SessionContext& s) {
  return {
      "SELECT [eanrig] as Ean,[Descrizione] as Descrizione,[colli] as Qta FROM inventario WHERE "
      "oper = ?",
      {Value(s.oper)}};
}

// The list reads from the working database in SessionContext::pathlavoro. typing_query and
// down_query both select the rows whose eanrig sorts after the bound value; the first returns the
// three named columns, the second returns every column.
constexpr lookup::ListParams kParams{
    .database = &SessionContext::pathlavoro,
    .load_query = OperatorLines,
    .base_query =
        "SELECT [eanrig] as Ean,[Descrizione] as Descrizione,[colli] as Qta FROM inventario",
    .widths = kWidths,
    .order_held = lookup::OrderHeld::InSession,
    .typing_query =
        "SELECT [eanrig] as Ean,[Descrizione] as Descrizione,[colli] as Qta FROM inventario "
        "where eanrig > ? ",
    .down_query = "SELECT * FROM inventario where eanrig > ? ",
    .down_arrow = lookup::DownArrow::Layout,
    .entry_screen = "morvi05",
    .open_entry = lookup::OpenEntry::InsteadOfList,
};

}  // namespace

// Besides the layout's controls, the screen adds the export button and two data links. bindList
// ties the list to the inventario link, which the export later reloads.
morvi06::morvi06(Terminal& terminal)
    : ListScreen(terminal, kLayout, kParams),
      Label1(*this, kLabel1),
      Label4(*this, kLabel4),
      Command2(*this, kCommand2),
      inventario(terminal.databases()),
      Data1(terminal.databases()) {
  bindList(inventario);
  Command2.Click = [this] { Command2_Click(); };
}

// Every line of every operator goes into the file, whichever operator the
// view lists. The file is replaced whole, emptied when there is no line; when
// it cannot be written the old one stays and so does the view.
void morvi06::Command2_Click() {
  const SessionContext& s = session();
  // With no working database path the export stops here, before the data link is touched, so the
  // list keeps the source it had.
  if (s.pathlavoro.empty()) {
    MsgBox(kNoDatabase, vbInformation);
    return;
  }
  inventario.DatabaseName = s.pathlavoro;
  // The whole table is read with no WHERE and no parameters, so every operator slot's lines are
  // included.
  inventario.RecordSource = {"SELECT * FROM inventario", {}};
  inventario.Refresh();
  std::vector<ExportLine> lines;
  db::QueryRecordset& rows = inventario.Recordset();
  // Each row gives one export line made of eanrig and quantita. The list's Qta column shows colli
  // instead.
  for (; !rows.eof(); rows.moveNext())
    lines.push_back({rows.field("eanrig"), rows.field("quantita")});
  // The recordset is rewound after the loop has reached eof, so the bound list starts again from
  // the first row.
  rows.moveFirst();

  // A non-zero error_code means the write failed. The message then ends with the reason in
  // brackets, as in kNotWritten + kExportFile + " (" + message + ")", and the screen stays open.
  if (std::error_code error = WriteExportFile(MapPath(kExportFile), ExportText(lines))) {
    MsgBox(std::string(kNotWritten) + std::string(kExportFile) + " (" + error.message() + ")",
           vbCritical);
    return;
  }
  // The file has already been written at this point. Only an export with at least one line closes
  // the screen; an empty table shows kNoData and stays.
  if (lines.empty()) {
    MsgBox(kNoData, vbInformation);
    return;
  }
  Unload();
}

}  // namespace gw::inventory
