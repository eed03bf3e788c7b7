// Return confirmation "cnfordr".
#include "returns/cnfordr.h"

#include "core/db/numbering.h"
#include "core/session/fixed_text.h"
#include "core/session/session_context.h"
#include "core/vb/vb.h"
#include "shared/code_rules.h"

namespace gw::returns {
namespace {

using namespace ui;
using shared::PriceListArticle;
using shared::WorkingRow;
using shared::WorkTables;

// The label font is 10 point and the field font 12 point, both bold, so the entry fields read
// larger than their captions.
constexpr Font kLabelFont{"Arial", 10, true};
constexpr Font kFieldFont{"Arial", 12, true};
// Green colours the "Ultimo Numero" check box and field, and blue colours the "Primo Libero" pair,
// so each number matches its caption.
constexpr Color kGreen = 0x00008000;
constexpr Color kBlue = 0x00FF0000;

// --- Layout ---------------------------------------------------------------
// clang-format off
constexpr shared::WorkConfirmationLayout kLayout{
    .form = {.name = "cnfordr", .caption = "Conferma Resi", .width = 3915, .height = 3720, .full_screen = false},
    .Label1 =       {.name = "Label1",       .caption = "Anno",                .left =  120, .top =  105, .width = 1695, .height = 285, .font = kLabelFont},
    .annow =        {.name = "annow",        .caption = "",                    .left = 1920, .top =   60, .width = 1095, .height = 375, .font = kFieldFont, .max_length = 4, .align = Align::Center, .keyboard = Keyboard::Numeric},
    .Label10 =      {.name = "Label10",      .caption = "Data Resi",           .left =  120, .top =  525, .width = 1695, .height = 285, .font = kLabelFont},
    .datorw =       {.name = "datorw",       .caption = "",                    .left = 1920, .top =  480, .width = 1695, .height = 375, .font = kFieldFont, .max_length = 10, .align = Align::Center, .keyboard = Keyboard::Text},
    .Check1 =       {.name = "Check1",       .caption = "Ultimo Numero",       .left =  120, .top =  900, .width = 1695, .height = 375, .fore = kGreen, .font = kLabelFont},
    .numulw =       {.name = "numulw",       .caption = "",                    .left = 1920, .top =  900, .width = 1095, .height = 375, .fore = kGreen, .font = kFieldFont, .locked = true, .max_length = 5, .align = Align::Center},
    .Check2 =       {.name = "Check2",       .caption = "Primo Libero",        .left =  120, .top = 1320, .width = 1695, .height = 375, .fore = kBlue, .font = kLabelFont},
    .numerow =      {.name = "numerow",      .caption = "",                    .left = 1920, .top = 1320, .width = 1095, .height = 375, .fore = kBlue, .font = kFieldFont, .locked = true, .max_length = 5, .align = Align::Center},
    .ProgressBar1 = {.name = "ProgressBar1", .caption = "",                    .left =  120, .top = 1770, .width = 3615, .height = 255},
    .Command1 =     {.name = "Command1",     .caption = "Confermi nuovo Resi", .left =  120, .top = 2100, .width = 3615, .height = 615, .font = kLabelFont},
    .Command2 =     {.name = "Command2",     .caption = "Aggiunge a Ultimo",   .left =  120, .top = 2790, .width = 2535, .height = 615, .font = kLabelFont},
    .Annulla =      {.name = "Annulla",      .caption = "",                    .left = 2760, .top = 2790, .width =  975, .height = 615, .back = 0x008080FF, .cancel = true, .tooltip = "Uscita", .picture = Picture::Exit},
};
// clang-format on

constexpr shared::WorkConfirmationParams kParams{
    .work_table = "resi",
    .header_table = "reste",
    .line_table = "resmo",
    .no_date = " Attenzione !!     Devi Inserire la data del reso ",
    .no_number_new = " Attenzione !!     Devi Inserire il numero dell' resi ",
    .no_number_append = " Attenzione !!     Devi Inserire il numero del reso ",
    .no_lines = " Attenzione !! Non esisteno articoli inseriti ",
    .no_new_mode = " Attenzione !!     Scegli Primo Libero per creare il Reso ",
    .no_target =
        " Attenzione !!     Il Reso a cui aggiungere gli articoli non esiste, è già registrato o è "
        "di un altro fornitore ",
    .not_confirmed = " Attenzione !!     Reso non confermato, nessun dato è stato modificato: ",
    .done_new = "DDT - Reso Fornitore creato con successo ",
    .done_append = " Attenzione !! DDT Reso Fornitore creato con successo ",
    .document = "RESO FORNITORE",
};

// This is the "coddoc" that pronto looks up in "tipodoc". The row's "numeratore" becomes the
// series that the header, the lines and the number booking are written under.
constexpr std::string_view kDocumentType = "DDTRESFOR";
constexpr std::string_view kNoDocumentType =
    "Attenzione!   manca il tipo documento -DDTRESFOR- Vedi tabella TIPODOC";

// Passes `text` through a FixedText of `width` characters. BuildReturnLine uses it to fit the
// article description to 35 characters and the group description to 20.
std::string Fixed(std::string_view text, size_t width) {
  FixedText fixed(width);
  fixed = text;
  return fixed.str();
}

// A stock figure, Null counting as 0.
double Figure(const db::Recordset& rs, std::string_view field) {
  // Every stock figure that scarico reads goes through here, so an empty figure adds nothing to
  // the sums.
  return rs.field(field).toDouble();
}

}  // namespace

// Without a price list article, the packing and the cost are 0, so the quantity and the total are
// 0 too. The unit becomes "00" and the description becomes the missing-article text. With an
// article of packing 6 and cost 1.5, 3 packages give quantity 18 and total 27.
ReturnLine BuildReturnLine(const WorkingRow& row, const PriceListArticle* article) {
  ReturnLine line;
  line.articoli = row.codcasa;
  line.unitam = article ? article->umart : "00";
  line.imballo = article ? article->imbart : 0;
  line.costo = article ? article->cofart : 0;
  line.colli = row.colli;
  line.quantita = line.imballo * row.colli;
  line.descrizione = article ? Fixed(article->desart, 35) : shared::MissingArticleText();
  line.iva = article ? article->ivart : 0;
  line.desgru = article ? Fixed(article->desgru, 20) : "";
  // The EAN is padded to 13 characters here. readAhead pads the codean keys the same way, and
  // riga's duplicate query uses this value, so both lookups compare equal forms.
  line.eanrig = shared::OrderLineEan(row.eanrig);
  line.totrig = line.imballo * row.colli * line.costo;
  return line;
}

// WorkConfirmation gets the layout and the params and calls the hooks below, which fill in what a
// return note writes.
cnfordr::cnfordr(Terminal& terminal) : WorkConfirmation(terminal, kLayout, kParams) {}

// A note of the year not yet registered takes the supplier's returns; else
// a new note gets the first free number of the year over every supplier.
void cnfordr::numerazione() {
  // The supplier's notes of the year that are not yet "R" decide the mode. They come sorted by
  // number, so the last row holds the highest.
  SessionContext& s = session();
  Data1.DatabaseName = s.pathdati;
  Data1.RecordSource = {
      "SELECT [Anno],[Numero] FROM reste WHERE Anno = ? and cliente = ? and regis <> 'R' ORDER "
      "BY Numero",
      {Value(s.anno), Value(s.codfor)}};
  Data1.Refresh();
  db::QueryRecordset& open = Data1.Recordset();
  // No open note means new-note mode. If the year's highest number is 41, numerow shows 42 and
  // numulw shows 41. A year with no notes gives 1 and 0.
  if (open.eof()) {
    Data1.RecordSource = {"SELECT [Anno],[Numero] FROM reste WHERE Anno = ?  ORDER BY Numero",
                          {Value(s.anno)}};
    Data1.Refresh();
    db::QueryRecordset& notes = Data1.Recordset();
    int32_t numero = 1;
    if (!notes.eof()) {
      notes.moveLast();
      numero = vb::CLng(Value(notes.field("Numero").toDouble())) + 1;
    }
    numerow.setText(std::to_string(numero));
    // The session keeps the new number along with what the screen shows.
    s.numero = numero;
    numulw.setText(std::to_string(numero - 1));
    // "Primo Libero" is ticked and only "Confermi nuovo Resi" is offered, so a new note is the
    // only choice in this mode.
    Check2.setValue(1);
    Command1.Visible = true;
    Command2.Visible = false;
  } else {
    // In append mode the open note with the highest number is the target. Only "Aggiunge a Ultimo"
    // stays visible. numerow gets the next number but is hidden, and so is its check box.
    open.moveLast();
    const int32_t numero = vb::CLng(Value(open.field("Numero").toDouble()));
    numulw.setText(std::to_string(numero));
    numerow.setText(std::to_string(numero + 1));
    Command1.Visible = false;
    Command2.Visible = true;
    Check1.setValue(1);
    numerow.Visible = false;
    Check2.Visible = false;
  }
  // The progress bar is hidden in both modes.
  ProgressBar1.Visible = false;
}

// The note's series comes from its document type; without the type there
// is no series to number in, and nothing is written.
bool cnfordr::pronto(Mode) {
  // The mode is not used here. The document type and user 1 go into the session before the lookup,
  // so they stay set even when the type is missing.
  SessionContext& s = session();
  s.tipdoc = kDocumentType;
  s.codutente = 1;
  Data1.DatabaseName = s.pathdati;
  Data1.RecordSource = {"SELECT * FROM tipodoc", {}};
  Data1.Refresh();
  db::QueryRecordset& types = Data1.Recordset();
  types.findFirst({{"coddoc", db::Condition::Op::Equal, Value(s.tipdoc.str())}});
  if (types.noMatch()) {
    MsgBox(kNoDocumentType);
    return false;
  }
  // The series found here is what intestazione and riga write as "codtipdoc", and what the number
  // booking uses.
  s.numeratore = types.field("numeratore").toText();
  return true;
}

// Lines are appended only to the supplier's note, and only while the back
// office has not registered it.
bool cnfordr::destinazione(db::Database& store, int32_t numero) {
  // The note has to match the year, the number and the current supplier, and be anything but "R".
  // An empty result refuses the append.
  const SessionContext& s = session();
  db::QueryRecordset note(
      store,
      "SELECT cliente FROM reste WHERE anno = ? and numero = ? and cliente = ? and regis <> 'R'",
      {Value(s.anno), Value(numero), Value(s.codfor)});
  return !note.eof();
}

// The new header is written as "P". That is not "R", so numerazione and destinazione treat it as
// open, and later lines can be appended to it until it is registered.
void cnfordr::intestazione(db::Database& store, int32_t numero) {
  const SessionContext& s = session();
  db::TableRecordset reste = store.openTable("reste");
  reste.addNew();
  reste.set("codutente", Value(1));
  reste.set("anno", Value(s.anno));
  reste.set("numero", Value(numero));
  reste.set("dataor", Value(datorw.Text()));
  reste.set("dsccliente", Value(vb::Left(s.desfor.str(), 35)));
  reste.set("cliente", Value(s.codfor));
  reste.set("codlis", Value(s.codlis.str()));
  reste.set("fl1ts", Value(" "));
  reste.set("regis", Value("P"));
  reste.set("datafa", Value(Today()));
  reste.set("tipodoc", Value(s.tipdoc.str()));
  reste.set("codtipdoc", Value(s.numeratore.str()));
  reste.update();
  // The number is booked in the series and year only after the header row has been stored.
  db::RecordNumberUsed(store, s.codutente, s.numeratore.str(), s.anno, numero);
}

// Appending, a line of an EAN already on the note takes the packages; only
// a new note moves the stock.
// Only a new note books the stock, under each line's code as written.
void cnfordr::readAhead(db::Database& store, Mode mode, const std::vector<Value>& eans) {
  // The EAN table is dropped on every call, so it is open only for a new note. That is the only
  // mode that reaches scarico, which dereferences it.
  codean_.reset();
  if (mode != Mode::NewDocument) return;
  codean_.emplace(store.openTable("codean"));
  codean_->setIndex("keyean");
  std::vector<Value> codes;
  // The keys are padded the same way BuildReturnLine pads "eanrig", so the seeks in scarico look
  // for what was read ahead.
  for (const Value& ean : eans) codes.push_back(Value(shared::OrderLineEan(ean.toText())));
  codean_->readAhead(codes);
}

void cnfordr::riga(db::Database& store, WorkTables& tables, Mode mode, const WorkingRow& row,
                   const PriceListArticle* article, int32_t numero, int counter) {
  const SessionContext& s = session();
  const ReturnLine line = BuildReturnLine(row, article);
  // The database is queried only when the note's EAN set may hold the code. Say a line has
  // quantity 12 and 2 packages, and one more package comes with packing 6 at cost 1.5. The line
  // becomes quantity 18, 3 packages, total 27.
  if (mode == Mode::Append && tables.eans.mayHold(line.eanrig)) {
    db::QueryRecordset same(store,
                            "SELECT * FROM resmo WHERE bannoc = ? and bnumer = ? and eanrig = ?",
                            {Value(s.anno), Value(numero), Value(line.eanrig)});
    if (!same.eof()) {
      const double quantita = same.field("quantita").toDouble() + line.quantita;
      same.edit();
      same.set("quantita", Value(quantita));
      same.set("colli", Value(same.field("colli").toDouble() + line.colli));
      // The merged total uses the new line's cost for the whole quantity.
      same.set("totrig", Value(line.costo * quantita));
      same.update();
      return;
    }
  }
  db::TableRecordset& resmo = tables.lines;
  resmo.addNew();
  resmo.set("codutente", Value(1));
  resmo.set("bannoc", Value(s.anno));
  resmo.set("bnumer", Value(numero));
  // The row position is the counter that WorkConfirmation passes in.
  resmo.set("bns", Value(counter));
  resmo.set("codtipdoc", Value(s.numeratore.str()));
  resmo.set("bdator", Value(Today()));
  resmo.set("articoli", Value(line.articoli));
  resmo.set("unitam", Value(line.unitam));
  resmo.set("imballo", Value(line.imballo));
  resmo.set("costof", Value(line.costo));
  // Cost and price both get the supplier cost.
  resmo.set("prezzo", Value(line.costo));
  resmo.set("colli", Value(line.colli));
  resmo.set("quantita", Value(line.quantita));
  resmo.set("descrizione", Value(line.descrizione));
  resmo.set("iva", Value(line.iva));
  resmo.set("desgru", Value(line.desgru));
  resmo.set("eanrig", Value(line.eanrig));
  // Only lines of a new note get movement type "AR" and flag "V".
  if (mode == Mode::NewDocument) {
    resmo.set("tipmov", Value("AR"));
    resmo.set("bflag1", Value("V"));
  }
  resmo.set("totrig", Value(line.totrig));
  resmo.update();
  // The EAN joins the set after the row is written. In append mode, a later row with the same EAN
  // in this confirmation merges into it. A new note never checks the set, so repeated EANs become
  // separate lines.
  tables.eans.add(Value(line.eanrig));
  // Only a new note with a known article moves the stock.
  if (mode == Mode::NewDocument && article) scarico(tables.listi01, line);
}

// The returned quantity adds to "qres", and the stock is rebuilt as qinv + qacq − qres − qven.
// With qinv 10, qacq 20, qres 2 + 3 and qven 8, qgia is 17. At cosmp 1.25, valgia is 21.25.
void cnfordr::scarico(db::TableRecordset& listi01, const ReturnLine& line) {
  listi01.seek(Value(line.articoli));
  if (!listi01.noMatch()) {
    const double qres = Figure(listi01, "qres") + line.quantita;
    const double qgia =
        Figure(listi01, "qinv") + Figure(listi01, "qacq") - qres - Figure(listi01, "qven");
    listi01.edit();
    listi01.set("qres", Value(qres));
    listi01.set("qgia", Value(qgia));
    listi01.set("valgia", Value(vb::Round(qgia * Figure(listi01, "cosmp"), 2)));
    listi01.update();
  }
  // The EAN stock is booked even when the article is not found in listi01. It uses the same rule
  // with the "e" figures.
  db::TableRecordset& codean = *codean_;
  codean.seek(Value(line.eanrig));
  if (!codean.noMatch()) {
    const double eres = Figure(codean, "eres") + line.quantita;
    codean.edit();
    codean.set("eres", Value(eres));
    codean.set("egia", Value(Figure(codean, "einv") + Figure(codean, "eacq") - eres -
                             Figure(codean, "even")));
    codean.update();
  }
}

}  // namespace gw::returns
