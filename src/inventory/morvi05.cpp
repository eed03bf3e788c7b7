// Inventory entry "morvi05".
#include "inventory/morvi05.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "lookup/article_lookup.h"
#include "shared/code_rules.h"
#include "shared/variable_price.h"

namespace gw::inventory {
namespace {

using namespace ui;
using shared::Blank;
using shared::CountedArticle;
using shared::CountedCode;
using shared::IsVariablePriceCode;
using shared::LabelQuantity;
using shared::ResolveCountedCode;

// Bold Arial in four sizes: labels, shown fields, code fields and buttons, and keypad keys.
constexpr Font kLabelFont{"Arial", 12, true};
constexpr Font kFieldFont{"Arial", 14, true};
constexpr Font kCodeFont{"Arial", 16, true};
constexpr Font kButtonFont{"Arial", 16, true};
constexpr Font kKeyFont{"Arial", 20, true};

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{
    .name = "morvi05", .caption = "Immissione Inventario", .width = 8790, .height = 10950};

// Three columns of a label over its field.
constexpr int kColumn[] = {120, 3000, 5880};
// The columns start at 120, 3000 and 5880, and each is 2790 wide, so they end at 2910, 5790 and
// 8670. There are gaps of 90 twips between them, and the last one lines up with descrw's right
// edge (120 + 8550).
constexpr int kColumnWidth = 2790;

// A 300-high caption whose field, made by Shown or given by its own spec, starts 300 twips lower.
constexpr ControlSpec Caption(std::string_view name, std::string_view caption, int column,
                              int top) {
  return {.name = name,
          .caption = caption,
          .left = kColumn[column],
          .top = top,
          .width = kColumnWidth,
          .height = 300,
          .font = kLabelFont};
}

// Display-only fields: locked, so only the code fills them.
constexpr ControlSpec Shown(std::string_view name, int column, int top) {
  return {.name = name,
          .left = kColumn[column],
          .top = top,
          .width = kColumnWidth,
          .height = 540,
          .font = kFieldFont,
          .locked = true};
}

// The keypad: three keys a row, four rows.
constexpr ControlSpec Key(std::string_view name, std::string_view caption, int index) {
  // The index runs row by row. Index 9 (",") lands at left 120, top 5100 + 3 * 1080 = 8340, and
  // index 11 ("CANC") at left 3960, top 8340. The right edge is 3960 + 1800 = 5760, clear of the
  // buttons at 5880.
  return {.name = name,
          .caption = caption,
          .left = 120 + (index % 3) * 1920,
          .top = 5100 + (index / 3) * 1080,
          .width = 1800,
          .height = 960,
          .font = kKeyFont};
}

// clang-format off
constexpr ControlSpec kLabel1  {.name = "Label1",   .caption = "Codice Ean", .left =  120, .top =   60, .width = 5280, .height = 360, .font = kLabelFont};
// The code field takes scanned codes.
constexpr ControlSpec kEanw    {.name = "eanw",     .caption = "",           .left =  120, .top =  420, .width = 5280, .height = 720, .font = kCodeFont, .keyboard = Keyboard::Scan};
constexpr ControlSpec kLabel2  {.name = "Label2",   .caption = "Cod.Art.",   .left = 5520, .top =   60, .width = 1800, .height = 360, .font = kLabelFont};
// The internal article code, read on Enter by codcasaw_KeyPress.
constexpr ControlSpec kCodcasaw{.name = "codcasaw", .caption = "",           .left = 5520, .top =  420, .width = 1800, .height = 720, .fore = kRed, .font = kFieldFont, .keyboard = Keyboard::Numeric};
// Locked; Form_Load fills it with s.oper, the operator whose lines this screen counts.
constexpr ControlSpec kOperw   {.name = "operw",    .caption = "",           .left = 7440, .top =  420, .width = 1230, .height = 720, .font = kCodeFont, .locked = true, .align = Align::Center};
constexpr ControlSpec kDescrw  {.name = "descrw",   .caption = "",           .left =  120, .top = 1260, .width = 8550, .height = 600, .fore = kRed, .font = kFieldFont, .max_length = 35, .tooltip = "Clicca qui per ricercare Articolo"};
// clang-format on
constexpr ControlSpec kLabel3 = Caption("Label3", "Imb.", 0, 1980);
constexpr ControlSpec kImballow = Shown("imballow", 0, 2280);
constexpr ControlSpec kLabel4 = Caption("Label4", "Q.Ord.prec.", 1, 1980);
constexpr ControlSpec kCimpw = Shown("cimpw", 1, 2280);
constexpr ControlSpec kLabel5 = Caption("Label5", "Data ord.pr.", 2, 1980);
constexpr ControlSpec kDtorprw = Shown("dtorprw", 2, 2280);
constexpr ControlSpec kLabel6 = Caption("Label6", "Costo no Iva", 0, 2940);
constexpr ControlSpec kCostow = Shown("costow", 0, 3240);
constexpr ControlSpec kLabel7 = Caption("Label7", "Prezzo Vendita", 1, 2940);
constexpr ControlSpec kPrezzow = Shown("Prezzow", 1, 3240);
constexpr ControlSpec kLabel8 = Caption("Label8", "Marg.", 2, 2940);
constexpr ControlSpec kText1 = Shown("Text1", 2, 3240);
constexpr ControlSpec kLabel9 = Caption("Label9", "Totale Invent.", 0, 3900);
constexpr ControlSpec kTotqw = Shown("totqw", 0, 4200);
constexpr ControlSpec kLabel10 = Caption("Label10", "Q.Invent.", 1, 3900);
constexpr ControlSpec kQinvw = Shown("qinvw", 1, 4200);
constexpr ControlSpec kLabel11 = Caption("Label11", "Quantità", 2, 3900);
// The keypad on the screen types the quantity: no keyboard of the terminal's.
// clang-format off
constexpr ControlSpec kQuanw{.name = "quanw", .caption = "", .left = kColumn[2], .top = 4200, .width = kColumnWidth, .height = 720, .font = kCodeFont, .keyboard = Keyboard::Scan};
// clang-format on
constexpr ControlSpec kCommand4 = Key("Command4", "1", 0);
// The keys "2" to "0" and "," follow the same row-by-row layout as "1".
constexpr ControlSpec kCommand6 = Key("Command6", "2", 1);
constexpr ControlSpec kCommand7 = Key("Command7", "3", 2);
constexpr ControlSpec kCommand8 = Key("Command8", "4", 3);
constexpr ControlSpec kCommand9 = Key("Command9", "5", 4);
constexpr ControlSpec kCommand11 = Key("Command11", "6", 5);
constexpr ControlSpec kCommand2 = Key("Command2", "7", 6);
constexpr ControlSpec kCommand3 = Key("Command3", "8", 7);
constexpr ControlSpec kCommand10 = Key("Command10", "9", 8);
constexpr ControlSpec kCommand16 = Key("Command16", ",", 9);
constexpr ControlSpec kCommand14 = Key("Command14", "0", 10);
// CANC is handed to wireKeypad apart from the eleven typing keys.
constexpr ControlSpec kCommand15 = Key("Command15", "CANC", 11);
// clang-format off
constexpr ControlSpec kCommand5 {.name = "Command5",  .caption = "Conferma", .left = 5880, .top = 5100, .width = 2790, .height = 2040, .back = kActiveBorder, .font = kButtonFont, .picture = Picture::Confirm};
// Twice the height of a key, it spans the first two keypad rows, 5100 to 7140.
constexpr ControlSpec kCommand12{.name = "Command12", .caption = "Elimina",  .left = 5880, .top = 7260, .width = 2790, .height =  960, .font = kButtonFont};
constexpr ControlSpec kCommand13{.name = "Command13", .caption = "Annulla",  .left = 5880, .top = 8340, .width = 2790, .height =  960, .font = kButtonFont, .cancel = true};
constexpr ControlSpec kCommand1 {.name = "Command1",  .caption = "Uscita",   .left =  120, .top = 9420, .width = 8550, .height =  960, .font = kButtonFont, .picture = Picture::Exit};
// clang-format on

constexpr int kEnter = 13;
// 13 is the Enter character seen in KeyPress, and 40 is the down-arrow key code seen in KeyDown.
constexpr int kDown = 40;
// A quantity whose whole part is above this is no count (a scanned code
// that landed in the quantity field).
constexpr double kMostCounted = 1000;
// Internal article codes are Long.
constexpr double kLargestCode = std::numeric_limits<int32_t>::max();

constexpr std::string_view kPriceFormat = "###,##0.00";
constexpr std::string_view kNoArticle = "???? Articolo non esiste ...";
constexpr std::string_view kWrongQuantity = "ATTENZIONE ! Inserire la Q.tà corretta";
constexpr std::string_view kNoCode = "ATTENZIONE ! Inserire un codice";
constexpr std::string_view kNoArchive = "ATTENZIONE !!!. Non è stato selezionato l'archivio dati";
constexpr std::string_view kDeleteQuestion =
    "Attenzione  !!  Sei sicuro di voler Eliminare questo articolo ?";
constexpr std::string_view kDeleteTitle = "Elimina articolo";

// True when the number has no fractional part: 12 is whole, 12.5 is not.
bool Whole(double number) {
  return number == std::trunc(number);
}

// The article code typed into codcasaw; 0 when it is none.
int32_t ArticleNumber(std::string_view text) {
  // A missing number, a fraction or a value above the Long range all give 0. For example "12.5"
  // and "3000000000" both read as 0, which callers treat as no article.
  const std::optional<double> number = lookup::CodeNumber(text);
  if (!number || !Whole(*number) || *number > kLargestCode) return 0;
  return static_cast<int32_t>(*number);
}

// The quantity field read with the decimal comma; nullopt when it is no
// number or none the program can store.
std::optional<double> Quantity(std::string_view text) {
  // vb::TryCDbl reads the text, and IsStorableQuantity rejects values outside what can be stored.
  // Either failure returns nullopt.
  double quantity = 0;
  if (!vb::TryCDbl(text, quantity) || !vb::IsStorableQuantity(quantity)) return std::nullopt;
  return quantity;
}

// Null stays null, so an empty price-list field is stored as null. Otherwise the text is cut to
// its first width characters.
Value Cut(const Value& text, size_t width) {
  return text.isNull() ? text : Value(vb::Left(text.toText(), width));
}

// On a new line the counted value is null and the result is just the quantity. Otherwise it is
// added: for example 4 already counted plus 2 gives 6.
Value Added(const Value& counted, double quantity) {
  return Value(counted.isNull() ? quantity : counted.toDouble() + quantity);
}

}  // namespace

// --- The screen -------------------------------------------------------------

morvi05::morvi05(Terminal& terminal)
    : EntryScreen(terminal, kForm),
      Label1(*this, kLabel1),
      eanw(*this, kEanw),
      Label2(*this, kLabel2),
      codcasaw(*this, kCodcasaw),
      operw(*this, kOperw),
      descrw(*this, kDescrw),
      Label3(*this, kLabel3),
      imballow(*this, kImballow),
      Label4(*this, kLabel4),
      cimpw(*this, kCimpw),
      Label5(*this, kLabel5),
      dtorprw(*this, kDtorprw),
      Label6(*this, kLabel6),
      costow(*this, kCostow),
      Label7(*this, kLabel7),
      Prezzow(*this, kPrezzow),
      Label8(*this, kLabel8),
      Text1(*this, kText1),
      Label9(*this, kLabel9),
      totqw(*this, kTotqw),
      Label10(*this, kLabel10),
      qinvw(*this, kQinvw),
      Label11(*this, kLabel11),
      quanw(*this, kQuanw),
      Command4(*this, kCommand4),
      Command6(*this, kCommand6),
      Command7(*this, kCommand7),
      Command8(*this, kCommand8),
      Command9(*this, kCommand9),
      Command11(*this, kCommand11),
      Command2(*this, kCommand2),
      Command3(*this, kCommand3),
      Command10(*this, kCommand10),
      Command16(*this, kCommand16),
      Command14(*this, kCommand14),
      Command15(*this, kCommand15),
      Command5(*this, kCommand5),
      Command12(*this, kCommand12),
      Command13(*this, kCommand13),
      Command1(*this, kCommand1),
      inventario(terminal.databases()),
      codean(terminal.databases()),
      listi01(terminal.databases()) {
  // Each field in highlightAmong is highlighted when it gets focus, through evidenzia.
  eanw.GotFocus = [this] { evidenzia(eanw); };
  eanw.KeyPress = [this](int& key) { eanw_KeyPress(key); };
  eanw.KeyDown = [this](int& key, int) { eanw_KeyDown(key); };
  eanw.Click = [this] { eanw_Click(); };
  codcasaw.GotFocus = [this] { evidenzia(codcasaw); };
  codcasaw.KeyPress = [this](int& key) { codcasaw_KeyPress(key); };
  quanw.GotFocus = [this] { evidenzia(quanw); };
  quanw.KeyPress = [this](int& key) { quanw_KeyPress(key); };
  // Tapping the quantity clears it, so the keypad starts from an empty field.
  quanw.Click = [this] { quanw.setText(""); };
  // The keys "1" to "9", "," and "0" type into quanw, and Command15 (CANC) is wired separately.
  wireKeypad(quanw,
             {&Command4, &Command6, &Command7, &Command8, &Command9, &Command11, &Command2,
              &Command3, &Command10, &Command16, &Command14},
             Command15);
  Command5.GotFocus = [this] { evidenzia(Command5); };
  Command5.Click = [this] { Command5_Click(); };
  Command12.Click = [this] { Command12_Click(); };
  Command13.Click = [this] { Command13_Click(); };
  Command1.Click = [this] { Command1_Click(); };
  // Each control is paired with a colour; these are the controls whose highlight evidenzia moves
  // between.
  highlightAmong({{&quanw, kWindowBackground},
                  {&eanw, kWindowBackground},
                  {&codcasaw, kWindowBackground},
                  {&Command5, kActiveBorder}});
}

// Every visit starts with price list "01", no internal code and the current year.
void morvi05::Form_Load() {
  SessionContext& s = session();
  s.codlis = "01";
  s.codcasa = 0;
  s.anno = CurrentYear();
  eanw.setText("");
  operw.setText(std::to_string(s.oper));
  // Without a working archive the screen stays empty. caltot, anagr and letto_ are skipped, since
  // every lookup below opens s.pathlavoro.
  if (s.pathlavoro.empty()) {
    MsgBox(kNoArchive, vbInformation);
    return;
  }
  // The total counted so far is shown before anything is entered.
  caltot();
  // A line chosen in the inventory view is shown at once.
  if (!Blank(s.ean.str())) anagr();
  // letto_ holds the code as last read. codiceDigitato compares eanw with it to detect a code
  // typed afterwards.
  letto_ = eanw.Text();
}

// Each query of the inventario table on this screen is narrowed to the current operator's lines.
db::Query morvi05::righeOperatore() const {
  return {"SELECT * FROM inventario WHERE oper = ?", {Value(session().oper)}};
}

// --- Finding the article --------------------------------------------------

void morvi05::eanw_KeyPress(int& key_ascii) {
  // Any key on the code field forgets the code read before; only Enter on a non-empty field reads
  // the new one.
  session().ean = "";
  if (key_ascii == kEnter && !eanw.Text().empty()) leggiCodice();
}

void morvi05::leggiCodice() {
  // A new code: nothing of the article shown before carries over to it.
  codcasaw.setText("");
  svuotaArticolo();
  const std::string code = vb::Trim(eanw.Text());
  // A variable-price code is tried first. Only when it is not such a code, or no article matches
  // it (prezzoVariabile returns false), is the ordinary lookup run. A missing price returns true,
  // so the ordinary lookup is skipped.
  if (!IsVariablePriceCode(code) || !prezzoVariabile(code)) codiceOrdinario();
  if (!Blank(descrw.Text()) && !descrw.Text().starts_with("????")) fuoco(quanw);
  letto_ = eanw.Text();
}

// The label's first seven characters name the article, found anywhere in
// its codes; the rest is its price, which over the sale price gives the
// quantity. The lookup of anagr does not run for such a code.
bool morvi05::prezzoVariabile(const std::string& code) {
  // The label prefix is searched within the codes. The options make a null article count as
  // article 0, and article 0 is still looked up.
  SessionContext& s = session();
  const shared::VariablePriceArticle found = shared::LookUpVariablePrice(
      codean, listi01, s.pathlavoro, shared::CodesContainingLabelPrefix(code),
      {.null_is_article_zero = true, .looks_up_article_zero = true});
  // s.codcasa is set even when no article is found, in which case codiceOrdinario resets it.
  s.codcasa = found.codcasa;
  if (found.outcome == shared::VariablePriceOutcome::NoArticle) return false;
  if (found.outcome == shared::VariablePriceOutcome::NoPrice) {
    eanw.SetFocus();
    return true;
  }
  const db::QueryRecordset& article = listi01.Recordset();
  // An empty quantity becomes 1. A non-zero sale price replaces it with the quantity LabelQuantity
  // derives from the label's price, and a zero price keeps 1 or the typed value.
  if (quanw.Text().empty()) quanw.setText("1");
  codcasaw.setText(std::to_string(s.codcasa));
  descrw.setText(article.field("desart").toText());
  imballow.setText(article.field("imbart").toText());
  costow.setText(vb::Format(article.field("cofart"), kPriceFormat));
  const Value przpub = article.field("przpub");
  Prezzow.setText(vb::Format(przpub, kPriceFormat));
  if (przpub.toDouble() != 0) quanw.setText(vb::NumberText(LabelQuantity(code, przpub.toDouble())));
  return true;
}

void morvi05::codiceOrdinario() {
  SessionContext& s = session();
  s.ean = "";
  s.codcasa = 0;
  // The code is normalised with a leading zero before it is resolved, and the field shows the
  // normalised form.
  eanw.setText(lookup::WithLeadingZero(eanw.Text()));
  const CountedArticle found = ResolveCountedCode(databases().open(s.pathdati), eanw.Text());
  // Not a code at all: the message goes in the description, and anagr is not called.
  if (found.outcome == CountedArticle::Outcome::NotACode) {
    descrw.setText(std::string(kNoArticle));
    chiaro();
    return;
  }
  s.ean = found.ean;
  s.codcasa = found.codcasa;
  // For an internal code the field is rewritten to the article's code that was resolved.
  if (found.outcome == CountedArticle::Outcome::Internal) eanw.setText(s.ean.str());
  anagr();
  if (descrw.Text().starts_with("????")) chiaro();
}

// Only Enter acts, and the internal code then replaces any code read before.
void morvi05::codcasaw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  SessionContext& s = session();
  s.ean = "";
  s.codcasa = ArticleNumber(codcasaw.Text());
  // The code field names the article looked up, or nothing.
  eanw.setText("");
  svuotaArticolo();
  // ArticleNumber gives 0 for text that is not a whole Long, so the not-found message is shown
  // without a lookup.
  if (s.codcasa == 0) {
    descrw.setText(std::string(kNoArticle));
  } else {
    anagr();
    // Focus moves to the quantity only if this screen is still in front; anagr may have opened
    // morvi05er.
    fuoco(quanw);
  }
  letto_ = eanw.Text();
}

