// Order confirmation "cnford".
#include "orders/cnford.h"

#include "core/db/database.h"
#include "core/db/numbering.h"
#include "core/session/fixed_text.h"
#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "shared/code_rules.h"

namespace gw::orders {
namespace {

using namespace ui;

constexpr Font kLabelFont{"Arial", 14, true};
constexpr Font kFieldFont{"Arial", 16, true};
// The colors are written as 0x00BBGGRR, so this is green and the next one is blue.
constexpr Color kGreen = 0x00008000;
constexpr Color kBlue = 0x00FF0000;

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{.name = "cnford", .caption = "Conferma Ordine "};

// clang-format off
constexpr ControlSpec kLabel1      {.name = "Label1",       .caption = "Anno",         .left =  240, .top =  360, .width = 3000, .height = 480, .font = kLabelFont};
constexpr ControlSpec kAnnow       {.name = "annow",        .caption = "",             .left = 3480, .top =  240, .width = 2160, .height = 720, .font = kFieldFont, .max_length = 4, .align = Align::Center, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kLabel10     {.name = "Label10",      .caption = "Data Ordine",  .left =  240, .top = 1320, .width = 3000, .height = 480, .font = kLabelFont};
constexpr ControlSpec kDatorw      {.name = "datorw",       .caption = "",             .left = 3480, .top = 1200, .width = 3600, .height = 720, .font = kFieldFont, .max_length = 10, .align = Align::Center, .keyboard = Keyboard::Text};
constexpr ControlSpec kCheck1      {.name = "Check1",       .caption = "Aggiunta",     .left =  240, .top = 2280, .width = 3000, .height = 720, .fore = kGreen, .font = kLabelFont};
// The number fields are locked; Form_Load fills them. Their colors match the check box of their
// mode: green for appending, blue for a new order.
constexpr ControlSpec kNumulw      {.name = "numulw",       .caption = "",             .left = 3480, .top = 2280, .width = 2160, .height = 720, .fore = kGreen, .font = kFieldFont, .locked = true, .max_length = 5, .align = Align::Center};
constexpr ControlSpec kCheck2      {.name = "Check2",       .caption = "Nuovo Ordine", .left =  240, .top = 3240, .width = 3000, .height = 720, .fore = kBlue, .font = kLabelFont};
constexpr ControlSpec kNumerow     {.name = "numerow",      .caption = "",             .left = 3480, .top = 3240, .width = 2160, .height = 720, .fore = kBlue, .font = kFieldFont, .locked = true, .max_length = 5, .align = Align::Center};
constexpr ControlSpec kProgressBar1{.name = "ProgressBar1", .caption = "",             .left =  240, .top = 4200, .width = 8520, .height = 480};
// clang-format on
// Lies under Command1 and is seen once Command1 is hidden.
// clang-format off
constexpr ControlSpec kLabel2  {.name = "Label2",   .caption = "L'Ordine è stato creato", .left = 240, .top = 4920, .width = 8520, .height = 1800, .fore = kRed, .font = kFieldFont, .align = Align::Center};
constexpr ControlSpec kCommand1{.name = "Command1", .caption = "Confermi Nuovo Ordine",   .left = 240, .top = 4920, .width = 8520, .height = 1800, .font = kFieldFont};
constexpr ControlSpec kCommand2{.name = "Command2", .caption = "Aggiunge a Ordine",       .left = 240, .top = 6960, .width = 8520, .height = 1800, .font = kFieldFont};
constexpr ControlSpec kAnnulla {.name = "Annulla",  .caption = "Uscita",                  .left = 240, .top = 9000, .width = 8520, .height = 1800, .font = kFieldFont, .cancel = true};
// clang-format on

constexpr std::string_view kNoDate = " Attenzione !!     Devi Inserire la data dell' Ordine ";
constexpr std::string_view kNoNumber = " Attenzione !!     Devi Inserire il numero dell' Ordine ";
constexpr std::string_view kNoLines = " Attenzione !! Non esisteno articoli inseriti ";
constexpr std::string_view kNotNewOrder =
    " Attenzione !!     Scegli Nuovo Ordine per creare l'Ordine ";
constexpr std::string_view kNoOrder =
    " Attenzione !!     L'Ordine a cui aggiungere gli articoli non esiste ";
constexpr std::string_view kNotConfirmed =
    " Attenzione !!     Ordine non confermato, nessun dato è stato modificato: ";

constexpr shared::ConfirmationLayout kLayout{.form = kForm,
                                             .Label1 = kLabel1,
                                             .annow = kAnnow,
                                             .Label10 = kLabel10,
                                             .datorw = kDatorw,
                                             .Check1 = kCheck1,
                                             .numulw = kNumulw,
                                             .Check2 = kCheck2,
                                             .numerow = kNumerow,
                                             .ProgressBar1 = kProgressBar1,
                                             .Label2 = &kLabel2,
                                             .Command1 = kCommand1,
                                             .Command2 = kCommand2,
                                             .Annulla = kAnnulla};
// The same text serves a missing number whether the order is new or appended to.
constexpr shared::ConfirmationMessages kMessages{.no_date = kNoDate,
                                                 .no_number_new = kNoNumber,
                                                 .no_number_append = kNoNumber,
                                                 .no_new_mode = kNotNewOrder};

// The rows are sorted by number, so the last row holds the year's highest order.
constexpr std::string_view kYearOrders =
    "SELECT [Anno],[Numero] FROM testa WHERE Anno = ? ORDER BY Numero";
constexpr std::string_view kOrderHeader =
    "SELECT [Anno],[Numero] FROM testa WHERE Anno = ? and Numero = ?";
// The rows are sorted by bns, so the last row holds the order's highest line number.
constexpr std::string_view kOrderLines =
    "SELECT * FROM movimenti WHERE bannoc = ? and bnumer = ? ORDER by [bannoc],[bnumer],[bns]";
// This counts every department's rows, not only the chosen department's.
constexpr std::string_view kWorkingRows = "SELECT count(*) AS righe FROM ordine";
constexpr std::string_view kDepartmentRows = "SELECT * FROM ordine WHERE tipord = ?";
// A line of the order with this code gets the new quantity added to it instead of a second line.
constexpr std::string_view kOrderLineOfEan =
    "SELECT * FROM movimenti WHERE bannoc = ? and bnumer = ? and eanrig = ?";

// The text is fitted to the width through FixedText: 35 for descriptions and 20 for groups.
std::string Fixed(std::string_view text, size_t width) {
  FixedText fixed(width);
  fixed = text;
  return fixed.str();
}

// A Null becomes 0 rather than being passed to the conversion.
int16_t IntegerOf(const Value& v) {
  return v.isNull() ? 0 : vb::CInt(v);
}

int32_t LongOf(const Value& v) {
  return v.isNull() ? 0 : vb::CLng(v);
}

bool IsCarton(std::string_view unit) {
  // Trailing spaces are ignored, so "CT " counts as a carton, but " CT" does not.
  return vb::RTrim(unit) == "CT";
}

WorkingLine ReadWorkingLine(const db::Recordset& ordine) {
  WorkingLine row;
  row.eanrig = ordine.field("eanrig").toText();
  row.codcasa = LongOf(ordine.field("codcasa"));
  row.descrizione = ordine.field("descrizione").toText();
  row.unitam = ordine.field("unitam").toText();
  row.imballo = ordine.field("imballo").toDouble();
  row.iva = IntegerOf(ordine.field("Iva"));
  row.desgru = ordine.field("desgru").toText();
  row.colli = ordine.field("colli").toDouble();
  return row;
}

ArticleData ReadArticle(const db::Recordset& articolo) {
  ArticleData article;
  article.desart = articolo.field("desart").toText();
  article.imbart = articolo.field("imbart").toDouble();
  article.przart = articolo.field("przart").toDouble();
  article.ivart = IntegerOf(articolo.field("Ivart"));
  article.umart = articolo.field("umart").toText();
  article.desgru = articolo.field("desgru").toText();
  return article;
}

}  // namespace

// For a new order in cartons, 3 cartons of 12 at 2.50 give colli 36 and totrig 90. In any other
// unit, colli is 3 and totrig 7.50. When appending, colli is always imballo × quantity.
OrderLine BuildOrderLine(ConfirmMode mode, const WorkingLine& row, int32_t code,
                         const ArticleData* article) {
  OrderLine line;
  line.eanrig = shared::OrderLineEan(row.eanrig);
  line.quantita = row.colli;
  // Without an article, the price is 0 in both modes.
  line.prezzo = article ? article->przart : 0;
  if (mode == ConfirmMode::NewOrder) {
    // For a new order with no article found, the line keeps the working row's own data under
    // article 0.
    line.articoli = article ? code : 0;
    line.unitam = row.unitam;
    line.imballo = article ? article->imbart : row.imballo;
    line.descrizione = Fixed(article ? article->desart : row.descrizione, 35);
    line.iva = article ? article->ivart : row.iva;
    line.desgru = Fixed(article ? article->desgru : row.desgru, 20);
    const bool carton = IsCarton(line.unitam);
    line.colli = carton ? line.quantita * line.imballo : line.quantita;
    line.totrig = line.prezzo * line.quantita * (carton ? line.imballo : 1);
  } else {
    // When appending, the line keeps the code even without an article. Its imballo is then 0, so
    // colli and totrig come out 0.
    line.articoli = code;
    line.unitam = article ? article->umart : "00";
    line.imballo = article ? article->imbart : 0;
    line.descrizione = Fixed(article ? article->desart : "Articolo non Trovato !!!!!!!", 35);
    line.iva = article ? article->ivart : 0;
    line.desgru = article ? article->desgru : "";
    line.colli = line.imballo * line.quantita;
    line.totrig = line.imballo * line.quantita * line.prezzo;
  }
  return line;
}

// The tables a confirmation writes, open on the store database.
struct cnford::Tables {
  // All four tables are opened inside the same transaction as the transfer.
  db::TableRecordset articolo, codean, testa, movimenti;
  // Appending: the codes the order's lines hold.
  shared::DocumentEans eans;
};

cnford::cnford(Terminal& terminal)
    : ConfirmationScreen(terminal, kLayout, kMessages), Data2(terminal.databases()) {}

void cnford::Form_Load() {
  SessionContext& s = session();
  datorw.setText(vb::DateText(Today()));

  Data1.DatabaseName = s.pathdati;
  Data1.RecordSource = {"SELECT * FROM clienti where codcliente = 1", {}};
  Data1.Refresh();
  // With no customer 1, the load stops here. The year, the numbers and the buttons are left as
  // they were.
  if (Data1.Recordset().eof()) return;
  s.dsccliente = Data1.Recordset().field("dsccliente").toText();

  s.anno = CurrentYear();
  annow.setText(std::to_string(s.anno));

  Data1.RecordSource = {std::string(kYearOrders), {Value(s.anno)}};
  Data1.Refresh();
  db::QueryRecordset& orders = Data1.Recordset();
  if (!orders.eof()) {
    // For example, a year whose highest order is 41 shows 42 as the new number and 41 as the order
    // to append to.
    orders.moveLast();
    Value last = orders.field("Numero");
    if (!last.isNull()) numerow.setText(std::to_string(LongOf(last) + 1));
  }
  // When the year has no order, or its number is Null, the new number is 1 and the append number
  // is 0.
  if (numerow.Text().empty()) numerow.setText("1");
  s.numero = NumberIn(numerow);
  numulw.setText(std::to_string(s.numero - 1));

  ProgressBar1.Visible = false;
  // The new-order mode starts checked.
  Check2.setValue(1);
  Command1.Visible = true;
  Command2.Visible = true;
}

// The transaction is over before any message is shown: a clerk slow to
// answer never holds the other terminals back.
void cnford::confirm(Mode chosen) {
  const ConfirmMode mode =
      chosen == Mode::NewDocument ? ConfirmMode::NewOrder : ConfirmMode::AddToOrder;
  SessionContext& s = session();
  // transfer hides Command1 as it starts, so its previous state is put back if an error is thrown.
  const bool command1_shown = Command1.Visible;
  // transfer works on a copy. The session takes the number only once the order is confirmed.
  int32_t numero = s.numero;
  Outcome outcome;
  try {
    outcome = transfer(mode, numero);
  } catch (const std::exception& error) {
    Command1.Visible = command1_shown;
    ProgressBar1.Visible = false;
    MsgBox(std::string(kNotConfirmed) + error.what(), vbCritical);
    return;
  }
  switch (outcome) {
    // Both cases return before any row is written or any progress is shown, so the buttons stay as
    // they were.
    case Outcome::NoLines:
      MsgBox(kNoLines);
      return;
    case Outcome::NoOrder:
      MsgBox(kNoOrder);
      return;
    case Outcome::Confirmed:
      break;
  }
  // For example, the screen showed 42 and another terminal has taken it. The order is created as
  // 43, and 43 is shown.
  if (mode == ConfirmMode::NewOrder && numero != s.numero) {
    s.numero = numero;
    numerow.setText(std::to_string(numero));
  }
  // Hiding Command1 uncovers Label2. Command2 stays after a new order, so lines can still be
  // appended.
  Command1.Visible = false;
  if (mode == ConfirmMode::AddToOrder) Command2.Visible = false;
  ProgressBar1.Visible = false;
}

cnford::Outcome cnford::transfer(ConfirmMode mode, int32_t& numero) {
  SessionContext& s = session();
  // The tables written here and the working table are on pathdati2. The header and line queries
  // through Data1 and Data2 use pathdati.
  db::Database& store = databases().open(s.pathdati2);
  db::Transaction transaction(store);
  Tables tables{store.openTable("articolo"),
                store.openTable("codean"),
                store.openTable("testa"),
                store.openTable("movimenti"),
                {}};
  tables.articolo.setIndex("primary");
  tables.codean.setIndex("keyean");

  // When appending, the highest line number becomes the counter's start, and every code already in
  // the order is noted for merging.
  if (mode == ConfirmMode::AddToOrder) {
    Data2.DatabaseName = s.pathdati;
    Data2.RecordSource = {std::string(kOrderLines), {Value(s.anno), Value(numero)}};
    Data2.Refresh();
    db::QueryRecordset& lines = Data2.Recordset();
    if (!lines.eof()) {
      lines.moveLast();
      s.bns = IntegerOf(lines.field("bns"));
    }
    for (lines.moveFirst(); !lines.eof(); lines.moveNext()) tables.eans.add(lines.field("eanrig"));
    // The existing lines are read before the order's header is checked. A missing header still
    // returns before anything is written.
    if (!orderExists(numero)) return Outcome::NoOrder;
  }

  // Every working row counts for the progress; only the department's rows
  // with a quantity make lines, and without one nothing is written. The
  // department's rows come in the order they were entered.
  db::QueryRecordset all(store, std::string(kWorkingRows), {});
  const int64_t rows = all.field("righe").integer();
  db::QueryRecordset ordine(store, std::string(kDepartmentRows), {Value(s.tipord.str())});
  int lines = 0;
  // Only rows with a quantity count as lines.
  for (; !ordine.eof(); ordine.moveNext())
    if (ordine.field("colli").toDouble() != 0) ++lines;
  if (lines == 0) return Outcome::NoLines;

  if (mode == ConfirmMode::NewOrder) {
    // The number is settled before the header is written with it.
    numero = freeNumber(numero);
    addHeader(tables, numero);
  }
  readAhead(tables, ordine);

  startProgress(rows);
  Command1.Visible = false;
  int counter = mode == ConfirmMode::NewOrder ? 0 : s.bns;
  for (ordine.moveFirst(); !ordine.eof(); ordine.moveNext()) {
    advanceProgress();
    WorkingLine row = ReadWorkingLine(ordine);
    // The counter advances before each line with a quantity, even when that line is merged into an
    // existing one.
    if (row.colli != 0) addLine(mode, tables, row, numero, ++counter);
    // Every row of the department is removed, including rows with no quantity, so the working
    // table empties for it.
    ordine.remove();
  }
  // The audit entry is written inside the transaction, before the commit.
  terminal().audit(store, name(), "ORDINE " + vb::Trim(s.tipord.str()), numero);
  transaction.commit();
  return Outcome::Confirmed;
}

// The codes and articles that the lines look up, read in a few queries
// rather than two for each line.
void cnford::readAhead(Tables& tables, db::QueryRecordset& ordine) {
  std::vector<Value> eans;
  for (ordine.moveFirst(); !ordine.eof(); ordine.moveNext())
    if (ordine.field("colli").toDouble() != 0) eans.push_back(ordine.field("eanrig"));
  tables.codean.readAhead(eans);
  std::vector<Value> codes;
  for (ordine.moveFirst(); !ordine.eof(); ordine.moveNext()) {
    if (ordine.field("colli").toDouble() == 0) continue;
    const WorkingLine row = ReadWorkingLine(ordine);
    tables.codean.seek(Value(row.eanrig));
    // A code that is not in codean falls back to the row's codcasa, the same rule addLine uses.
    codes.push_back(tables.codean.noMatch() ? Value(row.codcasa) : tables.codean.field("codare"));
  }
  tables.articolo.readAhead(codes);
}

bool cnford::orderExists(int32_t numero) {
  Data1.DatabaseName = session().pathdati;
  Data1.RecordSource = {std::string(kOrderHeader), {Value(session().anno), Value(numero)}};
  Data1.Refresh();
  return !Data1.Recordset().eof();
}

// The number shown when the screen opened, or, when another terminal has
// used it since, the next free number of the year.
int32_t cnford::freeNumber(int32_t numero) {
  return db::FreeDocumentNumber(databases().open(session().pathdati), "testa", session().anno,
                                numero);
}

void cnford::addHeader(Tables& tables, int32_t numero) {
  const SessionContext& s = session();
  db::TableRecordset& testa = tables.testa;
  testa.addNew();
  testa.set("anno", Value(s.anno));
  testa.set("numero", Value(numero));
  // The order date is stored as the text typed in datorw.
  testa.set("dataor", Value(datorw.Text()));
  testa.set("dsccliente", Value(s.dsccliente.str()));
  testa.set("cliente", Value(s.codcliente));
  testa.set("codlis", Value(s.codlis.str()));
  testa.set("fl3ts", Value("I"));
  testa.update();
}

void cnford::addLine(ConfirmMode mode, Tables& tables, const WorkingLine& row, int32_t numero,
                     int counter) {
  const SessionContext& s = session();
  const DateTime today = Today();

  tables.codean.seek(Value(row.eanrig));
  const int32_t code =
      tables.codean.noMatch() ? row.codcasa : LongOf(tables.codean.field("codare"));
  tables.articolo.seek(Value(code));
  ArticleData article;
  const bool found = !tables.articolo.noMatch();
  // A found article records the quantity and the date of its last order.
  if (found) {
    article = ReadArticle(tables.articolo);
    tables.articolo.edit();
    tables.articolo.set("colliuo", Value(row.colli));
    tables.articolo.set("datauo", Value(today));
    tables.articolo.update();
  }
  const OrderLine line = BuildOrderLine(mode, row, code, found ? &article : nullptr);

  // Only a code the set may hold costs a query. Codes written earlier in this same run are in the
  // set as well.
  if (mode == ConfirmMode::AddToOrder && tables.eans.mayHold(line.eanrig)) {
    Data2.DatabaseName = s.pathdati;
    Data2.RecordSource = {std::string(kOrderLineOfEan),
                          {Value(s.anno), Value(numero), Value(line.eanrig)}};
    Data2.Refresh();
    db::QueryRecordset& same = Data2.Recordset();
    if (!same.eof()) {
      // For example, an existing quantity of 4 plus 2 at imballo 6 and price 1.50 gives quantity
      // 6, colli 36 and totrig 54, using the current article's imballo and price.
      const double quantita = same.field("quantita").toDouble() + row.colli;
      const double colli = line.imballo * quantita;
      same.edit();
      same.set("quantita", Value(quantita));
      same.set("colli", Value(colli));
      same.set("totrig", Value(line.prezzo * colli));
      same.update();
      return;
    }
  }

  db::TableRecordset& movimenti = tables.movimenti;
  movimenti.addNew();
  movimenti.set("bannoc", Value(s.anno));
  movimenti.set("bnumer", Value(numero));
  movimenti.set("bns", Value(counter));
  // Each line is dated with today, not the order date typed on the screen.
  movimenti.set("bdator", Value(today));
  movimenti.set("articoli", Value(line.articoli));
  movimenti.set("unitam", Value(line.unitam));
  movimenti.set("imballo", Value(line.imballo));
  movimenti.set("prezzo", Value(line.prezzo));
  movimenti.set("quantita", Value(line.quantita));
  movimenti.set("colli", Value(line.colli));
  movimenti.set("descrizione", Value(line.descrizione));
  movimenti.set("iva", Value(line.iva));
  movimenti.set("desgru", Value(line.desgru));
  movimenti.set("eanrig", Value(line.eanrig));
  movimenti.set("totrig", Value(line.totrig));
  movimenti.update();
  // The new code is noted so that a later row with the same code, when appending, merges into this
  // line.
  tables.eans.add(Value(line.eanrig));
}

}  // namespace gw::orders
