// The code field of the label screens read as a code of 13 digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gw::labels {

// The typed code, blanks trimmed, written with 13 digits (leading zeros
// added); nullopt when it is not made of digits alone: no article has such
// a code.
std::optional<std::string> ThirteenDigits(std::string_view typed);

// An article code typed into a field; 0 when the text is no whole number
// that a Long holds.
int32_t TypedArticle(std::string_view typed);

}  // namespace gw::labels
