// "Conferma Ordine " (a supplier order) and "Conferma Resi" (a return note)
// on 1,000 working lines of a supplier: each line's article read from the
// price list and stamped, the document's line inserted and the working row
// deleted; the return note also books each line into the stock of the
// article and of its EAN code. The store is set up again (untimed) before
// each run. With GW_BENCH_POSTGRES set to a PostgreSQL server's URI the
// store is a fresh database of that server, and each confirmation has two
// bare runs through libpq alone: the same reads and writes one statement at
// a time, and batched (the articles in one query, the codes in another, the
// writes sent in libpq's pipeline mode); the summary prints the screen's
// time against both.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bare_postgres.h"
#include "bench_data.h"
#include "core/db/engine.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "returns/cnfordr.h"
#include "returns/return_screens.h"
#include "shared/work_confirmation.h"
#include "supplier/cnfordf.h"
#include "supplier/supplier_screens.h"

namespace {

namespace db = gw::db;
namespace ui = gw::ui;
using gw::Value;
using gw::bench::ArrayLiteral;
using gw::bench::At;
using gw::bench::BarePostgres;
using gw::bench::Ean;
using gw::bench::Number;
using gw::bench::ReadRecord;

// Every run inserts this many working rows, and each benchmark checks after the run that the
// document's line table holds exactly this many, so a lost or doubled line shows as an error
// rather than as a faster time.
constexpr int kLines = 1000;
// The screen's session gets this same path for its data and work stores, so the screen is pointed
// at the store the setup opened with it.
constexpr const char* kStore = "C:\\vorsa\\dati.mdb";
constexpr const char* kSchema = "vorsa_dati";
// Written into codfor of every working row by reset and set as the session's supplier, so the
// screen finds all of them.
constexpr int kSupplier = 12;

// The two confirmations, by the tables they read and write.
struct Kind {
  // Started on the terminal by the screen run, and written into the audit row by the bare runs.
  const char* screen;
  const char* work_table;
  const char* header_table;
  const char* line_table;
  // True only for the return note: it selects the return line builder, the two stock updates per
  // line and, in the batched run, the codes query.
  bool books_stock;
};
constexpr Kind kSupplierOrder{"cnfordf", "ordine", "testao", "ordini", false};
constexpr Kind kReturnNote{"cnfordr", "resi", "reste", "resmo", true};

// Lets the confirmation run without a person: every message box is answered with vbOK, and only
// critical ones are echoed to stderr. The clock is fixed to the same moment the bare runs write as
// literals, so both paths write the same dates.
class QuietFrontEnd final : public ui::FrontEnd {
 public:
  int messageBox(const ui::MessageBoxRequest& box) override {
    if (box.buttons & ui::vbCritical) std::fprintf(stderr, "message: %s\n", box.prompt.c_str());
    return ui::vbOK;
  }
  gw::DateTime now() override { return gw::vb::MakeDate(2026, 3, 2, 9, 15, 0); }
  void print(const std::string&) override {}
};

class Store {
 public:
  // Builds the store once: a return document type and its counter row for user 1, which the bare
  // counter statement updates and reset sets back to zero.
  Store() : data_("work-confirm-bench") {
    connection_ = db::OpenStoreDatabase(data_.data(), kStore, false);
    connection_->execute(
        "INSERT INTO tipodoc (coddoc, numeratore) VALUES ('DDTRESFOR', 'RF');"
        "INSERT INTO numeri (codutente, tipo, anno, ultnum) VALUES (1, 'RF', 2026, 0)");
    // Every article and code starts with stock figures that agree with how the return note books
    // them: 100 + 20 - 0 - 10 = 110 on hand.
    gw::bench::AddArticles(
        *connection_,
        "INSERT INTO listi01 (codart, desart, imbart, przart, cofart, ivart, umart, desgru, "
        "qinv, qacq, qres, qven, qgia, cosmp) VALUES (?, ?, 6, 1.5, 1.2, 4, 'PZ', 'BEVANDE', "
        "100, 20, 0, 10, 110, 1.1)",
        "INSERT INTO codean (eanare, codare, einv, eacq, eres, even, egia) VALUES (?, ?, 100, "
        "20, 0, 10, 110)",
        kLines);
  }
  const std::filesystem::path& dir() const { return data_.data(); }
  bool postgres() const { return data_.postgres(); }

