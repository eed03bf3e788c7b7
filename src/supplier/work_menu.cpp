// The menus of the supplier's working lines.
#include "supplier/work_menu.h"

#include <string>

#include "core/db/database.h"
#include "core/session/session_context.h"
#include "core/ui/terminal.h"

namespace gw::supplier {

// Buttons 12, 13 and 2 open the entry, view and confirmation screens named in params_, button 3
// deletes the working lines after asking, and button 5 closes this menu; Command1 is bound to its
// layout but gets no Click handler here.
WorkMenu::WorkMenu(ui::Terminal& terminal, const WorkMenuLayout& layout,
                   const WorkMenuParams& params)
    : Screen(terminal, layout.form),
      Command1(*this, layout.Command1),
      Command12(*this, layout.Command12),
      Command13(*this, layout.Command13),
      Command2(*this, layout.Command2),
      Command3(*this, layout.Command3),
      Command5(*this, layout.Command5),
      ordine(terminal.databases()),
      params_(params) {
  Command12.Click = [this] { Show(params_.entry_screen); };
  Command13.Click = [this] { Show(params_.view_screen); };
  Command2.Click = [this] { Show(params_.confirmation_screen); };
  Command3.Click = [this] { Command3_Click(); };
  Command5.Click = [this] { Unload(); };
}

void WorkMenu::Form_Load() {
  // Each time the menu loads, the EAN kept in the session is cleared.
  session().ean = "";
}

// Every working line goes, or none does.
void WorkMenu::Command3_Click() {
  // Only an explicit yes goes on; any other answer returns before the table is opened, so nothing
  // is touched.
  if (MsgBox(params_.question, ui::kYesNoNoDefault, params_.question_title) != ui::vbYes) return;
  SessionContext& s = session();
  ordine.DatabaseName = s.pathdati;
  // Every row of params_.table is selected from the session's data path, so each line is removed,
  // not only the supplier's.
  ordine.RecordSource = {"SELECT * FROM " + std::string(params_.table), {}};
  ordine.Refresh();
  db::Database& store = databases().open(s.pathdati);
  db::Transaction transaction(store);
  for (db::QueryRecordset& lines = ordine.Recordset(); !lines.eof(); lines.moveNext())
    lines.remove();
  // The audit entry names the document type and the session's supplier code, and it is committed
  // in the same transaction as the removals.
  terminal().audit(store, name(), "CANCELLAZIONE " + std::string(params_.document), s.codfor);
  transaction.commit();
}

}  // namespace gw::supplier
