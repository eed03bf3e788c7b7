// The web terminal's JSON: the front screen as the browser draws it, and the
// browser's requests checked field by field before anything is applied.
#include "web/screen_state.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>

namespace gw::web {
namespace {

using nlohmann::json;
using namespace ui;

// These names are the "kind" values the browser receives; a kind not listed here gives an empty
// string.
std::string_view KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::TextBox:
      return "textbox";
    case ControlKind::Button:
      return "button";
    case ControlKind::Label:
      return "label";
    case ControlKind::Frame:
      return "frame";
    case ControlKind::CheckBox:
      return "checkbox";
    case ControlKind::Image:
      return "image";
    case ControlKind::Grid:
      return "grid";
    case ControlKind::ProgressBar:
      return "progressbar";
    case ControlKind::DriveList:
      return "drivelist";
  }
  return "";
}

// Any alignment other than Right or Center is sent as "left".
std::string_view AlignName(Align align) {
  switch (align) {
    case Align::Right:
      return "right";
    case Align::Center:
      return "center";
    default:
      return "left";
  }
}

// Any keyboard other than Numeric or Text is sent as "scan".
std::string_view KeyboardName(Keyboard keyboard) {
  switch (keyboard) {
    case Keyboard::Numeric:
      return "numeric";
    case Keyboard::Text:
      return "text";
    default:
      return "scan";
  }
}

// A picture not listed here is sent as an empty string.
std::string_view PictureName(Picture picture) {
  switch (picture) {
    case Picture::Exit:
      return "exit";
    case Picture::Confirm:
      return "confirm";
    case Picture::Back:
      return "back";
    case Picture::View:
      return "view";
    case Picture::Print:
      return "print";
    case Picture::Delete:
      return "delete";
    case Picture::Plus:
      return "plus";
    case Picture::Minus:
      return "minus";
    case Picture::Search:
      return "search";
    case Picture::Logo:
      return "logo";
    default:
      return "";
  }
}

// --- Writing JSON -----------------------------------------------------------

// `text` as a JSON string. Texts from the databases may hold bytes that are
// not UTF-8: each such byte becomes U+FFFD rather than failing the state.
void AppendString(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < text.size();) {
    // A run of characters that go as they are, in one piece.
    size_t plain = i;
    while (plain < text.size()) {
      const auto p = static_cast<unsigned char>(text[plain]);
      // A plain run stops at a control character, a non-ASCII byte, a double quote or a backslash.
      // Only these need handling one byte at a time.
      if (p < 0x20 || p >= 0x80 || p == '"' || p == '\\') break;
      ++plain;
    }
    if (plain > i) {
      out.append(text.data() + i, plain - i);
      i = plain;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20) {
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
      }
      ++i;
      continue;
    }
    // The length of a well-formed sequence starting here, 0 when there is none.
    size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    // A sequence cut short by the end of the text counts as malformed.
    if (length > text.size() - i) length = 0;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      bool fits = (next & 0xC0) == 0x80;
      // The second byte also rules out overlong forms, surrogates and
      // code points beyond U+10FFFF.
      if (k == 1 && ((c == 0xE0 && next < 0xA0) || (c == 0xED && next > 0x9F) ||
                     (c == 0xF0 && next < 0x90) || (c == 0xF4 && next > 0x8F)))
        fits = false;
      // When any continuation byte fails, only the lead byte is replaced, and the bytes after it
      // are examined on their own. For example, E2 28 A1 gives U+FFFD, then "(", then U+FFFD.
      if (!fits) length = 0;
    }
    if (length == 0) {
      out += "\\ufffd";
      ++i;
    } else {
      // A well-formed sequence is copied byte for byte, not escaped.
      out.append(text.substr(i, length));
      i += length;
    }
  }
  out += '"';
}

std::string Quoted(std::string_view text) {
  std::string out;
  AppendString(out, text);
  return out;
}

