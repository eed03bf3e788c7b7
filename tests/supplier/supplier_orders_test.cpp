// The supplier-order confirmation on a real supplier database: all or
// nothing when the engine fails halfway, in both modes, and two terminals
// confirming at once, neither sharing a number nor losing a line.
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "supplier/cnfordf.h"
#include "supplier_fixture.h"

namespace gw::supplier::test {
namespace {

// Order 7 of this year to supplier 12 with one line of pasta; the working
// lines of a new order: pasta, coffee, and a line of no article.
constexpr std::string_view kStore = R"(
INSERT INTO testao (codutente, anno, numero, dscfornitore, codfor) VALUES (1, 2026, 7, 'ACME SPA', 12);
INSERT INTO ordini (codutente, bannoc, bnumer, bns, articoli, eanrig, imballo, costof, quantita, colli)
  VALUES (1, 2026, 7, 1, 100, '8001234567897', 6, 1.5, 6, 6);
INSERT INTO numeri (codutente, tipo, anno, ultnum) VALUES (1, 'OF', 2026, 7);
INSERT INTO listi01 (codart, desart, imbart, przart) VALUES (100, 'PASTA DI SEMOLA', 6, 1.5);
INSERT INTO listi01 (codart, desart, imbart, przart) VALUES (200, 'CAFFE MACINATO', 12, 1);
INSERT INTO ordine (eanrig, codcasa, colli, desfor, codfor) VALUES ('8001234567897', 100, 2, 'ACME SPA', 12);
INSERT INTO ordine (eanrig, codcasa, colli, desfor, codfor) VALUES ('8007654321019', 200, 1, 'ACME SPA', 12);
INSERT INTO ordine (eanrig, codcasa, colli, desfor, codfor) VALUES ('8009999999999', 999, 3, 'ACME SPA', 12);
)";

class SupplierOrderTest : public SupplierStoreTest {
 protected:
  SupplierOrderTest() { sql(kStore); }

  std::string snapshot() {
    return rows("SELECT * FROM testao") + "\n" + rows("SELECT * FROM ordini") + "\n" +
           rows("SELECT * FROM ordine") + "\n" + rows("SELECT * FROM numeri") + "\n" +
           rows("SELECT * FROM listi01");
  }
};

cnfordf& Open(Session& t) {
  t.terminal.session.codfor = 12;
  t.terminal.start("cnfordf");
  return dynamic_cast<cnfordf&>(*t.terminal.front());
}

TEST_F(SupplierOrderTest, AnEngineErrorHalfwayLeavesTheDatabaseAsItWas) {
  // The line of the coffee, the second working line, cannot be written.
  sql(data().refusal("ordini", "NEW.eanrig = '8007654321019'"));
  const std::string before = snapshot();
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "new order");
    Session t(dir());
    cnfordf& screen = Open(t);
    if (append) t.terminal.click(screen.Check1);
    t.terminal.click(append ? screen.Command2 : screen.Command1);

    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(t.front_end.boxes.size(), 1u);
    EXPECT_TRUE(t.front_end.boxes[0].starts_with(
        "16  Attenzione !!     Ordine non confermato, nessun dato è stato modificato: "))
        << t.front_end.boxes[0];
    EXPECT_NE(t.front_end.boxes[0].find("disco pieno"), std::string::npos);
    EXPECT_EQ(t.terminal.front(), &screen);
    EXPECT_EQ(screen.Command1.Visible, !append);
    EXPECT_EQ(screen.Command2.Visible, append);
    EXPECT_FALSE(screen.ProgressBar1.Visible);
  }
}

// Both screens open proposing number 8. The first confirms and its clerk
// enters a new line; the second, still showing 8, confirms it as order 9.
TEST_F(SupplierOrderTest, TwoTerminalsOpenOnOneNumberAndConfirmTwoOrders) {
  std::barrier both(2);
  int32_t number[2] = {0, 0};
  auto terminal = [&](int i) {
    Session t(dir());
    cnfordf& screen = Open(t);
    EXPECT_EQ(screen.numerow.Text(), "8");
    both.arrive_and_wait();
    if (i == 0) {
      t.terminal.click(screen.Command1);
      data()
          .open("vorsa/dati.mdb")
          ->execute(
              "INSERT INTO ordine (eanrig, codcasa, colli, desfor, codfor) "
              "VALUES ('8001234567880', 100, 5, 'ACME SPA', 12)");
    }
    both.arrive_and_wait();
    if (i == 1) t.terminal.click(screen.Command1);
    EXPECT_EQ(t.front_end.boxes,
              std::vector<std::string>{"64 Ordine Fornitore creato con successo "});
    number[i] = t.terminal.session.numero;
  };
  std::thread first(terminal, 0);
  std::thread second(terminal, 1);
  first.join();
  second.join();

  EXPECT_EQ(number[0], 8);
  EXPECT_EQ(number[1], 9);
  EXPECT_EQ(rows("SELECT numero, codfor FROM testao ORDER BY numero"), "7,12 | 8,12 | 9,12");
  EXPECT_EQ(rows("SELECT bnumer, bns, eanrig FROM ordini WHERE bnumer > 7 ORDER BY bnumer, bns"),
            "8,1,'8001234567897' | 8,2,'8007654321019' | 8,3,'8009999999999' | "
            "9,1,'8001234567880'");
  EXPECT_EQ(rows("SELECT ultnum FROM numeri"), "9");
  EXPECT_EQ(rows("SELECT count(*) FROM ordine"), "0");
}

// Two clicks at the same moment: the engine takes them one after the other;
// the first takes every working line, the second finds none and writes
// nothing. No number is given twice and no line is lost.
TEST_F(SupplierOrderTest, TwoConfirmationsAtTheSameMomentWriteOneOrder) {
  std::barrier both(2);
  std::vector<std::string> boxes[2];
  auto terminal = [&](int i) {
    Session t(dir());
    cnfordf& screen = Open(t);
    both.arrive_and_wait();
    t.terminal.click(screen.Command1);
    boxes[i] = t.front_end.boxes;
  };
  std::thread first(terminal, 0);
  std::thread second(terminal, 1);
  first.join();
  second.join();

  const std::vector<std::string> done{"64 Ordine Fornitore creato con successo "};
  const std::vector<std::string> none{"0  Attenzione !! Non esisteno articoli inseriti "};
  EXPECT_TRUE((boxes[0] == done && boxes[1] == none) || (boxes[0] == none && boxes[1] == done));
  EXPECT_EQ(rows("SELECT numero FROM testao ORDER BY numero"), "7 | 8");
  EXPECT_EQ(rows("SELECT count(*) FROM ordini WHERE bnumer = 8"), "3");
  EXPECT_EQ(rows("SELECT count(*) FROM ordine"), "0");
}

}  // namespace
}  // namespace gw::supplier::test
