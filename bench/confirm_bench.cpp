// "Confermi Nuovo Ordine" on 1,000 working lines against the same reads and
// writes done with bare prepared SQLite statements in one transaction: the
// working lines read, each line's code and article looked up, the article
// stamped, the line inserted and the working row deleted. Both run in the
// same process on the same store file, set up again (untimed) before each
// run; the summary at the end prints both figures and their ratio.
// With GW_BENCH_POSTGRES set to a PostgreSQL server's URI, the store is a
// fresh database of that server and there are two bare runs through libpq
// alone: the same reads and writes one statement at a time, and batched
// (the working lines' codes in one query, their articles in another, the
// writes sent in libpq's pipeline mode); the summary prints the screen's
// time against both.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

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
#include "orders/cnford.h"
#include "orders/order_screens.h"

namespace {

namespace db = gw::db;
namespace ui = gw::ui;
using gw::Value;
using gw::bench::Ean;

// The number of working lines that reset writes and that every run must leave in movimenti. It is
// also the number of articles the store gets, so every working line's EAN has a code row and an
// article.
constexpr int kLines = 1000;
// The store as the program's sessions name it. OpenStoreDatabase and the terminal's session both
// take it, while file_ builds the SQLite file's own path under the data folder.
constexpr const char* kStore = "C:\\quib\\dati.mdb";

// Working line i carries article i's EAN and codcasa i, with the description AddArticles gives
// that article. Its unit is "PZ" on every tenth line and "CT" otherwise, so Working(10) is "PZ"
// and Working(7) is "CT". The remaining fields, in WorkingLine's order, are imballo 6, iva 10,
// desgru "." and colli 2.
gw::orders::WorkingLine Working(int i) {
  return {Ean(i), i, "ARTICOLO " + std::to_string(i), i % 10 ? "CT" : "PZ", 6, 10, ".", 2};
}

// The front end the screen runs on. No message box is expected, so any that appears is written to
// stderr and answered OK so the run goes on. Printing is discarded.
class FixedClock final : public ui::FrontEnd {
 public:
  int messageBox(const ui::MessageBoxRequest& box) override {
    std::fprintf(stderr, "unexpected message: %s\n", box.prompt.c_str());
    return ui::vbOK;
  }
  // A fixed moment, so the screen stamps the same date that the bare runs write as text.
  gw::DateTime now() override { return gw::vb::MakeDate(2026, 3, 2, 9, 15, 0); }
  void print(const std::string&) override {}
};

// One store family for the whole process, reached through TheStore. It holds customer 1 and kLines
// articles, each with one EAN code. reset rebuilds the working lines before each timed run.
class Store {
 public:
  // file_ is used only by the bare SQLite run. On PostgreSQL the folder is still made, but every
  // run goes to the database.
  Store() : data_("confirm-bench"), file_((data_.folder() / "quib" / "dati.mdb").string()) {
    // This connection stays open for the whole process; reset and lines both go through it.
    connection_ = db::OpenStoreDatabase(data_.data(), kStore, false);
    connection_->execute(
        "INSERT INTO clienti (codcliente, dsccliente) VALUES (1, 'SUPERMERCATO ROSSI')");
    // Article i gets code Ean(i) pointing to codart i, so each working line's EAN resolves to the
    // article of the same number.
    gw::bench::AddArticles(
        *connection_,
        "INSERT INTO articolo (codart, desart, imbart, przart, ivart, umart, desgru) "
        "VALUES (?, ?, 6, 1.5, 4, 'PZ', 'BEVANDE')",
        "INSERT INTO codean (eanare, codare) VALUES (?, ?)", kLines);
  }

  // This is the folder or the database's URI. The terminal takes it as its data, and ConnectBare
  // hands it to libpq as the connection URI.
  const std::filesystem::path& dir() const { return data_.data(); }
  const std::string& file() const { return file_; }
  bool postgres() const { return data_.postgres(); }

