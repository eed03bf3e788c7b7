// Shelf-label marks in "codean" of the working database: the store's label
// printing prints a label for each row whose `sta_eti` is "S" (`neti`
// labels, in the order of `taglia`), and the label list shows the rows whose
// `flagean` is "S", the current selection. These rules need no screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/db/audit_log.h"
#include "core/db/database.h"

namespace gw::labels {

// The highest label sequence number in "codean"; nullopt when no row has
// one.
std::optional<int16_t> HighestLabelSequence(db::Database& work);

// Marks an article for `neti` labels: the article's first row by index
// `codare` (when `codcasa` is not 0), then the row of `ean` (index
// `keyean`), each one taking the next label sequence number. An article
// with a single code has its row written twice, and its sequence number
// ends two higher. Both rows are written or, on an engine error, neither.
// The numbers continue from `taglia` or from the highest number in the
// table, whichever is higher, so that two terminals marking at once never
// share one; `taglia` ends as the last number given. `audit`, when given,
// is recorded with the marks.
void MarkArticle(db::Database& work, int32_t codcasa, std::string_view ean, double neti,
                 int16_t& taglia, const db::AuditEntry* audit = nullptr);

// The labels requested for printing: the sum of `neti` over the rows whose
// `sta_eti` is "S", a Null count as 0.
double RequestedLabels(db::Database& work);

// Empties the selection: `flagean` becomes the empty text on every row
// where it is "S"; the print marks stay. All rows or none, with `audit`
// when given.
void ClearSelection(db::Database& work, const db::AuditEntry* audit = nullptr);

}  // namespace gw::labels
