// The order confirmation: the line figures of both modes, what a new order
// and an addition write, all or nothing when the engine fails halfway, the
// refusals that write nothing, and the order number when two terminals
// confirm at once.
#include "orders/cnford.h"

#include <gtest/gtest.h>

#include <barrier>
#include <fstream>
#include <functional>
#include <thread>

#include "core/audit.h"
#include "core/db/paths.h"
#include "order_fixture.h"

namespace gw::orders::test {
namespace {

// --- Line figures -----------------------------------------------------------

std::string Show(const OrderLine& l) {
  // Joins the line's fields with "|" and quotes the two texts so their blank padding shows in the
  // comparison; numbers go through vb::NumberText, which writes the decimal comma seen in the
  // expected strings ("1,5").
  return l.unitam + "|" + vb::NumberText(l.imballo) + "|" + vb::NumberText(l.prezzo) + "|" +
         vb::NumberText(l.quantita) + "|" + vb::NumberText(l.colli) + "|" +
         vb::NumberText(l.totrig) + "|" + std::to_string(l.articoli) + "|" + std::to_string(l.iva) +
         "|'" + l.descrizione + "'|'" + l.desgru + "'|" + l.eanrig;
}

TEST(BuildOrderLine, FiguresOfBothModes) {
  // Judging by the expected figures, 6 is the article's pack size, 1.5 its price and 4 its VAT.
  const ArticleData article{"ACQUA NATURALE", 6, 1.5, 4, "PZ", "BEVANDE"};
  // The working row's own figures, which the no-article cases show: pack size 3, VAT 10, group
  // "GRUPPO" and 2 packs.
  const WorkingLine carton{"8000000000101", 77, "ACQUA DA BANCO", "CT", 3, 10, "GRUPPO", 2};
  WorkingLine pieces = carton;
  pieces.unitam = "PZ";
  // Descriptions come back blank-padded to one fixed width, so the expected texts carry the
  // padding too.
  const std::string acqua = "'ACQUA NATURALE                     '";
  const std::string banco = "'ACQUA DA BANCO                     '";
  const std::string missing = "'Articolo non Trovato !!!!!!!       '";
  // The case holds a reference to the row, so carton and pieces must outlive the array.
  struct Case {
    ConfirmMode mode;
    const WorkingLine& row;
    const ArticleData* article;
    std::string expected;
  } cases[] = {
      {ConfirmMode::NewOrder, carton, &article,
       "CT|6|1,5|2|12|18|101|4|" + acqua + "|'BEVANDE             '|8000000000101"},
      {ConfirmMode::NewOrder, pieces, &article,
       "PZ|6|1,5|2|2|3|101|4|" + acqua + "|'BEVANDE             '|8000000000101"},
      {ConfirmMode::AddToOrder, carton, &article,
       "PZ|6|1,5|2|12|18|101|4|" + acqua + "|'BEVANDE'|8000000000101"},
      {ConfirmMode::AddToOrder, pieces, &article,
       "PZ|6|1,5|2|12|18|101|4|" + acqua + "|'BEVANDE'|8000000000101"},
      {ConfirmMode::NewOrder, carton, nullptr,
       "CT|3|0|2|6|0|0|10|" + banco + "|'GRUPPO              '|8000000000101"},
      {ConfirmMode::AddToOrder, carton, nullptr,
       "00|0|0|2|0|0|101|0|" + missing + "|''|8000000000101"},
  };
  // Traced: a new order of cartons multiplies the packs, 2 × 6 = 12 pieces and 12 × 1,5 = 18,
  // while in pieces the 2 stay 2 and the total is 3. An addition always gives "PZ" with the
  // multiplied figures and an unpadded group. Without an article, a new order uses the row's
  // description, pack size 3 (2 × 3 = 6) and VAT 10, at price 0 and article 0. An addition instead
  // keeps article 101, unit "00" and the not-found text.
  for (const Case& c : cases)
    EXPECT_EQ(Show(BuildOrderLine(c.mode, c.row, 101, c.article)), c.expected);
}

// --- The screen on a store -------------------------------------------------

constexpr std::string_view kArticles = R"(
INSERT INTO clienti (codcliente, dsccliente) VALUES (1, 'SUPERMERCATO ROSSI');
INSERT INTO articolo (codart, desart, imbart, przart, ivart, umart, desgru)
  VALUES (101, 'ACQUA NATURALE', 6, 1.5, 4, 'PZ', 'BEVANDE');
INSERT INTO articolo (codart, desart, imbart, przart, ivart, umart, desgru)
  VALUES (104, 'BISCOTTI', 12, 2.25, 10, 'CT', 'DOLCI');
INSERT INTO articolo (codart, desart, imbart, przart, ivart, umart, desgru)
  VALUES (105, 'OLIO', 1, 7, 4, 'PZ', 'CONDIMENTI');
INSERT INTO codean (eanare, codare) VALUES ('8000000000101', 101);
)";

// Working lines of "T" for a new order: an article found through its EAN,
// a line of another department, a line without packs, an 8-character code
// of no article, an article found by the line's own code.
constexpr std::string_view kNewOrder = R"(
INSERT INTO testa (anno, numero) VALUES (2025, 9);
INSERT INTO testa (anno, numero) VALUES (2026, 4);
INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, imballo, iva, desgru, colli, tipord)
  VALUES ('8000000000101', 0, 'ACQUA DA BANCO', 'CT', 3, 10, '.', 2, 'T');
INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, imballo, iva, desgru, colli, tipord)
  VALUES ('8000000000202', 0, 'SALAME', 'CT', 1, 10, '.', 5, 'M');
INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, imballo, iva, desgru, colli, tipord)
  VALUES ('8000000000303', 105, 'OLIO', 'CT', 1, 10, '.', 0, 'T');
INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, imballo, iva, desgru, colli, tipord)
  VALUES ('12345678', 999, 'PANE SFUSO', 'PZ', 1, 4, 'FORNO', 1, 'T');
INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, imballo, iva, desgru, colli, tipord)
  VALUES ('8000000000404', 104, 'BISCOTTI', 'PZ', 1, 10, '.', 3, 'T');
)";

// Order 3 of 2026 with two lines, and working lines of "T" to add to it:
// one of an EAN already in the order, one new, one of no article.
constexpr std::string_view kAddOrder = R"(
INSERT INTO testa (anno, numero) VALUES (2026, 2);
INSERT INTO testa (anno, numero) VALUES (2026, 3);
INSERT INTO movimenti (bannoc, bnumer, bns, eanrig, quantita, colli, prezzo, totrig)
  VALUES (2026, 2, 7, '8000000000101', 1, 6, 1.5, 9);
INSERT INTO movimenti (bannoc, bnumer, bns, eanrig, quantita, colli, prezzo, totrig)
  VALUES (2026, 3, 1, '8000000000101', 1, 6, 1.5, 9);
INSERT INTO movimenti (bannoc, bnumer, bns, eanrig, quantita, colli, prezzo, totrig)
  VALUES (2026, 3, 2, '8000000000505', 1, 1, 3, 3);
INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, imballo, iva, desgru, colli, tipord)
  VALUES ('8000000000101', 0, 'ACQUA DA BANCO', 'CT', 3, 10, '.', 2, 'T');
INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, imballo, iva, desgru, colli, tipord)
  VALUES ('8000000000202', 0, 'SALAME', 'CT', 1, 10, '.', 5, 'M');
INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, imballo, iva, desgru, colli, tipord)
  VALUES ('8000000000404', 104, 'BISCOTTI', 'PZ', 1, 10, '.', 1, 'T');
INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, imballo, iva, desgru, colli, tipord)
  VALUES ('77', 0, 'SCONOSCIUTO', 'CT', 4, 10, '.', 2, 'T');
)";

// Every written line in insertion order; rows() joins the rows with " | ".
constexpr std::string_view kLines =
    "SELECT bannoc,bnumer,bns,bdator,articoli,eanrig,descrizione,unitam,imballo,prezzo,colli,"
    "quantita,iva,desgru,totrig FROM movimenti ORDER BY rowid";

// Each test starts from the customer, three articles and the EAN 8000000000101 of article 101,
// then adds its own working rows.
class ConfirmTest : public OrderStoreTest {
 protected:
  void SetUp() override { sql(kArticles); }
};

