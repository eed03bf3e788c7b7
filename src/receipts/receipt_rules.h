// Rules of the receipts that need no screen: the codes that carry their own
// price, what a typed quantity may be, and the receipt's rows in the work
// table "scontrini" of the working database. A receipt is the set of rows
// with one number in `oper`: a header row (codope 13) written when the
// receipt is first opened, and one line row (codope 2) per code; `trx` is
// "P" while the receipt waits for a till and "T" once it has been sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/audit_log.h"
#include "core/db/database.h"
#include "core/db/datalink.h"
#include "core/vb/value.h"

namespace gw::receipts {

inline constexpr int16_t kHeaderRow = 13;
inline constexpr int16_t kLineRow = 2;
inline constexpr std::string_view kWaiting = "P";
inline constexpr std::string_view kSent = "T";

// A scale ticket: a code beginning with "99".
bool IsScaleTicketCode(std::string_view code);

// A code that carries its price: 13 characters (blanks trimmed) beginning
// with "2" (an in-store label of weighed or priced goods) or with "99" (a
// scale ticket).
bool IsPricedCode(std::string_view code);

// The price such a code carries: characters 8 to 12 in cents; 0 when they
// are not all digits.
double CodePrice(std::string_view code);

// The rows of "codean" whose first names the article a priced code is sold
// under: for a "2" code the rows whose first seven characters are the
// code's; for every "99" code the article registered under the prefix
// 990000000000. REQUIRES: IsPricedCode(code).
db::Query PricedCodeRows(std::string_view code);

// A typed quantity read with the decimal comma; nullopt when the text is no
// number (letters, two commas, "nan", "inf").
std::optional<double> ReadQuantity(std::string_view text);

// Whether a line of `quantity` at `price` can be kept and sent: the till
// keeps the line's amount as a Currency, so the quantity and the amount must
// stay within its range.
bool QuantityFits(double quantity, double price);

// The rows of receipt `oper`, header and lines, in the order they were added.
db::Query ReceiptRows(int16_t oper);

// The number the menu proposes for a new receipt: the highest receipt
// number in the table plus 1, transferred receipts included; 1 when the
// table is empty.
int32_t NextReceiptNumber(db::Database& work);

// Writes the header row of receipt `oper` unless the receipt has rows
// already; true when it was written.
bool WriteReceiptHeader(db::Database& work, int16_t oper, const std::string& description,
                        DateTime today);

// Opens a new receipt under the number the menu proposed: the proposal when
// it is still free, else the next free number (another terminal took the
// proposal meanwhile), with its header row written at once so that no other
// terminal can take it. Nullopt when no receipt number is left.
std::optional<int16_t> ClaimReceiptNumber(db::Database& work, int32_t proposed,
                                          const std::string& description, DateTime today);

// Removes every row of receipt `oper`, header and lines, sent or not, all or
// none, with `audit`; `rows` is the link the rows are read through.
void DeleteReceipt(db::Database& work, db::DataLink& rows, const std::string& database,
                   int16_t oper, const db::AuditEntry& audit);

}  // namespace gw::receipts
