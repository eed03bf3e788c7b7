// Supplier menu "morvif".
#include "supplier/morvif.h"

#include "core/morvim.h"
#include "core/session/session_context.h"
#include "core/ui/menu_style.h"
#include "supplier/supplier_screens.h"

namespace gw::supplier {
namespace {

using namespace ui;

constexpr Font kTitleFont{"Arial", 10, true};
// 14-point bold for the three large menu buttons, while the 10-point kTitleFont serves the title
// bar and the supplier label.
constexpr Font kButtonFont{"Arial", 14, true};

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{.name = "morvif",
                         .caption = "",
                         .width = 4770,
                         .height = 4665,
                         .back = kMenuBack,
                         .full_screen = false};

// clang-format off
constexpr ControlSpec kCommand1 {.name = "Command1",  .caption = "GESTIONE WI-FI    2.1.2", .left =    0, .top =    0, .width = 4770, .height = 495, .back = kMenuTitleBack, .font = kTitleFont};
// Blank in the layout; Form_Load fills it with the supplier name from the session.
constexpr ControlSpec kLabel1   {.name = "Label1",    .caption = "",                        .left =    0, .top =  540, .width = 4770, .height = 375, .back = kMenuBack, .font = kTitleFont, .align = Align::Center};
constexpr ControlSpec kCommand12{.name = "Command12", .caption = "Ordine a fornitore",      .left =  120, .top = 1020, .width = 4530, .height = 855, .font = kButtonFont};
constexpr ControlSpec kCommand13{.name = "Command13", .caption = "Gestione Resi",           .left =  120, .top = 1980, .width = 4530, .height = 855, .font = kButtonFont, .cancel = true};
constexpr ControlSpec kCommand7 {.name = "Command7",  .caption = "Ricevimento merci",       .left =  120, .top = 2940, .width = 4530, .height = 855, .font = kButtonFont};
// The exit button sits in the bottom right corner, from 3480 to 4650 across, inside the form width
// of 4770.
constexpr ControlSpec kCommand5 {.name = "Command5",  .caption = "",                        .left = 3480, .top = 3900, .width = 1170, .height = 615, .back = 0x008080FF, .tooltip = "Uscita", .picture = Picture::Exit};
// clang-format on

}  // namespace

morvif::morvif(Terminal& terminal)
    : Screen(terminal, kForm),
      Command1(*this, kCommand1),
      Label1(*this, kLabel1),
      Command12(*this, kCommand12),
      Command13(*this, kCommand13),
      Command7(*this, kCommand7),
      Command5(*this, kCommand5) {
  // Each button opens its screen by name: the supplier-order menu plov07 here, the returns screen
  // morvi01r below.
  Command12.Click = [this] { Show("plov07"); };
  Command13.Click = [this] { Show("morvi01r"); };
  Command7.Click = [this] { Command7_Click(); };
  Command5.Click = [this] { Command5_Click(); };
}

void morvif::Form_Load() {
  SessionContext& s = session();
  // codutente is forced to 1 on every load of this menu, whatever an earlier screen left there.
  s.codutente = 1;
  Label1.Caption = s.desfor;
}

// "Ricevimento merci": the document menu on a goods-received document, type
// letter "C", which gives the menu its slot, title and numbering.
void morvif::Command7_Click() {
  // tipord has to be set before Show, so it is already in place when morvi01b opens.
  session().tipord = "C";
  Show("morvi01b");
}

// Back to the start screen with its store buttons, so that another store or
// supplier can be chosen.
void morvif::Command5_Click() {
  // The start screen is opened or brought back first, and its selfor0 button is made visible. If
  // OpenScreen returns no screen, this step is skipped, but the menu still unloads.
  if (morvim* start = OpenScreen<morvim>(terminal(), "morvim")) start->selfor0.Visible = true;
  Unload();
}

}  // namespace gw::supplier
