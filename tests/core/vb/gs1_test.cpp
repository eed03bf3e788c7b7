// GS1 element strings as scanners send them: fixed and variable fields,
// FNC1 as GS or the "]C1" prefix, check digits, the unit EAN of a case.
#include "core/vb/gs1.h"

#include <gtest/gtest.h>

namespace gw::gs1 {
namespace {

// A scanned text written for reading: blanks dropped, "|" for GS.
std::string Scanned(std::string_view readable) {
  std::string out;
  for (char c : readable)
    if (c == '|')
      out += kGroupSeparator;
    else if (c != ' ')
      out += c;
  return out;
}

// The fields read, "(AI)data" one after the other, or "invalid".
std::string Fields(std::string_view readable) {
  const std::optional<ElementString> read = Read(Scanned(readable));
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
      {"]C1 01 08001234567897", "(01)08001234567897"},
      {"| 01 08001234567897", "(01)08001234567897"},
      // Fixed fields need no separator; a variable one last needs none.
      {"]C1 01 08001234567897 15 260930 10 LOT-A7", "(01)08001234567897(15)260930(10)LOT-A7"},
      // A variable field followed by another ends with GS.
      {"]C1 10 LOT-A7 | 01 08001234567897", "(10)LOT-A7(01)08001234567897"},
      {"| 02 08001234567897 37 12 | 10 L1", "(02)08001234567897(37)12(10)L1"},
      // GS after a fixed field is allowed, as some printers put it.
      {"]C1 01 08001234567897 | 37 12", "(01)08001234567897(37)12"},
      // Four-digit AIs: a net weight in kg with 3 decimals, then a lot.
      {"]C1 3103 001250 10 A", "(3103)001250(10)A"},
      // SSCC of a pallet.
      {"]C1 00 008001234500000009", "(00)008001234500000009"},
      // A lot of 20 characters is the most (10) takes.
      {"]C1 10 ABCDEFGHIJKLMNOPQRST", "(10)ABCDEFGHIJKLMNOPQRST"},
      // Wrong check digits: GTIN, contents GTIN, SSCC.
      {"]C1 01 08001234567890", "invalid"},
      {"]C1 02 08001234567898 37 12", "invalid"},
      {"]C1 00 008001234500000000", "invalid"},
      // Not well formed: short fixed field, letters in numeric fields,
      // a variable field too long or empty, an AI this reader does not
      // know, nothing after the prefix.
      {"]C1 01 0800123456789", "invalid"},
      {"]C1 01 0800123456789X", "invalid"},
      {"]C1 01 08001234567897 37 AB", "invalid"},
      {"]C1 10 ABCDEFGHIJKLMNOPQRSTU", "invalid"},
      {"]C1 01 08001234567897 | 10", "invalid"},
      {"]C1 14 123456", "invalid"},
      {"]C1", "invalid"},
      {"|", "invalid"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fields(c.scanned), c.fields) << c.scanned;
}

TEST(Gs1Test, AnnouncedByPrefixOrLeadingGroupSeparator) {
  EXPECT_TRUE(IsElementString("]C10108001234567897"));
  EXPECT_TRUE(IsElementString("\0350108001234567897"));
  EXPECT_FALSE(IsElementString("0108001234567897"));
  EXPECT_FALSE(IsElementString("8001234567897"));
  EXPECT_FALSE(IsElementString("]E08001234567897"));
}

TEST(Gs1Test, TheGtinIsTheCaseOrElseTheContents) {
  EXPECT_EQ(*Read("]C10108001234567897")->gtin(), "08001234567897");
  EXPECT_EQ(*Read(Scanned("]C1 02 18001234567894 37 06"))->gtin(), "18001234567894");
  EXPECT_EQ(*Read(Scanned("]C1 01 18001234567894 02 08001234567897"))->gtin(), "18001234567894");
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
