// Document numbers: the series of a document type ("tipodoc") and the last
// number given per user, series and year ("numeri"). A menu takes the next
// number when it opens; a confirmation records the number it used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/db/database.h"

namespace gw::db {

enum class NumberingOutcome { Taken, MissingType, MissingCounter };

struct NumberTaken {
  NumberingOutcome outcome = NumberingOutcome::MissingType;
  std::string numeratore;  // the type's series; empty on MissingType
  int32_t numero = 0;      // Taken: the counter's ultnum + 1 (an empty ultnum counts as 0)
};

// Looks up document type `tipdoc` in "tipodoc" of `db` and the counter of
// (codutente, the type's series, year) in "numeri". Nothing is reserved:
// the number is recorded by the confirmation that uses it.
NumberTaken TakeNextNumber(Database& db, int codutente, std::string_view tipdoc, int year);

// Sets the counter of (codutente, numeratore, anno) to `numero`, unless it
// already holds that number or a higher one: a counter never goes down.
// Returns false, changing nothing, when the counter row does not exist.
bool RecordNumberUsed(Database& db, int codutente, std::string_view numeratore, int anno,
                      int numero);

// The number a new document of year `anno` gets in `header_table` (a table
// with the fields Anno and Numero): `proposed` while no header of the year
// has it, else one more than the highest number of the year. Called inside
// the transaction that writes the header, it gives two terminals confirming
// at once two numbers.
int32_t FreeDocumentNumber(Database& db, std::string_view header_table, int anno, int32_t proposed);

}  // namespace gw::db
