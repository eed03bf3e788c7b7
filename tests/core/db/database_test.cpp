// The storage layer on real SQLite files: table recordsets with Seek and
// moves, query recordsets behind data links, the store's text comparison,
// writes with their conversions, transactions and the engine's errors.
#include "core/db/database.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/db/datalink.h"
#include "core/db/like.h"
#include "core/db/recordset.h"
#include "core/db/store_fixture.h"
#include "core/vb/vb.h"

namespace gw::db::test {
namespace {

using Op = Condition::Op;

// --- Seek and moves on table recordsets ---------------------------------

class SeekTest : public StoreTest {
 protected:
  // The codean codes differ in length and padding. The listi01 codes are added as 500, 12, 70, so
  // index order differs from the order of adding.
  void SetUp() override {
    insert("codean", {{"eanare", "8001234567890"}, {"codare", 1}});
    insert("codean", {{"eanare", "8001234"}, {"codare", 2}});  // a short in-store code
    insert("codean", {{"eanare", "ABC12        "}, {"codare", 3}});
    insert("listi01", {{"codart", 500}, {"desart", "PASTA"}});
    insert("listi01", {{"codart", 12}, {"desart", "OLIO"}});
    insert("listi01", {{"codart", 70}, {"desart", "SALE"}});
  }
};

// keyean matches the whole code, blind to case and trailing blanks. A key is never shortened to
// the field's 13 characters, and an empty or Null key finds nothing.
TEST_F(SeekTest, KeyeanFindsTheWholeCodeBlindToCaseAndTrailingBlanks) {
  struct Case {
    Value key;
    const char* found;  // codare, or "NoMatch"
  } cases[] = {
      {"8001234567890", "1"},
      {"8001234      ", "2"},  // the code padded to 13 as the session keeps it
      {"8001234", "2"},
      {"abc12", "3"},
      {"ABC12 ", "3"},
      {"80012345678901", "NoMatch"},  // longer than the field: not cut to it
      {"800123", "NoMatch"},
      {"", "NoMatch"},
      {Value(), "NoMatch"},
  };
  TableRecordset rs = db().openTable("codean");
  rs.setIndex("keyean");
  for (const Case& c : cases) {
    rs.seek(c.key);
    EXPECT_EQ(rs.noMatch() ? "NoMatch" : rs.field("codare").toText(), c.found) << Show(c.key);
    // After a failed seek eof is true as well. After a found one, both are false.
    EXPECT_EQ(rs.eof(), rs.noMatch());
  }
}

// The table name, index name and field name are given in a different case from the schema, and
// still resolve. A key given as text or as a double is converted to the Long key. Text that is not
// a number, or a number beyond a Long, finds nothing instead of throwing.
TEST_F(SeekTest, PrimaryOnLongKeyConvertsTheKey) {
  struct Case {
    Value key;
    const char* found;
  } cases[] = {
      {12, "'OLIO'"},
      {"12", "'OLIO'"},
      {12.0, "'OLIO'"},
      {"70", "'SALE'"},
      {99, "NoMatch"},
      {"abc", "NoMatch"},
      {int64_t(5000000000), "NoMatch"},  // beyond a Long
  };
  TableRecordset rs = db().openTable("LISTI01");
  rs.setIndex("PRIMARY");
  for (const Case& c : cases) {
    rs.seek(c.key);
    EXPECT_EQ(rs.noMatch() ? "NoMatch" : Show(rs.field("Desart")), c.found) << Show(c.key);
  }
}

// Two Null keys, and keys equal under the store's comparison ('100' and '100  ', 'Bx' and 'bx'),
// show how moves order ties and Nulls.
TEST_F(StoreTest, MovesFollowTheIndexFromASeek) {
  for (auto [ean, cod] : std::vector<std::pair<Value, int>>{{"300", 1},
                                                            {"100", 2},
                                                            {Value(), 3},
                                                            {"200", 4},
                                                            {"100  ", 5},
                                                            {"Bx", 6},
                                                            {"bx", 7},
                                                            {Value(), 8}})
    insert("codean", {{"eanare", ean}, {"codare", cod}});
  TableRecordset rs = db().openTable("codean");
  EXPECT_EQ(Walk(rs, {"codare"}), "1 | 2 | 3 | 4 | 5 | 6 | 7 | 8");  // the order of adding

  rs.setIndex("keyean");
  rs.seek("100");
  // A walk from the seek on "100" starts at row 2, then reaches 5, whose key is equal to it apart
  // from trailing blanks, then 200 and 300, then Bx and bx in the order they were added. The Null
  // rows sort before "100" and are not reached.
  EXPECT_EQ(Walk(rs, {"codare"}), "2 | 5 | 4 | 1 | 6 | 7");
  rs.moveFirst();
  EXPECT_EQ(Walk(rs, {"codare"}), "3 | 8 | 2 | 5 | 4 | 1 | 6 | 7");  // Null keys first
  rs.moveLast();
  EXPECT_EQ(Row(rs, {"codare"}), "7");
  rs.moveNext();
  // moveNext from the last row reaches eof. A further moveNext past eof throws.
  EXPECT_TRUE(rs.eof());
  EXPECT_THROW(rs.moveNext(), Error);

  // The index "codare" orders by codare. Seeking 4 and walking prints eanare for codare 4 to 8,
  // and row 8's key is Null.
  rs.setIndex("codare");
  rs.seek(4);
  EXPECT_EQ(Walk(rs, {"eanare"}), "'200' | '100  ' | 'Bx' | 'bx' | Null");
  rs.seek(2);
  // Changing the index keeps the row at codare 2, key "100", so moveNext then follows keyean and
  // reaches 5.
  rs.setIndex("keyean");  // the current row stays, now in the order of "keyean"
  rs.moveNext();
  EXPECT_EQ(Walk(rs, {"codare"}), "5 | 4 | 1 | 6 | 7");
  // An unknown index name throws.
  EXPECT_THROW(rs.setIndex("nessuno"), Error);
}

// A table recordset stands on its first row in the order rows were added,
// however late that row is read: after an index is chosen, or when the
// recordset adds a row first.
// Rows read ahead inside a transaction answer seeks as the engine would,
// the transaction's own writes included.
TEST_F(SeekTest, ReadAheadAnswersSeeksAsTheEngineWould) {
  // A second row under an existing key, added after the row with codare 1.
  insert("codean", {{"eanare", "8001234567890"}, {"codare", 4}});  // a second row of a key
  Transaction transaction(db());
  TableRecordset rs = db().openTable("codean");
  rs.setIndex("keyean");
  // The keys are given in other forms (lower case, padded). One of them has no row, and one is
  // Null. The seeks that follow are answered from the rows read here.
  rs.readAhead({"8001234567890", "abc12", "8001234      ", "9999999999999", Value()});
  const auto found = [&](const Value& key) {
    rs.seek(key);
    return rs.noMatch() ? std::string("NoMatch") : rs.field("codare").toText();
  };
  // Of two rows under one key, the first added one (codare 1) is found, as the engine would find
  // it.
  EXPECT_EQ(found("8001234567890"), "1");
  EXPECT_EQ(found("ABC12"), "3");
  EXPECT_EQ(found("8001234"), "2");
  EXPECT_EQ(found("9999999999999"), "NoMatch");
  // The recordset's own edit, and a row added under a key that had none.
  rs.seek("8001234567890");
  rs.edit();
  rs.set("codare", 10);
  rs.update();
  rs.addNew();
  rs.set("eanare", "9999999999999");
  rs.set("codare", 9);
  rs.update();
  // The recordset's own edit (1 to 10) and its new row are both seen by the next seeks.
  EXPECT_EQ(found("8001234567890"), "10");
  EXPECT_EQ(found("9999999999999"), "9");
  // Moves go on from a row read ahead as from one the engine found.
  rs.seek("8001234567890");
  // The next row after the first row of the key is its second row, codare 4.
  rs.moveNext();
  EXPECT_EQ(rs.field("codare").toText(), "4");
  // A write through another recordset: the rows read ahead no longer hold.
  rs.readAhead({"abc12"});
  TableRecordset other = db().openTable("codean");
  other.setIndex("keyean");
  other.seek("abc12");
  other.edit();
  other.set("codare", 30);
  other.update();
  // The other recordset's write gives 30, not the 3 read ahead.
  EXPECT_EQ(found("abc12"), "30");
  transaction.commit();
}

// The stored key holds a quote, a backslash and a tab in lower case. The key read ahead is the
// same text in upper case.
TEST_F(SeekTest, ReadAheadTakesEveryKindOfKey) {
  insert("codean", {{"eanare", "a\"b\\c\td"}, {"codare", 5}});
  Transaction transaction(db());
  TableRecordset codes = db().openTable("codean");
  codes.setIndex("keyean");
  codes.readAhead({"A\"B\\C\tD", "àèì"});
  // The trailing blank on the seek key still finds the row.
  codes.seek("a\"b\\c\td ");
  EXPECT_EQ(Row(codes, {"codare"}), "5");
  codes.seek("àèì");
  // àèì was read ahead but has no row, so the seek reports no match.
  EXPECT_TRUE(codes.noMatch());
  // Numbers as the key field holds them, whatever their form.
  TableRecordset articles = db().openTable("listi01");
  articles.setIndex("primary");
  // Keys as int, text, double, non-numeric text, a number beyond a Long, and a key with no row.
  // Each is converted to the Long key field, or finds nothing.
  articles.readAhead({12, "70", 500.0, "abc", int64_t(5000000000), 99});
  struct Case {
    Value key;
    const char* found;
  } cases[] = {
      {12, "'OLIO'"}, {"70", "'SALE'"}, {500, "'PASTA'"}, {99, "NoMatch"}, {"abc", "NoMatch"}};
  for (const Case& c : cases) {
    articles.seek(c.key);
    EXPECT_EQ(articles.noMatch() ? "NoMatch" : Show(articles.field("desart")), c.found)
        << Show(c.key);
  }
  // More keys than one query takes.
  auto add = db().connection().prepare("INSERT INTO listi01 (codart, desart) VALUES (?, ?)");
  // Adds 1200 rows, codart 1000 to 2199.
  for (int codart = 1000; codart < 2200; ++codart) {
    add->bind(1, Value(codart));
    add->bind(2, Value("N" + std::to_string(codart)));
    add->step();
    add->reset();
  }
  TableRecordset many = db().openTable("listi01");
  many.setIndex("primary");
  std::vector<Value> keys;
  // 2500 keys from 3499 down to 1000, more than one query takes. Only 1000 to 2199 have rows.
  for (int codart = 3499; codart >= 1000; --codart) keys.emplace_back(codart);
  many.readAhead(keys);
  std::string seen;
  for (int codart : {1000, 1999, 2000, 2199, 2200, 3499}) {
    many.seek(Value(codart));
    seen += (many.noMatch() ? std::string("NoMatch") : many.field("desart").toText()) + " ";
  }
  // Keys on both sides of the 2199 boundary. Keys read ahead that have no row (2200, 3499) report
  // no match.
  EXPECT_EQ(seen, "N1000 N1999 N2000 N2199 NoMatch NoMatch ");
  transaction.commit();
}

// The rows are added b, a, c. With keyean chosen before any read, the recordset stands on b
// (codare 5), the first row added, not on a. moveNext then follows the key order to c (codare 3).
TEST_F(StoreTest, TheOpeningRowIsTheFirstAddedWhenReadLate) {
  insert("codean", {{"eanare", "b"}, {"codare", 5}});
  insert("codean", {{"eanare", "a"}, {"codare", 1}});
  insert("codean", {{"eanare", "c"}, {"codare", 3}});
  TableRecordset rs = db().openTable("codean");
  rs.setIndex("keyean");
  EXPECT_EQ(Row(rs, {"codare"}), "5");
  rs.moveNext();
  EXPECT_EQ(Row(rs, {"codare"}), "3");

  TableRecordset writer = db().openTable("listi01");
  writer.addNew();
  writer.set("codart", Value(7));
  writer.update();
  // The writer never stood on a row, so after its update it is still at eof.
  EXPECT_TRUE(writer.eof());  // no row was current when the row was added
}

// Two recordsets on the same table keep their own positions: a moves from 10 to 20 and b from 30
// to 40.
TEST_F(StoreTest, TwoTableRecordsetsKeepTheirOwnPlace) {
  for (int i = 1; i <= 4; ++i) insert("listi01", {{"codart", i * 10}});
  TableRecordset a = db().openTable("listi01");
  TableRecordset b = db().openTable("listi01");
  a.setIndex("primary");
  b.setIndex("primary");
  a.seek(10);
  b.seek(30);
  a.moveNext();
  b.moveNext();
  EXPECT_EQ(Row(a, {"codart"}) + " " + Row(b, {"codart"}), "20 40");
}

// After each remove, moveNext reaches the row after the deleted one. The loop therefore visits 1,
// 2, 3 in key order and empties the table.
TEST_F(StoreTest, DeleteThenMoveNextEmptiesATable) {
  for (auto ean : {"3", "1", "2"}) insert("codean", {{"eanare", ean}});
  TableRecordset rs = db().openTable("codean");
  rs.setIndex("keyean");
  rs.moveFirst();
  std::string seen;
  for (; !rs.eof(); rs.moveNext()) {
    seen += rs.field("eanare").text();
    rs.remove();
    EXPECT_THROW(rs.field("eanare"), Error);  // the deleted row has no fields
  }
  EXPECT_EQ(seen, "123");
  EXPECT_EQ(raw("SELECT count(*) FROM codean"), "0");
}

// Changing the key from 1 to 25 keeps the recordset on that row at its new place, so the walk from
// it gives 25 then 3. addNew of "0" does not move it. moveFirst then shows the text order 0, 2,
// 25, 3.
TEST_F(StoreTest, EditMovesWithTheKeyAndAddNewKeepsTheCurrentRow) {
  for (auto ean : {"1", "2", "3"}) insert("codean", {{"eanare", ean}});
  TableRecordset rs = db().openTable("codean");
  rs.setIndex("keyean");
  rs.seek("1");
  rs.edit();
  rs.set("eanare", "25");
  rs.update();
  EXPECT_EQ(Row(rs, {"eanare"}), "'25'");
  rs.addNew();
  rs.set("eanare", "0");
  rs.update();
  EXPECT_EQ(Walk(rs, {"eanare"}), "'25' | '3'");
  rs.moveFirst();
  EXPECT_EQ(Walk(rs, {"eanare"}), "'0' | '2' | '25' | '3'");
}

// A recordset keeps the statement of each list of fields it writes: every
// write goes to its own fields, whatever was written before, and a write
// the engine refuses leaves the next one whole.
TEST_F(StoreTest, EachWriteGoesToTheFieldsItSets) {
  // Makes the engine refuse tipo 'Z': a CHECK constraint on PostgreSQL, a trigger on SQLite. This
  // produces a failing write on either engine.
  if (data_.postgres())
    db().connection().execute(
        "ALTER TABLE numeri ADD CONSTRAINT refuse_z CHECK (tipo IS NULL OR tipo <> 'Z')");
  else
    db().connection().execute(
        "CREATE TRIGGER refuse_z BEFORE INSERT ON numeri WHEN NEW.tipo = 'Z' "
        "BEGIN SELECT RAISE(ABORT, 'rifiutato'); END");
  TableRecordset rs = db().openTable("numeri");
  // addNew, then set the listed fields in the listed order, then update. An empty list adds a row
  // of Nulls.
  auto add = [&rs](std::initializer_list<std::pair<const char*, Value>> fields) {
    rs.addNew();
    for (const auto& [name, value] : fields) rs.set(name, value);
    rs.update();
  };
  add({{"tipo", "A"}, {"anno", 1}});
  add({{"anno", 2}, {"tipo", "B"}});
  add({{"tipo", "C"}});
  add({});
  // The refused write throws. The write that follows it must still store both of its fields.
  EXPECT_THROW(add({{"tipo", "Z"}, {"anno", 9}}), Error);
  add({{"tipo", "D"}, {"anno", 4}});
  // The refused row is absent, and any field a write did not set stays Null.
  EXPECT_EQ(raw("SELECT tipo, anno, ultnum FROM numeri"),
            "'A',1,Null | 'B',2,Null | 'C',Null,Null | Null,Null,Null | 'D',4,Null");

  int ultnum = 0;
  // The second row's edit also sets anno. The later edits set only ultnum and must not carry anno
  // 22 over to their rows.
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    rs.edit();
    rs.set("ultnum", ultnum += 10);
    if (ultnum == 20) rs.set("anno", 22);
    rs.update();
    EXPECT_EQ(Row(rs, {"ultnum"}), std::to_string(ultnum));
  }
  EXPECT_EQ(raw("SELECT anno, ultnum FROM numeri"), "1,10 | 22,20 | Null,30 | Null,40 | 4,50");
}

// The edit on the first row is dropped by moveNext. update then throws because no edit is pending,
// and the file keeps neti 0.
TEST_F(StoreTest, MovingDropsAnEditNotSaved) {
  for (auto ean : {"1", "2"}) insert("codean", {{"eanare", ean}, {"neti", 0}});
  TableRecordset rs = db().openTable("codean");
  rs.edit();
  rs.set("neti", 9);
  rs.moveNext();
  EXPECT_THROW(rs.update(), Error);
  EXPECT_EQ(raw("SELECT eanare, neti FROM codean"), "'1',0 | '2',0");
}

// --- Query recordsets and data links ------------------------------------

class LinkTest : public StoreTest {
 protected:
  // Three numeri rows, two of them of tipo IN, and two codean codes.
  void SetUp() override {
    insert("numeri", {{"codutente", 1}, {"tipo", "IN"}, {"anno", 2024}, {"ultnum", 41}});
    insert("numeri", {{"codutente", 1}, {"tipo", "OF"}, {"anno", 2024}, {"ultnum", 7}});
    insert("numeri", {{"codutente", 1}, {"tipo", "IN"}, {"anno", 2025}, {"ultnum", 0}});
    insert("codean", {{"eanare", "0000000000012"}, {"codare", 12}});
    insert("codean", {{"eanare", "8001234567890"}, {"codare", 34}});
  }