  // No document yet, and the supplier's 1,000 working lines waiting.
  void reset(const Kind& kind) {
    // Clears the document's header and lines and all working rows. The counter update has no
    // WHERE, so every counter restarts at zero and each run numbers its document the same way.
    connection_->execute(std::string("DELETE FROM ") + kind.header_table + "; DELETE FROM " +
                         kind.line_table + "; DELETE FROM " + kind.work_table +
                         "; UPDATE numeri SET ultnum = 0");
    // The thousand inserts run in one transaction, so the untimed setup does not commit each row
    // on its own.
    connection_->execute("BEGIN");
    auto insert = connection_->prepare(std::string("INSERT INTO ") + kind.work_table +
                                       " (eanrig, codcasa, colli, desfor, codfor) VALUES (?, "
                                       "?, ?, 'ACME SPA', ?)");
    for (int i = 1; i <= kLines; ++i) {
      insert->bind(1, Value(Ean(i)));
      insert->bind(2, Value(i));
      // Packages cycle through 1 to 4: i = 1 gives 2, i = 3 gives 4, i = 4 gives 1.
      insert->bind(3, Value(1 + i % 4));
      insert->bind(4, Value(kSupplier));
      insert->step();
      // The prepared insert is reset after each step so that it can be bound and run again for the
      // next row.
      insert->reset();
    }
    connection_->execute("COMMIT");
  }

  // Counts the rows of the document's line table, not of the working table.
  int lines(const Kind& kind) {
    auto count = connection_->prepare(std::string("SELECT count(*) FROM ") + kind.line_table);
    count->step();
    return static_cast<int>(count->column(0).integer());
  }