TEST_F(ConfirmTest, NewOrderWritesHeaderLinesAndStampsAndDeletesTheDepartmentsLines) {
  sql(kNewOrder);
  Session t(dir(), "T");
  cnford& screen = t.start<cnford>("cnford");
  // The number offered is one past the highest header of the current year: 4 of 2026 gives 5, and
  // header 9 of 2025 does not count.
  EXPECT_EQ(screen.numerow.Text(), "5");
  t.terminal.click(screen.Command1);

  EXPECT_TRUE(t.front_end.boxes.empty());
  EXPECT_FALSE(screen.Command1.Visible);
  EXPECT_FALSE(screen.ProgressBar1.Visible);
  // The new header carries customer 1's name, a blank price-list code and the flag 'I'.
  EXPECT_EQ(rows("SELECT anno,numero,dataor,dsccliente,cliente,codlis,fl3ts FROM testa "
                 "WHERE anno = 2026 AND numero = 5"),
            "2026,5,'2026-03-02','SUPERMERCATO ROSSI                 ',1,'  ','I'");
  // Traced: ACQUA is found by its EAN, so 2 cartons of 6 give 12 pieces and 12 × 1.5 = 18. OLIO
  // has 0 packs and gets no line. The 8-character code is padded with zeros to 13 and, with no
  // article 999, has price 0. BISCOTTI is found by its own code in pieces, so 3 × 2.25 = 6.75 with
  // the article's pack size 12. Lines are numbered 1 to 3.
  EXPECT_EQ(rows(kLines),
            "2026,5,1,'2026-03-02',101,'8000000000101','ACQUA NATURALE                     ',"
            "'CT',6,1.5,12,2,4,'BEVANDE             ',18"
            " | "
            "2026,5,2,'2026-03-02',0,'0000012345678','PANE SFUSO                         ',"
            "'PZ',1,0,1,1,4,'FORNO               ',0"
            " | "
            "2026,5,3,'2026-03-02',104,'8000000000404','BISCOTTI                           ',"
            "'PZ',12,2.25,3,3,10,'DOLCI               ',6.75");
  // Only department T's working rows are deleted; the row of M stays.
  EXPECT_EQ(rows("SELECT eanrig, tipord FROM ordine"), "'8000000000202','M'");
  // Each ordered article is stamped with its packs and the date; OLIO, left out for having no
  // packs, is not.
  EXPECT_EQ(rows("SELECT codart, colliuo, datauo FROM articolo ORDER BY codart"),
            "101,2,'2026-03-02' | 104,3,'2026-03-02' | 105,Null,Null");
}

// Check1 chooses the year's last order, 3. The line of its EAN already in order 3 grows to 1 + 2 =
// 3, 6 + 12 = 18 and 9 + 18 = 27, while the same EAN in order 2 is untouched. The new lines take
// numbers 4 and 5, above the order's highest, 2. BISCOTTI gets the article's unit "CT" and 1 × 12
// pieces at 2.25 = 27. Code 77 gets 13 zero-padded digits and the not-found figures.
TEST_F(ConfirmTest, AddMergesByEanAndNumbersLinesAfterTheOrdersLast) {
  sql(kAddOrder);
  Session t(dir(), "T");
  cnford& screen = t.start<cnford>("cnford");
  t.terminal.click(screen.Check1);
  EXPECT_EQ(t.terminal.session.numero, 3);
  t.terminal.click(screen.Command2);

  EXPECT_TRUE(t.front_end.boxes.empty());
  EXPECT_FALSE(screen.Command1.Visible);
  EXPECT_FALSE(screen.Command2.Visible);
  // Adding writes no header.
  EXPECT_EQ(rows("SELECT count(*) FROM testa"), "2");
  EXPECT_EQ(rows("SELECT bns,eanrig,quantita,colli,totrig FROM movimenti WHERE bnumer = 2"),
            "7,'8000000000101',1,6,9");
  EXPECT_EQ(rows("SELECT bns,articoli,eanrig,descrizione,unitam,imballo,prezzo,quantita,colli,"
                 "iva,desgru,totrig FROM movimenti WHERE bnumer = 3 ORDER BY rowid"),
            "1,Null,'8000000000101',Null,Null,Null,1.5,3,18,Null,Null,27"
            " | 2,Null,'8000000000505',Null,Null,Null,3,1,1,Null,Null,3"
            " | 4,104,'8000000000404','BISCOTTI                           ','CT',12,2.25,1,12,"
            "10,'DOLCI',27"
            " | 5,0,'0000000000077','Articolo non Trovato !!!!!!!       ','00',0,0,2,0,0,'',0");
  EXPECT_EQ(rows("SELECT eanrig FROM ordine"), "'8000000000202'");
}

