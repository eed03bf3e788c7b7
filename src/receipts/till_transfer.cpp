// Sending a receipt to a till.
#include "receipts/till_transfer.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "core/db/engine.h"
#include "core/db/paths.h"
#include "core/db/schema.h"
#include "core/vb/vb.h"
#include "receipts/receipt_rules.h"
#include "receipts/scale_ticket.h"

namespace gw::receipts {
namespace {

constexpr std::string_view kTillTable = "movimentiT";
constexpr std::string_view kClaimed = "I";
constexpr std::string_view kMarked = "C";

bool HasTable(db::Connection& connection, std::string_view table) {
  return !connection.columns(table).empty();
}

bool IsSent(const Value& trx) {
  return vb::UCase(vb::Trim(trx.toText())) == kSent;
}

Value Product(const Value& a, const Value& b) {
  if (a.isNull() || b.isNull()) return Value();
  return Value(vb::CDbl(a) * vb::CDbl(b));
}

bool IsHeaderRow(const Value& codope) {
  return !codope.isNull() && vb::CDbl(codope) == kHeaderRow;
}

// 128 random bits: the identity of one sending.
std::string NewSendingId() {
  std::random_device random;
  std::ostringstream id;
  id << std::hex;
  for (int i = 0; i < 4; ++i) {
    id.width(8);
    id.fill('0');
    id << random();
  }
  return id.str();
}

// A claimed or marked sending of "gw_invii".
struct Sending {
  std::string id;
  int16_t oper = 0;
  int16_t numcassa = 0;
  std::string till;
  std::string tickets;  // ticket files still to remove, one a line
};

Sending ReadSending(const db::Recordset& row) {
  return {row.field("invio").toText(), static_cast<int16_t>(vb::CInt(row.field("oper"))),
          static_cast<int16_t>(vb::CInt(row.field("numcassa"))), row.field("percorsoint").toText(),
          row.field("biglietti").isNull() ? "" : row.field("biglietti").toText()};
}

const db::TableDef& TransferTable() {
  return *db::FindTable(db::kTransferTable);
}

const db::TableDef& ReceivedTable() {
  return *db::FindTable(db::kReceivedTable);
}

std::optional<Sending> ClaimedSending(db::Database& work, int16_t oper) {
  db::QueryRecordset claimed(work, "SELECT * FROM gw_invii WHERE oper = ? AND stato = ?",
                             {Value(oper), Value(std::string(kClaimed))});
  if (claimed.eof()) return std::nullopt;
  return ReadSending(claimed);
}

bool TillHolds(db::Database& till, const std::string& id) {
  if (!HasTable(till.connection(), db::kReceivedTable)) return false;
  db::QueryRecordset received(till, "SELECT invio FROM gw_ricevuti WHERE invio = ?", {Value(id)});
  return !received.eof();
}

// What a record of "movimentiT" carries beside the fields every record has
// alike.
struct Record {
  Value tiporecord;
  int16_t bns = 0;
  Value prezzo;
  Value quantita;
  Value descrizione;
  Value totrig;
  Value eanrig;
};

class TillWriter {
 public:
  TillWriter(db::Database& till, const TillTransfer& transfer, int16_t numcassa)
      : records_(till.openTable(kTillTable)),
        till_(till),
        transfer_(transfer),
        numcassa_(numcassa),
        today_(vb::DateOnly(transfer.now)),
        time_{transfer.now.serial - vb::DateOnly(transfer.now).serial},
        year_(vb::Year(transfer.now)) {}

  // Adds the record and returns its row identity.
  int64_t add(const Record& r) {
    records_.addNew();
    records_.set("codutente", Value(1));
    records_.set("tiporecord", r.tiporecord);
    records_.set("numcassa", Value(numcassa_));
    records_.set("bannoc", Value(year_));
    records_.set("bnumer", Value(transfer_.oper));
    records_.set("bns", Value(r.bns));
    records_.set("bdator", Value(today_));
    records_.set("bora", Value(time_));
    records_.set("prezzo", r.prezzo);
    records_.set("quantita", r.quantita);
    records_.set("bflag1", Value(" "));
    records_.set("bflag2", Value("S"));
    records_.set("bflag3", Value(" "));
    records_.set("operatore", Value(0));
    records_.set("descrizione", r.descrizione);
    records_.set("totrig", r.totrig);
    records_.set("eanrig", r.eanrig);
    records_.set("sconto", Value(0));
    records_.set("codrep", Value(0));
    records_.set("desrep", Value("."));
    records_.set("codofferta", Value(0));
    records_.set("desoff", Value("."));
    records_.set("tessera", Value("."));
    records_.set("progressivo", Value(transfer_.oper));
    records_.set("iva", Value("10"));
    records_.set("valorenom", r.prezzo);
    records_.set("numscoalt", Value(0));
    records_.set("nrriferimento", Value(0));
    records_.set("tipobattuta", Value("A"));
    records_.update();
    return till_.connection().lastInsertRowid();
  }