// The order matters. The operator's lines are loaded first. A typed internal code then finds its
// line, taking the counted quantity and the line's first code into s.ean. s.ean then finds its own
// line. Next the code is resolved to an article, which is finally read from listi01.
void morvi05::anagr() {
  SessionContext& s = session();
  if (!Blank(s.ean.str())) eanw.setText(s.ean.str());
  db::Database& work = databases().open(s.pathlavoro);
  inventario.DatabaseName = s.pathlavoro;
  inventario.RecordSource = righeOperatore();
  inventario.Refresh();
  db::QueryRecordset& lines = inventario.Recordset();
  const Value oper(s.oper);

  // The quantity counted so far; an article given by its internal code
  // takes the code its line was first counted with.
  if (!codcasaw.Text().empty()) {
    // The field text is read again, so codcasaw wins over an s.codcasa set earlier.
    s.codcasa = ArticleNumber(codcasaw.Text());
    lines.findFirst({{"codcasa", db::Condition::Op::Equal, Value(s.codcasa)},
                     {"oper", db::Condition::Op::Equal, oper}});
    if (!lines.noMatch()) {
      const Value quantita = lines.field("quantita");
      if (!quantita.isNull()) qinvw.setText(quantita.toText());
      const Value eanrig = lines.field("eanrig");
      if (!eanrig.isNull()) {
        // From here on, the line's first code drives the lookups below in place of the typed
        // number.
        s.ean = eanrig.toText();
        eanw.setText(s.ean.str());
      }
    }
  }
  if (!Blank(s.ean.str())) {
    lines.findFirst({{"eanrig", db::Condition::Op::Equal, Value(s.ean.str())},
                     {"oper", db::Condition::Op::Equal, oper}});
    // When both searches match, this second quantity is the one left in qinvw.
    if (!lines.noMatch()) {
      const Value quantita = lines.field("quantita");
      if (!quantita.isNull()) qinvw.setText(quantita.toText());
    }
  }

  lookup::ArticleCodes codes(work);
  if (!Blank(s.ean.str())) {
    const std::optional<int32_t> codare = codes.articleOf(s.ean.str());
    // A code with no article stops here with the message, and nothing from listi01 is shown.
    if (!codare) {
      descrw.setText(std::string(kNoArticle));
      return;
    }
    s.codcasa = *codare;
  }
  // With neither a code nor an internal code there is nothing to look up.
  if (s.codcasa == 0) return;
  db::TableRecordset prices = work.openTable("listi01");
  prices.setIndex("primary");
  prices.seek(Value(s.codcasa));
  // The article has no price-list row: morvi05er is opened, and the fields stay empty.
  if (prices.noMatch()) {
    nonPresente();
    return;
  }
  descrw.setText(prices.field("desart").toText());
  codcasaw.setText(std::to_string(s.codcasa));
  imballow.setText(prices.field("imbart").toText());
  costow.setText(vb::Format(prices.field("cofart"), kPriceFormat));
  Prezzow.setText(vb::Format(prices.field("przpub"), kPriceFormat));
  // Found by its internal code: the code field shows the article's code.
  if (vb::Left(s.ean.str(), 5) == "     ") {
    if (std::optional<std::string> ean = codes.eanOf(s.codcasa)) eanw.setText(*ean);
  }
}

