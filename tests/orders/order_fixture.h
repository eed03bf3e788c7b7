// A store for the order screens' tests: a data folder made as `init` makes
// it, fixture rows written by SQL, a terminal whose front end records the
// message boxes, and a printer of query rows as one line each, so that each
// assertion on a table reads as one string.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/data_folder.h"
#include "core/db/engine.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "orders/morvi02.h"
#include "orders/order_screens.h"
#include "support/test_data.h"

namespace gw::orders::test {

inline constexpr const char* kStore = "C:\\quib\\dati.mdb";

// The clock stands at 2026-03-02 09:15; every box is answered OK or as
// queued.
class RecordingFrontEnd final : public ui::FrontEnd {
 public:
  int messageBox(const ui::MessageBoxRequest& box) override {
    boxes.push_back(std::to_string(box.buttons) + " [" + box.title + "]" + box.prompt);
    return ui::vbOK;
  }
  DateTime now() override { return vb::MakeDate(2026, 3, 2, 9, 15, 0); }
  void print(const std::string&) override {}

  std::vector<std::string> boxes;
};

inline const ui::ScreenRegistry& OrderScreens() {
  static const ui::ScreenRegistry registry = [] {
    ui::ScreenRegistry r;
    RegisterOrderScreens(r);
    return r;
  }();
  return registry;
}

// One terminal session opened straight on a screen, with the store chosen as
// the start screen chooses it.
struct Session {
  Session(const std::filesystem::path& dir, std::string_view tipord,
          const ui::ScreenRegistry& screens = OrderScreens())
      : terminal(front_end, screens, dir) {
    SessionContext& s = terminal.session;
    s.drive = "C:";
    s.pathdati = kStore;
    s.pathdati2 = kStore;
    s.pathlavoro = "C:\\vorsa\\dati.mdb";
    s.codcliente = 1;
    s.codutente = 1;
    s.tipord = tipord;
  }
  template <typename S>
  S& start(std::string_view screen) {
    terminal.start(screen);
    return dynamic_cast<S&>(*terminal.front());
  }

  RecordingFrontEnd front_end;
  ui::Terminal terminal;
};

class OrderStoreTest : public testing::Test {
 protected:
  OrderStoreTest() { app::InitDataFolder(data_.data()); }

  // What the terminals' --data names: the data folder or the database.
  const std::filesystem::path& dir() const { return data_.data(); }
  // Where the program's other files are.
  const std::filesystem::path& folder() const { return data_.folder(); }
  const gw::test::TestData& data() const { return data_; }

  // Runs statements on the store database, or on another file of the folder.
  void sql(std::string_view statements) { store().execute(statements); }
  void sql(std::string_view file, std::string_view statements) {
    data_.open(file)->execute(statements);
  }

  // The rows of a query, columns joined by ',' and rows by " | ": texts in
  // quotes so that blanks show, numbers as SQL holds them, Null as Null.
  std::string rows(std::string_view query) {
    auto statement = store().prepare(query);
    std::string out;
    for (bool first = true; statement->step(); first = false) {
      if (!first) out += " | ";
      for (int i = 0; i < statement->columnCount(); ++i) {
        if (i) out += ',';
        Value v = statement->column(i);
        switch (v.kind()) {
          case Value::Kind::Null:
            out += "Null";
            break;
          case Value::Kind::Text:
            out += "'" + v.text() + "'";
            break;
          case Value::Kind::Double: {
            char number[32];
            std::snprintf(number, sizeof number, "%.15g", v.real());
            out += number;
            break;
          }
          default:
            out += v.toText();
        }
      }
    }
    return out;
  }

  // Every row of the tables a confirmation touches.
  std::string snapshot() {
    return rows("SELECT * FROM ordine") + "\n" + rows("SELECT * FROM testa") + "\n" +
           rows("SELECT * FROM movimenti") + "\n" + rows("SELECT * FROM articolo");
  }

 private:
  db::Connection& store() {
    if (!store_) store_ = data_.open("quib/dati.mdb");
    return *store_;
  }

  gw::test::TestData data_;
  std::unique_ptr<db::Connection> store_;
};

// Order entry on a store that lists one code under one article and the
// working database under another: the line takes its code and price from
// the working database and its description from the store's article.
class OrderEntryStoreTest : public OrderStoreTest {
 protected:
  void SetUp() override {
    sql(R"(
INSERT INTO articolo (codart, desart, imbart, przart, ivart, quantiuo, colliuo)
  VALUES (1234567, 'BISCOTTI AL BURRO 350G', 6, 0.60, 4, 0, 2);
INSERT INTO codean (eanare, codare) VALUES ('8001234567897', 1234567);
)");
    sql("vorsa/dati.mdb", R"(
INSERT INTO codean (eanare, codare) VALUES ('8001234567897', 7654321);
INSERT INTO listi01 (codart, przpub, ivart, cofart) VALUES (7654321, 1.29, 20, 0.69);
)");
  }

  void scan(morvi02& entry, const char* code) {
    t.terminal.paste(entry.eanw, code);
    t.terminal.pressKey(entry.eanw, 13);
  }

  Session t{dir(), "T"};
};

}  // namespace gw::orders::test
