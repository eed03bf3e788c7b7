// Taking and recording document numbers. Criteria carry the session's
// fixed-length texts with their padding; the store's text comparison is
// blind to trailing blanks, so a one-character series still matches.
#include "core/db/numbering.h"

namespace gw::db {

namespace {

Criteria CounterCriteria(int codutente, std::string_view numeratore, int anno) {
  return {{"codutente", Condition::Op::Equal, Value(codutente)},
          {"tipo", Condition::Op::Equal, Value(numeratore)},
          {"anno", Condition::Op::Equal, Value(anno)}};
}

}  // namespace

NumberTaken TakeNextNumber(Database& db, int codutente, std::string_view tipdoc, int year) {
  NumberTaken taken;
  QueryRecordset types(db, "SELECT * FROM tipodoc", {});
  types.findFirst({{"coddoc", Condition::Op::Equal, Value(tipdoc)}});
  if (types.noMatch()) return taken;
  taken.numeratore = types.field("numeratore").toText();

  QueryRecordset counters(db, "SELECT * FROM numeri", {});
  counters.findFirst(CounterCriteria(codutente, taken.numeratore, year));
  if (counters.noMatch()) {
    taken.outcome = NumberingOutcome::MissingCounter;
    return taken;
  }
  Value last = counters.field("ultnum");
  taken.outcome = NumberingOutcome::Taken;
  taken.numero = static_cast<int32_t>((last.isNull() ? 0 : last.toDouble()) + 1);
  return taken;
}

bool RecordNumberUsed(Database& db, int codutente, std::string_view numeratore, int anno,
                      int numero) {
  QueryRecordset counters(db, "SELECT * FROM numeri", {});
  counters.findFirst(CounterCriteria(codutente, numeratore, anno));
  if (counters.noMatch()) return false;
  // An older document confirmed late must not hand its successors' numbers
  // out again.
  const Value last = counters.field("ultnum");
  if (!last.isNull() && last.toDouble() >= numero) return true;
  counters.edit();
  counters.set("ultnum", Value(numero));
  counters.update();
  return true;
}

int32_t FreeDocumentNumber(Database& db, std::string_view header_table, int anno,
                           int32_t proposed) {
  QueryRecordset numbers(db,
                         "SELECT [Anno],[Numero] FROM " + std::string(header_table) +
                             " WHERE Anno = ? ORDER BY Numero",
                         {Value(anno)});
  numbers.findFirst({{"Numero", Condition::Op::Equal, Value(proposed)}});
  if (numbers.noMatch()) return proposed;
  numbers.moveLast();
  const Value last = numbers.field("Numero");
  return static_cast<int32_t>((last.isNull() ? 0 : last.toDouble()) + 1);
}

}  // namespace gw::db