// Focus is put on the code field before morvi05er opens, so it is the field focused when that
// screen closes.
void morvi05::nonPresente() {
  eanw.SetFocus();
  Show("morvi05er");
}

void morvi05::fuoco(Control& control) {
  // Focus is set only when this screen is the terminal's front form. After nonPresente opens
  // morvi05er, the call does nothing.
  if (terminal().front() == this) control.SetFocus();
}

// Down arrow: of the lines of every operator with a greater code, in the
// order they were counted, the second one is shown; with fewer the typed
// code is.
void morvi05::eanw_KeyDown(int& key_code) {
  if (key_code != kDown) return;
  SessionContext& s = session();
  // The typed code is the starting point, and DownArrowCode returns the code to show.
  s.ean = eanw.Text();
  s.ean = lookup::DownArrowCode(inventario, s.pathlavoro, "inventario", s.ean.str());
  s.codcasa = 0;
  // A result starting with five spaces leaves the screen and letto_ as they were.
  if (vb::Left(s.ean.str(), 5) != "     ") {
    codcasaw.setText("");
    svuotaArticolo();
    anagr();
    fuoco(quanw);
    letto_ = eanw.Text();
  }
}

void morvi05::eanw_Click() {
  SessionContext& s = session();
  // Clicking the code field takes its text as the current code and drops any internal code.
  s.ean = eanw.Text();
  s.codcasa = 0;
}

