// The numeric keypad of the entry screens: each key appends its caption to
// the quantity field ("," is the decimal separator) and "CANC" empties it.
#pragma once

#include <initializer_list>

#include "core/ui/control.h"

namespace gw::lookup {

inline void WireKeypad(ui::TextBox& quanw, std::initializer_list<ui::Button*> keys,
                       ui::Button& canc) {
  for (ui::Button* key : keys)
    key->Click = [&quanw, key] { quanw.setText(quanw.Text() + key->Caption); };
  canc.Click = [&quanw] { quanw.setText(""); };
}

}  // namespace gw::lookup