// 24 characters hold any int64_t, including the sign, so to_chars cannot run out of room.
void AppendNumber(std::string& out, int64_t value) {
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string_view Bool(bool value) {
  return value ? "true" : "false";
}

// `color` as CssColor() writes it.
void AppendCssColor(std::string& out, Color color) {
  // Indexes 0x00-0x18 of the system colours.
  static constexpr uint32_t kSystem[] = {
      0xc8c8c8,  // scroll bar
      0x3a6ea5,  // desktop
      0x0a246a,  // active caption
      0x808080,  // inactive caption
      0xd4d0c8,  // menu
      0xffffff,  // window background
      0x000000,  // window frame
      0x000000,  // menu text
      0x000000,  // window text
      0xffffff,  // caption text
      0xc0c0c0,  // active border
      0xd4d0c8,  // inactive border
      0x808080,  // application workspace
      0x0a246a,  // highlight
      0xffffff,  // highlight text
      0xd4d0c8,  // button face
      0x808080,  // button shadow
      0x808080,  // grey text
      0x000000,  // button text
      0xd4d0c8,  // inactive caption text
      0xffffff,  // button highlight
      0x404040,  // 3-D dark shadow
      0xd4d0c8,  // 3-D light
      0x000000,  // tooltip text
      0xffffe1,  // tooltip background
  };
  uint32_t rgb;
  // With the high bit set, the low byte indexes the system table, and an index past the end falls
  // back to entry 0x0F. Otherwise the red byte is stored lowest and is swapped to the top:
  // 0x0000FF becomes 0xFF0000, "#ff0000".
  if (color & 0x80000000) {
    uint32_t index = color & 0xFF;
    rgb = index < std::size(kSystem) ? kSystem[index] : kSystem[0x0F];
  } else {
    rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  }
  static const char kHex[] = "0123456789abcdef";
  out += '#';
  // Six hex digits, high nibble first, with leading zeros kept.
  for (int shift = 20; shift >= 0; shift -= 4) out += kHex[(rgb >> shift) & 0xF];
}

// Writes the fields of one object after the end of `list`, in the order
// they are added. Keys are plain names: they need no escaping.
class Fields {
 public:
  // Fields are appended straight into list.json. After each field, end() records the text's length
  // in list.ends, which marks where that field stops.
  explicit Fields(FieldList& list) : list_(list), out_(list.json) {}
  void text(std::string_view key, std::string_view value) {
    AppendString(begin(key), value);
    end();
  }
  void number(std::string_view key, int64_t value) {
    AppendNumber(begin(key), value);
    end();
  }
  void flag(std::string_view key, bool value) { raw(key, Bool(value)); }
  void color(std::string_view key, Color value) {
    begin(key) += '"';
    AppendCssColor(out_, value);
    out_ += '"';
    end();
  }
  void raw(std::string_view key, std::string_view json) {
    begin(key) += json;
    end();
  }
  // The key, for a value that the caller appends to the returned text
  // before calling end().
  std::string& begin(std::string_view key) {
    out_ += '"';
    out_ += key;
    out_ += "\":";
    return out_;
  }
  void end() { list_.ends.push_back(static_cast<uint32_t>(out_.size())); }

 private:
  FieldList& list_;
  std::string& out_;
};

// The fields of `list` from `first` on, `count` of them, as "key":value,...
void AppendFields(std::string& out, const FieldList& list, size_t first, size_t count) {
  // Every field gets a leading comma, because the caller has always written a first member,
  // "name", before these.
  for (size_t i = first; i < first + count; ++i) {
    out += ',';
    out += list.field(i);
  }
}

// --- The screen's fields -----------------------------------------------------

void GridFields(const Grid& grid, Fields& out) {
  out.number("rows", grid.Rows());
  out.number("cols", grid.Cols());
  out.number("row", grid.Row);
  out.number("col", grid.Col);
  // One width per column, in column order.
  std::string& widths = out.begin("widths");
  widths += '[';
  for (int c = 0; c < grid.Cols(); ++c) {
    if (c) widths += ',';
    AppendNumber(widths, grid.ColWidth(c));
  }
  widths += ']';
  out.end();
  std::string& cells = out.begin("cells");
  // The cells are written row by row: a 2×3 grid gives [["a","b","c"],["d","e","f"]].
  cells += '[';
  for (int r = 0; r < grid.Rows(); ++r) {
    cells += r ? ",[" : "[";
    for (int c = 0; c < grid.Cols(); ++c) {
      if (c) cells += ',';
      AppendString(cells, grid.TextMatrix(r, c));
    }
    cells += ']';
  }
  cells += ']';
  out.end();
}

// The common fields are always written in the same order, followed by the fields of the control's
// kind. AppendChanged compares fields by position, so it relies on every control of one kind
// producing the same keys in the same order.
void ControlFields(const Control& control, Fields& out) {
  out.text("kind", KindName(control.kind()));
  out.number("left", control.Left);
  out.number("top", control.Top);
  out.number("width", control.Width);
  out.number("height", control.Height);
  out.color("back", control.BackColor);
  out.color("fore", control.ForeColor);
  std::string& font = out.begin("font");
  font += "{\"name\":";
  AppendString(font, control.font.name);
  font += ",\"size\":";
  AppendNumber(font, control.font.size);
  font += ",\"bold\":";
  font += Bool(control.font.bold);
  font += '}';
  out.end();
  out.flag("visible", control.Visible);
  out.flag("shown", control.shown());
  out.flag("enabled", control.Enabled);
  out.flag("usable", control.usable());
  // The container is the name of the enclosing control, or JSON null when the control has none.
  if (control.container())
    out.text("container", control.container()->name());
  else
    out.raw("container", "null");
  out.text("tooltip", control.ToolTipText);
  // The click and dblclick flags only tell whether a handler is attached.
  out.flag("click", static_cast<bool>(control.Click));
  out.flag("dblclick", static_cast<bool>(control.DblClick));
  // The first matching cast wins. A DriveList, which has no branch, sends only the common fields.
  if (auto* box = dynamic_cast<const TextBox*>(&control)) {
    out.text("text", box->Text());
    out.flag("locked", box->Locked);
    out.number("maxlength", box->MaxLength);
    out.text("align", AlignName(box->Alignment));
    out.text("keyboard", KeyboardName(box->keyboard));
  } else if (auto* button = dynamic_cast<const Button*>(&control)) {
    out.text("caption", button->Caption);
    out.text("picture", PictureName(button->picture));
    out.flag("cancel", button->Cancel);
  } else if (auto* label = dynamic_cast<const Label*>(&control)) {
    out.text("caption", label->Caption);
    out.text("align", AlignName(label->Alignment));
  } else if (auto* frame = dynamic_cast<const Frame*>(&control)) {
    out.text("caption", frame->Caption);
  } else if (auto* check = dynamic_cast<const CheckBox*>(&control)) {
    out.text("caption", check->Caption);
    out.number("value", check->Value());
  } else if (auto* image = dynamic_cast<const Image*>(&control)) {
    out.text("picture", PictureName(image->picture));
  } else if (auto* grid = dynamic_cast<const Grid*>(&control)) {
    GridFields(*grid, out);
  } else if (auto* bar = dynamic_cast<const ProgressBar*>(&control)) {
    out.number("min", bar->Min);
    out.number("max", bar->Max);
    out.number("value", bar->Value);
  }
}

std::string HeadFields(const Terminal* terminal, const StateInfo& info) {
  // With no terminal there is nothing to focus on, so "focus" is null.
  const Control* focused = terminal ? terminal->focused() : nullptr;
  std::string head = "\"session\":";
  AppendString(head, info.session);
  head += ",\"seq\":";
  AppendNumber(head, info.seq);
  head += ",\"ended\":";
  head += Bool(info.ended);
  head += ",\"focus\":";
  if (focused)
    AppendString(head, focused->name());
  else
    head += "null";
  head += ",\"box\":";
  // The box's id is sent with it, and ParseAnswerRequest requires that id (at least 1) in the
  // answer.
  if (info.box) {
    head += "{\"id\":";
    AppendNumber(head, info.box_id);
    head += ",\"prompt\":";
    AppendString(head, info.box->prompt);
    head += ",\"buttons\":";
    AppendNumber(head, info.box->buttons);
    head += ",\"title\":";
    AppendString(head, info.box->title);
    head += '}';
  } else {
    head += "null";
  }
  return head;
}

// The fields of the run at `first` in `fields` that differ from the same
// field of the run at `base_first` in `base`, as an object; both runs come
// from controls of the same kind, so their keys line up. False, writing
// nothing, when none differs.
bool AppendChanged(std::string& out, const FieldList& fields, size_t first, size_t count,
                   const FieldList& base, size_t base_first, size_t base_count) {
  // Fields past the end of the base run always count as changed. For example, base
  // {"left":1,"top":2} and new {"left":1,"top":5} give {"top":5}.
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    std::string_view field = fields.field(first + i);
    if (i < base_count && field == base.field(base_first + i)) continue;
    out += any ? ',' : '{';
    any = true;
    out += field;
  }
  if (any) out += '}';
  return any;
}

