// The detail of one supplier order, "plov10" ("Ordine Fornitore"): its
// lines, those still to receive first. A scan or the receive button opens
// the receiving screen "plov09" for a line; the order can also print its
// shelf labels, be deleted or closed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/db/datalink.h"
#include "core/ui/screen.h"

namespace gw::supplier {

class plov10 final : public ui::Screen {
 public:
  explicit plov10(ui::Terminal& terminal);

  ui::Label Label1;
  ui::TextBox numerow;
  ui::Label Label2;
  ui::TextBox descliw;
  ui::Label Label3;
  ui::TextBox sedew;
  ui::TextBox eanw;
  ui::Grid ord;
  ui::Button Command5, Command2, Command4, Command3, Command1;
  db::DataLink ordine, Data1, Data2;

  void Form_Load() override;

 private:
  void ord_Click();
  void eanw_KeyPress(int& key_ascii);
  // A supplier's case label scanned into eanw.
  void collo(const std::string& scanned);
  // The order's line of the article of the first of `codes` that "codean"
  // knows, into SessionContext bns; returns that code, or nullopt after
  // telling the clerk that there is none.
  std::optional<std::string> riga(const std::vector<std::string>& codes);
  void Command5_Click();
  void Command4_Click();
  void Command2_Click();
  void Command1_Click();
  void Command3_Click();

  void vedo();
  void chiaro();
  void sort1();
  void sort2();
  // Runs the order's lines query with this ORDER BY (kept in the link's
  // Caption).
  void elenca(std::string order_by);
  // The order's header on Data1; false, after telling the clerk, when it is
  // not in the archive.
  bool testata();

  // The lines query of this order: it stays with the screen, so that a sort
  // keeps its WHERE whatever the receiving screen leaves in the session.
  db::Query righe_;
};

}  // namespace gw::supplier
