// The SQL the screens and the storage layer write, in the embedded engine's
// dialect, turned into PostgreSQL's: '?' and '?N' parameters, [bracketed]
// and "quoted" names in lower case (result columns keep their spelling),
// `*` over a table without its row identity, a one-table query without
// ORDER BY in the order rows were added, ORDER BY keys in the store's text
// order with Null first, row-value comparisons spelled out, subqueries
// named, INSERT returning the new row's identity, and the column types of
// CREATE TABLE.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw::db {

// The row identity column every table of a PostgreSQL store carries; `*`
// never shows it.
inline constexpr std::string_view kPostgresRowid = "rowid";

// A table's columns as `*` lists them: the column's own (lower-case) name
// and the name the result shows. Empty when the table is unknown.
using ColumnLister =
    std::function<std::vector<std::pair<std::string, std::string>>(std::string_view table)>;

struct TranslatedSql {
  std::string sql;
  int parameters = 0;
  // An INSERT that returns the new row's identity as its one column.
  bool returns_rowid = false;
  // Every statement of the text is a SELECT: running it again changes
  // nothing.
  bool reads_only = false;
  // One INSERT, UPDATE or DELETE whose rows nobody reads (an INSERT's own
  // row identity aside): a transaction may send it without waiting for its
  // answer.
  bool deferrable = false;
  // Result column names as the text spells them, by their lower-case form.
  std::map<std::string, std::string> spelling;
};

// Translates one statement or several separated by ';'. `columns` lists a
// table's columns for `*` and tells whether an INSERT's table has a row
// identity.
TranslatedSql TranslateToPostgres(std::string_view sql, const ColumnLister& columns);

}  // namespace gw::db