  // No order yet, and the 1,000 working lines of "T" waiting.
  void reset() {
    // Emptying testa, movimenti and ordine leaves each run with no header and no finished lines,
    // so header number 1 is free again.
    connection_->execute("DELETE FROM testa; DELETE FROM movimenti; DELETE FROM ordine;");
    connection_->execute("BEGIN");
    // prezzo, desfor and tipord are fixed in the SQL. The nine placeholders take the values bound
    // below, in order.
    auto insert = connection_->prepare(
        "INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, prezzo, colli, imballo, "
        "quantita, iva, desfor, desgru, tipord) VALUES (?, ?, ?, ?, 1.65, ?, ?, ?, ?, '.', ?, "
        "'T')");
    for (int i = 1; i <= kLines; ++i) {
      gw::orders::WorkingLine row = Working(i);
      // The quantity is bound as colli times imballo, which is 2 × 6 = 12 on every line.
      Value values[] = {row.eanrig, row.codcasa, row.descrizione,         row.unitam,
                        row.colli,  row.imballo, row.colli * row.imballo, row.iva,
                        row.desgru};
      for (int k = 0; k < 9; ++k) insert->bind(k + 1, values[k]);
      insert->step();
      insert->reset();
    }
    connection_->execute("COMMIT");
  }

  // After each run this count must equal kLines. Every benchmark checks it while timing is paused.
  int lines() {
    auto count = connection_->prepare("SELECT count(*) FROM movimenti");
    count->step();
    return static_cast<int>(count->column(0).integer());
  }

