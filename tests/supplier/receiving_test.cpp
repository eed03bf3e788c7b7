// The quantity rules of receiving: the ordered quantity rebuilt over 15
// positions, and the delivered quantities read with either separator.
#include "supplier/receiving.h"

#include <gtest/gtest.h>

namespace gw::supplier {
namespace {

TEST(Receiving, OrderedQuantityRebuiltOverFifteenPositions) {
  struct Case {
    std::string_view text, normalised;
  } cases[] = {
      {"12.5", "12,5           "},     {"", "               "},
      {"24", "24             "},       {"1234567890123456789", "123456789012345"},
      {"Quantità", "Quantità       "},  // counted in characters
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseQuantity(c.text), c.normalised) << c.text;
}

TEST(Receiving, DeliveredQuantityReadWithCommaOrPoint) {
  struct Case {
    std::string_view text;
    std::optional<double> value;
  } cases[] = {
      {"12,5", 12.5},
      {"12.5", 12.5},
      {" 18 ", 18},
      {"0", 0},
      {"-3", -3},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1,2,3", std::nullopt},
      {"1E+999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadQuantity(c.text), c.value) << c.text;
}

// What receiving takes from a case label: the codes to find the article
// by, the lot, the packages. Written with blanks between the fields and
// "|" for GS.
TEST(Receiving, CaseLabelRead) {
  struct Case {
    std::string_view scanned;
    std::string_view read;
  } cases[] = {
      // The case's own GTIN holds the unit EAN: one code to try.
      {"]C1 01 08001234567897 10 L-7", "8001234567897 lot L-7"},
      // A case GTIN-14: the case code first, then the unit EAN inside it.
      {"]C1 01 18001234567894 15 260930", "18001234567894,8001234567897"},
      // The contents and their count, as a scanner with GS sends them.
      {"| 02 08001234567897 37 12 | 10 LOTTO-0042", "8001234567897 lot LOTTO-0042 packages 12"},
      {"]C1 02 58001234567892 37 006", "58001234567892,8001234567897 packages 6"},
      // 15 characters fit "Lotto fornitore"; 16 are refused, never cut.
      {"]C1 01 08001234567897 10 ABCDEFGHIJKLMNO", "8001234567897 lot ABCDEFGHIJKLMNO"},
      {"]C1 01 08001234567897 10 ABCDEFGHIJKLMNOP",
       "ATTENZIONE !!!. Il lotto ABCDEFGHIJKLMNOP supera i 15 caratteri di Lotto fornitore"},
      // A wrong check digit, and a label without a GTIN.
      {"]C1 01 08001234567890 10 L-7", "Codice non valido"},
      {"]C1 00 008001234500000009", "Codice non valido"},
  };
  for (const Case& c : cases) {
    std::string scanned;
    for (char ch : c.scanned)
      if (ch != ' ') scanned += ch == '|' ? '\x1d' : ch;
    const std::variant<CaseLabel, std::string> read = ReadCaseLabel(scanned);
    std::string shown;
    if (const auto* label = std::get_if<CaseLabel>(&read)) {
      for (const std::string& code : label->codes) shown += (shown.empty() ? "" : ",") + code;
      if (!label->lot.empty()) shown += " lot " + label->lot;
      if (label->packages) shown += " packages " + std::to_string(*label->packages);
    } else {
      shown = std::get<std::string>(read);
    }
    EXPECT_EQ(shown, c.read) << c.scanned;
  }
}

}  // namespace
}  // namespace gw::supplier
