// Controls: their properties as the handlers and front ends see them.
#include "core/ui/control.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "core/db/datalink.h"
#include "core/ui/screen.h"
#include "core/ui/terminal.h"
#include "core/vb/gs1.h"
#include "core/vb/vb.h"

namespace gw::ui {
namespace {

// `text` without control characters but GS.
std::string ScannedText(std::string_view text) {
  std::string out;
  // The loop runs while start <= size, so the piece after the last GS is also cleaned, even when
  // it is empty. Each piece loses its control characters and the GS between pieces is put back.
  // For "01", GS, "\n10" the result is "01", GS, "10". For empty text, the single empty piece ends
  // the loop with an empty result.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(gs1::kGroupSeparator, start), text.size());
    out += vb::WithoutControlCharacters(text.substr(start, end - start));
    if (end < text.size()) out += gs1::kGroupSeparator;
    start = end + 1;
  }
  return out;
}

// Text boxes and grids take the window background; every other kind takes the button face.
Color DefaultBack(ControlKind kind) {
  switch (kind) {
    case ControlKind::TextBox:
    case ControlKind::Grid:
      return kWindowBackground;
    default:
      return kButtonFace;
  }
}

Color DefaultFore(ControlKind kind) {
  return kind == ControlKind::Button ? kButtonText : kWindowText;
}

std::string BoolText(bool b) {
  return b ? "True" : "False";
}

// Writes the screens' own form with eight hex digits, so kButtonFace prints as "&H8000000F&".
std::string ColorText(Color c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "&H%08X&", c);
  return buffer;
}

// Case-blind by upper-casing both sides. Every property lookup here matches names this way.
bool SameName(std::string_view a, std::string_view b) {
  return vb::UCase(a) == vb::UCase(b);
}