  // The receipt total on the header record this transfer wrote.
  void writeTotal(int64_t header, float total) {
    db::QueryRecordset record(till_, "SELECT * FROM movimentiT WHERE rowid = ?", {Value(header)});
    if (record.eof()) return;
    record.edit();
    record.set("totrig", Value(static_cast<double>(total)));
    record.set("prezzo", Value(static_cast<double>(total)));
    record.update();
  }

 private:
  db::TableRecordset records_;
  db::Database& till_;
  const TillTransfer& transfer_;
  int16_t numcassa_;
  DateTime today_;
  DateTime time_;
  int year_;
};

// The receipt's rows in reading order, and what the till gets of them.
struct ReceiptSums {
  int16_t bns = 0;
  float total = 0;
  std::vector<std::filesystem::path> tickets;  // the ticket files its rows name
};

std::filesystem::path TicketFileOf(db::DatabasePool& databases, const std::string& code) {
  return db::MapProgramPath(databases.dataDir(), TicketFilePath(vb::Left(code, 13)));
}

// Step 1: the receipt's rows are checked and the sending claimed (or an
// earlier claim of it taken up) in one transaction of the working database.
enum class Claim { Claimed, NoRows, Sent };

Claim ClaimSending(db::Database& work, const TillTransfer& transfer, Sending& sending) {
  db::Transaction transaction(work);
  work.ensureTable(TransferTable());
  const db::Query receipt = ReceiptRows(transfer.oper);
  db::QueryRecordset rows(work, receipt.sql, receipt.params);
  if (rows.eof()) return Claim::NoRows;
  bool some_sent = false;
  for (; !rows.eof(); rows.moveNext()) some_sent = some_sent || IsSent(rows.field("trx"));
  if (std::optional<Sending> earlier = ClaimedSending(work, transfer.oper)) {
    sending = *earlier;
    transaction.commit();
    return Claim::Claimed;
  }
  if (some_sent) return Claim::Sent;
  sending = {NewSendingId(), transfer.oper, transfer.numcassa, transfer.till, ""};
  db::TableRecordset claims = work.openTable(db::kTransferTable);
  claims.addNew();
  claims.set("invio", Value(sending.id));
  claims.set("oper", Value(transfer.oper));
  claims.set("numcassa", Value(transfer.numcassa));
  claims.set("percorsoint", Value(transfer.till));
  claims.set("stato", Value(std::string(kClaimed)));
  claims.set("biglietti", Value(""));
  claims.set("ora", Value(vb::StorageDateText(transfer.now)));
  claims.update();
  transaction.commit();
  return Claim::Claimed;
}

// A claim taken up for another till than the one it was made for, when
// that till never got it.
void MoveClaim(db::Database& work, Sending& sending, const TillTransfer& transfer) {
  db::Transaction transaction(work);
  db::QueryRecordset claim(work, "SELECT * FROM gw_invii WHERE invio = ?", {Value(sending.id)});
  if (!claim.eof()) {
    claim.edit();
    claim.set("numcassa", Value(transfer.numcassa));
    claim.set("percorsoint", Value(transfer.till));
    claim.update();
  }
  transaction.commit();
  sending.numcassa = transfer.numcassa;
  sending.till = transfer.till;
}

// Step 2: the records and the sending's identity in one transaction of the
// till's database; nothing when the till holds the identity already (an
// earlier try, or another terminal sending the same receipt).
void WriteTill(db::DatabasePool& databases, db::Database& work, db::Database& till,
               const TillTransfer& transfer, const Sending& sending) {
  db::Transaction transaction(till);
  if (!HasTable(till.connection(), kTillTable))
    db::CreateSchema(till.connection(), db::DatabaseKind::Till);
  till.ensureTable(ReceivedTable());
  if (TillHolds(till, sending.id)) return;

  TillWriter writer(till, transfer, sending.numcassa);
  const db::Query receipt = ReceiptRows(transfer.oper);
  db::QueryRecordset rows(work, receipt.sql, receipt.params);
  std::vector<std::filesystem::path> read;
  std::optional<int64_t> header;
  float total = 0;
  int16_t bns = 0;
  for (; !rows.eof(); rows.moveNext()) {
    ++bns;
    const std::string code = rows.field("eanrig").toText();
    const Value codope = rows.field("codope");
    const Value prezzo = rows.field("prezzo");
    const Value quantita = rows.field("quantita");
    const Record own{codope,
                     bns,
                     prezzo,
                     quantita,
                     rows.field("descrizione"),
                     Product(prezzo, quantita),
                     rows.field("eanrig")};

    std::optional<std::vector<TicketLine>> ticket;
    // A receipt numbered 99 or 990... has a header that is no ticket.
    const bool header_row = IsHeaderRow(codope);
    if (IsScaleTicketCode(code) && !header_row) {
      const std::filesystem::path file = TicketFileOf(databases, code);
      // A second row of the same ticket finds its file gone, as it would
      // once the first had been sent.
      if (std::find(read.begin(), read.end(), file) == read.end()) {
        ticket = ReadTicketFile(file);
        read.push_back(file);
      }
      // A file without a line that can be read sends the ticket row itself.
      if (ticket && ticket->empty()) ticket.reset();
    }
    if (!ticket) {
      const int64_t record = writer.add(own);
      if (!header && header_row) header = record;
    } else {
      for (const TicketLine& line : *ticket) {
        db::QueryRecordset article(work, "select * from codean WHERE codbil = ?",
                                   {Value(line.scale_code)});
        Record weighed = own;
        weighed.prezzo = Value(line.price);
        weighed.totrig = quantita.isNull() ? Value() : Value(line.price * vb::CDbl(quantita));
        if (!article.eof()) {
          weighed.descrizione = article.field("desart");
          weighed.eanrig = article.field("eanare");
        }
        writer.add(weighed);
      }
    }
    const Value amount = Product(prezzo, quantita);
    if (!amount.isNull()) total = static_cast<float>(total + vb::CDbl(amount));
  }
  if (header) writer.writeTotal(*header, total);

  db::TableRecordset received = till.openTable(db::kReceivedTable);
  received.addNew();
  received.set("invio", Value(sending.id));
  received.set("oper", Value(transfer.oper));
  received.set("numcassa", Value(sending.numcassa));
  received.set("ora", Value(vb::StorageDateText(transfer.now)));
  received.update();
  transaction.commit();
}

std::string JoinLines(const std::vector<std::filesystem::path>& files) {
  std::string text;
  for (const std::filesystem::path& file : files) text += file.string() + "\n";
  return text;
}

std::vector<std::filesystem::path> SplitLines(const std::string& text) {
  std::vector<std::filesystem::path> files;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) files.emplace_back(line);
  return files;
}

// Whether the till got a ticket file's lines (and so the file is done
// with): a file without a line that can be read went as its ticket row,
// and stays.
bool WentLineByLine(const std::filesystem::path& file) {
  try {
    const std::optional<std::vector<TicketLine>> ticket = ReadTicketFile(file);
    return ticket && !ticket->empty();
  } catch (const std::runtime_error&) {
    return false;
  }
}

// Step 3: the receipt's rows marked "T", the sending marked with the ticket
// files to remove, and the audit record, in one transaction of the working
// database. False when the sending was marked already (by another
// terminal, or by an earlier try whose answer was lost).
bool MarkSent(db::DatabasePool& databases, db::Database& work, const Sending& sending,
              db::AuditEntry audit, ReceiptSums& sums) {
  db::Transaction transaction(work);
  db::QueryRecordset claim(work, "SELECT * FROM gw_invii WHERE invio = ?", {Value(sending.id)});
  if (!claim.eof() && vb::Trim(claim.field("stato").toText()) == kMarked) return false;

  const db::Query receipt = ReceiptRows(sending.oper);
  db::QueryRecordset rows(work, receipt.sql, receipt.params);
  for (; !rows.eof(); rows.moveNext()) {
    ++sums.bns;
    const Value codope = rows.field("codope");
    const std::string code = rows.field("eanrig").toText();
    if (IsScaleTicketCode(code) && !IsHeaderRow(codope)) {
      const std::filesystem::path file = TicketFileOf(databases, code);
      if (std::find(sums.tickets.begin(), sums.tickets.end(), file) == sums.tickets.end() &&
          WentLineByLine(file))
        sums.tickets.push_back(file);
    }
    const Value amount = Product(rows.field("prezzo"), rows.field("quantita"));
    if (!amount.isNull()) sums.total = static_cast<float>(sums.total + vb::CDbl(amount));
    if (IsSent(rows.field("trx"))) continue;
    rows.edit();
    rows.set("trx", Value(std::string(kSent)));
    rows.update();
  }

  if (claim.eof()) {
    claim.addNew();
    claim.set("invio", Value(sending.id));
    claim.set("oper", Value(sending.oper));
    claim.set("numcassa", Value(sending.numcassa));
    claim.set("percorsoint", Value(sending.till));
  } else {
    claim.edit();
  }
  claim.set("stato", Value(std::string(kMarked)));
  claim.set("biglietti", Value(JoinLines(sums.tickets)));
  claim.update();
  audit.document = "SCONTRINO IN CASSA " + std::to_string(sending.numcassa);
  audit.number = sending.oper;
  db::RecordAudit(work, audit);
  transaction.commit();
  return true;
}

// The ticket files of a marked sending: removed, then forgotten. A file
// that cannot be removed now is tried again next time.
void RemoveTickets(db::Database& work, const std::string& id,
                   const std::vector<std::filesystem::path>& tickets) {
  bool all_gone = true;
  for (const std::filesystem::path& file : tickets) {
    std::error_code error;
    std::filesystem::remove(file, error);
    all_gone = all_gone && !error;
  }
  if (!all_gone) return;
  try {
    auto forget = work.connection().prepare("UPDATE gw_invii SET biglietti = '' WHERE invio = ?");
    forget->bind(1, Value(id));
    forget->step();
  } catch (const db::Error&) {
    // Removing a file that is gone already is harmless next time.
  }
}

// The ticket files that marked sendings of `oper` (or of every receipt,
// with no `oper`) left behind.
void RemoveLeftTickets(db::Database& work, std::optional<int16_t> oper) {
  if (!HasTable(work.connection(), db::kTransferTable)) return;
  std::vector<Sending> left;
  {
    db::QueryRecordset marked(work, "SELECT * FROM gw_invii WHERE stato = ? AND biglietti <> ''",
                              {Value(std::string(kMarked))});
    for (; !marked.eof(); marked.moveNext()) {
      Sending sending = ReadSending(marked);
      if (!oper || sending.oper == *oper) left.push_back(sending);
    }
  }
  for (const Sending& sending : left) RemoveTickets(work, sending.id, SplitLines(sending.tickets));
}

}  // namespace

