// The operator slot of the document menus.
#include "shared/document_look.h"

#include "core/vb/vb.h"

namespace gw::shared {

std::optional<int16_t> OperatorSlot(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value;
  try {
    value = vb::Round(vb::Val(text));
  } catch (const vb::RuntimeError&) {
    return std::nullopt;
  }
  if (value < 1 || value > 32767) return std::nullopt;
  return static_cast<int16_t>(value);
}

}  // namespace gw::shared