// "TextMatrix(1,2)" gives {1, 2}; "ColWidth(3)" gives {3}.
bool Arguments(std::string_view property, std::string_view name, std::vector<int>& out) {
  // The length test demands at least one character between the brackets. The name is matched
  // case-blind and must be followed at once by "(", and the text must end in ")".
  if (property.size() <= name.size() + 2 || !SameName(property.substr(0, name.size()), name) ||
      property[name.size()] != '(' || property.back() != ')')
    return false;
  std::string_view inside = property.substr(name.size() + 1, property.size() - name.size() - 2);
  // out is cleared first because property() reuses one vector for both TextMatrix and ColWidth.
  out.clear();
  size_t start = 0;
  while (start <= inside.size()) {
    size_t comma = inside.find(',', start);
    std::string part = vb::Trim(inside.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    // Each comma-separated piece is trimmed and must be non-empty and made only of digits and
    // minus signs. " 1 , 2 " passes, while "1," or "a" makes the whole call false.
    if (part.empty() || part.find_first_not_of("0123456789-") != std::string::npos) return false;
    out.push_back(std::stoi(part));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return true;
}

}  // namespace

Control::Control(Screen& screen, ControlKind kind, const ControlSpec& spec)
    : Visible(spec.visible),
      Enabled(spec.enabled),
      Left(spec.left),
      Top(spec.top),
      Width(spec.width),
      Height(spec.height),
      BackColor(spec.back == kDefaultColor ? DefaultBack(kind) : spec.back),
      ForeColor(spec.fore == kDefaultColor ? DefaultFore(kind) : spec.fore),
      font(spec.font),
      ToolTipText(spec.tooltip),
      screen_(screen),
      kind_(kind),
      name_(spec.name),
      container_(nullptr) {
  // The container is looked up among controls already on the screen, so its frame must come
  // earlier in the layout table. Otherwise the constructor throws, naming the screen, the control
  // and the frame.
  if (!spec.container.empty()) {
    container_ = dynamic_cast<Frame*>(screen.find(spec.container));
    if (!container_)
      throw std::logic_error("layout of " + screen.name() + ": " + name_ +
                             " is in the unknown frame " + std::string(spec.container));
  }
  // The control joins the screen only after its frame is resolved, so a throw above leaves nothing
  // registered.
  screen.add(this);
}

bool Control::shown() const {
  if (!Visible) return false;
  // Walks up the chain of frames: a hidden frame at any level hides the control.
  for (const Frame* f = container_; f; f = f->container())
    if (!f->Visible) return false;
  return true;
}

bool Control::usable() const {
  // Enabled is checked up the same chain as visibility; a disabled frame disables all it holds.
  if (!shown() || !Enabled) return false;
  for (const Frame* f = container_; f; f = f->container())
    if (!f->Enabled) return false;
  return true;
}

bool Control::takesFocus() const {
  switch (kind_) {
    case ControlKind::TextBox:
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::Grid:
      return true;
    default:
      return false;
  }
}

void Control::SetFocus() {
  screen_.terminal().setFocus(*this);
}

std::optional<std::string> Control::property(std::string_view name) const {
  // Booleans print as "True"/"False" and colours in &H form. nullopt for an unknown name lets the
  // subclasses fall back here last.
  if (SameName(name, "Visible")) return BoolText(Visible);
  if (SameName(name, "Enabled")) return BoolText(Enabled);
  if (SameName(name, "Left")) return std::to_string(Left);
  if (SameName(name, "Top")) return std::to_string(Top);
  if (SameName(name, "Width")) return std::to_string(Width);
  if (SameName(name, "Height")) return std::to_string(Height);
  if (SameName(name, "BackColor")) return ColorText(BackColor);
  if (SameName(name, "ForeColor")) return ColorText(ForeColor);
  if (SameName(name, "ToolTipText")) return ToolTipText;
  return std::nullopt;
}

// The initial text is stored as given, without setText, so Change does not run and no filtering or
// MaxLength cut applies.
TextBox::TextBox(Screen& screen, const ControlSpec& spec)
    : Control(screen, ControlKind::TextBox, spec),
      Locked(spec.locked),
      MaxLength(spec.max_length),
      Alignment(spec.align),
      keyboard(spec.keyboard),
      text_(spec.caption) {}

// A one-line field holds no control character: a NUL would cut the text
// where it reaches the engine, a line break would split a stored field.
// A scan field keeps GS, the separator of a GS1 element string, and holds
// such a string whole until its Enter reads it (it is longer than a code).
void TextBox::setText(std::string text) {
  // Only a scan field keeps GS; other fields drop every control character.
  text = keyboard == Keyboard::Scan ? ScannedText(text) : vb::WithoutControlCharacters(text);
  // The MaxLength cut is skipped for a scan field holding an element string. With MaxLength 13, a
  // plain 20-character code is cut to 13, but a longer element string stays whole for the Enter
  // handler to read.
  if (MaxLength > 0 && vb::Len(text) > size_t(MaxLength) && !holdsElementString(text))
    text = vb::Left(text, MaxLength);
  // The comparison comes after filtering and cutting, so text that ends up the same runs no Change
  // and keeps the current selection.
  if (text == text_) return;
  text_ = std::move(text);
  // A new text puts the caret at its end with nothing selected.
  SelStart = static_cast<int>(vb::Len(text_));
  SelLength = 0;
  if (Change) Change();
}

bool TextBox::holdsElementString(std::string_view text) const {
  // Always false for fields not typed with the scan keyboard, whatever the text.
  return keyboard == Keyboard::Scan && gs1::IsElementString(text);
}

void TextBox::selectAll() {
  SelStart = 0;
  SelLength = static_cast<int>(vb::Len(text_));
}

std::optional<std::string> TextBox::property(std::string_view name) const {
  if (SameName(name, "Text")) return text_;
  if (SameName(name, "Locked")) return BoolText(Locked);
  if (SameName(name, "MaxLength")) return std::to_string(MaxLength);
  if (SameName(name, "SelStart")) return std::to_string(SelStart);
  if (SameName(name, "SelLength")) return std::to_string(SelLength);
  return Control::property(name);
}

Button::Button(Screen& screen, const ControlSpec& spec)
    : Control(screen, ControlKind::Button, spec),
      Caption(spec.caption),
      picture(spec.picture),
      Cancel(spec.cancel) {}

std::optional<std::string> Button::property(std::string_view name) const {
  if (SameName(name, "Caption")) return Caption;
  if (SameName(name, "Cancel")) return BoolText(Cancel);
  return Control::property(name);
}

Label::Label(Screen& screen, const ControlSpec& spec)
    : Control(screen, ControlKind::Label, spec), Caption(spec.caption), Alignment(spec.align) {}

std::optional<std::string> Label::property(std::string_view name) const {
  if (SameName(name, "Caption")) return Caption;
  return Control::property(name);
}

Frame::Frame(Screen& screen, const ControlSpec& spec)
    : Control(screen, ControlKind::Frame, spec), Caption(spec.caption) {}

std::optional<std::string> Frame::property(std::string_view name) const {
  if (SameName(name, "Caption")) return Caption;
  return Control::property(name);
}

CheckBox::CheckBox(Screen& screen, const ControlSpec& spec)
    : Control(screen, ControlKind::CheckBox, spec), Caption(spec.caption) {}

// An unchanged value runs nothing. Any other int is stored as given and then Click runs.
void CheckBox::setValue(int value) {
  if (value == value_) return;
  value_ = value;
  if (Click) Click();
}

std::optional<std::string> CheckBox::property(std::string_view name) const {
  if (SameName(name, "Caption")) return Caption;
  if (SameName(name, "Value")) return std::to_string(value_);
  return Control::property(name);
}

Image::Image(Screen& screen, const ControlSpec& spec)
    : Control(screen, ControlKind::Image, spec), picture(spec.picture) {}

ProgressBar::ProgressBar(Screen& screen, const ControlSpec& spec)
    : Control(screen, ControlKind::ProgressBar, spec) {}

std::optional<std::string> ProgressBar::property(std::string_view name) const {
  if (SameName(name, "Value")) return vb::NumberText(Value);
  if (SameName(name, "Min")) return vb::NumberText(Min);
  if (SameName(name, "Max")) return vb::NumberText(Max);
  return Control::property(name);
}

DriveList::DriveList(Screen& screen, const ControlSpec& spec)
    : Control(screen, ControlKind::DriveList, spec) {}

std::string DriveList::Drive() const {
  return screen().terminal().drive();
}

// Starts as a 2 by 2 grid of empty cells with default widths, matching cols_ = 2.
Grid::Grid(Screen& screen, const ControlSpec& spec)
    : Control(screen, ControlKind::Grid, spec),
      cells_(2, std::vector<std::string>(2)),
      widths_(2, kDefaultColWidth) {}

void Grid::bind(db::DataLink& link) {
  // The callback holds the grid and the link by reference, so both must outlive every refresh the
  // link can still run.
  link.onRefresh([this, &link] { fill(link); });
}

// A refresh that lists the same fields keeps the widths the screen laid
// out: a header sort does not lay the grid out again, and its hidden
// column stays hidden. Other fields start from the default width.
void Grid::fill(db::DataLink& link) {
  db::QueryRecordset& rs = link.Recordset();
  std::vector<std::string> fields;
  for (int c = 0; c < rs.fieldCount(); ++c) fields.push_back(rs.fieldName(c));
  // Widths are kept only when the field names match in order and cols_ is still one more than
  // their count. If a handler has called setCols(4) on a two-field grid, the next fill lays out
  // default widths again.
  const bool same_fields = fields == fields_ && cols_ == static_cast<int>(fields_.size()) + 1;
  fields_ = std::move(fields);
  cols_ = rs.fieldCount() + 1;
  // Cells are rebuilt from the header alone; column 0 of the header stays empty.
  cells_.assign(1, std::vector<std::string>(cols_));
  for (int c = 1; c < cols_; ++c) cells_[0][c] = fields_[c - 1];
  if (!rs.eof()) {
    for (; !rs.eof(); rs.moveNext()) {
      std::vector<std::string> row(cols_);
      for (int c = 1; c < cols_; ++c) row[c] = rs.field(c - 1).toText();
      cells_.push_back(std::move(row));
    }
    // After reading every row the recordset goes back to its first row for the link's other
    // readers. An empty recordset is not moved.
    rs.moveFirst();
  }
  if (!same_fields) widths_.assign(cols_, kDefaultColWidth);
  // The current cell is the first data row and field, or the header row when there are no rows.
  Row = Rows() > 1 ? 1 : 0;
  Col = cols_ > 1 ? 1 : 0;
}

void Grid::setRows(int rows) {
  // A negative count gives zero rows. New rows get cols_ empty cells, and Row is pulled back to
  // the last row, or 0.
  cells_.resize(std::max(rows, 0), std::vector<std::string>(cols_));
  if (Row >= Rows()) Row = std::max(Rows() - 1, 0);
}

void Grid::setCols(int cols) {
  // Every row and the width list are resized together, so cells_, widths_ and cols_ stay in step.
  // New columns take the default width.
  cols_ = std::max(cols, 0);
  for (auto& row : cells_) row.resize(cols_);
  widths_.resize(cols_, kDefaultColWidth);
  if (Col >= cols_) Col = std::max(cols_ - 1, 0);
}

std::string Grid::TextMatrix(int row, int col) const {
  // Any cell outside the grid reads as empty text instead of failing.
  if (row < 0 || col < 0 || row >= Rows() || col >= cols_) return "";
  return cells_[row][col];
}

void Grid::setTextMatrix(int row, int col, std::string text) {
  if (row < 0 || col < 0 || row >= Rows() || col >= cols_) return;
  cells_[row][col] = std::move(text);
}

int Grid::ColWidth(int col) const {
  // Out of range reads the default width; setting an out-of-range width is ignored.
  return col >= 0 && col < cols_ ? widths_[col] : kDefaultColWidth;
}

void Grid::setColWidth(int col, int width) {
  if (col >= 0 && col < cols_) widths_[col] = width;
}

std::optional<std::string> Grid::property(std::string_view name) const {
  if (SameName(name, "Rows")) return std::to_string(Rows());
  if (SameName(name, "Cols")) return std::to_string(cols_);
  if (SameName(name, "Row")) return std::to_string(Row);
  if (SameName(name, "Col")) return std::to_string(Col);
  if (SameName(name, "MouseRow")) return std::to_string(MouseRow);
  if (SameName(name, "MouseCol")) return std::to_string(MouseCol);
  // Indexed names are tried after the plain ones. A wrong argument count, such as "TextMatrix(1)",
  // falls through to Control::property and yields nullopt.
  std::vector<int> args;
  if (Arguments(name, "TextMatrix", args) && args.size() == 2) return TextMatrix(args[0], args[1]);
  if (Arguments(name, "ColWidth", args) && args.size() == 1)
    return std::to_string(ColWidth(args[0]));
  return Control::property(name);
}

}  // namespace gw::ui
