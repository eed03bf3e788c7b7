// Receipt view "sco04" and the transfer to a till.
#include "receipts/sco04.h"

#include <exception>
#include <string>
#include <vector>

#include "core/session/session_context.h"
#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "receipts/sco01.h"
#include "receipts/till_transfer.h"

namespace gw::receipts {
namespace {

using namespace ui;

// The label and grid fonts share one value; the till buttons use a 28-point face, and their
// one-digit captions sit in 2400 by 1695 boxes.
constexpr Font kLabelFont{"Arial", 12, true};
constexpr Font kBigFont{"Arial", 14, true};
constexpr Font kGridFont{"Arial", 12, true};
constexpr Font kTillFont{"Arial Black", 28, true};
constexpr Color kBlue = 0x00FF0000;

// --- Layout ---------------------------------------------------------------
// The pattern's searches and total have no part here; its "Vedo articolo"
// button is "INSERISCO ARTICOLI".
// clang-format off
constexpr lookup::ListLayout kLayout{
    .form = {.name = "sco04", .caption = "Consultazione Scontrino", .width = 15255, .height = 10950},
    .eanw =     {.name = "eanw",     .caption = "",                   .left =    0, .top =    0, .width =    0, .height =    0, .visible = false},
    .ricw =     {.name = "ricw",     .caption = "",                   .left =    0, .top =    0, .width =    0, .height =    0, .visible = false},
    .totqw =    {.name = "totqw",    .caption = "",                   .left =    0, .top =    0, .width =    0, .height =    0, .visible = false},
    .ord =      {.name = "ord",      .caption = "",                   .left =    0, .top = 1200, .width = 15135, .height = 4695, .font = kGridFont},
    .Command5 = {.name = "Command5", .caption = "INSERISCO ARTICOLI", .left =  120, .top = 6120, .width = 4815, .height = 1575, .back = 0x00FFC0C0, .font = kBigFont},
    .Command1 = {.name = "Command1", .caption = "USCITA",             .left = 10200, .top = 6120, .width = 4815, .height = 1575, .back = 0x00C0C0FF, .font = kBigFont},
};

// The two locked boxes at the top, operw and descliw, show the current receipt's number and
// description, filled by Form_Load from the session; the grid starts under them at 1200.
constexpr ControlSpec kLabel1  {.name = "Label1",   .caption = "Numero",                .left =    0, .top =    0, .width = 1335, .height =  375, .font = kLabelFont};
constexpr ControlSpec kOperw   {.name = "operw",    .caption = "",                      .left =    0, .top =  360, .width = 1335, .height =  720, .font = kBigFont, .locked = true, .align = Align::Center};
constexpr ControlSpec kLabel4  {.name = "Label4",   .caption = "Descrizione",           .left = 1440, .top =    0, .width = 3000, .height =  375, .font = kLabelFont};
constexpr ControlSpec kDescliw {.name = "descliw",  .caption = "",                      .left = 1440, .top =  360, .width = 8000, .height =  720, .font = kBigFont, .locked = true};
constexpr ControlSpec kCommand2{.name = "Command2", .caption = "CONFERMA SCONTRINO",    .left = 5160, .top = 6120, .width = 4815, .height = 1575, .back = 0x00C0E0FF, .font = kBigFont};
// Frame1 spans the full form width (15255) from top 6120, the same top as INSERISCO ARTICOLI,
// CONFERMA SCONTRINO and USCITA, so once shown it lies over that button row; it reaches down to
// 9975, inside the form's 10950.
constexpr ControlSpec kFrame1  {.name = "Frame1",   .caption = "SELEZIONE CASSA",       .left =    0, .top = 6120, .width = 15255, .height = 3855, .fore = kBlue, .font = kBigFont, .visible = false};
// The till buttons sit in the frame at lefts 240, 2760, 5280 and 7800, each 2400 wide with a 120
// gap; each wired one passes its caption's number to cassa.
constexpr ControlSpec kCommand4{.name = "Command4", .caption = "1",                     .left =  240, .top =  480, .width = 2400, .height = 1695, .font = kTillFont, .container = "Frame1"};
constexpr ControlSpec kCommand3{.name = "Command3", .caption = "2",                     .left = 2760, .top =  480, .width = 2400, .height = 1695, .font = kTillFont, .container = "Frame1"};
constexpr ControlSpec kCommand6{.name = "Command6", .caption = "3",                     .left = 5280, .top =  480, .width = 2400, .height = 1695, .font = kTillFont, .container = "Frame1"};
constexpr ControlSpec kCommand7{.name = "Command7", .caption = "4",                     .left = 7800, .top =  480, .width = 2400, .height = 1695, .font = kTillFont, .container = "Frame1"};
// Command9 starts hidden and is made visible only by Travaso_Scontrino, after a Sent or Completed
// outcome.
constexpr ControlSpec kCommand9{.name = "Command9", .caption = "Scontrino Confermato",  .left =  240, .top = 2400, .width = 9960, .height = 1215, .back = 0x0080FF80, .font = kBigFont, .visible = false, .container = "Frame1"};
constexpr ControlSpec kCommand8{.name = "Command8", .caption = "USCITA",                .left = 10440, .top = 480, .width = 4575, .height = 3135, .back = 0x00C0C0FF, .font = kBigFont, .container = "Frame1"};
// clang-format on

constexpr std::string_view kNoArchive = "ATTENZIONE !!!. Non è stato selezionato l'archivio dati";

// The grid's rows are every line of the session's current receipt (oper) except those with codope
// 13, so the list follows whichever receipt the session holds.
db::Query ReceiptLines(const SessionContext& s) {
  return {
      "SELECT [eanrig] as Ean,[Descrizione] as Descrizione,[colli] as Qta FROM scontrini WHERE "
      "oper = ? and codope <> 13",
      {Value(s.oper)}};
}

constexpr int kWidths[] = {2500, 5000, 800};

constexpr lookup::ListParams kParams{
    .database = &SessionContext::pathlavoro,
    .load_query = ReceiptLines,
    .base_query =
        "SELECT [eanrig] as Ean,[Descrizione] as Descrizione,[colli] as Qta FROM "
        "(SELECT * FROM scontrini WHERE codope <> 13)",
    .widths = kWidths,
    .order_held = lookup::OrderHeld::InSession,
};

// Shown when casse has no row for the till number, or when its percorsoint is blank after
// trimming.
std::string NotConnected(int16_t numero) {
  return "Attenzione.... Cassa " + std::to_string(numero) + " non collegata";
}

std::string AlreadySent(int16_t oper) {
  return "Attenzione.... Scontrino " + std::to_string(oper) + " già inviato in cassa";
}

// Used for a TransferError whose reachedTill is false; TransferReceipt sets that flag only after
// WriteTill returns, so the failure came before the till's records were committed.
std::string NotSent(int16_t numero, const std::string& reason) {
  return "Attenzione.... Scontrino non inviato alla cassa " + std::to_string(numero) +
         ", nessun dato è stato modificato: " + reason;
}

// Pressing the till again takes up the same claim in gw_invii. WriteTill then writes nothing when
// the till's gw_ricevuti already holds that sending's id, so only the marking in the working
// database is redone.
std::string ReachedTill(int16_t oper, int16_t numcassa, const std::string& reason) {
  return "Attenzione.... Lo scontrino " + std::to_string(oper) + " è arrivato alla cassa " +
         std::to_string(numcassa) +
         " ma non risulta ancora inviato: premere di nuovo il tasto della cassa per completare "
         "l'invio, la cassa non lo riceverà due volte. Errore: " +
         reason;
}

// Shown when the result's numcassa differs from the button pressed. This happens when an earlier
// claim's till already held the receipt and the sending was completed there.
std::string CompletedAt(int16_t oper, int16_t numcassa) {
  return "Attenzione.... Lo scontrino " + std::to_string(oper) + " era già arrivato alla cassa " +
         std::to_string(numcassa) + ": l'invio è stato completato";
}

}  // namespace

// Each control is built on this screen from its spec. The grid is bound to inventario, while casse
// is queried only by cassa, for one till at a time.
sco04::sco04(Terminal& terminal)
    : ListScreen(terminal, kLayout, kParams),
      Label1(*this, kLabel1),
      operw(*this, kOperw),
      Label4(*this, kLabel4),
      descliw(*this, kDescliw),
      Command2(*this, kCommand2),
      Frame1(*this, kFrame1),
      Command4(*this, kCommand4),
      Command3(*this, kCommand3),
      Command6(*this, kCommand6),
      Command7(*this, kCommand7),
      Command9(*this, kCommand9),
      Command8(*this, kCommand8),
      inventario(terminal.databases()),
      casse(terminal.databases()) {
  bindList(inventario);
  Command5.Click = [this] { Show("sco02"); };
  Command2.Click = [this] {
    // The frame is put back at its layout position before it is shown over the bottom button row.
    Frame1.Left = 0;
    Frame1.Top = 6120;
    Frame1.Visible = true;
  };
  Command4.Click = [this] { cassa(1); };
  Command3.Click = [this] { cassa(2); };
  Command6.Click = [this] { cassa(3); };
  // Command8 is the frame's own exit, separate from the list's Command1.
  Command8.Click = [this] { Command8_Click(); };
}

void sco04::Form_Load() {
  const SessionContext& s = session();
  // With no working archive, no unfinished sendings are completed and the two fields stay empty,
  // but the base load still runs.
  if (!s.pathlavoro.empty()) {
    // Sendings left claimed by an earlier try whose till already holds them are marked sent, and
    // their ticket files are removed, before the list loads. Failures there are swallowed and wait
    // for the next load.
    CompleteUnfinishedTransfers(databases(), s.pathlavoro, terminal().auditEntry(name(), "", 0));
    operw.setText(std::to_string(s.oper));
    descliw.setText(s.dsccliente.str());
  }
  // The base class load runs last, after the session fields have been read.
  ListScreen::Form_Load();
}

// A line picked: the receipt entry opens on its code.
void sco04::rowClick(int row) {
  session().ean = ord.TextMatrix(row, 1);
  Show("sco02");
}

// A till counts as connected when "casse" names its database; without that
// nothing is sent, whichever till was chosen before.
void sco04::cassa(int16_t numero) {
  SessionContext& s = session();
  if (s.pathlavoro.empty()) {
    MsgBox(kNoArchive, vbInformation);
    return;
  }
  // Each press points casse at the current working archive again and refreshes it, with the
  // pressed till's number as the parameter.
  casse.DatabaseName = s.pathlavoro;
  casse.RecordSource = {"SELECT * FROM casse WHERE numero = ?", {Value(numero)}};
  casse.Refresh();
  const db::QueryRecordset& till = casse.Recordset();
  // Both a missing row and a space-only percorsoint give an empty path; for example, "  " trims to
  // "" and is reported as not connected.
  const std::string path = till.eof() ? "" : vb::Trim(till.field("percorsoint").toText());
  if (path.empty()) {
    MsgBox(NotConnected(numero), vbCritical);
    return;
  }
  // pathcassa is written only after the check, so the transfer always reads the till that was just
  // looked up.
  s.pathcassa = path;
  Travaso_Scontrino(numero);
}

// Sends the current receipt to the till whose database is in pathcassa, once
// only: a sending that stopped half-way is completed, never repeated.
void sco04::Travaso_Scontrino(int16_t numero) {
  SessionContext& s = session();
  TransferResult sent;
  try {
    // The transfer claims, writes to the till and marks sent, each in its own transaction; reached
    // becomes true only between the till's write and the marking.
    sent = TransferReceipt(databases(), {s.pathlavoro, s.pathcassa, numero, s.oper, Now(),
                                         terminal().auditEntry(name(), "", 0)});
  } catch (const TransferError& error) {
    // When reachedTill is true, the till's records were committed and only the marking failed. The
    // numcassa reported can be a till other than the one pressed, when an earlier claim was taken
    // up.
    MsgBox(error.reachedTill() ? ReachedTill(s.oper, error.numcassa(), error.what())
                               : NotSent(numero, error.what()),
           vbCritical);
    return;
  }
  switch (sent.outcome) {
    case TransferOutcome::Sent:
    case TransferOutcome::Completed:
      // bns is the count of the receipt's rows taken while marking; for example, three lines give
      // 3.
      s.bns = sent.bns;
      if (sent.numcassa != numero) MsgBox(CompletedAt(s.oper, sent.numcassa), vbInformation);
      Command9.Visible = true;
      break;
    // This outcome comes when the rows were already marked sent with no claim pending, or when the
    // sending was found already marked.
    case TransferOutcome::AlreadySent:
      MsgBox(AlreadySent(s.oper), vbCritical);
      break;
    // A receipt with no rows sends nothing and shows nothing, so Command9 stays hidden.
    case TransferOutcome::NoRows:
      break;
  }
}

// The frame's "USCITA": back to the menu, with its fields empty, over the
// list of the receipts still waiting.
void sco04::Command8_Click() {
  Frame1.Visible = false;
  // This screen is unloaded before the stack is read, so the copy holds only the screens under it.
  Unload();
  // The stack is copied into a local vector because unloading sco03 inside the loop changes the
  // terminal's stack.
  const std::vector<Screen*> open = terminal().stack();
  for (Screen* screen : open) {
    if (auto* menu = dynamic_cast<sco01*>(screen)) {
      menu->descliw.setText("");
      menu->operw.setText("");
    }
    // Any sco03 already open is unloaded, so the sco03 shown next is a new one rather than an
    // instance loaded before this receipt was sent.
    if (screen->name() == "sco03") terminal().unload(*screen);
  }
  Show("sco03");
}

}  // namespace gw::receipts
