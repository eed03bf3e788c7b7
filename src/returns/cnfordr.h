// Return confirmation "cnfordr" ("Conferma Resi"): every working line of
// "resi" with a quantity becomes one line of a return delivery note to the
// current supplier, document type "DDTRESFOR". A new note, a "reste"
// header and its "resmo" lines under the first free number of the year,
// books what went back into the stock figures of the price list and of the
// EAN codes. While the supplier has a note of the year not yet registered,
// the lines are appended to that note instead, without touching the stock.
#pragma once

#include <optional>
#include <vector>

#include "shared/work_confirmation.h"

namespace gw::returns {

// The "resmo" figures of a working line: its packages times the packing,
// at the article's supplier cost.
struct ReturnLine {
  int32_t articoli = 0;
  std::string unitam;
  double imballo = 0;
  double costo = 0;
  double colli = 0;
  double quantita = 0;
  std::string descrizione;
  int16_t iva = 0;
  std::string desgru;
  std::string eanrig;
  double totrig = 0;
};

ReturnLine BuildReturnLine(const shared::WorkingRow& row, const shared::PriceListArticle* article);

class cnfordr final : public shared::WorkConfirmation {
 public:
  explicit cnfordr(ui::Terminal& terminal);

 private:
  void numerazione() override;
  bool pronto(Mode mode) override;
  bool destinazione(db::Database& store, int32_t numero) override;
  void intestazione(db::Database& store, int32_t numero) override;
  void readAhead(db::Database& store, Mode mode, const std::vector<Value>& eans) override;
  void riga(db::Database& store, shared::WorkTables& tables, Mode mode,
            const shared::WorkingRow& row, const shared::PriceListArticle* article, int32_t numero,
            int counter) override;
  // What went back leaves the stock of the article and of its EAN.
  void scarico(db::TableRecordset& listi01, const ReturnLine& line);

  // The EAN codes of a new note's lines, read ahead for the stock booking.
  std::optional<db::TableRecordset> codean_;
};

}  // namespace gw::returns
