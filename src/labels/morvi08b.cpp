// Price change screen "morvi08b".
#include "labels/morvi08b.h"

#include <cmath>
#include <exception>

#include "core/db/database.h"
#include "core/db/like.h"
#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/codes.h"
#include "core/vb/vb.h"
#include "inventory/morvi05.h"
#include "labels/code_field.h"
#include "labels/price_change.h"
#include "lookup/article_lookup.h"
#include "lookup/price_lookup.h"

namespace gw::labels {
namespace {

using namespace ui;

constexpr Font kLabelFont{"Arial", 12, true};
constexpr Font kFieldFont{"Arial", 14, true};
constexpr Font kCodeFont{"Arial", 16, true};
constexpr Font kButtonFont{"Arial", 16, true};
constexpr Color kGrey = 0x00C0C0C0;
// kMarginBack is the margin field's own background, which chiaro puts back in place of the window
// background used for the other fields.
constexpr Color kMarginBack = 0x00C0C0FF;

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{.name = "morvi08b", .caption = "Modifica Prezzo Vendta"};

// clang-format off
constexpr ControlSpec kLabel1      {.name = "Label1",       .caption = "Codice Ean/Articolo",  .left =  120, .top =  180, .width = 2100, .height =  600, .font = kLabelFont};
// The code field takes at most 13 characters; l_prezzo and carica read the code from this field,
// not from the session.
constexpr ControlSpec kEanw        {.name = "eanw",         .caption = "",                     .left = 2280, .top =  120, .width = 6600, .height =  720, .font = kCodeFont, .max_length = 13, .align = Align::Center, .keyboard = Keyboard::Scan};
constexpr ControlSpec kLabel6      {.name = "Label6",       .caption = "Cod.Articolo",         .left =  120, .top =  960, .width = 2100, .height =  600, .font = kLabelFont};
// codicequibw shows the article code found from a scanned code; codcasaw, on the same row, is set
// by anagr and prezzoVariabile.
constexpr ControlSpec kCodicequibw {.name = "codicequibw",  .caption = "",                     .left = 2280, .top =  960, .width = 2160, .height =  600, .back = kGrey, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel2      {.name = "Label2",       .caption = "Descrizione",          .left =  120, .top = 1680, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kDescrw      {.name = "descrw",       .caption = "",                     .left = 2280, .top = 1680, .width = 6600, .height =  720, .font = kFieldFont, .locked = true, .max_length = 35};
constexpr ControlSpec kLabel8      {.name = "Label8",       .caption = "Costo + Iva",          .left =  120, .top = 2520, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kCostow      {.name = "costow",       .caption = "",                     .left = 2280, .top = 2520, .width = 2160, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel9      {.name = "Label9",       .caption = "Prezzo Vendita",       .left = 4560, .top = 2520, .width = 2160, .height =  600, .font = kLabelFont};
constexpr ControlSpec kPrezzow     {.name = "Prezzow",      .caption = "",                     .left = 6780, .top = 2520, .width = 2100, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel12     {.name = "Label12",      .caption = "Prezzo Promo",         .left =  120, .top = 3240, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kOffew       {.name = "offew",        .caption = "",                     .left = 2280, .top = 3240, .width = 2160, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel10     {.name = "Label10",      .caption = "% Margine",            .left = 4560, .top = 3240, .width = 2160, .height =  600, .font = kLabelFont};
constexpr ControlSpec kMargw       {.name = "margw",        .caption = "",                     .left = 6780, .top = 3240, .width = 2100, .height =  600, .back = kMarginBack, .font = kFieldFont, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kLabel3      {.name = "Label3",       .caption = "Nuovo prezzo Vendita", .left =  120, .top = 4110, .width = 4320, .height =  600, .font = kLabelFont};
constexpr ControlSpec kNuovopvw    {.name = "nuovopvw",     .caption = "",                     .left = 4560, .top = 3960, .width = 4320, .height =  900, .font = kCodeFont, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kCodcasaw    {.name = "codcasaw",     .caption = "",                     .left = 6780, .top =  960, .width = 2100, .height =  600, .back = kGrey, .font = kFieldFont, .locked = true, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kCommand5    {.name = "Command5",     .caption = "Conferma",             .left =  120, .top = 5160, .width = 8760, .height = 1320, .back = kActiveBorder, .font = kButtonFont};
// Both members of the group sit in the same place and share Command13_Click; only the first is
// visible.
constexpr ControlSpec kCommand13_0 {.name = "Command13(0)", .caption = "Annulla",              .left =  120, .top = 6600, .width = 4320, .height = 1320, .font = kButtonFont};
constexpr ControlSpec kCommand13_1 {.name = "Command13(1)", .caption = "Nuovo",                .left =  120, .top = 6600, .width = 4320, .height = 1320, .font = kButtonFont, .visible = false, .cancel = true, .tooltip = "Inserimento Nuovo Articolo"};
constexpr ControlSpec kCommand1    {.name = "Command1",     .caption = "Uscita",               .left = 4560, .top = 6600, .width = 4320, .height = 1320, .font = kButtonFont, .picture = Picture::Exit};
// clang-format on

constexpr int kEnter = 13;
// prezzoVariabile matches "codean" rows on this many leading characters of a variable-price code.
constexpr size_t kInStorePrefix = 7;
// No sale price above this one is taken.
constexpr double kHighestPrice = 500;

// Formats of the variable-price article's cost and price, and of its stored margin, as
// prezzoVariabile shows them.
constexpr std::string_view kVariableFormat = "###,##0.00";
constexpr std::string_view kStoredMarginFormat = "#,##0.00";

constexpr std::string_view kNoArchive = "ATTENZIONE !!!. Non è stato selezionato l'archivio dati";
constexpr std::string_view kNoArticle = "???? Articolo non esiste ...";
constexpr std::string_view kNoPriceList = "ATTENZIONE !!!! Articolo inesistente ...";
// This message also answers a margin that is out of range or unreadable, in margineRifiutato and
// Command5_Click.
constexpr std::string_view kMarginZero = "ATTENZIONE ! Margine = 0 ";
constexpr std::string_view kNoPrice = "ATTENZIONE ! Inserire il prezzo di vendita";
constexpr std::string_view kBadPrice = "ATTENZIONE !!!! Prezzo vendita non valido ...";
constexpr std::string_view kBadMargin = "ATTENZIONE !!!! Margine vendita non valido ...";
// The text states the limit itself, so it has to be changed together with kHighestPrice.
constexpr std::string_view kTooHigh = "ATTENZIONE !!!! Max valore possibile  500 Euro ...";
constexpr std::string_view kNotChanged =
    "ATTENZIONE !!!! Prezzo non modificato, nessun dato è stato cambiato: ";

// A price or margin field read as an Italian number; nullopt when it is
// none, or not a finite one.
std::optional<double> Number(std::string_view text) {
  double number = 0;
  // NaN and infinities are turned away, so later comparisons such as margin >= 100 only ever see
  // real numbers.
  if (!vb::TryCDbl(text, number) || !std::isfinite(number)) return std::nullopt;
  return number;
}

}  // namespace

// Members are built from their specs in declaration order. The two DataLinks get the terminal's
// databases but no source until prezzoVariabile sets one.
morvi08b::morvi08b(Terminal& terminal)
    : Screen(terminal, kForm),
      Label1(*this, kLabel1),
      eanw(*this, kEanw),
      Label6(*this, kLabel6),
      codicequibw(*this, kCodicequibw),
      Label2(*this, kLabel2),
      descrw(*this, kDescrw),
      Label8(*this, kLabel8),
      costow(*this, kCostow),
      Label9(*this, kLabel9),
      Prezzow(*this, kPrezzow),
      Label12(*this, kLabel12),
      offew(*this, kOffew),
      Label10(*this, kLabel10),
      margw(*this, kMargw),
      Label3(*this, kLabel3),
      nuovopvw(*this, kNuovopvw),
      codcasaw(*this, kCodcasaw),
      Command5(*this, kCommand5),
      Command13_0(*this, kCommand13_0),
      Command13_1(*this, kCommand13_1),
      Command1(*this, kCommand1),
      codean(terminal.databases()),
      listi01(terminal.databases()) {
  eanw.GotFocus = [this] { evidenzia(eanw); };
  eanw.KeyPress = [this](int& key) { eanw_KeyPress(key); };
  eanw.Click = [this] { eanw_Click(); };
  codcasaw.GotFocus = [this] { evidenzia(codcasaw); };
  codcasaw.KeyPress = [this](int& key) { codcasaw_KeyPress(key); };
  // Focus on the margin or on the new price selects the whole text, so typing replaces it.
  // evidenzia first resets every colour.
  margw.GotFocus = [this] {
    evidenzia(margw);
    margw.selectAll();
  };
  margw.KeyPress = [this](int& key) { margw_KeyPress(key); };
  nuovopvw.GotFocus = [this] {
    evidenzia(nuovopvw);
    nuovopvw.selectAll();
  };
  nuovopvw.KeyPress = [this](int& key) { nuovopvw_KeyPress(key); };
  // A click on the new price empties it, so the clerk types it afresh.
  nuovopvw.Click = [this] { nuovopvw.setText(""); };
  Command5.GotFocus = [this] { evidenzia(Command5); };
  Command5.Click = [this] { Command5_Click(); };
  Command13_0.Click = [this] { Command13_Click(); };
  Command13_1.Click = [this] { Command13_Click(); };
  Command1.Click = [this] { Command1_Click(); };
}

// The price list, article and year are set before the store check, so they hold even when the
// screen stops at the message.
void morvi08b::Form_Load() {
  SessionContext& s = session();
  s.codlis = "01";
  s.codcasa = 0;
  s.anno = CurrentYear();
  eanw.setText("");
  if (s.pathdati.empty()) {
    MsgBox(kNoArchive, vbInformation);
    return;
  }
  // nseq_ is one above the highest price change in the working database; carica hands it to
  // ChangePrice on each save.
  nseq_ = HighestPriceChange(databases().open(s.pathlavoro)) + 1;
  // An article shown on the label requests comes with its code, which the
  // prices and the save read from the code field.
  if (!vb::Trim(s.ean.str()).empty()) {
    eanw.setText(vb::Trim(s.ean.str()));
    anagr();
  }
}

// --- Finding the article --------------------------------------------------

void morvi08b::eanw_KeyPress(int& key_ascii) {
  // Only Enter on a non-empty field starts a lookup. The session code and article are reset first,
  // so a failed lookup leaves neither behind.
  if (key_ascii != kEnter || eanw.Text().empty()) return;
  SessionContext& s = session();
  s.ean = "";
  s.codcasa = 0;
  svuota();
  codicequibw.setText("");
  const std::string code = vb::Trim(eanw.Text());
  // A variable-price code tries prezzoVariabile first. When that finds no article, or when the
  // code is not variable-price, the ordinary lookup runs.
  if (!inventory::IsVariablePriceCode(code) || !prezzoVariabile(code)) codiceOrdinario();
  if (!descrw.Text().empty() && !descrw.Text().starts_with("????")) nuovopvw.SetFocus();
}

// The article of a variable-price code is found by the code's first seven
// characters anywhere in a code; it is shown with its stored margin, and
// the lookup does not run for it.
bool morvi08b::prezzoVariabile(const std::string& code) {
  SessionContext& s = session();
  codean.DatabaseName = s.pathlavoro;
  // The prefix goes into a LIKE pattern under the backslash escape and matches anywhere in eanare,
  // in the working database.
  codean.RecordSource = {"SELECT * FROM codean WHERE  eanare  like ? ESCAPE '\\'",
                         {Value(db::ContainsPattern(vb::Left(code, kInStorePrefix)))}};
  codean.Refresh();
  const db::QueryRecordset& codes = codean.Recordset();
  // Only the first matching row counts. A null or zero codare means no article, and false hands
  // the code to codiceOrdinario.
  if (codes.eof()) return false;
  const Value codare = codes.field("codare");
  s.codcasa = codare.isNull() ? 0 : vb::CLng(codare);
  if (s.codcasa == 0) return false;

  listi01.DatabaseName = s.pathlavoro;
  listi01.RecordSource = {"SELECT * FROM listi01 WHERE  codart = ? ", {Value(s.codcasa)}};
  listi01.Refresh();
  const db::QueryRecordset& article = listi01.Recordset();
  // With an article code but no price list row, true is still returned, so the ordinary lookup is
  // skipped; only focus goes back, and codcasa stays in the session.
  if (article.eof()) {
    eanw.SetFocus();
    return true;
  }
  codcasaw.setText(std::to_string(s.codcasa));
  descrw.setText(article.field("desart").toText());
  // The cost here is cofart as stored, with no VAT added as anagr does. The stored margin goes
  // through mostraMargine, so it counts as the screen's own.
  costow.setText(vb::Format(article.field("cofart"), kVariableFormat));
  Prezzow.setText(vb::Format(article.field("przpub"), kVariableFormat));
  mostraMargine(vb::Format(article.field("marg"), kStoredMarginFormat));
  return true;
}

// An internal article code (whole, or with one or two check digits
// appended) in the store's "codean", else the code written with 13 digits.
void morvi08b::codiceOrdinario() {
  SessionContext& s = session();
  // The code is normalised by WithLeadingZero and resolved against the store database pathdati;
  // the prices come later from pathlavoro.
  eanw.setText(lookup::WithLeadingZero(eanw.Text()));
  const inventory::CountedArticle found =
      inventory::ResolveCountedCode(databases().open(s.pathdati), eanw.Text());
  if (found.outcome == inventory::CountedArticle::Outcome::NotACode) {
    descrw.setText(std::string(kNoArticle));
    chiaro();
    return;
  }
  s.ean = found.ean;
  s.codcasa = found.codcasa;
  // An internal code is replaced in the field by the article's EAN, because l_prezzo and carica
  // read the code from the field.
  if (found.outcome == inventory::CountedArticle::Outcome::Internal) eanw.setText(s.ean.str());
  codicequibw.setText(std::to_string(s.codcasa));
  anagr();
  // On a failed lookup in anagr, chiaro resets the colours of the highlighted field.
  if (descrw.Text().starts_with("????")) chiaro();
}

void morvi08b::codcasaw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  SessionContext& s = session();
  s.ean = "";
  // TypedArticle gives 0 for a code it does not take, and kNoArticle is shown; otherwise anagr
  // looks the article up with the session code emptied.
  s.codcasa = TypedArticle(codcasaw.Text());
  if (s.codcasa == 0)
    descrw.setText(std::string(kNoArticle));
  else
    anagr();
}

void morvi08b::anagr() {
  SessionContext& s = session();
  db::Database& work = databases().open(s.pathlavoro);
  // A session code whose first five characters are blank counts as none, and codcasa stays as the
  // caller set it; otherwise the article ArticleCodes finds for the code replaces it.
  if (vb::Left(s.ean.str(), 5) != "     ") {
    lookup::ArticleCodes codes(work);
    const std::optional<int32_t> codare = codes.articleOf(s.ean.str());
    if (!codare) {
      descrw.setText(std::string(kNoArticle));
      return;
    }
    s.codcasa = *codare;
  }
  // A zero article code stops here without a message.
  if (s.codcasa == 0) return;
  db::TableRecordset prices = work.openTable("listi01");
  prices.setIndex("primary");
  // The price list row is found by a seek on the primary index of listi01 by article code.
  prices.seek(Value(s.codcasa));
  if (prices.noMatch()) {
    MsgBox(kNoPriceList, vbCritical);
    eanw.SetFocus();
    return;
  }
  descrw.setText(prices.field("desart").toText());
  codcasaw.setText(std::to_string(s.codcasa));
  const Value cofart = prices.field("cofart");
  const Value ivart = prices.field("ivart");
  // VAT is added only when IsVatRate accepts ivart; otherwise the bare cofart is shown.
  costow.setText(vb::Format(lookup::IsVatRate(ivart) ? lookup::WithVat(cofart, ivart) : cofart,
                            lookup::kPriceFormat));
  l_prezzo();
}

// The prices of the code in the code field, the offer only on its days;
// the new price starts as the current one.
void morvi08b::l_prezzo() {
  // Prices come from whatever the code field holds; a text ThirteenDigits refuses leaves the
  // prices empty while the cost stays shown.
  const std::optional<std::string> code = ThirteenDigits(eanw.Text());
  if (!code) return;
  const std::optional<lookup::ListPrice> price =
      lookup::FindListPrice(databases().open(session().pathlavoro), *code);
  if (!price) return;
  // ShowListPrice with today's date gives the offer only on its days; no offer is shown as "0".
  const lookup::PriceTexts texts = lookup::ShowListPrice(*price, Today());
  Prezzow.setText(texts.prezzo);
  mostraPrezzo(texts.prezzo);
  // The new price now comes from the list, not from a margin, so the remembered margin price is
  // dropped.
  price_from_margin_.clear();
  if (texts.costo) costow.setText(*texts.costo);
  offew.setText(texts.offerta.value_or("0"));
  // A margin is shown only when MarginText works one out from the price, cost and offer shown.
  if (auto margin = lookup::MarginText(Prezzow.Text(), costow.Text(), offew.Text(), price->przpub))
    mostraMargine(*margin);
}

void morvi08b::eanw_Click() {
  SessionContext& s = session();
  // A click takes the field's text as the session code and drops the article code, without a
  // lookup.
  s.ean = eanw.Text();
  s.codcasa = 0;
}

// --- The new price ----------------------------------------------------------

// A margin: the new price is the cost with VAT over (1 - margin), also
// while the field still shows the old price.
void morvi08b::margw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  if (margw.Text().empty()) return;
  const std::optional<double> margin = Number(margw.Text());
  // An unreadable or zero margin does nothing. A typed margin out of range is refused next. A
  // shown margin of 100 or more makes prezzoDalMargine fail and is refused here.
  if (!margin || *margin == 0) return;
  if (margineRifiutato()) return;
  if (!prezzoDalMargine()) {
    rifiuta(margw, kMarginZero);
    return;
  }
  nuovopvw.SetFocus();
}

// From 100 up no price comes of a margin.
bool morvi08b::prezzoDalMargine() {
  const std::optional<double> margin = Number(margw.Text());
  // At 100 the division below would be by zero. Example: cost 8,00 and margin 20 give 8 / 0,8 =
  // 10,00; margin -25 gives 8 / 1,25 = 6,40.
  if (!margin || *margin >= 100) return false;
  const double cost = Value(costow.Text()).toDouble();
  const std::string price = vb::Format(Value(cost / (1 - *margin / 100)), lookup::kMarginFormat);
  mostraPrezzo(price);
  // The remembered price lets margineDaSalvare tell that the price was not edited; the margin is
  // shown again, formatted, as the screen's own.
  price_from_margin_ = price;
  mostraMargine(vb::Format(Value(*margin), lookup::kMarginFormat));
  return true;
}

bool morvi08b::margineRifiutato() {
  // A margin the screen itself showed is never refused, whatever its value; only typed text is
  // checked.
  if (margw.Text() == shown_margin_) return false;
  const std::optional<double> margin = Number(margw.Text());
  // Unreadable text passes here and callers check it. Example: 150 or -100 is refused, while 99,9
  // passes.
  if (!margin || (*margin > -100 && *margin < 100)) return false;
  rifiuta(margw, kMarginZero);
  return true;
}

std::string morvi08b::margineDaSalvare(double price) const {
  // An empty margin field saves no margin. The typed margin is kept only while the price is still
  // exactly the one it gave and the margin text is unchanged; otherwise MarginPercent works it out
  // from price and cost.
  if (vb::Trim(margw.Text()).empty()) return "";
  if (!price_from_margin_.empty() && nuovopvw.Text() == price_from_margin_ &&
      margw.Text() == shown_margin_)
    return margw.Text();
  const double cost = Value(costow.Text()).toDouble();
  return lookup::MarginPercent(price, cost, price);
}

void morvi08b::mostraMargine(const std::string& text) {
  // Every margin the screen works out goes through here, so margineRifiutato and Command5_Click
  // can tell it from typing.
  margw.setText(text);
  shown_margin_ = text;
}

void morvi08b::mostraPrezzo(const std::string& text) {
  nuovopvw.setText(text);
  shown_price_ = text;
}

// A price typed without separators is in cents: 1250 is 12,50.
void morvi08b::normalizzaPrezzo() {
  SessionContext& s = session();
  // FormatNewPrice works on the session's nuovoprezzo, and the field takes back its result.
  s.nuovoprezzo = nuovopvw.Text();
  FormatNewPrice(s);
  nuovopvw.setText(s.nuovoprezzo);
}

void morvi08b::nuovopvw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  if (margineRifiutato()) return;
  // An unreadable price empties the field. A readable one is normalised, and it is saved only when
  // it is still above zero afterwards.
  if (!Number(nuovopvw.Text())) {
    nuovopvw.setText("");
    nuovopvw.SetFocus();
    return;
  }
  normalizzaPrezzo();
  if (Number(nuovopvw.Text()).value_or(0) > 0) carica();
}

// "Conferma". A margin typed over the price the screen showed gives the
// new price, as Enter in the margin does.
void morvi08b::Command5_Click() {
  // An unreadable margin, including an empty one, is refused first, so Conferma needs a margin,
  // shown or typed.
  if (!Number(margw.Text())) {
    rifiuta(margw, kMarginZero);
    return;
  }
  if (margineRifiutato()) return;
  // A margin typed while the price is still the one shown gives the new price. A typed price keeps
  // its own value even when the margin changed.
  if (margw.Text() != shown_margin_ && nuovopvw.Text() == shown_price_ &&
      Number(margw.Text()).value_or(0) != 0)
    prezzoDalMargine();
  if (Number(nuovopvw.Text()).value_or(0) == 0) {
    rifiuta(nuovopvw, kNoPrice);
    return;
  }
  normalizzaPrezzo();
  // A zero margin is refused only after the price has been normalised.
  if (Number(margw.Text()).value_or(0) == 0) {
    rifiuta(margw, kMarginZero);
    return;
  }
  carica();
}

void morvi08b::rifiuta(TextBox& field, std::string_view message) {
  MsgBox(message);
  field.setText("");
  field.SetFocus();
}

// Saves the new price for the article of the code field: the price list
// (when a margin is shown) and every code of the article, in one go. A
// refusal clears the screen and writes nothing; an engine error writes
// nothing and leaves the article on the screen for another try.
void morvi08b::carica() {
  SessionContext& s = session();
  const std::string typed = eanw.Text();
  std::optional<std::string> code = typed;
  // The code comes from the field: a variable-price code as typed, else its 13-digit form. A code
  // ThirteenDigits refuses leaves codare unset, and the save is refused as kNoPriceList.
  if (!inventory::IsVariablePriceCode(typed)) code = ThirteenDigits(typed);
  s.ean = code.value_or("");
  const std::optional<double> price = Number(nuovopvw.Text());
  std::optional<std::string_view> refusal;
  // The checks run in order: price readable and above zero, then margin readable, then price at
  // most kHighestPrice (500 passes, 500,01 is refused).
  if (!price || *price <= 0)
    refusal = kBadPrice;
  else if (!Number(margw.Text()))
    refusal = kBadMargin;
  else if (*price > kHighestPrice)
    refusal = kTooHigh;
  db::Database& work = databases().open(s.pathlavoro);
  std::optional<int32_t> codare;
  // Codes are looked up in the working database only when nothing has been refused yet.
  if (!refusal && code) codare = lookup::ArticleCodes(work).articleOf(*code);
  // A code of no article (0) would reprice every code without one.
  if (!refusal && codare.value_or(0) == 0) refusal = kNoPriceList;

  bool saved = false;
  if (refusal) {
    MsgBox(*refusal, vbCritical);
  } else {
    s.codcasa = *codare;
    try {
      // The audit entry names this screen and the article, and ChangePrice receives it by pointer
      // together with nseq_.
      const db::AuditEntry audit = terminal().auditEntry(name(), "PREZZO ARTICOLO", s.codcasa);
      ChangePrice(work, {s.codcasa, *price, margineDaSalvare(*price)}, nseq_, &audit);
      saved = true;
    } catch (const std::exception& error) {
      // The early return skips the clearing below, so the article and s.ean stay on the screen for
      // another try.
      MsgBox(std::string(kNotChanged) + error.what(), vbCritical);
      return;
    }
  }
  svuota();
  codicequibw.setText("");
  // After a refusal the code text stays in the field while the rest is cleared; only a save
  // empties it.
  if (saved) eanw.setText("");
  s.ean = "";
  eanw.SetFocus();
}

// "Annulla", and "Nuovo" of the same group.
void morvi08b::Command13_Click() {
  // Clears the session code, the code field and the article fields, then puts focus back on the
  // code.
  session().ean = "";
  eanw.setText("");
  svuota();
  codicequibw.setText("");
  eanw.SetFocus();
}

// "Uscita".
void morvi08b::Command1_Click() {
  // Clears as Annulla does, then unloads the screen.
  session().ean = "";
  eanw.setText("");
  svuota();
  Unload();
}

void morvi08b::svuota() {
  // The code field and codicequibw are left for callers to clear. The margin and price go through
  // mostra*, so the shown texts become empty too.
  for (TextBox* field : {&descrw, &codcasaw, &Prezzow, &costow, &offew}) field->setText("");
  mostraMargine("");
  mostraPrezzo("");
  price_from_margin_.clear();
}

// --- Focus ----------------------------------------------------------------

void morvi08b::chiaro() {
  // Restores the resting colours: the entry fields get the window background, the margin its own
  // colour and Conferma the active border.
  for (TextBox* field : {&nuovopvw, &eanw, &codcasaw}) field->BackColor = kWindowBackground;
  margw.BackColor = kMarginBack;
  Command5.BackColor = kActiveBorder;
}

void morvi08b::evidenzia(Control& control) {
  // After every colour is reset, only the focused control turns yellow.
  chiaro();
  control.BackColor = kYellow;
}

}  // namespace gw::labels
