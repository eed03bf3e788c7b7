// Supplier-order menu "plov07".
#include "supplier/plov07.h"

#include "core/session/session_context.h"
#include "core/ui/menu_style.h"
#include "core/ui/terminal.h"

namespace gw::supplier {
namespace {

using namespace ui;

// 10-point bold for the title bar, the operator label and its box; 14-point for the two menu
// buttons.
constexpr Font kTitleFont{"Arial", 10, true};
constexpr Font kButtonFont{"Arial", 14, true};

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{.name = "plov07",
                         .caption = "",
                         .width = 4020,
                         .height = 4260,
                         .back = kMenuBack,
                         .full_screen = false};

// clang-format off
constexpr ControlSpec kCommand1 {.name = "Command1",  .caption = "ORDINI FORNITORI", .left =    0, .top =    0, .width = 4020, .height = 495, .back = kMenuTitleBack, .font = kTitleFont};
constexpr ControlSpec kLabel1   {.name = "Label1",    .caption = "Operatore",        .left =  120, .top =  660, .width = 1500, .height = 375, .back = kMenuBack, .font = kTitleFont};
// The operator box is locked and holds at most 3 digits; Form_Load clears it.
constexpr ControlSpec kOpew     {.name = "opew",      .caption = "",                 .left = 1680, .top =  600, .width =  975, .height = 495, .font = kTitleFont, .locked = true, .max_length = 3, .align = Align::Center, .keyboard = Keyboard::Numeric};
constexpr ControlSpec kCommand2 {.name = "Command2",  .caption = "Nuovo Ordine",     .left =  120, .top = 1260, .width = 3780, .height = 855, .font = kButtonFont};
constexpr ControlSpec kCommand13{.name = "Command13", .caption = "Ordini in corso",  .left =  120, .top = 2220, .width = 3780, .height = 855, .font = kButtonFont, .cancel = true};
// Exit sits at 2760 to 3900 across, under the two menu buttons, which span 120 to 3900.
constexpr ControlSpec kCommand5 {.name = "Command5",  .caption = "",                 .left = 2760, .top = 3240, .width = 1140, .height = 735, .back = 0x008080FF, .tooltip = "Uscita", .picture = Picture::Exit};
// clang-format on

}  // namespace

plov07::plov07(Terminal& terminal)
    : Screen(terminal, kForm),
      Command1(*this, kCommand1),
      Label1(*this, kLabel1),
      opew(*this, kOpew),
      Command2(*this, kCommand2),
      Command13(*this, kCommand13),
      Command5(*this, kCommand5) {
  // "Nuovo Ordine" opens the order menu morvi01f, and "Ordini in corso" opens the list plov08.
  Command2.Click = [this] { Show("morvi01f"); };
  Command13.Click = [this] { Show("plov08"); };
  Command5.Click = [this] { Command5_Click(); };
}

void plov07::Form_Load() {
  // Each time the menu loads, the operator box and the session EAN are cleared. A new order or the
  // list then starts with no EAN left from before.
  opew.setText("");
  session().ean = "";
}

// On the way out the start screen's Command2 is renamed; it keeps opening
// what it opened before.
void plov07::Command5_Click() {
  // This menu is unloaded before the start screen is opened. If openScreen finds no morvim, or
  // morvim has no Command2 button, the caption stays as it was.
  Unload();
  if (Screen* start = terminal().openScreen("morvim"))
    if (auto* labels = dynamic_cast<Button*>(start->find("Command2")))
      labels->Caption = "Ordini Fornitori";
}

}  // namespace gw::supplier