// --- The line -------------------------------------------------------------

void morvi05::codiceDigitato() {
  // When the field still holds the code last read, the internal code is kept. When something else
  // was typed, for example "800123" after "800999" was read, the old internal code is dropped, so
  // that anagr looks the article up by the new code.
  if (eanw.Text() == letto_) return;
  session().codcasa = 0;
  codcasaw.setText("");
}

void morvi05::quanw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  // An empty field counts as 0. It passes this check but is refused after anagr below.
  std::optional<double> quantity = 0.0;
  if (!quanw.Text().empty()) quantity = Quantity(quanw.Text());
  // A non-number, or a quantity whose whole part is over 1000, is refused before any lookup.
  // 1000.5 passes (floor 1000) and 1001 does not.
  if (!quantity || std::floor(*quantity) > kMostCounted) {
    rifiutaQuantita();
    return;
  }
  SessionContext& s = session();
  codiceDigitato();
  // s.ean is set to the counted form of the code on screen before anagr looks it up.
  s.ean = CountedCode(eanw.Text());
  anagr();
  if (quanw.Text().empty()) quanw.setText("0");
  // Zero is refused only after anagr, so the article stays shown while the quantity is asked for
  // again.
  if (*quantity == 0) {
    rifiutaQuantita();
    return;
  }
  carica();
}

