// Supplier order detail "plov10".
#include "supplier/plov10.h"

#include <iostream>
#include <iterator>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "core/db/database.h"
#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/gs1.h"
#include "core/vb/vb.h"
#include "supplier/plov09.h"
#include "supplier/receiving.h"
#include "supplier/shelf_labels.h"
#include "supplier/supplier_screens.h"

namespace gw::supplier {
namespace {

using namespace ui;

constexpr Font kFont{"Arial", 9, true};
constexpr Font kGridFont{"Arial", 8, true};

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{.name = "plov10",
                         .caption = "Ordine Fornitore",
                         .width = 3600,
                         .height = 4200,
                         .full_screen = false};

// clang-format off
constexpr ControlSpec kLabel1  {.name = "Label1",   .caption = "Numero",    .left =    0, .top =   60, .width =  735, .height =  255, .font = kFont};
// The number, supplier and site boxes are locked: they only show what Form_Load puts in them.
constexpr ControlSpec kNumerow {.name = "numerow",  .caption = "",          .left =  780, .top =    0, .width =  855, .height =  345, .font = kFont, .locked = true};
constexpr ControlSpec kLabel2  {.name = "Label2",   .caption = "Fornitore", .left =    0, .top =  420, .width =  735, .height =  255, .font = kFont};
constexpr ControlSpec kDescliw {.name = "descliw",  .caption = "",          .left =  780, .top =  360, .width = 2775, .height =  345, .font = kFont, .locked = true};
constexpr ControlSpec kLabel3  {.name = "Label3",   .caption = "Sede",      .left = 1680, .top =   60, .width =  555, .height =  255, .font = kFont};
constexpr ControlSpec kSedew   {.name = "sedew",    .caption = "",          .left = 2280, .top =    0, .width = 1275, .height =  345, .font = kFont, .locked = true};
// The scan box uses the scanner keyboard, and eanw_KeyPress acts on its text at Enter.
constexpr ControlSpec kEanw    {.name = "eanw",     .caption = "",          .left =    0, .top =  780, .width = 3555, .height =  405, .font = kFont, .keyboard = Keyboard::Scan};
constexpr ControlSpec kOrd     {.name = "ord",      .caption = "",          .left =    0, .top = 1230, .width = 3555, .height = 2055, .font = kGridFont};
constexpr ControlSpec kCommand5{.name = "Command5", .caption = "",          .left =    0, .top = 3330, .width =  675, .height =  735, .back = 0x00FF8080, .tooltip = "Ricevo articolo", .picture = Picture::View};
constexpr ControlSpec kCommand2{.name = "Command2", .caption = "",          .left =  720, .top = 3330, .width =  675, .height =  735, .back = 0x0080FF80, .tooltip = "Chiudo ordine", .picture = Picture::Confirm};
constexpr ControlSpec kCommand4{.name = "Command4", .caption = "",          .left = 1440, .top = 3330, .width =  675, .height =  735, .back = 0x0080FFFF, .tooltip = "Cancello ordine", .picture = Picture::Delete};
constexpr ControlSpec kCommand3{.name = "Command3", .caption = "",          .left = 2160, .top = 3330, .width =  675, .height =  735, .back = 0x00FFFF80, .tooltip = "Stampo etichette", .picture = Picture::Print};
constexpr ControlSpec kCommand1{.name = "Command1", .caption = "",          .left = 2880, .top = 3330, .width =  675, .height =  735, .back = 0x008080FF, .tooltip = "Uscita", .picture = Picture::Exit};
// clang-format on

constexpr int kEnter = 13;
// The order's lines by number and year, with the two "?" bound in that order from SessionContext
// numero and anno. Ns and Ean are grid columns 1 and 2, which ord_Click and Command5 read. bnumer,
// bannoc and articoli serve riga's findFirst, and collic gives Command3 its label count. The text
// ends at the WHERE so that elenca can append any ORDER BY.
constexpr std::string_view kLines =
    "SELECT [bns] as Ns ,[eanrig] As Ean,[Descrizione] as Descrizione,[quantita] as Qta,[bflag1] "
    "as St,[bnumer],[bannoc],[collic],[articoli] FROM ordini  WHERE bnumer = ? and bannoc = ?";
// The default ordering is by the St flag first, then by description within each flag.
constexpr std::string_view kByState = " ORDER BY [bflag1],[descrizione] ";
// Column widths start at column 0. The zero width hides column 0, followed by Ns 300, Ean 1000,
// Descrizione 1200 and Qta 500; later columns keep the grid's own width.
constexpr int kWidths[] = {0, 300, 1000, 1200, 500};
constexpr std::string_view kNoDatabase = "ATTENZIONE !!!. Non è stato selezionato l'archivio dati";
constexpr std::string_view kNotInArchive = "ATTENZIONE !!!. Ordine non presente in archivio";

using Op = db::Condition::Op;

int32_t WholeOrZero(const Value& v) {
  return vb::IsNumeric(v) ? vb::CLng(v) : 0;
}

}  // namespace

// Members are built in declaration order. ordine, Data1 and Data2 share the terminal's databases,
// and the handlers are wired only after every control exists.
plov10::plov10(Terminal& terminal)
    : Screen(terminal, kForm),
      Label1(*this, kLabel1),
      numerow(*this, kNumerow),
      Label2(*this, kLabel2),
      descliw(*this, kDescliw),
      Label3(*this, kLabel3),
      sedew(*this, kSedew),
      eanw(*this, kEanw),
      ord(*this, kOrd),
      Command5(*this, kCommand5),
      Command2(*this, kCommand2),
      Command4(*this, kCommand4),
      Command3(*this, kCommand3),
      Command1(*this, kCommand1),
      ordine(terminal.databases()),
      Data1(terminal.databases()),
      Data2(terminal.databases()) {
  // The grid shows whatever ordine's query returns, so each elenca refresh redraws the list.
  ord.bind(ordine);
  ord.Click = [this] { ord_Click(); };
  // When the scan box takes focus, chiaro first resets both highlights, then eanw turns yellow.
  eanw.GotFocus = [this] {
    chiaro();
    eanw.BackColor = kYellow;
  };
  eanw.KeyPress = [this](int& key) { eanw_KeyPress(key); };
  // Lets the scan box take GS1 element strings, which eanw_KeyPress hands to collo.
  eanw.takes_element_strings = true;
  Command5.Click = [this] { Command5_Click(); };
  Command2.Click = [this] { Command2_Click(); };
  Command4.Click = [this] { Command4_Click(); };
  Command3.Click = [this] { Command3_Click(); };
  Command1.Click = [this] { Command1_Click(); };
}

// The year is always the current one, so numero is looked up among this year's orders only, and
// codlis and codcasa are cleared so that no earlier article carries over. Without pathdati the
// list stays closed, and every handler that checks ordine.isOpen() then does nothing.
void plov10::Form_Load() {
  SessionContext& s = session();
  s.codlis = "";
  s.codcasa = 0;
  s.anno = CurrentYear();
  descliw.setText(s.dsccliente.str());
  numerow.setText(std::to_string(s.numero));
  sedew.setText("");
  if (s.pathdati.empty()) {
    MsgBox(kNoDatabase, vbInformation);
    return;
  }
  // The query and its parameters are captured here, once numero and anno are known, and every
  // later elenca reuses them.
  righe_ = {std::string(kLines), {Value(s.numero), Value(s.anno)}};
  s.selezione = righe_.sql;
  elenca(std::string(kByState));
  // Column widths are set after the list has loaded.
  vedo();
}

// Caption holds the current ORDER BY, so Command4 can rerun the list with the same ordering. The
// SQL is the stored WHERE plus this suffix, with the same parameters.
void plov10::elenca(std::string order_by) {
  ordine.Caption = std::move(order_by);
  ordine.DatabaseName = session().pathdati;
  ordine.RecordSource = {righe_.sql + ordine.Caption, righe_.params};
  ordine.Refresh();
}

void plov10::vedo() {
  for (int col = 0; col < static_cast<int>(std::size(kWidths)); ++col)
    ord.setColWidth(col, kWidths[col]);
}

void plov10::chiaro() {
  eanw.BackColor = kWindowBackground;
  Command5.BackColor = kActiveBorder;
}

void plov10::sort1() {}

// Toggles the direction: "DESC" becomes "ASC " (padded to four characters), and anything else,
// including the empty start, becomes "DESC", so the first header click sorts Z to A. The direction
// goes straight after "[descrizione]" and replaces the state-first order.
void plov10::sort2() {
  SessionContext& s = session();
  s.sortdir = s.sortdir == "DESC" ? "ASC " : "DESC";
  elenca(" ORDER BY [descrizione]" + s.sortdir.str());
}

// A header click (MouseRow 0) on column 1 or 2 goes to the sorts and selects nothing, and a click
// below the last row is ignored. Otherwise the clicked line's Ns and Ean go into the session.
void plov10::ord_Click() {
  if (!ordine.isOpen()) return;
  if (ord.MouseRow == 0) {
    if (ord.Col == 1)
      sort1();
    else if (ord.Col == 2)
      sort2();
    return;
  }
  if (ord.MouseRow >= ord.Rows()) return;
  SessionContext& s = session();
  // A non-numeric Ns gives bns 0.
  s.bns = vb::CInt(Value(WholeOrZero(Value(ord.TextMatrix(ord.MouseRow, 1)))));
  s.ean = ord.TextMatrix(ord.MouseRow, 2);
}

// A scan finds the order's line of the scanned article and opens it for
// receiving. Codes of 14 characters and more carry a prefix; in-store codes
// of weighed goods are known by their first six characters.
void plov10::eanw_KeyPress(int& key_ascii) {
  // Acts only on Enter, with something typed and the list loaded.
  if (key_ascii != kEnter || eanw.Text().empty() || !ordine.isOpen()) return;
  const std::string typed = eanw.Text();
  if (gs1::IsElementString(typed)) {
    collo(typed);
    return;
  }
  std::string code = typed;
  // A code starting with "2" keeps its first six characters plus seven zeros, e.g. "2801234012345"
  // becomes "2801230000000". The length rules below look at the typed text and override this: 14
  // characters drop the first one, and longer codes drop the first three, keeping 13.
  if (typed.starts_with("2")) code = vb::Left(typed, 6) + "0000000";
  const size_t length = vb::Len(typed);
  if (length == 14)
    code = vb::Mid(typed, 2, 13);
  else if (length > 14)
    code = vb::Mid(typed, 4, 13);
  session().ean = code;
  // A code whose first five characters are blank stops here without a message, although session
  // ean already holds it.
  if (vb::Left(session().ean.str(), 5) == "     ") return;
  // Only this one code is tried. When riga finds the line, session bns points plov09 at it, and
  // the box is emptied for the next scan.
  if (!riga({session().ean.str()})) return;
  eanw.setText("");
  Show("plov09");
}

// A case label opens its line with the lot and the delivered packages it
// carries filled in.
void plov10::collo(const std::string& scanned) {
  // A refused label shows its message as critical and empties the box for a new scan; the session
  // is left unchanged.
  const std::variant<CaseLabel, std::string> read = ReadCaseLabel(scanned);
  if (const auto* refusal = std::get_if<std::string>(&read)) {
    MsgBox(*refusal, vbCritical);
    eanw.setText("");
    eanw.SetFocus();
    return;
  }
  const CaseLabel& label = std::get<CaseLabel>(read);
  // riga tries the label's codes in order and returns the one codean knows; that EAN, not the
  // scanned string, is what plov09 gets.
  const std::optional<std::string> ean = riga(label.codes);
  if (!ean) return;
  eanw.setText("");
  Show("plov09");
  // plov09 is shown first and then looked up as the open screen; only when it is found does it
  // receive the EAN and the label's lot and packages.
  if (auto* receiving = OpenScreen<plov09>(terminal(), "plov09")) receiving->collo(*ean, label);
}

// Seeks each code on codean's keyean index; the first match wins and goes into session ean, and
// the remaining codes are not tried. Its codare gives codcasa, and the line is searched in
// ordine's loaded recordset by number, year and article. Session ean and codcasa stay set even
// when no line is found.
std::optional<std::string> plov10::riga(const std::vector<std::string>& codes) {
  SessionContext& s = session();
  db::TableRecordset ean_codes = databases().open(s.pathdati).openTable("codean");
  ean_codes.setIndex("keyean");
  const std::string* found = nullptr;
  for (const std::string& code : codes) {
    ean_codes.seek(Value(code));
    if (ean_codes.noMatch()) continue;
    found = &code;
    s.ean = code;
    break;
  }
  if (!found) {
    // For an unknown code the box keeps its text, unlike the not-in-order case below.
    MsgBox("ATTENZIONE !!!. Codice EAN non presente in archivio", vbInformation);
    return std::nullopt;
  }
  s.codcasa = WholeOrZero(ean_codes.field("codare"));
  db::QueryRecordset& lines = ordine.Recordset();
  lines.findFirst({{"bnumer", Op::Equal, Value(s.numero)},
                   {"bannoc", Op::Equal, Value(s.anno)},
                   {"articoli", Op::Equal, Value(s.codcasa)}});
  if (lines.noMatch()) {
    MsgBox("ATTENZIONE !!!. Articolo non presente nell'ordine", vbInformation);
    eanw.setText("");
    eanw.SetFocus();
    return std::nullopt;
  }
  s.bns = vb::CInt(Value(WholeOrZero(lines.field("Ns"))));
  return *found;
}

// Session ean is cleared first, so with no valid selection (the header row or past the end) plov09
// does not open and no earlier EAN is left behind. Unlike ord_Click, this reads the grid's
// selected Row, not the mouse row.
void plov10::Command5_Click() {
  SessionContext& s = session();
  s.ean = "";
  if (ord.Row <= 0 || ord.Row >= ord.Rows()) return;
  s.bns = vb::CInt(Value(WholeOrZero(Value(ord.TextMatrix(ord.Row, 1)))));
  s.ean = ord.TextMatrix(ord.Row, 2);
  Show("plov09");
}

// Deletes the header and every line of the order together, or nothing.
void plov10::Command4_Click() {
  if (MsgBox("ATTENZIONE !!! Sei sicuro di voler eliminare questo Ordine ...", vbYesNo) != vbYes)
    return;
  SessionContext& s = session();
  if (s.pathdati.empty() || !ordine.isOpen()) return;
  db::Database& store = databases().open(s.pathdati);
  // Nothing is committed unless every step below is reached.
  db::Transaction transaction(store);
  // The lines as they stand now, so that none written meanwhile is left.
  elenca(ordine.Caption);
  db::QueryRecordset& lines = ordine.Recordset();
  // An order without lines returns here, before the header is touched, so it is not deleted.
  if (lines.eof()) return;
  // Data2 carries the header for deletion, which leaves Data1, the link testata uses, as it was.
  Data2.DatabaseName = s.pathdati;
  Data2.RecordSource = {"SELECT * FROM testao  WHERE numero = ? and anno = ?",
                        {Value(s.numero), Value(s.anno)}};
  Data2.Refresh();
  if (!Data2.Recordset().eof()) Data2.Recordset().remove();
  for (; !lines.eof(); lines.moveNext()) lines.remove();
  // The audit entry is written on the same store before the commit.
  terminal().audit(store, name(), "CANCELLAZIONE ORDINE FORNITORE", s.numero);
  transaction.commit();
  Unload();
  Show("plov08");
}

// Loads the header into Data1, where Command1 then reads and edits fl1ts.
bool plov10::testata() {
  const SessionContext& s = session();
  Data1.DatabaseName = s.pathdati;
  Data1.RecordSource = {"SELECT * FROM testao WHERE numero = ? and anno = ?",
                        {Value(s.numero), Value(s.anno)}};
  Data1.Refresh();
  if (!Data1.Recordset().eof()) return true;
  MsgBox(kNotInArchive, vbInformation);
  return false;
}

// Closing asks only: nothing is written, and the list comes back as after
// the other ways out of the detail.
void plov10::Command2_Click() {
  // Without a data path, or with the header missing (after its message), the clerk is not asked.
  if (session().pathdati.empty() || !testata()) return;
  if (MsgBox("ATTENZIONE !!! Sei sicuro di voler chiudere questo Ordine ...", vbYesNo) != vbYes)
    return;
  Unload();
  Show("plov08");
}

// Leaving the detail turns an order marked "A" back to open.
void plov10::Command1_Click() {
  if (!session().pathdati.empty() && testata()) {
    db::QueryRecordset& header = Data1.Recordset();
    // The trimmed compare also matches an "A" stored with padding.
    if (vb::Trim(header.field("fl1ts").toText()) == "A") {
      header.edit();
      header.set("fl1ts", Value(" "));
      header.update();
    }
  }
  // The screen closes back to the list even when there is no data path or header.
  Unload();
  Show("plov08");
}

// --- Shelf labels ---------------------------------------------------------

// One print job per line, one label per delivered package. The clerk is
// told the labels are printed only when the printer took every job;
// otherwise which lines were not printed, and why.
void plov10::Command3_Click() {
  SessionContext& s = session();
  if (s.pathdati.empty() || !ordine.isOpen()) return;
  // Articles are sought by their primary key, codcasa, for the description printed on each label.
  db::TableRecordset articles = databases().open(s.pathdati).openTable("articoli");
  articles.setIndex("primary");
  db::QueryRecordset& lines = ordine.Recordset();
  // The cursor goes back to the first line, since riga's findFirst or an earlier print may have
  // left it elsewhere.
  lines.moveFirst();
  if (lines.eof()) return;

  std::vector<std::string> not_printed;
  for (; !lines.eof(); lines.moveNext()) {
    // Each line overwrites session codcasa and ean, so after printing they hold the last line's
    // values.
    s.codcasa = WholeOrZero(lines.field("articoli"));
    s.ean = lines.field("Ean").toText();
    const int32_t line = WholeOrZero(lines.field("Ns"));
    const std::string which = "riga " + std::to_string(line) + " " + vb::Trim(s.ean.str()) + " " +
                              vb::Trim(lines.field("Descrizione").toText());
    // Worked cases: an empty or 0 collic gives 1 copy, and 2,5 gives 2. A value of 0,5 or a
    // negative one gives 0, and the line is skipped without being listed. A non-finite count or
    // one over 9999 gives kTooManyLabels, and the line is listed.
    const int64_t copies = LabelCopies(lines.field("collic"));
    if (copies == 0) continue;
    if (copies > kMostLabelsPerLine) {
      not_printed.push_back(which + ": troppe etichette");
      continue;
    }
    articles.seek(Value(s.codcasa));
    if (articles.noMatch()) {
      not_printed.push_back(which + ": articolo non presente in archivio");
      continue;
    }
    const std::string label = LabelBlock(BarcodeData(s.ean.str(), s.numero, line),
                                         articles.field("desart").toText(), s.codcasa);
    std::string job;
    job.reserve(label.size() * static_cast<size_t>(copies));
    // The whole block, set-up included, is repeated for each copy, so the job grows linearly with
    // copies; the reserve avoids regrowth.
    for (int64_t copy = 1; copy <= copies; ++copy) job += label;
    try {
      // A PrintError lists the line with the printer's reason and moves to the next line; no other
      // exception is caught here.
      terminal().frontEnd().print(job);
    } catch (const PrintError& error) {
      not_printed.push_back(which + ": " + error.what());
      continue;
    }
    // The job writes no row: its record stands alone, once the printer
    // has it.
    try {
      terminal().audit(databases().open(s.pathdati), name(),
                       "STAMPA ETICHETTE RIGA " + std::to_string(line), s.numero);
    } catch (const db::Error& error) {
      // If the audit write fails, the labels still count as printed, and the failure goes only to
      // standard error with the order and line.
      std::cerr << "gestione-wifi: stampa etichette non registrata (ordine " << s.numero << " riga "
                << line << "): " << error.what() << "\n";
    }
  }
  // Lines skipped for zero copies do not count against the success message.
  if (not_printed.empty()) {
    MsgBox("Le etichette sono state stampate ....", vbInformation);
    return;
  }
  std::string prompt = "ATTENZIONE !!!. Etichette non stampate:";
  for (const std::string& line : not_printed) prompt += "\n" + line;
  MsgBox(prompt, vbCritical);
}

}  // namespace gw::supplier
