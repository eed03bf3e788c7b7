// The entry screens of the supplier's working lines.
#include "shared/work_entry.h"

#include <limits>
#include <string>

#include "core/db/database.h"
#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "lookup/article_lookup.h"
#include "lookup/price_lookup.h"
#include "shared/code_rules.h"

namespace gw::shared {
namespace {

// The character code Enter sends to KeyPress.
constexpr int kEnter = 13;
// The key code of the down arrow in KeyDown.
constexpr int kDown = 40;
// A scanner sends at most this many characters that count.
constexpr size_t kScanLength = 26;
constexpr size_t kEanLength = 13;
// Quantities from this one up are refused by Enter in the quantity box.
constexpr double kMostByEnter = 999999;
// The largest number CLng takes; a code above it reads as no code.
constexpr double kLargestCode = std::numeric_limits<int32_t>::max();

constexpr std::string_view kNoDatabase = "ATTENZIONE !!!. Non è stato selezionato l'archivio dati";
constexpr std::string_view kNoArticle = "???? Articolo non esiste ...";
constexpr std::string_view kMissingArticle = "ATTENZIONE !!!! Articolo inesistente ...";
constexpr std::string_view kWrongQuantity = "ATTENZIONE ! Inserire la Q.tà corretta";
constexpr std::string_view kWrongLine = "ATTENZIONE ! Codice o Q.tà inserite non corrette";

// The first five characters hold a code (a blank code reads as blanks).
bool HasCode(std::string_view ean) {
  // Only the first five characters count, so "12" followed by blanks has a code, while five blanks
  // followed by digits has none.
  return !Blank(vb::Left(ean, 5));
}

// A quantity the clerk typed that can be stored; nullopt otherwise.
std::optional<double> TypedQuantity(std::string_view text) {
  // Either decimal separator is read; a number the store cannot hold is refused just like text
  // that is no number.
  const std::optional<double> quantity = ReadQuantity(text);
  if (!quantity || !vb::IsStorableQuantity(*quantity)) return std::nullopt;
  return quantity;
}

// An article code from its digits; 0 when they are no code.
int32_t ArticleCode(std::string_view digits) {
  // A number above kLargestCode gives 0 rather than overflowing CLng.
  const std::optional<double> number = lookup::CodeNumber(digits);
  if (!number || *number > kLargestCode) return 0;
  return vb::CLng(Value(*number));
}

// Text that is no number counts as 0 among the margin's inputs.
double ShownNumber(const ui::TextBox& box) {
  double number = 0;
  return vb::TryCDbl(box.Text(), number) ? number : 0;
}

}  // namespace

WorkEntry::WorkEntry(ui::Terminal& terminal, const WorkEntryLayout& layout,
                     const WorkEntryParams& params)
    : EntryScreen(terminal, layout.form),
      Label1(*this, layout.Label1),
      eanw(*this, layout.eanw),
      Label2(*this, layout.Label2),
      codcasaw(*this, layout.codcasaw),
      Label3(*this, layout.Label3),
      statow(*this, layout.statow),
      descrw(*this, layout.descrw),
      Label4(*this, layout.Label4),
      imballow(*this, layout.imballow),
      Label5(*this, layout.Label5),
      dtorprw(*this, layout.dtorprw),
      Label6(*this, layout.Label6),
      cimpw(*this, layout.cimpw),
      Label7(*this, layout.Label7),
      costow(*this, layout.costow),
      Label8(*this, layout.Label8),
      Prezzow(*this, layout.Prezzow),
      Label9(*this, layout.Label9),
      margw(*this, layout.margw),
      Label10(*this, layout.Label10),
      offew(*this, layout.offew),
      Label11(*this, layout.Label11),
      totqw(*this, layout.totqw),
      Label12(*this, layout.Label12),
      qinvw(*this, layout.qinvw),
      Label13(*this, layout.Label13),
      quanw(*this, layout.quanw),
      Command13(*this, layout.Command13),
      Command1(*this, layout.Command1),
      ordine(terminal.databases()),
      params_(params) {
  // The text is selected when the box gets focus, so a scan replaces the previous code at once.
  eanw.GotFocus = [this] {
    evidenzia(eanw);
    eanw.selectAll();
  };
  eanw.KeyPress = [this](int& key) { eanw_KeyPress(key); };
  eanw.KeyDown = [this](int& key, int) { eanw_KeyDown(key); };
  eanw.Click = [this] { eanw_Click(); };
  codcasaw.GotFocus = [this] { evidenzia(codcasaw); };
  codcasaw.KeyPress = [this](int& key) { codcasaw_KeyPress(key); };
  quanw.GotFocus = [this] { evidenzia(quanw); };
  // Clicking the quantity box empties it for the next typed quantity.
  quanw.Click = [this] { quanw.setText(""); };
  quanw.KeyPress = [this](int& key) { quanw_KeyPress(key); };
  Command13.Click = [this] { Command13_Click(); };
  Command1.Click = [this] { Command1_Click(); };
  // The save button joins later through setSaveButton, since it is known only then.
  highlightAmong({{&eanw, ui::kWindowBackground},
                  {&codcasaw, ui::kWindowBackground},
                  {&quanw, ui::kWindowBackground}});
}

// The button joins the highlight with the button face as its resting colour.
void WorkEntry::setSaveButton(ui::Button& button) {
  alsoHighlight({&button, ui::kButtonFace});
  button.GotFocus = [this, &button] { evidenzia(button); };
}

void WorkEntry::Form_Load() {
  SessionContext& s = session();
  // codlis is emptied first; the check below gives it "01" when it is blank.
  s.codlis = "";
  s.codcasa = 0;
  s.anno = CurrentYear();
  eanw.setText("");
  if (s.pathdati.empty()) {
    // Without a database nothing is looked up or totalled; the year and the cleared fields stay
    // set.
    MsgBox(kNoDatabase, ui::vbInformation);
    return;
  }
  if (Blank(s.codlis.str())) s.codlis = "01";
  // The total is computed before the lookup, so it shows even when anagr stops early.
  caltot();
  // A line chosen on the list arrives as SessionContext ean.
  anagr();
}

// --- Finding the article --------------------------------------------------

// A scan: the code without blanks, short codes padded with zeros to 13; the
// line is recorded at once with the quantity in the box.
void WorkEntry::eanw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter || eanw.Text().empty()) return;
  SessionContext& s = session();
  // Only the first 26 characters count, and every blank among them is dropped, not just those at
  // the ends.
  const std::string code = vb::Replace(vb::Left(eanw.Text(), kScanLength), " ", "");
  if (!code.empty()) {
    const size_t length = vb::Len(code);
    // Example: "12345" has 5 characters and becomes "0000000012345"; 13 or more characters keep
    // their first 13 unchanged.
    s.ean = length > 12 ? vb::Left(code, kEanLength) : std::string(kEanLength - length, '0') + code;
    anagr();
    const std::optional<double> quantity = TypedQuantity(quanw.Text());
    // anagr has run either way; the line is recorded only with a nonzero quantity already in the
    // box and a code in the first five characters.
    if (quantity && *quantity != 0 && HasCode(s.ean.str())) carica(*quantity);
  }
  // The box is emptied and refocused for the next scan, even after a refused quantity.
  eanw.setText("");
  eanw.SetFocus();
}

