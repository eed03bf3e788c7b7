// Receipt entry "sco02".
#include "receipts/sco02.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/db/database.h"
#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "lookup/article_lookup.h"
#include "receipts/receipt_rules.h"
#include "shared/code_rules.h"
#include "shared/variable_price.h"

namespace gw::receipts {
namespace {

using namespace ui;
using shared::Blank;

constexpr Font kLabelFont{"Arial", 12, true};
constexpr Font kFieldFont{"Arial", 14, true};
constexpr Font kCodeFont{"Arial", 16, true};
constexpr Font kButtonFont{"Arial", 16, true};
constexpr Font kKeyFont{"Arial", 20, true};
// Back colour of Command5 ("Conferma"), set again by carica after every save.
constexpr Color kConfirmBack = 0x00FF8080;

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{.name = "sco02", .caption = "Inserimento Articoli"};

// clang-format off
constexpr ControlSpec kLabel1   {.name = "Label1",    .caption = "Codice Ean",     .left =  120, .top =   60, .width = 5280, .height =  360, .font = kLabelFont};
constexpr ControlSpec kEanw     {.name = "eanw",      .caption = "",               .left =  120, .top =  420, .width = 5280, .height =  720, .font = kCodeFont, .keyboard = Keyboard::Scan};
constexpr ControlSpec kLabel6   {.name = "Label6",    .caption = "Cod.Art.",       .left = 5520, .top =   60, .width = 1800, .height =  360, .font = kLabelFont};
constexpr ControlSpec kCodcasaw {.name = "codcasaw",  .caption = "",               .left = 5520, .top =  420, .width = 1800, .height =  720, .fore = kRed, .font = kFieldFont, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kOperw    {.name = "operw",     .caption = "",               .left = 7440, .top =  420, .width = 1440, .height =  720, .font = kCodeFont, .locked = true, .align = Align::Center};
constexpr ControlSpec kDescrw   {.name = "descrw",    .caption = "",               .left =  120, .top = 1260, .width = 8760, .height =  600, .fore = kRed, .font = kFieldFont, .max_length = 35};
constexpr ControlSpec kLabel9   {.name = "Label9",    .caption = "Prezzo Vendita", .left =  120, .top = 1980, .width = 2790, .height =  300, .font = kLabelFont};
constexpr ControlSpec kPrezzow  {.name = "Prezzow",   .caption = "",               .left =  120, .top = 2280, .width = 2790, .height =  720, .font = kCodeFont, .locked = true};
constexpr ControlSpec kLabel7   {.name = "Label7",    .caption = "Quantità",       .left = 3000, .top = 1980, .width = 2790, .height =  300, .font = kLabelFont};
constexpr ControlSpec kQuanw    {.name = "quanw",     .caption = "",               .left = 3000, .top = 2280, .width = 2790, .height =  720, .font = kCodeFont, .keyboard = Keyboard::Scan};
constexpr ControlSpec kFrame2   {.name = "Frame2",    .caption = "",               .left = 5880, .top = 1980, .width = 3000, .height = 2220};
constexpr ControlSpec kLabel4   {.name = "Label4",    .caption = "Totale Q.tà",    .left =  120, .top =  120, .width = 2760, .height =  300, .font = kLabelFont, .container = "Frame2"};
constexpr ControlSpec kTotqw    {.name = "totqw",     .caption = "",               .left =  120, .top =  420, .width = 2760, .height =  600, .font = kFieldFont, .locked = true, .align = Align::Center, .container = "Frame2"};
constexpr ControlSpec kLabel2   {.name = "Label2",    .caption = "Tot.Scontrino",  .left =  120, .top = 1140, .width = 2760, .height =  300, .font = kLabelFont, .container = "Frame2"};
constexpr ControlSpec kQinvw    {.name = "qinvw",     .caption = "",               .left =  120, .top = 1440, .width = 2760, .height =  600, .font = kFieldFont, .locked = true, .align = Align::Center, .container = "Frame2"};
constexpr ControlSpec kFrame1   {.name = "Frame1",    .caption = "",               .left =    0, .top = 4320, .width = 5880, .height = 4440};
constexpr ControlSpec kCommand2 {.name = "Command2",  .caption = "7",              .left =  120, .top =  120, .width = 1800, .height =  960, .font = kKeyFont, .container = "Frame1"};
constexpr ControlSpec kCommand3 {.name = "Command3",  .caption = "8",              .left = 2040, .top =  120, .width = 1800, .height =  960, .font = kKeyFont, .container = "Frame1"};
constexpr ControlSpec kCommand10{.name = "Command10", .caption = "9",              .left = 3960, .top =  120, .width = 1800, .height =  960, .font = kKeyFont, .container = "Frame1"};
constexpr ControlSpec kCommand8 {.name = "Command8",  .caption = "4",              .left =  120, .top = 1200, .width = 1800, .height =  960, .font = kKeyFont, .container = "Frame1"};
constexpr ControlSpec kCommand9 {.name = "Command9",  .caption = "5",              .left = 2040, .top = 1200, .width = 1800, .height =  960, .font = kKeyFont, .container = "Frame1"};
constexpr ControlSpec kCommand11{.name = "Command11", .caption = "6",              .left = 3960, .top = 1200, .width = 1800, .height =  960, .font = kKeyFont, .container = "Frame1"};
constexpr ControlSpec kCommand4 {.name = "Command4",  .caption = "1",              .left =  120, .top = 2280, .width = 1800, .height =  960, .font = kKeyFont, .container = "Frame1"};
constexpr ControlSpec kCommand6 {.name = "Command6",  .caption = "2",              .left = 2040, .top = 2280, .width = 1800, .height =  960, .font = kKeyFont, .container = "Frame1"};
constexpr ControlSpec kCommand7 {.name = "Command7",  .caption = "3",              .left = 3960, .top = 2280, .width = 1800, .height =  960, .font = kKeyFont, .container = "Frame1"};
constexpr ControlSpec kCommand14{.name = "Command14", .caption = "0",              .left =  120, .top = 3360, .width = 1800, .height =  960, .font = kKeyFont, .container = "Frame1"};
constexpr ControlSpec kCommand16{.name = "Command16", .caption = ",",              .left = 2040, .top = 3360, .width = 1800, .height =  960, .font = kKeyFont, .container = "Frame1"};
constexpr ControlSpec kCommand15{.name = "Command15", .caption = "CANC",           .left = 3960, .top = 3360, .width = 1800, .height =  960, .font = kKeyFont, .container = "Frame1"};
constexpr ControlSpec kCommand5 {.name = "Command5",  .caption = "Conferma",       .left = 5880, .top = 4320, .width = 3000, .height = 2040, .back = kConfirmBack, .font = kButtonFont, .picture = Picture::Confirm};
constexpr ControlSpec kCommand12{.name = "Command12", .caption = "Elimina",        .left = 5880, .top = 6480, .width = 3000, .height = 1020, .font = kButtonFont};
constexpr ControlSpec kCommand13{.name = "Command13", .caption = "Annulla",        .left = 5880, .top = 7620, .width = 3000, .height = 1140, .font = kButtonFont, .cancel = true};
constexpr ControlSpec kCommand1 {.name = "Command1",  .caption = "Uscita",         .left =  120, .top = 9000, .width = 8760, .height = 1200, .font = kButtonFont, .picture = Picture::Exit};
// These hidden, zero-size fields hold the VAT, cost and packing of the article shown;
// prezzoVariabile and anagr fill them. carica reads iva and imballo again from listi01 rather than
// from these fields.
constexpr ControlSpec kIvaw     {.name = "ivaw",      .caption = "",               .left =    0, .top =    0, .width =    0, .height =    0, .visible = false};
constexpr ControlSpec kCostow   {.name = "costow",    .caption = "",               .left =    0, .top =    0, .width =    0, .height =    0, .visible = false};
constexpr ControlSpec kImballow {.name = "imballow",  .caption = "",               .left =    0, .top =    0, .width =    0, .height =    0, .visible = false};
// clang-format on

constexpr int kEnter = 13;
// Key code of the down arrow, handled by eanw_KeyDown; kEnter is the carriage-return character
// that KeyPress receives.
constexpr int kDown = 40;
// A quantity whose whole part is above this, at Enter, is no quantity (a
// scanned code that landed in the quantity field).
constexpr double kMostAtEnter = 1000;
// Nor is a recorded quantity from this one up.
constexpr double kRecordedTooLarge = 999999;
// Upper bound for ArticleNumber, so the cast to int32_t never receives a whole number above
// INT32_MAX.
constexpr double kLargestCode = std::numeric_limits<int32_t>::max();

// Thousands separators and two decimals, used for Prezzow, costow and qinvw.
constexpr std::string_view kPriceFormat = "###,##0.00";
constexpr std::string_view kNoArticle = "???? Articolo non esiste ...";
constexpr std::string_view kWrongQuantity = "ATTENZIONE ! Inserire la Q.tà corretta";
constexpr std::string_view kNoCode = "ATTENZIONE ! Inserire un codice";
constexpr std::string_view kNoArchive = "ATTENZIONE !!!. Non è stato selezionato l'archivio dati";
constexpr std::string_view kDeleteQuestion =
    "Attenzione  !!  Sei sicuro di voler Eliminare questo articolo ?";
constexpr std::string_view kDeleteTitle = "Elimina articolo";

// The article code typed into codcasaw; 0 when it is none.
int32_t ArticleNumber(std::string_view text) {
  // For example, "123.5" is not whole and gives 0, "3000000000" is above kLargestCode and gives 0,
  // and "4512" gives 4512. A text that CodeNumber cannot read also gives 0.
  const std::optional<double> number = lookup::CodeNumber(text);
  if (!number || *number != std::trunc(*number) || *number > kLargestCode) return 0;
  return static_cast<int32_t>(*number);
}

// A null field stays null, so the line stores null instead of empty text. Otherwise the text is
// cut to `width` characters: 35 for descrizione, the same as descrw's max_length, and 20 for
// desgru.
Value Cut(const Value& text, size_t width) {
  return text.isNull() ? text : Value(vb::Left(text.toText(), width));
}

}  // namespace

// Each control is built from its spec against this screen. The three DataLinks share the
// terminal's databases and get their DatabaseName and RecordSource only when they are used.
sco02::sco02(Terminal& terminal)
    : EntryScreen(terminal, kForm),
      Label1(*this, kLabel1),
      eanw(*this, kEanw),
      Label6(*this, kLabel6),
      codcasaw(*this, kCodcasaw),
      operw(*this, kOperw),
      descrw(*this, kDescrw),
      Label9(*this, kLabel9),
      Prezzow(*this, kPrezzow),
      Label7(*this, kLabel7),
      quanw(*this, kQuanw),
      Frame2(*this, kFrame2),
      Label4(*this, kLabel4),
      totqw(*this, kTotqw),
      Label2(*this, kLabel2),
      qinvw(*this, kQinvw),
      Frame1(*this, kFrame1),
      Command2(*this, kCommand2),
      Command3(*this, kCommand3),
      Command10(*this, kCommand10),
      Command8(*this, kCommand8),
      Command9(*this, kCommand9),
      Command11(*this, kCommand11),
      Command4(*this, kCommand4),
      Command6(*this, kCommand6),
      Command7(*this, kCommand7),
      Command14(*this, kCommand14),
      Command16(*this, kCommand16),
      Command15(*this, kCommand15),
      Command5(*this, kCommand5),
      Command12(*this, kCommand12),
      Command13(*this, kCommand13),
      Command1(*this, kCommand1),
      ivaw(*this, kIvaw),
      costow(*this, kCostow),
      imballow(*this, kImballow),
      inventario(terminal.databases()),
      codean(terminal.databases()),
      listi01(terminal.databases()) {
  eanw.GotFocus = [this] { evidenzia(eanw); };
  eanw.KeyPress = [this](int& key) { eanw_KeyPress(key); };
  eanw.KeyDown = [this](int& key, int) { eanw_KeyDown(key); };
  eanw.Click = [this] { eanw_Click(); };
  eanw.Change = [this] { eanw_Change(); };
  codcasaw.GotFocus = [this] { evidenzia(codcasaw); };
  codcasaw.KeyPress = [this](int& key) { codcasaw_KeyPress(key); };
  quanw.GotFocus = [this] { evidenzia(quanw); };
  quanw.KeyPress = [this](int& key) { quanw_KeyPress(key); };
  // A tap on the quantity field empties it, so the keypad starts from a blank value.
  quanw.Click = [this] { quanw.setText(""); };
  // The keypad types into quanw. The eleven keys are passed in caption order 7, 8, 9, 4, 5, 6, 1,
  // 2, 3, 0, ",", and Command15 ("CANC") is passed on its own.
  wireKeypad(quanw,
             {&Command2, &Command3, &Command10, &Command8, &Command9, &Command11, &Command4,
              &Command6, &Command7, &Command14, &Command16},
             Command15);
  Command5.GotFocus = [this] { evidenzia(Command5); };
  Command5.Click = [this] { Command5_Click(); };
  Command12.Click = [this] { Command12_Click(); };
  Command13.Click = [this] { Command13_Click(); };
  Command1.Click = [this] { Command1_Click(); };
  highlightAmong(
      {{&quanw, kWindowBackground}, {&eanw, kWindowBackground}, {&codcasaw, kWindowBackground}});
}

// Built from session().oper on every call, so each refresh reads the rows of the receipt that is
// current at that moment. anagr, quantitaRegistrata, carica, caltot and Command12 all use it.
db::Query sco02::righeScontrino() const {
  return ReceiptRows(session().oper);
}

// The receipt gets its header row the first time it is opened. A line
// picked in the receipt view comes in as the current code: a code that
// carries its price is shown at once, with the quantity recorded for it.
void sco02::Form_Load() {
  SessionContext& s = session();
  // Each load starts from the "01" price list, with no article and the current year.
  s.codlis = "01";
  s.codcasa = 0;
  s.anno = CurrentYear();
  // Empties the code field through mostraCodice, so letto_ matches it and eanw_Change keeps its
  // hands off.
  mostraCodice("");
  operw.setText(std::to_string(s.oper));
  // Without a working archive, the load stops after the message. No header is written and no
  // totals are shown.
  if (s.pathlavoro.empty()) {
    MsgBox(kNoArchive, vbInformation);
    return;
  }
  {
    db::Database& work = databases().open(s.pathlavoro);
    db::Transaction transaction(work);
    WriteReceiptHeader(work, s.oper, s.dsccliente.str(), Today());
    transaction.commit();
  }
  // The totals are computed after the header is written, so they cover the lines that the receipt
  // already holds.
  caltot();
  const std::string code = vb::Trim(s.ean.str());
  // Only codes beginning with "2" or "99" are shown at load. A priced code that resolves takes its
  // recorded quantity. Any other such code, including a priced one whose article is missing, goes
  // through anagr.
  if (code.starts_with("2") || code.starts_with("99")) {
    mostraCodice(s.ean.str());
    if (IsPricedCode(code) && prezzoVariabile(code, false) == Priced::Found)
      quantitaRegistrata();
    else
      anagr();
  }
}

// --- Finding the article --------------------------------------------------

void sco02::eanw_KeyPress(int& key_ascii) {
  // Only Enter on a non-empty field starts a lookup. Other keys reach the field untouched.
  if (key_ascii != kEnter || eanw.Text().empty()) return;
  // The previous code is dropped from the session, so every lookup below starts from the text
  // typed.
  session().ean = "";
  // A new code: nothing of the article shown before carries over to it.
  codcasaw.setText("");
  svuotaArticolo();
  const std::string code = vb::Trim(eanw.Text());
  // A priced code is tried first with scanned=true, which proposes quantity 1. NoPrice stops here
  // with focus back on the code. Only NoArticle falls through to the ordinary lookup.
  Priced priced = Priced::NoArticle;
  if (IsPricedCode(code)) priced = prezzoVariabile(code, true);
  if (priced == Priced::NoArticle) codiceOrdinario();
  if (!Blank(descrw.Text()) && !descrw.Text().starts_with("????")) fuoco(quanw);
  // The code looked up is the program's own now.
  letto_ = eanw.Text();
}

// The article a priced code is sold under, at the price the code carries;
// the lookup of anagr does not run for it.
sco02::Priced sco02::prezzoVariabile(const std::string& code, bool scanned) {
  SessionContext& s = session();
  const shared::VariablePriceArticle found =
      shared::LookUpVariablePrice(codean, listi01, s.pathlavoro, PricedCodeRows(code),
                                  {.null_is_article_zero = false, .looks_up_article_zero = true});
  // codcasa takes whatever the lookup found, even when the outcome is NoArticle.
  s.codcasa = found.codcasa;
  if (found.outcome == Priced::NoArticle) return Priced::NoArticle;
  if (found.outcome == Priced::NoPrice) {
    fuoco(eanw);
    return Priced::NoPrice;
  }
  // Reads the row that LookUpVariablePrice left in listi01's recordset.
  const db::QueryRecordset& prices = listi01.Recordset();
  codcasaw.setText(std::to_string(s.codcasa));
  descrw.setText(prices.field("desart").toText());
  ivaw.setText(prices.field("ivart").toText());
  imballow.setText(prices.field("imbart").toText());
  costow.setText(vb::Format(prices.field("cofart"), kPriceFormat));
  // Only a code entered by the clerk proposes 1. Calls from Form_Load and anagr pass false, and
  // their quantity then comes from the receipt.
  if (scanned) quanw.setText("1");
  // The sale price shown is the one the code carries, not przpub from the price list.
  Prezzow.setText(vb::Format(Value(CodePrice(code)), kPriceFormat));
  return Priced::Found;
}

// A 12-character code gets its leading zero; a number below the EAN range
// is first an internal code, with one or two check digits dropped when
// needed, else the number written with 13 digits is looked up.
void sco02::codiceOrdinario() {
  SessionContext& s = session();
  s.ean = "";
  s.codcasa = 0;
  // The field shows the code with its leading zero while it is resolved.
  mostraCodice(lookup::WithLeadingZero(eanw.Text()));
  const shared::CountedArticle found =
      shared::ResolveCountedCode(databases().open(s.pathdati), eanw.Text());
  if (found.outcome == shared::CountedArticle::Outcome::NotACode) {
    descrw.setText(std::string(kNoArticle));
    chiaro();
    return;
  }
  s.ean = found.ean;
  s.codcasa = found.codcasa;
  // An internal code is replaced in the field by the EAN it resolved to, so carica later saves the
  // line under that EAN.
  if (found.outcome == shared::CountedArticle::Outcome::Internal) mostraCodice(s.ean.str());
  anagr();
  if (descrw.Text().starts_with("????")) chiaro();
}

void sco02::codcasaw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  SessionContext& s = session();
  // The session code is cleared, so anagr searches by the number in codcasaw alone.
  s.ean = "";
  s.codcasa = ArticleNumber(codcasaw.Text());
  mostraCodice("");
  svuotaArticolo();
  if (s.codcasa == 0) {
    descrw.setText(std::string(kNoArticle));
  } else {
    anagr();
    // When anagr ends in nonPresente, another screen is in front and fuoco leaves the focus alone.
    fuoco(quanw);
  }
}

void sco02::anagr() {
  SessionContext& s = session();
  if (!Blank(s.ean.str())) mostraCodice(s.ean.str());
  const std::string code = vb::Trim(s.ean.str());
  // Priced codes never reach the ordinary lookup unless their article is missing. Found shows the
  // recorded quantity, and NoPrice returns as is.
  if (IsPricedCode(code)) {
    const Priced priced = prezzoVariabile(code, false);
    if (priced == Priced::Found) quantitaRegistrata();
    if (priced != Priced::NoArticle) return;
  }
  db::Database& work = databases().open(s.pathlavoro);
  inventario.DatabaseName = s.pathlavoro;
  inventario.RecordSource = righeScontrino();
  inventario.Refresh();
  db::QueryRecordset& lines = inventario.Recordset();

  // An article given by its internal code takes the code of its line on
  // the receipt; a priced line is one label's own and is never taken over.
  if (!codcasaw.Text().empty()) {
    s.codcasa = ArticleNumber(codcasaw.Text());
    const db::Criteria article{{"codcasa", db::Condition::Op::Equal, Value(s.codcasa)},
                               {"oper", db::Condition::Op::Equal, Value(s.oper)}};
    for (lines.findFirst(article); !lines.noMatch(); lines.findNext(article)) {
      const Value eanrig = lines.field("eanrig");
      if (eanrig.isNull() || IsPricedCode(eanrig.toText())) continue;
      s.ean = eanrig.toText();
      mostraCodice(s.ean.str());
      break;
    }
  }

  lookup::ArticleCodes codes(work);
  if (!Blank(s.ean.str())) {
    // A code that articleOf does not know stops with the message. codcasa keeps its previous
    // value.
    const std::optional<int32_t> codare = codes.articleOf(s.ean.str());
    if (!codare) {
      descrw.setText(std::string(kNoArticle));
      return;
    }
    s.codcasa = *codare;
  }
  if (s.codcasa != 0) {
    db::TableRecordset prices = work.openTable("listi01");
    prices.setIndex("primary");
    prices.seek(Value(s.codcasa));
    // An article without a row in listi01 cannot be sold from here. nonPresente takes over.
    if (prices.noMatch()) {
      nonPresente();
      return;
    }
    descrw.setText(prices.field("desart").toText());
    codcasaw.setText(std::to_string(s.codcasa));
    imballow.setText(prices.field("imbart").toText());
    ivaw.setText(prices.field("ivart").toText());
    costow.setText(vb::Format(prices.field("cofart"), kPriceFormat));
    Prezzow.setText(vb::Format(prices.field("przpub"), kPriceFormat));
    // Found by its internal code: the code field shows the article's code.
    if (vb::Left(s.ean.str(), 5) == "     ") {
      if (std::optional<std::string> ean = codes.eanOf(s.codcasa)) mostraCodice(*ean);
    }
  }
  quantitaRegistrata();
}

void sco02::quantitaRegistrata() {
  const SessionContext& s = session();
  // An empty field counts as 0, so the recorded quantity is fetched.
  if (quanw.Text().empty()) quanw.setText("0");
  const std::optional<double> keyed = ReadQuantity(quanw.Text());
  // Only a quantity read as exactly 0 is replaced. An unreadable or keyed value stays, and nothing
  // is touched.
  if (!keyed || *keyed != 0) return;
  inventario.DatabaseName = s.pathlavoro;
  inventario.RecordSource = righeScontrino();
  inventario.Refresh();
  db::QueryRecordset& lines = inventario.Recordset();
  // For example, if the receipt holds a line for this code with quantita 3, quanw shows 3.
  // Confirming then keeps 3 unless the clerk keys another value.
  lines.findFirst({{"eanrig", db::Condition::Op::Equal, Value(s.ean.str())},
                   {"oper", db::Condition::Op::Equal, Value(s.oper)}});
  if (!lines.noMatch()) quanw.setText(lines.field("quantita").toText());
}

void sco02::nonPresente() {
  // Focus goes back to the code before "morvi05er" is shown on top.
  eanw.SetFocus();
  Show("morvi05er");
}

void sco02::fuoco(Control& control) {
  // Focus moves only while this screen is the front one. A screen opened meanwhile, such as the
  // one from nonPresente, keeps it.
  if (terminal().front() == this) control.SetFocus();
}

// Down arrow: of the lines of every receipt with a greater code, in the
// order they were written, the second one is shown; with fewer the typed
// code is.
void sco02::eanw_KeyDown(int& key_code) {
  if (key_code != kDown) return;
  SessionContext& s = session();
  s.ean = eanw.Text();
  // The lookup starts from the text in the field and replaces the session code with the result.
  s.ean = lookup::DownArrowCode(inventario, s.pathlavoro, "scontrini", s.ean.str());
  s.codcasa = 0;
  // A result beginning with five blanks leaves the fields as they are. Any other result, including
  // an empty one, clears the article and looks it up.
  if (vb::Left(s.ean.str(), 5) != "     ") {
    codcasaw.setText("");
    svuotaArticolo();
    anagr();
    fuoco(quanw);
  }
}

void sco02::eanw_Click() {
  SessionContext& s = session();
  // A tap on the code field makes its text the current code, with no article chosen yet.
  s.ean = eanw.Text();
  s.codcasa = 0;
}

// --- The line -------------------------------------------------------------

// A code typed or pasted by the clerk is a new one: the article shown
// does not carry over to it.
void sco02::eanw_Change() {
  // Text equal to letto_ was set by the program, so the article shown stays.
  if (eanw.Text() == letto_) return;
  session().codcasa = 0;
  codcasaw.setText("");
  svuotaArticolo();
}

void sco02::mostraCodice(std::string code) {
  // letto_ is set before the text, so eanw_Change, if it runs for this setText, finds them equal.
  letto_ = code;
  eanw.setText(std::move(code));
}

void sco02::rifiutaQuantita() {
  // Clears the field and puts the cursor back on it, where the screen is in front, for a new
  // attempt.
  MsgBox(kWrongQuantity);
  quanw.setText("");
  fuoco(quanw);
}

bool sco02::quantitaPronta() {
  if (quanw.Text().empty()) quanw.setText("0");
  std::optional<double> quantity = ReadQuantity(quanw.Text());
  // Empty or 0 becomes 1: "" becomes "0" and then "1", and that is what carica saves.
  if (quantity && *quantity == 0) {
    quanw.setText("1");
    quantity = 1;
  }
  // The price is read from the formatted Prezzow text. When it cannot be read, 0 is passed to
  // QuantityFits.
  if (!quantity || !QuantityFits(*quantity, ReadQuantity(Prezzow.Text()).value_or(0))) {
    rifiutaQuantita();
    return false;
  }
  return true;
}

void sco02::quanw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  // An empty field counts as 0 and passes this check.
  std::optional<double> keyed = 0.0;
  if (!quanw.Text().empty()) keyed = ReadQuantity(quanw.Text());
  // For example, 1234.5 floors to 1234, which is above 1000 and rejected. 1000.9 floors to 1000
  // and passes.
  if (!keyed || std::floor(*keyed) > kMostAtEnter) {
    rifiutaQuantita();
    return;
  }
  SessionContext& s = session();
  // The code saved is what CountedCode makes of the field. anagr then reloads the article for it.
  s.ean = shared::CountedCode(eanw.Text());
  anagr();
  // anagr may have shown another screen or left the quantity unusable. In either case nothing is
  // saved.
  if (terminal().front() != this || !quantitaPronta()) return;
  // This bound catches a quantity that anagr took from the receipt while none was keyed. A keyed
  // one already passed the 1000 test. For example, a recorded 999999 is refused.
  if (ReadQuantity(quanw.Text()).value_or(0) >= kRecordedTooLarge) {
    rifiutaQuantita();
    return;
  }
  carica();
}

