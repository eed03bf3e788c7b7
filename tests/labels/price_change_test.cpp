// The price change on a real working database: every code of the article
// into the selection under one number, the own-price codes repriced, the
// price list written only with a margin; numbers taken as numbers and
// never shared with another terminal; all or nothing when the engine fails
// halfway.
#include "labels/price_change.h"

#include <gtest/gtest.h>

#include "label_store.h"

namespace gw::labels::test {
namespace {

constexpr const char* kCodes =
    "SELECT eanare, flagean, prezzo, pezzix, prezzox, nseq FROM codean ORDER BY rowid";
constexpr const char* kPrice = "SELECT przpub, marg FROM listi01 WHERE codart = 101";

class PriceChangeTest : public LabelStoreTest {
 protected:
  void SetUp() override {
    sql(R"(
INSERT INTO codean (eanare, codare, aggi, nseq) VALUES ('8001111111135', 101, 'A', '3');
INSERT INTO codean (eanare, codare, aggi, pezzix, nseq) VALUES ('8001111111111', 101, 'A', 6, 'x');
INSERT INTO codean (eanare, codare, aggi, prezzo) VALUES ('8001111111128', 101, '', 1.5);
INSERT INTO codean (eanare, codare, nseq) VALUES ('8002222222220', 202, '9');
INSERT INTO codean (eanare, codare, nseq) VALUES ('8003333333333', 303, '10');
INSERT INTO listi01 (codart, przpub, marg) VALUES (101, 9.9, 24);
)");
  }
};

TEST_F(PriceChangeTest, EveryCodeUnderOneNumberOwnPriceCodesRepriced) {
  int32_t nseq = HighestPriceChange(work()) + 1;
  ASSERT_EQ(nseq, 11);
  ChangePrice(work(), {101, 2.35, "25,00"}, nseq);
  EXPECT_EQ(nseq, 12);
  EXPECT_EQ(rows(kCodes),
            "'8001111111135','S',2.35,1,2.35,'12' | '8001111111111','S',2.35,6,14.1,'12' | "
            "'8001111111128','S',1.5,Null,Null,'12' | '8002222222220',Null,Null,Null,Null,'9' | "
            "'8003333333333',Null,Null,Null,Null,'10'");
  EXPECT_EQ(rows(kPrice), "2.35,25");
}

TEST_F(PriceChangeTest, PriceListIsLeftWithoutAMargin) {
  int32_t nseq = 11;
  ChangePrice(work(), {101, 5, "  "}, nseq);
  EXPECT_EQ(rows(kPrice), "9.9,24");
  EXPECT_EQ(rows("SELECT DISTINCT flagean, nseq FROM codean WHERE codare = 101"), "'S','12'");
}

TEST_F(PriceChangeTest, NumbersGoOnFromTheHighestWhenAnotherTerminalWentPastThem) {
  int32_t nseq = 11;
  sql("UPDATE codean SET nseq = '40' WHERE codare = 303");
  ChangePrice(work(), {101, 5, "20"}, nseq);
  EXPECT_EQ(nseq, 41);
  EXPECT_EQ(HighestPriceChange(work()), 41);
  sql("UPDATE codean SET nseq = Null");
  EXPECT_EQ(HighestPriceChange(work()), 0);
}

TEST_F(PriceChangeTest, EngineFailureHalfwayLeavesCodesAndPriceListAsTheyWere) {
  const std::string codes = rows(kCodes);
  const std::string price = rows(kPrice);
  struct Fault {
    const char* table;
    const char* condition;
  } faults[] = {
      // The last code of the article, after the other two were written.
      {"codean", "NEW.eanare = '8001111111135'"},
      // The price list, after every code was written.
      {"listi01", "1 = 1"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.table);
    sql(data().refusal(fault.table, fault.condition, "UPDATE"));
    int32_t nseq = 11;
    EXPECT_THROW(ChangePrice(work(), {101, 2.35, "25"}, nseq), std::exception);
    EXPECT_EQ(nseq, 11);
    EXPECT_EQ(rows(kCodes), codes);
    EXPECT_EQ(rows(kPrice), price);
    sql(data().noRefusal(fault.table));
  }
  // The fault gone, the same change goes through.
  int32_t nseq = 11;
  ChangePrice(work(), {101, 2.35, "25"}, nseq);
  EXPECT_EQ(rows(kPrice), "2.35,25");
}

}  // namespace
}  // namespace gw::labels::test