// --- Requests -------------------------------------------------------------

// Reads one field; false, with the reason in `error`, when it is missing
// (and required) or of another type.
bool String(const json& object, const char* key, bool required, size_t max_length, std::string& out,
            std::string& error) {
  auto it = object.find(key);
  // A missing optional field succeeds and leaves `out` untouched.
  if (it == object.end()) {
    if (required) error = std::string("missing \"") + key + "\"";
    return !required;
  }
  if (!it->is_string()) {
    error = std::string("\"") + key + "\" is not a string";
    return false;
  }
  out = it->get<std::string>();
  // The length is measured in bytes, not characters.
  if (out.size() > max_length) {
    error = std::string("\"") + key + "\" is too long";
    return false;
  }
  return true;
}

bool Integer(const json& object, const char* key, int64_t min, int64_t max, int64_t& out,
             std::string& error) {
  auto it = object.find(key);
  // Every integer is required. A float such as 3.0 is refused because it is not stored as an
  // integer.
  if (it == object.end() || !it->is_number_integer()) {
    error = std::string("\"") + key + "\" is not a whole number";
    return false;
  }
  out = it->get<int64_t>();
  if (out < min || out > max) {
    error = std::string("\"") + key + "\" is out of range";
    return false;
  }
  return true;
}

// 2^52 is within the 53 bits a JavaScript number holds exactly.
constexpr int64_t kMaxSeq = int64_t(1) << 52;  // exact in a JavaScript number

