// Reading scale ticket lines in their fixed columns, and where a ticket's
// file is.
#include "receipts/scale_ticket.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace gw::receipts::test {
namespace {

// 18 characters before the scale article code in columns 19-24.
constexpr std::string_view kHead = "0101260302091500B1";

// Builds a line in the fixed columns: code 19-24, price 25-32, quantity 33-37, sixteen zeros up to
// 53, the sign at 54, a blank, and the amount from 56.
std::string Line(std::string_view code, std::string_view price, std::string_view quantity,
                 char sign, std::string_view amount) {
  return std::string(kHead) + std::string(code) + std::string(price) + std::string(quantity) +
         std::string(16, '0') + sign + ' ' + std::string(amount);
}

// Price and amount are in hundredths. A nonzero quantity with sign '+' takes the price columns, so
// 00001250 gives 12.5. A zero quantity or a '-' takes the amount, so 00000420 gives 4.2. A
// trailing carriage return is ignored. A non-digit in the columns used, or a line ending before
// them, is skipped, so a 37-character line with a quantity still reads while one of 36 does not.
TEST(ParseTicketLine, PricesFromTheColumnsTheLineChooses) {
  struct Case {
    std::string line;
    std::optional<double> price;  // nullopt: the line is skipped
    const char* why;
  } cases[] = {
      {Line("000303", "00001250", "00100", '+', "00000999"), 12.5, "price columns"},
      {Line("000303", "00001250", "00000", '+', "00000420"), 4.2, "no quantity: amount"},
      {Line("000303", "00001250", "00200", '-', "00000150"), 1.5, "sign: amount"},
      {Line("000303", "00001250", "00100", '+', "00000999") + "\r", 12.5, "carriage return"},
      {Line("000303", "0000A250", "00100", '+', "00000999"), std::nullopt, "price no number"},
      {Line("000303", "00001250", "00000", '+', "0000O420"), std::nullopt, "amount no number"},
      {Line("000303", "00001250", "00000", '+', "00000420").substr(0, 60), std::nullopt,
       "no quantity, amount cut short"},
      {Line("000303", "00001250", "00100", '+', "").substr(0, 37), 12.5,
       "quantity given, nothing after it"},
      {Line("000303", "00001250", "00100", '+', "").substr(0, 36), std::nullopt,
       "quantity cut short"},
      {"", std::nullopt, "empty line"},
  };
  for (const Case& c : cases) {
    const std::optional<TicketLine> line = ParseTicketLine(c.line);
    ASSERT_EQ(line.has_value(), c.price.has_value()) << c.why;
    if (!line) continue;
    EXPECT_DOUBLE_EQ(line->price, *c.price) << c.why;
    EXPECT_EQ(line->scale_code, "000303") << c.why;
  }
}

// The name is "sco1" followed by characters four to seven of the code: "2345" of 9912345001990
// gives sco12345.
TEST(TicketFilePath, NamedByCharactersFourToSevenOfTheCode) {
  EXPECT_EQ(TicketFilePath("9912345001990"), "c:\\program files\\vorsa\\bilance\\sco12345.dat");
  EXPECT_EQ(TicketFilePath("9900017000000"), "c:\\program files\\vorsa\\bilance\\sco10017.dat");
}

TEST(ReadTicketFile, KeepsTheLinesThatCanBeReadInFileOrder) {
  gw::test::TempDir dir;
  const std::filesystem::path file = dir.path() / "sco10001.dat";
  // A missing file gives no value, not an empty list.
  EXPECT_FALSE(ReadTicketFile(file).has_value());
  std::ofstream(file) << Line("000303", "00001250", "00100", '+', "00000000") << "\r\n"
                      << "corta\r\n"
                      << Line("000404", "00000100", "00000", '+', "00000420") << "\r\n";
  // The short "corta" line is dropped and the two readable lines keep their order; the second,
  // with no quantity, takes its amount.
  const std::optional<std::vector<TicketLine>> lines = ReadTicketFile(file);
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_EQ((*lines)[0].scale_code, "000303");
  EXPECT_EQ((*lines)[1].scale_code, "000404");
  EXPECT_DOUBLE_EQ((*lines)[1].price, 4.2);
}

}  // namespace
}  // namespace gw::receipts::test
