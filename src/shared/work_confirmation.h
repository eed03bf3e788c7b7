// The small confirmation screens of the supplier's working lines, "Conferma
// Ordine " (supplier orders, "testao" and "ordini") and "Conferma Resi"
// (return notes, "reste" and "resmo"): every working line with a quantity
// becomes one line of a new document, numbered with the first free number
// of the year, or of the document chosen to append to. The article of each
// line is read from the price list and stamped with this last order. Each
// screen gives its layout, its numbering at load and how it writes its
// header and lines; the check boxes, the checks, the line loop and the
// transaction are shared. A confirmation is all or nothing: it runs in one
// transaction after the checks, and an engine error leaves the supplier
// database as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/database.h"
#include "shared/confirmation_screen.h"

namespace gw::shared {

using WorkConfirmationLayout = ConfirmationLayout;

struct WorkConfirmationParams {
  std::string_view work_table;    // the working lines: "ordine", "resi"
  std::string_view header_table;  // "testao", "reste"
  std::string_view line_table;    // "ordini", "resmo"
  std::string_view no_date;
  std::string_view no_number_new;
  std::string_view no_number_append;
  std::string_view no_lines;
  // A new document with the "first free" box unchecked: lines without a
  // header are never written.
  std::string_view no_new_mode;
  // The document to append to is gone or not the supplier's.
  std::string_view no_target;
  std::string_view not_confirmed;  // followed by the engine's words
  std::string_view done_new;       // information message, or none when empty
  std::string_view done_append;
  std::string_view document;  // what the audit log calls the document
};

// The tables the line loop keeps open for the transaction: the price list
// on its "primary" index, every line's article read ahead, and the
// document's lines.
struct WorkTables {
  db::TableRecordset listi01;
  db::TableRecordset lines;
  // Appending: the codes the document's lines hold.
  DocumentEans eans;
};

// A working line as the confirmation reads it (Null as 0 or "").
struct WorkingRow {
  std::string eanrig;
  int32_t codcasa = 0;
  double colli = 0;
};

// The price-list row of a line's article.
struct PriceListArticle {
  std::string desart;
  double imbart = 0;
  double przart = 0;
  double cofart = 0;
  int16_t ivart = 0;
  std::string umart;
  std::string desgru;
};

// "Articolo non Trovato !!!!!!!" in its 35 characters.
std::string MissingArticleText();

class WorkConfirmation : public ConfirmationScreen {
 public:
  void Form_Load() override;

 protected:
  WorkConfirmation(ui::Terminal& terminal, const WorkConfirmationLayout& layout,
                   const WorkConfirmationParams& params);

  // Load, once the year is set: the numbers proposed and the mode.
  virtual void numerazione() = 0;
  // Before anything is written: false, after telling the clerk, when the
  // confirmation cannot go on.
  virtual bool pronto(Mode mode);
  // The document to append to is there, and the supplier's.
  virtual bool destinazione(db::Database& store, int32_t numero) = 0;
  // The header of a new document with its number, and its counter.
  virtual void intestazione(db::Database& store, int32_t numero) = 0;
  // Inside the transaction, before the first line: what the lines will
  // look up besides their articles, read ahead (the EAN codes of the rows
  // with a quantity, in order).
  virtual void readAhead(db::Database& store, Mode mode, const std::vector<Value>& eans);
  // The line of a working row with a quantity; `article` is null when the
  // price list has no such article.
  virtual void riga(db::Database& store, WorkTables& tables, Mode mode, const WorkingRow& row,
                    const PriceListArticle* article, int32_t numero, int counter) = 0;

 private:
  enum class Outcome { Confirmed, NoLines, NoTarget };

  void confirm(Mode mode) override;
  Outcome transfer(Mode mode, int32_t& numero);

  WorkConfirmationParams params_;
};

}  // namespace gw::shared
