// The SQL engine behind the storage layer: connections and prepared
// statements with bound parameters. SQLite is the embedded engine; another
// engine (PostgreSQL for a chain of stores) can stand behind the same
// interface.
//
// SQL functions every connection provides beside the engine's own:
//   isnumeric(x)   1 when x reads as a number under the Italian conventions
//   val(x)         that number, or Null when x is not numeric, so that
//                  val(substr(eanare,1,7)) = 2000123 compares a code with a
//                  number as the store's programs always have
//   mid(x, s[, n]) the characters of x from the s-th (1-based) on, counting
//                  characters of UTF-8 text
// Text compares and sorts blind to ASCII case and to trailing blanks
// ("IN " = "in"): on SQLite through the columns' NOCASE collation, on
// PostgreSQL through the comparison operators of the schema "gw".
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/vb/value.h"

namespace gw::db {

// An error reported by the database engine (missing file, table, field,
// constraint, busy database). The toolkit shows its text to the clerk.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A database of the store that is not there (a missing file or schema).
class MissingDatabase : public Error {
 public:
  using Error::Error;
};

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  virtual ~Statement() = default;

  // Parameters are numbered from 1, in the order of the '?' in the text.
  virtual void bind(int index, const Value& value) = 0;
  // Runs to the next row; false when there is none (or the statement is done).
  virtual bool step() = 0;
  // Ends the run and clears the bindings so that the statement can run again.
  virtual void reset() = 0;
  virtual int columnCount() const = 0;
  virtual std::string columnName(int column) const = 0;
  // The declared type of the column the result column comes from, or "".
  virtual std::string columnDeclType(int column) const = 0;
  // REQUIRES: the last step() returned true.
  virtual Value column(int column) const = 0;
};

// The SQL dialect a connection speaks natively. Both accept the embedded
// engine's SQL that the storage layer and the screens write.
enum class Dialect { Sqlite, Postgres };

class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  virtual ~Connection() = default;

  // A statement of this connection, for the one caller that holds it. The
  // connection keeps prepared statements by their text: preparing a text
  // again reuses a statement that nobody holds any more, never one that is
  // still held. When the last holder lets go, the statement is reset, so an
  // unfinished run never keeps the database's snapshot open.
  virtual std::shared_ptr<Statement> prepare(std::string_view sql) = 0;
  // Runs a text of one or more statements without parameters.
  virtual void execute(std::string_view sql) = 0;
  virtual int64_t lastInsertRowid() const = 0;
  virtual int changes() const = 0;
  virtual bool inTransaction() const = 0;
  virtual std::string path() const = 0;
  virtual Dialect dialect() const = 0;
  // The lower-case names of a table's columns, in order; empty when the
  // database has no such table.
  virtual std::vector<std::string> columns(std::string_view table) = 0;
};

// Opens a database file. With `create`, a missing file is created; without
// it a missing file is an Error, as the store expects of its databases.
std::unique_ptr<Connection> OpenSqlite(const std::string& file, bool create);

// Opens a schema of a PostgreSQL database (`uri`: postgresql://...) as one
// database of the store. With `create`, a missing schema is created;
// without it a missing schema is an Error, as a missing file is.
std::unique_ptr<Connection> OpenPostgres(const std::string& uri, const std::string& schema,
                                         bool create);
// Creates (or renews) in a PostgreSQL database the store's text comparison
// and functions; nothing on SQLite, whose connections install their own.
void InstallStoreFunctions(Connection& connection);

}  // namespace gw::db