// "Conferma": no upper bound here, and a negative quantity is a correction.
void morvi05::Command5_Click() {
  SessionContext& s = session();
  s.ean = "";
  // A blank code is refused before anything is read.
  if (Blank(eanw.Text())) {
    MsgBox(kNoCode);
    return;
  }
  codiceDigitato();
  s.ean = CountedCode(eanw.Text());
  anagr();
  if (quanw.Text().empty()) quanw.setText("0");
  // A quantity that is not a number reads as 0 and is refused like 0.
  if (Quantity(quanw.Text()).value_or(0) == 0) {
    rifiutaQuantita();
    return;
  }
  carica();
}

// The message is followed by an empty quantity field, focused again if this screen is in front.
void morvi05::rifiutaQuantita() {
  MsgBox(kWrongQuantity);
  quanw.setText("");
  fuoco(quanw);
}

// Adds the quantity to the article's line of the operator, whatever code
// it is counted with now. Nothing is saved for a code without an article or
// an article without its price-list row, whose data the line is made of.
void morvi05::carica() {
  SessionContext& s = session();
  // The line is keyed by the code now on screen, which anagr may have rewritten.
  s.ean = eanw.Text();
  db::Database& work = databases().open(s.pathlavoro);
  if (s.codcasa == 0 && Blank(s.ean.str())) {
    nonPresente();
  } else {
    lookup::ArticleCodes codes(work);
    // A code with an article overrides s.codcasa. Otherwise the internal code found earlier is
    // kept.
    if (std::optional<int32_t> codare = codes.articleOf(s.ean.str())) s.codcasa = *codare;
    db::TableRecordset prices = work.openTable("listi01");
    prices.setIndex("primary");
    if (s.codcasa != 0) prices.seek(Value(s.codcasa));
    // With no article, or none in listi01, morvi05er is opened and nothing is saved.
    if (s.codcasa == 0 || prices.noMatch()) {
      nonPresente();
    } else if (vb::Left(s.ean.str(), 6) != "      ") {
      if (quanw.Text().empty()) quanw.setText("0");
      const double quantity = Quantity(quanw.Text()).value_or(0);
      inventario.DatabaseName = s.pathlavoro;
      inventario.RecordSource = righeOperatore();
      inventario.Refresh();
      db::QueryRecordset& lines = inventario.Recordset();
      // The line is matched on the article and the operator, not on the code. A new line records
      // the code it was first counted with in eanrig, and a later count with another code leaves
      // eanrig unchanged.
      lines.findFirst({{"codcasa", db::Condition::Op::Equal, Value(s.codcasa)},
                       {"oper", db::Condition::Op::Equal, Value(s.oper)}});
      Value colli, quantita;  // Null on a new line
      if (lines.noMatch()) {
        lines.addNew();
        lines.set("codcasa", Value(s.codcasa));
        lines.set("eanrig", Value(s.ean.str()));
      } else {
        colli = lines.field("colli");
        quantita = lines.field("quantita");
        lines.edit();
      }
      // Each text column is rewritten from listi01 on every count. Descriptions and supplier names
      // are cut to 35 characters and groups to 20.
      lines.set("descrizione", Cut(prices.field("desart"), 35));
      lines.set("unitam", prices.field("umart"));
      lines.set("prezzo", prices.field("przart"));
      // colli and quantita both grow by the same quantity. Adding 2 to a line with 4 gives 6 in
      // each, and caltot totals colli.
      lines.set("colli", Added(colli, quantity));
      lines.set("quantita", Added(quantita, quantity));
      lines.set("imballo", prices.field("imbart"));
      lines.set("iva", prices.field("ivart"));
      lines.set("desfor", Cut(prices.field("desfor"), 35));
      lines.set("desgru", Cut(prices.field("desgru"), 20));
      lines.set("oper", Value(s.oper));
      lines.update();
      eanw.SetFocus();
    }
  }
  // This runs on every path, including the refusals above. Emptying eanw here makes letto_ empty
  // too.
  svuota();
  s.ean = "";
  caltot();
  letto_ = eanw.Text();
}

