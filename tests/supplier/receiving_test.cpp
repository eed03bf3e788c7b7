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

}  // namespace
}  // namespace gw::supplier
