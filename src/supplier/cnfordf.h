// Supplier-order confirmation "cnfordf" ("Conferma Ordine "): every working
// line of "ordine" with a quantity becomes one line of a new supplier order,
// a "testao" header and its "ordini" lines under the first free number of
// the year, counted in the series "OF"; or the lines are appended to the
// last order of the year, when it is the supplier's.
#pragma once

#include "shared/work_confirmation.h"

namespace gw::supplier {

// The "ordini" figures of a working line: its packages times the packing,
// at the article's cost.
struct SupplierOrderLine {
  int32_t articoli = 0;
  std::string unitam;
  double imballo = 0;
  double costo = 0;
  double quantita = 0;
  std::string descrizione;
  int16_t iva = 0;
  std::string desgru;
  std::string eanrig;
  double totrig = 0;
};

SupplierOrderLine BuildSupplierOrderLine(const shared::WorkingRow& row,
                                         const shared::PriceListArticle* article);

class cnfordf final : public shared::WorkConfirmation {
 public:
  explicit cnfordf(ui::Terminal& terminal);

 private:
  void numerazione() override;
  bool destinazione(db::Database& store, int32_t numero) override;
  void intestazione(db::Database& store, int32_t numero) override;
  void riga(db::Database& store, shared::WorkTables& tables, Mode mode,
            const shared::WorkingRow& row, const shared::PriceListArticle* article, int32_t numero,
            int counter) override;
};

}  // namespace gw::supplier
