// Returns menu "morvi01r".
#include "returns/morvi01r.h"

#include "core/ui/menu_style.h"

namespace gw::returns {
namespace {

using namespace ui;

// The title font is used by the heading band "GESTIONE RESI", and the larger button font by the
// four action buttons.
constexpr Font kTitleFont{"Arial", 10, true};
constexpr Font kButtonFont{"Arial", 14, true};

// --- Layout ---------------------------------------------------------------
// clang-format off
constexpr shared::WorkMenuLayout kLayout{
    .form = {.name = "morvi01r", .caption = "", .width = 4125, .height = 4200, .back = kMenuBack, .full_screen = false},
    .Command1 =  {.name = "Command1",  .caption = "GESTIONE RESI",      .left =    0, .top =    0, .width = 4125, .height = 495, .back = kMenuTitleBack, .font = kTitleFont},
    .Command12 = {.name = "Command12", .caption = "Inserisco Articoli", .left =  120, .top =  600, .width = 3885, .height = 735, .font = kButtonFont},
    .Command13 = {.name = "Command13", .caption = "Vedo Resi ",         .left =  120, .top = 1410, .width = 3885, .height = 735, .font = kButtonFont, .cancel = true},
    .Command2 =  {.name = "Command2",  .caption = "Confermo Resi",      .left =  120, .top = 2220, .width = 3885, .height = 735, .font = kButtonFont},
    .Command3 =  {.name = "Command3",  .caption = "Cancello Resi",      .left =  120, .top = 3030, .width = 2715, .height = 735, .font = kButtonFont},
    .Command5 =  {.name = "Command5",  .caption = "",                   .left = 2910, .top = 3030, .width = 1095, .height = 735, .back = 0x008080FF, .tooltip = "Uscita", .picture = Picture::Exit},
};
// clang-format on

constexpr shared::WorkMenuParams kParams{
    .entry_screen = "morvi02r",
    .view_screen = "morvi03r",
    .confirmation_screen = "cnfordr",
    .table = "resi",
    .question = "Attenzione  !!  Sei sicuro di voler Cancellare questi Resi ?",
    .question_title = "Cancellazione Resi",
    .document = "RIGHE RESI FORNITORE",
};

}  // namespace

// WorkMenu gets the layout and kParams. These name the entry, view and confirmation screens that
// return_screens.cpp registers, the working table "resi", the question and title shown before
// deletion, and the document text "RIGHE RESI FORNITORE".
morvi01r::morvi01r(Terminal& terminal) : WorkMenu(terminal, kLayout, kParams) {}

}  // namespace gw::returns
