// The demo store's files copied into PostgreSQL: every table holds the same
// rows in the same order, a second copy is refused, and one told to replace
// gives the same rows again. Nothing is lost quietly: tables and columns the
// program does not declare are copied with their types, a value that cannot
// be copied as it is stops the copy with a message naming it, and a copy
// told to replace leaves no database of the family that the folder lacks.
#include "app/migrate.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/data_folder.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

namespace gw::app {
namespace {

// Every row of a table, one line each, values as the program shows them.
std::string Dump(db::Connection& connection, std::string_view table) {
  // SELECT * returns the columns in the table's own order on each side, so the copy and the file
  // dump alike only if the columns also arrive in the same order. The name is in double quotes so
  // SQL takes it as an identifier exactly as written.
  auto statement = connection.prepare("SELECT * FROM \"" + std::string(table) + "\"");
  std::string out;
  while (statement->step()) {
    for (int i = 0; i < statement->columnCount(); ++i) {
      const Value value = statement->column(i);
      // A Null prints as the word NULL, so it differs from an empty text in the dump. A '|' goes
      // before every column but the first; a row (7, Null, 'OLIO') gives "7|NULL|OLIO".
      out += (i ? "|" : "") + (value.isNull() ? std::string("NULL") : value.toText());
    }
    out += '\n';
  }
  return out;
}

// Pairs a file's path under the data folder with the kind of database whose declared tables are
// compared for that file.
struct Family {
  const char* path;
  db::DatabaseKind kind;
};
// The demo folder holds three files of kind Store and two of kind Till, so each of these kinds'
// table lists is checked against more than one file.
constexpr Family kDemoFiles[] = {
    {"tolv/vorsa.mdb", db::DatabaseKind::Configuration},
    {"vorsa/dati.mdb", db::DatabaseKind::Store},
    {"quib/dati.mdb", db::DatabaseKind::Store},
    {"murantopexi/dati.mdb", db::DatabaseKind::Store},
    {"casse/cassa1.mdb", db::DatabaseKind::Till},
    {"casse/cassa2.mdb", db::DatabaseKind::Till},
};

// The copy is made, refused a second time and made again with replace, and after each step the
// same comparison runs. This shows that neither the refusal nor the replacement changes or doubles
// any row.
TEST(MigrateTest, DemoFolderGivesTheSameRowsTableByTable) {
  test::TestData target;
  // The target must be PostgreSQL. With any other target the test is skipped, not failed.
  if (!target.postgres()) GTEST_SKIP() << "the copy goes into PostgreSQL";
  test::TempDir folder;
  // FillDemo writes the demo files into the temporary folder, which is the folder that Migrate
  // reads.
  FillDemo(folder.path());

  std::ostringstream progress;
  // The fourth argument is false, so this copy must not replace anything. Into an empty target it
  // succeeds.
  Migrate(folder.path(), target.data().string(), false, progress);
  // Progress names a table as schema.table, with the schema made from the file's folder and name:
  // quib/dati.mdb gives quib_dati.
  EXPECT_NE(progress.str().find("quib_dati.articolo: "), std::string::npos) << progress.str();
  EXPECT_NE(progress.str().find("conteggi verificati"), std::string::npos) << progress.str();

  // Compares only the tables that each family's kind declares. Tables the program does not declare
  // are checked in the next test.
  auto compare = [&] {
    for (const Family& family : kDemoFiles) {
      auto file = db::OpenStoreDatabase(folder.path(), family.path, false);
      auto copy = target.open(family.path);
      for (const db::TableDef& table : db::Tables(family.kind)) {
        // The same expectation runs for every file and table, so SCOPED_TRACE adds the pair to any
        // failure.
        SCOPED_TRACE(std::string(family.path) + " " + std::string(table.name));
        EXPECT_EQ(Dump(*copy, table.name), Dump(*file, table.name));
      }
    }
  };
  compare();

  std::ostringstream again;
  // Without replace, a target that already holds the copy makes Migrate throw db::Error. The
  // compare() that follows shows the refused copy left the first one as it was.
  EXPECT_THROW(Migrate(folder.path(), target.data().string(), false, again), db::Error);
  compare();
  // With replace set to true, the same folder is copied over the existing data and must give the
  // same rows again, not doubled ones.
  Migrate(folder.path(), target.data().string(), true, again);
  compare();
}

// The rows of a query on a database of the target, one line each.
std::string Query(const test::TestData& target, const char* path, const std::string& sql) {
  // Works like Dump, but runs any SQL on one of the target's databases, opened by the file's
  // program path.
  auto connection = target.open(path);
  auto statement = connection->prepare(sql);
  std::string out;
  while (statement->step()) {
    for (int i = 0; i < statement->columnCount(); ++i) {
      const Value value = statement->column(i);
      out += (i ? "|" : "") + (value.isNull() ? std::string("NULL") : value.toText());
    }
    out += '\n';
  }
  return out;
}

// The folder starts as the program's empty schema. The test then adds columns, a table and values
// that the schema does not declare.
TEST(MigrateTest, TablesAndColumnsTheProgramDoesNotDeclareArriveWithTheirTypes) {
  test::TestData target;
  if (!target.postgres()) GTEST_SKIP() << "the copy goes into PostgreSQL";
  test::TempDir folder;
  InitDataFolder(folder.path());
  // Adds two columns to articolo and a whole table, promo, which includes a column with no type
  // (libero). It also stores a date in listi01.data1 as the number 45300.0 instead of as text.
  db::OpenStoreDatabase(folder.path(), "quib/dati.mdb", false)->execute(R"(
ALTER TABLE articolo ADD COLUMN nota_interna TEXT;
ALTER TABLE articolo ADD COLUMN peso DOUBLE;
INSERT INTO articolo (codart, desart, nota_interna, peso) VALUES (7, 'OLIO', 'scaffale 3', 0.75);
CREATE TABLE promo (codice INTEGER, sconto CURRENCY, inizio DATETIME, nota VARCHAR(20), grande BIGINT, libero);
INSERT INTO promo VALUES (1, 1.5, '2024-03-01', 'primavera', 5000000000, 'x');
INSERT INTO promo VALUES (2, NULL, 45300.0, NULL, NULL, 12);
INSERT INTO listi01 (codart, data1) VALUES (7, 45300.0);
)");
  std::ostringstream progress;
  Migrate(folder.path(), target.data().string(), false, progress);
  // "2 righe" is the row count of the undeclared table, as it appears in the progress text.
  EXPECT_NE(progress.str().find("quib_dati.promo: 2 righe"), std::string::npos) << progress.str();

  // Reads the target's column types in declaration order, leaving out the rowid column of the
  // target. INTEGER becomes integer, CURRENCY numeric, BIGINT bigint, and DATETIME, VARCHAR and
  // the untyped column become text.
  EXPECT_EQ(Query(target, "quib/dati.mdb",
                  "SELECT column_name, data_type FROM information_schema.columns WHERE "
                  "table_schema = 'quib_dati' AND table_name = 'promo' AND column_name <> "
                  "'rowid' ORDER BY ordinal_position"),
            "codice|integer\nsconto|numeric\ninizio|text\nnota|text\ngrande|bigint\n"
            "libero|text\n");
  // Values come back in the program's form. 1.5 shows as 1,5, and the number 45300.0 in a DATETIME
  // column shows as 2024-01-09. The 12 in the untyped column is kept, and Nulls stay Null.
  EXPECT_EQ(Query(target, "quib/dati.mdb", "SELECT * FROM promo"),
            "1|1,5|2024-03-01|primavera|5000000000|x\n2|NULL|2024-01-09|NULL|NULL|12\n");
  // Rows of a declared table keep the values of the added columns, with 0.75 shown as 0,75.
  EXPECT_EQ(
      Query(target, "quib/dati.mdb", "SELECT codart, desart, nota_interna, peso FROM articolo"),
      "7|OLIO|scaffale 3|0,75\n");
  // A date stored as a number arrives as the program reads it.
  EXPECT_EQ(Query(target, "quib/dati.mdb", "SELECT data1 FROM listi01"), "2024-01-09\n");
}

// Every case makes its own target and folder inside the loop, so a refused copy cannot leave
// anything for the next case.
TEST(MigrateTest, AValueThatCannotArriveAsItIsStopsTheCopy) {
  // The PostgreSQL check comes before the loop because no TestData exists yet to ask.
  if (!test::TestingPostgres()) GTEST_SKIP() << "the copy goes into PostgreSQL";
  // Rows are counted from 1 in the order they were added: in the third case the first row is fine
  // and row 2 overflows. Integer and Long are the program's 16- and 32-bit whole numbers, so 40000
  // and 5000000000 fall outside them. The last case's second row is refused by the server alone,
  // so the expected text stops after "riga 2: " and names no field.
  struct Case {
    const char* rows;
    const char* message;
  } cases[] = {
      {"INSERT INTO articolo (codart, desart) VALUES (5, 'AB' || char(0) || 'C')",
       "Impossibile trasferire quib_dati.articolo, riga 1, campo desart: il valore 'AB\\0C' "
       "contiene un carattere nullo"},
      {"INSERT INTO codean (eanare, taglia) VALUES ('1', 40000)",
       "Impossibile trasferire quib_dati.codean, riga 1, campo taglia: il valore '40000' è fuori "
       "dall'intervallo di un campo Integer"},
      {"INSERT INTO codean (eanare) VALUES ('1'); INSERT INTO codean (eanare, codare) VALUES "
       "('2', 5000000000)",
       "Impossibile trasferire quib_dati.codean, riga 2, campo codare: il valore '5000000000' è "
       "fuori dall'intervallo di un campo Long"},
      {"INSERT INTO codean (eanare, taglia) VALUES ('1', 2.5)",
       "Impossibile trasferire quib_dati.codean, riga 1, campo taglia: il valore '2,5' non è un "
       "numero intero"},
      {"INSERT INTO codean (eanare, codare) VALUES ('1', 'abc')",
       "Impossibile trasferire quib_dati.codean, riga 1, campo codare: il valore 'abc' non è un "
       "numero"},
      {"INSERT INTO articolo (codart, przart) VALUES (1, 1e16)",
       "Impossibile trasferire quib_dati.articolo, riga 1, campo przart: il valore "
       "'10000000000000000' è fuori dall'intervallo di un campo Currency"},
      {"CREATE TABLE promo (codice INTEGER); INSERT INTO promo VALUES ('uno')",
       "Impossibile trasferire quib_dati.promo, riga 1, campo codice: il valore 'uno' non è un "
       "numero"},
      // What only the server refuses names its row too.
      {"INSERT INTO articolo (codart, desart) VALUES (4, 'OLIO'); INSERT INTO articolo (codart, "
       "desart) VALUES (5, CAST(X'41FF42' AS TEXT)); INSERT INTO articolo (codart) VALUES (6)",
       "Impossibile trasferire quib_dati.articolo, riga 2: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    test::TestData target;
    test::TempDir folder;
    InitDataFolder(folder.path());
    // The case's statements go straight into the folder's quib/dati.mdb before the copy.
    db::OpenStoreDatabase(folder.path(), "quib/dati.mdb", false)->execute(c.rows);
    std::ostringstream progress;
    std::string message;
    try {
      Migrate(folder.path(), target.data().string(), false, progress);
    } catch (const db::Error& error) {
      message = error.what();
    }
    // rfind(prefix, 0) == 0 means the message starts with the expected text. If Migrate throws
    // nothing, message stays empty and the check fails.
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    // Every refusal must also say that nothing was copied.
    EXPECT_NE(message.find("Nulla è stato trasferito."), std::string::npos) << message;
    // All or nothing: not even the schemas are there.
    EXPECT_THROW(target.open("tolv/vorsa.mdb"), db::MissingDatabase);
  }
}

// The first copy holds a database and a table that the folder then loses. The replacing copy must
// remove both from the target instead of keeping them.
TEST(MigrateTest, ReplaceLeavesNothingOfTheFamilyThatTheFolderLacks) {
  test::TestData target;
  if (!target.postgres()) GTEST_SKIP() << "the copy goes into PostgreSQL";
  test::TempDir folder;
  FillDemo(folder.path());
  db::OpenStoreDatabase(folder.path(), "quib/dati.mdb", false)
      ->execute("CREATE TABLE promo (codice INTEGER); INSERT INTO promo VALUES (1);");
  std::ostringstream progress;
  Migrate(folder.path(), target.data().string(), false, progress);
  // ASSERT instead of EXPECT, because the rest of the test only makes sense if promo reached the
  // target.
  ASSERT_EQ(Query(target, "quib/dati.mdb", "SELECT count(*) FROM promo"), "1\n");

  // One Store file is deleted and a table is dropped from another, so the folder now lacks both a
  // database and a table that the target has.
  std::filesystem::remove(folder.path() / "murantopexi/dati.mdb");
  db::OpenStoreDatabase(folder.path(), "quib/dati.mdb", false)->execute("DROP TABLE promo");
  // Without replace the copy is refused, as in the first test.
  EXPECT_THROW(Migrate(folder.path(), target.data().string(), false, progress), db::Error);
  Migrate(folder.path(), target.data().string(), true, progress);
  EXPECT_NE(progress.str().find("murantopexi_dati: assente nella cartella, rimosso"),
            std::string::npos)
      << progress.str();
  // The removed file's database is gone from the target, not just emptied.
  EXPECT_THROW(target.open("murantopexi/dati.mdb"), db::MissingDatabase);
  // An empty column list means the target no longer has the table promo.
  EXPECT_TRUE(target.open("quib/dati.mdb")->columns("promo").empty());
  auto file = db::OpenStoreDatabase(folder.path(), "quib/dati.mdb", false);
  // The file's codean count is compared with the target's, showing that the remaining database was
  // copied again in full.
  auto counted = file->prepare("SELECT count(*) FROM codean");
  ASSERT_TRUE(counted->step());
  EXPECT_EQ(Query(target, "quib/dati.mdb", "SELECT count(*) FROM codean"),
            counted->column(0).toText() + "\n");
}

}  // namespace
}  // namespace gw::app
