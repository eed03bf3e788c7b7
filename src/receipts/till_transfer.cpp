// Sending a receipt to a till.
#include "receipts/till_transfer.h"

#include <algorithm>
#include <filesystem>
#include <optional>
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
  TillWriter(db::Database& till, const TillTransfer& transfer)
      : records_(till.openTable(kTillTable)),
        till_(till),
        transfer_(transfer),
        today_(vb::DateOnly(transfer.now)),
        time_{transfer.now.serial - vb::DateOnly(transfer.now).serial},
        year_(vb::Year(transfer.now)) {}

  // Adds the record and returns its row identity.
  int64_t add(const Record& r) {
    records_.addNew();
    records_.set("codutente", Value(1));
    records_.set("tiporecord", r.tiporecord);
    records_.set("numcassa", Value(transfer_.numcassa));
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
  DateTime today_;
  DateTime time_;
  int year_;
};

// The till database's records of this transfer are taken out again when
// the working database could not store its marks after the till had stored
// the records.
void TakeBack(db::Database& till, const std::vector<int64_t>& records) {
  try {
    db::Transaction transaction(till);
    auto remove = till.connection().prepare("DELETE FROM movimentiT WHERE rowid = ?");
    for (int64_t record : records) {
      remove->bind(1, Value(record));
      remove->step();
      remove->reset();
    }
    transaction.commit();
  } catch (const db::Error&) {
    // The error that brought us here is the one the clerk is told.
  }
}

}  // namespace

TransferResult TransferReceipt(db::DatabasePool& databases, const TillTransfer& transfer) {
  TransferResult result;
  db::Database& work = databases.open(transfer.working);
  db::Database& till = databases.open(transfer.till);
  const bool one_file = &work == &till;

  db::Transaction work_transaction(work);
  const db::Query receipt = ReceiptRows(transfer.oper);
  db::QueryRecordset rows(work, receipt.sql, receipt.params);
  if (rows.eof()) return result;
  for (; !rows.eof(); rows.moveNext()) {
    if (IsSent(rows.field("trx"))) {
      result.outcome = TransferOutcome::AlreadySent;
      return result;
    }
  }

  std::optional<db::Transaction> till_transaction;
  if (!one_file) till_transaction.emplace(till);
  if (!HasTable(till.connection(), kTillTable))
    db::CreateSchema(till.connection(), db::DatabaseKind::Till);
  TillWriter writer(till, transfer);

  std::vector<int64_t> written;
  std::vector<std::filesystem::path> tickets;
  std::optional<int64_t> header;
  float total = 0;
  int16_t bns = 0;
  for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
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
    std::filesystem::path ticket_file;
    // A receipt numbered 99 or 990... has a header that is no ticket.
    const bool header_row = !codope.isNull() && vb::CDbl(codope) == kHeaderRow;
    if (IsScaleTicketCode(code) && !header_row) {
      ticket_file = db::MapProgramPath(databases.dataDir(), TicketFilePath(vb::Left(code, 13)));
      // A second row of the same ticket finds its file gone, as it would
      // once the first had been sent.
      if (std::find(tickets.begin(), tickets.end(), ticket_file) == tickets.end())
        ticket = ReadTicketFile(ticket_file);
      // A file without a line that can be read sends the ticket row itself
      // and stays where it is.
      if (ticket && ticket->empty()) ticket.reset();
    }
    if (!ticket) {
      const int64_t record = writer.add(own);
      written.push_back(record);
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
        written.push_back(writer.add(weighed));
      }
      tickets.push_back(ticket_file);
    }
    const Value amount = Product(prezzo, quantita);
    if (!amount.isNull()) total = static_cast<float>(total + vb::CDbl(amount));

    rows.edit();
    rows.set("trx", Value(std::string(kSent)));
    rows.update();
  }
  if (header) writer.writeTotal(*header, total);

  if (till_transaction) till_transaction->commit();
  try {
    work_transaction.commit();
  } catch (const db::Error&) {
    if (!one_file) TakeBack(till, written);
    throw;
  }

  for (const std::filesystem::path& file : tickets) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  result.outcome = TransferOutcome::Sent;
  result.bns = bns;
  result.total = total;
  return result;
}

}  // namespace gw::receipts
