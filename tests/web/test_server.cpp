// The web terminal for the browser tests:
//
//   gw_web_test_server --data DIR [--listen HOST:PORT] [--store NAME]
//   gw_web_test_server --data DIR [--listen HOST:PORT] --screens standard
//                      [--demo on] [--sql FILE=STATEMENTS]...
//
// The first form serves the start screen, whose "Ordini" button opens the
// test screen. With --store the data folder gets a store database whose
// customer row 1 is NAME, so that "ACCEDI" shows it; without it "ACCEDI"
// meets a missing database file.
//
// The second serves every screen of the program on a data folder made as
// `init` makes it, where each --sql runs the statements of the file
// STATEMENTS on the database FILE of the folder (quib/dati.mdb, ...), so
// that a walk through the real screens starts from a small fixture. With
// --demo on the folder holds the demo store, as `demo` makes it.
//
// With --pairing on, either form serves as on a store network: HTTPS with a
// certificate made under the data folder, and paired terminals only (the
// code is printed at start).
//
//   gw_web_test_server --data DIR --rows FILE --query SQL
//
// prints the rows of a query on the database FILE as a JSON array of
// objects, one per row, and ends: what a walk left in the store, read
// through the program's own engine. DIR may be a PostgreSQL connection URI
// in every form; the files beside the databases are then in the working
// directory.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/data_folder.h"
#include "app/screens.h"
#include "core/db/database.h"
#include "core/db/engine.h"
#include "core/db/paths.h"
#include "core/db/schema.h"
#include "core/morvim.h"
#include "test_screens.h"
#include "web/serve.h"

namespace {

constexpr const char* kUsage =
    "usage: gw_web_test_server --data DIR [--listen HOST:PORT] [--store NAME]\n"
    "       gw_web_test_server --data DIR [--listen HOST:PORT] --screens standard "
    "[--demo on] [--sql FILE=STATEMENTS]...\n"
    "       (either form) [--pairing on]\n"
    "       gw_web_test_server --data DIR --rows FILE --query SQL\n";

// Runs the statements of `statements` on the database `file` of the folder,
// which is created (empty) when it is not there.
void RunFixture(const std::filesystem::path& dir, const std::string& file,
                const std::string& statements) {
  std::ifstream in(statements);
  if (!in) throw std::runtime_error("cannot read " + statements);
  std::ostringstream text;
  text << in.rdbuf();
  auto connection = gw::db::OpenStoreDatabase(dir, file, true);
  if (text.str().find_first_not_of(" \t\r\n") != std::string::npos) connection->execute(text.str());
}

// The rows of a query as JSON objects, values as the engine gives them.
void PrintRows(const std::filesystem::path& dir, const std::string& file, const std::string& sql) {
  auto connection = gw::db::OpenStoreDatabase(dir, file, false);
  auto statement = connection->prepare(sql);
  nlohmann::json rows = nlohmann::json::array();
  while (statement->step()) {
    nlohmann::json row = nlohmann::json::object();
    for (int i = 0; i < statement->columnCount(); ++i) {
      const gw::Value value = statement->column(i);
      nlohmann::json& cell = row[statement->columnName(i)];
      switch (value.kind()) {
        case gw::Value::Kind::Null:
          cell = nullptr;
          break;
        case gw::Value::Kind::Integer:
          cell = value.integer();
          break;
        case gw::Value::Kind::Double:
          cell = value.real();
          break;
        default:
          cell = value.text();
      }
    }
    rows.push_back(std::move(row));
  }
  std::cout << rows.dump() << "\n";
}

void CreateStore(const std::filesystem::path& dir, const std::string& name) {
  auto connection = gw::db::OpenStoreDatabase(dir, "\\quib\\dati.mdb", true);
  gw::db::CreateSchema(*connection, gw::db::DatabaseKind::Store);
  connection->execute("DELETE FROM clienti");
  auto insert = connection->prepare("INSERT INTO clienti (codcliente, dsccliente) VALUES (1, ?)");
  insert->bind(1, gw::Value(name));
  insert->step();
}

}  // namespace

int main(int argc, char** argv) {
  gw::web::ServeOptions options;
  std::string store;
  bool has_store = false;
  bool standard = false;
  bool demo = false;
  std::vector<std::pair<std::string, std::string>> fixtures;
  std::string rows_file, query;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--data") {
      options.data_dir = value;
    } else if (flag == "--listen" && value.rfind(':') != std::string::npos) {
      options.host = value.substr(0, value.rfind(':'));
      options.port = std::stoi(value.substr(value.rfind(':') + 1));
    } else if (flag == "--store") {
      store = value;
      has_store = true;
    } else if (flag == "--pairing" && value == "on") {
      options.require_pairing = true;
    } else if (flag == "--screens" && value == "standard") {
      standard = true;
    } else if (flag == "--demo" && value == "on") {
      demo = true;
    } else if (flag == "--rows") {
      rows_file = value;
    } else if (flag == "--query") {
      query = value;
    } else if (flag == "--sql" && value.find('=') != std::string::npos) {
      fixtures.emplace_back(value.substr(0, value.find('=')), value.substr(value.find('=') + 1));
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (options.data_dir.empty()) options.data_dir = std::filesystem::current_path();
  if (!rows_file.empty()) {
    try {
      PrintRows(options.data_dir, rows_file, query);
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "gw_web_test_server: " << e.what() << "\n";
      return 1;
    }
  }
  if (!gw::db::IsConnectionUri(options.data_dir.string()))
    std::filesystem::create_directories(options.data_dir);
  if (standard) {
    try {
      gw::app::InitDataFolder(options.data_dir);
      if (demo) gw::app::FillDemo(options.data_dir);
      for (const auto& [file, statements] : fixtures)
        RunFixture(options.data_dir, file, statements);
    } catch (const std::exception& e) {
      std::cerr << "gw_web_test_server: " << e.what() << "\n";
      return 1;
    }
    return gw::web::Serve(options, gw::app::StandardScreens());
  }
  if (has_store) CreateStore(options.data_dir, store);

  gw::ui::ScreenRegistry screens;
  screens.add("morvim", [](gw::ui::Terminal& t) { return std::make_unique<gw::morvim>(t); });
  gw::webtest::AddTestScreen(screens, "MainOrd");
  return gw::web::Serve(options, screens);
}
