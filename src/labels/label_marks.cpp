// Shelf-label marks in "codean".
#include "labels/label_marks.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "core/db/database.h"
#include "core/db/recordset.h"
#include "core/vb/vb.h"

namespace gw::labels {
namespace {

// The one value of an aggregate query; nullopt when it is Null.
std::optional<double> Single(db::Database& db, std::string_view sql) {
  // The statement is stepped once and only the first column of the first row is read. A query that
  // yields no row also gives nullopt.
  const std::shared_ptr<db::Statement> statement = db.connection().prepare(sql);
  if (!statement->step()) return std::nullopt;
  const Value value = statement->column(0);
  if (value.isNull()) return std::nullopt;
  return value.toDouble();
}

}  // namespace

std::optional<int16_t> HighestLabelSequence(db::Database& work) {
  const std::optional<double> highest = Single(work, "SELECT max(taglia) FROM codean");
  if (!highest) return std::nullopt;
  // CInt turns the double maximum into an Integer. For example, 12.0 gives 12.
  return vb::CInt(Value(*highest));
}

void MarkArticle(db::Database& work, int32_t codcasa, std::string_view ean, double neti,
                 int16_t& taglia, const db::AuditEntry* audit) {
  db::Transaction transaction(work);
  // The maximum is read inside the transaction. For example, taglia 5 with a table maximum of 9
  // numbers the marks 10 and 11; an empty table continues from taglia.
  int32_t sequence = std::max<int32_t>(taglia, HighestLabelSequence(work).value_or(taglia));
  auto mark = [&](db::TableRecordset& row) {
    // The field is an Integer: past its range the runtime's Overflow stops
    // the marking, and nothing of it is kept.
    const int16_t next = vb::CInt(Value(sequence + 1));
    sequence = next;
    row.edit();
    row.set("flagean", Value("S"));
    row.set("sta_eti", Value("S"));
    row.set("neti", Value(neti));
    row.set("taglia", Value(next));
    row.update();
  };
  db::TableRecordset by_article = work.openTable("codean");
  // By index codare only the first row found for codcasa is marked. When codcasa is 0 this seek is
  // skipped and only the code row is marked.
  by_article.setIndex("codare");
  if (codcasa != 0) {
    by_article.seek(Value(codcasa));
    if (!by_article.noMatch()) mark(by_article);
  }
  db::TableRecordset by_code = work.openTable("codean");
  by_code.setIndex("keyean");
  by_code.seek(Value(ean));
  if (!by_code.noMatch()) mark(by_code);
  if (audit) db::RecordAudit(work, *audit);
  transaction.commit();
  // The caller's taglia changes only after the commit. If a mark or the commit throws, it keeps
  // its old value. Each number passed through CInt, so the narrowing fits.
  taglia = static_cast<int16_t>(sequence);
}

double RequestedLabels(db::Database& work) {
  // Only rows with sta_eti "S" count. value_or(0) covers the no-row and Null cases of Single.
  return Single(work, "SELECT total(neti) FROM codean WHERE sta_eti = 'S'").value_or(0);
}

void ClearSelection(db::Database& work, const db::AuditEntry* audit) {
  db::Transaction transaction(work);
  // Only flagean is rewritten. sta_eti, neti and taglia are left as they are, so RequestedLabels
  // gives the same total afterwards.
  db::QueryRecordset selected(work, "SELECT * FROM codean  Where flagean = 'S' ", {});
  for (; !selected.eof(); selected.moveNext()) {
    selected.edit();
    selected.set("flagean", Value(""));
    selected.update();
  }
  // The audit entry is written inside the same transaction, so the cleared flags and their record
  // are committed together.
  if (audit) db::RecordAudit(work, *audit);
  transaction.commit();
}

}  // namespace gw::labels
