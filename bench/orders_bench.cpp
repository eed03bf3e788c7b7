// The order entry's scan handler (Enter in eanw: code resolution, anagr and
// l_prezzo) on a store of 200,000 articles, driven through a terminal like
// any front end, against the bare indexed lookups the same scan needs, run
// on the same files in the same run. Prints both and their ratio.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/data_folder.h"
#include "core/db/engine.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "orders/morvi02.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

namespace {

using namespace gw;

constexpr int kArticles = 200000;
constexpr int kFirstArticle = 1000000;
// Every article whose index is a multiple of 100 also gets an in-store code in the store's codean.
constexpr int kInStoreEvery = 100;  // one weighed article in a hundred
// Order lines use articles 0, 613, 1226 and so on up to 299 × 613 = 183,287, all within kArticles.
constexpr int kOrderLines = 300;
constexpr int kCodes = 4096;  // codes scanned, in turn

// The EAN-13 check digit: digits at odd positions weigh 3 and even ones 1, and the check is (10 −
// sum mod 10) mod 10. "800000000001" sums 8 + 3 = 11, so the check is 9. The input needs at least
// twelve digits.
std::string CheckedEan(const std::string& twelve) {
  int sum = 0;
  for (size_t i = 0; i < 12; ++i) sum += (twelve[i] - '0') * (i % 2 == 1 ? 3 : 1);
  return twelve + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// "800" and then i in nine digits. Article 5 gives "800000000005", whose sum is 8 + 15 = 23, so
// its EAN is "8000000000057". BM_BareEan reads i back from characters 3 to 11.
std::string ArticleEan(int i) {
  char twelve[16];
  std::snprintf(twelve, sizeof twelve, "800%09d", i);
  return CheckedEan(twelve);
}

// The label of a weighed article: its seven-digit code and a price.
std::string InStoreCode(int i, int cents) {
  // For i = 4200 and 150 cents, the twelve digits are "2000042" followed by "00150"; their prefix
  // "2000042" is what the range lookup searches.
  char twelve[16];
  std::snprintf(twelve, sizeof twelve, "2%06d%05d", i / kInStoreEvery, cents);
  return CheckedEan(twelve);
}

// Binds the values to positions 1, 2 and so on in order, steps through every row, then resets.
// Inserts use it too; they simply produce no row.
class Statement {
 public:
  Statement(db::Connection& connection, const char* sql) : statement_(connection.prepare(sql)) {}
  void run(std::initializer_list<Value> values) {
    int index = 1;
    for (const Value& v : values) statement_->bind(index++, v);
    // Every column of each row is read, as a recordset reads a record.
    while (statement_->step())
      for (int i = 0; i < statement_->columnCount(); ++i)
        benchmark::DoNotOptimize(statement_->column(i));
    statement_->reset();
  }

 private:
  std::shared_ptr<db::Statement> statement_;
};

// The store: articles, their codes and the in-store codes in the store
// database; the same codes and the price list in the working database; a few
// order lines. Each file is written in one transaction.
class Store {
 public:
  // dir_ is declared before data_, so the temporary folder already exists when data_ takes its
  // path.
  Store() : data_(dir_.path()) {
    if (const char* server = std::getenv("GW_BENCH_POSTGRES"); server && *server) {
      database_ = "gw_bench_" + std::to_string(::getpid());
      admin_ = db::OpenPostgres(server, "public", false);
      admin_->execute("CREATE DATABASE " + database_);
      data_ = test::WithDatabase(server, database_);
    }
    app::InitDataFolder(data_);
    auto store = db::OpenStoreDatabase(data_, "\\quib\\dati.mdb", false);
    auto work = db::OpenStoreDatabase(data_, "\\vorsa\\dati.mdb", false);
    // Both databases are filled inside one transaction each and committed together after the order
    // lines are added.
    store->execute("BEGIN");
    work->execute("BEGIN");
    Statement articolo(*store,
                       "INSERT INTO articolo (codart, desart, imbart, przart, ivart, quantiuo, "
                       "colliuo, datauo, orauo) VALUES (?, ?, 12, ?, 10, 0, 24, '2026-02-20', "
                       "'18:30:00')");
    Statement store_code(*store, "INSERT INTO codean (eanare, codare) VALUES (?, ?)");
    Statement work_code(*work, "INSERT INTO codean (eanare, codare) VALUES (?, ?)");
    Statement listi01(*work,
                      "INSERT INTO listi01 (codart, codafo, desart, przpub, ivart, cofart, "
                      "przsal, cosoff, data1, data2, cosiva) VALUES (?, ?, ?, ?, 10, ?, ?, ?, "
                      "'2026-03-01', '2026-03-15', ?)");
    char name[40], codafo[16];
    for (int i = 0; i < kArticles; ++i) {
      const int codart = kFirstArticle + i;
      // The cost cycles every 500 articles between 0.50 and 5.49; i = 1234 gives 0.5 + 234/100 =
      // 2.84.
      const double cost = 0.5 + (i % 500) / 100.0;
      std::snprintf(name, sizeof name, "ARTICOLO %06d", i);
      // codafo is codart as nine zero-padded digits, so 1000042 becomes "001000042".
      // BM_BareInStore builds the same text.
      std::snprintf(codafo, sizeof codafo, "%09d", codart);
      articolo.run({Value(codart), Value(name), Value(cost)});
      store_code.run({Value(ArticleEan(i)), Value(codart)});
      work_code.run({Value(ArticleEan(i)), Value(codart)});
      // These in-store codes carry a price of 0. Scanned labels carry 100 or more cents, so a
      // label never equals a stored code.
      if (i % kInStoreEvery == 0) store_code.run({Value(InStoreCode(i, 0)), Value(codart)});
      // Every seventh article is on offer, with przsal at 1.4 times and cosoff at 0.9 times its
      // cost; the others leave both columns null.
      const bool offer = i % 7 == 0;
      listi01.run({Value(codart), Value(codafo), Value(name), Value(cost * 1.6), Value(cost),
                   offer ? Value(cost * 1.4) : Value(), offer ? Value(cost * 0.9) : Value(),
                   Value(cost * 1.1)});
    }
    Statement ordine(*store,
                     "INSERT INTO ordine (eanrig, codcasa, descrizione, colli, tipord) "
                     "VALUES (?, ?, 'RIGA', 3, 'T')");
    for (int i = 0; i < kOrderLines; ++i)
      ordine.run({Value(ArticleEan(i * 613)), Value(kFirstArticle + i * 613)});
    store->execute("COMMIT");
    work->execute("COMMIT");

    // A fixed-seed linear congruential sequence, so every run scans the same codes. Each in-store
    // label is for i rounded down to a multiple of 100, an article that has an in-store code.
    uint32_t seed = 12345;
    for (int n = 0; n < kCodes; ++n) {
      seed = seed * 1103515245u + 12345u;
      const int i = static_cast<int>((seed >> 8) % kArticles);
      eans_.push_back(ArticleEan(i));
      in_store_.push_back(InStoreCode(i - i % kInStoreEvery, 100 + i % 2000));
    }
  }

  ~Store() {
    // The database is dropped only if one was created; the folder belongs to dir_.
    if (admin_) admin_->execute("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
  }

  const std::filesystem::path& dir() const { return data_; }
  bool postgres() const { return admin_ != nullptr; }
  const std::vector<std::string>& eans() const { return eans_; }
  const std::vector<std::string>& inStore() const { return in_store_; }

 private:
  test::TempDir dir_;
  std::filesystem::path data_;
  std::string database_;
  std::unique_ptr<db::Connection> admin_;
  std::vector<std::string> eans_, in_store_;
};

Store& TheStore() {
  static Store store;
  return store;
}

class Clerk final : public ui::FrontEnd {
 public:
  int messageBox(const ui::MessageBoxRequest&) override { return ui::vbOK; }
  DateTime now() override { return vb::MakeDate(2026, 3, 2, 9, 15, 0); }
  void print(const std::string&) override {}
};

// The order entry screen of department "T", alone on a terminal.
struct OrderEntry {
  // The registry is filled before start, which opens morvi02 for department "T" on the two
  // databases. The static_cast relies on that screen being at the front.
  OrderEntry() : terminal(clerk, registry, TheStore().dir()) {
    registry.add("morvi02", [](ui::Terminal& t) { return std::make_unique<orders::morvi02>(t); });
    terminal.session.pathdati = "\\quib\\dati.mdb";
    terminal.session.pathlavoro = "\\vorsa\\dati.mdb";
    terminal.session.tipord = "T";
    terminal.start("morvi02");
    screen = static_cast<orders::morvi02*>(terminal.front());
  }
  void scan(const std::string& code) {
    // The code is pasted into eanw and then Enter, key 13, runs the scan handler.
    terminal.paste(screen->eanw, code);
    terminal.pressKey(screen->eanw, 13);
  }

  Clerk clerk;
  ui::ScreenRegistry registry;
  ui::Terminal terminal;
  orders::morvi02* screen = nullptr;
};

// One order entry serves the whole benchmark, cycling through the codes, which repeat after 4,096
// scans.
void RunScans(benchmark::State& state, const std::vector<std::string>& codes) {
  OrderEntry entry;
  size_t n = 0;
  for (auto _ : state) entry.scan(codes[n++ % codes.size()]);
  benchmark::DoNotOptimize(entry.screen->descrw.Text());
}

// One prepared statement, run to its end: through the engine's own
// interface on SQLite (which is the bare engine there), through libpq alone
// on PostgreSQL.
class Bare {
 public:
  virtual ~Bare() = default;
  virtual void run(std::initializer_list<Value> values) = 0;
};

class BareSqlite final : public Bare {
 public:
  BareSqlite(db::Connection& connection, const char* sql) : statement_(connection, sql) {}
  void run(std::initializer_list<Value> values) override { statement_.run(values); }

 private:
  Statement statement_;
};

class BarePostgres final : public Bare {
 public:
  // A process-wide counter names the statements bare1, bare2 and so on. Each BareLookups, on its
  // own connections, keeps taking the next names.
  BarePostgres(PGconn* conn, const std::string& sql) : conn_(conn) {
    static int counter = 0;
    name_ = "bare" + std::to_string(++counter);
    PQclear(PQprepare(conn_, name_.c_str(), sql.c_str(), 0, nullptr));
  }
  void run(std::initializer_list<Value> values) override {
    std::vector<std::string> texts;
    // texts keeps the strings alive while params points into them.
    for (const Value& v : values) texts.push_back(v.toText());
    std::vector<const char*> params;
    for (const std::string& t : texts) params.push_back(t.c_str());
    // The whole result arrives before the call returns; the columns are not read further.
    PQclear(PQexecPrepared(conn_, name_.c_str(), static_cast<int>(params.size()), params.data(),
                           nullptr, nullptr, 0));
  }

 private:
  PGconn* conn_;
  std::string name_;
};

// A libpq connection on one schema of the store, with the store's
// comparison first on the search path, as the program's connections have.
struct PgSession {
  // The store's data is its database URI here, since PgSession is only made on PostgreSQL.
  explicit PgSession(const std::string& schema)
      : conn(PQconnectdb(TheStore().dir().string().c_str())) {
    PQclear(PQexec(conn, ("SET search_path TO " + schema + ", gw, pg_catalog").c_str()));
  }
  ~PgSession() { PQfinish(conn); }
  PGconn* conn;
};

// What a scan of an EAN reads, as single indexed statements reading whole
// records.
struct BareLookups {
  BareLookups() {
    // The engine follows the store: two libpq sessions on the store and working schemas, or two
    // engine connections to the SQLite files.
    if (TheStore().postgres()) {
      pg_store = std::make_unique<PgSession>("quib_dati");
      pg_work = std::make_unique<PgSession>("vorsa_dati");
    } else {
      store = db::OpenStoreDatabase(TheStore().dir(), "\\quib\\dati.mdb", false);
      work = db::OpenStoreDatabase(TheStore().dir(), "\\vorsa\\dati.mdb", false);
    }
    line =
        onStore("SELECT * FROM ordine WHERE eanrig = ?", "SELECT * FROM ordine WHERE eanrig = $1");
    code =
        onStore("SELECT * FROM codean WHERE eanare = ?", "SELECT * FROM codean WHERE eanare = $1");
    article = onStore("SELECT * FROM articolo WHERE codart = ?",
                      "SELECT * FROM articolo WHERE codart = $1");
    // A prefix range: "2000042" up to "2000043" finds every code starting with those seven
    // characters.
    in_store = onStore("SELECT codare FROM codean WHERE eanare >= ? AND eanare < ?",
                       "SELECT codare FROM codean WHERE eanare >= $1 AND eanare < $2");
    work_code =
        onWork("SELECT * FROM codean WHERE eanare = ?", "SELECT * FROM codean WHERE eanare = $1");
    price =
        onWork("SELECT * FROM listi01 WHERE codart = ?", "SELECT * FROM listi01 WHERE codart = $1");
    by_supplier_code = onWork("SELECT * FROM listi01 WHERE trim(codafo) = ?",
                              "SELECT * FROM listi01 WHERE trim(codafo) = $1");
  }
  // The PostgreSQL text is chosen only when a libpq session exists, and the SQLite text otherwise.
  std::unique_ptr<Bare> onStore(const char* sqlite, const char* postgres) {
    if (pg_store) return std::make_unique<BarePostgres>(pg_store->conn, postgres);
    return std::make_unique<BareSqlite>(*store, sqlite);
  }
  std::unique_ptr<Bare> onWork(const char* sqlite, const char* postgres) {
    if (pg_work) return std::make_unique<BarePostgres>(pg_work->conn, postgres);
    return std::make_unique<BareSqlite>(*work, sqlite);
  }

  std::unique_ptr<db::Connection> store, work;
  std::unique_ptr<PgSession> pg_store, pg_work;
  std::unique_ptr<Bare> line, code, article, in_store, work_code, price, by_supplier_code;
};

void BM_ScanEan(benchmark::State& state) {
  RunScans(state, TheStore().eans());
}

void BM_BareEan(benchmark::State& state) {
  BareLookups bare;
  const auto& codes = TheStore().eans();
  size_t n = 0;
  for (auto _ : state) {
    const std::string& ean = codes[n++ % codes.size()];
    // Digits 3 to 11 of the EAN give i, so article 4242 maps to codart 1,004,242.
    const Value codart(static_cast<int64_t>(kFirstArticle + std::stoi(ean.substr(3, 9))));
    bare.line->run({Value(ean)});
    bare.code->run({Value(ean)});
    bare.article->run({codart});
    bare.work_code->run({Value(ean)});
    bare.price->run({codart});
  }
}

// A weighed article's label: its seven digits find the article; the label
// itself is in neither "codean", so the price comes by supplier code.
void BM_ScanInStore(benchmark::State& state) {
  RunScans(state, TheStore().inStore());
}

void BM_BareInStore(benchmark::State& state) {
  BareLookups bare;
  const auto& codes = TheStore().inStore();
  size_t n = 0;
  for (auto _ : state) {
    const std::string& label = codes[n++ % codes.size()];
    const std::string prefix = label.substr(0, 7);
    std::string after = prefix;
    // Incrementing the last digit gives the upper bound. A '9' becomes ':', which still sorts
    // above every digit.
    ++after.back();
    // The label's six digits times 100 give the article: "2000042…" maps to 1,000,000 + 4,200.
    const int codart = kFirstArticle + std::stoi(label.substr(1, 6)) * kInStoreEvery;
    char codafo[16];
    std::snprintf(codafo, sizeof codafo, "%09d", codart);
    bare.in_store->run({Value(prefix), Value(after)});
    bare.line->run({Value(label)});
    bare.article->run({Value(codart)});
    bare.code->run({Value(label)});
    bare.work_code->run({Value(label)});
    bare.by_supplier_code->run({Value(codafo)});
  }
}

// Half a second of warm-up runs before measuring, so caches fill before timing.
BENCHMARK(BM_ScanEan)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_BareEan)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_ScanInStore)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_BareInStore)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);

// Keeps each benchmark's time per scan for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Times are keyed by function name, such as "BM_ScanEan", without any suffix.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        times_[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // A pair prints only when both times exist. For example, a 300 µs scan against 100 µs of bare
    // lookups prints a ratio of 3.00.
    for (const char* kind : {"Ean", "InStore"}) {
      const std::string scan = std::string("BM_Scan") + kind;
      const std::string bare = std::string("BM_Bare") + kind;
      if (!times_.count(scan) || !times_.count(bare)) continue;
      std::printf("%-8s scan %9.1f us   bare lookups %9.1f us   ratio %.2f\n", kind, times_[scan],
                  times_[bare], times_[scan] / times_[bare]);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Building the store before the benchmarks keeps its 200,000-article set-up out of every timing.
  TheStore();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
