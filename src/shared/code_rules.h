// The rules by which the entry and confirmation screens of several
// subsystems read what a clerk typed or scanned: blank fields, in-store
// variable-price labels, the code an article is counted under, the EAN of
// an order line and a quantity typed with either decimal separator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/database.h"

namespace gw::shared {

// Nothing but blanks.
bool Blank(std::string_view text);

// A code of 13 characters beginning with "2" (blanks trimmed): an in-store
// label of weighed or priced goods, whose characters 8 to 12 are the price
// in cents.
bool IsVariablePriceCode(std::string_view code);

// The quantity such a label stands for at the sale price `przpub`: its price
// (in single precision, 0 when those characters are not a number) over the
// sale price, to 3 decimals with a half going to the even digit.
// REQUIRES: IsVariablePriceCode(code) and przpub != 0.
double LabelQuantity(std::string_view code, double przpub);

// The code of the code field as the line is sought and saved under: 1 to
// 12 digits (blanks trimmed) get leading zeros up to 13; anything else is
// only trimmed.
std::string CountedCode(std::string_view text);

// What the code field resolves to in a store database's "codean".
struct CountedArticle {
  enum class Outcome {
    Internal,  // an internal article code, possibly with one or two check digits
    Ean,       // to be looked up as the 13-digit code in `ean`
    NotACode,  // the text is no whole number: nothing to look up
  };
  Outcome outcome = Outcome::NotACode;
  std::string ean;      // Internal: the article's first code; Ean: the code
  int32_t codcasa = 0;  // the article found, 0 when none
};

// The reading of a typed code (already given its leading zero when it had
// 12 characters). A number below lookup::kFirstEanNumber is first an
// internal code: whole, then without its last digit, then without its last
// two, the first that has a code in "codean" by article. Otherwise, or when
// none has, it is the number written with 13 digits and its article is the
// one "codean" gives for that code.
CountedArticle ResolveCountedCode(db::Database& store, std::string_view typed);

// The EAN of an order line: the working code without its trailing blanks,
// left-padded with "0" to 13 characters when shorter.
std::string OrderLineEan(std::string_view eanrig);

// A quantity as typed on the terminal: a decimal comma or a decimal point
// (the keypad has the one, a scanner or a desk keyboard may send the
// other), blanks around it. nullopt when it is no finite number.
std::optional<double> ReadQuantity(std::string_view text);

}  // namespace gw::shared