  // Points the one link_ at a query and its parameters and runs it through Refresh. The
  // Recordset() of the result is what each test reads.
  DataLink& link(std::string sql, std::vector<Value> params = {}) {
    link_.DatabaseName = kWorking;
    link_.RecordSource = {std::move(sql), std::move(params)};
    link_.Refresh();
    return link_;
  }

  DataLink link_{pool_};
};

// Each case starts at the last row, yet a match in an earlier row is found: "OF" is row 2 of 3.
// The criteria compare text blind to case and trailing blanks, and a number with the text of a
// number. A Null never matches.
TEST_F(LinkTest, FindFirstComparesTypedCriteria) {
  struct Case {
    const char* sql;
    Criteria criteria;
    const char* found;  // ultnum or codare of the row found
  } cases[] = {
      {"SELECT * FROM numeri", {{"tipo", Op::Equal, "IN "}, {"anno", Op::Equal, 2025}}, "0"},
      {"SELECT * FROM numeri", {{"TIPO", Op::Equal, "of"}}, "7"},
      {"SELECT * FROM numeri", {{"anno", Op::Equal, "2025"}}, "0"},  // the text of a number
      {"SELECT * FROM numeri", {{"anno", Op::Greater, 2024}, {"tipo", Op::NotEqual, "OF"}}, "0"},
      {"SELECT * FROM numeri", {{"ultnum", Op::GreaterEqual, 7}, {"tipo", Op::Less, "J"}}, "41"},
      {"SELECT * FROM numeri", {{"tipo", Op::Equal, "I"}}, "NoMatch"},
      {"SELECT * FROM numeri", {{"anno", Op::Equal, Value()}}, "NoMatch"},
      {"SELECT * FROM codean", {{"eanare", Op::Equal, 12}}, "12"},  // a number against a code
      {"SELECT * FROM codean", {{"codare", Op::Equal, "34"}}, "34"},
      {"SELECT * FROM codean", {{"eanare", Op::Equal, "8001234567890 "}}, "34"},
  };
  for (const Case& c : cases) {
    QueryRecordset& rs = link(c.sql).Recordset();
    rs.moveLast();
    rs.findFirst(c.criteria);
    // numeri rows report ultnum, and codean rows report codare.
    std::string field = rs.hasField("ultnum") ? "ultnum" : "codare";
    EXPECT_EQ(rs.noMatch() ? "NoMatch" : rs.field(field).toText(), c.found) << c.sql;
  }
}

// findNext moves from IN 2024 to IN 2025. A second findNext finds nothing and leaves the recordset
// on 2025,0. A criterion on an unknown field throws.
TEST_F(LinkTest, FindNextAndAFailedFindKeepTheCurrentRow) {
  QueryRecordset& rs = link("SELECT * FROM numeri").Recordset();
  Criteria in = {{"tipo", Op::Equal, "IN"}};
  rs.findFirst(in);
  rs.findNext(in);
  EXPECT_EQ(Row(rs, {"anno", "ultnum"}), "2025,0");
  rs.findNext(in);
  EXPECT_TRUE(rs.noMatch());
  EXPECT_EQ(Row(rs, {"anno", "ultnum"}), "2025,0");
  EXPECT_THROW(rs.findFirst({{"nessuno", Op::Equal, 1}}), Error);
}

// The parameter "in" matches both IN rows. Each is removed and passed, the loop ends at eof, and
// moveFirst on the emptied link is at eof too.
TEST_F(LinkTest, DeleteThenMoveNextEmptiesALink) {
  QueryRecordset& rs = link("SELECT * FROM numeri WHERE tipo = ?", {"in"}).Recordset();
  while (!rs.eof()) {
    rs.remove();
    rs.moveNext();
  }
  EXPECT_EQ(raw("SELECT tipo, anno FROM numeri"), "'OF',2024");
  rs.moveFirst();
  EXPECT_TRUE(rs.eof());
}

// The new row does not become current: the recordset stays on IN. It is counted and comes last,
// with ultnum Null until the edit writes 1 back to the file.
TEST_F(LinkTest, AddNewAppendsTheRowAndEditWritesItBack) {
  QueryRecordset& rs = link("SELECT * FROM numeri WHERE anno = ?", {2024}).Recordset();
  rs.addNew();
  rs.set("codutente", 1);
  rs.set("tipo", "CA");
  rs.set("anno", 2024);
  rs.update();
  EXPECT_EQ(Row(rs, {"tipo"}), "'IN'");  // the current row stays
  EXPECT_EQ(rs.recordCount(), 3);
  rs.moveLast();
  EXPECT_EQ(Row(rs, {"tipo", "ultnum"}), "'CA',Null");
  rs.edit();
  rs.set("ultnum", 1);
  rs.update();
  EXPECT_EQ(Rows(rs, {"tipo", "ultnum"}), "'IN',41 | 'OF',7 | 'CA',1");
  EXPECT_EQ(raw("SELECT tipo, ultnum FROM numeri WHERE anno = 2024"), "'IN',41 | 'OF',7 | 'CA',1");
}

TEST_F(LinkTest, RefreshRunsTheQueryAndTellsTheGrid) {
  int refreshed = 0;
  link_.onRefresh([&] { ++refreshed; });
  // Before any query is set, Recordset() throws.
  EXPECT_THROW(link_.Recordset(), Error);
  link_.Caption = " ORDER BY [anno]DESC";
  QueryRecordset& rs =
      link("SELECT [tipo] as Serie, [anno] FROM numeri" + link_.Caption).Recordset();
  // The alias is looked up as "serie", blind to case, but fieldName gives it as written. The order
  // is anno descending.
  EXPECT_EQ(Row(rs, {"serie", "anno"}), "'IN',2025");
  EXPECT_EQ(rs.fieldName(0), "Serie");
  // onRefresh runs once for each Refresh, including the one whose result is empty.
  EXPECT_EQ(refreshed, 1);
  QueryRecordset& empty = link("SELECT * FROM numeri WHERE anno = ?", {1999}).Recordset();
  EXPECT_TRUE(empty.eof());
  EXPECT_EQ(refreshed, 2);
}

// A count(*) row comes from no single table row, so edit and remove throw.
TEST_F(LinkTest, AggregateQueriesAreReadOnly) {
  QueryRecordset& rs = link("SELECT count(*) AS n FROM numeri").Recordset();
  EXPECT_EQ(Row(rs, {"n"}), "3");
  EXPECT_THROW(rs.edit(), Error);
  EXPECT_THROW(rs.remove(), Error);
}

// --- The store's text comparison in SQL ---------------------------------

class TextTest : public LinkTest {
 protected:
  // tipord values differ only in case and trailing blanks ("t", "T ", "T"). descrizione mixes case
  // and has a trailing blank in "arancia  ".
  void SetUp() override {
    for (auto [ean, tip, des] :
         std::vector<std::tuple<const char*, const char*, const char*>>{{"3", "t", "pera"},
                                                                        {"1", "T ", "Banana"},
                                                                        {"2", "M", "arancia  "},
                                                                        {"4", "T", "Mela"}})
      insert("ordine", {{"eanrig", ean}, {"tipord", tip}, {"descrizione", des}});
  }
  std::string query(std::string sql, std::vector<Value> params = {}) {
    return Rows(link(std::move(sql), std::move(params)).Recordset(), {"eanrig"});
  }
};

// tipord = 'T' matches t, "T " and T (rows 3, 1, 4). <> 't  ' leaves M. > 'mela ' leaves only
// pera. LIKE '%AN%' matches Banana and arancia. Ascending gives arancia, Banana, Mela, pera.
TEST_F(TextTest, ComparesAndSortsBlindToCaseAndTrailingBlanks) {
  struct Case {
    const char* sql;
    Value param;
    const char* rows;
  } cases[] = {
      {"SELECT * FROM ordine WHERE tipord = ?", "T", "'3' | '1' | '4'"},
      {"SELECT * FROM ordine WHERE tipord <> ?", "t  ", "'2'"},
      {"SELECT * FROM ordine WHERE descrizione = ?", "ARANCIA", "'2'"},
      {"SELECT * FROM ordine WHERE descrizione > ?", "mela ", "'3'"},
      {"SELECT * FROM ordine WHERE descrizione >= ?", "MELA", "'3' | '4'"},
      {"SELECT * FROM ordine WHERE descrizione LIKE ?", "%AN%", "'1' | '2'"},
      {"SELECT * FROM ordine ORDER BY [descrizione]ASC ", Value(), "'2' | '1' | '4' | '3'"},
      {"SELECT * FROM ordine ORDER BY [descrizione]DESC", Value(), "'3' | '4' | '1' | '2'"},
  };
  for (const Case& c : cases) {
    std::vector<Value> params;
    // A Null param in the table means the query has no parameter.
    if (!c.param.isNull()) params.push_back(c.param);
    EXPECT_EQ(query(c.sql, params), c.rows) << c.sql;
  }
}

TEST_F(TextTest, RowsComeInTheOrderTheyWereAddedWithoutOrderBy) {
  EXPECT_EQ(query("SELECT * FROM ordine"), "'3' | '1' | '2' | '4'");
  // Lower-case SELECT, bracketed names and a trailing semicolon give the same order of adding.
  EXPECT_EQ(query("select [eanrig], [tipord] FROM ordine ;"), "'3' | '1' | '2' | '4'");
  // The WHERE runs on the index "ean", whose order is not the order of adding.
  EXPECT_EQ(query("SELECT * FROM ordine WHERE eanrig > ?", {"1"}), "'3' | '2' | '4'");
  // The order of the IN list does not set the row order: the rows come back in the order they were
  // added, 3, 1, 4.
  EXPECT_EQ(query("SELECT * FROM ordine WHERE eanrig IN (?, ?, ?)", {"4", "1", "3"}),
            "'3' | '1' | '4'");
}

// Rows whose sort keys compare equal (case, trailing blanks, Null) come in
// the order they were added, on either engine.
class TieTest : public LinkTest {
 protected:
  // Three rows equal to "mela", two equal to "pera" and two Nulls give groups of ties in both sort
  // directions.
  void SetUp() override {
    for (auto [ean, tip, des] :
         std::vector<std::tuple<const char*, const char*, Value>>{{"5", "T", "MELA "},
                                                                  {"1", "T", Value()},
                                                                  {"9", "M", "mela"},
                                                                  {"2", "T", "pera"},
                                                                  {"7", "M", Value()},
                                                                  {"3", "T", "Mela"},
                                                                  {"8", "M", "PERA  "}})
      insert("ordine", {{"eanrig", ean}, {"tipord", tip}, {"descrizione", des}});
  }
};

// Ascending, the Nulls come first (1, 7), then MELA, mela, Mela (5, 9, 3) as added, then pera,
// PERA (2, 8). Descending, the groups are reversed but the rows inside each keep the order of
// adding: 2, 8, then 5, 9, 3, then 1, 7. LIMIT without ORDER BY takes the first rows added.
TEST_F(TieTest, EqualKeysKeepTheOrderRowsWereAdded) {
  struct Case {
    const char* sql;
    const char* field;
    const char* rows;
  } cases[] = {
      {"SELECT * FROM ordine ORDER BY [descrizione]ASC ", "eanrig",
       "'1' | '7' | '5' | '9' | '3' | '2' | '8'"},
      {"SELECT * FROM ordine ORDER BY [descrizione]DESC", "eanrig",
       "'2' | '8' | '5' | '9' | '3' | '1' | '7'"},
      {"SELECT * FROM ordine ORDER BY tipord, descrizione", "eanrig",
       "'7' | '9' | '8' | '1' | '5' | '3' | '2'"},
      {"SELECT eanrig FROM ordine WHERE descrizione LIKE '%E%' ORDER BY descrizione;", "eanrig",
       "'5' | '9' | '3' | '2' | '8'"},
      {"SELECT * FROM ordine ORDER BY descrizione LIMIT 4", "eanrig", "'1' | '7' | '5' | '9'"},
      {"SELECT * FROM ordine LIMIT 2", "eanrig", "'5' | '1'"},
      {"SELECT * FROM (SELECT [eanrig] as Ean,[descrizione] as Des FROM ordine WHERE tipord = 'T' "
       ") ORDER BY Des",
       "Ean", "'1' | '5' | '3' | '2'"},
      {"SELECT * FROM (SELECT [eanrig] as Ean,[descrizione] as Des FROM ordine ) where Ean > '2' "
       "ORDER BY Des DESC",
       "Ean", "'8' | '5' | '9' | '3' | '7'"},
      {"SELECT * FROM (SELECT [eanrig] as Ean FROM ordine ) where Ean > '2'", "Ean",
       "'5' | '9' | '7' | '3' | '8'"},
  };
  for (const Case& c : cases) {
    QueryRecordset& rs = link(c.sql).Recordset();
    EXPECT_EQ(Rows(rs, {c.field}), c.rows) << c.sql;
  }
  // The subquery's row identity is not one of the rows' fields.
  QueryRecordset& rs = link(cases[6].sql).Recordset();
  // The subquery gives only its two aliased fields, Ean and Des.
  EXPECT_EQ(rs.fieldCount(), 2);
  EXPECT_EQ(rs.fieldName(0), "Ean");
}

// A seek's first row of its key comes straight from the index on
// PostgreSQL: an index made before it ended with the row identity gets it
// when the schema is created again, and keeps the order of equal keys.
TEST_F(StoreTest, AnIndexOfEqualKeysEndsWithTheRowIdentity) {
  if (!data_.postgres()) GTEST_SKIP() << "the index form of a server";
  Connection& c = db().connection();
  // Replaces the schema's keyean index with one on the sort key alone, without rowid.
  c.execute("DROP INDEX codean_keyean");
  c.execute(
      "DO 'BEGIN EXECUTE ''CREATE INDEX codean_keyean ON codean (gw.sortkey(eanare) NULLS "
      "FIRST)''; END'");
  insert("codean", {{"eanare", "800"}, {"codare", 1}});
  insert("codean", {{"eanare", "800 "}, {"codare", 2}});
  const std::string index =
      "SELECT indexdef FROM pg_catalog.pg_indexes WHERE indexname = 'codean_keyean'";
  // Before the schema is created again, the index definition has no rowid.
  EXPECT_EQ(raw(index).find("rowid"), std::string::npos);
  // CreateSchema over an existing schema rebuilds keyean with rowid NULLS FIRST at the end, and
  // listi01_codafo gets the same ending.
  CreateSchema(c, DatabaseKind::Store);
  EXPECT_NE(raw(index).find("rowid NULLS FIRST"), std::string::npos) << raw(index);
  EXPECT_NE(raw("SELECT indexdef FROM pg_catalog.pg_indexes WHERE indexname = 'listi01_codafo'")
                .find("rowid NULLS FIRST"),
            std::string::npos);
  TableRecordset rs = db().openTable("codean");
  rs.setIndex("keyean");
  rs.seek("800");
  // "800" and "800 " are equal keys, and the seek walks them in the order they were added.
  EXPECT_EQ(Walk(rs, {"codare"}), "1 | 2");
}

// The text is bound as a parameter, and ContainsPattern makes it a match anywhere in desart. "50%"
// must not match "500" and "_integrale" must not match the blank in row 6, so % and _ are literal.
// Quotes and backslashes are literal too.
TEST_F(StoreTest, TypedSearchTextIsLiteralInLike) {
  for (auto [cod, des] : std::vector<std::pair<int, const char*>>{{1, "BOTTIGLIA DELL'OLIO 1L"},
                                                                  {2, "olio di semi"},
                                                                  {3, "SCONTO 50% PASTA"},
                                                                  {4, "SCONTO 500 PASTA"},
                                                                  {5, "PASTA_INTEGRALE"},
                                                                  {6, "PASTA INTEGRALE"},
                                                                  {7, "C:\\OLIO"}})
    insert("articolo", {{"codart", cod}, {"desart", des}});
  struct Case {
    const char* typed;
    const char* rows;
  } cases[] = {
      {"l'olio", "1"},
      {"OLIO", "1 | 2 | 7"},
      {"50%", "3"},
      {"_integrale", "5"},
      {"\\olio", "7"},
      {"' OR 1=1 --", ""},
      {"", "1 | 2 | 3 | 4 | 5 | 6 | 7"},
  };
  for (const Case& c : cases) {
    QueryRecordset rs(db(), "SELECT * FROM articolo WHERE desart LIKE ? ESCAPE '\\'",
                      {ContainsPattern(c.typed)});
    EXPECT_EQ(Rows(rs, {"codart"}), c.rows) << c.typed;
  }
}

TEST_F(StoreTest, NumbersCompareWithTheTextOfNumbers) {
  for (auto [ean, seq] : std::vector<std::pair<const char*, Value>>{{"2000123000017", "10"},
                                                                    {"2000124000010", "9"},
                                                                    {"ABCDEFG000000", "x"},
                                                                    {"0002000123", Value()}})
    insert("codean", {{"eanare", ean}, {"nseq", seq}});
  auto codes = [&](const std::string& sql, std::vector<Value> params) {
    QueryRecordset rs(db(), sql, params);
    return Rows(rs, {"eanare"});
  };
  // val turns the first seven characters into a number, which equals 2000123 given as an int or
  // 2000124.0 given as a double. Compared with text, mid's result matches "2000123".
  EXPECT_EQ(codes("SELECT * FROM codean WHERE val(substr(eanare,1,7)) = ?", {2000123}),
            "'2000123000017'");
  EXPECT_EQ(codes("SELECT * FROM codean WHERE val(mid(eanare,1,7)) = ?", {2000124.0}),
            "'2000124000010'");
  EXPECT_EQ(codes("SELECT * FROM codean WHERE mid(eanare,1,7) = ?", {"2000123"}),
            "'2000123000017'");
  // val reads "0002000123" as 2000123, ignoring the leading zeros.
  EXPECT_EQ(codes("SELECT * FROM codean WHERE val(eanare) = ?", {2000123}), "'0002000123'");
  // isnumeric drops "x" and Null. The two rows left come with "10" before "9", which is the order
  // of the text, not of the numbers.
  EXPECT_EQ(codes("SELECT * FROM codean WHERE isnumeric(nseq) ORDER BY nseq", {}),
            "'2000123000017' | '2000124000010'");
  // mid with start 0 throws, because mid counts from 1.
  EXPECT_THROW(codes("SELECT * FROM codean WHERE mid(eanare,0,1) = ?", {"2"}), Error);
}

// &H and &O are read in any case, with surrounding blanks allowed. Up to FFFF a value is a signed
// 16-bit number (&H8000 is -32768). Up to FFFFFFFF it is a signed 32-bit number (&H10000 is 65536,
// &HFFFFFFFF is -1). Beyond that, with no digits, with a bad digit, with a blank inside, or with a
// sign before it, val gives Null. "1.234,5" has a dot for thousands and a comma for decimals.
TEST_F(StoreTest, ValAndIsNumericReadTheProgramsNumbers) {
  struct Case {
    const char* text;
    const char* val;  // Null: not a number
  } cases[] = {
      {"&H10", "16"},         {"&h10", "16"},          {"&O17", "15"},       {" &o17 ", "15"},
      {"&HFFFF", "-1"},       {"&H8000", "-32768"},    {"&H10000", "65536"}, {"&HFFFFFFFF", "-1"},
      {"&H0000000010", "16"}, {"&H100000000", "Null"}, {"&H", "Null"},       {"&O8", "Null"},
      {"&O78", "Null"},       {"&HG", "Null"},         {"&H 10", "Null"},    {"&X10", "Null"},
      {"-&H10", "Null"},      {"1.234,5", "1234,5"},   {"abc", "Null"},
  };
  auto statement = db().connection().prepare("SELECT val(?), isnumeric(?)");
  for (const Case& c : cases) {
    statement->bind(1, Value(c.text));
    statement->bind(2, Value(c.text));
    ASSERT_TRUE(statement->step());
    EXPECT_EQ(Show(statement->column(0)), c.val) << c.text;
    // isnumeric is 1 exactly where val is not Null.
    EXPECT_EQ(statement->column(1).toText(), std::string(c.val) == "Null" ? "0" : "1") << c.text;
    statement->reset();
  }
}

// --- Writes and their conversions ---------------------------------------

TEST_F(StoreTest, WritesConvertToTheFieldType) {
  // "read" is the program's display form, and "stored" is the raw value in the file. The cases
  // trace the conversions: a decimal comma becomes a point in the file. taglia rounds 2.5 to 2 and
  // 3.5 to 4. A number written to the text field nseq is stored as '12,5'. eanare is cut to 13
  // characters. The 40-character accented text is cut to 35 characters, not bytes. przart keeps
  // four decimals. Dates given day first are stored as ISO text.
  struct Case {
    const char* table;
    const char* field;
    Value value;
    const char* read;    // the value read back through the recordset
    const char* stored;  // the value in the file
  } cases[] = {
      {"codean", "neti", "0,83", "0,83", "0.83"},
      {"codean", "neti", "1.234,5", "1234,5", "1234.5"},
      {"codean", "neti", 7, "7", "7"},
      {"codean", "taglia", 2.5, "2", "2"},
      {"codean", "taglia", 3.5, "4", "4"},
      {"codean", "taglia", "-12", "-12", "-12"},
      {"codean", "codare", "2000123", "2000123", "2000123"},
      {"codean", "nseq", 12.5, "'12,5'", "'12,5'"},
      {"codean", "eanare", "80012345678901234", "'8001234567890'", "'8001234567890'"},
      {"ordine", "descrizione", "àèìòùàèìòùàèìòùàèìòùàèìòùàèìòùàèìòùàèìòù",
       "'àèìòùàèìòùàèìòùàèìòùàèìòùàèìòùàèìòù'", "'àèìòùàèìòùàèìòùàèìòùàèìòùàèìòùàèìòù'"},
      {"articolo", "przart", "1,23456", "1,2346", "1.2346"},
      {"listi01", "data1", "05/01/2024", "#05/01/2024#", "'2024-01-05'"},
      {"listi01", "data2", vb::MakeDate(2024, 12, 31), "#31/12/2024#", "'2024-12-31'"},
      {"articolo", "datauo", vb::MakeDate(2024, 3, 9, 14, 5, 0), "#09/03/2024 14:05:00#",
       "'2024-03-09 14:05:00'"},
      {"codean", "neti", Value(), "Null", "Null"},
  };
  for (const Case& c : cases) {
    QueryRecordset rs(db(), std::string("SELECT * FROM ") + c.table, {});
    rs.addNew();
    rs.set(c.field, c.value);
    rs.update();
    // The added row is the last in the query's order, so moveLast reaches it.
    rs.moveLast();
    EXPECT_EQ(Show(rs.field(c.field)), c.read) << c.table << "." << c.field;
    // Ordering by rowid descending with LIMIT 1 reads the row just added.
    EXPECT_EQ(
        raw(std::string("SELECT ") + c.field + " FROM " + c.table + " ORDER BY rowid DESC LIMIT 1"),
        c.stored)
        << c.table << "." << c.field;
    // A table recordset reads the same value as the query recordset.
    TableRecordset table = db().openTable(c.table);
    table.moveLast();
    EXPECT_EQ(Show(table.field(c.field)), c.read) << c.table << "." << c.field;
  }
}

// Errors here are the program's runtime errors. 40000 in taglia and 3e9 in codare give Overflow. A
// word or empty text in neti gives "Tipo non corrispondente". An unknown field gives a db::Error.
// A refused set leaves its field untouched, so only eanare is stored.
TEST_F(StoreTest, WritesThatCannotConvertFail) {
  TableRecordset rs = db().openTable("codean");
  rs.addNew();
  struct Case {
    const char* field;
    Value value;
    const char* error;
  } cases[] = {
      {"taglia", 40000, "Overflow"},
      {"codare", 3000000000.0, "Overflow"},
      {"neti", "dodici", "Tipo non corrispondente"},
      {"neti", "", "Tipo non corrispondente"},
  };
  for (const Case& c : cases) {
    try {
      rs.set(c.field, c.value);
      ADD_FAILURE() << c.field << " took " << Show(c.value);
    } catch (const vb::RuntimeError& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << c.field;
    }
  }
  EXPECT_THROW(rs.set("nessuno", 1), Error);
  rs.set("eanare", "1");
  rs.update();
  EXPECT_EQ(raw("SELECT eanare, taglia, codare, neti FROM codean"), "'1',Null,Null,Null");
}

TEST_F(StoreTest, ReadsWhatOtherProgramsWrote) {
  // PostgreSQL's typed columns refuse what `typed` marks, so no program
  // can have left it there.
  struct Case {
    const char* field;
    Value stored;
    const char* read;
    bool typed = false;
  } cases[] = {
      {"codart", "12,5", "12,5", true},                // text in a Long field
      {"codart", "99999999999", "99999999999", true},  // beyond a Long: read, not refused
      {"codart", 7.0, "7"},
      {"imbart", "0,5", "0,5", true},  // text in a number field
      {"imbart", "sei", "'sei'", true},
      {"desart", 12.5, "'12.5'"},  // the engine kept the number as its text
      {"data1", "05/01/2024", "#05/01/2024#"},
      {"data1", 45296, "#05/01/2024#", true},  // a date serial
      {"data1", "2024-01-05 08:30:00", "#05/01/2024 08:30:00#"},
      {"data1", "domani", "'domani'"},
  };
  for (const Case& c : cases) {
    // On PostgreSQL the cases marked typed are skipped, because its columns would refuse them.
    if (c.typed && data_.postgres()) continue;
    // Each case empties listi01 first, so the recordset opens on that case's row alone.
    db().connection().execute("DELETE FROM listi01");
    insert("listi01", {{c.field, c.stored}});
    TableRecordset rs = db().openTable("listi01");
    // Text in a number field is read as a number when it is one ("0,5"). 99999999999 in a Long
    // field is read, not refused. The serial 45296 reads as 05/01/2024. Text that is not a date
    // ("domani") is read as text.
    EXPECT_EQ(Show(rs.field(c.field)), c.read) << c.field << " " << Show(c.stored);
  }
}

TEST_F(StoreTest, NullStaysNull) {
  insert("codean", {{"eanare", "1"}});
  QueryRecordset rs(db(), "SELECT * FROM codean", {});
  EXPECT_EQ(Row(rs, {"neti", "taglia", "desart", "pezzix"}), "Null,Null,Null,Null");
  rs.edit();
  // Empty text and 0 are stored as values. neti then goes back to Null, while desart keeps its
  // empty text.
  rs.set("desart", "");
  rs.set("neti", 0);
  rs.update();
  rs.edit();
  rs.set("neti", Value());
  rs.update();
  if (!data_.postgres()) {
    // On SQLite typeof shows that neti is a true null and desart a text, not a null.
    EXPECT_EQ(raw("SELECT typeof(neti), typeof(desart), typeof(taglia) FROM codean"),
              "'null','text','null'");
  }
  EXPECT_EQ(raw("SELECT count(*) FROM codean WHERE neti IS NULL AND taglia IS NULL AND desart "
                "IS NOT NULL AND length(desart) = 0"),
            "1");
}

// --- Transactions, the pool and the engine's errors ---------------------

TEST_F(StoreTest, TransactionRollsBackUnlessCommitted) {
  {
    // Leaving the scope without commit rolls the insert back.
    Transaction transaction(db());
    insert("numeri", {{"tipo", "A"}});
  }
  EXPECT_EQ(raw("SELECT count(*) FROM numeri"), "0");
  {
    Transaction transaction(db());
    insert("numeri", {{"tipo", "B"}});
    transaction.commit();
  }
  EXPECT_EQ(raw("SELECT tipo FROM numeri"), "'B'");
  // After the commit no transaction is left open on the connection.
  EXPECT_FALSE(db().connection().inTransaction());
}

// A transaction's writes may reach the engine later than their step (on
// PostgreSQL they are sent ahead without waiting): each is still read back
// by the transaction, counted and numbered as if it had run alone, and one
// that fails takes the whole transaction with it.
TEST_F(StoreTest, WritesOfATransactionAreReadCountedAndNumbered) {
  Connection& c = db().connection();
  {
    Transaction transaction(db());
    auto add = c.prepare("INSERT INTO numeri (tipo, ultnum) VALUES (?, ?)");
    // 1200 inserts: odd i writes A, even i writes B, and ultnum is i.
    for (int i = 1; i <= 1200; ++i) {
      add->bind(1, Value(i % 2 ? "A" : "B"));
      add->bind(2, Value(i));
      add->step();
      add->reset();
    }
    // lastInsertRowid belongs to the 1200th row, even when the writes reach the engine late.
    const int64_t last = c.lastInsertRowid();
    EXPECT_EQ(raw("SELECT ultnum FROM numeri WHERE rowid = " + std::to_string(last)), "1200");
    auto renumber = c.prepare("UPDATE numeri SET ultnum = ultnum + 1 WHERE tipo = ?");
    renumber->bind(1, Value("B"));
    renumber->step();
    // The 600 B rows are counted as changed.
    EXPECT_EQ(c.changes(), 600);
    auto remove = c.prepare("DELETE FROM numeri WHERE ultnum > ?");
    remove->bind(1, Value(1000));
    remove->step();
    // The B rows become odd values 3 to 1201, and the A rows are odd 1 to 1199. Up to 1000, 500 A
    // rows sum to 250000 and 499 B rows sum to 249999, which gives 999 rows and 499999.
    EXPECT_EQ(raw("SELECT count(*), sum(ultnum) FROM numeri"), "999,499999");
    transaction.commit();
  }
  EXPECT_EQ(raw("SELECT count(*) FROM numeri"), "999");

  c.execute("DELETE FROM numeri");
  // With ultnum unique, the third insert (7) collides with the Z row, and the whole transaction
  // must fail.
  c.execute("CREATE UNIQUE INDEX numeri_unico ON numeri (ultnum)");
  insert("numeri", {{"tipo", "Z"}, {"ultnum", 7}});
  std::string message = "(no error)";
  try {
    Transaction transaction(db());
    for (int number : {2000, 2001, 7, 2002}) insert("numeri", {{"tipo", "C"}, {"ultnum", number}});
    transaction.commit();
  } catch (const Error& error) {
    message = error.what();
  }
  EXPECT_NE(message, "(no error)");
  // None of the C rows stays, not even the two written before the collision.
  EXPECT_EQ(raw("SELECT count(*) FROM numeri WHERE tipo = 'C'"), "0");
  // The session goes on.
  Transaction transaction(db());
  // After the failed transaction, the connection takes a new one.
  insert("numeri", {{"tipo", "D"}, {"ultnum", 3000}});
  transaction.commit();
  EXPECT_EQ(raw("SELECT tipo FROM numeri WHERE ultnum = 3000"), "'D'");
}

TEST_F(StoreTest, PoolOpensEachFileOnceByItsProgramPath) {
  Database& working = db();
  // A path with a drive letter opens the same Database as the one without it. programPath keeps
  // the form without the drive.
  EXPECT_EQ(&pool_.open("C:\\vorsa\\dati.mdb"), &working);
  EXPECT_EQ(db().programPath(), kWorking);
  try {
    pool_.open("\\quib\\dati.mdb");
    ADD_FAILURE() << "a missing file opened";
  } catch (const Error& e) {
    // Opening a file that is missing throws with the program path in the message, and creates no
    // folder for it.
    EXPECT_NE(std::string(e.what()).find("\\quib\\dati.mdb"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(data_.folder() / "quib"));
}

TEST_F(StoreTest, EngineErrorsAreErrors) {
  EXPECT_THROW(QueryRecordset(db(), "SELECT * FROM nessuna", {}), Error);
  EXPECT_THROW(QueryRecordset(db(), "SELECT nessuno FROM codean", {}), Error);
  EXPECT_THROW(db().openTable("nessuna"), Error);
  // A table of the schema that this file lacks.
  db().connection().execute("DROP TABLE carico");
  // A table that the schema declares but the file lacks throws on opening.
  EXPECT_THROW(db().openTable("carico"), Error);
  TableRecordset rs = db().openTable("codean");
  // seek without a chosen index throws.
  EXPECT_THROW(rs.seek("1"), Error);  // no index chosen
  EXPECT_THROW(rs.edit(), Error);     // no current row
}

// --- The engine's statement cache ---------------------------------------

TEST_F(StoreTest, StatementStillHeldIsNeverHandedOutAgain) {
  // While the outer statement is still stepping, preparing the same SQL gives a separate statement
  // with its own position. The inner one always reads the first row, "1".
  for (auto ean : {"1", "2", "3"}) insert("codean", {{"eanare", ean}});
  Connection& c = db().connection();
  const char* sql = "SELECT eanare FROM codean ORDER BY rowid";
  auto outer = c.prepare(sql);
  std::string pairs;
  while (outer->step()) {
    auto inner = c.prepare(sql);
    ASSERT_NE(inner.get(), outer.get());
    inner->step();
    pairs += outer->column(0).text() + inner->column(0).text() + " ";
  }
  EXPECT_EQ(pairs, "11 21 31 ");
}

// A statement left after one step must not hold an old view: the insert made through another
// connection is counted, giving 3.
TEST_F(StoreTest, StatementLeftMidRunDoesNotHoldAnOldSnapshot) {
  for (auto ean : {"1", "2"}) insert("codean", {{"eanare", ean}});
  Connection& c = db().connection();
  c.prepare("SELECT eanare FROM codean")->step();  // read one row, then let go
  auto other = data_.open(kWorking);
  other->execute("INSERT INTO codean (eanare) VALUES ('3')");
  EXPECT_EQ(raw("SELECT count(*) FROM codean"), "3");
}

}  // namespace
}  // namespace gw::db::test