// A code the order holds in another spelling, and a code twice among the
// working rows: the second row joins the line the first one added.
TEST_F(ConfirmTest, AddMergesALineAddedByTheSameConfirmation) {
  sql(kAddOrder);
  // The order's line of 505 gets trailing blanks, a second row for 77 is added with 3 packs, and a
  // row for 505 is added with 2.
  sql("UPDATE movimenti SET eanrig = '8000000000505  ' WHERE bnumer = 3 AND bns = 2;"
      "INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, imballo, iva, desgru, colli, "
      "tipord) VALUES ('77', 0, 'SCONOSCIUTO', 'CT', 4, 10, '.', 3, 'T');"
      "INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, imballo, iva, desgru, colli, "
      "tipord) VALUES ('8000000000505', 0, 'OLIVE', 'CT', 1, 10, '.', 2, 'T');");
  Session t(dir(), "T");
  cnford& screen = t.start<cnford>("cnford");
  t.terminal.click(screen.Check1);
  t.terminal.click(screen.Command2);

  EXPECT_TRUE(t.front_end.boxes.empty());
  EXPECT_EQ(rows("SELECT bns,eanrig,quantita FROM movimenti WHERE bnumer = 3 ORDER BY rowid"),
            "1,'8000000000101',3 | 2,'8000000000505  ',3 | 4,'8000000000404',1"
            " | 5,'0000000000077',5");
}

// The screen showed 5, but another writer takes header 5 before the click. Confirming skips to 6
// and puts the new number on the screen and in the session, leaving the other header 5 without the
// flag.
TEST_F(ConfirmTest, TheNumberUsedMeanwhileGivesTheNextFreeOne) {
  sql(kNewOrder);
  Session t(dir(), "T");
  cnford& screen = t.start<cnford>("cnford");
  EXPECT_EQ(screen.numerow.Text(), "5");
  sql("INSERT INTO testa (anno, numero) VALUES (2026, 5)");
  t.terminal.click(screen.Command1);

  EXPECT_EQ(screen.numerow.Text(), "6");
  EXPECT_EQ(t.terminal.session.numero, 6);
  EXPECT_EQ(rows("SELECT numero, fl3ts FROM testa WHERE anno = 2026 ORDER BY numero"),
            "4,Null | 5,Null | 6,'I'");
  EXPECT_EQ(rows("SELECT DISTINCT bnumer FROM movimenti"), "6");
}

// Each mode on its own store, and how it is chosen on the screen.
struct Mode {
  // The SCOPED_TRACE label; "new" also decides whether Command1 is expected to stay visible.
  std::string_view name;
  std::string_view store;
  // The clicks that confirm in this mode.
  std::function<void(ui::Terminal&, cnford&)> confirm;
};

// Confirms a new order under the number shown.
void ConfirmNew(ui::Terminal& t, cnford& screen) {
  t.click(screen.Command1);
}

// Chooses the last order, then adds the working rows to it.
void AddToLast(ui::Terminal& t, cnford& screen) {
  t.click(screen.Check1);
  t.click(screen.Command2);
}

TEST_F(ConfirmTest, AnEngineErrorHalfwayLeavesTheStoreAsItWas) {
  for (const Mode& mode : {Mode{"new", kNewOrder, ConfirmNew}, Mode{"add", kAddOrder, AddToLast}}) {
    SCOPED_TRACE(mode.name);
    // Empties the three tables and drops the refusal left by the previous mode, so each mode
    // starts on its own store.
    sql("DELETE FROM testa; DELETE FROM movimenti; DELETE FROM ordine; " +
        data().noRefusal("movimenti"));
    sql(mode.store);
    // The line of the fourth working row cannot be written.
    sql(data().refusal("movimenti", "NEW.eanrig = '8000000000404'"));
    // Taken after the refusal is installed, so the comparison covers every table the confirmation
    // could touch.
    const std::string before = snapshot();
    Session t(dir(), "T");
    cnford& screen = t.start<cnford>("cnford");
    const bool command1 = mode.name == "new";
    mode.confirm(t.terminal, screen);

    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(t.front_end.boxes.size(), 1u);
    // A single box of style 16 carrying the engine's text, which includes "disco pieno".
    EXPECT_TRUE(t.front_end.boxes[0].starts_with(
        "16 [] Attenzione !!     Ordine non confermato, nessun dato è stato modificato: "))
        << t.front_end.boxes[0];
    EXPECT_NE(t.front_end.boxes[0].find("disco pieno"), std::string::npos);
    // After the failure Command1 stays visible only in the new-order mode; Command2 is visible in
    // both.
    EXPECT_EQ(screen.Command1.Visible, command1);
    EXPECT_TRUE(screen.Command2.Visible);
    EXPECT_FALSE(screen.ProgressBar1.Visible);
  }
}

