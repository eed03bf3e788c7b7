// The code and quantity rules of the entry screens.
#include "shared/code_rules.h"

#include <cmath>
#include <utility>

#include "core/vb/vb.h"
#include "lookup/article_lookup.h"

namespace gw::shared {
namespace {

constexpr size_t kVariablePriceLength = 13;
constexpr size_t kEanLength = 13;

// An empty text counts as not all digits.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool Whole(double number) {
  return number == std::trunc(number);
}

}  // namespace

bool Blank(std::string_view text) {
  return vb::Trim(text).empty();
}

// A variable price code is 13 characters long once trimmed and starts with "2".
bool IsVariablePriceCode(std::string_view code) {
  const std::string trimmed = vb::Trim(code);
  return vb::Len(trimmed) == kVariablePriceLength && trimmed.front() == '2';
}

// Characters 8 to 12 of the trimmed code are cents, and the price divided by the public price
// gives the quantity. If those characters read "00450", the price is 4.50, and at a public price
// of 3.00 the quantity is 1.5.
double LabelQuantity(std::string_view code, double przpub) {
  double cents = 0;  // stays 0 when the characters are no number
  vb::TryCDbl(vb::Mid(vb::Trim(code), 8, 5), cents);
  const float price = static_cast<float>(cents / 100);
  return vb::Round(price / przpub, 3);
}

// A number of up to 12 digits is padded with zeros to 13, so "12345" gives "0000000012345". Longer
// or non-digit text is returned trimmed.
std::string CountedCode(std::string_view text) {
  const std::string trimmed = vb::Trim(text);
  if (trimmed.size() > 12 || !AllDigits(trimmed)) return trimmed;
  return std::string(13 - trimmed.size(), '0') + trimmed;
}

// A non-number or a number with a fraction gives the default result. Below kFirstEanNumber, the
// number is tried as an internal code and then as a shortened one. Otherwise it becomes an EAN-13,
// with article 0 when no article has it.
CountedArticle ResolveCountedCode(db::Database& store, std::string_view typed) {
  const std::optional<double> number = lookup::CodeNumber(typed);
  if (!number || !Whole(*number)) return {};
  lookup::ArticleCodes codes(store);
  if (*number < lookup::kFirstEanNumber) {
    const int32_t whole = static_cast<int32_t>(*number);
    if (std::optional<std::string> ean = codes.eanOf(whole))
      return {CountedArticle::Outcome::Internal, *ean, whole};
    if (std::optional<lookup::InternalMatch> match = lookup::FindShortenedCode(codes, *number))
      return {CountedArticle::Outcome::Internal, match->ean, match->codcasa};
  }
  std::string ean = lookup::Ean13(*number);
  const int32_t codcasa = codes.articleOf(ean).value_or(0);
  return {CountedArticle::Outcome::Ean, std::move(ean), codcasa};
}

// Trailing spaces go and the code is zero-padded to 13 characters. A longer code is kept as it is.
std::string OrderLineEan(std::string_view eanrig) {
  std::string ean = vb::RTrim(eanrig);
  size_t length = vb::Len(ean);
  if (length < kEanLength) ean.insert(0, kEanLength - length, '0');
  return ean;
}

// Dots become commas before conversion, so "1.5" reads as "1,5". Non-numeric and infinite values
// give no quantity.
std::optional<double> ReadQuantity(std::string_view text) {
  double value = 0;
  if (!vb::TryCDbl(vb::Replace(text, ".", ","), value) || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace gw::shared
