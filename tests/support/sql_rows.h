// The rows of a query as one line of text each, for assertions that read as
// the table does: columns joined by ',', texts in quotes so that blanks
// show, numbers as SQL holds them, Null as Null.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/engine.h"
#include "core/vb/value.h"

namespace gw::test {

inline std::string SqlValue(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return "Null";
    case Value::Kind::Text:
      return "'" + v.text() + "'";
    case Value::Kind::Double: {
      char number[32];
      std::snprintf(number, sizeof number, "%.15g", v.real());
      return number;
    }
    default:
      return v.toText();
  }
}

inline std::vector<std::string> SqlRowLines(db::Connection& connection, std::string_view query) {
  auto statement = connection.prepare(query);
  std::vector<std::string> lines;
  while (statement->step()) {
    std::string line;
    for (int i = 0; i < statement->columnCount(); ++i)
      line += (i ? "," : "") + SqlValue(statement->column(i));
    lines.push_back(std::move(line));
  }
  statement->reset();
  return lines;
}

// The rows joined by " | ".
inline std::string SqlRows(db::Connection& connection, std::string_view query) {
  std::string out;
  for (const std::string& line : SqlRowLines(connection, query))
    out += (out.empty() ? "" : " | ") + line;
  return out;
}

}  // namespace gw::test
