// Sending a receipt to a till: every row of the receipt in "scontrini" of
// the working database becomes a record of "movimentiT" in the till's own
// database, a scale ticket becoming one record per article of its ticket
// file; the till-side header record gets the receipt's total and the
// receipt's rows are marked "T". The till program takes the receipt over
// from there, so the records are the whole interface with it.
//
// A transfer is all or nothing: the till's records and the marks are stored
// together, or on any error nothing changes in either database. A ticket
// file is deleted only once the till's records are stored. A receipt that
// has been sent is never sent again.
#pragma once

#include <cstdint>
#include <string>

#include "core/db/database.h"
#include "core/vb/value.h"

namespace gw::receipts {

struct TillTransfer {
  std::string working;  // program path of the working database
  std::string till;     // program path of the till's database
  int16_t numcassa = 0;
  int16_t oper = 0;  // the receipt
  DateTime now;
};

enum class TransferOutcome {
  Sent,
  AlreadySent,  // some row of the receipt is "T" already: nothing sent
  NoRows,       // the receipt has no row: nothing sent
};

struct TransferResult {
  TransferOutcome outcome = TransferOutcome::NoRows;
  int16_t bns = 0;  // the last row position sent
  float total = 0;  // the receipt total, as the header record got it
};

// Sends receipt `oper` of `working` to the till. A till database without
// "movimentiT" gets the table; an existing one is written as it was
// created. Throws (db::Error for the engine, std::runtime_error for a ticket
// file) when the receipt cannot be sent; nothing has changed then.
TransferResult TransferReceipt(db::DatabasePool& databases, const TillTransfer& transfer);

}  // namespace gw::receipts
