// The small menus of the supplier's working lines, "GESTIONE ORDINE" and
// "GESTIONE RESI": enter articles, view them, confirm them into a numbered
// document, or delete every working line of the work table. Each menu gives
// its layout and what its buttons open; the handlers are shared.
#pragma once

#include <string_view>

#include "core/db/datalink.h"
#include "core/ui/screen.h"

namespace gw::shared {

struct WorkMenuLayout {
  ui::FormSpec form;
  ui::ControlSpec Command1, Command12, Command13, Command2, Command3, Command5;
};

struct WorkMenuParams {
  std::string_view entry_screen;         // "Inserisco Articoli"
  std::string_view view_screen;          // "Vedo ..."
  std::string_view confirmation_screen;  // "Confermo ..."
  std::string_view table;                // the work table "Cancello ..." empties
  std::string_view question;             // asked before emptying it
  std::string_view question_title;
  std::string_view document;  // what the audit log calls the lines emptied
};

class WorkMenu : public ui::Screen {
 public:
  WorkMenu(ui::Terminal& terminal, const WorkMenuLayout& layout, const WorkMenuParams& params);

  ui::Button Command1;
  ui::Button Command12, Command13, Command2, Command3, Command5;
  db::DataLink ordine;

  void Form_Load() override;

 private:
  void Command3_Click();

  WorkMenuParams params_;
};

}  // namespace gw::shared