void WorkEntry::codcasaw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  SessionContext& s = session();
  // The EAN is dropped so that anagr looks the article up by the internal code alone. Text that is
  // no code gives 0, and nothing is found.
  s.ean = "";
  s.codcasa = ArticleCode(codcasaw.Text());
  anagr();
  quanw.SetFocus();
}

// Down arrow: the next working line after the code in the box.
void WorkEntry::eanw_KeyDown(int& key_code) {
  if (key_code != kDown) return;
  SessionContext& s = session();
  s.ean = eanw.Text();
  // The code in the box is replaced by the one DownArrowCode gives for the working table; the
  // article is shown only when that result has a code.
  s.ean = lookup::DownArrowCode(ordine, s.pathdati, params_.table, s.ean.str());
  // Cleared so that anagr goes by the EAN and not by an article shown before.
  s.codcasa = 0;
  if (HasCode(s.ean.str())) {
    anagr();
    quanw.SetFocus();
  }
}

void WorkEntry::eanw_Click() {
  SessionContext& s = session();
  // A click only takes the box's text as the current code; nothing is looked up until Enter or the
  // down arrow.
  s.ean = eanw.Text();
  s.codcasa = 0;
}

// Each lookup starts from empty article fields, so that a line never takes
// the description of the article shown before.
void WorkEntry::anagr() {
  SessionContext& s = session();
  db::Database& store = databases().open(s.pathdati);
  const std::string ean = s.ean.str();
  svuota();
  article_.reset();
  // carica refuses a line unless there was a code or an article number to look for here.
  looked_up_ = !Blank(ean) || s.codcasa != 0;
  // The box shows the code without trailing blanks, and l_prezzo reads it from there.
  eanw.setText(vb::RTrim(ean));

  if (!Blank(ean)) {
    // When the code already has a working line, qinvw shows the quantity saved there.
    db::TableRecordset lines = store.openTable(params_.table);
    lines.setIndex("ean");
    lines.seek(Value(ean));
    if (!lines.noMatch() && !lines.field("colli").isNull())
      qinvw.setText(lines.field("colli").toText());
  }

  db::TableRecordset listi01 = store.openTable("listi01");
  listi01.setIndex("primary");
  if (HasCode(ean)) {
    lookup::ArticleCodes codes(store);
    // A known EAN sets the article, which may be 0, and the lookup goes on below with it.
    if (const std::optional<int32_t> codare = codes.articleOf(ean)) {
      s.codcasa = *codare;
      statow.setText("");
    } else {
      // A code the store does not know: its characters 4 to 12 may be the
      // internal code.
      s.codcasa = ArticleCode(vb::Mid(ean, 4, 9));
      listi01.seek(Value(s.codcasa));
      if (listi01.noMatch()) {
        descrw.setText(std::string(kNoArticle));
        return;
      }
    }
  }

  // Reached by a known EAN, by an internal code taken from an unknown EAN, or through codcasaw
  // with no EAN.
  if (s.codcasa != 0) {
    listi01.seek(Value(s.codcasa));
    if (listi01.noMatch()) {
      MsgBox(kMissingArticle, ui::vbCritical);
      eanw.SetFocus();
      return;
    }
    // The fields are kept as read, Nulls included, for carica to write.
    article_ = Article{listi01.field("desart"), listi01.field("imbart"), listi01.field("przart"),
                       listi01.field("przpub"), listi01.field("umart"),  listi01.field("ivart"),
                       listi01.field("desgru")};
    const std::optional<double> quantity = TypedQuantity(quanw.Text());
    // An empty, unreadable or zero quantity becomes 1; a typed one is kept.
    if (!quantity || *quantity == 0) quanw.setText("1");
    descrw.setText(article_->desart.toText());
    codcasaw.setText(std::to_string(s.codcasa));
    imballow.setText(article_->imbart.toText());
    costow.setText(vb::Format(article_->przart, lookup::kPriceFormat));
  }
  // Reached unless an earlier step stopped; l_prezzo looks the price up again by the code now in
  // eanw.
  l_prezzo();
}

