// Prices, offers and margins from "listi01".
#include "lookup/price_lookup.h"

#include "core/db/recordset.h"
#include "core/vb/vb.h"
#include "lookup/article_lookup.h"

namespace gw::lookup {
namespace {

// Null is not zero here, so callers test for Null on their own, as OfferRuns does.
bool Zero(const Value& v) {
  return !v.isNull() && v.toDouble() == 0;
}

// The day is within [from, to]; false when either is not set.
bool Within(const Value& from, DateTime day, const Value& to) {
  const std::optional<int> after_start = db::CompareValues(Value(day), from);
  const std::optional<int> before_end = db::CompareValues(Value(day), to);
  // Both ends count. For example, an offer from 1 to 10 March runs on 10 March, where the second
  // comparison gives 0.
  return after_start && before_end && *after_start >= 0 && *before_end <= 0;
}

}  // namespace

bool IsVatRate(const Value& rate) {
  // A rate of 22 counts; 50 or 99 does not.
  return vb::IsNumeric(rate) && vb::CDbl(rate) < 50;
}

Value WithVat(const Value& cost, const Value& rate) {
  if (cost.isNull()) return cost;
  const double amount = cost.toDouble();
  // Only the VAT amount is rounded, not the cost. For example, cost 10 at 22 gives 10 + 2.20 =
  // 12.20.
  return Value(amount + vb::Round(amount * (vb::CDbl(rate) / 100), 2));
}

std::optional<ListPrice> FindListPrice(db::Database& db, std::string_view ean) {
  ArticleCodes codes(db);
  const std::optional<int32_t> codare = codes.articleOf(ean);
  // An article code of 0 is handled like a code that is not found.
  if (!codare || *codare == 0) return std::nullopt;
  db::TableRecordset listi01 = db.openTable("listi01");
  listi01.setIndex("primary");
  listi01.seek(Value(*codare));
  if (listi01.noMatch()) return std::nullopt;
  return ListPrice{listi01.field("przpub"), listi01.field("ivart"),  listi01.field("cofart"),
                   listi01.field("przsal"), listi01.field("cosoff"), listi01.field("data1"),
                   listi01.field("data2")};
}

bool OfferRuns(const ListPrice& price, DateTime today) {
  // A zero or Null offer price is no offer, even between its days.
  return Within(price.data1, today, price.data2) && !price.przsal.isNull() && !Zero(price.przsal);
}

PriceTexts ShowListPrice(const ListPrice& price, std::optional<DateTime> offer_day) {
  PriceTexts texts;
  texts.prezzo = vb::Format(price.przpub, kPriceFormat);
  const bool vat = IsVatRate(price.ivart);
  // When the rate is not a rate, costo stays empty.
  if (vat) texts.costo = vb::Format(WithVat(price.cofart, price.ivart), kPriceFormat);
  const bool offer =
      offer_day ? OfferRuns(price, *offer_day) : !price.przsal.isNull() && !Zero(price.przsal);
  if (offer) {
    texts.offerta = vb::Format(price.przsal, kPriceFormat);
    // While an offer runs, the offer cost with VAT replaces the regular cost.
    if (vat) texts.costo = vb::Format(WithVat(price.cosoff, price.ivart), kPriceFormat);
  }
  return texts;
}

std::string MarginPercent(double price, double cost, double base) {
  // For example, price 12, cost 9 and base 12 give (12 − 9) / 12 × 100 = 25.00.
  return vb::Format(Value((price - cost) / base * 100), kMarginFormat);
}

std::optional<std::string> MarginText(std::string_view price, std::string_view cost,
                                      std::string_view offer, const Value& przpub) {
  const double sale = Value(price).toDouble();
  const double paid = Value(cost).toDouble();
  const double offered = Value(offer).toDouble();
  // An offer text that reads as 0 falls back to przpub. The screen's price is still the one
  // compared with the cost; przpub serves only as the base.
  if (offered != 0) return MarginPercent(sale, paid, offered);
  if (!przpub.isNull() && !Zero(przpub)) return MarginPercent(sale, paid, przpub.toDouble());
  return std::nullopt;
}

std::optional<SupplierCodePrice> FindBySupplierCode(db::Database& db, int32_t codcasa) {
  db::QueryRecordset rows(db, "SELECT przpub, cosiva FROM listi01 WHERE trim(codafo) = ?",
                          {Value(vb::Format(Value(codcasa), "000000000"))});
  if (rows.eof()) return std::nullopt;
  return SupplierCodePrice{rows.field("przpub"), rows.field("cosiva")};
}

}  // namespace gw::lookup