// The optional version of the state the browser holds.
bool Have(const json& object, int64_t& have, std::string& error) {
  // When "have" is absent, the call succeeds and leaves `have` untouched.
  return !object.contains("have") || Integer(object, "have", 0, kMaxSeq, have, error);
}
constexpr size_t kMaxSessionLength = 64;

std::optional<json> ParseObject(std::string_view body, std::string& error) {
  // Parsing does not throw; malformed text comes back discarded and is reported as "malformed
  // JSON".
  json value = json::parse(body, nullptr, false);
  if (value.is_discarded()) {
    error = "malformed JSON";
    return std::nullopt;
  }
  if (!value.is_object()) {
    error = "the request is not a JSON object";
    return std::nullopt;
  }
  return value;
}

bool ParseEvent(const json& item, Event& event, std::string& error) {
  if (!item.is_object()) {
    error = "an event is not an object";
    return false;
  }
  // The event fields are checked in this order: seq, type, name, the fields of the kind, then
  // texts. The first failure stops parsing with its own message.
  if (!Integer(item, "seq", 1, kMaxSeq, event.seq, error)) return false;
  std::string type;
  if (!String(item, "type", true, 16, type, error)) return false;
  static const std::pair<std::string_view, Event::Kind> kKinds[] = {
      {"click", Event::Kind::Click}, {"dblclick", Event::Kind::DblClick},
      {"focus", Event::Kind::Focus}, {"type", Event::Kind::Type},
      {"key", Event::Kind::Key},     {"escape", Event::Kind::Escape},
      {"cell", Event::Kind::Cell}};
  auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                           [&](const auto& k) { return k.first == type; });
  if (kind == std::end(kKinds)) {
    error = "unknown event type \"" + type + "\"";
    return false;
  }
  event.kind = kind->second;
  // For escape, type and key events, "name" is optional; every other kind requires it.
  bool named = event.kind != Event::Kind::Escape && event.kind != Event::Kind::Type &&
               event.kind != Event::Kind::Key;
  if (!String(item, "name", named, kMaxNameLength, event.control, error)) return false;
  switch (event.kind) {
    case Event::Kind::Type:
      if (!String(item, "text", true, kMaxTextLength, event.text, error)) return false;
      if (event.text.empty()) {
        error = "\"text\" is empty";
        return false;
      }
      break;
    case Event::Kind::Key: {
      int64_t code = 0;
      if (!Integer(item, "code", 0, 255, code, error)) return false;
      // Key events accept only these two codes; any other code in 0–255 is refused.
      if (code != 13 && code != 40) {
        error = "\"code\" is neither 13 nor 40";
        return false;
      }
      event.code = static_cast<int>(code);
      break;
    }
    case Event::Kind::Cell: {
      int64_t row = 0, col = 0;
      // Each of row and col can be at most 2^30, so both fit in an int when cast below.
      if (!Integer(item, "row", 0, 1 << 30, row, error) ||
          !Integer(item, "col", 0, 1 << 30, col, error))
        return false;
      event.row = static_cast<int>(row);
      event.col = static_cast<int>(col);
      break;
    }
    default:
      break;
  }
  auto texts = item.find("texts");
  if (texts != item.end()) {
    // "texts" must be an object of at most kMaxTextsPerEvent name-to-string pairs, with each name
    // and text within its length limit.
    if (!texts->is_object() || texts->size() > kMaxTextsPerEvent) {
      error = "\"texts\" is not an object of a few texts";
      return false;
    }
    for (const auto& [name, text] : texts->items()) {
      if (name.size() > kMaxNameLength || !text.is_string() ||
          text.get_ref<const std::string&>().size() > kMaxTextLength) {
        error = "\"texts\" holds a bad entry";
        return false;
      }
      event.texts.emplace_back(name, text.get<std::string>());
    }
  }
  return true;
}

}  // namespace

