// The label request and price change screens on a real working database:
// the rows a scan and a confirmed price leave in "codean" and "listi01".
#include "labels/label_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "label_store.h"
#include "labels/morvi08.h"
#include "labels/morvi08b.h"

namespace gw::labels::test {
namespace {

// The clock stands at 2026-03-02 09:15; every box is answered OK.
class RecordingFrontEnd final : public ui::FrontEnd {
 public:
  // Keeps every prompt in the order shown and answers OK, so a test expecting no box asserts that
  // boxes is empty.
  int messageBox(const ui::MessageBoxRequest& box) override {
    boxes.push_back(box.prompt);
    return ui::vbOK;
  }
  // A fixed clock keeps whatever the screens read from now() the same on every run.
  DateTime now() override { return vb::MakeDate(2026, 3, 2, 9, 15, 0); }
  void print(const std::string&) override {}

  std::vector<std::string> boxes;
};

// Built once on first call and shared by all tests; it holds only what RegisterLabelScreens adds,
// so only label screens can be started.
const ui::ScreenRegistry& LabelScreens() {
  static const ui::ScreenRegistry registry = [] {
    ui::ScreenRegistry r;
    RegisterLabelScreens(r);
    return r;
  }();
  return registry;
}

class LabelScreensTest : public LabelStoreTest {
 protected:
  // The session's working database is kWorking, the same one work() opens, so the screens and the
  // rows() checks see the same tables.
  LabelScreensTest() : terminal_(front_end_, LabelScreens(), dir()) {
    SessionContext& s = terminal_.session;
    s.drive = "C:";
    s.pathdati = "C:\\quib\\dati.mdb";
    s.pathdati2 = s.pathdati;
    s.pathlavoro = kWorking;
  }

  void SetUp() override {
    sql(R"(
INSERT INTO codean (eanare, codare, aggi) VALUES ('8001111111111', 101, 'A');
INSERT INTO codean (eanare, codare) VALUES ('8001111111128', 101);
INSERT INTO codean (eanare, codare, aggi, pezzix) VALUES ('8001111111135', 101, 'A', 6);
INSERT INTO codean (eanare, codare, taglia, nseq) VALUES ('8002222222220', 202, 40, '9');
INSERT INTO codean (eanare, codare, nseq) VALUES ('8003333333333', 303, '10');
INSERT INTO listi01 (codart, desart, ivart, cofart, przpub, marg) VALUES (101, 'BIRRA', 10, 6.82, 9.9, 24);
INSERT INTO listi01 (codart, desart, ivart, cofart, przpub) VALUES (202, 'CAFFE', 22, 2.1, 3.49);
)");
  }

  // dynamic_cast on a reference throws std::bad_cast when the front form is not an S, failing the
  // test there.
  template <typename S>
  S& open(std::string_view screen) {
    terminal_.start(screen);
    return dynamic_cast<S&>(*terminal_.front());
  }

  // Key 13 is Enter, the key on which these fields act on what was pasted.
  void enter(ui::TextBox& field, std::string text) {
    terminal_.paste(field, std::move(text));
    terminal_.pressKey(field, 13);
  }

  // Declared before terminal_, so it is already constructed when the terminal's constructor
  // receives it.
  RecordingFrontEnd front_end_;
  ui::Terminal terminal_;
};

TEST_F(LabelScreensTest, ScanMarksTheOnlyCodeForOneLabelTwoSequenceNumbersOn) {
  morvi08& request = open<morvi08>("morvi08");
  enter(request.eanw, "8002222222220");
  EXPECT_EQ(rows("SELECT flagean, sta_eti, neti, taglia FROM codean WHERE codare = 202"),
            "'S','S',1,42");
  // The fixture's highest taglia is 40, so article 202's only code takes 42 and the session
  // counter follows it.
  EXPECT_EQ(terminal_.session.taglia, 42);
  EXPECT_EQ(request.totqw.Text(), "1");
  EXPECT_TRUE(front_end_.boxes.empty());
}

TEST_F(LabelScreensTest, NewPriceFromAMarginThenInCentsWithTheMarginItGives) {
  morvi08b& change = open<morvi08b>("morvi08b");
  enter(change.eanw, "8001111111128");
  // Cost 6,82 plus 10% VAT: 6,82 × 1,10 = 7,502, shown with two decimals.
  ASSERT_EQ(change.costow.Text(), "7,50");
  terminal_.click(change.nuovopvw);
  enter(change.margw, "25");
  // A 25% margin on the price: 7,50 / (1 − 0,25) = 10,00; the later 12,50 gives (12,50 − 7,50) /
  // 12,50 = 40%.
  ASSERT_EQ(change.nuovopvw.Text(), "10,00");
  terminal_.click(change.Command5);
  // One number two above the highest (10, not the "9" that sorts last as
  // text) for every code; the own-price codes repriced, a missing number
  // of pieces taken as 1.
  EXPECT_EQ(rows("SELECT eanare, flagean, prezzo, pezzix, prezzox, nseq FROM codean "
                 "WHERE codare = 101 ORDER BY eanare"),
            "'8001111111111','S',10,1,10,'12' | '8001111111128','S',Null,Null,Null,'12' | "
            "'8001111111135','S',10,6,60,'12'");
  EXPECT_EQ(rows("SELECT przpub, marg FROM listi01 WHERE codart = 101"), "10,25");

  enter(change.eanw, "8001111111111");
  ASSERT_EQ(change.margw.Text(), "25,00");
  terminal_.click(change.nuovopvw);
  enter(change.nuovopvw, "1250");
  // 12,50 over the cost with VAT of 7,50.
  EXPECT_EQ(rows("SELECT przpub, marg FROM listi01 WHERE codart = 101"), "12.5,40");
  // The second change takes the next number, 13, for all three codes of the article.
  EXPECT_EQ(rows("SELECT DISTINCT nseq FROM codean WHERE codare = 101"), "'13'");
  EXPECT_TRUE(front_end_.boxes.empty());
}

}  // namespace
}  // namespace gw::labels::test