TEST_F(ConfirmTest, RefusalsWriteNothing) {
  sql(kNewOrder);
  // Department O's only row has 0 packs, so it yields no line.
  sql("INSERT INTO ordine (eanrig, descrizione, colli, tipord) VALUES ('8000000000606', 'MELE', "
      "0, 'O')");
  const std::string kNoLines = "0 [] Attenzione !! Non esisteno articoli inseriti ";
  struct Case {
    std::string_view tipord;
    std::function<void(ui::Terminal&, cnford&)> action;
    std::string message;
  } cases[] = {
      // "Nuovo Ordine" unchecked: no header, so no lines.
      {"T",
       [](ui::Terminal& t, cnford& s) {
         // Unchecking Check2 leaves no header to write.
         t.click(s.Check2);
         t.click(s.Command1);
       },
       "0 [] Attenzione !!     Scegli Nuovo Ordine per creare l'Ordine "},
      // Adding under the new number, which has no header.
      {"T", [](ui::Terminal& t, cnford& s) { t.click(s.Command2); },
       "0 [] Attenzione !!     L'Ordine a cui aggiungere gli articoli non esiste "},
      {"S", ConfirmNew, kNoLines},
      // Only lines without packs: there would be a header without lines.
      {"O", ConfirmNew, kNoLines},
      {"O", AddToLast, kNoLines},
  };
  // One snapshot for all the cases: a case that wrote would fail itself and every case after it.
  const std::string before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Session t(dir(), c.tipord);
    cnford& screen = t.start<cnford>("cnford");
    c.action(t.terminal, screen);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(t.front_end.boxes, std::vector<std::string>{c.message});
  }
}

TEST_F(ConfirmTest, TwoTerminalsConfirmingAtOnceGetTwoNumbers) {
  sql(kNewOrder);
  // Both terminals open the screen, each showing 5, before either clicks, so both confirmations
  // race for the same number.
  std::barrier both(2);
  std::string shown[2];
  auto terminal = [&](int i, std::string_view tipord) {
    Session t(dir(), tipord);
    cnford& screen = t.start<cnford>("cnford");
    both.arrive_and_wait();
    t.terminal.click(screen.Command1);
    // The number each screen ended on, followed by its message if any, so a refusal would show in
    // the comparison.
    shown[i] = screen.numerow.Text() + (t.front_end.boxes.empty() ? "" : t.front_end.boxes[0]);
  };
  std::thread sala(terminal, 0, "T");
  std::thread macelleria(terminal, 1, "M");
  sala.join();
  macelleria.join();

  // Two new headers and no duplicate number.
  EXPECT_EQ(rows("SELECT numero FROM testa WHERE anno = 2026 ORDER BY numero"), "4 | 5 | 6");
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_TRUE(shown[0] == "5" || shown[0] == "6") << shown[0];
  EXPECT_TRUE(shown[1] == "5" || shown[1] == "6") << shown[1];
  // Department T writes three lines (the rows with packs), M writes one (SALAME).
  EXPECT_EQ(rows("SELECT count(*) FROM movimenti WHERE bnumer = " + shown[0]), "3");
  EXPECT_EQ(rows("SELECT count(*) FROM movimenti WHERE bnumer = " + shown[1]), "1");
  // Both departments' working rows are gone.
  EXPECT_EQ(rows("SELECT count(*) FROM ordine"), "0");
}

TEST_F(ConfirmTest, AConfirmedOrderIsInTheAuditAndARefusalIsNot) {
  sql(kNewOrder);
  Session t(dir(), "M");
  t.terminal.click(t.start<cnford>("cnford").Command1);
  // Department B has no working rows.
  Session empty(dir(), "B");  // a department without lines: refused
  empty.terminal.click(empty.start<cnford>("cnford").Command1);
  const std::vector<db::AuditEntry> audit = CollectAudit(dir());
  // Only M's confirmation is recorded, with the confirmed number 5.
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].time, "2026-03-02 09:15:00");
  EXPECT_EQ(audit[0].screen, "cnford");
  EXPECT_EQ(audit[0].document, "ORDINE M");
  EXPECT_EQ(audit[0].number, 5);
}

}  // namespace
}  // namespace gw::orders::test
