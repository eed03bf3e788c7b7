// Rules of the receipts.
#include "receipts/receipt_rules.h"

#include <cmath>

#include "core/vb/vb.h"
#include "receipts/till_transfer.h"

namespace gw::receipts {
namespace {

// A code counts as priced only when it is exactly 13 characters long after trimming.
constexpr size_t kPricedCodeLength = 13;
// For a "2" code, these first seven characters are what the article's codean rows share.
constexpr size_t kInStorePrefix = 7;
// Every scale ticket is sold under the article registered under this prefix.
constexpr std::string_view kScaleArticlePrefix = "990000000000";
// The largest amount a Currency holds.
constexpr double kLargestCurrency = 922337203685477.0;
// The largest value an int16_t holds, because oper is kept in one.
constexpr int32_t kLargestReceipt = 32767;

// Empty text is not a number here. So CodePrice gives 0 when the code is too short to have a
// character 8.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool IsScaleTicketCode(std::string_view code) {
  return vb::Trim(code).starts_with("99");
}

bool IsPricedCode(std::string_view code) {
  const std::string trimmed = vb::Trim(code);
  return vb::Len(trimmed) == kPricedCodeLength &&
         (trimmed.starts_with("2") || trimmed.starts_with("99"));
}

double CodePrice(std::string_view code) {
  // vb::Mid is 1-based. For "2123456012345" it takes "01234", which gives 1234 / 100 = 12.34; the
  // thirteenth character is not read.
  const std::string cents = vb::Mid(vb::Trim(code), 8, 5);
  if (!AllDigits(cents)) return 0;
  return std::stod(cents) / 100;
}

db::Query PricedCodeRows(std::string_view code) {
  const std::string trimmed = vb::Trim(code);
  // Every "99" code, whatever follows, looks up the same article rows: those whose first twelve
  // characters are kScaleArticlePrefix.
  if (IsScaleTicketCode(trimmed))
    return {"SELECT * FROM codean WHERE  mid(eanare,1,12)= ?",
            {Value(std::string(kScaleArticlePrefix))}};
  // A "2" code is matched on its first seven characters, for example "2123456012345" on "2123456".
  return {"SELECT * FROM codean WHERE  mid(eanare,1,7)= ?",
          {Value(vb::Left(trimmed, kInStorePrefix))}};
}

std::optional<double> ReadQuantity(std::string_view text) {
  double quantity = 0;
  // A NaN or infinite result is refused here even when TryCDbl accepts the text.
  if (!vb::TryCDbl(text, quantity) || !std::isfinite(quantity)) return std::nullopt;
  return quantity;
}

bool QuantityFits(double quantity, double price) {
  // Both the quantity and the amount must stay within the Currency range, and NaN fails isfinite.
  // For example, a quantity of 1e15 fails even at a price of 0.
  return std::isfinite(quantity) && std::isfinite(price) &&
         std::fabs(quantity) <= kLargestCurrency && std::fabs(quantity * price) <= kLargestCurrency;
}

db::Query ReceiptRows(int16_t oper) {
  return {"SELECT * FROM scontrini WHERE oper = ?", {Value(oper)}};
}

int32_t NextReceiptNumber(db::Database& work) {
  // max(oper) yields NULL on an empty table, which the check below turns into 1.
  auto highest = work.connection().prepare("SELECT max(oper) FROM scontrini");
  Value last;
  if (highest->step()) last = highest->column(0);
  highest->reset();
  if (last.isNull()) return 1;
  // If the highest number is 41, the proposal is 42. At 32767 the proposal is 32768, which is out
  // of range; ClaimReceiptNumber refuses it.
  return static_cast<int32_t>(vb::CDbl(last)) + 1;
}

bool WriteReceiptHeader(db::Database& work, int16_t oper, const std::string& description,
                        DateTime today) {
  // Any existing row of oper, whether header or line, stops the write, so a receipt never gets a
  // second header.
  db::QueryRecordset rows(work, ReceiptRows(oper).sql, ReceiptRows(oper).params);
  if (!rows.eof()) return false;
  db::TableRecordset table = work.openTable("scontrini");
  table.addNew();
  // A header row carries the receipt number as text in eanrig and the description in both desfor
  // and descrizione.
  table.set("eanrig", Value(std::to_string(oper)));
  table.set("oper", Value(oper));
  table.set("desfor", Value(description));
  table.set("descrizione", Value(description));
  // codope kHeaderRow marks this row as the header. It has zero quantity and price and starts as
  // waiting for a till.
  table.set("codope", Value(kHeaderRow));
  table.set("data", Value(today));
  table.set("quantita", Value(0));
  table.set("prezzo", Value(0));
  table.set("trx", Value(std::string(kWaiting)));
  table.update();
  return true;
}

std::optional<int16_t> ClaimReceiptNumber(db::Database& work, int32_t proposed,
                                          const std::string& description, DateTime today) {
  // The free-number check and the header write happen in one transaction, which is committed only
  // after the header is written.
  db::Transaction transaction(work);
  int32_t number = proposed;
  // A proposal within 1 to 32767 is kept only if no row has that number yet. A taken proposal, or
  // one out of range, gives way to the highest number plus 1.
  if (number >= 1 && number <= kLargestReceipt) {
    db::QueryRecordset rows(work, ReceiptRows(static_cast<int16_t>(number)).sql,
                            ReceiptRows(static_cast<int16_t>(number)).params);
    if (!rows.eof()) number = NextReceiptNumber(work);
  } else {
    number = NextReceiptNumber(work);
  }
  // When the table already holds 32767, the next number is past the limit. The function then
  // returns nullopt and writes no header.
  if (number < 1 || number > kLargestReceipt) return std::nullopt;
  WriteReceiptHeader(work, static_cast<int16_t>(number), description, today);
  transaction.commit();
  return static_cast<int16_t>(number);
}

void DeleteReceipt(db::Database& work, db::DataLink& rows, const std::string& database,
                   int16_t oper, const db::AuditEntry& audit) {
  // The removals, the call to ForgetUnfinishedTransfers and the audit record all share one
  // transaction, committed last.
  db::Transaction transaction(work);
  // The caller's link is re-pointed at this receipt's rows and refreshed. It keeps that source
  // after the call.
  rows.DatabaseName = database;
  rows.RecordSource = ReceiptRows(oper);
  rows.Refresh();
  // Each row is removed as the walk passes it, and the walk ends at eof.
  for (db::QueryRecordset& row = rows.Recordset(); !row.eof(); row.moveNext()) row.remove();
  ForgetUnfinishedTransfers(work, oper);
  db::RecordAudit(work, audit);
  transaction.commit();
}

}  // namespace gw::receipts
