// Supplier-order confirmation "cnfordf".
#include "supplier/cnfordf.h"

#include "core/db/numbering.h"
#include "core/session/fixed_text.h"
#include "core/session/session_context.h"
#include "core/vb/vb.h"
#include "shared/code_rules.h"

namespace gw::supplier {
namespace {

using namespace ui;
using shared::PriceListArticle;
using shared::WorkingRow;
using shared::WorkTables;

constexpr Font kLabelFont{"Arial", 10, true};
constexpr Font kFieldFont{"Arial", 12, true};
constexpr Color kGreen = 0x00008000;
constexpr Color kBlue = 0x00FF0000;

// --- Layout ---------------------------------------------------------------
// clang-format off
constexpr shared::WorkConfirmationLayout kLayout{
    .form = {.name = "cnfordf", .caption = "Conferma Ordine ", .width = 3915, .height = 3720, .full_screen = false},
    .Label1 =       {.name = "Label1",       .caption = "Anno",                  .left =  120, .top =  105, .width = 1695, .height = 285, .font = kLabelFont},
    .annow =        {.name = "annow",        .caption = "",                      .left = 1920, .top =   60, .width = 1095, .height = 375, .font = kFieldFont, .max_length = 4, .align = Align::Center, .keyboard = Keyboard::Numeric},
    .Label10 =      {.name = "Label10",      .caption = "Data Ordine",           .left =  120, .top =  525, .width = 1695, .height = 285, .font = kLabelFont},
    .datorw =       {.name = "datorw",       .caption = "",                      .left = 1920, .top =  480, .width = 1695, .height = 375, .font = kFieldFont, .max_length = 10, .align = Align::Center, .keyboard = Keyboard::Text},
    .Check1 =       {.name = "Check1",       .caption = "Ultimo ordine",         .left =  120, .top =  900, .width = 1695, .height = 375, .fore = kGreen, .font = kLabelFont},
    .numulw =       {.name = "numulw",       .caption = "",                      .left = 1920, .top =  900, .width = 1095, .height = 375, .fore = kGreen, .font = kFieldFont, .locked = true, .max_length = 5, .align = Align::Center},
    .Check2 =       {.name = "Check2",       .caption = "Primo Libero",          .left =  120, .top = 1320, .width = 1695, .height = 375, .fore = kBlue, .font = kLabelFont},
    .numerow =      {.name = "numerow",      .caption = "",                      .left = 1920, .top = 1320, .width = 1095, .height = 375, .fore = kBlue, .font = kFieldFont, .locked = true, .max_length = 5, .align = Align::Center},
    .ProgressBar1 = {.name = "ProgressBar1", .caption = "",                      .left =  120, .top = 1770, .width = 3615, .height = 255},
    .Command1 =     {.name = "Command1",     .caption = "Confermi nuovo Ordine", .left =  120, .top = 2100, .width = 3615, .height = 615, .font = kLabelFont},
    .Command2 =     {.name = "Command2",     .caption = "Aggiunge a Ordine",     .left =  120, .top = 2790, .width = 2535, .height = 615, .font = kLabelFont},
    .Annulla =      {.name = "Annulla",      .caption = "",                      .left = 2760, .top = 2790, .width =  975, .height = 615, .back = 0x008080FF, .cancel = true, .tooltip = "Uscita", .picture = Picture::Exit},
};
// clang-format on

constexpr shared::WorkConfirmationParams kParams{
    .work_table = "ordine",
    .header_table = "testao",
    .line_table = "ordini",
    .no_date = " Attenzione !!     Devi Inserire la data dell' Ordine ",
    .no_number_new = " Attenzione !!     Devi Inserire il numero dell' Ordine ",
    .no_number_append = " Attenzione !!     Devi Inserire il numero dell' Ordine ",
    .no_lines = " Attenzione !! Non esisteno articoli inseriti ",
    .no_new_mode = " Attenzione !!     Scegli Primo Libero per creare l'Ordine ",
    .no_target =
        " Attenzione !!     L'Ordine a cui aggiungere gli articoli non esiste o è di un altro "
        "fornitore ",
    .not_confirmed = " Attenzione !!     Ordine non confermato, nessun dato è stato modificato: ",
    .done_new = "Ordine Fornitore creato con successo ",
    .done_append = "",
    .document = "ORDINE FORNITORE",
};

// The numbering series that intestazione puts in the session and records as used, once per new
// order header.
constexpr std::string_view kSeries = "OF";

// Text goes through a FixedText of the given width. Order lines use this for descrizione at 35 and
// desgru at 20.
std::string Fixed(std::string_view text, size_t width) {
  FixedText fixed(width);
  fixed = text;
  return fixed.str();
}

}  // namespace

// Without a price-list article the line gets unit "00", package size, cost and VAT all 0, and the
// missing-article text. Its quantity and total therefore come out 0.
SupplierOrderLine BuildSupplierOrderLine(const WorkingRow& row, const PriceListArticle* article) {
  SupplierOrderLine line;
  line.articoli = row.codcasa;
  line.unitam = article ? article->umart : "00";
  line.imballo = article ? article->imbart : 0;
  line.costo = article ? article->przart : 0;
  // Quantity counts single pieces: package size times packages. For example, imballo 6 and colli 4
  // give quantita 24.
  line.quantita = line.imballo * row.colli;
  line.descrizione = article ? Fixed(article->desart, 35) : shared::MissingArticleText();
  line.iva = article ? article->ivart : 0;
  line.desgru = article ? Fixed(article->desgru, 20) : "";
  line.eanrig = shared::OrderLineEan(row.eanrig);
  // The total repeats the same product times cost. Continuing the example, with costo 1.5 that is
  // 24 × 1.5 = 36.
  line.totrig = line.imballo * row.colli * line.costo;
  return line;
}

cnfordf::cnfordf(Terminal& terminal) : WorkConfirmation(terminal, kLayout, kParams) {}

// The first free number over the orders of the year, of every supplier.
void cnfordf::numerazione() {
  SessionContext& s = session();
  Data1.DatabaseName = s.pathdati;
  // Orders are ordered by Numero within the year, whatever their supplier. The last row therefore
  // holds the highest number.
  Data1.RecordSource = {"SELECT [Anno],[Numero] FROM testao WHERE Anno = ? ORDER BY Numero",
                        {Value(s.anno)}};
  Data1.Refresh();
  db::QueryRecordset& orders = Data1.Recordset();
  int32_t numero = 1;
  if (!orders.eof()) {
    orders.moveLast();
    // The next number is one past the highest. For example, orders 1, 2 and 5 give numerow 6 and
    // numulw 5. With no order in the year, numerow is 1 and numulw 0.
    numero = vb::CLng(Value(orders.field("Numero").toDouble())) + 1;
  }
  numerow.setText(std::to_string(numero));
  s.numero = numero;
  numulw.setText(std::to_string(numero - 1));
  ProgressBar1.Visible = false;
  // The screen starts in new-order mode: "Primo Libero" is ticked, the create button shows and the
  // append button is hidden.
  Check2.setValue(1);
  Command1.Visible = true;
  Command2.Visible = false;
}

// Lines are appended only to an order of the supplier whose lines they are.
bool cnfordf::destinazione(db::Database& store, int32_t numero) {
  const SessionContext& s = session();
  db::QueryRecordset order(store, "SELECT codfor FROM testao WHERE anno = ? and numero = ?",
                           {Value(s.anno), Value(numero)});
  // This returns false both when the year has no order of that number and when the order's codfor
  // differs from the session supplier.
  return !order.eof() && order.field("codfor").toDouble() == s.codfor;
}

// The header gets the session user, year, supplier (description cut to 35 characters) and price
// list, plus the entered date and today as dataco. Once it is written, the number is recorded as
// used in series "OF" for the year.
void cnfordf::intestazione(db::Database& store, int32_t numero) {
  SessionContext& s = session();
  db::TableRecordset testao = store.openTable("testao");
  testao.addNew();
  testao.set("codutente", Value(s.codutente));
  testao.set("anno", Value(s.anno));
  testao.set("numero", Value(numero));
  testao.set("dataor", Value(datorw.Text()));
  testao.set("dscfornitore", Value(vb::Left(s.desfor.str(), 35)));
  testao.set("codfor", Value(s.codfor));
  testao.set("codlis", Value(s.codlis.str()));
  testao.set("fl1ts", Value(" "));
  testao.set("fl3ts", Value("N"));
  testao.set("fl2ts", Value("O"));
  testao.set("dataco", Value(Today()));
  testao.set("tipodoc", Value("ORDFOR"));
  testao.update();
  s.numeratore = kSeries;
  db::RecordNumberUsed(store, s.codutente, kSeries, s.anno, numero);
}

// Appending, a line of an EAN already in the order takes the packages.
void cnfordf::riga(db::Database& store, WorkTables& tables, Mode mode, const WorkingRow& row,
                   const PriceListArticle* article, int32_t numero, int counter) {
  const SessionContext& s = session();
  const SupplierOrderLine line = BuildSupplierOrderLine(row, article);
  // The EAN set is checked first. Only an EAN it may hold costs a query on "ordini". In new-order
  // mode no lookup happens, so each working row becomes its own line.
  if (mode == Mode::Append && tables.eans.mayHold(line.eanrig)) {
    db::QueryRecordset same(store,
                            "SELECT * FROM ordini WHERE bannoc = ? and bnumer = ? and eanrig = ?",
                            {Value(s.anno), Value(numero), Value(line.eanrig)});
    if (!same.eof()) {
      // Merging adds this row's pieces to the stored quantity and writes the same figure into
      // colli. The total is recomputed with this row's cost. For example, 24 stored plus 12 new
      // gives 36, and at cost 1.5 a total of 54.
      const double quantita = same.field("quantita").toDouble() + line.quantita;
      same.edit();
      same.set("quantita", Value(quantita));
      same.set("colli", Value(quantita));
      same.set("totrig", Value(quantita * line.costo));
      same.update();
      return;
    }
  }
  db::TableRecordset& ordini = tables.lines;
  ordini.addNew();
  ordini.set("codutente", Value(s.codutente));
  ordini.set("bannoc", Value(s.anno));
  ordini.set("bnumer", Value(numero));
  // The line counter comes from the caller. Merged rows write no line, so they take no counter of
  // their own here.
  ordini.set("bns", Value(counter));
  ordini.set("bdator", Value(Today()));
  ordini.set("articoli", Value(line.articoli));
  ordini.set("unitam", Value(line.unitam));
  ordini.set("imballo", Value(line.imballo));
  ordini.set("costob", Value(line.costo));
  ordini.set("costof", Value(line.costo));
  ordini.set("quantita", Value(line.quantita));
  // The received quantity and packages start at 0. As in a merged line, colli holds the piece
  // count rather than the package count.
  ordini.set("quanci", Value(0));
  ordini.set("collic", Value(0));
  ordini.set("colli", Value(line.quantita));
  ordini.set("descrizione", Value(line.descrizione));
  ordini.set("iva", Value(line.iva));
  ordini.set("desgru", Value(line.desgru));
  ordini.set("eanrig", Value(line.eanrig));
  ordini.set("tipmov", Value("AR"));
  ordini.set("totrig", Value(line.totrig));
  ordini.update();
  // The EAN joins the set, so a later row of the same EAN in append mode is looked up in "ordini".
  tables.eans.add(Value(line.eanrig));
}

}  // namespace gw::supplier
