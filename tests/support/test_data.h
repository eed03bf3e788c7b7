// Where a test keeps the store's databases: SQLite files in a fresh folder,
// or, when GW_TEST_ENGINE is "postgres", a fresh database of a PostgreSQL
// server, dropped afterwards. The server is the one GW_TEST_POSTGRES names
// (a connection URI), else the private one that the tests' fixture starts
// on the socket folder the build gives as GW_TEST_PG_SOCKET. Files the program reads and writes
// stay in the fresh folder, which is then also the working directory.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/db/database.h"
#include "core/db/engine.h"
#include "core/db/paths.h"
#include "support/temp_dir.h"

namespace gw::test {

inline bool TestingPostgres() {
  const char* engine = std::getenv("GW_TEST_ENGINE");
  return engine && std::string_view(engine) == "postgres";
}

// The URI of the server's maintenance database.
inline std::string TestServerUri() {
  if (const char* uri = std::getenv("GW_TEST_POSTGRES"); uri && *uri) return uri;
#ifdef GW_TEST_PG_SOCKET
  return std::string("postgresql://postgres@/postgres?host=") + GW_TEST_PG_SOCKET;
#else
  throw std::runtime_error("GW_TEST_POSTGRES must name the test server");
#endif
}

// The same URI naming another database.
inline std::string WithDatabase(const std::string& uri, const std::string& database) {
  size_t authority = uri.find("://");
  size_t path = uri.find('/', authority == std::string::npos ? 0 : authority + 3);
  size_t query = uri.find('?');
  if (path == std::string::npos || (query != std::string::npos && path > query)) path = query;
  if (path == std::string::npos) return uri + "/" + database;
  return uri.substr(0, path) + "/" + database +
         (query == std::string::npos ? "" : uri.substr(query));
}

class TestData {
 public:
  TestData() {
    if (!TestingPostgres()) {
      data_ = folder_.path();
      return;
    }
    static std::atomic<int> counter{0};
    database_ = "gw_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    admin_ = db::OpenPostgres(TestServerUri(), "public", false);
    admin_->execute("DROP DATABASE IF EXISTS " + database_);
    admin_->execute("CREATE DATABASE " + database_);
    data_ = WithDatabase(TestServerUri(), database_);
    std::filesystem::current_path(folder_.path());
  }
  ~TestData() {
    if (!admin_) return;
    try {
      admin_->execute("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    } catch (const db::Error&) {
      // A database left behind is dropped with the private server.
    }
  }
  TestData(const TestData&) = delete;
  TestData& operator=(const TestData&) = delete;

  // What --data names: the folder or the connection URI.
  const std::filesystem::path& data() const { return data_; }
  // The folder of the files beside the databases.
  const std::filesystem::path& folder() const { return folder_.path(); }
  bool postgres() const { return admin_ != nullptr; }

  // Opens a database of the store by its path ("quib/dati.mdb" or a program
  // path), creating it when asked.
  std::unique_ptr<db::Connection> open(std::string_view path, bool create = false) const {
    return db::OpenStoreDatabase(data_, path, create);
  }
  // SQL that makes the engine refuse, with "disco pieno", each row that
  // `condition` (written with NEW.field) holds for, as `event` (INSERT or
  // UPDATE) writes it into `table`; and SQL that takes the refusal away.
  std::string refusal(std::string_view table, std::string_view condition,
                      std::string_view event = "INSERT") const {
    const std::string on = std::string(event) + " ON " + std::string(table);
    if (!admin_)
      return "CREATE TRIGGER guasto BEFORE " + on + " WHEN " + std::string(condition) +
             " BEGIN SELECT RAISE(ABORT, 'disco pieno'); END;";
    return "CREATE OR REPLACE FUNCTION guasto() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
           "RAISE EXCEPTION 'disco pieno'; END $$; CREATE TRIGGER guasto BEFORE " +
           on + " FOR EACH ROW WHEN (" + std::string(condition) + ") EXECUTE FUNCTION guasto();";
  }
  std::string noRefusal(std::string_view table) const {
    return "DROP TRIGGER IF EXISTS guasto" + (admin_ ? " ON " + std::string(table) : "") + ";";
  }

  // Takes a database away, as deleting its file does.
  void remove(std::string_view path) const {
    if (admin_)
      open(path)->execute("DROP SCHEMA " + db::SchemaName(path) + " CASCADE");
    else
      std::filesystem::remove(db::MapProgramPath(data_, path));
  }

 private:
  TempDir folder_;
  std::filesystem::path data_;
  std::string database_;
  std::unique_ptr<db::Connection> admin_;
};

}  // namespace gw::test