// "Conferma": no upper bound here, and a negative quantity is a return.
void sco02::Command5_Click() {
  SessionContext& s = session();
  s.ean = "";
  // The session code was cleared first, so a blank field leaves no code behind.
  if (Blank(eanw.Text())) {
    MsgBox(kNoCode);
    return;
  }
  s.ean = shared::CountedCode(eanw.Text());
  anagr();
  if (terminal().front() != this || !quantitaPronta()) return;
  carica();
}

// The line of the code shown, new or replacing the receipt's line of that
// code. Nothing is saved for a code without an article or an article
// without its price-list row, whose data the line is made of.
void sco02::carica() {
  SessionContext& s = session();
  // The line is keyed by the code as the field shows it. carica does not run CountedCode on it.
  s.ean = eanw.Text();
  db::Database& work = databases().open(s.pathlavoro);
  if (s.codcasa == 0 && Blank(s.ean.str())) {
    nonPresente();
    return;
  }
  lookup::ArticleCodes codes(work);
  // A code known to articleCodes overrides the codcasa found earlier.
  if (std::optional<int32_t> codare = codes.articleOf(s.ean.str())) s.codcasa = *codare;
  db::TableRecordset prices = work.openTable("listi01");
  prices.setIndex("primary");
  if (s.codcasa != 0) prices.seek(Value(s.codcasa));
  // Both checks are needed: a zero codcasa never seeks, and a failed seek leaves noMatch set.
  if (s.codcasa == 0 || prices.noMatch()) {
    nonPresente();
    return;
  }
  // Empty fields are written as "0", so both numbers are read as 0 instead of failing.
  if (quanw.Text().empty()) quanw.setText("0");
  if (Prezzow.Text().empty()) Prezzow.setText("0");
  const double quantity = ReadQuantity(quanw.Text()).value_or(0);
  const double price = ReadQuantity(Prezzow.Text()).value_or(0);
  {
    db::Transaction transaction(work);
    inventario.DatabaseName = s.pathlavoro;
    inventario.RecordSource = righeScontrino();
    inventario.Refresh();
    db::QueryRecordset& lines = inventario.Recordset();
    lines.findFirst({{"eanrig", db::Condition::Op::Equal, Value(s.ean.str())},
                     {"oper", db::Condition::Op::Equal, Value(s.oper)}});
    // One line per code on the receipt. An existing line is edited in place and keeps its codcasa,
    // eanrig and oper. Every field below is rewritten from listi01 and the screen.
    if (lines.noMatch()) {
      lines.addNew();
      lines.set("codcasa", Value(s.codcasa));
      lines.set("eanrig", Value(s.ean.str()));
      lines.set("oper", Value(s.oper));
    } else {
      lines.edit();
    }
    lines.set("descrizione", Cut(prices.field("desart"), 35));
    lines.set("unitam", prices.field("umart"));
    lines.set("prezzo", Value(price));
    // colli and quantita hold the same number. caltot adds colli for the quantity total and
    // quantita for the amount.
    lines.set("colli", Value(quantity));
    lines.set("quantita", Value(quantity));
    lines.set("imballo", prices.field("imbart"));
    lines.set("iva", prices.field("ivart"));
    lines.set("desfor", Value(s.dsccliente.str()));
    lines.set("desgru", Cut(prices.field("desgru"), 20));
    lines.set("data", Value(Today()));
    // The row is marked as a line of a receipt waiting for a till, which keeps it apart from the
    // header row.
    lines.set("codope", Value(kLineRow));
    lines.set("trx", Value(std::string(kWaiting)));
    lines.update();
    transaction.commit();
  }
  // After the save the screen is ready for the next code: fields are empty, focus is on the code,
  // the confirm colour is restored and the totals are refreshed.
  eanw.SetFocus();
  mostraCodice("");
  for (TextBox* field : {&quanw, &descrw, &codcasaw, &imballow, &qinvw, &Prezzow, &ivaw})
    field->setText("");
  s.ean = "";
  Command5.BackColor = kConfirmBack;
  caltot();
}