TransferResult TransferReceipt(db::DatabasePool& databases, const TillTransfer& transfer) {
  TransferResult result;
  db::Database& work = databases.open(transfer.working);
  Sending sending;
  sending.numcassa = transfer.numcassa;
  bool reached = false;
  try {
    // A till that cannot be opened gets nothing, and nothing is claimed.
    databases.open(transfer.till);
    switch (ClaimSending(work, transfer, sending)) {
      case Claim::NoRows:
        return result;
      case Claim::Sent:
        RemoveLeftTickets(work, transfer.oper);
        result.outcome = TransferOutcome::AlreadySent;
        return result;
      case Claim::Claimed:
        break;
    }
    result.outcome = TransferOutcome::Sent;
    if (sending.till != transfer.till) {
      // An earlier try chose another till: if that till holds the receipt,
      // it is completed there, else it goes where the clerk sends it now.
      std::optional<bool> there;
      try {
        there = TillHolds(databases.open(sending.till), sending.id);
      } catch (const db::Error&) {
        // That till cannot be read now: it never got the receipt.
      }
      if (there.value_or(false))
        result.outcome = TransferOutcome::Completed;
      else
        MoveClaim(work, sending, transfer);
    }
    if (result.outcome == TransferOutcome::Sent)
      WriteTill(databases, work, databases.open(sending.till), transfer, sending);
    reached = true;
    ReceiptSums sums;
    if (!MarkSent(databases, work, sending, transfer.audit, sums)) {
      result.outcome = TransferOutcome::AlreadySent;
      RemoveLeftTickets(work, transfer.oper);
      return result;
    }
    RemoveTickets(work, sending.id, sums.tickets);
    result.numcassa = sending.numcassa;
    result.bns = sums.bns;
    result.total = sums.total;
    return result;
  } catch (const std::exception& error) {
    throw TransferError(error.what(), reached, sending.numcassa);
  }
}

