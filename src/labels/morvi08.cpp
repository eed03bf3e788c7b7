// Label request screen "morvi08".
#include "labels/morvi08.h"

#include <cmath>
#include <string_view>

#include "core/db/database.h"
#include "core/db/like.h"
#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "labels/code_field.h"
#include "labels/label_marks.h"
#include "lookup/article_lookup.h"
#include "lookup/price_lookup.h"
#include "shared/code_rules.h"

namespace gw::labels {
namespace {

using namespace ui;
using shared::Blank;

constexpr Font kLabelFont{"Arial", 12, true};
constexpr Font kFieldFont{"Arial", 14, true};
constexpr Font kCodeFont{"Arial", 16, true};
constexpr Font kButtonFont{"Arial", 16, true};
constexpr Color kBlue = 0x00FF0000;

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{.name = "morvi08", .caption = "Stampa Frontalini"};

// The save button lies right of the window: only the focus reaches it.
// clang-format off
constexpr ControlSpec kLabel1   {.name = "Label1",    .caption = "Codice Ean",    .left =  120, .top =  180, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kEanw     {.name = "eanw",      .caption = "",              .left = 2280, .top =  120, .width = 6600, .height =  720, .font = kCodeFont, .keyboard = Keyboard::Scan};
constexpr ControlSpec kLabel6   {.name = "Label6",    .caption = "Cod.Art.",      .left =  120, .top =  960, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kCodcasaw {.name = "codcasaw",  .caption = "",              .left = 2280, .top =  960, .width = 2160, .height =  600, .fore = kRed, .font = kFieldFont, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kDescrw   {.name = "descrw",    .caption = "",              .left =  120, .top = 1680, .width = 8760, .height =  720, .fore = kBlue, .font = kFieldFont, .max_length = 35, .keyboard = Keyboard::Text};
constexpr ControlSpec kLabel8   {.name = "Label8",    .caption = "Costo + Iva",   .left =  120, .top = 2520, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kCostow   {.name = "costow",    .caption = "",              .left = 2280, .top = 2520, .width = 2160, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel9   {.name = "Label9",    .caption = "Prezzo Ven.",   .left = 4560, .top = 2520, .width = 2160, .height =  600, .font = kLabelFont};
constexpr ControlSpec kPrezzow  {.name = "Prezzow",   .caption = "",              .left = 6780, .top = 2520, .width = 2100, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel12  {.name = "Label12",   .caption = "Offerta",       .left =  120, .top = 3240, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kOffew    {.name = "offew",     .caption = "",              .left = 2280, .top = 3240, .width = 2160, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel10  {.name = "Label10",   .caption = "Marg.",         .left = 4560, .top = 3240, .width = 2160, .height =  600, .font = kLabelFont};
constexpr ControlSpec kMargw    {.name = "margw",     .caption = "",              .left = 6780, .top = 3240, .width = 2100, .height =  600, .font = kFieldFont, .locked = true};
constexpr ControlSpec kLabel7   {.name = "Label7",    .caption = "Nr.Frontalini", .left =  120, .top = 4110, .width = 2100, .height =  600, .font = kLabelFont};
constexpr ControlSpec kQuanw    {.name = "quanw",     .caption = "",              .left = 2280, .top = 3960, .width = 2160, .height =  900, .font = kCodeFont, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kCommand5 {.name = "Command5",  .caption = "",              .left = 9600, .top = 3960, .width =  600, .height =  600, .back = kActiveBorder};
constexpr ControlSpec kLabel3   {.name = "Label3",    .caption = "Totale",        .left = 4560, .top = 4110, .width = 2160, .height =  600, .font = kLabelFont};
constexpr ControlSpec kTotqw    {.name = "totqw",     .caption = "",              .left = 6780, .top = 3960, .width = 2100, .height =  900, .font = kCodeFont, .align = Align::Center, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kCommand12{.name = "Command12", .caption = "Elimina",       .left =  120, .top = 5280, .width = 4320, .height = 1320, .font = kButtonFont};
constexpr ControlSpec kCommand13{.name = "Command13", .caption = "Annulla",       .left = 4560, .top = 5280, .width = 4320, .height = 1320, .font = kButtonFont, .cancel = true};
constexpr ControlSpec kCommand1 {.name = "Command1",  .caption = "",              .left =  120, .top = 6840, .width = 8760, .height = 1320, .font = kButtonFont, .picture = Picture::Exit};
// clang-format on

constexpr int kEnter = 13;
// From this number of labels up, what landed in quanw is a scanned code.
constexpr double kMostLabels = 999999;
// The first seven characters of the zero-padded code are used as the search pattern for an
// in-store code.
constexpr size_t kInStorePrefix = 7;

constexpr std::string_view kNoArchive = "ATTENZIONE !!!. Non è stato selezionato l'archivio dati";
constexpr std::string_view kNoArticle = "???? Articolo non esiste ...";
constexpr std::string_view kAlreadyMarked = "ATTENZIONE !!!! Prodotto gia caricato ...";
constexpr std::string_view kNoPriceList = "ATTENZIONE !!!! Articolo inesistente ...";
constexpr std::string_view kWrongQuantity = "ATTENZIONE ! Inserire la Q.tà corretta";

}  // namespace

morvi08::morvi08(Terminal& terminal)
    : EntryScreen(terminal, kForm),
      Label1(*this, kLabel1),
      eanw(*this, kEanw),
      Label6(*this, kLabel6),
      codcasaw(*this, kCodcasaw),
      descrw(*this, kDescrw),
      Label8(*this, kLabel8),
      costow(*this, kCostow),
      Label9(*this, kLabel9),
      Prezzow(*this, kPrezzow),
      Label12(*this, kLabel12),
      offew(*this, kOffew),
      Label10(*this, kLabel10),
      margw(*this, kMargw),
      Label7(*this, kLabel7),
      quanw(*this, kQuanw),
      Command5(*this, kCommand5),
      Label3(*this, kLabel3),
      totqw(*this, kTotqw),
      Command12(*this, kCommand12),
      Command13(*this, kCommand13),
      Command1(*this, kCommand1),
      Data2(terminal.databases()) {
  // Each control listed in highlightAmong calls evidenzia when it gets the focus; highlightAmong
  // pairs each of these controls with a background colour.
  eanw.GotFocus = [this] { evidenzia(eanw); };
  eanw.KeyPress = [this](int& key) { eanw_KeyPress(key); };
  eanw.Click = [this] { eanw_Click(); };
  codcasaw.GotFocus = [this] { evidenzia(codcasaw); };
  codcasaw.KeyPress = [this](int& key) { codcasaw_KeyPress(key); };
  quanw.GotFocus = [this] { evidenzia(quanw); };
  quanw.KeyPress = [this](int& key) { quanw_KeyPress(key); };
  // A click empties the quantity, so a new number can be keyed without deleting the old one.
  quanw.Click = [this] { quanw.setText(""); };
  // Double-clicking the sale price opens the price change screen "morvi08b".
  Prezzow.DblClick = [this] { Show("morvi08b"); };
  Command5.GotFocus = [this] { evidenzia(Command5); };
  Command5.Click = [this] { Command5_Click(); };
  Command12.Click = [this] { svuota(); };
  Command13.Click = [this] { svuota(); };
  Command1.Click = [this] { Command1_Click(); };
  highlightAmong({{&quanw, kWindowBackground},
                  {&eanw, kWindowBackground},
                  {&codcasaw, kWindowBackground},
                  {&Command5, kActiveBorder}});
}

void morvi08::Form_Load() {
  SessionContext& s = session();
  // The session is reset to price list "01", no article and the current year before anything is
  // shown.
  s.codlis = "01";
  s.codcasa = 0;
  s.anno = CurrentYear();
  eanw.setText("");
  // Without a data archive the load stops after the message, so it sets no sequence, shows no
  // total and does no lookup.
  if (s.pathdati.empty()) {
    MsgBox(kNoArchive, vbInformation);
    return;
  }
  // The session's label sequence starts from the table's highest number. An empty codean keeps the
  // value the session already had.
  if (std::optional<int16_t> highest = HighestLabelSequence(databases().open(s.pathlavoro)))
    s.taglia = *highest;
  caltot();
  // A code left in the session by another screen is looked up as soon as the screen opens.
  if (!Blank(s.ean.str())) anagr();
  // The code field as the load left it counts as already looked up, so codiceCorrente does not
  // repeat the search.
  letto_ = eanw.Text();
}

// --- Finding the article --------------------------------------------------

// A scan marks the article at once for one label.
void morvi08::eanw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter || eanw.Text().empty()) return;
  // After a successful lookup anagr has already put a non-zero quantity in quanw, so in practice
  // this tests the lookup. The quantity is then forced to "1": a 5 keyed in earlier becomes 1.
  if (cercaCodice() && Value(quanw.Text()).toDouble() != 0) {
    quanw.setText("1");
    carica();
  }
  // The code field is emptied and letto_ is brought in line whether the scan was marked or not. A
  // not-found message stays in descrw.
  eanw.SetFocus();
  eanw.setText("");
  letto_ = eanw.Text();
}

bool morvi08::cercaCodice() {
  SessionContext& s = session();
  // Everything from the previous article is cleared first, so a failed lookup shows no leftover
  // description or prices.
  s.ean = "";
  s.codcasa = 0;
  trovato_ = false;
  codcasaw.setText("");
  svuotaArticolo();
  // For example, a typed "8001234" becomes "0000008001234". Any non-digit ends the lookup with the
  // not-found text.
  const std::optional<std::string> code = ThirteenDigits(eanw.Text());
  if (!code) {
    descrw.setText(std::string(kNoArticle));
    return false;
  }
  s.ean = *code;
  // An in-store code: the article of the first code that holds the same
  // first seven characters, once zero-padded, anywhere in it.
  if (lookup::IsInStoreCode(eanw.Text())) {
    Data2.DatabaseName = s.pathlavoro;
    Data2.RecordSource = {"SELECT * FROM codean WHERE eanare like ? ESCAPE '\\'",
                          {Value(db::ContainsPattern(vb::Left(s.ean.str(), kInStorePrefix)))}};
    Data2.Refresh();
    const db::QueryRecordset& codes = Data2.Recordset();
    if (!codes.eof()) {
      const Value codare = codes.field("codare");
      // A Null codare counts as 0, which sends anagr on to the seek by code.
      s.codcasa = codare.isNull() ? 0 : vb::CLng(codare);
    }
  }
  anagr();
  return trovato_;
}

void morvi08::codcasaw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  SessionContext& s = session();
  s.ean = "";
  // Text that is not a whole number that a Long holds gives 0 here and shows the not-found text.
  s.codcasa = TypedArticle(codcasaw.Text());
  trovato_ = false;
  svuotaArticolo();
  if (s.codcasa == 0) {
    descrw.setText(std::string(kNoArticle));
  } else {
    // The code field names the article looked up, so that its prices are
    // shown and its own codes are the ones marked.
    lookup::ArticleCodes codes(databases().open(s.pathlavoro));
    // When the article has no code the field is left empty. anagr then goes straight to the
    // price-list row, and l_prezzo shows no list price.
    eanw.setText(codes.eanOf(s.codcasa).value_or(""));
    s.ean = eanw.Text();
    anagr();
  }
  // The focus moves to the quantity whether or not the article was found.
  quanw.SetFocus();
  letto_ = eanw.Text();
}

void morvi08::anagr() {
  SessionContext& s = session();
  trovato_ = false;
  if (!Blank(s.ean.str())) eanw.setText(s.ean.str());
  db::Database& work = databases().open(s.pathlavoro);
  // The seek by code runs only when no article is known yet. An article already set by the
  // in-store search or by codcasaw skips it.
  if (!Blank(s.ean.str()) && s.codcasa == 0) {
    db::TableRecordset code = work.openTable("codean");
    code.setIndex("keyean");
    code.seek(Value(s.ean.str()));
    if (code.noMatch()) {
      descrw.setText(std::string(kNoArticle));
      return;
    }
    const Value codare = code.field("codare");
    s.codcasa = codare.isNull() ? 0 : vb::CLng(codare);
    // This is only a warning. Confirming afterwards marks the article again and takes new sequence
    // numbers.
    if (code.field("sta_eti").toText() == "S") MsgBox(kAlreadyMarked, vbInformation);
  }
  // A code row whose codare is Null ends the lookup silently, with trovato_ still false.
  if (s.codcasa == 0) return;
  db::TableRecordset prices = work.openTable("listi01");
  prices.setIndex("primary");
  prices.seek(Value(s.codcasa));
  // With no price-list row, trovato_ stays false, so carica marks nothing for this article.
  if (prices.noMatch()) {
    MsgBox(kNoPriceList, vbCritical);
    eanw.SetFocus();
    return;
  }
  // An empty or zero quantity becomes 1, while a quantity keyed beforehand is kept.
  if (Value(quanw.Text()).toDouble() == 0) quanw.setText("1");
  descrw.setText(prices.field("desart").toText());
  codcasaw.setText(std::to_string(s.codcasa));
  const Value cofart = prices.field("cofart");
  const Value ivart = prices.field("ivart");
  // The cost is shown with VAT added only when ivart is a VAT rate; otherwise cofart is shown as
  // stored.
  costow.setText(vb::Format(lookup::IsVatRate(ivart) ? lookup::WithVat(cofart, ivart) : cofart,
                            lookup::kPriceFormat));
  // trovato_ is set before l_prezzo, so a code with no list price still counts as found and can be
  // marked.
  trovato_ = true;
  l_prezzo();
  quanw.SetFocus();
}

// The prices of the code shown, without the offer's days: an offer price
// that is set is shown, and counts for the cost and the margin unless it
// is 0.
void morvi08::l_prezzo() {
  // A code field that is empty or starts with five blanks skips the list-price lookup. The cost
  // from listi01 stays on screen.
  if (vb::Left(eanw.Text(), 5) == "     " || eanw.Text().empty()) return;
  db::Database& work = databases().open(session().pathlavoro);
  const std::optional<lookup::ListPrice> price = lookup::FindListPrice(work, eanw.Text());
  if (!price) return;
  const lookup::PriceTexts texts = lookup::ShowListPrice(*price, std::nullopt);
  Prezzow.setText(texts.prezzo);
  if (texts.costo) costow.setText(*texts.costo);
  if (!price->przsal.isNull()) offew.setText(vb::Format(price->przsal, lookup::kPriceFormat));
  // When there is no offer the field shows "0", so MarginText always receives some offer text.
  if (offew.Text().empty()) offew.setText("0");
  if (auto margin = lookup::MarginText(Prezzow.Text(), costow.Text(), offew.Text(), price->przpub))
    margw.setText(*margin);
}

void morvi08::eanw_Click() {
  SessionContext& s = session();
  // A click takes the field's text as the session code and forgets the article. It changes neither
  // trovato_ nor letto_, which is why codiceCorrente can still see a change.
  s.ean = eanw.Text();
  s.codcasa = 0;
}

// --- Marking --------------------------------------------------------------

std::optional<double> morvi08::etichette(std::optional<double> limit) const {
  double labels = 0;
  // The quantity is rejected when it is not a number, is NaN or infinite, or is 0 or negative.
  if (!vb::TryCDbl(quanw.Text(), labels) || !std::isfinite(labels) || labels <= 0) return {};
  // For example, a 13-digit code scanned into quanw is at least 999999 and is refused when the
  // limit is given.
  if (limit && labels >= *limit) return {};
  return labels;
}

void morvi08::rifiutaQuantita() {
  MsgBox(kWrongQuantity);
  quanw.setText("");
  quanw.SetFocus();
}

bool morvi08::codiceCorrente() {
  // If the field has not changed since the last lookup, that lookup's result is reused, for
  // example after a scan followed by Enter in quanw.
  if (eanw.Text() == letto_) return trovato_;
  trovato_ = false;
  // A blank code does no lookup and leaves letto_ as it was.
  if (Blank(eanw.Text())) return false;
  const bool found = cercaCodice();
  letto_ = eanw.Text();
  return found;
}

void morvi08::quanw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  // An empty quantity becomes "0", which etichette refuses, so the wrong-quantity message appears.
  if (quanw.Text().empty()) quanw.setText("0");
  if (!etichette(kMostLabels)) {
    rifiutaQuantita();
    return;
  }
  // The result is not needed here, because carica checks trovato_ itself.
  codiceCorrente();
  carica();
}

// The save button: no upper bound.
void morvi08::Command5_Click() {
  if (quanw.Text().empty()) quanw.setText("0");
  if (!etichette(std::nullopt)) {
    rifiutaQuantita();
    return;
  }
  codiceCorrente();
  carica();
}

// Only an article the lookup showed is marked: an unknown code or an
// article without its price-list row marks nothing.
void morvi08::carica() {
  SessionContext& s = session();
  // The code is taken from the field as it now stands.
  s.ean = eanw.Text();
  if (!Blank(s.ean.str()) && trovato_) {
    // The quantity is parsed again here without a limit, because both the scan path and the keyed
    // quantity reach this point.
    if (std::optional<double> labels = etichette(std::nullopt)) {
      const db::AuditEntry audit = terminal().auditEntry(name(), "RICHIESTA ETICHETTE", s.codcasa);
      // MarkArticle moves s.taglia on to the last sequence number it gave.
      MarkArticle(databases().open(s.pathlavoro), s.codcasa, s.ean.str(), *labels, s.taglia,
                  &audit);
    }
  }
  // The total is refreshed and the fields are emptied whether a mark was made or not.
  caltot();
  for (TextBox* field : {&eanw, &quanw, &descrw, &codcasaw, &Prezzow, &costow, &margw, &offew})
    field->setText("");
  eanw.SetFocus();
  s.ean = "";
  trovato_ = false;
  // An emptied field as letto_ makes the next code typed count as a new one.
  letto_ = eanw.Text();
}

void morvi08::caltot() {
  // The total is the sum of neti over the rows requested for printing, in every article of codean.
  totqw.setText(vb::NumberText(RequestedLabels(databases().open(session().pathlavoro))));
}

void morvi08::svuotaArticolo() {
  // Only the fields that describe an article are emptied; the code, article number and quantity
  // are kept.
  for (TextBox* field : {&descrw, &costow, &Prezzow, &offew, &margw}) field->setText("");
}

// "Elimina" and "Annulla": the screen is cleared, no mark is touched.
void morvi08::svuota() {
  session().ean = "";
  for (TextBox* field : {&eanw, &quanw, &descrw, &codcasaw, &Prezzow, &margw, &costow, &offew})
    field->setText("");
  eanw.SetFocus();
  // Clearing trovato_ together with letto_ means a code left in the field is looked up afresh
  // before any mark.
  trovato_ = false;
  letto_ = eanw.Text();
}

// Exit.
void morvi08::Command1_Click() {
  // The session code is cleared on exit, so a later screen does not pick up this article.
  session().ean = "";
  Unload();
}

}  // namespace gw::labels