 private:
  gw::bench::BenchData data_;
  std::string file_;
  std::unique_ptr<db::Connection> connection_;
};

// A function-local static, built on first call. main calls it before any benchmark so the costly
// set-up is never timed, and its destructor removes the folder or drops the database at exit.
Store& TheStore() {
  static Store store;
  return store;
}

// The registry of order screens is built once and shared by every terminal the benchmark makes.
const ui::ScreenRegistry& Screens() {
  static const ui::ScreenRegistry registry = [] {
    ui::ScreenRegistry r;
    gw::orders::RegisterOrderScreens(r);
    return r;
  }();
  return registry;
}

// Each iteration rebuilds the working lines and opens cnford on a new terminal for customer 1 and
// department "T", all while timing is paused. Only the confirmation click is timed.
void BM_ConfirmNewOrder(benchmark::State& state) {
  Store& store = TheStore();
  FixedClock clock;
  for (auto _ : state) {
    state.PauseTiming();
    store.reset();
    auto terminal = std::make_unique<ui::Terminal>(clock, Screens(), store.dir());
    gw::SessionContext& s = terminal->session;
    // Both data paths name the same store, so the screen reads and writes one file.
    s.pathdati = s.pathdati2 = kStore;
    s.codcliente = 1;
    s.tipord = "T";
    terminal->start("cnford");
    // A dynamic_cast on a reference throws std::bad_cast if the front screen is not cnford.
    auto& screen = dynamic_cast<gw::orders::cnford&>(*terminal->front());
    state.ResumeTiming();

    terminal->click(screen.Command1);

    state.PauseTiming();
    // The terminal is destroyed while timing is paused, so its teardown is not counted.
    terminal.reset();
    // An errored run is dropped by SummaryReporter, which keeps only runs without errors, so the
    // summary then leaves this benchmark out.
    if (store.lines() != kLines) state.SkipWithError("the order does not hold every line");
    state.ResumeTiming();
  }
}

using gw::bench::ArrayLiteral;
using gw::bench::At;
using gw::bench::BarePostgres;
using gw::bench::Number;
using gw::bench::ReadRecord;

// The bare runs' connection and statements, prepared by name.
std::unique_ptr<BarePostgres> ConnectBare() {
  // The bare runs connect with the store's URI and the quib_dati schema. Each statement is
  // prepared under the name that exec and send later pass; a failed prepare is only printed to
  // stderr.
  auto bare = std::make_unique<BarePostgres>(TheStore().dir().string(), "quib_dati");
  bare->prepare("count", "SELECT count(*) FROM ordine");
  // The columns are listed so WorkingOf's positions hold: rowid 0, eanrig 1, codcasa 2,
  // descrizione 3, unitam 4, colli 6, imballo 7, iva 9, desgru 12.
  bare->prepare("working",
                "SELECT rowid, eanrig, codcasa, descrizione, unitam, prezzo, colli, imballo, "
                "quantita, iva, desfor, codfor, desgru, tipord FROM ordine WHERE tipord = $1 "
                "ORDER BY rowid");
  bare->prepare("numbers", "SELECT numero FROM testa WHERE anno = $1 ORDER BY numero");
  bare->prepare("header",
                "INSERT INTO testa (anno, numero, dataor, dsccliente, cliente, codlis, fl3ts) "
                "VALUES ($1, $2, $3, $4, $5, $6, 'I')");
  // This takes the first code row of one EAN, ordered by gw.sortkey and then rowid. It is used by
  // the one-statement-at-a-time run.
  bare->prepare("code",
                "SELECT rowid, * FROM codean WHERE eanare = $1 ORDER BY gw.sortkey(eanare) NULLS "
                "FIRST, rowid LIMIT 1");
  bare->prepare("article",
                "SELECT rowid, * FROM articolo WHERE codart = $1 ORDER BY codart, rowid LIMIT 1");
  // The batch's lookups: the first code row of each EAN, the first
  // article row of each code.
  bare->prepare("codes",
                "SELECT DISTINCT ON (gw.sortkey(c.eanare)) gw.sortkey(c.eanare), c.rowid, c.* "
                "FROM codean c WHERE gw.sortkey(c.eanare) OPERATOR(pg_catalog.=) ANY (SELECT "
                "gw.sortkey(e) FROM pg_catalog.unnest($1::text[]) e) ORDER BY "
                "gw.sortkey(c.eanare), c.rowid");
  // This returns one row per codart, the one with the lowest rowid, from an integer[] literal of
  // the wanted codes.
  bare->prepare("articles",
                "SELECT DISTINCT ON (codart) rowid, * FROM articolo WHERE codart = ANY "
                "($1::integer[]) ORDER BY codart, rowid");
  // The article's rowid comes as text from column 0 of its lookup row.
  bare->prepare("stamp", "UPDATE articolo SET colliuo = $1, datauo = $2 WHERE rowid = $3");
  bare->prepare("insert",
                "INSERT INTO movimenti (bannoc, bnumer, bns, bdator, articoli, unitam, imballo, "
                "prezzo, quantita, colli, descrizione, iva, desgru, eanrig, totrig) VALUES ($1, "
                "$2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15)");
  // The working row's rowid comes from column 0 of the "working" result, so that result must
  // outlive the loop.
  bare->prepare("remove", "DELETE FROM ordine WHERE rowid = $1");
  return bare;
}

// Columns are mapped into WorkingLine's field order: eanrig, codcasa, descrizione, unitam, imballo
// (7), iva (9), desgru (12) and colli (6). atoi and strtod turn an empty value into 0.
gw::orders::WorkingLine WorkingOf(const PGresult* rows, int i) {
  auto text = [&](int column) { return std::string(PQgetvalue(rows, i, column)); };
  return {text(1),
          std::atoi(PQgetvalue(rows, i, 2)),
          text(3),
          text(4),
          std::strtod(PQgetvalue(rows, i, 7), nullptr),
          static_cast<int16_t>(std::atoi(PQgetvalue(rows, i, 9))),
          text(12),
          std::strtod(PQgetvalue(rows, i, 6), nullptr)};
}

// These are the fifteen insert parameters in placeholder order: year, number 1, line number bns,
// the fixed date, then the line's fields. Doubles go through Number's %.17g so they survive the
// trip as text unchanged.
std::vector<std::string> LineValues(const gw::orders::OrderLine& line, int bns) {
  return {"2026",
          "1",
          std::to_string(bns),
          "2026-03-02",
          std::to_string(line.articoli),
          line.unitam,
          Number(line.imballo),
          Number(line.prezzo),
          Number(line.quantita),
          Number(line.colli),
          line.descrizione,
          std::to_string(line.iva),
          line.desgru,
          line.eanrig,
          Number(line.totrig)};
}

// The article columns a line takes: desart, imbart, przart, ivart, umart,
// desgru by name in a result row.
gw::orders::ArticleData ArticleOf(const PGresult* result, int row) {
  // Columns are found by name because the lookups select rowid followed by *.
  auto at = [&](const char* name) { return At(result, row, name); };
  return {at("desart"),
          std::strtod(at("imbart"), nullptr),
          std::strtod(at("przart"), nullptr),
          static_cast<int16_t>(std::atoi(at("ivart"))),
          at("umart"),
          at("desgru")};
}

// The start both PostgreSQL runs share: the count and the numbers read, the
// header written, the department's working lines read.
PGresult* StartConfirmation(BarePostgres& bare) {
  // The transaction opened here stays open, and the caller commits it. The count, number and
  // header results are cleared unread.
  bare.run("BEGIN");
  PQclear(bare.exec("count", {}));
  PQclear(bare.exec("numbers", {"2026"}));
  // This writes header number 1 of the year for customer 1 on list "01", the header the inserted
  // lines point to.
  PQclear(bare.exec("header", {"2026", "1", "2026-03-02", "SUPERMERCATO ROSSI", "1", "01"}));
  // The caller owns this result and must clear it only after the last remove, which reads its
  // rowids.
  return bare.exec("working", {"T"});
}

// One statement at a time, each waiting for its answer: the floor of the
// screen's way of working.
void BareConfirmationPostgres(benchmark::State& state) {
  Store& store = TheStore();
  std::unique_ptr<BarePostgres> connection = ConnectBare();
  BarePostgres& bare = *connection;
  for (auto _ : state) {
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();

    // Every line costs at least three round trips (code, article and insert plus remove), and a
    // fourth for the stamp when its article is found.
    PGresult* working = StartConfirmation(bare);
    for (int i = 0, n = PQntuples(working); i < n; ++i) {
      ReadRecord(working, i);
      const gw::orders::WorkingLine row = WorkingOf(working, i);
      PGresult* code = bare.exec("code", {row.eanrig});
      const bool coded = PQntuples(code) > 0;
      if (coded) ReadRecord(code, 0);
      // A line whose EAN has no code row falls back to its own codcasa, as the SQLite run does.
      const int32_t codart = coded ? std::atoi(At(code, 0, "codare")) : row.codcasa;
      PQclear(code);
      PGresult* article = bare.exec("article", {std::to_string(codart)});
      const bool found = PQntuples(article) > 0;
      gw::orders::ArticleData data;
      if (found) {
        ReadRecord(article, 0);
        data = ArticleOf(article, 0);
        // Only a found article is stamped, with the line's colli and the fixed date, by its rowid.
        PQclear(bare.exec("stamp", {Number(row.colli), "2026-03-02", PQgetvalue(article, 0, 0)}));
      }
      PQclear(article);
      // BuildOrderLine gets nullptr when no article was found, so the line is built from the
      // working row alone.
      const gw::orders::OrderLine line = gw::orders::BuildOrderLine(
          gw::orders::ConfirmMode::NewOrder, row, codart, found ? &data : nullptr);
      // Line numbers bns start at 1, one per working row in rowid order.
      PQclear(bare.exec("insert", LineValues(line, i + 1)));
      PQclear(bare.exec("remove", {PQgetvalue(working, i, 0)}));
    }
    PQclear(working);
    // The commit makes the inserts and deletes visible to the untimed count below.
    bare.run("COMMIT");

    state.PauseTiming();
    if (store.lines() != kLines) state.SkipWithError("the bare run lost lines");
    state.ResumeTiming();
  }
}

// The same confirmation batched: the working lines' codes in one query,
// their articles in another, and every write sent in pipeline mode.
void BatchedConfirmationPostgres(benchmark::State& state) {
  Store& store = TheStore();
  std::unique_ptr<BarePostgres> connection = ConnectBare();
  BarePostgres& bare = *connection;
  for (auto _ : state) {
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();

    // The batch shares the single run's start, then reads every working line before any lookup so
    // their EANs can go in one query.
    PGresult* working = StartConfirmation(bare);
    const int n = PQntuples(working);
    std::vector<gw::orders::WorkingLine> rows;
    std::vector<std::string> eans;
    for (int i = 0; i < n; ++i) {
      ReadRecord(working, i);
      rows.push_back(WorkingOf(working, i));
      eans.push_back(rows.back().eanrig);
    }
    // code_of maps the sort key from column 0 to the code's article, codare.
    std::map<std::string, int32_t> code_of;
    PGresult* codes = bare.exec("codes", {ArrayLiteral(eans)});
    for (int i = 0, found = PQntuples(codes); i < found; ++i) {
      ReadRecord(codes, i);
      code_of[PQgetvalue(codes, i, 0)] = std::atoi(At(codes, i, "codare"));
    }
    PQclear(codes);
    std::vector<int32_t> codarts;
    std::vector<std::string> wanted;
    for (const gw::orders::WorkingLine& row : rows) {
      // The lookup key is built from eanrig by lowering ASCII capitals and dropping trailing
      // spaces; "800ABC  " becomes "800abc". An EAN with no code row falls back to codcasa.
      std::string key = row.eanrig;
      for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      while (!key.empty() && key.back() == ' ') key.pop_back();
      auto code = code_of.find(key);
      codarts.push_back(code == code_of.end() ? row.codcasa : code->second);
      wanted.push_back(std::to_string(codarts.back()));
    }
    // article_of maps each codart to its rowid text, used by the stamp, and its article data.
    std::map<int32_t, std::pair<std::string, gw::orders::ArticleData>> article_of;
    PGresult* articles = bare.exec("articles", {ArrayLiteral(wanted)});
    for (int i = 0, found = PQntuples(articles); i < found; ++i) {
      ReadRecord(articles, i);
      article_of[std::atoi(At(articles, i, "codart"))] = {PQgetvalue(articles, i, 0),
                                                          ArticleOf(articles, i)};
    }
    PQclear(articles);

    // Writes are sent without waiting for answers. With every article found that is 3,000
    // statements, and send reads the answers back every 500 of them.
    bare.startPipeline();
    for (int i = 0; i < n; ++i) {
      auto article = article_of.find(codarts[i]);
      const bool found = article != article_of.end();
      if (found) bare.send("stamp", {Number(rows[i].colli), "2026-03-02", article->second.first});
      const gw::orders::OrderLine line =
          gw::orders::BuildOrderLine(gw::orders::ConfirmMode::NewOrder, rows[i], codarts[i],
                                     found ? &article->second.second : nullptr);
      bare.send("insert", LineValues(line, i + 1));
      // The rowid still points into the "working" result, which is why that result is cleared only
      // after endPipeline.
      bare.send("remove", {PQgetvalue(working, i, 0)});
    }
    // Pipeline mode is left, and every answer is read, before the COMMIT, which goes through
    // PQexec outside the pipeline.
    bare.endPipeline();
    PQclear(working);
    bare.run("COMMIT");

    state.PauseTiming();
    if (store.lines() != kLines) state.SkipWithError("the batched run lost lines");
    state.ResumeTiming();
  }
}

// A prepared statement of the bare run, bound by position and run to its end.
class Bare {
 public:
  // SQLITE_PREPARE_PERSISTENT tells SQLite the statement lives long, since each one is prepared
  // once and stepped on every iteration.
  Bare(sqlite3* db, const char* sql) {
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
  }
  ~Bare() { sqlite3_finalize(statement_); }
  Bare(const Bare&) = delete;
  Bare& operator=(const Bare&) = delete;

