// Order entry "morvi02".
#include "orders/morvi02.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/db/database.h"
#include "core/db/like.h"
#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "lookup/article_lookup.h"
#include "lookup/price_lookup.h"
#include "shared/code_rules.h"

namespace gw::orders {
namespace {

using namespace ui;
using shared::Blank;

// Bold Arial throughout: 12 for labels, 14 for fields, 16 for the code field, the quantity field
// and the buttons.
constexpr Font kLabelFont{"Arial", 12, true};
constexpr Font kFieldFont{"Arial", 14, true};
constexpr Font kCodeFont{"Arial", 16, true};
constexpr Font kButtonFont{"Arial", 16, true};

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{.name = "morvi02", .caption = "Immissione Ordine"};

// clang-format off
constexpr ControlSpec kLabel1   {.name = "Label1",    .caption = "Codice Ean/Quib",       .left =  120, .top =  180, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kEanw     {.name = "eanw",      .caption = "",                      .left = 2280, .top =  120, .width = 6600, .height =  720, .font = kCodeFont, .keyboard = Keyboard::Scan};
constexpr ControlSpec kLabel6   {.name = "Label6",    .caption = "Codice Quib",           .left =  120, .top =  960, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kCodcasaw {.name = "codcasaw",  .caption = "",                      .left = 2280, .top =  960, .width = 2160, .height =  600, .fore = kRed, .font = kFieldFont, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kDescrw   {.name = "descrw",    .caption = "",                      .left =  120, .top = 1680, .width = 8760, .height =  720, .font = kFieldFont, .max_length = 35, .tooltip = "Clicca qui per ricercare Articolo", .keyboard = Keyboard::Text};
constexpr ControlSpec kLabel3   {.name = "Label3",    .caption = "Imb.",                  .left =  120, .top = 2520, .width = 2100, .height =  600, .font = kLabelFont};
// The fields filled from the article, the last order and the prices are locked, so the clerk can
// only read them.
constexpr ControlSpec kImballow {.name = "imballow",  .caption = "",                      .left = 2280, .top = 2520, .width = 2160, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel11  {.name = "Label11",   .caption = "Colli Ult.Ord.",        .left = 4560, .top = 2520, .width = 2160, .height =  600, .font = kLabelFont};
constexpr ControlSpec kCimpw    {.name = "cimpw",     .caption = "",                      .left = 6780, .top = 2520, .width = 2100, .height =  600, .fore = kRed, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel5   {.name = "Label5",    .caption = "Data ult.ordine",       .left =  120, .top = 3240, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kDtorprw  {.name = "dtorprw",   .caption = "",                      .left = 2280, .top = 3240, .width = 2160, .height =  600, .fore = kRed, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel4   {.name = "Label4",    .caption = "Ora Trasmissione",      .left = 4560, .top = 3240, .width = 2160, .height =  600, .font = kLabelFont};
constexpr ControlSpec kOraw     {.name = "oraw",      .caption = "",                      .left = 6780, .top = 3240, .width = 2100, .height =  600, .fore = kRed, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel8   {.name = "Label8",    .caption = "Costo + Iva",           .left =  120, .top = 3960, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kCostow   {.name = "costow",    .caption = "",                      .left = 2280, .top = 3960, .width = 2160, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel9   {.name = "Label9",    .caption = "Prezzo Ven.",           .left = 4560, .top = 3960, .width = 2160, .height =  600, .font = kLabelFont};
constexpr ControlSpec kPrezzow  {.name = "Prezzow",   .caption = "",                      .left = 6780, .top = 3960, .width = 2100, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel10  {.name = "Label10",   .caption = "Margine",               .left =  120, .top = 4680, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kMargw    {.name = "margw",     .caption = "",                      .left = 2280, .top = 4680, .width = 2160, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel12  {.name = "Label12",   .caption = "Offerta",               .left = 4560, .top = 4680, .width = 2160, .height =  600, .font = kLabelFont};
constexpr ControlSpec kOffew    {.name = "offew",     .caption = "",                      .left = 6780, .top = 4680, .width = 2100, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel2   {.name = "Label2",    .caption = "Totale Quantità",       .left =  120, .top = 5400, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kTotqw    {.name = "totqw",     .caption = "",                      .left = 2280, .top = 5400, .width = 2160, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel14  {.name = "Label14",   .caption = "UM",                    .left = 4560, .top = 5400, .width = 2160, .height =  600, .font = kLabelFont};
constexpr ControlSpec kUmw      {.name = "umw",       .caption = "",                      .left = 6780, .top = 5400, .width = 2100, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel7   {.name = "Label7",    .caption = "Quantità",              .left =  120, .top = 6390, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kQuanw    {.name = "quanw",     .caption = "",                      .left = 2280, .top = 6240, .width = 2880, .height =  900, .font = kCodeFont, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kCommand2 {.name = "Command2",  .caption = "",                      .left = 5400, .top = 6240, .width = 1620, .height =  900, .picture = Picture::Plus};
constexpr ControlSpec kCommand3 {.name = "Command3",  .caption = "",                      .left = 7260, .top = 6240, .width = 1620, .height =  900, .cancel = true, .picture = Picture::Minus};
// Hidden until anagr finds a working line already holding the code looked up; carica, Elimina and
// Annulla hide it again.
constexpr ControlSpec kLabel13  {.name = "Label13",   .caption = "Articolo già caricato", .left =  120, .top = 7260, .width = 8760, .height =  480, .fore = kRed, .font = kLabelFont, .visible = false, .align = Align::Center};
constexpr ControlSpec kCommand5 {.name = "Command5",  .caption = "Conferma",              .left =  120, .top = 7860, .width = 8760, .height = 1320, .font = kButtonFont};
constexpr ControlSpec kCommand13{.name = "Command13", .caption = "Annulla",               .left =  120, .top = 9360, .width = 2820, .height = 1320, .font = kButtonFont};
constexpr ControlSpec kCommand12{.name = "Command12", .caption = "Elimina",               .left = 3090, .top = 9360, .width = 2820, .height = 1320, .font = kButtonFont};
constexpr ControlSpec kCommand1 {.name = "Command1",  .caption = "Uscita",                .left = 6060, .top = 9360, .width = 2820, .height = 1320, .font = kButtonFont};
// Hidden at start; it overlays the article and price fields from the row of imballow down, and a
// click on the description toggles it.
constexpr ControlSpec kFrame1   {.name = "Frame1",    .caption = "",                      .left =    0, .top = 2520, .width = 9000, .height = 5280, .visible = false};
constexpr ControlSpec kFlex1    {.name = "flex1",     .caption = "",                      .left =  120, .top =  240, .width = 8760, .height = 4920, .container = "Frame1"};
// clang-format on

constexpr int kEnter = 13;
// Key code of the down arrow, as received by the KeyDown handler of the code field.
constexpr int kDown = 40;
// From this quantity up, what lands in the quantity field is a scanned code.
constexpr double kScannedCode = 9999;
// carica refuses a line with more packs than this, showing a message instead of saving it.
constexpr double kMostPacks = 9999;
// Internal article codes are Long.
constexpr double kLargestCode = std::numeric_limits<int32_t>::max();

constexpr std::string_view kNotFound = "*****Articolo Non Trovato*****";
constexpr std::string_view kNoArticle = "???? Articolo non esiste ...";
constexpr std::string_view kWrongLine = "ATTENZIONE ! Codice o Q.tà inserite non corrette";

// The units of measure a double click on umw goes through, in turn.
constexpr std::string_view kUnits[] = {"CT", "BS", "PZ", "PD"};

// A scanner types digits only; "1e308" is a number typed by hand.
bool IsScannedCode(std::string_view text) {
  // Empty text is not a code; any character other than a digit (a point, a sign, an exponent)
  // makes the text a typed number instead.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

}  // namespace

morvi02::morvi02(Terminal& terminal)
    : EntryScreen(terminal, kForm),
      Label1(*this, kLabel1),
      eanw(*this, kEanw),
      Label6(*this, kLabel6),
      codcasaw(*this, kCodcasaw),
      descrw(*this, kDescrw),
      Label3(*this, kLabel3),
      imballow(*this, kImballow),
      Label11(*this, kLabel11),
      cimpw(*this, kCimpw),
      Label5(*this, kLabel5),
      dtorprw(*this, kDtorprw),
      Label4(*this, kLabel4),
      oraw(*this, kOraw),
      Label8(*this, kLabel8),
      costow(*this, kCostow),
      Label9(*this, kLabel9),
      Prezzow(*this, kPrezzow),
      Label10(*this, kLabel10),
      margw(*this, kMargw),
      Label12(*this, kLabel12),
      offew(*this, kOffew),
      Label2(*this, kLabel2),
      totqw(*this, kTotqw),
      Label14(*this, kLabel14),
      umw(*this, kUmw),
      Label7(*this, kLabel7),
      quanw(*this, kQuanw),
      Command2(*this, kCommand2),
      Command3(*this, kCommand3),
      Label13(*this, kLabel13),
      Command5(*this, kCommand5),
      Command13(*this, kCommand13),
      Command12(*this, kCommand12),
      Command1(*this, kCommand1),
      Frame1(*this, kFrame1),
      flex1(*this, kFlex1),
      ordine(terminal.databases()),
      Data2(terminal.databases()) {
  // The search grid shows the rows of Data2, which descrw_KeyPress fills by description.
  flex1.bind(Data2);
  eanw.GotFocus = [this] {
    evidenzia(eanw);
    eanw.selectAll();
  };
  eanw.KeyPress = [this](int& key) { eanw_KeyPress(key); };
  eanw.KeyDown = [this](int& key, int) { eanw_KeyDown(key); };
  codcasaw.GotFocus = [this] { evidenzia(codcasaw); };
  codcasaw.KeyPress = [this](int& key) { codcasaw_KeyPress(key); };
  descrw.Click = [this] { descrw_Click(); };
  descrw.GotFocus = [this] { evidenzia(descrw); };
  descrw.KeyPress = [this](int& key) { descrw_KeyPress(key); };
  // A click on the quantity field empties it, so the clerk types a fresh number.
  quanw.Click = [this] { quanw.setText(""); };
  quanw.GotFocus = [this] { evidenzia(quanw); };
  quanw.KeyPress = [this](int& key) { quanw_KeyPress(key); };
  umw.GotFocus = [this] { evidenzia(umw); };
  umw.DblClick = [this] { umw_DblClick(); };
  flex1.Click = [this] { flex1_Click(); };
  // The plus and minus buttons step the quantity by one pack through cambiaQuantita.
  Command2.Click = [this] { cambiaQuantita(+1); };
  Command3.Click = [this] { cambiaQuantita(-1); };
  Command5.GotFocus = [this] { evidenzia(Command5); };
  Command5.Click = [this] { Command5_Click(); };
  Command12.Click = [this] { Command12_Click(); };
  Command13.Click = [this] { Command13_Click(); };
  Command1.Click = [this] { Command1_Click(); };
  highlightAmong({{&quanw, kWindowBackground},
                  {&eanw, kWindowBackground},
                  {&umw, kWindowBackground},
                  {&codcasaw, kWindowBackground}});
}

// Each opening resets the price list, the article code and the year in the session before anything
// is looked up.
void morvi02::Form_Load() {
  SessionContext& s = session();
  s.codlis = "";
  s.codcasa = 0;
  s.anno = CurrentYear();
  eanw.setText("");
  quanw.setText("");
  umw.setText("CT");
  // Without a data path the screen stays blank: the price list, the link to "ordine" and the total
  // are all left unset.
  if (s.pathdati.empty()) {
    MsgBox("ATTENZIONE !!!. Non è stato selezionato l'archivio dati", vbInformation);
    return;
  }
  s.codlis = "01";
  ordine.DatabaseName = s.pathdati;
  // The link selects all rows of "ordine"; caltot picks out the department's rows itself.
  ordine.RecordSource = {"SELECT * FROM ordine", {}};
  caltot();
  // An article chosen elsewhere (the order view) is shown at once.
  if (!Blank(s.ean.str())) anagr();
}

// --- Finding the article --------------------------------------------------

void morvi02::eanw_KeyPress(int& key_ascii) {
  // Enter on an empty code field does nothing.
  if (key_ascii == kEnter && !eanw.Text().empty()) cercaCodice();
}

// The found flag and the session codes are cleared first, so a text that is not a code leaves
// nothing from the previous article.
void morvi02::cercaCodice() {
  SessionContext& s = session();
  trovato_ = false;
  s.ean = "";
  s.codcasa = 0;
  const lookup::ResolvedCode code =
      lookup::ResolveTypedCode(databases().open(s.pathdati), eanw.Text());
  using Outcome = lookup::ResolvedCode::Outcome;
  // Every outcome except NotACode loads the article through anagr; only Found rewrites the field
  // with the resolved code and sets the flag, and anagr may still change the flag afterwards.
  if (code.outcome != Outcome::NotACode) {
    s.ean = code.ean;
    s.codcasa = code.codcasa;
    if (code.outcome == Outcome::Found) {
      eanw.setText(s.ean.str());
      trovato_ = true;
    }
    anagr();
  }
  if (trovato_) {
    if (!Blank(descrw.Text()) && !descrw.Text().starts_with("????")) quanw.SetFocus();
    return;
  }
  // Not found: the code field is emptied for a new scan and the prices are cleared, while the
  // packing and last-order fields keep their text.
  eanw.setText("");
  eanw.SetFocus();
  descrw.setText(std::string(kNotFound));
  Prezzow.setText("");
  costow.setText("");
  margw.setText("");
}

void morvi02::codcasaw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  SessionContext& s = session();
  const std::optional<double> number = lookup::CodeNumber(codcasaw.Text());
  s.ean = "";
  // Only a whole number from 1 up to the largest Long is an article code; "0", a negative number,
  // "3000000000" or non-numeric text all give 0 and show the missing-article text.
  s.codcasa = number && *number >= 1 && *number <= kLargestCode ? vb::CLng(Value(*number)) : 0;
  if (s.codcasa == 0) {
    eanw.setText("");
    descrw.setText(std::string(kNoArticle));
    trovato_ = false;
  } else {
    // The code field names the article looked up: its first code, or the
    // internal code written with 13 digits when it has none, so that its
    // prices and its line are those of this article.
    lookup::ArticleCodes codes(databases().open(s.pathdati));
    eanw.setText(codes.eanOf(s.codcasa).value_or(lookup::Ean13(s.codcasa)));
    s.ean = eanw.Text();
    anagr();
  }
  // Focus moves to the quantity whether or not the code named an article.
  quanw.SetFocus();
}

void morvi02::anagr() {
  SessionContext& s = session();
  db::Database& store = databases().open(s.pathdati);
  // An in-store code with no article code yet gets its article from InStoreArticle before anything
  // else.
  if (s.codcasa == 0 && lookup::IsInStoreCode(s.ean.str())) {
    if (auto codare = lookup::InStoreArticle(store, s.ean.str())) s.codcasa = *codare;
  }
  if (!Blank(s.ean.str())) {
    eanw.setText(s.ean.str());
    // A working line already holding this code supplies its article code and shows its packs, with
    // the warning that the article is already loaded.
    db::TableRecordset lines = store.openTable("ordine");
    lines.setIndex("ean");
    lines.seek(Value(s.ean.str()));
    if (!lines.noMatch()) {
      const Value codcasa = lines.field("codcasa");
      // A Null article code on the line counts as 0, so mostraArticolo is skipped unless the code
      // table names the article.
      s.codcasa = codcasa.isNull() ? 0 : vb::CLng(codcasa);
      const Value colli = lines.field("colli");
      if (!colli.isNull()) {
        quanw.setText(colli.toText());
        Label13.Visible = true;
      }
    }
  }
  if (s.codcasa != 0) trovato_ = mostraArticolo();
  lookup::ArticleCodes codes(store);
  // The code table of the data store, when it maps the code to an article, overrides the code
  // taken from the working line and shows that article again.
  if (auto codare = codes.articleOf(s.ean.str())) {
    s.codcasa = *codare;
    trovato_ = true;
    mostraArticolo();
  }
  l_prezzo();
  // The code as looked up is kept; codiceCorrente compares the field with it, so a code edited
  // after the lookup cannot be saved.
  letto_ = eanw.Text();
}

bool morvi02::mostraArticolo() {
  SessionContext& s = session();
  db::TableRecordset article = databases().open(s.pathdati).openTable("articolo");
  article.setIndex("primary");
  article.seek(Value(s.codcasa));
  if (article.noMatch()) {
    descrw.setText(std::string(kNoArticle));
    return false;
  }
  // A quantity whose value is 0, including empty or non-numeric text, is cleared before the
  // article is shown.
  if (vb::Val(quanw.Text()) == 0) quanw.setText("");
  descrw.setText(article.field("desart").toText());
  codcasaw.setText(std::to_string(s.codcasa));
  const Value imbart = article.field("imbart");
  imballow.setText(imbart.toText());
  const Value przart = article.field("przart");
  const Value ivart = article.field("ivart");
  // The cost is first shown as stored and then replaced by its value with VAT when the article's
  // rate is a recognised VAT rate.
  costow.setText(vb::Format(przart, lookup::kPriceFormat));
  if (lookup::IsVatRate(ivart))
    costow.setText(vb::Format(lookup::WithVat(przart, ivart), lookup::kPriceFormat));

  // The last order: its quantity; when that is 0, its packs, over the
  // pieces per pack when those are known.
  const Value quantiuo = article.field("quantiuo");
  const Value colliuo = article.field("colliuo");
  if (!quantiuo.isNull()) cimpw.setText(quantiuo.toText());
  if (!quantiuo.isNull() && quantiuo.toDouble() == 0 && !colliuo.isNull()) {
    cimpw.setText(colliuo.toText());
    // With 0 as the last quantity, 24 last packs and 6 pieces per pack, the field shows 24 / 6 =
    // 4; with 0 or Null pieces it shows 24.
    if (!imbart.isNull() && imbart.toDouble() != 0)
      cimpw.setText(vb::NumberText(colliuo.toDouble() / imbart.toDouble()));
  }
  const Value datauo = article.field("datauo");
  // A Null date or time leaves the field as it was.
  if (!datauo.isNull()) dtorprw.setText(datauo.toText());
  const Value orauo = article.field("orauo");
  if (!orauo.isNull()) oraw.setText(orauo.toText());
  return true;
}

// The prices come from the working database, by the code in eanw. The
// price and margin of the article shown before are cleared, so that an
// article without a price-list row gets its price by supplier code instead;
// the offer field keeps the last offer shown until the line is saved or
// cancelled.
void morvi02::l_prezzo() {
  SessionContext& s = session();
  // The session code is rewritten from the number in the code field, 0 when it holds none, in
  // 13-digit form; carica later seeks the working line with this form.
  s.ean = lookup::Ean13(lookup::CodeNumber(eanw.Text()).value_or(0));
  Prezzow.setText("");
  margw.setText("");
  db::Database& work = databases().open(s.pathlavoro);
  if (const std::optional<lookup::ListPrice> price = lookup::FindListPrice(work, s.ean.str())) {
    const lookup::PriceTexts texts = lookup::ShowListPrice(*price, Today());
    Prezzow.setText(texts.prezzo);
    if (texts.costo) costow.setText(*texts.costo);
    if (texts.offerta) offew.setText(*texts.offerta);
    // An empty offer counts as "0" before the margin is worked out.
    if (offew.Text().empty()) offew.setText("0");
    if (auto margin =
            lookup::MarginText(Prezzow.Text(), costow.Text(), offew.Text(), price->przpub))
      margw.setText(*margin);
  }
  // A list price ends the lookup; only without one is the price taken by supplier code, using the
  // session's article code.
  if (!Prezzow.Text().empty()) return;
  if (auto price = lookup::FindBySupplierCode(work, s.codcasa)) {
    Prezzow.setText(price->przpub.toText());
    costow.setText(price->cosiva.toText());
    const double sale = Value(Prezzow.Text()).toDouble();
    // A zero sale price leaves the margin empty.
    if (sale != 0)
      margw.setText(lookup::MarginPercent(sale, Value(costow.Text()).toDouble(), sale));
  }
}

// Down arrow: of the lines with a greater code, in the order they were
// written, the second one is shown; with fewer the code stays as it is.
void morvi02::eanw_KeyDown(int& key_code) {
  if (key_code != kDown) return;
  SessionContext& s = session();
  s.ean = eanw.Text();
  s.ean = lookup::DownArrowCode(ordine, s.pathdati, "ordine", s.ean.str());
  // The article code is cleared so that anagr finds the article from the new code alone.
  s.codcasa = 0;
  // A result beginning with five blanks means there is no further code; nothing is loaded and the
  // field keeps its code.
  if (vb::Left(s.ean.str(), 5) != "     ") {
    anagr();
    eanw.SetFocus();
  }
}

// --- Search by description --------------------------------------------------

void morvi02::descrw_Click() {
  // Each click on the description shows or hides the search grid.
  Frame1.Visible = !Frame1.Visible;
}

void morvi02::descrw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  SessionContext& s = session();
  std::vector<Value> params;
  s.filtro = "";
  if (!Blank(descrw.Text())) {
    // The description is bound as a LIKE pattern with a backslash escape; a blank description
    // lists every article.
    s.filtro = " WHERE  desart  like ? ESCAPE '\\' ";
    params.push_back(Value(db::ContainsPattern(descrw.Text())));
  }
  // The order clause is kept in the link's caption and appended to the query text, so the articles
  // come sorted by description.
  ordine.Caption = " ORDER BY [desart]";
  Data2.DatabaseName = s.pathdati;
  Data2.RecordSource = {"SELECT * FROM  articolo " + s.filtro + ordine.Caption, std::move(params)};
  Data2.Refresh();
}

void morvi02::flex1_Click() {
  SessionContext& s = session();
  const std::string code = flex1.TextMatrix(flex1.Row, 1);
  // Row 0 is the grid's header; only a later row whose second column holds a number selects an
  // article.
  if (flex1.Row > 0 && vb::IsNumeric(Value(code))) {
    s.ean = "";
    s.codcasa = vb::CLng(Value(code));
    lookup::ArticleCodes codes(databases().open(s.pathdati));
    // An article with no code in the code table loads nothing, though its internal code stays in
    // the session; the grid closes either way.
    if (std::optional<std::string> ean = codes.eanOf(s.codcasa)) {
      eanw.setText(*ean);
      s.ean = eanw.Text();
      anagr();
    }
  }
  Frame1.Visible = false;
}

// --- The line -------------------------------------------------------------

bool morvi02::codiceCorrente() const {
  // True only when both the session code and the code field are non-blank and the field still
  // holds the code anagr read.
  return !Blank(session().ean.str()) && !Blank(eanw.Text()) && eanw.Text() == letto_;
}

void morvi02::quanw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  // Enter on an empty field becomes 0, which takes the scanned-code branch below and so saves the
  // article shown with one pack.
  if (quanw.Text().empty()) quanw.setText("0");
  double quantity = 0;
  if (!vb::TryCDbl(quanw.Text(), quantity)) {
    rifiuta();
    return;
  }
  // For example "8000000000001" (digits only, at least 9999) is a scan, while "12000.5" is a typed
  // quantity and goes on to the checks below.
  if (quantity == 0 || (quantity >= kScannedCode && IsScannedCode(quanw.Text()))) {
    // A code scanned with the cursor here: the article shown is saved with
    // one pack, then the code is looked up.
    const std::string scanned = quanw.Text();
    quanw.setText("1");
    carica();
    // carica has emptied the code field, so the scanned text is put back there for cercaCodice to
    // look up.
    eanw.setText(scanned);
    cercaCodice();
    // Focus returns to the quantity whatever cercaCodice did with it, ready for the next scan.
    quanw.SetFocus();
    return;
  }
  // A code edited since the lookup, or a quantity that cannot be stored, is refused and the
  // quantity field is cleared.
  if (!codiceCorrente() || !vb::IsStorableQuantity(quantity)) {
    rifiuta();
    return;
  }
  carica();
  eanw.SetFocus();
}

void morvi02::Command5_Click() {
  // "Conferma" with no quantity saves one pack; a zero or non-numeric quantity is refused.
  if (quanw.Text().empty()) quanw.setText("1");
  if (codiceCorrente() && vb::Val(quanw.Text()) != 0) {
    carica();
    eanw.SetFocus();
    return;
  }
  rifiuta();
}

void morvi02::rifiuta() {
  MsgBox(kWrongLine);
  quanw.setText("");
  quanw.SetFocus();
}

void morvi02::cambiaQuantita(int step) {
  if (quanw.Text().empty()) quanw.setText("0");
  if (!vb::IsNumeric(Value(quanw.Text()))) return;
  // The minus step never goes below one pack: "1" or "0.5" minus one gives 1; the plus step has no
  // ceiling here, carica enforces it.
  double packs = vb::Val(quanw.Text()) + step;
  if (step < 0 && packs <= 0) packs = 1;
  quanw.setText(vb::NumberText(packs));
}

void morvi02::umw_DblClick() {
  for (size_t i = 0; i < std::size(kUnits); ++i) {
    if (umw.Text() == kUnits[i]) {
      // Cycles CT, BS, PZ, PD and back to CT; any other text in the field is left unchanged.
      umw.setText(std::string(kUnits[(i + 1) % std::size(kUnits)]));
      return;
    }
  }
}

// Saves the line of the code looked up (replacing the packs of a line the
// code already has), then clears the fields. Only a code looked up and still
// in the code field has a line.
void morvi02::carica() {
  SessionContext& s = session();
  if (quanw.Text().empty()) quanw.setText("1");
  // Too many packs or a quantity that cannot be stored saves nothing, yet the fields below are
  // still cleared while the code field keeps its code.
  if (const double packs = vb::Val(quanw.Text());
      packs > kMostPacks || !vb::IsStorableQuantity(packs)) {
    MsgBox("ATTENZIONE !!!! Quantità eccessiva ...", vbCritical);
  } else if (codiceCorrente()) {
    // The code table of the working database, when it maps the code, overrides the article code
    // held in the session.
    lookup::ArticleCodes codes(databases().open(s.pathlavoro));
    if (auto codare = codes.articleOf(s.ean.str())) s.codcasa = *codare;
    db::TableRecordset lines = databases().open(s.pathdati).openTable("ordine");
    lines.setIndex("ean");
    // Seeking by code keeps one working line per code: an existing line is rewritten in place, and
    // the article code and code are written only on a new line.
    lines.seek(Value(s.ean.str()));
    if (lines.noMatch()) {
      lines.addNew();
      lines.set("codcasa", Value(s.codcasa));
      lines.set("eanrig", Value(s.ean.str()));
    } else {
      lines.edit();
    }
    // Empty fields are given defaults in the form before being stored, so the line never gets
    // empty text for these.
    if (costow.Text().empty()) costow.setText("0");
    if (umw.Text().empty()) umw.setText("CT");
    if (descrw.Text().empty()) descrw.setText(".");
    const double packs = vb::Val(quanw.Text());
    const double pieces = vb::Val(imballow.Text());
    lines.set("descrizione", Value(descrw.Text()));
    lines.set("unitam", Value(umw.Text()));
    lines.set("prezzo", Value(costow.Text()));
    lines.set("colli", Value(packs));
    lines.set("imballo", Value(pieces));
    // Quantity is packs times pieces per pack: 3 packs of 6 give 18; an empty packing field gives
    // 0.
    lines.set("quantita", Value(packs * pieces));
    // VAT, supplier and group descriptions are fixed values here, whatever the article has.
    lines.set("iva", Value("10"));
    lines.set("desfor", Value("."));
    lines.set("desgru", Value("."));
    lines.set("tipord", Value(s.tipord.str()));
    lines.update();
    // The code field is emptied only after a save; svuota does not touch it.
    eanw.setText("");
  }
  svuota();
  caltot();
  Label13.Visible = false;
}

// The packs of the department's lines, over the rows of the link `ordine`.
void morvi02::caltot() {
  // Refreshes the link, then adds up packs only over rows whose department compares equal; a row
  // whose comparison gives no result is not counted.
  const std::string& department = session().tipord;
  totqw.setText("0");
  ordine.Refresh();
  double total = 0;
  for (db::QueryRecordset& lines = ordine.Recordset(); !lines.eof(); lines.moveNext()) {
    const std::optional<int> same = db::CompareValues(lines.field("tipord"), Value(department));
    if (same && *same == 0) total += lines.field("colli").toDouble();
  }
  totqw.setText(vb::NumberText(total));
}

void morvi02::svuota() {
  // The code field is left alone, and the unit is emptied here; carica writes CT again only when
  // it saves a line with an empty unit.
  for (TextBox* field : {&quanw, &descrw, &codcasaw, &imballow, &cimpw, &costow, &dtorprw, &Prezzow,
                         &margw, &offew, &umw, &oraw})
    field->setText("");
}

// "Elimina": removes the line of the code in the code field, if it has one.
void morvi02::Command12_Click() {
  SessionContext& s = session();
  // The raw text of the code field is used, not the 13-digit form the lines are saved with, and at
  // most one matching line is removed.
  s.ean = eanw.Text();
  db::TableRecordset lines = databases().open(s.pathdati).openTable("ordine");
  lines.setIndex("ean");
  lines.seek(Value(s.ean.str()));
  if (!lines.noMatch()) lines.remove();
  caltot();
  // The price, margin, offer and last-order date and time fields keep their text.
  for (TextBox* field : {&eanw, &quanw, &descrw, &codcasaw, &imballow, &cimpw}) field->setText("");
  eanw.SetFocus();
  Label13.Visible = false;
}

// "Annulla".
void morvi02::Command13_Click() {
  // The session code is cleared so that nothing chosen is reloaded when the screen is opened
  // again.
  session().ean = "";
  eanw.setText("");
  svuota();
  eanw.SetFocus();
  Label13.Visible = false;
}

// "Uscita".
void morvi02::Command1_Click() {
  // Clearing the session code keeps the next opening of this screen from loading this article.
  session().ean = "";
  Unload();
}

}  // namespace gw::orders
