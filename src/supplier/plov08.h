// The list of the supplier's orders in progress, "plov08" ("Elenco ordini
// Fornitori"): the headers of "testao" of the supplier chosen that are not
// closed, by number, searchable by supplier name and sortable; the order
// chosen opens in the detail "plov10" in place of the list.
#pragma once

#include "core/db/datalink.h"
#include "core/ui/screen.h"

namespace gw::supplier {

class plov08 final : public ui::Screen {
 public:
  explicit plov08(ui::Terminal& terminal);

  ui::Label Label1;
  ui::TextBox girow;
  ui::TextBox ricw;
  ui::TextBox totqw;
  ui::Grid ord;
  ui::Button Command5;
  ui::Button Command1;
  db::DataLink ordine;

  void Form_Load() override;

 private:
  void ricw_Change();
  void ord_Click();
  void Command5_Click();

  void vedo();
  void chiaro();
  void sort1();
  void sort2();
  // Runs a query on the orders link; with no database chosen the grid
  // stays as it is.
  void elenca(db::Query query);
};

}  // namespace gw::supplier