// The sale price and the margin over it, by the code in eanw; no VAT, no
// offer.
void WorkEntry::l_prezzo() {
  const std::string code = eanw.Text();
  // Only a code that articleOf knows and that names a nonzero article gets a price.
  if (!HasCode(code)) return;
  db::Database& store = databases().open(session().pathdati);
  lookup::ArticleCodes codes(store);
  const std::optional<int32_t> codare = codes.articleOf(code);
  if (!codare || *codare == 0) return;
  db::TableRecordset listi01 = store.openTable("listi01");
  listi01.setIndex("primary");
  listi01.seek(Value(*codare));
  if (listi01.noMatch()) return;
  const Value przpub = listi01.field("przpub");
  Prezzow.setText(vb::Format(przpub, lookup::kPriceFormat));
  // The margin is computed from the price and cost read back from their boxes, with przpub as the
  // base. A Null or zero przpub leaves the margin empty, as svuota left it.
  if (vb::IsNumeric(przpub) && vb::CDbl(przpub) != 0)
    margw.setText(
        lookup::MarginPercent(ShownNumber(Prezzow), ShownNumber(costow), vb::CDbl(przpub)));
}

// --- The line -------------------------------------------------------------

void WorkEntry::quanw_KeyPress(int& key_ascii) {
  if (key_ascii != kEnter) return;
  // An empty box reads as "0" and is refused with the rest.
  if (quanw.Text().empty()) quanw.setText("0");
  const std::optional<double> quantity = TypedQuantity(quanw.Text());
  // Example: "12,5" is taken, while "0", "999999" and anything larger are refused. The save button
  // has no such upper limit.
  if (!quantity || *quantity == 0 || *quantity >= kMostByEnter) {
    rifiutaQuantita();
    return;
  }
  carica(*quantity);
}

void WorkEntry::salva() {
  const std::optional<double> quantity = TypedQuantity(quanw.Text());
  if (!quantity || *quantity == 0) {
    rifiutaQuantita();
    return;
  }
  carica(*quantity);
}

// The box is emptied and focused so the clerk types the quantity again; the article shown stays.
void WorkEntry::rifiutaQuantita() {
  MsgBox(kWrongQuantity);
  quanw.setText("");
  quanw.SetFocus();
}