std::string CssColor(Color color) {
  std::string out;
  AppendCssColor(out, color);
  return out;
}

std::shared_ptr<const Snapshot> TakeSnapshot(const Terminal* terminal, const StateInfo& info,
                                             int64_t version) {
  auto state = std::make_shared<Snapshot>();
  state->version = version;
  state->head = HeadFields(terminal, info);
  // With no terminal, or an ended session, the snapshot holds the head only, and has_form stays
  // false.
  const Screen* front = terminal && !info.ended ? terminal->front() : nullptr;
  if (!front) return state;
  state->has_form = true;
  state->form_name = front->name();
  // `screen` holds the form name followed by each control's name, one per line. StateJson sends
  // changes only when it is unchanged, so any added, removed or reordered control forces a full
  // state.
  state->screen = front->name();
  // A screen of the usual size writes a few KB in a few hundred fields.
  state->fields.json.reserve(8192);
  state->fields.ends.reserve(32 * (front->controls().size() + 1));
  Fields fields(state->fields);
  fields.text("caption", front->Caption);
  fields.number("width", front->Width);
  fields.number("height", front->Height);
  fields.color("back", front->BackColor);
  fields.flag("fullscreen", front->fullScreen());
  // form_fields counts the five form-level fields written above; the control runs start after
  // them.
  state->form_fields = state->fields.ends.size();
  state->controls.reserve(front->controls().size());
  for (const Control* control : front->controls()) {
    state->screen += '\n';
    state->screen += control->name();
    const size_t first = state->fields.ends.size();
    ControlFields(*control, fields);
    // Each control records where its run of fields starts in the list and how many fields it has.
    state->controls.push_back({control->name(), first, state->fields.ends.size() - first});
  }
  return state;
}

