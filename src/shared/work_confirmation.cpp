// The confirmation screens of the supplier's working lines.
#include "shared/work_confirmation.h"

#include <utility>

#include "core/db/numbering.h"
#include "core/session/fixed_text.h"
#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"

namespace gw::shared {
namespace {

// Null reads as 0 rather than reaching CInt.
int16_t IntegerOf(const Value& v) {
  return v.isNull() ? 0 : vb::CInt(v);
}

int32_t LongOf(const Value& v) {
  return v.isNull() ? 0 : vb::CLng(v);
}

WorkingRow ReadWorkingRow(const db::Recordset& lines) {
  return {lines.field("eanrig").toText(), LongOf(lines.field("codcasa")),
          lines.field("colli").toDouble()};
}

PriceListArticle ReadArticle(const db::Recordset& listi01) {
  PriceListArticle article;
  article.desart = listi01.field("desart").toText();
  article.imbart = listi01.field("imbart").toDouble();
  article.przart = listi01.field("przart").toDouble();
  article.cofart = listi01.field("cofart").toDouble();
  article.ivart = IntegerOf(listi01.field("Ivart"));
  article.umart = listi01.field("umart").toText();
  article.desgru = listi01.field("desgru").toText();
  return article;
}

}  // namespace

// Assigning to a 35-character FixedText gives the text that fixed width rather than the literal's
// own length.
std::string MissingArticleText() {
  FixedText text(35);
  text = "Articolo non Trovato !!!!!!!";
  return text.str();
}

// The shared messages go to the base; params_ keeps the rest, the table names included.
WorkConfirmation::WorkConfirmation(ui::Terminal& terminal, const WorkConfirmationLayout& layout,
                                   const WorkConfirmationParams& params)
    : ConfirmationScreen(
          terminal, layout,
          {params.no_date, params.no_number_new, params.no_number_append, params.no_new_mode}),
      params_(params) {}

// Without working lines the load stops: the year and the numbers stay
// empty, so that both buttons refuse.
void WorkConfirmation::Form_Load() {
  SessionContext& s = session();
  // The date is proposed as today even when there are no working lines.
  datorw.setText(vb::DateText(Today()));
  Data1.DatabaseName = s.pathdati;
  Data1.RecordSource = {"SELECT * FROM " + std::string(params_.work_table) + " ", {}};
  Data1.Refresh();
  if (Data1.Recordset().eof()) return;
  // The supplier's name is taken from the first working line.
  s.desfor = Data1.Recordset().field("desfor").toText();
  s.anno = CurrentYear();
  annow.setText(std::to_string(s.anno));
  // numerazione runs only after the year is in the session and in annow.
  numerazione();
}

// The default lets every confirmation through.
bool WorkConfirmation::pronto(Mode) {
  return true;
}

// By default nothing is read ahead beyond the articles.
void WorkConfirmation::readAhead(db::Database&, Mode, const std::vector<Value>&) {}

// The transaction is over before any message is shown: a clerk slow to
// answer never holds the other terminals back.
void WorkConfirmation::confirm(Mode mode) {
  SessionContext& s = session();
  // A session with no user code confirms as user 1.
  if (s.codutente == 0) s.codutente = 1;
  if (!pronto(mode)) return;
  // The buttons' visibility is kept so that a failed transfer shows them as before, with the bar
  // hidden.
  const bool command1_shown = Command1.Visible;
  const bool command2_shown = Command2.Visible;
  // transfer works on a copy, so a new document's free number reaches the session and numerow only
  // once the transfer is confirmed.
  int32_t numero = s.numero;
  Outcome outcome;
  try {
    outcome = transfer(mode, numero);
  } catch (const std::exception& error) {
    // Any exception leaves transfer before transaction.commit; the clerk sees not_confirmed
    // followed by the error's text.
    Command1.Visible = command1_shown;
    Command2.Visible = command2_shown;
    ProgressBar1.Visible = false;
    MsgBox(std::string(params_.not_confirmed) + error.what(), ui::vbCritical);
    return;
  }
  switch (outcome) {
    // Both come back before startProgress and before the commit, so the bar and the buttons need
    // no reset.
    case Outcome::NoLines:
      MsgBox(params_.no_lines);
      return;
    case Outcome::NoTarget:
      MsgBox(params_.no_target);
      return;
    case Outcome::Confirmed:
      break;
  }
  // Only a new document can change the number, and only when FreeDocumentNumber gave a different
  // one from the one proposed.
  if (mode == Mode::NewDocument && numero != s.numero) {
    s.numero = numero;
    numerow.setText(std::to_string(numero));
  }
  // Only the button of the mode just run is hidden, just before the screen unloads.
  ProgressBar1.Visible = false;
  (mode == Mode::NewDocument ? Command1 : Command2).Visible = false;
  const std::string_view done = mode == Mode::NewDocument ? params_.done_new : params_.done_append;
  if (!done.empty()) MsgBox(done, ui::vbInformation);
  Unload();
}

WorkConfirmation::Outcome WorkConfirmation::transfer(Mode mode, int32_t& numero) {
  SessionContext& s = session();
  // The transfer works on pathdati2, while the load read the working lines through pathdati.
  db::Database& store = databases().open(s.pathdati2);
  db::Transaction transaction(store);

  DocumentEans document_eans;
  if (mode == Mode::Append) {
    db::QueryRecordset lines(
        store,
        "SELECT * FROM " + std::string(params_.line_table) +
            " WHERE bannoc = ? and bnumer = ? ORDER by [bannoc],[bnumer],[bns]",
        {Value(s.anno), Value(numero)});
    if (!lines.eof()) {
      lines.moveLast();
      s.bns = IntegerOf(lines.field("bns"));
    }
    for (lines.moveFirst(); !lines.eof(); lines.moveNext())
      document_eans.add(lines.field("eanrig"));
    // The target check comes after the counter is read, and its failure returns before anything is
    // written.
    if (!destinazione(store, numero)) return Outcome::NoTarget;
  }

  // Every working line counts for the progress; only those with a quantity
  // make document lines, and without one nothing is written.
  db::QueryRecordset work(store, "SELECT * FROM " + std::string(params_.work_table), {});
  // rows counts every working line for the bar; lines counts only those with a quantity.
  int rows = 0, lines = 0;
  for (; !work.eof(); work.moveNext(), ++rows)
    if (work.field("colli").toDouble() != 0) ++lines;
  if (lines == 0) return Outcome::NoLines;

  if (mode == Mode::NewDocument) {
    // FreeDocumentNumber may give a different number from the one proposed; the reference carries
    // it back to confirm.
    numero = db::FreeDocumentNumber(store, params_.header_table, s.anno, numero);
    intestazione(store, numero);
  }

  startProgress(rows);
  // document_eans is moved into tables, so from here on only riga sees it.
  WorkTables tables{store.openTable("listi01"), store.openTable(params_.line_table),
                    std::move(document_eans)};
  db::TableRecordset& listi01 = tables.listi01;
  listi01.setIndex("primary");
  // The lines' articles in a few queries rather than one for each line.
  std::vector<Value> codes, eans;
  // These are the same rows, in the same order, that the loop below writes, so riga's lookups find
  // what was read ahead.
  for (work.moveFirst(); !work.eof(); work.moveNext()) {
    if (work.field("colli").toDouble() == 0) continue;
    codes.push_back(work.field("codcasa"));
    eans.push_back(work.field("eanrig"));
  }
  listi01.readAhead(codes);
  readAhead(store, mode, eans);
  const DateTime today = Today();
  // A new document numbers its lines from 1; an append goes on after the last bns read above.
  int counter = mode == Mode::NewDocument ? 0 : s.bns;
  for (work.moveFirst(); !work.eof(); work.moveNext()) {
    // The bar moves for every row, with or without a quantity, matching the count given to
    // startProgress.
    advanceProgress();
    const WorkingRow row = ReadWorkingRow(work);
    if (row.colli != 0) {
      // A found article is stamped with this quantity and today's date as its last order before
      // the line is written.
      listi01.seek(Value(row.codcasa));
      std::optional<PriceListArticle> article;
      if (!listi01.noMatch()) {
        article = ReadArticle(listi01);
        listi01.edit();
        listi01.set("colliuo", Value(row.colli));
        listi01.set("datauo", Value(today));
        listi01.update();
      }
      // The counter grows only for rows with a quantity, so the document's lines are numbered
      // without gaps.
      riga(store, tables, mode, row, article ? &*article : nullptr, numero, ++counter);
    }
    // Every working row is removed, those without a quantity too, inside the same transaction.
    work.remove();
  }
  // The audit entry is written inside the transaction, before the commit.
  terminal().audit(store, name(), std::string(params_.document), numero);
  transaction.commit();
  return Outcome::Confirmed;
}

}  // namespace gw::shared
