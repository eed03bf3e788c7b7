// Receipt menu "sco01".
#include "receipts/sco01.h"

#include <string>

#include "core/db/database.h"
#include "core/session/session_context.h"
#include "core/ui/menu_style.h"
#include "core/ui/terminal.h"
#include "inventory/document_menu.h"
#include "receipts/receipt_rules.h"
#include "receipts/till_transfer.h"

namespace gw::receipts {
namespace {

using namespace ui;

// The look of the document menus.
using inventory::kActionBack;
using inventory::kActionFont;
using inventory::kActionHeight;
using inventory::kActionLeft;
using inventory::kActionWidth;
using inventory::kExitBack;

// The 20-point font makes the number and description fields readable at a glance.
constexpr Font kFieldFont{"Arial", 20, true};

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{
    .name = "sco01", .caption = "", .height = inventory::kDocumentMenuHeight, .back = kMenuBack};

// clang-format off
constexpr ControlSpec kCommand1 {.name = "Command1",  .caption = "GESTIONE SCONTRINI", .left =    0, .top =    0, .width = 8895, .height =  495, .back = kMenuTitleBack, .font = kMenuTitleFont};
constexpr ControlSpec kLabel1   {.name = "Label1",    .caption = "Scontrino",          .left =  120, .top =  720, .width = 1815, .height =  495, .font = kMenuTitleFont};
constexpr ControlSpec kOperw    {.name = "operw",     .caption = "",                   .left = 2040, .top =  600, .width = 1575, .height =  720, .fore = kRed, .font = kFieldFont, .align = Align::Center, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kDescliw  {.name = "descliw",   .caption = "",                   .left = 3720, .top =  600, .width = 5175, .height =  720, .fore = kRed, .font = kFieldFont, .align = Align::Center, .keyboard = Keyboard::Text};
constexpr ControlSpec kCommand12{.name = "Command12", .caption = "Inserisco Articoli", .left = kActionLeft, .top = 1560, .width = kActionWidth, .height = kActionHeight, .back = kActionBack, .font = kActionFont};
// Only this button has cancel set.
constexpr ControlSpec kCommand13{.name = "Command13", .caption = "Vedo Scontrini",     .left = kActionLeft, .top = 3360, .width = kActionWidth, .height = kActionHeight, .back = kActionBack, .font = kActionFont, .cancel = true};
constexpr ControlSpec kCommand3 {.name = "Command3",  .caption = "Elimino Scontrino",  .left = kActionLeft, .top = 5160, .width = kActionWidth, .height = kActionHeight, .back = kActionBack, .font = kActionFont};
constexpr ControlSpec kCommand5 {.name = "Command5",  .caption = "Uscita",             .left = kActionLeft, .top = 7800, .width = kActionWidth, .height = kActionHeight, .back = kExitBack,   .font = kActionFont, .picture = Picture::Exit};
// clang-format on

}  // namespace

// Command3 opens sco05 and Command5 unloads this screen. Data1 is built here but not used in this
// file.
sco01::sco01(Terminal& terminal)
    : Screen(terminal, kForm),
      Command1(*this, kCommand1),
      Label1(*this, kLabel1),
      operw(*this, kOperw),
      descliw(*this, kDescliw),
      Command12(*this, kCommand12),
      Command13(*this, kCommand13),
      Command3(*this, kCommand3),
      Command5(*this, kCommand5),
      Data1(terminal.databases()) {
  // The click handlers reset only descliw to white; operw stays yellow once it has had focus.
  operw.GotFocus = [this] { operw.BackColor = kYellow; };
  descliw.GotFocus = [this] { descliw.BackColor = kYellow; };
  Command12.Click = [this] { Command12_Click(); };
  Command13.Click = [this] { Command13_Click(); };
  Command3.Click = [this] { Show("sco05"); };
  Command5.Click = [this] { Unload(); };
}

// The next number: the highest receipt number plus 1, sent receipts
// included; 1 on an empty table.
void sco01::Form_Load() {
  SessionContext& s = session();
  s.ean = "";
  s.anno = CurrentYear();
  // Unfinished transfers are completed before the next number is read, so the proposal counts the
  // receipts they leave.
  CompleteUnfinishedTransfers(databases(), s.pathlavoro, terminal().auditEntry(name(), "", 0));
  // proposta_ keeps the proposal, and Command12 compares the typed number with it.
  proposta_ = NextReceiptNumber(databases().open(s.pathlavoro));
  operw.setText(std::to_string(proposta_));
}

// "Inserisco Articoli": a number typed over the proposal opens that receipt
// as it stands; the proposal itself is claimed with the receipt's header,
// or the next free number when another terminal has taken it meanwhile.
void sco01::Command12_Click() {
  SessionContext& s = session();
  // A number that does not read as an operator slot puts focus back on the field and opens
  // nothing.
  const std::optional<int16_t> number = inventory::OperatorSlot(operw.Text());
  if (!number) {
    operw.SetFocus();
    return;
  }
  s.dsccliente = descliw.Text();
  // proposta_ is 0 once claimed. So after proposal 42 is claimed as 43, because another terminal
  // took 42, typing 43 again opens 43 as it stands instead of claiming a new number.
  if (proposta_ != 0 && *number == proposta_) {
    const std::optional<int16_t> claimed =
        ClaimReceiptNumber(databases().open(s.pathlavoro), proposta_, s.dsccliente.str(), Today());
    // No receipt number is left, so nothing is opened.
    if (!claimed) {
      operw.SetFocus();
      return;
    }
    proposta_ = 0;
    // The field shows the number actually claimed, which may differ from the proposal.
    operw.setText(std::to_string(*claimed));
    s.oper = *claimed;
  } else {
    // A typed number other than the proposal gets no header here; sco02 opens it as it stands.
    s.oper = *number;
  }
  // descliw is reset to white before sco02 is shown.
  descliw.BackColor = kWhite;
  Show("sco02");
}

// "Vedo Scontrini".
void sco01::Command13_Click() {
  // The same reset happens on the way to the list.
  descliw.BackColor = kWhite;
  Show("sco03");
}

}  // namespace gw::receipts