void CompleteUnfinishedTransfers(db::DatabasePool& databases, const std::string& working,
                                 const db::AuditEntry& audit) {
  try {
    db::Database& work = databases.open(working);
    if (!HasTable(work.connection(), db::kTransferTable)) return;
    std::vector<Sending> claimed;
    {
      db::QueryRecordset claims(work, "SELECT * FROM gw_invii WHERE stato = ?",
                                {Value(std::string(kClaimed))});
      for (; !claims.eof(); claims.moveNext()) claimed.push_back(ReadSending(claims));
    }
    for (const Sending& sending : claimed) {
      try {
        if (!TillHolds(databases.open(sending.till), sending.id)) continue;
        ReceiptSums sums;
        if (MarkSent(databases, work, sending, audit, sums))
          RemoveTickets(work, sending.id, sums.tickets);
      } catch (const std::exception&) {
        // This one waits for the next time; the others go on.
      }
    }
    RemoveLeftTickets(work, std::nullopt);
  } catch (const std::exception&) {
    // Nothing is lost: every unfinished sending is there for the next time.
  }
}

void ForgetUnfinishedTransfers(db::Database& work, int16_t oper) {
  if (!HasTable(work.connection(), db::kTransferTable)) return;
  auto forget = work.connection().prepare("DELETE FROM gw_invii WHERE oper = ? AND stato = ?");
  forget->bind(1, Value(oper));
  forget->bind(2, Value(std::string(kClaimed)));
  forget->step();
}

}  // namespace gw::receipts
