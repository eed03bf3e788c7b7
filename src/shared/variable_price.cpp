// The variable-price lookup of the entry screens.
#include "shared/variable_price.h"

#include <utility>

#include "core/db/like.h"
#include "core/vb/vb.h"

namespace gw::shared {
namespace {

// The label's first seven characters are what the code rows are matched on.
constexpr size_t kInStorePrefix = 7;

}  // namespace

VariablePriceArticle LookUpVariablePrice(db::DataLink& codean, db::DataLink& listi01,
                                         const std::string& working, db::Query codes,
                                         const VariablePriceRule& rule) {
  VariablePriceArticle found;
  codean.DatabaseName = working;
  codean.RecordSource = std::move(codes);
  codean.Refresh();
  const db::QueryRecordset& rows = codean.Recordset();
  // No code row gives NoArticle with article 0.
  if (rows.eof()) return found;
  const Value codare = rows.field("codare");
  // Under the default rule a Null article ends here as NoArticle; with null_is_article_zero it
  // goes on as article 0.
  if (codare.isNull() && !rule.null_is_article_zero) return found;
  found.codcasa = codare.isNull() ? 0 : vb::CLng(codare);
  // Article 0 reaches the price list only when looks_up_article_zero holds; otherwise the result
  // is NoArticle with codcasa 0.
  if (found.codcasa == 0 && !rule.looks_up_article_zero) return found;

  listi01.DatabaseName = working;
  listi01.RecordSource = {"SELECT * FROM listi01 WHERE  codart = ? ", {Value(found.codcasa)}};
  listi01.Refresh();
  // When Found, the price-list row stays in listi01's recordset for the caller to read.
  found.outcome =
      listi01.Recordset().eof() ? VariablePriceOutcome::NoPrice : VariablePriceOutcome::Found;
  return found;
}

db::Query CodesContainingLabelPrefix(std::string_view code) {
  // The prefix is matched anywhere in eanare, not only at its start, through a contains pattern
  // with backslash as the escape character.
  return {"SELECT * FROM codean WHERE  eanare  like ? ESCAPE '\\'",
          {Value(db::ContainsPattern(vb::Left(code, kInStorePrefix)))}};
}

}  // namespace gw::shared
