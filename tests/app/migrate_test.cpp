// The demo store's files copied into PostgreSQL: every table holds the same
// rows in the same order, a second copy is refused, and one told to replace
// gives the same rows again.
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
  auto statement = connection.prepare("SELECT * FROM \"" + std::string(table) + "\"");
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

struct Family {
  const char* path;
  db::DatabaseKind kind;
};
constexpr Family kDemoFiles[] = {
    {"tolv/vorsa.mdb", db::DatabaseKind::Configuration},
    {"vorsa/dati.mdb", db::DatabaseKind::Store},
    {"quib/dati.mdb", db::DatabaseKind::Store},
    {"murantopexi/dati.mdb", db::DatabaseKind::Store},
    {"casse/cassa1.mdb", db::DatabaseKind::Till},
    {"casse/cassa2.mdb", db::DatabaseKind::Till},
};

TEST(MigrateTest, DemoFolderGivesTheSameRowsTableByTable) {
  test::TestData target;
  if (!target.postgres()) GTEST_SKIP() << "the copy goes into PostgreSQL";
  test::TempDir folder;
  FillDemo(folder.path());

  std::ostringstream progress;
  Migrate(folder.path(), target.data().string(), false, progress);
  EXPECT_NE(progress.str().find("quib_dati.articolo: "), std::string::npos) << progress.str();
  EXPECT_NE(progress.str().find("conteggi verificati"), std::string::npos) << progress.str();

  auto compare = [&] {
    for (const Family& family : kDemoFiles) {
      auto file = db::OpenStoreDatabase(folder.path(), family.path, false);
      auto copy = target.open(family.path);
      for (const db::TableDef& table : db::Tables(family.kind)) {
        SCOPED_TRACE(std::string(family.path) + " " + std::string(table.name));
        EXPECT_EQ(Dump(*copy, table.name), Dump(*file, table.name));
      }
    }
  };
  compare();

  std::ostringstream again;
  EXPECT_THROW(Migrate(folder.path(), target.data().string(), false, again), db::Error);
  compare();
  Migrate(folder.path(), target.data().string(), true, again);
  compare();
}

}  // namespace
}  // namespace gw::app
