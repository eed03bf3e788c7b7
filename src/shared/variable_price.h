// The lookup the entry screens make for an in-store variable-price label
// (and, at the till, a scale ticket): the label names its article through
// "codean" of the working database, and the article's row of "listi01"
// there gives what the screen shows. The screens differ in which code rows
// name the article and in what a row without an article means; those are
// the parameters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/db/datalink.h"

namespace gw::shared {

struct VariablePriceRule {
  // A code row whose article is Null names article 0 instead of none.
  bool null_is_article_zero = false;
  // Article 0 is looked up in the price list instead of taken as none.
  bool looks_up_article_zero = true;
};

enum class VariablePriceOutcome {
  NoArticle,  // no code row names an article: the code is read the ordinary way
  NoPrice,    // the article has no price-list row
  Found,      // `listi01` holds the article's price-list row
};

struct VariablePriceArticle {
  VariablePriceOutcome outcome = VariablePriceOutcome::NoArticle;
  int32_t codcasa = 0;  // the article the first code row names, 0 when none
};

// Runs `codes` (code rows of "codean") through `codean` and the article of
// its first row through `listi01`, both on the database `working`.
VariablePriceArticle LookUpVariablePrice(db::DataLink& codean, db::DataLink& listi01,
                                         const std::string& working, db::Query codes,
                                         const VariablePriceRule& rule);

// The code rows of the inventory entry and the price change: those holding
// the label's first seven characters anywhere in the code.
db::Query CodesContainingLabelPrefix(std::string_view code);

}  // namespace gw::shared