// The quantity counted on the operator's lines.
void morvi05::caltot() {
  SessionContext& s = session();
  totqw.setText("0");
  inventario.DatabaseName = s.pathlavoro;
  inventario.RecordSource = righeOperatore();
  inventario.Refresh();
  double total = 0;
  // Each of the operator's lines adds its colli; lines whose colli is null add nothing.
  for (db::QueryRecordset& lines = inventario.Recordset(); !lines.eof(); lines.moveNext()) {
    const Value colli = lines.field("colli");
    if (!colli.isNull()) total += colli.toDouble();
  }
  totqw.setText(vb::NumberText(total));
}

// Only the article's data is cleared. The code, internal code and quantity fields are kept.
void morvi05::svuotaArticolo() {
  for (TextBox* field : {&descrw, &imballow, &costow, &Prezzow, &qinvw}) field->setText("");
}

// Clears the codes, the quantity, the description, the packing and the counted quantity.
void morvi05::svuota() {
  for (TextBox* field : {&eanw, &quanw, &descrw, &codcasaw, &imballow, &qinvw, &cimpw})
    field->setText("");
}

// "Elimina": asks, removes the operator's line of the code shown when the
// answer is Yes, and whatever the answer goes on to the inventory view.
void morvi05::Command12_Click() {
  SessionContext& s = session();
  s.ean = eanw.Text();
  // The search is on eanrig, the code the line was first counted with. A line counted first under
  // a different code is not found by this code, and nothing is removed.
  if (MsgBox(kDeleteQuestion, kYesNoNoDefault, kDeleteTitle) == vbYes) {
    inventario.DatabaseName = s.pathlavoro;
    inventario.RecordSource = righeOperatore();
    inventario.Refresh();
    db::QueryRecordset& lines = inventario.Recordset();
    lines.findFirst({{"eanrig", db::Condition::Op::Equal, Value(s.ean.str())},
                     {"oper", db::Condition::Op::Equal, Value(s.oper)}});
    if (!lines.noMatch()) lines.remove();
  }
  // After either answer, the screen closes and the inventory view opens.
  Unload();
  Show("morvi06");
}

// "Annulla".
void morvi05::Command13_Click() {
  // The code read before is forgotten, and letto_ becomes the now empty field.
  session().ean = "";
  svuota();
  eanw.SetFocus();
  letto_ = eanw.Text();
}

// "Uscita".
void morvi05::Command1_Click() {
  // s.ean is cleared so that a code shown here does not carry over to the next screen.
  session().ean = "";
  Unload();
}

}  // namespace gw::inventory
