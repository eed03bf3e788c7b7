// Screen tests as scripts with their expected transcript. Each case file in
// cases/ holds sections:
//   === sql FILE       SQL run on DIR/FILE after `init` (fixture rows)
//   === sql.sqlite FILE, === sql.postgres FILE, === rows.sqlite FILE SQL,
//   === rows.postgres FILE SQL: the same on that engine only (triggers and
//                      catalogs are the engine's own)
//   === remove FILE    a file of the data folder taken away
//   === file FILE      a text file of the data folder, its lines as they follow
//                      (FILE is the rest of the line: it may hold blanks)
//   === script         the script, as a clerk's session
//   === transcript     what the driver must print, line for line
//   === exit N         the driver's exit status (0 when absent)
//   === rows FILE SQL  after the script, the rows SQL returns from DIR/FILE,
//                      one line each, values split by '|', Null as NULL
//   === missing FILE   after the script, no such file in the data folder
//   === present FILE   after the script, the file is still in the data folder
// A database file that `init` did not create (a till's) is created empty by
// its sql section.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/data_folder.h"
#include "app/screens.h"
#include "core/db/engine.h"
#include "script/script_driver.h"
#include "support/test_data.h"

namespace gw {
namespace {

struct Case {
  std::string name;
  std::vector<std::pair<std::string, std::string>> sql;  // file, statements
  std::vector<std::string> removed;
  std::vector<std::pair<std::string, std::string>> files;  // path, content
  struct Rows {
    std::string file, sql, expected;
  };
  std::vector<Rows> rows;
  std::vector<std::string> missing;
  std::vector<std::string> present;
  std::string script;
  std::string transcript;
  int exit = 0;
};

Case ReadCase(const std::filesystem::path& file) {
  Case c;
  c.name = file.stem().string();
  std::ifstream in(file);
  std::string line, section, argument;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      std::istringstream words(line.substr(4));
      words >> section;
      if (size_t dot = section.find('.'); dot != std::string::npos) {
        const bool ours =
            section.substr(dot + 1) == (test::TestingPostgres() ? "postgres" : "sqlite");
        section = ours ? section.substr(0, dot) : "skipped";
      }
      argument.clear();
      words >> argument;
      if (section == "sql") c.sql.emplace_back(argument, "");
      if (section == "remove") c.removed.push_back(argument);
      if (section == "exit") c.exit = std::stoi(argument);
      std::string rest;
      std::getline(words, rest);
      if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
      if (section == "file") c.files.emplace_back(argument + (rest.empty() ? "" : " " + rest), "");
      if (section == "missing") c.missing.push_back(argument + (rest.empty() ? "" : " " + rest));
      if (section == "present") c.present.push_back(argument + (rest.empty() ? "" : " " + rest));
      if (section == "rows") c.rows.push_back({argument, rest, ""});
      continue;
    }
    if (section == "file") c.files.back().second += line + "\n";
    if (section == "rows") c.rows.back().expected += line + "\n";
    if (section == "sql") c.sql.back().second += line + "\n";
    if (section == "script") c.script += line + "\n";
    if (section == "transcript") c.transcript += line + "\n";
  }
  return c;
}

std::vector<std::filesystem::path> CaseFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(GW_SCRIPT_CASES_DIR))
    if (entry.path().extension() == ".case") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The rows a query returns, one line each, values split by '|'.
std::string StoredRows(const test::TestData& data, const std::string& file,
                       const std::string& sql) {
  auto connection = data.open(file);
  auto statement = connection->prepare(sql);
  std::string out;
  while (statement->step()) {
    for (int i = 0; i < statement->columnCount(); ++i) {
      const Value value = statement->column(i);
      if (i > 0) out += '|';
      out += value.isNull() ? "NULL" : value.toText();
    }
    out += '\n';
  }
  statement->reset();
  return out;
}

class ScriptCase : public testing::TestWithParam<std::filesystem::path> {};

TEST_P(ScriptCase, PrintsItsTranscript) {
  Case c = ReadCase(GetParam());
  test::TestData data;
  const std::filesystem::path& dir = data.folder();
  app::InitDataFolder(data.data());
  for (const auto& [file, statements] : c.sql) data.open(file, true)->execute(statements);
  for (const auto& file : c.removed) data.remove(file);
  for (const auto& [file, content] : c.files) {
    std::filesystem::create_directories((dir / file).parent_path());
    std::ofstream(dir / file, std::ios::binary) << content;
  }

  std::istringstream script(c.script);
  std::ostringstream transcript;
  int exit =
      script::RunScript(script, transcript, {data.data(), dir / "spool"}, app::StandardScreens());
  EXPECT_EQ(transcript.str(), c.transcript);
  EXPECT_EQ(exit, c.exit);
  for (const Case::Rows& rows : c.rows)
    EXPECT_EQ(StoredRows(data, rows.file, rows.sql), rows.expected) << rows.sql;
  for (const auto& file : c.missing) EXPECT_FALSE(std::filesystem::exists(dir / file)) << file;
  for (const auto& file : c.present) EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptCase, testing::ValuesIn(CaseFiles()),
                         [](const auto& info) { return info.param.stem().string(); });

}  // namespace
}  // namespace gw
