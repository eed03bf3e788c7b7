// The receipt rules that need no screen: priced codes, typed quantities,
// numbering and claiming a receipt number on a real working database.
#include "receipts/receipt_rules.h"

#include <gtest/gtest.h>

#include "app/data_folder.h"
#include "core/vb/vb.h"
#include "support/temp_dir.h"

namespace gw::receipts::test {
namespace {

// Program path of the working database; work() opens it through the pool on the test's own
// initialised folder.
constexpr const char* kWorking = "\\vorsa\\dati.mdb";

// A priced code carries hundredths in characters eight to twelve: "2000303012509" holds "01250",
// so 12.5, and "9912345001990" holds "00199", so 1.99. Blanks around the code are ignored. A code
// of 12 or 14 characters, or one starting with 80, is not priced. A letter in the price characters
// still leaves the code priced, at 0.
TEST(PricedCodes, CarryTheirPriceInCharactersEightToTwelve) {
  struct Case {
    const char* code;
    bool priced;
    double price;
  } cases[] = {
      {"2000303012509", true, 12.5},   {"9912345001990", true, 1.99},
      {" 2000303012509 ", true, 12.5}, {"20003030A2509", true, 0},
      {"200030301250", false, 0},      {"99123450019901", false, 0},
      {"8001111111111", false, 0},     {"", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPricedCode(c.code), c.priced) << c.code;
    if (c.priced) {
      EXPECT_DOUBLE_EQ(CodePrice(c.code), c.price) << c.code;
    }
  }
  // Of these two priced codes, only the one starting with 99 counts as a scale ticket.
  EXPECT_TRUE(IsScaleTicketCode("9912345001990"));
  EXPECT_FALSE(IsScaleTicketCode("2000303012509"));
}

// ReadQuantity takes a comma as the decimal point and gives no value for text that is no finite
// number, overflow included. Each read value is then checked against a price of 2,50, where ±1e308
// is read but does not fit.
TEST(Quantities, OnlyFiniteNumbersThatALineCanHold) {
  struct Case {
    const char* text;
    std::optional<double> read;
    bool fits;  // at 2,50
  } cases[] = {
      {"3", 3, true},
      {"2,5", 2.5, true},
      {"-3", -3, true},
      {"5000", 5000, true},
      {"1e308", 1e308, false},
      {"-1e308", -1e308, false},
      {"nan", std::nullopt, false},
      {"inf", std::nullopt, false},
      {"-inf", std::nullopt, false},
      {"1,2,3", std::nullopt, false},
      {"abc", std::nullopt, false},
      {"1e400", std::nullopt, false},
  };
  for (const Case& c : cases) {
    const std::optional<double> read = ReadQuantity(c.text);
    ASSERT_EQ(read.has_value(), c.read.has_value()) << c.text;
    if (!read) continue;
    EXPECT_DOUBLE_EQ(*read, *c.read) << c.text;
    EXPECT_EQ(QuantityFits(*read, 2.5), c.fits) << c.text;
  }
  // Whether a quantity fits depends on the price too: 1e12 fits at 0 but not at 1000.
  EXPECT_TRUE(QuantityFits(1e12, 0));
  EXPECT_FALSE(QuantityFits(1e12, 1000));
}

class ReceiptNumberTest : public testing::Test {
 protected:
  ReceiptNumberTest() : pool_(dir_.path()) { app::InitDataFolder(dir_.path()); }

  db::Database& work() { return pool_.open(kWorking); }

  std::string rows() {
    auto statement = work().connection().prepare(
        "SELECT oper, eanrig, descrizione, codope, data, trx FROM scontrini ORDER BY rowid");
    std::string out;
    while (statement->step()) {
      for (int i = 0; i < statement->columnCount(); ++i)
        out += (i ? "|" : "") + statement->column(i).toText();
      out += "\n";
    }
    statement->reset();
    return out;
  }

  gw::test::TempDir dir_;
  db::DatabasePool pool_;
  const DateTime today_ = vb::MakeDate(2026, 3, 2);
};

// An empty table proposes 1. A claim whose number is already taken gets the next free one and
// writes its header with codope 13 and mark P.
TEST_F(ReceiptNumberTest, TheProposalIsClaimedWithItsHeaderOrTheNextFreeNumberIs) {
  EXPECT_EQ(NextReceiptNumber(work()), 1);
  EXPECT_EQ(ClaimReceiptNumber(work(), 1, "MARIO ROSSI", today_), 1);
  // Another terminal was proposed 1 as well: it gets 2.
  EXPECT_EQ(ClaimReceiptNumber(work(), 1, "LUIGI BIANCHI", today_), 2);
  EXPECT_EQ(NextReceiptNumber(work()), 3);
  EXPECT_EQ(rows(),
            "1|1|MARIO ROSSI|13|2026-03-02|P\n"
            "2|2|LUIGI BIANCHI|13|2026-03-02|P\n");
  // A header for a number that already has one is not written again.
  EXPECT_FALSE(WriteReceiptHeader(work(), 2, "ALTRO", today_));
}

// A receipt marked T, already sent, still holds its number, so 7 makes the next 8.
TEST_F(ReceiptNumberTest, SentReceiptsCountAndTheLastNumberIsNeverPassed) {
  work().connection().execute(
      "INSERT INTO scontrini (oper, eanrig, codope, trx) VALUES (7, '7', 13, 'T')");
  EXPECT_EQ(NextReceiptNumber(work()), 8);
  work().connection().execute(
      "INSERT INTO scontrini (oper, eanrig, codope, trx) VALUES (32767, '32767', 13, 'P')");
  // With 32767 taken, the claim gives no number rather than going past it, while the free 8 below
  // can still be claimed.
  EXPECT_EQ(ClaimReceiptNumber(work(), 32767, "PIENO", today_), std::nullopt);
  EXPECT_EQ(ClaimReceiptNumber(work(), 8, "OTTO", today_), 8);
}

}  // namespace
}  // namespace gw::receipts::test