// "Totale Q.tà" counts the lines' quantities (the header has none);
// "Tot.Scontrino" their amounts, in single precision.
void sco02::caltot() {
  const SessionContext& s = session();
  inventario.DatabaseName = s.pathlavoro;
  inventario.RecordSource = righeScontrino();
  inventario.Refresh();
  double quantity = 0;
  // The amount is rounded to float after each line. For example, 2 × 1.10 + 1 × 3.50 gives about
  // 5.70, shown as "5,70" or "5.70" depending on the locale.
  float amount = 0;
  for (db::QueryRecordset& rows = inventario.Recordset(); !rows.eof(); rows.moveNext()) {
    const Value colli = rows.field("colli");
    // Rows with a null colli or prezzo, such as the header, add nothing.
    if (!colli.isNull()) quantity += colli.toDouble();
    const Value prezzo = rows.field("prezzo");
    const Value quantita = rows.field("quantita");
    if (!prezzo.isNull() && !quantita.isNull())
      amount = static_cast<float>(amount + prezzo.toDouble() * quantita.toDouble());
  }
  totqw.setText(vb::NumberText(quantity));
  qinvw.setText(vb::Format(Value(static_cast<double>(amount)), kPriceFormat));
}

void sco02::svuotaArticolo() {
  // Only the article's own fields are emptied. The code, codcasaw and the quantity stay.
  for (TextBox* field : {&descrw, &Prezzow, &costow, &imballow, &ivaw}) field->setText("");
}

