// The audit: records written in the transaction of the act they record, in
// the database file the act writes, merged from every file in time order,
// and the log file of earlier versions taken in once.
#include "core/audit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/data_folder.h"
#include "core/db/audit_log.h"
#include "core/db/database.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "support/test_data.h"

namespace gw {
namespace {

// Program paths in backslash form: kWorking names the vorsa file and kStore the quib file.
constexpr const char* kWorking = "\\vorsa\\dati.mdb";
constexpr const char* kStore = "\\quib\\dati.mdb";

// A front end with a fixed clock and terminal name, so the printed records come out the same on
// every run. messageBox answers 1 to any request.
class NamedFrontEnd final : public ui::FrontEnd {
 public:
  int messageBox(const ui::MessageBoxRequest&) override { return 1; }
  // The time that Terminal::audit stamps on its records, 2026-03-02 10:15:00 in the printed line.
  DateTime now() override { return vb::MakeDate(2026, 3, 2, 10, 15, 0); }
  void print(const std::string&) override {}
  std::string terminalName() override { return "terminale 3"; }
};

std::string Printed(const std::vector<db::AuditEntry>& entries) {
  std::ostringstream out;
  PrintAudit(entries, out);
  return out.str();
}

class AuditTest : public testing::Test {
 protected:
  // Creates the data folder's files before each test, since records are written into those files
  // and collected from them.
  AuditTest() { app::InitDataFolder(data_.data()); }
  test::TestData data_;
};

// The first record is written in a transaction that ends without commit. The destructor rolls it
// back, and the record goes with it, so only number 42 is printed.
TEST_F(AuditTest, ARecordIsStoredWithItsActOrNotAtAll) {
  NamedFrontEnd front_end;
  ui::ScreenRegistry screens;
  ui::Terminal terminal(front_end, screens, data_.data());
  db::Database& store = terminal.databases().open(kStore);
  {
    db::Transaction rolled_back(store);
    terminal.audit(store, "cnford", "ORDINE T", 41);
  }
  {
    db::Transaction committed(store);
    terminal.audit(store, "cnford", "ORDINE T", 42);
    committed.commit();
  }
  EXPECT_EQ(Printed(CollectAudit(data_.data())),
            "2026-03-02 10:15:00  terminale 3  cnford  ORDINE T  42\n");
}

// Four records are written straight into two files out of time order. CollectAudit must merge them
// and sort them by time.
TEST_F(AuditTest, TheFilesRecordsAreMergedInTimeOrderAndFiltered) {
  db::DatabasePool pool(data_.data());
  db::RecordAudit(pool.open(kWorking),
                  {"2026-03-02 10:00:00", "terminale 1", "MainDoc", "INVENTARIO", 7});
  db::RecordAudit(pool.open(kStore),
                  {"2026-03-01 18:30:00", "terminale 2", "cnford", "ORDINE M", 5});
  // An empty terminal name prints as "-".
  db::RecordAudit(pool.open(kStore),
                  {"2026-03-02 11:00:00", "", "cnfordf", "ORDINE FORNITORE", 12});
  db::RecordAudit(pool.open(kWorking),
                  {"2026-03-03 08:00:00", "terminale 1", "sco04", "SCONTRINO IN CASSA 1", 6});
  EXPECT_EQ(Printed(CollectAudit(data_.data())),
            "2026-03-01 18:30:00  terminale 2  cnford  ORDINE M  5\n"
            "2026-03-02 10:00:00  terminale 1  MainDoc  INVENTARIO  7\n"
            "2026-03-02 11:00:00  -  cnfordf  ORDINE FORNITORE  12\n"
            "2026-03-03 08:00:00  terminale 1  sco04  SCONTRINO IN CASSA 1  6\n");
  // The filter is {since, terminal}. A bare date keeps records from the start of that day on, and
  // a terminal name keeps only that terminal's records. The 2026-03-01 record and the other
  // terminals' records drop out.
  EXPECT_EQ(Printed(CollectAudit(data_.data(), {"2026-03-02", "terminale 1"})),
            "2026-03-02 10:00:00  terminale 1  MainDoc  INVENTARIO  7\n"
            "2026-03-03 08:00:00  terminale 1  sco04  SCONTRINO IN CASSA 1  6\n");
  // A since with a time drops the 10:00:00 record because it comes before 10:30:00. An empty
  // terminal matches every terminal, including the empty one.
  EXPECT_EQ(Printed(CollectAudit(data_.data(), {"2026-03-02 10:30:00", ""})),
            "2026-03-02 11:00:00  -  cnfordf  ORDINE FORNITORE  12\n"
            "2026-03-03 08:00:00  terminale 1  sco04  SCONTRINO IN CASSA 1  6\n");
}

TEST_F(AuditTest, TheOldLogFileIsTakenInOnce) {
  // The earlier versions' log file sits under FilesFolder of the data folder, and its directory
  // may not exist yet.
  const std::filesystem::path log = AuditLogFile(db::FilesFolder(data_.data()));
  std::filesystem::create_directories(log.parent_path());
  const std::string lines =
      R"({"time":"2026-02-27 09:00:00","terminal":"terminale 1","screen":"cnford","document":"ORDINE T","number":3})"
      "\n"
      R"({"time":"2026-02-28 09:00:00","terminal":"","screen":"sco05","document":"CANCELLAZIONE SCONTRINO","number":4})"
      "\n";
  // Writes the log as one JSON object per line, with the same fields that the printed records
  // show.
  std::ofstream(log) << lines;
  const std::string expected =
      "2026-02-27 09:00:00  terminale 1  cnford  ORDINE T  3\n"
      "2026-02-28 09:00:00  -  sco05  CANCELLAZIONE SCONTRINO  4\n";
  ImportAuditFile(data_.data());
  // After the import the log file is gone from disk.
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_EQ(Printed(CollectAudit(data_.data())), expected);
  // Taken in, but the rename did not happen: only the rename is done.
  std::ofstream(log) << lines;
  // The first call finds the same lines already taken in and only removes the file. The second
  // finds no file. Neither call adds a record twice.
  ImportAuditFile(data_.data());
  ImportAuditFile(data_.data());
  EXPECT_EQ(Printed(CollectAudit(data_.data())), expected);
}

// A day/month/year date is read day first, so 02/03/2026 is 2 March. A time without seconds gets
// :00. Month 13, hour 25, a word and empty text are refused, which value_or turns into "".
TEST(AuditSinceTest, DatesAsTheCommandTakesThem) {
  const struct {
    const char* typed;
    const char* since;  // "" when refused
  } cases[] = {
      {"2026-03-02", "2026-03-02"},
      {"02/03/2026", "2026-03-02"},
      {"2026-03-02 10:30", "2026-03-02 10:30:00"},
      {"02/03/2026 10:30:15", "2026-03-02 10:30:15"},
      {"2026-13-02", ""},
      {"2026-03-02 25:00", ""},
      {"ieri", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AuditSince(c.typed).value_or(""), c.since) << c.typed;
}

}  // namespace
}  // namespace gw
