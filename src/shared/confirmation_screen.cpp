// The steps the confirmation screens share.
#include "shared/confirmation_screen.h"

#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"

namespace gw::shared {
namespace {

// The bar's top is above the point where advanceProgress wraps (1100), and the steps from
// startProgress add up to about 1000, so the bar never shows as full.
constexpr double kProgressMax = 1200;

}  // namespace

// Label2 is built only when the layout gives one. Annulla closes the screen without running any
// check or transfer.
ConfirmationScreen::ConfirmationScreen(ui::Terminal& terminal, const ConfirmationLayout& layout,
                                       const ConfirmationMessages& messages)
    : Screen(terminal, layout.form),
      Label1(*this, layout.Label1),
      annow(*this, layout.annow),
      Label10(*this, layout.Label10),
      datorw(*this, layout.datorw),
      Check1(*this, layout.Check1),
      numulw(*this, layout.numulw),
      Check2(*this, layout.Check2),
      numerow(*this, layout.numerow),
      ProgressBar1(*this, layout.ProgressBar1),
      Label2(layout.Label2 ? std::optional<ui::Label>(std::in_place, *this, *layout.Label2)
                           : std::nullopt),
      Command1(*this, layout.Command1),
      Command2(*this, layout.Command2),
      Annulla(*this, layout.Annulla),
      Data1(terminal.databases()),
      messages_(messages) {
  ProgressBar1.Min = 0;
  ProgressBar1.Max = kProgressMax;
  Check1.Click = [this] { Check1_Click(); };
  Check2.Click = [this] { Check2_Click(); };
  Command1.Click = [this] { Command1_Click(); };
  Command2.Click = [this] { Command2_Click(); };
  Annulla.Click = [this] { Unload(); };
}

// Val takes the number the text starts with, so "12abc" gives 12 and an empty box gives 0; CLng
// then makes it a whole number.
int32_t ConfirmationScreen::NumberIn(const ui::TextBox& box) {
  return vb::CLng(Value(vb::Val(box.Text())));
}

// Check1 is the append choice: it takes the last number from numulw and leaves only Command2, the
// append button, in view.
void ConfirmationScreen::Check1_Click() {
  session().numero = NumberIn(numulw);
  if (Check2.Value()) Check2.toggle();
  Command1.Visible = false;
  Command2.Visible = true;
}

// Check2 is the new-document choice: it takes the proposed number from numerow and leaves only
// Command1 in view.
void ConfirmationScreen::Check2_Click() {
  session().numero = NumberIn(numerow);
  if (Check1.Value()) Check1.toggle();
  Command1.Visible = true;
  Command2.Visible = false;
}

bool ConfirmationScreen::fieldsValid(Mode mode) {
  DateTime date;
  if (datorw.Text().empty() || !vb::ParseDate(datorw.Text(), date)) {
    MsgBox(messages_.no_date);
    return false;
  }
  // The number is read from numerow for either mode; only an empty box or exactly "0" is refused.
  if (numerow.Text().empty() || numerow.Text() == "0") {
    MsgBox(mode == Mode::NewDocument ? messages_.no_number_new : messages_.no_number_append);
    return false;
  }
  return true;
}

void ConfirmationScreen::Command1_Click() {
  // The date and number are checked before the box, so a missing date is reported first.
  if (!fieldsValid(Mode::NewDocument)) return;
  if (!Check2.Value()) {
    MsgBox(messages_.no_new_mode);
    return;
  }
  confirm(Mode::NewDocument);
}

void ConfirmationScreen::Command2_Click() {
  if (!fieldsValid(Mode::Append)) return;
  confirm(Mode::Append);
}

// Example: 3 rows give a step of CInt(333.3) = 333, and the bar reads 333, 666, 999. More than
// 2000 rows give a step of 0, and the bar stays at 0.
void ConfirmationScreen::startProgress(int64_t rows) {
  progress_ = 0;
  step_ = vb::CInt(Value(1000.0 / rows));
  ProgressBar1.Value = progress_;
  ProgressBar1.Visible = true;
}

void ConfirmationScreen::advanceProgress() {
  progress_ += step_;
  // Past 1100 the total starts again from 0 instead of nearing the 1200 top, so a running total of
  // 1150 is shown as 0.
  if (progress_ > 1100) progress_ = 0;
  ProgressBar1.Value = progress_;
}

// Only trailing blanks are cut and only ASCII A to Z are lowered, so "Ab12 " and "aB12" meet,
// while leading blanks or accented letters still tell codes apart.
std::string DocumentEans::Folded(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

void DocumentEans::add(const Value& eanrig) {
  // A Null code is not recorded, so no line is taken as holding it.
  if (!eanrig.isNull()) eans_.insert(Folded(eanrig.toText()));
}

bool DocumentEans::mayHold(std::string_view eanrig) const {
  // True only for a code already seen once folded; false lets an append skip the lookup of an
  // existing line of that code.
  return eans_.count(Folded(eanrig)) > 0;
}

}  // namespace gw::shared
