// Sending a receipt to a till on real databases: exactly once in the till
// whatever stops it at any commit (the engine failing, the process killed),
// and one receipt sent once when two terminals send it at the same moment.
#include "receipts/till_transfer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "app/data_folder.h"
#include "core/db/audit_log.h"
#include "core/db/engine.h"
#include "core/db/paths.h"
#include "core/vb/vb.h"
#include "support/commit_fault.h"
#include "support/test_data.h"

namespace gw::receipts::test {
namespace {

constexpr const char* kWorking = "\\vorsa\\dati.mdb";
constexpr const char* kTill = "\\casse\\cassa1.mdb";
constexpr const char* kTicket = "c:\\program files\\vorsa\\bilance\\sco12345.dat";

// Receipt 6: its header, a scale ticket whose file has two lines, a line.
constexpr std::string_view kReceipt = R"(
INSERT INTO codean (eanare, codare, desart, codbil) VALUES ('2000303000003', 303, 'PROSCIUTTO COTTO', '000303');
INSERT INTO scontrini (oper, eanrig, descrizione, codope, data, quantita, prezzo, trx) VALUES (6, '6', 'BANCO SALUMI', 13, '2026-03-02', 0, 0, 'P');
INSERT INTO scontrini (oper, eanrig, codcasa, descrizione, codope, data, quantita, colli, prezzo, trx) VALUES (6, '9912345001990', 990000, 'SCONTRINO BILANCIA', 2, '2026-03-02', 1, 1, 19.9, 'P');
INSERT INTO scontrini (oper, eanrig, codcasa, descrizione, codope, data, quantita, colli, prezzo, trx) VALUES (6, '8001111111111', 101, 'RISO ARBORIO 1KG', 2, '2026-03-02', 2, 2, 2.5, 'P');
)";

constexpr std::string_view kTicketLines =
    "0101260302091500B100030300001250001000000000000000000+ 00001250\r\n"
    "0101260302091500B100040400000380000000000000000000000+ 00000420\r\n";

// What the till holds once receipt 6 is sent.
constexpr const char* kSentRecords =
    "1|13|24,9|24,9|6|\n"
    "2|2|12,5|12,5|2000303000003|\n"
    "2|2|4,2|4,2|9912345001990|\n"
    "3|2|2,5|5|8001111111111|\n";

// A till file made by the till program: "movimentiT" without the program's
// own table.
constexpr const char* kSqliteTill =
    "CREATE TABLE movimentiT (codutente, tiporecord, numcassa, bannoc, bnumer, bns, bdator, bora, "
    "prezzo, quantita, bflag1, bflag2, bflag3, operatore, descrizione, totrig, eanrig, sconto, "
    "codrep, desrep, codofferta, desoff, tessera, progressivo, iva, valorenom, numscoalt, "
    "nrriferimento, tipobattuta);";
constexpr const char* kPostgresTill =
    "CREATE TABLE movimentiT (codutente SMALLINT, tiporecord SMALLINT, numcassa SMALLINT, bannoc "
    "INTEGER, bnumer INTEGER, bns SMALLINT, bdator TEXT, bora TEXT, prezzo DOUBLE, quantita "
    "DOUBLE, bflag1 TEXT, bflag2 TEXT, bflag3 TEXT, operatore SMALLINT, descrizione TEXT, totrig "
    "DOUBLE, eanrig TEXT, sconto DOUBLE, codrep SMALLINT, desrep TEXT, codofferta INTEGER, desoff "
    "TEXT, tessera TEXT, progressivo INTEGER, iva TEXT, valorenom DOUBLE, numscoalt INTEGER, "
    "nrriferimento INTEGER, tipobattuta TEXT);";

// A data folder (or database) with receipt 6 waiting, an empty till
// database and the ticket's file.
class TillStore {
 public:
  TillStore() {
    app::InitDataFolder(data_.data());
    connection(kWorking)->execute(std::string(kReceipt));
    data_.open(kTill, true);
    std::filesystem::create_directories(file(kTicket).parent_path());
    std::ofstream(file(kTicket), std::ios::binary) << kTicketLines;
  }

