// Receiving screen "plov09".
#include "supplier/plov09.h"

#include <optional>

#include "core/db/database.h"
#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "shared/code_rules.h"
#include "supplier/receiving.h"
#include "supplier/supplier_screens.h"

namespace gw::supplier {
namespace {

using namespace ui;
using shared::Blank;
using shared::ReadQuantity;

constexpr Font kFont{"Arial", 9, true};
// Grey marks the boxes filled from the order line or the price list: descrw, codicew, giacew,
// imbw, colliw and quanw.
constexpr Color kGrey = 0x00C0C0C0;
constexpr Color kBlue = 0x00FF0000;

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{
    .name = "plov09", .caption = "", .width = 3525, .height = 4470, .full_screen = false};

// clang-format off
constexpr ControlSpec kDescrw  {.name = "descrw",   .caption = "",                .left =    0, .top =    0, .width = 3525, .height = 375, .back = kGrey, .fore = kBlue, .font = kFont, .max_length = 35, .tooltip = "Clicca qui per ricercare Articolo", .keyboard = Keyboard::Text};
constexpr ControlSpec kLabel5  {.name = "Label5",   .caption = "Codice Articolo", .left =    0, .top =  450, .width = 1455, .height = 255, .font = kFont};
constexpr ControlSpec kCodicew {.name = "codicew",  .caption = "",                .left = 1500, .top =  405, .width = 1000, .height = 345, .back = kGrey, .font = kFont, .locked = true};
constexpr ControlSpec kLabel2  {.name = "Label2",   .caption = "Giacenza",        .left =    0, .top =  840, .width = 1455, .height = 255, .font = kFont};
constexpr ControlSpec kGiacew  {.name = "giacew",   .caption = "",                .left = 1500, .top =  795, .width = 1000, .height = 345, .back = kGrey, .font = kFont, .locked = true};
constexpr ControlSpec kLabel3  {.name = "Label3",   .caption = "Codice Ean",      .left =    0, .top = 1230, .width = 1455, .height = 255, .font = kFont};
constexpr ControlSpec kEanw    {.name = "eanw",     .caption = "",                .left = 1500, .top = 1185, .width = 2025, .height = 345, .font = kFont, .keyboard = Keyboard::Scan};
constexpr ControlSpec kLabel6  {.name = "Label6",   .caption = "Lotto fornitore", .left =    0, .top = 1620, .width = 1455, .height = 255, .font = kFont};
constexpr ControlSpec kLottofw {.name = "lottofw",  .caption = "",                .left = 1500, .top = 1575, .width = 2025, .height = 345, .font = kFont, .max_length = 15, .keyboard = Keyboard::Text};
constexpr ControlSpec kLabel1  {.name = "Label1",   .caption = "Imballo",         .left =    0, .top = 2010, .width = 1455, .height = 255, .font = kFont};
constexpr ControlSpec kImbw    {.name = "imbw",     .caption = "",                .left = 1500, .top = 1965, .width = 1000, .height = 345, .back = kGrey, .font = kFont, .locked = true};
// Label4 and Label7 head the two columns, packages and quantity, for both the ordered row and the
// delivered row below.
constexpr ControlSpec kLabel4  {.name = "Label4",   .caption = "Colli",           .left = 1500, .top = 2385, .width = 1000, .height = 255, .font = kFont, .align = Align::Center};
constexpr ControlSpec kLabel7  {.name = "Label7",   .caption = "Quantità",        .left = 2520, .top = 2385, .width = 1000, .height = 255, .font = kFont, .align = Align::Center};
constexpr ControlSpec kLabel8  {.name = "Label8",   .caption = "Ordinate",        .left =    0, .top = 2700, .width = 1455, .height = 255, .font = kFont};
constexpr ControlSpec kColliw  {.name = "colliw",   .caption = "",                .left = 1500, .top = 2655, .width = 1000, .height = 345, .back = kGrey, .font = kFont, .locked = true};
constexpr ControlSpec kQuanw   {.name = "quanw",    .caption = "",                .left = 2520, .top = 2655, .width = 1000, .height = 345, .back = kGrey, .font = kFont, .locked = true};
constexpr ControlSpec kLabel9  {.name = "Label9",   .caption = "Consegnate",      .left =    0, .top = 3090, .width = 1455, .height = 255, .font = kFont};
// Unlike colliw and quanw above, which are locked, the delivered boxes take numeric input.
constexpr ControlSpec kCollicw {.name = "collicw",  .caption = "",                .left = 1500, .top = 3045, .width = 1000, .height = 345, .font = kFont, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kQuanciw {.name = "quanciw",  .caption = "",                .left = 2520, .top = 3045, .width = 1000, .height = 345, .font = kFont, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kCommand5{.name = "Command5", .caption = "",                .left =    0, .top = 3480, .width = 1155, .height = 855, .tooltip = "Salva", .picture = Picture::Confirm};
constexpr ControlSpec kCommand2{.name = "Command2", .caption = "",                .left = 1185, .top = 3480, .width = 1155, .height = 855, .tooltip = "Elimina prodotto", .picture = Picture::Delete};
constexpr ControlSpec kCommand1{.name = "Command1", .caption = "",                .left = 2370, .top = 3480, .width = 1155, .height = 855, .tooltip = "Uscita", .picture = Picture::Exit};
// clang-format on

constexpr int kEnter = 13;
// The ordered quantity must stay below these: the bound of the Enter key
// and the lower one of the save button.
constexpr double kMostByEnter = 999999;
// Example: an ordered quantity of 150000 passes the Enter key but is refused by the save button.
constexpr double kMostByButton = 99999;
constexpr std::string_view kWrongQuantity = "ATTENZIONE ! Inserire la Q.tà corretta";
constexpr std::string_view kNoDatabase = "ATTENZIONE !!!. Non è stato selezionato l'archivio dati";

// The number a box shows, or 0 when it shows none.
double Number(const TextBox& box) {
  return ReadQuantity(box.Text()).value_or(0);
}

}  // namespace

plov09::plov09(Terminal& terminal)
    : EntryScreen(terminal, kForm),
      descrw(*this, kDescrw),
      Label5(*this, kLabel5),
      codicew(*this, kCodicew),
      Label2(*this, kLabel2),
      giacew(*this, kGiacew),
      Label3(*this, kLabel3),
      eanw(*this, kEanw),
      Label6(*this, kLabel6),
      lottofw(*this, kLottofw),
      Label1(*this, kLabel1),
      imbw(*this, kImbw),
      Label4(*this, kLabel4),
      Label7(*this, kLabel7),
      Label8(*this, kLabel8),
      colliw(*this, kColliw),
      quanw(*this, kQuanw),
      Label9(*this, kLabel9),
      collicw(*this, kCollicw),
      quanciw(*this, kQuanciw),
      Command5(*this, kCommand5),
      Command2(*this, kCommand2),
      Command1(*this, kCommand1),
      Data1(terminal.databases()) {
  // Enter in collicw computes the delivered quantity. Enter in quanciw and in quanw runs one
  // shared handler, which validates quanw.
  collicw.GotFocus = [this] { evidenzia(collicw); };
  collicw.KeyPress = [this](int& key) { collicw_KeyPress(key); };
  quanciw.GotFocus = [this] { evidenzia(quanciw); };
  quanciw.KeyPress = [this](int& key) { quanw_KeyPress(key); };
  quanw.KeyPress = [this](int& key) { quanw_KeyPress(key); };
  Command5.GotFocus = [this] { evidenzia(Command5); };
  Command5.Click = [this] { Command5_Click(); };
  Command2.Click = [this] { Command2_Click(); };
  Command1.Click = [this] { Unload(); };
  highlightAmong(
      {{&collicw, kWindowBackground}, {&quanciw, kWindowBackground}, {&Command5, kButtonFace}});
}

void plov09::Form_Load() {
  SessionContext& s = session();
  // The current year is bound as bannoc, so only lines of this year's order are found.
  s.anno = CurrentYear();
  if (s.pathdati.empty()) {
    MsgBox(kNoDatabase, vbInformation);
    return;
  }
  // The query text stays in the session, where riga reads it each time it reloads the line.
  s.selezione = "SELECT * FROM ordini ";
  s.filtro = " WHERE bnumer = ? and  bannoc = ? and bns = ?";
  s.ordinamento = "";
  // If the order has no such line, the boxes stay empty and focus does not move.
  if (!riga()) return;
  const db::QueryRecordset& line = Data1.Recordset();
  quanw.setText(line.field("quantita").toText());
  colliw.setText(line.field("colli").toText());
  descrw.setText(line.field("descrizione").toText());
  lottofw.setText(line.field("lotto").toText());
  codicew.setText(line.field("articoli").toText());
  imbw.setText(line.field("imballo").toText());
  const Value article(codicew.Text());
  // An article code that is not numeric becomes 0, and carica then learns no EAN for it.
  s.codcasa = vb::IsNumeric(article) ? vb::CLng(article) : 0;

  // Stock comes from listi01 through its primary index on the article code; with no entry, giacew
  // stays empty.
  db::TableRecordset prices = databases().open(s.pathdati).openTable("listi01");
  prices.setIndex("primary");
  prices.seek(Value(s.codcasa));
  if (!prices.noMatch()) giacew.setText(prices.field("qgia").toText());
  const std::string ean = line.field("eanrig").toText();
  // A line with no EAN leaves eanw as it is.
  if (!ean.empty()) eanw.setText(ean);
  collicw.SetFocus();
}

bool plov09::riga() {
  const SessionContext& s = session();
  Data1.DatabaseName = s.pathdati;
  // numero, anno and bns fill the three ? marks in the order the filter lists them: bnumer,
  // bannoc, bns.
  Data1.RecordSource = {s.selezione + s.filtro + s.ordinamento,
                        {Value(s.numero), Value(s.anno), Value(s.bns)}};
  Data1.Refresh();
  // True when the query finds a line; Data1 then stands on the first match, ready for reading or
  // editing.
  return !Data1.Recordset().eof();
}

// Delivered packages times the packing give the delivered quantity.
void plov09::collicw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  // Text that does not read as a number is refused, and the box is cleared before any quantity is
  // computed.
  const std::optional<double> packages = ReadQuantity(collicw.Text());
  if (!packages) {
    rifiuta(collicw);
    return;
  }
  // Example: 4 packages with a packing of 6 give 24. An empty or unreadable packing counts as 0,
  // so the result is 0.
  quanciw.setText(vb::NumberText(*packages * Number(imbw)));
  quanciw.SetFocus();
}

// Fills the boxes from a case label. The EAN goes in only if the box is blank, the lot only when
// the label has one, and packages with their quantity only when the label carries a count. For
// example, 3 packages at a packing of 12 show 36.
void plov09::collo(const std::string& ean, const CaseLabel& label) {
  if (Blank(eanw.Text())) eanw.setText(ean);
  if (!label.lot.empty()) lottofw.setText(label.lot);
  if (!label.packages) return;
  collicw.setText(std::to_string(*label.packages));
  quanciw.setText(vb::NumberText(static_cast<double>(*label.packages) * Number(imbw)));
  quanciw.SetFocus();
}

// Enter in either quantity box saves.
void plov09::quanw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  // The text is normalised before it is checked; an empty result, or one starting with a space,
  // becomes "0".
  quanw.setText(NormaliseQuantity(quanw.Text()));
  if (quanw.Text().empty() || quanw.Text()[0] == ' ') quanw.setText("0");
  const std::optional<double> ordered = ReadQuantity(quanw.Text());
  // Unreadable text, or a value of 999999 or more, is refused before anything is written.
  if (!ordered || *ordered >= kMostByEnter) {
    rifiuta(quanw);
    return;
  }
  carica(kMostByEnter);
}

void plov09::Command5_Click() {
  // Here only an empty box becomes "0", and the raw text is checked before it is normalised: the
  // reverse of the order on the Enter key.
  if (quanw.Text().empty()) quanw.setText("0");
  const std::optional<double> ordered = ReadQuantity(quanw.Text());
  if (!ordered || *ordered >= kMostByButton) {
    rifiuta(quanw);
    return;
  }
  quanw.setText(NormaliseQuantity(quanw.Text()));
  carica(kMostByButton);
}

// Shows the message, empties the box and puts the cursor back in it. Every refusal ends the save
// with nothing written.
void plov09::rifiuta(TextBox& box) {
  MsgBox(kWrongQuantity);
  box.setText("");
  box.SetFocus();
}

// Empty delivered boxes take the ordered values. The line and the EAN it
// teaches "codean" are written together, or neither.
void plov09::carica(double bound) {
  SessionContext& s = session();
  // With no data path nothing is saved, and the boxes stay as they are.
  if (s.pathdati.empty()) return;
  // The EAN is taken from the box before the line is reloaded, so the value saved is the one the
  // operator sees.
  s.ean = eanw.Text();
  db::Database& store = databases().open(s.pathdati);
  // The line is fetched again, so the edit below lands on the current record.
  const bool found = riga();
  std::optional<Value> packages, quantity;
  if (found) {
    // Example: with 5 ordered packages and 60 pieces, untouched delivered boxes save 5 and 60.
    if (collicw.Text().empty()) collicw.setText(colliw.Text());
    if (quanciw.Text().empty()) quanciw.setText(quanw.Text());
    for (TextBox* box : {&collicw, &quanciw}) {
      std::optional<Value>& value = box == &collicw ? packages : quantity;
      // A box holding only blanks is stored as an empty Value rather than a number.
      if (Blank(box->Text())) {
        value = Value();
        continue;
      }
      const std::optional<double> number = ReadQuantity(box->Text());
      // Negative values, and values at or over the bound passed in, are refused with nothing
      // written. The delivered boxes may by then already hold the ordered values copied above.
      if (!number || *number < 0 || *number >= bound) {
        rifiuta(*box);
        return;
      }
      value = Value(*number);
    }
  }

  db::Transaction transaction(store);
  if (found) {
    db::QueryRecordset& line = Data1.Recordset();
    line.edit();
    line.set("lotto", Value(lottofw.Text()));
    // The received line is marked "C", whereas Command2_Click marks a removed one "E".
    line.set("bflag1", Value("C"));
    line.set("eanrig", Value(s.ean.str()));
    line.set("collic", *packages);
    line.set("quanci", *quantity);
    line.update();
  }
  // Example: "2123456789012" is stored as "212345" followed by seven zeros, "2123450000000".
  if (s.ean.str().starts_with("2")) s.ean = vb::Left(s.ean.str(), 6) + "0000000";
  const Value article(codicew.Text());
  s.codcasa = vb::IsNumeric(article) ? vb::CLng(article) : 0;
  // A code is learned only for an article: without the line there is none.
  if (!Blank(s.ean.str()) && s.codcasa != 0) {
    // An EAN already in codean is left as it is, even if it belongs to another article; only
    // unknown codes are added.
    db::TableRecordset codes = store.openTable("codean");
    codes.setIndex("keyean");
    codes.seek(Value(s.ean.str()));
    if (codes.noMatch()) {
      codes.addNew();
      codes.set("codare", Value(s.codcasa));
      codes.set("eanare", Value(s.ean.str()));
      codes.update();
    }
  }
  // The audit entry, with the screen name and the order number, is written inside the same
  // transaction.
  terminal().audit(store, name(), "RICEVIMENTO ORDINE FORNITORE", s.numero);
  transaction.commit();

  eanw.setText("");
  quanw.setText("");
  descrw.setText("");
  s.ean = "";
  s.codcasa = 0;
  riapri();
}

// Removing keeps the line in the order, marked "E".
void plov09::Command2_Click() {
  // Any answer but Yes leaves the line untouched.
  if (MsgBox("ATTENZIONE !!! Sei sicuro di voler eliminare questo prodotto ...", vbYesNo) != vbYes)
    return;
  if (session().pathdati.empty()) return;
  // If the line is no longer found, nothing is marked, but the detail is still reopened.
  if (riga()) {
    db::QueryRecordset& line = Data1.Recordset();
    line.edit();
    line.set("bflag1", Value("E"));
    line.update();
  }
  riapri();
}

void plov09::riapri() {
  // An open plov10 is unloaded first, so the Show below opens it anew rather than bringing back
  // the screen as it was; this screen unloads before that.
  if (Screen* detail = OpenScreen<Screen>(terminal(), "plov10")) terminal().unload(*detail);
  Unload();
  Show("plov10");
}

}  // namespace gw::supplier
