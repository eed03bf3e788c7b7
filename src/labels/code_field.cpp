// The code field of the label screens.
#include "labels/code_field.h"

#include <cstdint>
#include <limits>
#include <string>

#include "core/vb/vb.h"

namespace gw::labels {
namespace {

// Only a non-empty run of ASCII '0' to '9' passes. Signs, inner blanks and decimal separators all
// fail.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<std::string> ThirteenDigits(std::string_view typed) {
  const std::string code = vb::Trim(typed);
  if (!AllDigits(code)) return std::nullopt;
  if (code.size() >= 13) return code;
  // For example, "12345" becomes "0000000012345". A code of 13 or more digits is kept whole and
  // never cut.
  return std::string(13 - code.size(), '0') + code;
}

int32_t TypedArticle(std::string_view typed) {
  const std::string code = vb::Trim(typed);
  // The 10-digit cap keeps stoll within int64. "2147483648" passes it and is turned into 0 by the
  // range check below.
  if (!AllDigits(code) || code.size() > 10) return 0;
  const int64_t number = std::stoll(code);
  return number > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(number);
}

}  // namespace gw::labels
