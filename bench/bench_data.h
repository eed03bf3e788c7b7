// What the confirmation benchmarks share: the store family they run on,
// and the summary each prints after Google Benchmark's table.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/data_folder.h"
#include "core/db/engine.h"
#include "support/test_data.h"

namespace gw::bench {

// A store family made as `init` makes it and removed at the end: a data
// folder under the temporary folder, or with GW_BENCH_POSTGRES set to a
// server's URI a fresh database of that server.
class BenchData {
 public:
  explicit BenchData(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() /
             ("gw-" + name + "-" + std::to_string(getpid()))) {
    data_ = dir_;
    if (const char* server = std::getenv("GW_BENCH_POSTGRES"); server && *server) {
      database_ = "gw_" + name + "_" + std::to_string(getpid());
      for (char& c : database_)
        if (c == '-') c = '_';
      admin_ = db::OpenPostgres(server, "public", false);
      admin_->execute("CREATE DATABASE " + database_);
      data_ = test::WithDatabase(server, database_);
    }
    app::InitDataFolder(data_);
  }
  ~BenchData() {
    if (admin_) admin_->execute("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  BenchData(const BenchData&) = delete;
  BenchData& operator=(const BenchData&) = delete;

  // The folder of the SQLite files (also made on PostgreSQL).
  const std::filesystem::path& folder() const { return dir_; }
  // What the program takes as its data: the folder, or the database's URI.
  const std::filesystem::path& data() const { return data_; }
  bool postgres() const { return admin_ != nullptr; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path data_;
  std::string database_;
  std::unique_ptr<db::Connection> admin_;
};

// The EAN code the benchmarks give article `i`.
inline std::string Ean(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "800%010d", i);
  return text;
}

// Adds articles 1 to `count` in one transaction: `article` takes the code
// and the description "ARTICOLO code", `code` the article's EAN and code.
inline void AddArticles(db::Connection& connection, std::string_view article_sql,
                        std::string_view code_sql, int count) {
  connection.execute("BEGIN");
  auto article = connection.prepare(article_sql);
  auto code = connection.prepare(code_sql);
  for (int i = 1; i <= count; ++i) {
    article->bind(1, Value(i));
    article->bind(2, Value("ARTICOLO " + std::to_string(i)));
    article->step();
    article->reset();
    code->bind(1, Value(Ean(i)));
    code->bind(2, Value(i));
    code->step();
    code->reset();
  }
  connection.execute("COMMIT");
}

// Keeps each benchmark's real time per run, by name, for a summary that
// `print` writes after the table.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  using Print = std::function<void(const SummaryReporter&)>;
  explicit SummaryReporter(Print print) : print_(std::move(print)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // A benchmark's time, or nullptr when it did not run.
  const double* time(const std::string& name) const {
    auto found = times_.find(name);
    return found == times_.end() ? nullptr : &found->second;
  }
  void printSummary() const { print_(*this); }

 private:
  Print print_;
  std::map<std::string, double> times_;
};

// Sets the store up before anything is timed, runs the benchmarks the
// command line chooses and prints the summary.
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& set_up,
                         const SummaryReporter::Print& print) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  set_up();
  SummaryReporter reporter(print);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary();
  benchmark::Shutdown();
  return 0;
}

}  // namespace gw::bench
