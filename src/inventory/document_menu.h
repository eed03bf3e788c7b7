// What the inventory menu morvi04 and the stock-out document menu morvi01b
// share: their look, the operator check, taking the document number when
// the menu opens, deleting a slot's working lines and running the
// confirmation con_inv.
#pragma once

#include <string_view>

#include "core/db/datalink.h"
#include "core/ui/screen.h"
#include "inventory/con_inv.h"
#include "shared/document_look.h"

namespace gw::inventory {

// The two refusals of taking a number, in the words of the menu that asks.
struct NumberingMessages {
  std::string_view missing_type;
  std::string_view missing_counter;
};
extern const NumberingMessages kInventoryNumbering;  // the "-INVENTARIO-" texts
extern const NumberingMessages kStockOutNumbering;   // the stock-out menu's texts

class DocumentMenu : public ui::Screen {
 public:
  db::DataLink inventario;

 protected:
  DocumentMenu(ui::Terminal& terminal, const ui::FormSpec& spec, DocumentKind kind);

  // The operator check of every action: oper := the slot in `operw`, or the
  // operator message and false.
  bool operatorChosen(const ui::TextBox& operw);
  // Takes the next number of session.tipdoc, or tells the clerk that the
  // type or its counter of the year is missing.
  void takeNumber();
  // Deletes every working line of the slot, all or none.
  void deleteSlotLines();
  // Confirms the slot's lines into the menu's document; true when the
  // document was written. A refusal or an engine error is told here.
  bool confirmDocument();
  // The kind of document the menu confirms, when its type says so at load.
  void setKind(DocumentKind kind) { kind_ = kind; }

 private:
  DocumentKind kind_;
  bool numbered_ = false;  // the number was taken when this menu opened
  // A confirmation of this opening wrote a document under session.numero;
  // the further ones share that number.
  bool number_confirmed_ = false;
};

}  // namespace gw::inventory
