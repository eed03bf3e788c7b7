// The terminal session's event loop in miniature: every user action runs
// its handlers to their end, errors become message boxes, and the focus is
// settled afterwards (a screen brought to the front gives the focus to its
// active control; a focused control that was hidden passes it on in tab
// order).
#include "core/ui/terminal.h"

#include <algorithm>
#include <iostream>

#include "core/db/audit_log.h"
#include "core/vb/gs1.h"
#include "core/vb/vb.h"

namespace gw::ui {
namespace {

// The values 13 and 8 serve both as key codes and as KeyPress characters. kInvalidCode is the
// message shown when a scanned element string does not read.
constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr std::string_view kInvalidCode = "Codice non valido";

// Decodes one UTF-8 character at the front of `text`.
std::string_view FirstCharacter(std::string_view text) {
  // Length comes from the lead byte: 0xF0 and up gives 4, 0xE0 gives 3, 0xC0 gives 2, anything
  // else gives 1. For example, "é" (C3 A9) has lead 0xC3, so its length is 2. The result is
  // clipped to text.size(), so a cut-off sequence yields only the bytes present. The text must not
  // be empty.
  size_t length = 1;
  unsigned char lead = static_cast<unsigned char>(text[0]);
  if (lead >= 0xF0)
    length = 4;
  else if (lead >= 0xE0)
    length = 3;
  else if (lead >= 0xC0)
    length = 2;
  return text.substr(0, std::min(length, text.size()));
}

int CodePoint(std::string_view ch) {
  unsigned char lead = static_cast<unsigned char>(ch[0]);
  if (ch.size() == 1) return lead;
  // The mask 0xFF >> (n+1) keeps the payload bits of an n-byte lead: 0x1F for n=2, 0x0F for n=3,
  // 0x07 for n=4. For C3 A9, 0xC3 & 0x1F = 3, and (3<<6) | 0x29 = 233.
  int value = lead & (0xFF >> (ch.size() + 1));
  for (size_t i = 1; i < ch.size(); ++i) value = (value << 6) | (ch[i] & 0x3F);
  return value;
}

// Encode reverses CodePoint. For example, 233 becomes 0xC0|3 = C3 followed by 0x80|0x29 = A9.
std::string Encode(int code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// The key code a key press of this character reports in KeyDown.
int KeyCodeOf(int code) {
  // Lower-case letters report the key code of their upper-case letter, so 'a' (97) gives 65.
  // Characters not listed report 0.
  if (code >= '0' && code <= '9') return code;
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if (code >= 'A' && code <= 'Z') return code;
  switch (code) {
    case ' ':
      return 32;
    case ',':
      return 188;
    case '-':
      return 189;
    case '.':
      return 190;
    case kBackspace:
      return 8;
    default:
      return 0;
  }
}

// Walks the controls in tab order, starting after `after` and wrapping around. With four controls
// and `after` at index 2, it visits 3, 0, 1, 2. If `after` is null or absent, the walk starts at
// 0. Each control is visited once, so `after` itself comes last. The result is nullptr when no
// control both takes focus and is usable.
Control* NextUsable(const Screen& screen, const Control* after) {
  const auto& controls = screen.controls();
  auto start = std::find(controls.begin(), controls.end(), after);
  size_t from = start == controls.end() ? 0 : size_t(start - controls.begin()) + 1;
  for (size_t i = 0; i < controls.size(); ++i) {
    Control* candidate = controls[(from + i) % controls.size()];
    if (candidate->takesFocus() && candidate->usable()) return candidate;
  }
  return nullptr;
}

}  // namespace

// Adding a name that is already registered replaces its factory.
void ScreenRegistry::add(std::string_view name, Factory factory) {
  factories_[std::string(name)] = std::move(factory);
}

const ScreenRegistry::Factory* ScreenRegistry::find(std::string_view name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : &it->second;
}

Terminal::Terminal(FrontEnd& front_end, const ScreenRegistry& registry,
                   std::filesystem::path data_dir)
    : front_end_(front_end), registry_(registry), databases_(std::move(data_dir)) {}

// The stack's raw pointers are dropped before the screens they point to are freed.
Terminal::~Terminal() {
  stack_.clear();
  loaded_.clear();
  closed_.clear();
}

Control* Terminal::focused() const {
  Screen* screen = front();
  return screen ? screen->active_ : nullptr;
}

// Unlike Screen::find, this lookup compares names exactly, including case.
Screen* Terminal::loaded(std::string_view name) const {
  for (const auto& screen : loaded_)
    if (screen->name() == name) return screen.get();
  return nullptr;
}

// Running inside run() means errors from Form_Load become message boxes and the focus settles
// afterwards. start_screen_ stays null if the registry has no such screen.
void Terminal::start(std::string_view start_screen) {
  run([&] {
    show(start_screen);
    start_screen_ = loaded(start_screen);
  });
}

void Terminal::show(std::string_view name) {
  // Once the start screen has closed, nothing more opens.
  if (ended_) return;
  if (Screen* screen = loaded(name)) {
    // A screen that is already loaded only moves to the front; its Form_Load does not run again.
    stack_.erase(std::find(stack_.begin(), stack_.end(), screen));
    stack_.push_back(screen);
    return;
  }
  const ScreenRegistry::Factory* factory = registry_.find(name);
  if (!factory) return;
  // The screen goes on the stack before Form_Load, so Form_Load already sees it as the front
  // screen. Errors from Form_Load reach the caller's run().
  loaded_.push_back((*factory)(*this));
  Screen* screen = loaded_.back().get();
  stack_.push_back(screen);
  screen->Form_Load();
}

void Terminal::unload(Screen& screen) {
  auto it = std::find_if(loaded_.begin(), loaded_.end(),
                         [&](const auto& s) { return s.get() == &screen; });
  if (it == loaded_.end()) return;
  // Form_Unload may itself unload this screen or others. The search is therefore repeated after
  // it, and the method stops if the screen is already gone.
  screen.Form_Unload();
  it = std::find_if(loaded_.begin(), loaded_.end(),
                    [&](const auto& s) { return s.get() == &screen; });
  if (it == loaded_.end()) return;
  // The screen is parked in closed_ instead of being destroyed, because the handler that called
  // Unload may belong to it and still be running. It is freed once depth_ falls back to 0.
  closed_.push_back(std::move(*it));
  loaded_.erase(it);
  stack_.erase(std::remove(stack_.begin(), stack_.end(), &screen), stack_.end());
  if (activated_ == &screen) activated_ = nullptr;
  // Closing the start screen ends the session. All other loaded screens are parked in closed_ and
  // the stack is emptied.
  if (&screen == start_screen_) {
    ended_ = true;
    stack_.clear();
    for (auto& other : loaded_) closed_.push_back(std::move(other));
    loaded_.clear();
    activated_ = nullptr;
  }
  if (depth_ == 0) closed_.clear();
}

void Terminal::setFocus(Control& control) {
  if (!control.takesFocus()) return;
  Screen& screen = control.screen();
  // If the control's screen is not the front one, or settle() has not activated it yet, the
  // control is only remembered. settle() fires its GotFocus when the screen is activated.
  if (&screen != front() || activated_ != &screen) {
    screen.active_ = &control;
    return;
  }
  if (screen.active_ == &control || !control.usable()) return;
  Control* old = screen.active_;
  screen.active_ = &control;
  if (old && old->LostFocus) old->LostFocus();
  // LostFocus may move the focus elsewhere, so GotFocus fires only if the focus is still on this
  // control.
  if (screen.active_ == &control && control.GotFocus) control.GotFocus();
}

db::AuditEntry Terminal::auditEntry(std::string_view screen, std::string_view document,
                                    int64_t number) {
  // The time is storage-format text of now(). The terminal name comes from the front end, which is
  // empty unless the front end overrides terminalName().
  return {vb::StorageDateText(now()), front_end_.terminalName(), std::string(screen),
          std::string(document), number};
}

void Terminal::audit(db::Database& db, std::string_view screen, std::string_view document,
                     int64_t number) {
  db::RecordAudit(db, auditEntry(screen, document, number));
}

int Terminal::messageBox(std::string_view prompt, int buttons, std::string_view title) {
  return front_end_.messageBox({std::string(prompt), buttons, std::string(title)});
}

// An empty handler is skipped. Abandon is rethrown so it unwinds through run(). Any other
// std::exception becomes a critical box titled "Errore", and the action then carries on, for
// example into settle().
void Terminal::fire(const std::function<void()>& event) {
  if (!event) return;
  try {
    event();
  } catch (const Abandon&) {
    throw;
  } catch (const std::exception& error) {
    front_end_.messageBox({error.what(), vbCritical, "Errore"});
  }
}

void Terminal::run(const std::function<void()>& handler) {
  // depth_ counts nested actions. Only the outermost one settles the focus. Parked screens are
  // freed when depth_ returns to 0, whether the handler returned normally or threw.
  ++depth_;
  try {
    fire(handler);
    if (depth_ == 1) settle();
  } catch (...) {
    --depth_;
    if (depth_ == 0) closed_.clear();
    throw;
  }
  --depth_;
  if (depth_ == 0) closed_.clear();
}

void Terminal::settle() {
  // Each round hands the focus on once; handlers of GotFocus may move it
  // again, so a few rounds may be needed, and a screen that keeps moving
  // it cannot hold the terminal.
  for (int round = 0; round < 16; ++round) {
    Screen* screen = front();
    if (!screen) return;
    // A screen newly brought to the front gets GotFocus on its remembered control. If that control
    // is missing or unusable, the first usable control in tab order gets it instead. No LostFocus
    // fires on the screen left behind.
    if (activated_ != screen) {
      activated_ = screen;
      Control* target = screen->active_;
      if (!target || !target->usable()) target = NextUsable(*screen, nullptr);
      screen->active_ = target;
      if (target) fire(target->GotFocus);
      continue;
    }
    Control* active = screen->active_;
    // On an already active screen, a usable focused control means the focus is settled. Otherwise
    // the focus passes to the next usable control after it: LostFocus fires on the old control,
    // then GotFocus on the new one unless LostFocus moved the focus again.
    if (active && active->usable()) return;
    Control* target = NextUsable(*screen, active);
    if (!target) return;
    screen->active_ = target;
    if (active) fire(active->LostFocus);
    if (screen->active_ == target) fire(target->GotFocus);
  }
}

void Terminal::click(Control& control) {
  run([&] {
    setFocus(control);
    // If the focus handlers hid or disabled the control, the click is dropped. A CheckBox toggles
    // before its Click handler runs, so the handler sees the new value.
    if (!control.usable()) return;
    if (auto* check = dynamic_cast<CheckBox*>(&control)) check->toggle();
    if (control.Click) control.Click();
  });
}

// Each step re-checks usable() because Click may hide or disable the control. A Button receives a
// second Click instead of DblClick; other controls receive DblClick.
void Terminal::dblClick(Control& control) {
  run([&] {
    setFocus(control);
    if (!control.usable()) return;
    if (control.Click) control.Click();
    if (!control.usable()) return;
    if (control.kind() == ControlKind::Button) {
      if (control.Click) control.Click();
    } else if (control.DblClick) {
      control.DblClick();
    }
  });
}

void Terminal::focus(Control& control) {
  run([&] { setFocus(control); });
}

void Terminal::pressCharacter(std::string_view character) {
  auto* box = dynamic_cast<TextBox*>(focused());
  if (!box || !box->usable()) return;
  int code = CodePoint(character);
  // Keys reach a field as keys (Enter, Down, Esc); a control character
  // inside typed text is no key a clerk pressed, but for the GS a scanner
  // sends between the fields of a GS1 code.
  const bool separator = code == gs1::kGroupSeparator && box->keyboard == Keyboard::Scan;
  // Control characters are dropped, except Backspace and the GS that a Scan field receives.
  if (code != kBackspace && !separator && vb::IsControlCharacter(code)) return;
  int key_code = KeyCodeOf(code);
  if (box->KeyDown) box->KeyDown(key_code, 0);
  // If KeyDown moved the focus, the character goes no further.
  if (focused() != box) return;
  int key_ascii = code;
  if (box->KeyPress) box->KeyPress(key_ascii);
  // KeyPress may set key_ascii to 0 to cancel the key, or change it. A Locked box still fires both
  // events but keeps its text.
  if (key_ascii == 0 || box->Locked || focused() != box) return;

  std::string text = box->Text();
  size_t length = vb::Len(text);
  // SelStart is clamped to [0, length] and the selection to what remains after it. With no
  // selection the character is appended at the end, whatever SelStart says. For example, with
  // "ABCD", SelStart 1 and SelLength 2, before is "A" and after is Mid(text, 4) = "D", so typing x
  // gives "AxD".
  size_t start = std::min<size_t>(std::max(box->SelStart, 0), length);
  size_t selected = box->SelLength > 0 ? std::min<size_t>(box->SelLength, length - start) : 0;
  if (selected == 0) start = length;
  std::string before = vb::Left(text, start);
  std::string after = vb::Mid(text, start + selected + 1);
  std::string updated;
  if (key_ascii == kBackspace) {
    // With a selection, Backspace removes just the selection. Without one, it removes the last
    // character of the text.
    if (selected == 0 && !before.empty()) before = vb::Left(before, vb::Len(before) - 1);
    updated = before + after;
  } else {
    updated = before + Encode(key_ascii) + after;
    // length - selected + 1 is the new length. For example, with MaxLength 13, a 14th digit typed
    // into "1234567890123" is refused unless the box takes the result as an element string.
    if (box->MaxLength > 0 && length - selected + 1 > size_t(box->MaxLength) &&
        !box->holdsElementString(updated))
      return;
  }
  box->setText(std::move(updated));
}

void Terminal::type(TextBox& box, std::string_view text) {
  run([&] {
    setFocus(box);
    while (!text.empty()) {
      // Whole UTF-8 sequences are taken off the text, so a multi-byte character reaches
      // pressCharacter in one piece.
      std::string_view character = FirstCharacter(text);
      text.remove_prefix(character.size());
      pressCharacter(character);
    }
  });
}

void Terminal::paste(TextBox& box, std::string text) {
  run([&] {
    setFocus(box);
    // The paste fires no key events and skips the MaxLength check.
    if (box.usable()) box.setText(std::move(text));
  });
}

// Enter in a scan field holding a GS1 element string: the field keeps the
// GTIN the string carries, as the store writes codes, unless it reads case
// labels whole. A string that does not read stops there.
bool Terminal::readElementString(TextBox& box) {
  // Enter goes on (true) when the box is Locked or its text is not an element string. It stops
  // only when the string does not read or carries no AI 01 or 02.
  if (box.Locked || !box.holdsElementString(box.Text())) return true;
  const std::optional<gs1::ElementString> read = gs1::Read(box.Text());
  if (!read || !read->gtin()) {
    messageBox(kInvalidCode, vbCritical, "");
    return false;
  }
  // StoreCode drops the leading 0 of a 14-digit GTIN, leaving 13 digits.
  if (!box.takes_element_strings) box.setText(gs1::StoreCode(*read->gtin()));
  return true;
}

void Terminal::pressKey(Control& control, int key_code) {
  run([&] {
    setFocus(control);
    if (!control.usable()) return;
    // A refused element string stops Enter before KeyDown runs.
    if (auto* box = dynamic_cast<TextBox*>(&control);
        box && key_code == kEnter && !readElementString(*box))
      return;
    int code = key_code;
    if (control.KeyDown) control.KeyDown(code, 0);
    // Only Enter goes past KeyDown, and only while KeyDown has left the focus on a usable control.
    // On a Button, Enter fires Click instead of KeyPress.
    if (key_code != kEnter || focused() != &control || !control.usable()) return;
    if (control.kind() == ControlKind::Button) {
      if (control.Click) control.Click();
      return;
    }
    int key_ascii = kEnter;
    if (control.KeyPress) control.KeyPress(key_ascii);
  });
}

void Terminal::escape() {
  run([&] {
    // Esc moves no focus. It only clicks the front screen's Cancel button.
    Screen* screen = front();
    Button* button = screen ? screen->cancelButton() : nullptr;
    if (button && button->usable() && button->Click) button->Click();
  });
}

void Terminal::cellClick(Grid& grid, int row, int col) {
  run([&] {
    setFocus(grid);
    if (!grid.usable()) return;
    // The clicked cell is stored in MouseRow/MouseCol and Row/Col before Click, so the handler can
    // read it.
    grid.MouseRow = row;
    grid.MouseCol = col;
    grid.Row = row;
    grid.Col = col;
    if (grid.Click) grid.Click();
  });
}

}  // namespace gw::ui
