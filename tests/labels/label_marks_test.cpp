// The label marks on a real working database: the two rows a marking
// writes and their sequence numbers, numbers that never repeat when
// another terminal has marked meanwhile, the total and the selection.
#include "labels/label_marks.h"

#include <gtest/gtest.h>

#include "core/vb/vb.h"
#include "label_store.h"

namespace gw::labels::test {
namespace {

constexpr const char* kMarks =
    "SELECT eanare, flagean, sta_eti, neti, taglia FROM codean ORDER BY rowid";

class LabelMarksTest : public LabelStoreTest {
 protected:
  void SetUp() override {
    sql(R"(
INSERT INTO codean (eanare, codare) VALUES ('8001111111111', 101);
INSERT INTO codean (eanare, codare) VALUES ('8002222222220', 202);
INSERT INTO codean (eanare, codare) VALUES ('8002222222237', 202);
INSERT INTO codean (eanare, codare, flagean, sta_eti, neti, taglia) VALUES ('8003333333333', 303, 'S', 'S', 2, 40);
)");
  }
};

TEST_F(LabelMarksTest, SingleCodeIsWrittenTwiceAndSeveralCodesMarkTheFirstAndTheScanned) {
  ASSERT_EQ(HighestLabelSequence(work()), 40);
  int16_t taglia = 40;
  MarkArticle(work(), 101, "8001111111111", 1, taglia);
  EXPECT_EQ(taglia, 42);
  MarkArticle(work(), 202, "8002222222237", 3, taglia);
  EXPECT_EQ(taglia, 44);
  EXPECT_EQ(rows(kMarks),
            "'8001111111111','S','S',1,42 | '8002222222220','S','S',3,43 | "
            "'8002222222237','S','S',3,44 | '8003333333333','S','S',2,40");
  EXPECT_EQ(RequestedLabels(work()), 9);
}

TEST_F(LabelMarksTest, CodeWithoutArticleOrArticleWithoutCodeMarksWhatItFinds) {
  int16_t taglia = 40;
  // An in-store code matched to article 202 by its prefix: only the
  // article's first row exists to mark.
  MarkArticle(work(), 202, "0000000002345", 1, taglia);
  // A code with no row and no article: nothing.
  MarkArticle(work(), 0, "8009999999999", 1, taglia);
  EXPECT_EQ(taglia, 41);
  EXPECT_EQ(rows("SELECT eanare, taglia FROM codean WHERE taglia IS NOT NULL ORDER BY rowid"),
            "'8002222222220',41 | '8003333333333',40");
}

TEST_F(LabelMarksTest, NumbersGoOnFromTheHighestWhenAnotherTerminalWentPastThem) {
  // This terminal read 40 when its screen opened; another one has marked
  // up to 57 since.
  sql("UPDATE codean SET taglia = 57 WHERE eanare = '8003333333333'");
  int16_t taglia = 40;
  MarkArticle(work(), 101, "8001111111111", 1, taglia);
  EXPECT_EQ(taglia, 59);
  // The label printing has taken the numbers back: this terminal goes on.
  sql("UPDATE codean SET taglia = Null");
  MarkArticle(work(), 101, "8001111111111", 1, taglia);
  EXPECT_EQ(taglia, 61);
}

TEST_F(LabelMarksTest, NumberPastTheIntegerFieldMarksNothing) {
  sql("UPDATE codean SET taglia = 32766 WHERE eanare = '8003333333333'");
  int16_t taglia = 32766;
  EXPECT_THROW(MarkArticle(work(), 101, "8001111111111", 1, taglia), vb::RuntimeError);
  EXPECT_EQ(taglia, 32766);
  EXPECT_EQ(rows("SELECT flagean, taglia FROM codean WHERE eanare = '8001111111111'"), "Null,Null");
}

TEST_F(LabelMarksTest, TotalCountsRequestedLabelsWithNullAsZero) {
  sql(R"(
INSERT INTO codean (eanare, codare, sta_eti) VALUES ('8005555555555', 505, 'S');
INSERT INTO codean (eanare, codare, sta_eti, neti) VALUES ('8006666666666', 606, '', 7);
INSERT INTO codean (eanare, codare, sta_eti, neti) VALUES ('8007777777777', 707, 's', 0.5);
)");
  EXPECT_EQ(RequestedLabels(work()), 2.5);
  sql("DELETE FROM codean");
  EXPECT_EQ(RequestedLabels(work()), 0);
  EXPECT_EQ(HighestLabelSequence(work()), std::nullopt);
}

TEST_F(LabelMarksTest, ClearingTheSelectionKeepsThePrintMarks) {
  int16_t taglia = 40;
  MarkArticle(work(), 202, "8002222222237", 1, taglia);
  ClearSelection(work());
  EXPECT_EQ(rows(kMarks),
            "'8001111111111',Null,Null,Null,Null | '8002222222220','','S',1,41 | "
            "'8002222222237','','S',1,42 | '8003333333333','','S',2,40");
}

}  // namespace
}  // namespace gw::labels::test
