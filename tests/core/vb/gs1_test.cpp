// GS1 element strings as scanners send them: fixed and variable fields,
// FNC1 as GS or the "]C1" prefix, check digits, the unit EAN of a case.
#include "core/vb/gs1.h"

#include <gtest/gtest.h>

namespace gw::gs1 {
namespace {

// The fields read, "(AI)data" one after the other, or "invalid".
std::string Fields(std::string_view scanned) {
  const std::optional<ElementString> read = Read(scanned);
  if (!read) return "invalid";
  std::string out;
  for (const auto& [ai, data] : read->fields) out += "(" + ai + ")" + data;
  return out;
}

TEST(Gs1Test, ReadsElementStrings) {
  const struct {
    std::string_view scanned;
    std::string_view fields;
  } cases[] = {
      // One fixed field, announced either way.
      {"]C10108001234567897", "(01)08001234567897"},
      {"\x1d"
       "0108001234567897",
       "(01)08001234567897"},
      // Fixed fields need no separator; a variable one last needs none.
      {"]C1010800123456789715260930"
       "10LOT-A7",
       "(01)08001234567897(15)260930(10)LOT-A7"},
      // A variable field followed by another ends with GS.
      {"]C110LOT-A7\x1d"
       "0108001234567897",
       "(10)LOT-A7(01)08001234567897"},
      {"\x1d"
       "0208001234567897"
       "3712\x1d"
       "10L1",
       "(02)08001234567897(37)12(10)L1"},
      // GS after a fixed field is allowed, as some printers put it.
      {"]C10108001234567897\x1d"
       "3712",
       "(01)08001234567897(37)12"},
      // Four-digit AIs: a net weight in kg with 3 decimals, then a lot.
      {"]C13103001250"
       "10A",
       "(3103)001250(10)A"},
      // SSCC of a pallet.
      {"]C1"
       "00008001234500000009",
       "(00)008001234500000009"},
      // A lot of 20 characters is the most (10) takes.
      {"]C110ABCDEFGHIJKLMNOPQRST", "(10)ABCDEFGHIJKLMNOPQRST"},
      // Wrong check digits: GTIN, contents GTIN, SSCC.
      {"]C10108001234567890", "invalid"},
      {"]C10208001234567898"
       "3712",
       "invalid"},
      {"]C1"
       "00008001234500000000",
       "invalid"},
      // Not well formed: short fixed field, letters in numeric fields,
      // a variable field too long, an AI this reader does not know, empty.
      {"]C1010800123456789", "invalid"},
      {"]C1010800123456789X", "invalid"},
      {"]C10108001234567897"
       "37AB",
       "invalid"},
      {"]C110ABCDEFGHIJKLMNOPQRSTU", "invalid"},
      {"]C10108001234567897"
       "\x1d"
       "10",
       "invalid"},
      {"]C1"
       "14123456",
       "invalid"},
      {"]C1", "invalid"},
      {"\x1d", "invalid"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fields(c.scanned), c.fields) << c.scanned;
}

TEST(Gs1Test, AnnouncedByPrefixOrLeadingGroupSeparator) {
  EXPECT_TRUE(IsElementString("]C10108001234567897"));
  EXPECT_TRUE(
      IsElementString("\x1d"
                      "0108001234567897"));
  EXPECT_FALSE(IsElementString("0108001234567897"));
  EXPECT_FALSE(IsElementString("8001234567897"));
  EXPECT_FALSE(IsElementString("]E08001234567897"));
}

TEST(Gs1Test, TheGtinIsTheCaseOrElseTheContents) {
  EXPECT_EQ(*Read("]C10108001234567897")->gtin(), "08001234567897");
  EXPECT_EQ(*Read("]C10218001234567894"
                  "3706")
                 ->gtin(),
            "18001234567894");
  EXPECT_EQ(*Read("]C1"
                  "0118001234567894"
                  "0208001234567897"
                  "3706")
                 ->gtin(),
            "18001234567894");
  EXPECT_EQ(Read("]C110LOT")->gtin(), nullptr);
}

TEST(Gs1Test, UnitEanOfACase) {
  const struct {
    std::string_view gtin14;
    std::optional<std::string> unit;
  } cases[] = {
      {"18001234567894", "8001234567897"}, {"58001234567892", "8001234567897"},
      {"08001234567897", std::nullopt},  // the unit's own GTIN
      {"98001234567890", std::nullopt},  // variable measure
      {"8001234567897", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitEan(c.gtin14), c.unit) << c.gtin14;
  EXPECT_EQ(StoreCode("08001234567897"), "8001234567897");
  EXPECT_EQ(StoreCode("18001234567894"), "18001234567894");
}

TEST(Gs1Test, CheckDigit) {
  EXPECT_EQ(CheckDigit("590123412345"), '7');
  EXPECT_EQ(CheckDigit("1800123456789"), '4');
  EXPECT_EQ(CheckDigit("00800123450000000"), '9');
  EXPECT_EQ(CheckDigit("0000000"), '0');
}

}  // namespace
}  // namespace gw::gs1
