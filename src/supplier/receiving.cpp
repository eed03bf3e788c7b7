// Quantity rules of receiving against a supplier order.
#include "supplier/receiving.h"

#include <cmath>

#include "core/vb/vb.h"

namespace gw::supplier {
namespace {

constexpr size_t kQuantityWidth = 15;

}  // namespace

std::string NormaliseQuantity(std::string_view text) {
  std::string out = vb::Replace(vb::Left(text, kQuantityWidth), ".", ",");
  out.append(kQuantityWidth - vb::Len(out), ' ');
  return out;
}

std::optional<double> ReadQuantity(std::string_view text) {
  double value = 0;
  if (!vb::TryCDbl(vb::Replace(text, ".", ","), value) || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace gw::supplier
