// Quantity rules of receiving against a supplier order.
#include "supplier/receiving.h"

#include <cmath>

#include "core/vb/gs1.h"
#include "core/vb/vb.h"

namespace gw::supplier {
namespace {

constexpr size_t kQuantityWidth = 15;

}  // namespace

// The text is cut to 15 before "." becomes ",". That replace keeps the length, so the padding
// count never goes negative. For example, "12.5" becomes "12,5" followed by 11 blanks.
std::string NormaliseQuantity(std::string_view text) {
  std::string out = vb::Replace(vb::Left(text, kQuantityWidth), ".", ",");
  out.append(kQuantityWidth - vb::Len(out), ' ');
  return out;
}

// Points turn into commas before vb::TryCDbl, so "2.5" and "2,5" read the same; infinities and NaN
// are refused as well.
std::optional<double> ReadQuantity(std::string_view text) {
  double value = 0;
  if (!vb::TryCDbl(vb::Replace(text, ".", ","), value) || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::variant<CaseLabel, std::string> ReadCaseLabel(std::string_view scanned) {
  const std::optional<gs1::ElementString> read = gs1::Read(scanned);
  const std::string* gtin = read ? read->gtin() : nullptr;
  if (!gtin) return std::string("Codice non valido");
  CaseLabel label;
  label.codes.push_back(gs1::StoreCode(*gtin));
  if (std::optional<std::string> unit = gs1::UnitEan(*gtin)) label.codes.push_back(*unit);
  if (const std::string* lot = read->find("10")) {
    if (lot->size() > kLotLength)
      return "ATTENZIONE !!!. Il lotto " + *lot + " supera i " + std::to_string(kLotLength) +
             " caratteri di Lotto fornitore";
    label.lot = *lot;
  }
  const std::string* count = read->find("37");
  // The (37) count is taken only when the label has no (01) GTIN.
  if (count && !read->find("01")) label.packages = std::stoll(*count);
  return label;
}

}  // namespace gw::supplier
