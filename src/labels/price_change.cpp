// A new sale price for one article.
#include "labels/price_change.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/db/audit_log.h"
#include "core/db/datalink.h"
#include "core/db/recordset.h"
#include "core/vb/vb.h"

namespace gw::labels {

// The numbers are compared as numbers: as text "9" would sort after "10".
int32_t HighestPriceChange(db::Database& work) {
  // Rows whose nseq is empty or not a number are left out of the maximum, so the query can still
  // find a highest value when such rows exist.
  const std::shared_ptr<db::Statement> highest =
      work.connection().prepare("SELECT max(val(nseq)) FROM codean WHERE isnumeric(nseq)");
  if (!highest->step()) return 0;
  const Value number = highest->column(0);
  // With no numeric nseq in the table, the maximum comes back Null, and Null counts as 0.
  return number.isNull() ? 0 : vb::CLng(number);
}

void ChangePrice(db::Database& work, const PriceChange& change, int32_t& nseq,
                 const db::AuditEntry* audit) {
  db::Transaction transaction(work);
  // The highest number is read inside the transaction. For example, nseq 12 with 15 in the table
  // gives 16, and nseq 20 with 15 in the table gives 21.
  const int32_t number = std::max(nseq, HighestPriceChange(work)) + 1;
  const Value sequence(std::to_string(number));

  db::QueryRecordset codes(work, "SELECT * FROM codean WHERE codare= ? ORDER BY eanare",
                           {Value(change.codcasa)});
  for (; !codes.eof(); codes.moveNext()) {
    codes.edit();
    codes.set("flagean", Value("S"));
    // A price of 0 still flags every code for labels and stamps it with the number, but leaves
    // every price as it was.
    if (codes.field("aggi").toText() == "A" && change.price != 0) {
      Value pieces = codes.field("pezzix");
      // A Null or 0 pieces count is taken as 1. For example, 6 pieces at 1.25 gives prezzox 7.50.
      if (pieces.isNull() || pieces.toDouble() == 0) pieces = Value(1);
      codes.set("prezzo", Value(change.price));
      codes.set("pezzix", pieces);
      codes.set("prezzox", Value(vb::Round(pieces.toDouble() * change.price, 2)));
    }
    codes.set("nseq", sequence);
    codes.update();
  }

  db::TableRecordset prices = work.openTable("listi01");
  prices.setIndex("primary");
  prices.seek(Value(change.codcasa));
  // With no listi01 row or a blank margin, only the codean rows change.
  if (!prices.noMatch() && !vb::Trim(change.margin).empty()) {
    prices.edit();
    prices.set("przpub", Value(change.price));
    prices.set("marg", Value(change.margin));
    prices.update();
  }
  if (audit) db::RecordAudit(work, *audit);
  transaction.commit();
  // nseq moves only after the commit, so a thrown error leaves it as it was.
  nseq = number;
}

}  // namespace gw::labels
