// One database file of the store, opened by the program path the screens use
// ("\quib\dati.mdb"), and the pool that a terminal session opens them through.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "core/db/engine.h"
#include "core/db/recordset.h"

namespace gw::db {

class Database {
 public:
  Database(std::string program_path, std::unique_ptr<Connection> connection);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& programPath() const { return program_path_; }
  Connection& connection() { return *connection_; }

  // A table-type recordset on `table`, positioned on its first row in the
  // order rows were added. Throws Error when the table does not exist.
  TableRecordset openTable(std::string_view table);

  // The recordset plan of a statement text, or of a table's own recordset,
  // empty until one is kept here.
  std::shared_ptr<const RecordsetPlan>& plan(const std::string& key) { return plans_[key]; }
  std::shared_ptr<const RecordsetPlan>& plan(const TableDef* table) { return table_plans_[table]; }
  // The text of a table recordset's statement for one order and key, built
  // once: the table, the clause it adds and the key field name it.
  std::string& tableStatement(const TableDef* table, const char* clause, const FieldDef* key) {
    return table_statements_[{table, clause, key}];
  }

  // Counts the writes through recordsets to a table, so that rows a
  // recordset read ahead are known to be stale once another one wrote.
  uint64_t& writes(const TableDef* table) { return writes_[table]; }

  // Creates one of the program's own tables when the file does not have it
  // yet (a file made before the table was declared), inside the caller's
  // transaction when there is one.
  void ensureTable(const TableDef& table);

 private:
  std::string program_path_;
  std::unique_ptr<Connection> connection_;
  std::unordered_map<std::string, std::shared_ptr<const RecordsetPlan>> plans_;
  std::unordered_map<const TableDef*, std::shared_ptr<const RecordsetPlan>> table_plans_;
  std::map<std::tuple<const TableDef*, const char*, const FieldDef*>, std::string>
      table_statements_;
  std::set<const TableDef*> tables_seen_;
  std::unordered_map<const TableDef*, uint64_t> writes_;
};

// Opens the database of the store family at a program path: the SQLite file
// under the data folder, or the schema of the PostgreSQL database when the
// data folder is a connection URI. With `create` a missing one is created
// (folders included); without it a missing one is an Error.
std::unique_ptr<Connection> OpenStoreDatabase(const std::filesystem::path& data,
                                              std::string_view program_path, bool create);

// What a handler opens its databases through. Each terminal session has its
// own pool (connections are not shared between threads); a file is opened
// once and reused by every handler of the session.
class DatabasePool {
 public:
  explicit DatabasePool(std::filesystem::path data_dir);
  DatabasePool(const DatabasePool&) = delete;
  DatabasePool& operator=(const DatabasePool&) = delete;

  // Opens the database at a program path (mapped under the data folder).
  // A missing file is an Error naming the program path.
  Database& open(std::string_view program_path);
  // Whether the file at a program path is there; with the databases in
  // PostgreSQL, a database's file (".mdb") is there when its schema is.
  bool exists(std::string_view program_path);
  // How many databases the session holds open.
  size_t openCount() const { return open_.size(); }

  // The folder that stands for the terminal's drive: the data folder, or
  // with the databases in PostgreSQL the working directory, where files
  // the program reads and writes (export files, scale tickets) are kept.
  const std::filesystem::path& dataDir() const { return files_dir_; }

 private:
  std::filesystem::path data_dir_;
  std::filesystem::path files_dir_;
  std::map<std::filesystem::path, std::unique_ptr<Database>> open_;
  // The files by the program paths that named them, so that a handler
  // opening its databases again maps no path.
  std::unordered_map<std::string, Database*> by_program_path_;
};

// All-or-nothing writing on one database: rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

// Where a commit stands when a test's fault strikes.
enum class CommitPoint { Before, After };

// The tests define this hook to make a chosen commit of a chosen database
// fail (by throwing Error) or the process die there; the program defines
// none, and every commit passes it by.
void CommitFault(const std::string& program_path, CommitPoint point) __attribute__((weak));

}  // namespace gw::db
