// The supplier screens against a real store file: the shelf labels of an
// order and what the clerk is told when the printer does not take them,
// and the all-or-nothing writes of deleting an order and of receiving.
#include <gtest/gtest.h>

#include "supplier/shelf_labels.h"
#include "supplier_fixture.h"

namespace gw::supplier::test {
namespace {

using ui::Button;
using ui::Grid;
using ui::TextBox;

std::string Labels(int copies, std::string_view ean, int line, std::string_view desart,
                   int32_t article) {
  std::string job;
  for (int i = 0; i < copies; ++i) job += LabelBlock(BarcodeData(ean, 12, line), desart, article);
  return job;
}

const std::string kPastaJob = Labels(1, "8001234567897", 1, "PASTA DI SEMOLA", 100);
const std::string kCaffeJob = Labels(3, "8007654321019", 3, "CAFFE MACINATO", 200);
constexpr std::string_view kZuccheroMissing =
    "riga 4 8005555555555 ZUCCHERO: articolo non presente in archivio";

class SupplierScreensTest : public SupplierStoreTest {
 protected:
  SupplierScreensTest() { orderTwelve(); }

  std::string order() {
    return rows("SELECT * FROM testao ORDER BY numero") + "\n" +
           rows("SELECT * FROM ordini ORDER BY bnumer, bns") + "\n" +
           rows("SELECT * FROM codean ORDER BY eanare");
  }
};

// One job per line in list order (to receive, then received), one label per
// delivered package, none for a line whose article is unknown.
TEST_F(SupplierScreensTest, LabelsOfAnOrderOneJobPerLine) {
  Session t(dir());
  t.openOrder(12);
  t.terminal.click(t.control<Button>("Command3"));
  EXPECT_EQ(t.front_end.jobs, (std::vector<std::string>{kPastaJob, kCaffeJob}));
  EXPECT_EQ(t.front_end.boxes,
            (std::vector<std::string>{"16 ATTENZIONE !!!. Etichette non stampate:\n" +
                                      std::string(kZuccheroMissing)}));

  sql("INSERT INTO articoli (codart, desart) VALUES (300, 'ZUCCHERO SEMOLATO');");
  t.front_end.boxes.clear();
  t.terminal.click(t.control<Button>("Command3"));
  EXPECT_EQ(t.front_end.jobs.size(), 5u);
  EXPECT_EQ(t.front_end.boxes,
            (std::vector<std::string>{"64 Le etichette sono state stampate ...."}));
}

TEST_F(SupplierScreensTest, LabelsNotTakenByThePrinterAreNamed) {
  sql("INSERT INTO articoli (codart, desart) VALUES (300, 'ZUCCHERO SEMOLATO');");
  Session t(dir());
  std::vector<std::string> printed;
  t.front_end.printer = [&](const std::string& job) {
    if (job == kCaffeJob) throw ui::PrintError("carta esaurita");
    printed.push_back(job);
  };
  t.openOrder(12);
  t.terminal.click(t.control<Button>("Command3"));
  EXPECT_EQ(printed.size(), 2u);
  EXPECT_EQ(t.front_end.boxes,
            (std::vector<std::string>{"16 ATTENZIONE !!!. Etichette non stampate:\n"
                                      "riga 3 8007654321019 CAFFE: carta esaurita"}));

  t.front_end.boxes.clear();
  t.front_end.printer = [](const std::string&) { throw ui::PrintError("nessuna stampante"); };
  t.terminal.click(t.control<Button>("Command3"));
  EXPECT_EQ(t.front_end.boxes,
            (std::vector<std::string>{"16 ATTENZIONE !!!. Etichette non stampate:\n"
                                      "riga 1 8001234567897 PASTA: nessuna stampante\n"
                                      "riga 4 8005555555555 ZUCCHERO: nessuna stampante\n"
                                      "riga 3 8007654321019 CAFFE: nessuna stampante"}));
}

TEST_F(SupplierScreensTest, DeletingAnOrderIsAllOrNothing) {
  sql("INSERT INTO testao (anno, numero, codfor, fl1ts) VALUES (2026, 13, 12, ' ');"
      "INSERT INTO ordini (bannoc, bnumer, bns, articoli) VALUES (2026, 13, 1, 100);");
  sql(data().refusal("ordini", "OLD.bns = 3", "DELETE"));
  const std::string before = order();
  Session t(dir());
  t.openOrder(12);
  t.front_end.answers = {ui::vbYes};
  t.terminal.click(t.control<Button>("Command4"));
  EXPECT_EQ(order(), before);
  ASSERT_EQ(t.front_end.boxes.size(), 2u);
  EXPECT_NE(t.front_end.boxes[1].find("disco pieno"), std::string::npos);
  EXPECT_EQ(t.terminal.front()->name(), "plov10");

  sql(data().noRefusal("ordini"));
  t.front_end.answers = {ui::vbYes};
  t.terminal.click(t.control<Button>("Command4"));
  EXPECT_EQ(t.terminal.front()->name(), "plov08");
  EXPECT_EQ(rows("SELECT numero FROM testao"), "13");
  EXPECT_EQ(rows("SELECT bnumer, bns FROM ordini"), "13,1");
}

TEST_F(SupplierScreensTest, ReceivingStoresTheLineAndTheCodeTogether) {
  sql(data().refusal("codean", "1 = 1"));
  const std::string before = order();
  Session t(dir());
  t.openOrder(12);
  t.terminal.cellClick(t.control<Grid>("ord"), 1, 1);
  t.terminal.click(t.control<Button>("Command5"));
  ASSERT_EQ(t.terminal.front()->name(), "plov09");
  t.terminal.paste(t.control<TextBox>("eanw"), "8009999999999");
  t.terminal.paste(t.control<TextBox>("lottofw"), "L-2026/7");
  t.terminal.type(t.control<TextBox>("collicw"), "3");
  t.terminal.pressKey(t.control<TextBox>("collicw"), 13);
  EXPECT_EQ(t.control<TextBox>("quanciw").Text(), "18");
  t.terminal.pressKey(t.control<TextBox>("quanciw"), 13);
  EXPECT_EQ(order(), before);
  EXPECT_EQ(t.terminal.front()->name(), "plov09");

  sql(data().noRefusal("codean"));
  t.terminal.pressKey(t.control<TextBox>("quanciw"), 13);
  EXPECT_EQ(t.terminal.front()->name(), "plov10");
  EXPECT_EQ(rows("SELECT bflag1, collic, quanci, lotto, eanrig FROM ordini WHERE bns = 1"),
            "'C',3,18,'L-2026/7','8009999999999'");
  EXPECT_EQ(rows("SELECT codare FROM codean WHERE eanare = '8009999999999'"), "100");
}

// A supplier's case label scanned on the order's lines opens the line of
// its article with the lot and the packages it carries, to confirm as
// usual. The case GTIN-14 is unknown: the unit EAN inside it finds PASTA.
TEST_F(SupplierScreensTest, ACaseLabelOpensItsLineWithLotAndPackages) {
  Session t(dir());
  t.openOrder(12);
  t.terminal.type(t.control<TextBox>("eanw"), "\0350218001234567894373\03510LOTTO-7");
  t.terminal.pressKey(t.control<TextBox>("eanw"), 13);
  ASSERT_EQ(t.terminal.front()->name(), "plov09");
  EXPECT_EQ(t.front_end.boxes, std::vector<std::string>{});
  EXPECT_EQ(t.control<TextBox>("descrw").Text(), "PASTA");
  EXPECT_EQ(t.control<TextBox>("eanw").Text(), "8001234567897");
  EXPECT_EQ(t.control<TextBox>("lottofw").Text(), "LOTTO-7");
  EXPECT_EQ(t.control<TextBox>("collicw").Text(), "3");
  EXPECT_EQ(t.control<TextBox>("quanciw").Text(), "18");
  EXPECT_EQ(t.terminal.focused()->name(), "quanciw");
  t.terminal.pressKey(t.control<TextBox>("quanciw"), 13);
  EXPECT_EQ(t.terminal.front()->name(), "plov10");
  EXPECT_EQ(rows("SELECT bflag1, collic, quanci, lotto FROM ordini WHERE bns = 1"),
            "'C',3,18,'LOTTO-7'");
}

// A lot longer than "Lotto fornitore" refuses the label; a wrong check
// digit gives "Codice non valido" and nothing else; an unknown article is
// told as for any code. Nothing is written.
TEST_F(SupplierScreensTest, CaseLabelsThatOpenNoLine) {
  const std::string before = order();
  const struct {
    std::string_view scanned;
    std::string_view box;
    std::string_view left;  // in eanw afterwards
  } cases[] = {
      {"]C10108001234567897\03510ABCDEFGHIJKLMNOP",
       "16 ATTENZIONE !!!. Il lotto ABCDEFGHIJKLMNOP supera i 15 caratteri di Lotto fornitore", ""},
      {"]C1010800123456789010L1", "16 Codice non valido", "]C1010800123456789010L1"},
      {"]C1010800999999999110L1", "64 ATTENZIONE !!!. Codice EAN non presente in archivio",
       "]C1010800999999999110L1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scanned);
    Session t(dir());
    t.openOrder(12);
    t.terminal.type(t.control<TextBox>("eanw"), c.scanned);
    t.terminal.pressKey(t.control<TextBox>("eanw"), 13);
    EXPECT_EQ(t.front_end.boxes, std::vector<std::string>{std::string(c.box)});
    EXPECT_EQ(t.terminal.front()->name(), "plov10");
    EXPECT_EQ(t.control<TextBox>("eanw").Text(), c.left);
    EXPECT_EQ(order(), before);
  }
}

// What a clerk types as delivered must be a number, not negative and below
// the bound of the save path; nothing else is written.
TEST_F(SupplierScreensTest, DeliveredValuesOutOfRangeAreRefused) {
  const std::string before = order();
  for (std::string_view typed : {"abc", "-1", "1E+999", "999999", "1,2,3"}) {
    SCOPED_TRACE(typed);
    Session t(dir());
    t.openOrder(12);
    t.terminal.cellClick(t.control<Grid>("ord"), 1, 1);
    t.terminal.click(t.control<Button>("Command5"));
    t.terminal.paste(t.control<TextBox>("quanciw"), std::string(typed));
    t.terminal.pressKey(t.control<TextBox>("quanciw"), 13);
    EXPECT_EQ(t.front_end.boxes,
              (std::vector<std::string>{"0 ATTENZIONE ! Inserire la Q.tà corretta"}));
    EXPECT_EQ(t.control<TextBox>("quanciw").Text(), "");
    EXPECT_EQ(t.terminal.focused()->name(), "quanciw");
    EXPECT_EQ(order(), before);
  }
}

}  // namespace
}  // namespace gw::supplier::test
