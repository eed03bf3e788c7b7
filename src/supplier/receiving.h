// The quantity rules of receiving against a supplier order, apart from the
// screen: the ordered quantity as the save paths rebuild it, and the
// delivered values a clerk types.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gw::supplier {

// The ordered-quantity text rebuilt over 15 positions, character by
// character: each "." becomes ",", positions past the end of the text
// become blanks, and a longer text is cut.
std::string NormaliseQuantity(std::string_view text);

// A quantity as typed on the terminal: a decimal comma or a decimal point
// (the keypad has the one, a scanner or a desk keyboard may send the
// other), blanks around it. nullopt when it is no finite number.
std::optional<double> ReadQuantity(std::string_view text);

}  // namespace gw::supplier