 private:
  gw::bench::BenchData data_;
  std::unique_ptr<db::Connection> connection_;
};

// A function-local static, so the database and its articles are built once and every benchmark
// shares them. main hands a call to it to RunBenchmarks.
Store& TheStore() {
  static Store store;
  return store;
}

// Both screen families are registered once and shared by every terminal the screen runs create.
const ui::ScreenRegistry& Screens() {
  static const ui::ScreenRegistry registry = [] {
    ui::ScreenRegistry r;
    gw::supplier::RegisterSupplierScreens(r);
    gw::returns::RegisterReturnScreens(r);
    return r;
  }();
  return registry;
}

// Only the click on Command1 is timed. The reset, the terminal and its session fields, the
// terminal's teardown and the line count all fall between PauseTiming and ResumeTiming.
void ConfirmOnScreen(benchmark::State& state, const Kind& kind) {
  Store& store = TheStore();
  QuietFrontEnd front_end;
  for (auto _ : state) {
    state.PauseTiming();
    store.reset(kind);
    auto terminal = std::make_unique<ui::Terminal>(front_end, Screens(), store.dir());
    gw::SessionContext& s = terminal->session;
    s.drive = "C:";
    s.pathdati = s.pathdati2 = s.pathlavoro = kStore;
    s.codutente = 1;
    s.codfor = kSupplier;
    terminal->start(kind.screen);
    // A cast to a reference throws std::bad_cast if the front screen is not a WorkConfirmation.
    auto& screen = dynamic_cast<gw::shared::WorkConfirmation&>(*terminal->front());
    state.ResumeTiming();

    terminal->click(screen.Command1);

    state.PauseTiming();
    // The terminal is destroyed while timing is paused, so its teardown is kept out of the
    // measured click.
    terminal.reset();
    if (store.lines(kind) != kLines) state.SkipWithError("the document does not hold every line");
    state.ResumeTiming();
  }
}

// --- Bare PostgreSQL -----------------------------------------------------

std::unique_ptr<BarePostgres> ConnectBare(const Kind& kind) {
  // Connects once per benchmark, so preparing the statements is not timed. Each statement text
  // takes the kind's own tables.
  auto bare = std::make_unique<BarePostgres>(TheStore().dir().string(), kSchema);
  const std::string work = kind.work_table;
  // Ordered by rowid, so both runs walk the lines in insert order and give line i the number i +
  // 1.
  bare->prepare("working", ("SELECT rowid, * FROM " + work + " ORDER BY rowid").c_str());
  // Read inside the transaction and then discarded by StartBare: the header is written with number
  // 1 in any case.
  bare->prepare("numbers", (std::string("SELECT numero FROM ") + kind.header_table +
                            " WHERE anno = $1 ORDER BY numero")
                               .c_str());
  bare->prepare("header", (std::string("INSERT INTO ") + kind.header_table +
                           " (codutente, anno, numero, dataor, codlis) VALUES (1, $1, $2, $3, "
                           "'01')")
                              .c_str());
  bare->prepare("counter",
                "UPDATE numeri SET ultnum = $1 WHERE codutente = 1 AND tipo = 'RF' AND anno = $2");
  bare->prepare("article",
                "SELECT rowid, * FROM listi01 WHERE codart = $1 ORDER BY codart, rowid LIMIT 1");
  // DISTINCT ON with rowid order keeps, for each code, the first price-list row, the same row the
  // one-at-a-time article query picks with LIMIT 1.
  bare->prepare("articles",
                "SELECT DISTINCT ON (codart) rowid, * FROM listi01 WHERE codart = ANY "
                "($1::integer[]) ORDER BY codart, rowid");
  bare->prepare("code",
                "SELECT rowid, * FROM codean WHERE eanare = $1 ORDER BY gw.sortkey(eanare) NULLS "
                "FIRST, rowid LIMIT 1");
  // The first column is the sort key of the matched EAN. The batched run keys code_row by that
  // column and looks it up by the line's eanrig text.
  bare->prepare("codes",
                "SELECT DISTINCT ON (gw.sortkey(c.eanare)) gw.sortkey(c.eanare), c.rowid, c.* "
                "FROM codean c WHERE gw.sortkey(c.eanare) OPERATOR(pg_catalog.=) ANY (SELECT "
                "gw.sortkey(e) FROM pg_catalog.unnest($1::text[]) e) ORDER BY "
                "gw.sortkey(c.eanare), c.rowid");
  bare->prepare("stamp", "UPDATE listi01 SET colliuo = $1, datauo = $2 WHERE rowid = $3");
  bare->prepare("stock", "UPDATE listi01 SET qres = $1, qgia = $2, valgia = $3 WHERE rowid = $4");
  bare->prepare("code_stock", "UPDATE codean SET eres = $1, egia = $2 WHERE rowid = $3");
  // The year, document number and user are literals here; $1 is the line number.
  bare->prepare("line", (std::string("INSERT INTO ") + kind.line_table +
                         " (codutente, bannoc, bnumer, bns, bdator, articoli, unitam, imballo, "
                         "costof, quantita, colli, descrizione, iva, desgru, eanrig, totrig) "
                         "VALUES (1, 2026, 1, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, "
                         "$13)")
                            .c_str());
  bare->prepare("remove", ("DELETE FROM " + work + " WHERE rowid = $1").c_str());
  bare->prepare("audit",
                "INSERT INTO gw_registro (ora, terminale, schermata, documento, numero) VALUES "
                "($1, 'banco', $2, $3, 1)");
  return bare;
}

// The start both bare runs share: the working lines and the numbers read,
// the header and its counter written.
PGresult* StartBare(BarePostgres& bare) {
  // Opens the transaction that EndBare commits. The caller owns the working result and must
  // PQclear it.
  bare.run("BEGIN");
  PGresult* working = bare.exec("working", {});
  PQclear(bare.exec("numbers", {"2026"}));
  PQclear(bare.exec("header", {"2026", "1", "2026-03-02"}));
  PQclear(bare.exec("counter", {"1", "2026"}));
  return working;
}

// Text columns are parsed with atoi and strtod, which give 0 for text they cannot read.
gw::shared::WorkingRow RowOf(const PGresult* working, int i) {
  return {At(working, i, "eanrig"), std::atoi(At(working, i, "codcasa")),
          std::strtod(At(working, i, "colli"), nullptr)};
}

// ivart is parsed as a double and narrowed to int16_t.
gw::shared::PriceListArticle ArticleOf(const PGresult* result, int row) {
  auto number = [&](const char* name) { return std::strtod(At(result, row, name), nullptr); };
  return {At(result, row, "desart"),
          number("imbart"),
          number("przart"),
          number("cofart"),
          static_cast<int16_t>(number("ivart")),
          At(result, row, "umart"),
          At(result, row, "desgru")};
}

// A document line's values as the "line" statement takes them; `colli` is
// what the document keeps as packages.
template <typename Line>
std::vector<std::string> ValuesOf(const Line& line, double colli, int bns) {
  // The order matches $1 to $13 of the line statement. Index 11 is eanrig, which both bare runs
  // use to find the code row.
  return {std::to_string(bns),
          "2026-03-02",
          std::to_string(line.articoli),
          line.unitam,
          Number(line.imballo),
          Number(line.costo),
          Number(line.quantita),
          Number(colli),
          line.descrizione,
          std::to_string(line.iva),
          line.desgru,
          line.eanrig,
          Number(line.totrig)};
}

std::vector<std::string> LineValues(const Kind& kind, const gw::shared::WorkingRow& row,
                                    const gw::shared::PriceListArticle& article, int bns) {
  // The return note keeps the built line's colli in the colli column; the supplier order stores
  // its quantity there instead.
  if (kind.books_stock) {
    const gw::returns::ReturnLine line = gw::returns::BuildReturnLine(row, &article);
    return ValuesOf(line, line.colli, bns);
  }
  const gw::supplier::SupplierOrderLine line = gw::supplier::BuildSupplierOrderLine(row, &article);
  return ValuesOf(line, line.quantita, bns);
}

// The stock figures a returned quantity leaves, as the return note books
// them: the article's and its code's.
std::vector<std::string> ArticleStock(const PGresult* article, int row, double quantity) {
  auto figure = [&](const char* name) { return std::strtod(At(article, row, name), nullptr); };
  // For a setup article with 6 per package and 2 packages returned, the quantity is 12: qres
  // becomes 12, qgia 100 + 20 - 12 - 10 = 98, and valgia 98 × 1.1 = 107.8. Column 0 is rowid in
  // both the article and articles results.
  const double qres = figure("qres") + quantity;
  const double qgia = figure("qinv") + figure("qacq") - qres - figure("qven");
  return {Number(qres), Number(qgia), Number(qgia * figure("cosmp")), PQgetvalue(article, row, 0)};
}
// rowid is read by name here because the codes query puts the sort key in column 0. With 12
// returned: eres 12, egia 98.
std::vector<std::string> CodeStock(const PGresult* code, int row, double quantity) {
  auto figure = [&](const char* name) { return std::strtod(At(code, row, name), nullptr); };
  const double eres = figure("eres") + quantity;
  return {Number(eres), Number(figure("einv") + figure("eacq") - eres - figure("even")),
          At(code, row, "rowid")};
}

// The audit row goes inside the transaction StartBare began, just before COMMIT.
void EndBare(BarePostgres& bare, const Kind& kind) {
  PQclear(bare.exec("audit", {"2026-03-02 09:15:00", kind.screen, "DOCUMENTO"}));
  bare.run("COMMIT");
}

// One statement at a time, each waiting for its answer.
void BareOneAtATime(BarePostgres& bare, const Kind& kind) {
  PGresult* working = StartBare(bare);
  // Each working row costs several round trips: the article read, the stamp, the line insert, the
  // row delete, and for the return note the stock update, the code read and the code stock update.
  for (int i = 0, n = PQntuples(working); i < n; ++i) {
    ReadRecord(working, i);
    const gw::shared::WorkingRow row = RowOf(working, i);
    PGresult* article = bare.exec("article", {std::to_string(row.codcasa)});
    ReadRecord(article, 0);
    const gw::shared::PriceListArticle data = ArticleOf(article, 0);
    PQclear(bare.exec("stamp", {Number(row.colli), "2026-03-02", PQgetvalue(article, 0, 0)}));
    std::vector<std::string> values = LineValues(kind, row, data, i + 1);
    PQclear(bare.exec("line", values));
    if (kind.books_stock) {
      // The returned quantity counts pieces, the article's package size times the packages, not
      // packages.
      const double quantity = data.imbart * row.colli;
      PQclear(bare.exec("stock", ArticleStock(article, 0, quantity)));
      PGresult* code = bare.exec("code", {values[11]});
      ReadRecord(code, 0);
      PQclear(bare.exec("code_stock", CodeStock(code, 0, quantity)));
      PQclear(code);
    }
    PQclear(article);
    // Column 0 of the working result is rowid, so the row just turned into a line is deleted.
    PQclear(bare.exec("remove", {PQgetvalue(working, i, 0)}));
  }
  PQclear(working);
  EndBare(bare, kind);
}

// The articles in one query, the codes in another, the writes pipelined.
void BareBatched(BarePostgres& bare, const Kind& kind) {
  // All reads happen before any write, so the writes can be sent back to back without waiting for
  // answers.
  PGresult* working = StartBare(bare);
  const int n = PQntuples(working);
  std::vector<gw::shared::WorkingRow> rows;
  std::vector<std::string> codarts, eans;
  for (int i = 0; i < n; ++i) {
    ReadRecord(working, i);
    rows.push_back(RowOf(working, i));
    codarts.push_back(std::to_string(rows.back().codcasa));
    eans.push_back(rows.back().eanrig);
  }
  PGresult* articles = bare.exec("articles", {ArrayLiteral(codarts)});
  std::map<int32_t, int> article_row;
  for (int i = 0, found = PQntuples(articles); i < found; ++i) {
    ReadRecord(articles, i);
    // at() further down throws std::out_of_range for a working row whose article the query did not
    // return.
    article_row[std::atoi(At(articles, i, "codart"))] = i;
  }
  // The codes query runs only for the return note; otherwise codes stays null and its loop and
  // PQclear are skipped.
  PGresult* codes = kind.books_stock ? bare.exec("codes", {ArrayLiteral(eans)}) : nullptr;
  std::map<std::string, int> code_row;
  for (int i = 0, found = codes ? PQntuples(codes) : 0; i < found; ++i) {
    ReadRecord(codes, i);
    code_row[PQgetvalue(codes, i, 0)] = i;
  }

  // Between startPipeline and endPipeline the writes are sent without waiting for each answer.
  bare.startPipeline();
  for (int i = 0; i < n; ++i) {
    const int a = article_row.at(rows[i].codcasa);
    const gw::shared::PriceListArticle data = ArticleOf(articles, a);
    bare.send("stamp", {Number(rows[i].colli), "2026-03-02", PQgetvalue(articles, a, 0)});
    std::vector<std::string> values = LineValues(kind, rows[i], data, i + 1);
    bare.send("line", values);
    if (kind.books_stock) {
      const double quantity = data.imbart * rows[i].colli;
      bare.send("stock", ArticleStock(articles, a, quantity));
      bare.send("code_stock", CodeStock(codes, code_row.at(values[11]), quantity));
    }
    bare.send("remove", {PQgetvalue(working, i, 0)});
  }
  bare.endPipeline();
  PQclear(articles);
  if (codes) PQclear(codes);
  PQclear(working);
  EndBare(bare, kind);
}

// Times a bare run on fresh working lines each time, on PostgreSQL only.
void OnPostgres(benchmark::State& state, const Kind& kind,
                void (*run)(BarePostgres&, const Kind&)) {
  Store& store = TheStore();
  // Without PostgreSQL the benchmark is marked skipped before the loop, so no bare time appears in
  // the summary.
  if (!store.postgres()) {
    state.SkipWithError("bare runs only on PostgreSQL");
    return;
  }
  std::unique_ptr<BarePostgres> bare = ConnectBare(kind);
  for (auto _ : state) {
    state.PauseTiming();
    store.reset(kind);
    state.ResumeTiming();

    run(*bare, kind);

    state.PauseTiming();
    // The line count runs untimed after every run, so a batched run that dropped a line is
    // reported instead of timed.
    if (store.lines(kind) != kLines) state.SkipWithError("the bare run lost lines");
    state.ResumeTiming();
  }
}

void BM_ConfirmSupplierOrder(benchmark::State& state) {
  ConfirmOnScreen(state, kSupplierOrder);
}
void BM_BareSupplierOrder(benchmark::State& state) {
  OnPostgres(state, kSupplierOrder, BareOneAtATime);
}
void BM_BatchedSupplierOrder(benchmark::State& state) {
  OnPostgres(state, kSupplierOrder, BareBatched);
}
void BM_ConfirmReturnNote(benchmark::State& state) {
  ConfirmOnScreen(state, kReturnNote);
}
void BM_BareReturnNote(benchmark::State& state) {
  OnPostgres(state, kReturnNote, BareOneAtATime);
}
void BM_BatchedReturnNote(benchmark::State& state) {
  OnPostgres(state, kReturnNote, BareBatched);
}
// Real time is reported because much of the work is waiting for the database's answers, which this
// process's CPU time would not count.
BENCHMARK(BM_ConfirmSupplierOrder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSupplierOrder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchedSupplierOrder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConfirmReturnNote)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareReturnNote)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchedReturnNote)->Unit(benchmark::kMillisecond)->UseRealTime();

// Results are looked up by the names that UseRealTime gives them. A kind without a screen time is
// skipped, and bare figures print only when they exist. A 120 ms screen against a 40 ms bare run
// prints ratio 3.00.
void PrintSummary(const gw::bench::SummaryReporter& times) {
  std::printf("\nConfirming %d working lines of a supplier (ms):\n", kLines);
  for (const char* name : {"SupplierOrder", "ReturnNote"}) {
    const double* screen = times.time(std::string("BM_Confirm") + name + "/real_time");
    if (!screen) continue;
    std::printf("  %-13s screen %7.2f", name, *screen);
    for (const char* floor : {"Bare", "Batched"})
      if (const double* bare = times.time(std::string("BM_") + floor + name + "/real_time"))
        std::printf("   %s %7.2f ratio %.2f", floor, *bare, *screen / *bare);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  return gw::bench::RunBenchmarks(
      argc, argv, [] { TheStore(); }, PrintSummary);
}
