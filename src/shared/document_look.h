// What the document menus of inventory, stock-out and receipts share: their
// look and the operator slot the clerk types into them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/ui/control.h"

namespace gw::shared {

// The design height, the yellow title strip, the big buttons and the exit
// button.
inline constexpr int kDocumentMenuHeight = 10425;
inline constexpr ui::Color kActionBack = 0x0080FFFF;
inline constexpr ui::Color kExitBack = 0x00C0C0FF;
inline constexpr ui::Font kActionFont{"Arial Black", 22, true};
inline constexpr int kActionLeft = 120;
inline constexpr int kActionWidth = 8775;
inline constexpr int kActionHeight = 1575;

// The slot an operator box names, read as Val reads it and rounded half to
// even ("2.6" is 3, "2,6" is 2); nullopt unless it is a slot from 1 to 32767.
std::optional<int16_t> OperatorSlot(std::string_view text);

}  // namespace gw::shared
