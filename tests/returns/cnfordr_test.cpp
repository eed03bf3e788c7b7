// The return confirmation on a real supplier database: an engine failure
// halfway leaves every table as it was, the stock figures included, in
// both modes; two terminals confirming at once never share a number and
// move the stock once per line.
#include "returns/cnfordr.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "returns/return_screens.h"
#include "supplier/supplier_fixture.h"

namespace gw::returns::test {
namespace {

using supplier::test::SupplierFrontEnd;

// Note 3 of this year to supplier 12, still open, with a line of pasta; the
// series of "DDTRESFOR" and its counter; pasta and coffee with their stock
// and codes; the working lines of a return: pasta, coffee, a line of no
// article.
constexpr std::string_view kStore = R"(
INSERT INTO tipodoc (coddoc, numeratore) VALUES ('DDTRESFOR', 'RF');
INSERT INTO numeri (codutente, tipo, anno, ultnum) VALUES (1, 'RF', 2026, 3);
INSERT INTO reste (codutente, anno, numero, cliente, regis) VALUES (1, 2026, 3, 12, 'P');
INSERT INTO resmo (codutente, bannoc, bnumer, bns, articoli, eanrig, imballo, costof, colli, quantita)
  VALUES (1, 2026, 3, 1, 100, '8001234567897', 6, 1.2, 1, 6);
INSERT INTO listi01 (codart, desart, imbart, cofart, qinv, qacq, qres, qven, qgia, cosmp)
  VALUES (100, 'PASTA DI SEMOLA', 6, 1.2, 100, 50, 3, 20, 127, 1.25);
INSERT INTO listi01 (codart, desart, imbart, cofart, qinv, qres, qgia, cosmp)
  VALUES (200, 'CAFFE MACINATO', 12, 0.9, 60, 0, 60, 3);
INSERT INTO codean (eanare, codare, einv, eres, egia) VALUES ('8001234567897', 100, 10, 1, 9);
INSERT INTO codean (eanare, codare, einv, eres, egia) VALUES ('8007654321019', 200, 60, 0, 60);
INSERT INTO resi (eanrig, codcasa, colli, desfor, codfor) VALUES ('8001234567897', 100, 2, 'ACME SPA', 12);
INSERT INTO resi (eanrig, codcasa, colli, desfor, codfor) VALUES ('8007654321019', 200, 1, 'ACME SPA', 12);
INSERT INTO resi (eanrig, codcasa, colli, desfor, codfor) VALUES ('8009999999999', 999, 3, 'ACME SPA', 12);
)";

const ui::ScreenRegistry& ReturnScreens() {
  static const ui::ScreenRegistry registry = [] {
    ui::ScreenRegistry r;
    RegisterReturnScreens(r);
    return r;
  }();
  return registry;
}

// A terminal on the supplier database, opened on the return confirmation
// of supplier 12.
struct Session {
  explicit Session(const std::filesystem::path& dir) : terminal(front_end, ReturnScreens(), dir) {
    SessionContext& s = terminal.session;
    s.drive = "C:";
    s.pathdati = supplier::test::kSupplierStore;
    s.pathdati2 = supplier::test::kSupplierStore;
    s.pathlavoro = supplier::test::kSupplierStore;
    s.codutente = 1;
    s.codfor = 12;
    terminal.start("cnfordr");
  }
  cnfordr& screen() { return dynamic_cast<cnfordr&>(*terminal.front()); }

  SupplierFrontEnd front_end;
  ui::Terminal terminal;
};

class ReturnTest : public supplier::test::SupplierStoreTest {
 protected:
  ReturnTest() { sql(kStore); }

  std::string snapshot() {
    return rows("SELECT * FROM reste") + "\n" + rows("SELECT * FROM resmo") + "\n" +
           rows("SELECT * FROM resi") + "\n" + rows("SELECT * FROM numeri") + "\n" +
           rows("SELECT * FROM listi01") + "\n" + rows("SELECT * FROM codean");
  }
};

TEST_F(ReturnTest, AnEngineErrorHalfwayLeavesEveryTableAsItWas) {
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "new note");
    // A new note: the coffee's code, on the second working line, cannot
    // take its stock. Appending: the coffee's line cannot be written.
    if (append)
      sql(data().noRefusal("codean") +
          data().refusal("resmo", "NEW.eanrig = '8007654321019' AND NEW.bnumer = 3"));
    else
      sql("UPDATE reste SET regis = 'R';" +
          data().refusal("codean", "OLD.eanare = '8007654321019'", "UPDATE OF eres"));
    const std::string before = snapshot();
    Session t(dir());
    cnfordr& screen = t.screen();
    ASSERT_EQ(screen.Command2.Visible, append);
    t.terminal.click(append ? screen.Command2 : screen.Command1);

    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(t.front_end.boxes.size(), 1u);
    EXPECT_TRUE(t.front_end.boxes[0].starts_with(
        "16  Attenzione !!     Reso non confermato, nessun dato è stato modificato: "))
        << t.front_end.boxes[0];
    EXPECT_NE(t.front_end.boxes[0].find("disco pieno"), std::string::npos);
    EXPECT_EQ(t.terminal.front(), &screen);
    EXPECT_EQ(screen.Command1.Visible, !append);
    EXPECT_EQ(screen.Command2.Visible, append);
    sql("UPDATE reste SET regis = 'P'");
  }
}