void sco02::svuota() {
  mostraCodice("");
  // Unlike svuotaArticolo, this also empties the code, codcasaw and quantity, but leaves Prezzow,
  // costow and ivaw.
  for (TextBox* field : {&quanw, &descrw, &codcasaw, &imballow}) field->setText("");
}

// "Elimina": asks, removes the receipt's line of the code shown when the
// answer is Yes (never the receipt's header), and whatever the answer goes
// on to the receipt view.
void sco02::Command12_Click() {
  SessionContext& s = session();
  // The line to delete is the one stored under the code exactly as the field shows it.
  s.ean = eanw.Text();
  if (MsgBox(kDeleteQuestion, kYesNoNoDefault, kDeleteTitle) == vbYes) {
    db::Transaction transaction(databases().open(s.pathlavoro));
    inventario.DatabaseName = s.pathlavoro;
    inventario.RecordSource = righeScontrino();
    inventario.Refresh();
    db::QueryRecordset& lines = inventario.Recordset();
    lines.findFirst({{"eanrig", db::Condition::Op::Equal, Value(s.ean.str())},
                     {"oper", db::Condition::Op::Equal, Value(s.oper)},
                     {"codope", db::Condition::Op::NotEqual, Value(kHeaderRow)}});
    // Only the first match is removed. carica keeps one line per code, and a missing line means
    // nothing is removed.
    if (!lines.noMatch()) lines.remove();
    transaction.commit();
  }
  svuota();
  Unload();
  // The view comes up afresh, without the line just deleted.
  const std::vector<Screen*> open = terminal().stack();
  // The loop walks a copy of the stack, so each unload leaves the iteration intact.
  for (Screen* screen : open)
    if (screen->name() == "sco04") terminal().unload(*screen);
  Show("sco04");
}

// "Annulla".
void sco02::Command13_Click() {
  // Nothing is saved or deleted. The receipt total stays empty until the next caltot.
  session().ean = "";
  svuota();
  qinvw.setText("");
  eanw.SetFocus();
}

// "Uscita".
void sco02::Command1_Click() {
  // The session code is cleared, so the next Form_Load does not show this code again.
  session().ean = "";
  Unload();
}

}  // namespace gw::receipts