std::string StateJson(const Snapshot& state, const Snapshot* base, int64_t received) {
  std::string out;
  out.reserve(base ? 512 : state.fields.json.size() + 1024);
  out += "{\"received\":";
  AppendNumber(out, received);
  out += ",\"version\":";
  AppendNumber(out, state.version);
  // Changes are sent only when both snapshots have a form with the same `screen` text. Otherwise
  // the full form (or null) is sent.
  const bool delta = base && base->has_form && state.has_form && base->screen == state.screen;
  if (delta) {
    out += ",\"base\":";
    AppendNumber(out, base->version);
  }
  out += ',';
  out += state.head;
  if (delta) {
    out += ",\"changes\":{\"form\":";
    if (!AppendChanged(out, state.fields, 0, state.form_fields, base->fields, 0, base->form_fields))
      out += "{}";
    out += ",\"controls\":{";
    bool first = true;
    for (size_t i = 0; i < state.controls.size(); ++i) {
      const Snapshot::Control& control = state.controls[i];
      // Indexing base->controls is in range because equal `screen` strings mean the same number of
      // controls, in the same order.
      const Snapshot::Control& was = base->controls[i];
      // A control with no changed field is cut back to `mark`, which also removes the comma
      // written for it.
      const size_t mark = out.size();
      if (!first) out += ',';
      AppendString(out, control.name);
      out += ':';
      if (AppendChanged(out, state.fields, control.first, control.count, base->fields, was.first,
                        was.count))
        first = false;
      else
        out.resize(mark);
    }
    // Closes the controls object, the changes object and the outer object.
    out += "}}}";
    return out;
  }
  if (!state.has_form) {
    // Without a form, the whole state is the head plus "form":null.
    out += ",\"form\":null}";
    return out;
  }
  out += ",\"form\":{\"name\":";
  AppendString(out, state.form_name);
  AppendFields(out, state.fields, 0, state.form_fields);
  out += ",\"controls\":[";
  for (size_t i = 0; i < state.controls.size(); ++i) {
    const Snapshot::Control& control = state.controls[i];
    if (i) out += ',';
    out += "{\"name\":";
    AppendString(out, control.name);
    AppendFields(out, state.fields, control.first, control.count);
    out += '}';
  }
  out += "]}}";
  return out;
}

std::optional<SessionRequest> ParseSessionRequest(std::string_view body, std::string& error) {
  auto object = ParseObject(body, error);
  if (!object) return std::nullopt;
  SessionRequest request;
  // The session is optional here, unlike in events and answer requests.
  if (!String(*object, "session", false, kMaxSessionLength, request.session, error))
    return std::nullopt;
  return request;
}

std::optional<EventsRequest> ParseEventsRequest(std::string_view body, std::string& error) {
  auto object = ParseObject(body, error);
  if (!object) return std::nullopt;
  EventsRequest request;
  if (!String(*object, "session", true, kMaxSessionLength, request.session, error))
    return std::nullopt;
  if (!Have(*object, request.have, error)) return std::nullopt;
  auto events = object->find("events");
  // "events" must be present and an array, though it may be empty.
  if (events == object->end() || !events->is_array()) {
    error = "\"events\" is not an array";
    return std::nullopt;
  }
  if (events->size() > kMaxEventsPerRequest) {
    error = "too many events";
    return std::nullopt;
  }
  for (const json& item : *events) {
    Event event;
    if (!ParseEvent(item, event, error)) return std::nullopt;
    // Sequence numbers must run on by one: 7, 8, 9 is accepted, while 7, 9 is refused. The first
    // event may carry any number from 1 up.
    if (!request.events.empty() && event.seq != request.events.back().seq + 1) {
      error = "sequence numbers do not follow each other";
      return std::nullopt;
    }
    request.events.push_back(std::move(event));
  }
  return request;
}

std::optional<AnswerRequest> ParseAnswerRequest(std::string_view body, std::string& error) {
  auto object = ParseObject(body, error);
  if (!object) return std::nullopt;
  AnswerRequest request;
  int64_t box = 0, answer = 0;
  if (!String(*object, "session", true, kMaxSessionLength, request.session, error) ||
      !Integer(*object, "box", 1, INT32_MAX, box, error) ||
      !Integer(*object, "answer", 1, 7, answer, error) || !Have(*object, request.have, error))
    return std::nullopt;
  request.box = static_cast<int>(box);
  request.answer = static_cast<int>(answer);
  return request;
}

std::string ErrorJson(std::string_view message) {
  // The message goes through the same escaping as every other string, so any text gives valid
  // JSON.
  return "{\"error\":" + Quoted(message) + "}";
}

}  // namespace gw::web
