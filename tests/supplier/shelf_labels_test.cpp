// The EPL2 shelf labels of a supplier order: the command block byte for
// byte, the bar-code data and the number of copies.
#include "supplier/shelf_labels.h"

#include <gtest/gtest.h>

namespace gw::supplier {
namespace {

// The block of one label of order 12, line 3, article 200.
constexpr std::string_view kCaffeLabel =
    "GK\"PCX1\"\r\n \r\nGK\"PCX2\"\r\n \r\nGK\"PCX3\"\r\n \r\nGK\"PCX4\"\r\n \r\n"
    "GK\"PCX5\"\r\n \r\nI8,1,001\r\n \r\nOD\r\nQ799,1\r\nq839\r\nS4\r\nD5\r\nZT\r\nJF\r\n \r\n"
    "N\r\n"
    "B100,10,0,1,3,3,300,B,\"800765432101900120030000000\"\r\n"
    "A100,350,0,2,1,1,N,\"CAFFE MACINATO\"\r\n"
    "A100,380,0,2,1,1,N,\"PLOV FOOD\"\r\n"
    "A100,410,0,2,1,1,N,\"Codice art. \"\r\n"
    "A350,410,0,2,1,1,N,\"200\"\r\n"
    "P1\r\n";

TEST(ShelfLabels, BlockOfOneLabelByteForByte) {
  EXPECT_EQ(LabelBlock(BarcodeData("8007654321019", 12, 3), "CAFFE MACINATO", 200), kCaffeLabel);
}

TEST(ShelfLabels, BarcodeDataIsEanOrderLineAndSevenZeros) {
  struct Case {
    std::string_view ean;
    int32_t numero, line;
    std::string_view data;
  } cases[] = {
      {"8007654321019", 12, 3, "800765432101900120030000000"},
      {"80076543", 1, 1, "80076543     00010010000000"},         // a short code, blanks after it
      {"", 7, 12, "             00070120000000"},                // no code at all
      {"80076543210199", 12, 3, "800765432101900120030000000"},  // cut to 13 characters
      {"8007654321019", 12345, 1234,
       "8007654321019123451234"
       "0000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(BarcodeData(c.ean, c.numero, c.line), c.data) << c.ean;
}

TEST(ShelfLabels, DescriptionIsWrittenForThePrinter) {
  struct Case {
    std::string_view desart, quoted;
  } cases[] = {
      {"CAFFÈ SPECIALITÀ", "CAFF\xD4 SPECIALIT\xB7"},  // code page 850
      {"OLIO \"EXTRA\"", "OLIO \\\"EXTRA\\\""},        // a quote does not end the value
      {"A\\B", "A\\\\B"},                              // nor does a backslash escape it
      {"RIGA\r\nP999", "RIGA  P999"},                  // no command slips in
      {"PREZZO 5€", "PREZZO 5?"},                      // not in the code page
  };
  for (const Case& c : cases) {
    const std::string block = LabelBlock("X", c.desart, 1);
    const std::string line = "A100,350,0,2,1,1,N,\"" + std::string(c.quoted) + "\"\r\n";
    EXPECT_NE(block.find(line), std::string::npos) << c.desart;
  }
}

TEST(ShelfLabels, CopiesFromTheDeliveredPackages) {
  struct Case {
    Value collic;
    int64_t copies;
  } cases[] = {
      {Value(), 1},
      {Value(0), 1},
      {Value(3), 3},
      {Value(2.5), 2},
      {Value(0.5), 0},
      {Value(-2), 0},
      {Value(9999), 9999},
      {Value(10000), kTooManyLabels},
      {Value(1e300), kTooManyLabels},
  };
  for (const Case& c : cases) EXPECT_EQ(LabelCopies(c.collic), c.copies) << c.collic.toText();
}

}  // namespace
}  // namespace gw::supplier
