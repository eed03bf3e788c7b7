// A working database for the label tests: the data folder (or database)
// made as `init` makes it, fixture rows written by SQL, and a printer of query rows as one
// line each, so that each assertion on a table reads as one string.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "app/data_folder.h"
#include "core/db/database.h"
#include "support/test_data.h"

namespace gw::labels::test {

inline constexpr const char* kWorking = "C:\\vorsa\\dati.mdb";

class LabelStoreTest : public testing::Test {
 protected:
  LabelStoreTest() : pool_((app::InitDataFolder(data_.data()), data_.data())) {}

  db::Database& work() { return pool_.open(kWorking); }
  void sql(std::string_view statements) { work().connection().execute(statements); }

  // Columns joined by ',' and rows by " | ": texts in quotes, numbers as
  // SQL holds them, Null as Null.
  std::string rows(std::string_view query) {
    auto statement = work().connection().prepare(query);
    std::string out;
    for (bool first = true; statement->step(); first = false) {
      if (!first) out += " | ";
      for (int i = 0; i < statement->columnCount(); ++i) {
        if (i) out += ',';
        const Value v = statement->column(i);
        if (v.kind() == Value::Kind::Text) {
          out += "'" + v.text() + "'";
        } else if (v.kind() == Value::Kind::Double) {
          char number[32];
          std::snprintf(number, sizeof number, "%.15g", v.real());
          out += number;
        } else {
          out += v.isNull() ? "Null" : v.toText();
        }
      }
    }
    return out;
  }

  // What the terminals' --data names: the data folder or the database.
  const std::filesystem::path& dir() const { return data_.data(); }
  const gw::test::TestData& data() const { return data_; }

 private:
  gw::test::TestData data_;
  db::DatabasePool pool_;
};

}  // namespace gw::labels::test