  std::filesystem::path file(std::string_view program_path) const {
    return db::MapProgramPath(data_.folder(), program_path);
  }
  std::unique_ptr<db::Connection> connection(std::string_view program_path) const {
    return data_.open(program_path);
  }
  bool databaseExists(std::string_view program_path) const {
    return db::DatabasePool(data_.data()).exists(program_path);
  }

  // Every row of every table of the two databases, and the ticket file's
  // bytes.
  std::string state() const {
    std::string out;
    for (const char* path : {kWorking, kTill}) {
      if (!databaseExists(path)) continue;
      auto c = connection(path);
      auto tables = c->prepare(
          data_.postgres() ? "SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = "
                             "current_schema() ORDER BY tablename"
                           : "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
      std::vector<std::string> names;
      while (tables->step()) names.push_back(tables->column(0).text());
      tables->reset();
      for (const std::string& table : names) {
        out += table + ":\n";
        auto rows = c->prepare("SELECT * FROM \"" + table + "\" ORDER BY rowid");
        while (rows->step()) {
          for (int i = 0; i < rows->columnCount(); ++i) out += rows->column(i).toText() + "|";
          out += "\n";
        }
        rows->reset();
      }
    }
    std::ifstream ticket(file(kTicket), std::ios::binary);
    std::ostringstream bytes;
    bytes << ticket.rdbuf();
    return out + "ticket:" + bytes.str();
  }

  // The till's records and the receipt's marks, without the program's own
  // tables.
  std::string tillAndReceipt() const { return tillRecords() + receiptMarks(); }

  std::string tillRecords() const {
    if (!databaseExists(kTill)) return "";
    return Rows(*connection(kTill),
                "SELECT bns, tiporecord, prezzo, totrig, eanrig FROM movimentiT ORDER BY rowid");
  }

  std::string receiptMarks() const {
    return Rows(*connection(kWorking), "SELECT trx FROM scontrini WHERE oper = 6 ORDER BY rowid");
  }

  static std::string Rows(db::Connection& c, const std::string& sql) {
    auto rows = c.prepare(sql);
    std::string out;
    while (rows->step()) {
      for (int i = 0; i < rows->columnCount(); ++i) out += rows->column(i).toText() + "|";
      if (rows->columnCount() > 1) out += "\n";
    }
    rows->reset();
    return out;
  }

  TransferResult send(db::DatabasePool& pool) const {
    return TransferReceipt(pool, {kWorking, kTill, 1, 6, vb::MakeDate(2026, 3, 2, 11, 0, 0), {}});
  }

  gw::test::TestData data_;
};

class TillTransferTest : public testing::Test, public TillStore {};

TEST_F(TillTransferTest, SendsEveryRowMarksTheReceiptAndDeletesTheTicketFile) {
  db::DatabasePool pool(data_.data());
  const TransferResult result = send(pool);
  EXPECT_EQ(result.outcome, TransferOutcome::Sent);
  EXPECT_EQ(result.bns, 3);
  EXPECT_FLOAT_EQ(result.total, 24.9f);
  EXPECT_FALSE(std::filesystem::exists(file(kTicket)));
  auto till = connection(kTill);
  auto records = till->prepare(
      "SELECT bns, tiporecord, prezzo, totrig, eanrig FROM movimentiT ORDER BY rowid");
  std::string out;
  while (records->step()) {
    for (int i = 0; i < records->columnCount(); ++i) out += records->column(i).toText() + "|";
    out += "\n";
  }
  records->reset();
  EXPECT_EQ(out,
            "1|13|24,9|24,9|6|\n"
            "2|2|12,5|12,5|2000303000003|\n"
            "2|2|4,2|4,2|9912345001990|\n"
            "3|2|2,5|5|8001111111111|\n");
  EXPECT_EQ(send(pool).outcome, TransferOutcome::AlreadySent);
}

// Receipt 99's header is no scale ticket, and a ticket file without a line
// that can be read sends the ticket row as it stands and stays.
TEST_F(TillTransferTest, WhatIsNoReadableTicketGoesAsItsOwnRow) {
  connection(kWorking)->execute(
      "INSERT INTO scontrini (oper, eanrig, descrizione, codope, quantita, prezzo, trx) "
      "VALUES (99, '99', 'BANCO', 13, 0, 0, 'P');"
      "INSERT INTO scontrini (oper, eanrig, codcasa, descrizione, codope, quantita, prezzo, trx) "
      "VALUES (99, '9900017000250', 990000, 'SCONTRINO BILANCIA', 2, 1, 2.5, 'P');");
  const std::filesystem::path header_file = file("c:\\program files\\vorsa\\bilance\\sco1.dat");
  const std::filesystem::path unreadable = file("c:\\program files\\vorsa\\bilance\\sco10017.dat");
  std::ofstream(header_file) << kTicketLines;
  std::ofstream(unreadable) << "corta\r\n";
  db::DatabasePool pool(data_.data());
  EXPECT_EQ(TransferReceipt(pool, {kWorking, kTill, 1, 99, vb::MakeDate(2026, 3, 2, 11, 0, 0), {}})
                .outcome,
            TransferOutcome::Sent);
  auto till = connection(kTill);
  auto records = till->prepare("SELECT bns, eanrig, prezzo, totrig FROM movimentiT ORDER BY rowid");
  std::string out;
  while (records->step()) {
    for (int i = 0; i < records->columnCount(); ++i) out += records->column(i).toText() + "|";
    out += "\n";
  }
  records->reset();
  EXPECT_EQ(out, "1|99|2,5|2,5|\n2|9900017000250|2,5|2,5|\n");
  EXPECT_TRUE(std::filesystem::exists(header_file));
  EXPECT_TRUE(std::filesystem::exists(unreadable));
}

// An engine that fails halfway through the till's records leaves the till
// and the receipt as they were, and the ticket file for the next try.
TEST_F(TillTransferTest, AnEngineFailingInTheTillLeavesItAndTheReceiptAsTheyWere) {
  connection(kTill)->execute(std::string(data_.postgres() ? kPostgresTill : kSqliteTill) +
                             data_.refusal("movimentiT", "NEW.bns = 3"));
  const std::string before = tillAndReceipt();
  db::DatabasePool pool(data_.data());
  try {
    send(pool);
    ADD_FAILURE() << "sent";
  } catch (const TransferError& error) {
    EXPECT_FALSE(error.reachedTill());
  }
  EXPECT_EQ(tillAndReceipt(), before);
  EXPECT_TRUE(std::filesystem::exists(file(kTicket)));
}

// The sending stopped at each boundary between its steps, by the engine
// failing there or by the process killed there. Whatever the first try
// did, sending again (twice) leaves one copy in the till with its total,
// the receipt sent and the ticket file gone; the first message says
// whether the till has the receipt.
TEST_F(TillTransferTest, StoppedAtAnyCommitItReachesTheTillExactlyOnce) {
  using gw::test::FaultAction;
  struct Case {
    const char* name;
    const char* file;
    int nth;
    db::CommitPoint point;
    FaultAction action;
    bool reached;  // what the clerk is told when the engine failed
  };
  const Case cases[] = {
      {"claim fails", kWorking, 1, db::CommitPoint::Before, FaultAction::Fail, false},
      {"killed after the claim", kWorking, 1, db::CommitPoint::After, FaultAction::Die, false},
      {"till commit fails", kTill, 1, db::CommitPoint::Before, FaultAction::Fail, false},
      {"killed before the till commit", kTill, 1, db::CommitPoint::Before, FaultAction::Die, false},
      {"killed between the commits", kTill, 1, db::CommitPoint::After, FaultAction::Die, true},
      {"mark fails (disk full)", kWorking, 2, db::CommitPoint::Before, FaultAction::Fail, true},
      {"killed before the ticket is removed", kWorking, 2, db::CommitPoint::After, FaultAction::Die,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TillStore store;
    const gw::test::CommitFaultSpec fault{c.file, c.nth, c.point, c.action};
    if (c.action == FaultAction::Die) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        gw::test::ArmCommitFault(fault);
        db::DatabasePool pool(store.data_.data());
        try {
          store.send(pool);
        } catch (...) {
        }
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    } else {
      gw::test::ArmCommitFault(fault);
      db::DatabasePool pool(store.data_.data());
      try {
        store.send(pool);
        ADD_FAILURE() << "sent";
      } catch (const TransferError& error) {
        EXPECT_EQ(error.reachedTill(), c.reached);
        EXPECT_STREQ(error.what(), gw::test::kDiskFull);
      }
      gw::test::DisarmCommitFault();
    }
    for (int again = 0; again < 2; ++again) {
      db::DatabasePool pool(store.data_.data());
      const TransferOutcome outcome = store.send(pool).outcome;
      // Only the sending killed after its last commit was marked sent.
      const bool marked = c.file == kWorking && c.nth == 2 && c.point == db::CommitPoint::After;
      EXPECT_EQ(outcome,
                again == 0 && !marked ? TransferOutcome::Sent : TransferOutcome::AlreadySent)
          << "try " << again;
    }
    EXPECT_EQ(store.tillRecords(), kSentRecords);
    EXPECT_EQ(store.receiptMarks(), "T|T|T|");
    EXPECT_FALSE(std::filesystem::exists(store.file(kTicket)));
  }
}

// A sending that reached the till before the process died is completed
// when the receipt screens open: marked, audited and its ticket removed.
TEST_F(TillTransferTest, AnUnfinishedSendingIsCompletedAtTheNextStart) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    gw::test::ArmCommitFault({kTill, 1, db::CommitPoint::After, gw::test::FaultAction::Die});
    db::DatabasePool pool(data_.data());
    send(pool);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(receiptMarks(), "P|P|P|");

