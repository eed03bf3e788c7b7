// The base of the confirmation screens: the department order's "cnford" and
// the work-line confirmations (shared/work_confirmation.h). What they share
// is the screen itself and its steps before the transfer: the year, the
// date, "Aggiunta" with the last number and "Nuovo Ordine" with the next
// one as two check boxes of which one is chosen, the date and number checks,
// the refusal of a new document without its box, and the progress bar. The
// transfer itself is each screen's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/db/datalink.h"
#include "core/ui/screen.h"

namespace gw::shared {

struct ConfirmationLayout {
  ui::FormSpec form;
  ui::ControlSpec Label1, annow, Label10, datorw, Check1, numulw, Check2, numerow, ProgressBar1;
  // A caption under Command1, seen once Command1 is hidden; none when null.
  const ui::ControlSpec* Label2 = nullptr;
  ui::ControlSpec Command1, Command2, Annulla;
};

struct ConfirmationMessages {
  std::string_view no_date;
  std::string_view no_number_new;
  std::string_view no_number_append;
  // A new document with the "new" box unchecked: lines without a header
  // are never written.
  std::string_view no_new_mode;
};

// The EAN codes of a document's lines, compared as the engine compares
// them (blind to ASCII case and trailing blanks): those it held when the
// confirmation began, and those its lines added since. Appending a line
// looks for the document's line of its code only when the document may
// hold one, so that a code new to the document costs no round trip.
class DocumentEans {
 public:
  void add(const Value& eanrig);
  bool mayHold(std::string_view eanrig) const;

 private:
  static std::string Folded(std::string_view text);
  std::unordered_set<std::string> eans_;
};

class ConfirmationScreen : public ui::Screen {
 public:
  ui::Label Label1;
  ui::TextBox annow;
  ui::Label Label10;
  ui::TextBox datorw;
  ui::CheckBox Check1;
  ui::TextBox numulw;
  ui::CheckBox Check2;
  ui::TextBox numerow;
  ui::ProgressBar ProgressBar1;
  std::optional<ui::Label> Label2;
  ui::Button Command1;
  ui::Button Command2;
  ui::Button Annulla;
  db::DataLink Data1;

 protected:
  // "Confermi Nuovo ..." (Command1) or "Aggiunge a ..." (Command2).
  enum class Mode { NewDocument, Append };

  ConfirmationScreen(ui::Terminal& terminal, const ConfirmationLayout& layout,
                     const ConfirmationMessages& messages);

  // Runs the confirmation once the checks have passed.
  virtual void confirm(Mode mode) = 0;

  // The number a box shows; an empty box gives 0.
  static int32_t NumberIn(const ui::TextBox& box);
  // The bar shown from 0, to move one step for each of `rows` working rows.
  void startProgress(int64_t rows);
  void advanceProgress();

 private:
  // Choosing one mode clears the other box without running its handler.
  void Check1_Click();
  void Check2_Click();
  void Command1_Click();
  void Command2_Click();
  // The date and number checks; false, after telling the clerk, when one fails.
  bool fieldsValid(Mode mode);

  ConfirmationMessages messages_;
  int progress_ = 0;
  int step_ = 0;
};

}  // namespace gw::shared
