// Order menu "morvi01".
#include "orders/morvi01.h"

#include "core/db/database.h"
#include "core/session/session_context.h"
#include "core/ui/menu_style.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"

namespace gw::orders {
namespace {

using namespace ui;

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{.name = "morvi01", .back = kMenuBack};

// clang-format off
constexpr ControlSpec kCommand1 {.name = "Command1",  .caption = "GESTIONE ORDINI",    .left =   0, .top =     0, .width = 9000, .height =  855, .back = kMenuTitleBack, .font = kMenuTitleFont};
constexpr ControlSpec kCommand12{.name = "Command12", .caption = "Inserisco Articoli", .left = 240, .top =  1200, .width = 8520, .height = 1560, .font = kMenuButtonFont};
constexpr ControlSpec kCommand13{.name = "Command13", .caption = "Vedo Ordine",        .left = 240, .top =  2940, .width = 8520, .height = 1560, .font = kMenuButtonFont, .cancel = true};
constexpr ControlSpec kCommand2 {.name = "Command2",  .caption = "Confermo Ordine",    .left = 240, .top =  4680, .width = 8520, .height = 1560, .font = kMenuButtonFont};
constexpr ControlSpec kCommand3 {.name = "Command3",  .caption = "Cancello Ordine",    .left = 240, .top =  6420, .width = 8520, .height = 1560, .font = kMenuButtonFont};
constexpr ControlSpec kCommand4 {.name = "Command4",  .caption = "Confronta PV",       .left = 240, .top =  8160, .width = 8520, .height = 1560, .font = kMenuButtonFont, .visible = false};
constexpr ControlSpec kCommand5 {.name = "Command5",  .caption = "Uscita",             .left = 240, .top = 10080, .width = 8520, .height = 1200, .font = kMenuButtonFont};
// clang-format on

constexpr const Department* kDepartments[] = {&kSala, &kMacelleria, &kOrtofrutta, &kSurgelati};

}  // namespace

// Walks the four departments in kDepartments in turn and returns the first whose tipord equals the
// given code; nullptr when none matches, and Form_Load then leaves the default caption and colours
// in place.
const Department* FindDepartment(std::string_view tipord) {
  for (const Department* department : kDepartments)
    if (department->tipord == tipord) return department;
  return nullptr;
}

morvi01::morvi01(Terminal& terminal)
    : Screen(terminal, kForm),
      Command1(*this, kCommand1),
      Command12(*this, kCommand12),
      Command13(*this, kCommand13),
      Command2(*this, kCommand2),
      Command3(*this, kCommand3),
      Command4(*this, kCommand4),
      Command5(*this, kCommand5),
      ordine(terminal.databases()) {
  // Each menu button opens its screen by name: entry "morvi02", the order view "morvi03" and the
  // confirmation "cnford"; only Command3 and Command5 act on this screen itself.
  Command12.Click = [this] { Show("morvi02"); };
  Command13.Click = [this] { Show("morvi03"); };
  Command2.Click = [this] { Show("cnford"); };
  Command3.Click = [this] { Command3_Click(); };
  Command5.Click = [this] { Unload(); };
}

void morvi01::Form_Load() {
  SessionContext& s = session();
  // Only a known department retitles the menu and colours the five action buttons; Command4,
  // hidden by its layout, and Command1 keep their layout colour.
  if (const Department* department = FindDepartment(s.tipord.str())) {
    Command1.Caption = department->title;
    for (Button* action : {&Command12, &Command13, &Command2, &Command3, &Command5})
      action->BackColor = department->color;
  }
  // The session code is cleared so that the entry screen, whose Form_Load looks up any non-blank
  // session code, opens empty rather than on an article chosen before.
  s.ean = "";
}

// "Cancello Ordine": removes every working line of the department.
void morvi01::Command3_Click() {
  // Any answer other than Yes returns before the recordset is refreshed, so nothing is removed.
  if (MsgBox("Attenzione  !!  Sei sicuro di voler Cancellare questo Ordine ?", kYesNoNoDefault,
             "Cancellazione Ordine") != vbYes)
    return;
  SessionContext& s = session();
  ordine.DatabaseName = s.pathdati;
  // The department code is bound as a parameter, so the link selects only this department's rows
  // of "ordine".
  ordine.RecordSource = {"SELECT * FROM ordine WHERE tipord = ?", {Value(s.tipord.str())}};
  ordine.Refresh();
  db::Database& store = databases().open(s.pathdati);
  // Opened on the same data path as the link; the deletions and the audit record are committed
  // together at the end.
  db::Transaction transaction(store);
  // Each row is removed in turn while the cursor moves on to the next one, until the end of the
  // selection.
  for (db::QueryRecordset& lines = ordine.Recordset(); !lines.eof(); lines.moveNext())
    lines.remove();
  // The audit record carries the screen name, the text with the trimmed department code, and the
  // session's order number.
  terminal().audit(store, name(), "CANCELLAZIONE ORDINE " + vb::Trim(s.tipord.str()), s.numero);
  transaction.commit();
}

}  // namespace gw::orders