  Bare& integer(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  Bare& real(int index, double value) {
    sqlite3_bind_double(statement_, index, value);
    return *this;
  }
  Bare& text(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string such as a literal may
    // vanish after the call.
    sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  // true only for a row. Both SQLITE_DONE and errors give false, so every row loop ends on either.
  bool step() { return sqlite3_step(statement_) == SQLITE_ROW; }
  // Reads every column of the current row, as a recordset reads a record.
  void readRecord() {
    // Text columns are read as strings; every other type, null included, is read as a double.
    for (int i = 0, n = sqlite3_column_count(statement_); i < n; ++i) {
      if (sqlite3_column_type(statement_, i) == SQLITE_TEXT)
        benchmark::DoNotOptimize(textAt(i));
      else
        benchmark::DoNotOptimize(realAt(i));
    }
  }
  // This resets the statement for its next use. Bindings stay, but every use rebinds all its
  // parameters anyway.
  void done() { sqlite3_reset(statement_); }
  int64_t integerAt(int column) const { return sqlite3_column_int64(statement_, column); }
  double realAt(int column) const { return sqlite3_column_double(statement_, column); }
  std::string textAt(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    // A null column gives an empty string.
    return text ? reinterpret_cast<const char*>(text) : "";
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// The same confirmation done with bare prepared statements in one
// transaction: the count and the department's working lines read, the
// number checked and the header written, then for each line the EAN and
// the article looked up, the article stamped, the finished line inserted
// and the working row deleted. Records are read whole, as the screen's
// recordsets read them.
void BM_BareConfirmation(benchmark::State& state) {
  Store& store = TheStore();
  // On PostgreSQL this benchmark runs the libpq one-at-a-time version instead.
  if (store.postgres()) return BareConfirmationPostgres(state);
  sqlite3* bare = nullptr;
  // This is a connection of its own to the SQLite file, separate from the Store's. The 15-second
  // busy timeout makes it wait rather than fail while the other connection holds a lock.
  sqlite3_open_v2(store.file().c_str(), &bare, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                  nullptr);
  sqlite3_busy_timeout(bare, 15000);
  {
    // The statements live inside this block, so their destructors finalize them before
    // sqlite3_close_v2 runs below.
    Bare count(bare, "SELECT count(*) FROM ordine");
    Bare working(bare, "SELECT rowid, * FROM ordine WHERE tipord = ? ORDER BY rowid");
    Bare numbers(bare, "SELECT numero FROM testa WHERE anno = ? ORDER BY numero");
    Bare header(bare,
                "INSERT INTO testa (anno, numero, dataor, dsccliente, cliente, codlis, fl3ts) "
                "VALUES (?, ?, ?, ?, ?, ?, 'I')");
    // This takes the first code row of the EAN, ordered by the code and then rowid.
    Bare code(bare, "SELECT rowid, * FROM codean WHERE eanare = ? ORDER BY eanare, rowid LIMIT 1");
    Bare article(bare,
                 "SELECT rowid, * FROM articolo WHERE codart = ? ORDER BY codart, rowid LIMIT 1");
    Bare stamp(bare, "UPDATE articolo SET colliuo = ?, datauo = ? WHERE rowid = ?");
    Bare insert(bare,
                "INSERT INTO movimenti (bannoc, bnumer, bns, bdator, articoli, unitam, imballo, "
                "prezzo, quantita, colli, descrizione, iva, desgru, eanrig, totrig) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Bare remove(bare, "DELETE FROM ordine WHERE rowid = ?");
    for (auto _ : state) {
      state.PauseTiming();
      store.reset();
      state.ResumeTiming();

      // IMMEDIATE takes the write lock at the start, so no later write in the transaction has to
      // wait for it.
      sqlite3_exec(bare, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      count.step();
      count.done();
      // The year's numbers are stepped to the end and left unused, as the screen reads them.
      numbers.integer(1, 2026);
      while (numbers.step()) {
      }
      numbers.done();
      header.integer(1, 2026).integer(2, 1).text(3, "2026-03-02").text(4, "SUPERMERCATO ROSSI");
      header.integer(5, 1).text(6, "01").step();
      header.done();
      working.text(1, "T");
      int bns = 0;
      while (working.step()) {
        // The row is read by the same positions WorkingOf uses, with rowid at 0.
        gw::orders::WorkingLine row{working.textAt(1),  static_cast<int32_t>(working.integerAt(2)),
                                    working.textAt(3),  working.textAt(4),
                                    working.realAt(7),  static_cast<int16_t>(working.integerAt(9)),
                                    working.textAt(12), working.realAt(6)};
        working.readRecord();
        // The rowid is read here because the remove at the end of the line needs it.
        const int64_t rowid = working.integerAt(0);
        code.text(1, row.eanrig);
        const bool coded = code.step();
        if (coded) code.readRecord();
        // Column 2 follows rowid and eanare and holds the code's article. Without a code row the
        // line's codcasa is used.
        const int32_t codart = coded ? static_cast<int32_t>(code.integerAt(2)) : row.codcasa;
        code.done();
        article.integer(1, codart);
        gw::orders::ArticleData data;
        const bool found = article.step();
        if (found) {
          article.readRecord();
          // Columns 2 to 7 come after rowid and codart: the same six fields ArticleOf takes by
          // name.
          data = {article.textAt(2), article.realAt(3),
                  article.realAt(4), static_cast<int16_t>(article.integerAt(5)),
                  article.textAt(6), article.textAt(7)};
          stamp.real(1, row.colli).text(2, "2026-03-02").integer(3, article.integerAt(0)).step();
          stamp.done();
        }
        article.done();
        const gw::orders::OrderLine line = gw::orders::BuildOrderLine(
            gw::orders::ConfirmMode::NewOrder, row, codart, found ? &data : nullptr);
        insert.integer(1, 2026).integer(2, 1).integer(3, ++bns).text(4, "2026-03-02");
        insert.integer(5, line.articoli).text(6, line.unitam).real(7, line.imballo);
        insert.real(8, line.prezzo).real(9, line.quantita).real(10, line.colli);
        insert.text(11, line.descrizione).integer(12, line.iva).text(13, line.desgru);
        insert.text(14, line.eanrig).real(15, line.totrig).step();
        insert.done();
        remove.integer(1, rowid).step();
        remove.done();
      }
      working.done();
      sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);

      state.PauseTiming();
      if (store.lines() != kLines) state.SkipWithError("the bare run lost lines");
      state.ResumeTiming();
    }
  }
  // The connection closes after the block above has finalized every statement.
  sqlite3_close_v2(bare);
}

// UseRealTime gives the benchmark's name the "/real_time" suffix that PrintSummary looks up.
BENCHMARK(BM_ConfirmNewOrder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareConfirmation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchedConfirmation(benchmark::State& state) {
  // Outside PostgreSQL this benchmark reports an error. Since errored runs are not kept, the
  // summary then prints no batched line.
  if (!TheStore().postgres()) {
    state.SkipWithError("batched only on PostgreSQL");
    return;
  }
  BatchedConfirmationPostgres(state);
}
BENCHMARK(BM_BatchedConfirmation)->Unit(benchmark::kMillisecond)->UseRealTime();

// Nothing is printed unless both the screen and bare times exist. The ratio is screen over bare,
// so 120 ms against 40 ms prints 3.00.
void PrintSummary(const gw::bench::SummaryReporter& times) {
  const double* screen = times.time("BM_ConfirmNewOrder/real_time");
  const double* bare = times.time("BM_BareConfirmation/real_time");
  if (!screen || !bare) return;
  std::printf("\nConfirming %d working lines against the same reads and writes bare (ms):\n",
              kLines);
  std::printf("  screen %7.2f   bare %7.2f   ratio %.2f\n", *screen, *bare, *screen / *bare);
  if (const double* batched = times.time("BM_BatchedConfirmation/real_time"))
    std::printf("  screen %7.2f   batched %7.2f   ratio %.2f\n", *screen, *batched,
                *screen / *batched);
}

}  // namespace

int main(int argc, char** argv) {
  // Passing TheStore as the set-up builds the store before the first benchmark starts.
  return gw::bench::RunBenchmarks(
      argc, argv, [] { TheStore(); }, PrintSummary);
}
