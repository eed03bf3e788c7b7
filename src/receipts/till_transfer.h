// Sending a receipt to a till: every row of the receipt in "scontrini" of
// the working database becomes a record of "movimentiT" in the till's own
// database, a scale ticket becoming one record per article of its ticket
// file; the till-side header record gets the receipt's total and the
// receipt's rows are marked "T". The till program takes the receipt over
// from there, so the records are the whole interface with it.
//
// The records reach the till exactly once, whatever fails between the two
// files. Each sending has an identity of its own (receipt numbers are used
// again), kept in three steps:
//
//   1. the working database claims the sending ("gw_invii", stato "I");
//   2. the till's transaction stores the records together with the identity
//      ("gw_ricevuti" of the till file), unless the till holds it already;
//   3. the working database marks the receipt's rows "T", the sending "C",
//      and records the audit, in one transaction.
//
// A sending that stopped after step 2 is completed forward, never written
// again: on sending again or when the receipt screens open. Records that
// reached the till are never taken back, since the till program may have
// read them. Scale ticket files are removed after step 3 only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/db/audit_log.h"
#include "core/db/database.h"
#include "core/vb/value.h"

namespace gw::receipts {

struct TillTransfer {
  std::string working;  // program path of the working database
  std::string till;     // program path of the till's database
  int16_t numcassa = 0;
  int16_t oper = 0;  // the receipt
  DateTime now;
  // Who sends it; recorded when the receipt is marked sent, as document
  // "SCONTRINO IN CASSA n" and number `oper`.
  db::AuditEntry audit;
};

enum class TransferOutcome {
  Sent,
  Completed,    // an earlier sending had reached till `numcassa`: now marked sent
  AlreadySent,  // some row of the receipt is "T" already: nothing sent
  NoRows,       // the receipt has no row: nothing sent
};

struct TransferResult {
  TransferOutcome outcome = TransferOutcome::NoRows;
  int16_t numcassa = 0;  // the till that holds the receipt
  int16_t bns = 0;       // the last row position sent
  float total = 0;       // the receipt total, as the header record got it
};

// A sending stopped by an error (engine, ticket file). `reachedTill()`
// tells whether the till holds the records by then: sending again
// completes it without a second copy.
class TransferError : public std::runtime_error {
 public:
  TransferError(const std::string& what, bool reached_till, int16_t numcassa)
      : std::runtime_error(what), reached_till_(reached_till), numcassa_(numcassa) {}
  bool reachedTill() const { return reached_till_; }
  int16_t numcassa() const { return numcassa_; }

 private:
  bool reached_till_;
  int16_t numcassa_;
};

// Sends receipt `oper` of `working` to the till, or completes a sending of
// it that stopped half-way. A till database without "movimentiT" gets the
// table; an existing one is written as it was created. Throws TransferError.
TransferResult TransferReceipt(db::DatabasePool& databases, const TillTransfer& transfer);

// Completes forward the sendings of `working` that reached their till but
// were not marked, and removes the ticket files that completed sendings
// left. A sending whose till does not hold it stays claimed for the next
// try. Errors leave the rest for the next time and are not thrown.
// `audit` says who completes them, recorded as TillTransfer's is.
void CompleteUnfinishedTransfers(db::DatabasePool& databases, const std::string& working,
                                 const db::AuditEntry& audit);

// Drops the claims of receipt `oper`'s sendings that never completed, in the
// caller's transaction, when the receipt itself is deleted: its number may
// name another receipt next.
void ForgetUnfinishedTransfers(db::Database& work, int16_t oper);

}  // namespace gw::receipts
