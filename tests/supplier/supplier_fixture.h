// A supplier database for the supplier screens' tests: a data folder (or
// database) made as `init` makes it, fixture rows written by SQL, a terminal whose front
// end answers message boxes as queued and hands print jobs to a printer the
// test chooses, and a printer of query rows as one line each.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/data_folder.h"
#include "core/db/engine.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "supplier/supplier_screens.h"
#include "support/test_data.h"

namespace gw::supplier::test {

inline constexpr const char* kSupplierStore = "C:\\vorsa\\dati.mdb";

// The clock stands at 2026-03-02 09:15. OK-only boxes are answered OK,
// Yes/No boxes from `answers` (No when none is left). Print jobs go to
// `printer`, or are kept in `jobs` when it is empty.
class SupplierFrontEnd final : public ui::FrontEnd {
 public:
  int messageBox(const ui::MessageBoxRequest& box) override {
    boxes.push_back(std::to_string(box.buttons) + " " + box.prompt);
    if ((box.buttons & 7) != ui::vbYesNo) return ui::vbOK;
    if (answers.empty()) return ui::vbNo;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  DateTime now() override { return vb::MakeDate(2026, 3, 2, 9, 15, 0); }
  void print(const std::string& bytes) override {
    if (printer)
      printer(bytes);
    else
      jobs.push_back(bytes);
  }

  std::vector<std::string> boxes;
  std::deque<int> answers;
  std::vector<std::string> jobs;
  std::function<void(const std::string&)> printer;
};

inline const ui::ScreenRegistry& SupplierScreens() {
  static const ui::ScreenRegistry registry = [] {
    ui::ScreenRegistry r;
    RegisterSupplierScreens(r);
    return r;
  }();
  return registry;
}

// One terminal session opened on a supplier screen, with the supplier
// database chosen as "ALTRI" chooses it.
struct Session {
  explicit Session(const std::filesystem::path& dir) : terminal(front_end, SupplierScreens(), dir) {
    SessionContext& s = terminal.session;
    s.drive = "C:";
    s.pathdati = kSupplierStore;
    s.pathdati2 = kSupplierStore;
    s.pathlavoro = kSupplierStore;
    s.codutente = 1;
  }
  // Opens the detail of order `numero` of supplier 12 as a clerk does:
  // the supplier-order menu, "Ordini in corso", the order's row, open.
  void openOrder(int32_t numero) {
    terminal.session.codfor = 12;
    terminal.start("plov07");
    terminal.click(control<ui::Button>("Command13"));
    ui::Grid& list = control<ui::Grid>("ord");
    for (int row = 1; row < list.Rows(); ++row)
      if (list.TextMatrix(row, 1) == std::to_string(numero)) terminal.cellClick(list, row, 1);
    terminal.click(control<ui::Button>("Command5"));
    ASSERT_EQ(terminal.front()->name(), "plov10");
  }
  template <typename C>
  C& control(std::string_view name) {
    return dynamic_cast<C&>(*terminal.front()->find(name));
  }

  SupplierFrontEnd front_end;
  ui::Terminal terminal;
};

class SupplierStoreTest : public testing::Test {
 protected:
  SupplierStoreTest() { app::InitDataFolder(data_.data()); }

  // What the terminals' --data names: the data folder or the database.
  const std::filesystem::path& dir() const { return data_.data(); }
  const gw::test::TestData& data() const { return data_; }

  void sql(std::string_view statements) { store().execute(statements); }

  // The rows of a query, columns joined by ',' and rows by " | ": texts in
  // quotes so that blanks show, numbers as SQL holds them, Null as Null.
  std::string rows(std::string_view query) {
    auto statement = store().prepare(query);
    std::string out;
    for (bool first = true; statement->step(); first = false) {
      if (!first) out += " | ";
      for (int i = 0; i < statement->columnCount(); ++i) {
        if (i) out += ',';
        const Value v = statement->column(i);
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

  // Supplier 12 with order 12 of this year: line 1 PASTA to receive, line 3
  // CAFFE received with 3 packages, line 4 ZUCCHERO whose article is not in
  // "articoli".
  void orderTwelve() {
    sql(R"(
INSERT INTO testao (codutente, anno, numero, dscfornitore, codfor, fl1ts, commesso)
  VALUES (1, 2026, 12, 'ACME SPA', 12, 'A', 0);
INSERT INTO ordini (codutente, bannoc, bnumer, bns, articoli, descrizione, eanrig, quantita,
                    colli, imballo, quanci, collic, bflag1)
  VALUES (1, 2026, 12, 1, 100, 'PASTA', '8001234567897', 24, 4, 6, 0, 0, NULL),
         (1, 2026, 12, 3, 200, 'CAFFE', '8007654321019', 12, 2, 6, 12, 3, 'C'),
         (1, 2026, 12, 4, 300, 'ZUCCHERO', '8005555555555', 10, 1, 10, 0, 0, NULL);
INSERT INTO articoli (codart, desart, imbart) VALUES (100, 'PASTA DI SEMOLA', 6),
                                                    (200, 'CAFFE MACINATO', 6);
INSERT INTO codean (eanare, codare) VALUES ('8001234567897', 100), ('8007654321019', 200);
)");
  }

 private:
  db::Connection& store() {
    if (!store_) store_ = data_.open("vorsa/dati.mdb");
    return *store_;
  }

  gw::test::TestData data_;
  std::unique_ptr<db::Connection> store_;
};

}  // namespace gw::supplier::test
