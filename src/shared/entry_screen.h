// The base of the entry screens (order, inventory, receipt and work-line
// entry, the price change): the focus highlight that shows the clerk where
// the next scan or key goes. Each screen names the controls the highlight
// moves between, with the colour each has when the highlight is elsewhere;
// the procedures keep the screens' names, `chiaro` and `evidenzia`. The
// screens with a keypad on the screen wire it here too. The code rules are
// in shared/code_rules.h, the variable-price lookup in
// shared/variable_price.h.
#pragma once

#include <initializer_list>
#include <vector>

#include "core/ui/screen.h"

namespace gw::shared {

class EntryScreen : public ui::Screen {
 protected:
  using ui::Screen::Screen;

  struct Resting {
    ui::Control* control;
    ui::Color back;  // its colour when not highlighted
  };
  // The controls the highlight moves between; each gets `evidenzia` on
  // GotFocus from the screen's own wiring.
  void highlightAmong(std::initializer_list<Resting> controls);
  // A further control with its resting colour (a button known later).
  void alsoHighlight(Resting control);

  // Every such control back at its resting colour.
  void chiaro();
  // chiaro, then `control` yellow.
  void evidenzia(ui::Control& control);

  // The numeric keypad: each key appends its caption to the quantity field
  // ("," is the decimal separator) and `canc` empties it.
  static void wireKeypad(ui::TextBox& quanw, std::initializer_list<ui::Button*> keys,
                         ui::Button& canc);

 private:
  std::vector<Resting> resting_;
};

}  // namespace gw::shared
