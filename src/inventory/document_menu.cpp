// The shared part of the document menus.
#include "inventory/document_menu.h"

#include <string>

#include "core/db/database.h"
#include "core/db/numbering.h"
#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"

namespace gw::inventory {
namespace {

using namespace ui;

// Shown by operatorChosen whenever the operator box does not name a slot.
constexpr std::string_view kNoOperator = "Attenzione! Inserire il numero operatore 1,2,3 ecc..";

// What the clerk is told, in the words of each kind of document.
struct MenuMessages {
  const db::NumberingMessages& numbering;
  std::string_view bad_number;
  std::string_view not_confirmed;  // followed by the engine's reason
  std::string_view too_many_lines;
};

const MenuMessages kInventoryMessages{
    db::kInventoryNumbering, " Attenzione !!     Numero Inventario non corretto..... ",
    " Attenzione !!     Inventario non confermato, nessun dato è stato modificato: ",
    " Attenzione !!     Inventario non confermato: le righe supererebbero il numero 32767. "
    "Chiudere e riaprire il programma; nessun dato è stato modificato "};

const MenuMessages kStockOutMessages{
    db::kStockOutNumbering, " Attenzione !!     Numero Documento non corretto..... ",
    " Attenzione !!     Documento non confermato, nessun dato è stato modificato: ",
    " Attenzione !!     Documento non confermato: le righe supererebbero il numero 32767. "
    "Chiudere e riaprire il programma; nessun dato è stato modificato "};

// Goods received are told in the stock-out documents' words.
const MenuMessages& MessagesOf(DocumentKind kind) {
  return kind == DocumentKind::Inventory ? kInventoryMessages : kStockOutMessages;
}

}  // namespace

std::optional<int16_t> OperatorSlot(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value;
  try {
    // Text that makes Val or Round throw is refused like empty text.
    value = vb::Round(vb::Val(text));
  } catch (const vb::RuntimeError&) {
    return std::nullopt;
  }
  // The range check also refuses text Val reads as 0, and rounding can push a value out: "32767.6"
  // becomes 32768 and is refused.
  if (value < 1 || value > 32767) return std::nullopt;
  return static_cast<int16_t>(value);
}

DocumentMenu::DocumentMenu(Terminal& terminal, const FormSpec& spec, DocumentKind kind)
    : Screen(terminal, spec), inventario(terminal.databases()), kind_(kind) {}

bool DocumentMenu::operatorChosen(const TextBox& operw) {
  const std::optional<int16_t> slot = OperatorSlot(operw.Text());
  if (!slot) {
    MsgBox(kNoOperator);
    return false;
  }
  // The slot goes into the session, where confirmation and deletion build their SlotLines query
  // from it.
  session().oper = *slot;
  return true;
}

void DocumentMenu::takeNumber() {
  SessionContext& s = session();
  const db::NumberingMessages& messages = MessagesOf(kind_).numbering;
  // The number is taken from the working database for the current year; on either missing outcome
  // numbered_ keeps its old value, so a menu that never got a number refuses confirmation.
  switch (db::TakeNextNumber(databases().open(s.pathlavoro), s, CurrentYear())) {
    case db::NumberingOutcome::Taken:
      numbered_ = true;
      // A new number has not been confirmed into yet, so the next confirmation checks whether
      // another terminal used it.
      number_confirmed_ = false;
      break;
    case db::NumberingOutcome::MissingType:
      MsgBox(messages.missing_type);
      break;
    case db::NumberingOutcome::MissingCounter:
      MsgBox(messages.missing_counter);
      break;
  }
}

void DocumentMenu::deleteSlotLines() {
  SessionContext& s = session();
  // The DataLink is pointed at the slot's lines afresh, so the deletion sees the current operator
  // and working database.
  inventario.DatabaseName = s.pathlavoro;
  inventario.RecordSource = SlotLines(s.oper);
  inventario.Refresh();
  db::Database& work = databases().open(s.pathlavoro);
  db::Transaction transaction(work);
  // All rows are removed and the deletion is audited under one transaction, committed once at the
  // end.
  for (db::QueryRecordset& lines = inventario.Recordset(); !lines.eof(); lines.moveNext())
    lines.remove();
  terminal().audit(work, name(), "CANCELLAZIONE " + vb::Trim(s.tipdoc.str()), s.numero);
  transaction.commit();
}

// A number left by an earlier screen is never used: without a number of
// its own the menu refuses as for number 0. The transaction is over before
// any message is shown.
bool DocumentMenu::confirmDocument() {
  SessionContext& s = session();
  const MenuMessages& messages = MessagesOf(kind_);
  // An unnumbered menu never calls con_inv and falls through to the bad-number message.
  DocumentOutcome outcome = DocumentOutcome::BadNumber;
  if (numbered_) {
    try {
      inventario.DatabaseName = s.pathlavoro;
      inventario.RecordSource = SlotLines(s.oper);
      inventario.Refresh();
      const NumberUse use =
          number_confirmed_ ? NumberUse::ConfirmedByThisOpening : NumberUse::TakenAtOpening;
      // The audit entry carries number 0; con_inv fills in the number it actually uses.
      outcome = con_inv(databases().open(s.pathlavoro), inventario.Recordset(), s, kind_, Today(),
                        use, terminal().auditEntry(name(), vb::Trim(s.tipdoc.str()), 0));
    } catch (const std::exception& error) {
      // The engine's reason follows the menu's message; number_confirmed_ is left unchanged.
      MsgBox(std::string(messages.not_confirmed) + error.what(), vbCritical);
      return false;
    }
  }
  switch (outcome) {
    case DocumentOutcome::Confirmed:
      // Further confirmations of this opening now append to the same number instead of checking it
      // again.
      number_confirmed_ = true;
      return true;
    case DocumentOutcome::NoLines:
      // An empty slot is refused without a message.
      return false;
    case DocumentOutcome::BadNumber:
      MsgBox(messages.bad_number, vbCritical);
      return false;
    case DocumentOutcome::TooManyLines:
      MsgBox(messages.too_many_lines, vbCritical);
      return false;
  }
  // Reached only by a value outside the four enumerators.
  return false;
}

}  // namespace gw::inventory
