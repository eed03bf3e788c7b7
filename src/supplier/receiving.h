// The quantity rules of receiving against a supplier order, apart from the
// screen: the ordered quantity as the save paths rebuild it, and the
// delivered values a clerk types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gw::supplier {

// The ordered-quantity text rebuilt over 15 positions, character by
// character: each "." becomes ",", positions past the end of the text
// become blanks, and a longer text is cut.
std::string NormaliseQuantity(std::string_view text);

// A quantity as typed on the terminal: a decimal comma or a decimal point
// (the keypad has the one, a scanner or a desk keyboard may send the
// other), blanks around it. nullopt when it is no finite number.
std::optional<double> ReadQuantity(std::string_view text);

// What a supplier's case label (a GS1-128 code) tells receiving.
struct CaseLabel {
  // The codes its article may have in "codean", in the order to try them:
  // the GTIN as the store writes codes, then the unit EAN inside a case
  // GTIN-14.
  std::vector<std::string> codes;
  std::string lot;                  // (10), empty when the label has none
  std::optional<int64_t> packages;  // (37), the count of a (02) GTIN of the contents
};

// The most characters "Lotto fornitore" holds.
inline constexpr size_t kLotLength = 15;

// The case label in a scanned GS1 element string, or the message refusing
// it: "Codice non valido" when the string does not read or names no GTIN,
// and a lot longer than "Lotto fornitore" holds is refused, never cut.
std::variant<CaseLabel, std::string> ReadCaseLabel(std::string_view scanned);

}  // namespace gw::supplier