// Appending to the open note: a line of a code the note holds takes the
// packages, and so does a second working row of a code the first one
// added.
TEST_F(ReturnTest, AppendingJoinsTheLineOfTheSameCode) {
  sql("INSERT INTO resi (eanrig, codcasa, colli, desfor, codfor) VALUES ('8007654321019', 200, 2, "
      "'ACME SPA', 12)");
  Session t(dir());
  cnfordr& screen = t.screen();
  ASSERT_TRUE(screen.Command2.Visible);
  t.terminal.click(screen.Command2);

  EXPECT_EQ(rows("SELECT bns, eanrig, colli, quantita FROM resmo WHERE bnumer = 3 ORDER BY rowid"),
            "1,'8001234567897',3,18 | 3,'8007654321019',3,36 | 4,'8009999999999',3,0");
}

// Both screens open proposing note 4. The first confirms and its clerk
// enters a new line; the second, still showing 4, confirms it as note 5.
// Every line moves the stock once.
TEST_F(ReturnTest, TwoTerminalsOpenOnOneNumberAndConfirmTwoNotes) {
  sql("UPDATE reste SET regis = 'R'");
  std::barrier both(2);
  int32_t number[2] = {0, 0};
  auto terminal = [&](int i) {
    Session t(dir());
    EXPECT_EQ(t.screen().numerow.Text(), "4");
    both.arrive_and_wait();
    if (i == 0) {
      t.terminal.click(t.screen().Command1);
      data()
          .open("vorsa/dati.mdb")
          ->execute(
              "INSERT INTO resi (eanrig, codcasa, colli, desfor, codfor) "
              "VALUES ('8001234567897', 100, 1, 'ACME SPA', 12)");
    }
    both.arrive_and_wait();
    if (i == 1) t.terminal.click(t.screen().Command1);
    EXPECT_EQ(t.front_end.boxes,
              std::vector<std::string>{"64 DDT - Reso Fornitore creato con successo "});
    number[i] = t.terminal.session.numero;
  };
  std::thread first(terminal, 0);
  std::thread second(terminal, 1);
  first.join();
  second.join();

  EXPECT_EQ(number[0], 4);
  EXPECT_EQ(number[1], 5);
  EXPECT_EQ(rows("SELECT numero, regis FROM reste ORDER BY numero"), "3,'R' | 4,'P' | 5,'P'");
  EXPECT_EQ(rows("SELECT bnumer, bns, eanrig, quantita FROM resmo WHERE bnumer > 3 "
                 "ORDER BY bnumer, bns"),
            "4,1,'8001234567897',12 | 4,2,'8007654321019',12 | 4,3,'8009999999999',0 | "
            "5,1,'8001234567897',6");
  EXPECT_EQ(rows("SELECT ultnum FROM numeri"), "5");
  // 3 + 12 + 6 returned: 100 + 50 - 21 - 20 on hand, at 1,25.
  EXPECT_EQ(rows("SELECT codart, qres, qgia, valgia FROM listi01 ORDER BY codart"),
            "100,21,109,136.25 | 200,12,48,144");
  EXPECT_EQ(rows("SELECT eanare, eres, egia FROM codean ORDER BY eanare"),
            "'8001234567897',19,-9 | '8007654321019',12,48");
}

// Two clicks at the same moment: the engine takes them one after the other;
// the first takes every working line, the second finds none and writes
// nothing; the stock moves once.
TEST_F(ReturnTest, TwoConfirmationsAtTheSameMomentWriteOneNote) {
  sql("UPDATE reste SET regis = 'R'");
  std::barrier both(2);
  std::vector<std::string> boxes[2];
  auto terminal = [&](int i) {
    Session t(dir());
    both.arrive_and_wait();
    t.terminal.click(t.screen().Command1);
    boxes[i] = t.front_end.boxes;
  };
  std::thread first(terminal, 0);
  std::thread second(terminal, 1);
  first.join();
  second.join();

  const std::vector<std::string> done{"64 DDT - Reso Fornitore creato con successo "};
  const std::vector<std::string> none{"0  Attenzione !! Non esisteno articoli inseriti "};
  EXPECT_TRUE((boxes[0] == done && boxes[1] == none) || (boxes[0] == none && boxes[1] == done));
  EXPECT_EQ(rows("SELECT numero FROM reste ORDER BY numero"), "3 | 4");
  EXPECT_EQ(rows("SELECT count(*) FROM resmo WHERE bnumer = 4"), "3");
  EXPECT_EQ(rows("SELECT codart, qres FROM listi01 ORDER BY codart"), "100,15 | 200,12");
  EXPECT_EQ(rows("SELECT count(*) FROM resi"), "0");
}

}  // namespace
}  // namespace gw::returns::test
