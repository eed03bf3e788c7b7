// Label menu "morvi07".
#include "labels/morvi07.h"

#include "core/session/session_context.h"
#include "core/ui/menu_style.h"
#include "core/ui/terminal.h"
#include "labels/label_marks.h"

namespace gw::labels {
namespace {

using namespace ui;

constexpr Color kActionBack = 0x00C0FFFF;
constexpr Color kBlue = 0x00FF0000;

// --- Layout ---------------------------------------------------------------
constexpr FormSpec kForm{.name = "morvi07", .back = kMenuBack};

// clang-format off
constexpr ControlSpec kCommand1 {.name = "Command1",  .caption = "STAMPA FRONTALINI",         .left =   0, .top =     0, .width = 9000, .height =  855, .back = kMenuTitleBack, .font = kMenuTitleFont};
constexpr ControlSpec kCommand12{.name = "Command12", .caption = "Inserisco Articoli",        .left = 240, .top =  1200, .width = 8520, .height = 1800, .back = kActionBack, .font = kMenuButtonFont};
constexpr ControlSpec kCommand13{.name = "Command13", .caption = "Vedo Articoli",             .left = 240, .top =  3240, .width = 8520, .height = 1800, .back = kActionBack, .font = kMenuButtonFont, .cancel = true};
constexpr ControlSpec kCommand2 {.name = "Command2",  .caption = "Controllo/Modifica Prezzi", .left = 240, .top =  5280, .width = 8520, .height = 1800, .back = kActionBack, .font = kMenuButtonFont};
constexpr ControlSpec kLabel1   {.name = "Label1",    .caption = "ELABORAZIONE TERMINATA",    .left = 240, .top =  7800, .width = 8520, .height =  600, .fore = kBlue, .font = kMenuButtonFont, .align = Align::Center};
constexpr ControlSpec kCommand3 {.name = "Command3",  .caption = "Annullo selezione",         .left = 240, .top =  7320, .width = 8520, .height = 1800, .back = kActionBack, .font = kMenuButtonFont};
constexpr ControlSpec kCommand5 {.name = "Command5",  .caption = "Uscita",                    .left = 240, .top = 10080, .width = 8520, .height = 1200, .font = kMenuButtonFont, .picture = Picture::Exit};
// clang-format on

}  // namespace

morvi07::morvi07(Terminal& terminal)
    : Screen(terminal, kForm),
      Command1(*this, kCommand1),
      Command12(*this, kCommand12),
      Command13(*this, kCommand13),
      Command2(*this, kCommand2),
      Label1(*this, kLabel1),
      Command3(*this, kCommand3),
      Command5(*this, kCommand5) {
  // Each of these buttons opens a screen by its registered name; "Uscita" unloads the menu.
  Command12.Click = [this] { Show("morvi08"); };
  Command13.Click = [this] { Show("morvi10"); };
  Command2.Click = [this] { Show("morvi08b"); };
  Command3.Click = [this] { Command3_Click(); };
  Command5.Click = [this] { Unload(); };
}

void morvi07::Form_Load() {
  // The session code is cleared here because morvi08 looks up any code left in the session as soon
  // as it loads.
  session().ean = "";
  // The button is shown again on each load, which covers the "ELABORAZIONE TERMINATA" message
  // until the next clear.
  Command3.Visible = true;
}

// "Annullo selezione": the selection is emptied, the labels stay requested.
void morvi07::Command3_Click() {
  // The audit entry carries 0 as its article because the clear covers the whole selection, not one
  // article.
  const db::AuditEntry audit =
      terminal().auditEntry(name(), "CANCELLAZIONE SELEZIONE ETICHETTE", 0);
  ClearSelection(databases().open(session().pathlavoro), &audit);
  // This line runs only if ClearSelection returns. If it throws, the button stays visible and the
  // message stays covered.
  Command3.Visible = false;
}

}  // namespace gw::labels
