// A new sale price for one article: the price list "listi01" and the
// article's codes in "codean" of the working database, where the tills read
// the prices. Every code of the article goes into the shelf-label
// selection under one price change number (`nseq`, text holding a number);
// the codes that carry their own price (`aggi` "A") are repriced. These
// rules need no screen.
#pragma once

#include <cstdint>
#include <string>

#include "core/db/audit_log.h"
#include "core/db/database.h"

namespace gw::labels {

// The highest price change number in "codean", read as a number; 0 when no
// row holds a numeric one.
int32_t HighestPriceChange(db::Database& work);

struct PriceChange {
  int32_t codcasa = 0;
  // REQUIRES: finite.
  double price = 0;
  // The margin text as the screen shows it; the price list is written only
  // when it is not blank.
  std::string margin;
};

// Writes the change as one transaction: every "codean" row of the article,
// in the order of their codes, and its "listi01" row; on an engine error
// nothing is written and the error is thrown. The change takes the number
// after `nseq`, or after the highest number in the table when another
// terminal has gone past it, so that no two changes share one; `nseq` ends
// as the number given. `audit`, when given, is recorded with the change.
void ChangePrice(db::Database& work, const PriceChange& change, int32_t& nseq,
                 const db::AuditEntry* audit = nullptr);

}  // namespace gw::labels