// One working line per EAN: saving an EAN again replaces its quantity. An
// article found by its internal code is recorded under its first EAN, or
// under the code written with 13 digits when it has none, so that no two
// articles share a line.
void WorkEntry::carica(double quantity) {
  SessionContext& s = session();
  // With needs_description, a line without a description or without a lookup gets a message, and
  // the screen is then cleared as after a save, with nothing written.
  if (params_.needs_description && (Blank(descrw.Text()) || !looked_up_)) {
    MsgBox(kMissingArticle, ui::vbCritical);
  } else if (!looked_up_) {
    // Without needs_description, a line with nothing looked up keeps the screen as it is for a new
    // quantity.
    MsgBox(kWrongLine);
    quanw.setText("");
    quanw.SetFocus();
    return;
  } else {
    db::Database& store = databases().open(s.pathdati);
    lookup::ArticleCodes codes(store);
    if (HasCode(s.ean.str())) {
      // A known EAN sets the article again, replacing the number anagr left.
      if (const std::optional<int32_t> codare = codes.articleOf(s.ean.str())) s.codcasa = *codare;
    }
    // Example: article 42 with no EAN in codean is recorded under Ean13(42), its number written
    // with 13 digits.
    if (Blank(s.ean.str())) s.ean = codes.eanOf(s.codcasa).value_or(lookup::Ean13(s.codcasa));

    db::TableRecordset lines = store.openTable(params_.table);
    lines.setIndex("ean");
    // The line is found by its EAN through the "ean" index. A new line gets the article and the
    // code; an existing one keeps the article it was made with.
    lines.seek(Value(s.ean.str()));
    if (lines.noMatch()) {
      lines.addNew();
      lines.set("codcasa", Value(s.codcasa));
      lines.set("eanrig", Value(s.ean.str()));
    } else {
      lines.edit();
    }
    const Article none;
    const Article& article = article_ ? *article_ : none;
    const Value imbart = article.imbart;
    lines.set("descrizione", Value(descrw.Text()));
    lines.set("unitam", article.umart);
    lines.set("prezzo", article.przart);
    lines.set("colli", Value(quantity));
    // The units are the packages times the package size, so imbart 6 and 3 packages give 18; a
    // Null size leaves the units Null.
    lines.set("quantita", imbart.isNull() ? Value() : Value(imbart.toDouble() * quantity));
    lines.set("imballo", imbart);
    // A VAT that is no number is stored as Null.
    lines.set("iva", vb::IsNumeric(article.ivart) ? Value(vb::CInt(article.ivart)) : Value());
    // The supplier's name is cut to 35 characters and the group, below, to 20.
    lines.set("desfor", Value(vb::Left(s.desfor.str(), 35)));
    lines.set("codfor", Value(s.codfor));
    lines.set("desgru",
              article.desgru.isNull() ? Value() : Value(vb::Left(article.desgru.toText(), 20)));
    lines.update();
    // eanw is emptied only here; a refused line leaves the code in it.
    eanw.setText("");
  }
  svuota();
  cimpw.setText("");
  offew.setText("");
  // The next line starts with quantity 1 and nothing looked up.
  quanw.setText("1");
  article_.reset();
  looked_up_ = false;
  eanw.SetFocus();
  // The total is recounted from the table after each line.
  caltot();
}

// The packages of every working line.
void WorkEntry::caltot() {
  // The box shows 0 first, replaced once the sum is done.
  totqw.setText("0");
  ordine.DatabaseName = session().pathdati;
  ordine.RecordSource = {"SELECT * FROM " + std::string(params_.table), {}};
  ordine.Refresh();
  // The sum runs over every row of the refreshed ordine link.
  double total = 0;
  for (db::QueryRecordset& lines = ordine.Recordset(); !lines.eof(); lines.moveNext())
    total += lines.field("colli").toDouble();
  totqw.setText(vb::NumberText(total));
}

void WorkEntry::elimina() {
  SessionContext& s = session();
  // The line is sought by the box's text as it stands, with no padding, so it matches a code
  // written as it was saved, such as the 13 characters eanw shows after anagr.
  s.ean = eanw.Text();
  db::TableRecordset lines = databases().open(s.pathdati).openTable(params_.table);
  lines.setIndex("ean");
  lines.seek(Value(s.ean.str()));
  if (!lines.noMatch()) lines.remove();
  // qinvw, statow and the price boxes keep what they showed.
  for (ui::TextBox* field : {&eanw, &quanw, &descrw, &codcasaw, &imballow, &cimpw})
    field->setText("");
  article_.reset();
  looked_up_ = false;
  caltot();
  eanw.SetFocus();
}

void WorkEntry::Command13_Click() {
  // Screens whose params leave cancel_clears off get no effect from this button.
  if (!params_.cancel_clears) return;
  session().ean = "";
  // Every field but totqw is emptied, the quantity too.
  for (ui::TextBox* field : {&eanw, &codcasaw, &statow, &descrw, &imballow, &dtorprw, &cimpw,
                             &costow, &Prezzow, &margw, &offew, &qinvw, &quanw})
    field->setText("");
  article_.reset();
  looked_up_ = false;
  eanw.SetFocus();
}

void WorkEntry::Command1_Click() {
  // The code is dropped so that a later Form_Load does not run anagr on it as a chosen line.
  session().ean = "";
  Unload();
}

void WorkEntry::svuota() {
  // The code, quantity, offer, order date and total stay as they were.
  for (ui::TextBox* field :
       {&descrw, &codcasaw, &imballow, &qinvw, &costow, &Prezzow, &margw, &statow})
    field->setText("");
}

}  // namespace gw::shared
