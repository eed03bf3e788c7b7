// The focus highlight of the entry screens.
#include "shared/entry_screen.h"

namespace gw::shared {

void EntryScreen::highlightAmong(std::initializer_list<Resting> controls) {
  // Replaces any earlier list, so a screen calls it first and alsoHighlight adds to it afterwards.
  resting_.assign(controls);
}

void EntryScreen::alsoHighlight(Resting control) {
  resting_.push_back(control);
}

void EntryScreen::chiaro() {
  // Each control goes back to the colour it was registered with, not to the one it had before
  // being highlighted.
  for (const Resting& resting : resting_) resting.control->BackColor = resting.back;
}

void EntryScreen::evidenzia(ui::Control& control) {
  chiaro();
  control.BackColor = ui::kYellow;
}

// The handlers keep references to quanw and to the keys, so these must outlive the handlers.
void EntryScreen::wireKeypad(ui::TextBox& quanw, std::initializer_list<ui::Button*> keys,
                             ui::Button& canc) {
  for (ui::Button* key : keys)
    key->Click = [&quanw, key] { quanw.setText(quanw.Text() + key->Caption); };
  canc.Click = [&quanw] { quanw.setText(""); };
}

}  // namespace gw::shared