  db::DatabasePool pool(data_.data());
  CompleteUnfinishedTransfers(pool, kWorking,
                              {"2026-03-02 11:05:00", "terminale 2", "sco01", "", 0});
  EXPECT_EQ(tillRecords(), kSentRecords);
  EXPECT_EQ(receiptMarks(), "T|T|T|");
  EXPECT_FALSE(std::filesystem::exists(file(kTicket)));
  const std::vector<db::AuditEntry> audit = db::ReadAudit(*connection(kWorking));
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].terminal, "terminale 2");
  EXPECT_EQ(audit[0].document, "SCONTRINO IN CASSA 1");
  EXPECT_EQ(audit[0].number, 6);
}

TEST_F(TillTransferTest, AMissingTillDatabaseSendsNothing) {
  data_.remove(kTill);
  const std::string before = state();
  db::DatabasePool pool(data_.data());
  EXPECT_THROW(send(pool), TransferError);
  EXPECT_EQ(state(), before);
  EXPECT_FALSE(databaseExists(kTill));
}

TEST_F(TillTransferTest, TwoTerminalsSendingOneReceiptAtOnceSendItOnce) {
  TransferOutcome outcomes[2];
  std::vector<std::thread> terminals;
  for (TransferOutcome& outcome : outcomes) {
    terminals.emplace_back([this, &outcome] {
      db::DatabasePool pool(data_.data());
      outcome = send(pool).outcome;
    });
  }
  for (std::thread& terminal : terminals) terminal.join();
  EXPECT_EQ(outcomes[0] == TransferOutcome::Sent, outcomes[1] == TransferOutcome::AlreadySent);
  auto till = connection(kTill);
  auto count = till->prepare("SELECT count(*) FROM movimentiT");
  ASSERT_TRUE(count->step());
  EXPECT_EQ(count->column(0).integer(), 4);
  count->reset();
}

}  // namespace
}  // namespace gw::receipts::test
