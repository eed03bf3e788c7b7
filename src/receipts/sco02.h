// Receipt entry "sco02" ("Inserimento Articoli"): the clerk scans or types
// the code of each article sold, sees the article and its sale price, keys
// the quantity on the keypad (1 when none is keyed) and confirms. Each code
// is one line of the current receipt (SessionContext.oper) in "scontrini":
// confirming a code the receipt holds replaces its line. Codes that carry
// their price (in-store labels beginning with "2", scale tickets beginning
// with "99") are sold at that price.
#pragma once

#include <string>

#include "core/db/datalink.h"
#include "core/ui/screen.h"
#include "shared/entry_screen.h"
#include "shared/variable_price.h"

namespace gw::receipts {

class sco02 final : public shared::EntryScreen {
 public:
  explicit sco02(ui::Terminal& terminal);

  ui::Label Label1;
  ui::TextBox eanw;
  ui::Label Label6;
  ui::TextBox codcasaw;
  ui::TextBox operw;
  ui::TextBox descrw;
  ui::Label Label9;
  ui::TextBox Prezzow;
  ui::Label Label7;
  ui::TextBox quanw;
  ui::Frame Frame2;
  ui::Label Label4;
  ui::TextBox totqw;
  ui::Label Label2;
  ui::TextBox qinvw;
  // The keypad: "7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ",", "CANC".
  ui::Frame Frame1;
  ui::Button Command2, Command3, Command10, Command8, Command9, Command11, Command4, Command6,
      Command7, Command14, Command16, Command15;
  ui::Button Command5, Command12, Command13, Command1;
  ui::TextBox ivaw, costow, imballow;
  db::DataLink inventario, codean, listi01;

  void Form_Load() override;

 private:
  void eanw_KeyPress(int& key_ascii);
  void eanw_KeyDown(int& key_code);
  void eanw_Click();
  void eanw_Change();
  void codcasaw_KeyPress(int& key_ascii);
  void quanw_KeyPress(int& key_ascii);
  void Command5_Click();
  void Command12_Click();
  void Command13_Click();
  void Command1_Click();

  // What the variable-price rule made of a code.
  using Priced = shared::VariablePriceOutcome;
  // Shows the article a priced code is sold under, at the code's price;
  // `scanned` also proposes the quantity 1.
  Priced prezzoVariabile(const std::string& code, bool scanned);
  void codiceOrdinario();
  // Looks the current code (SessionContext ean and codcasa, or the article
  // in codcasaw) up and shows the article, and when no quantity is keyed
  // the quantity the receipt holds for the code.
  void anagr();
  // The quantity the receipt holds for the current code, when none is keyed.
  void quantitaRegistrata();
  // Saves the line of the code shown, replacing the receipt's line of that
  // code, then clears the fields.
  void carica();
  void caltot();
  void nonPresente();
  void fuoco(ui::Control& control);
  void rifiutaQuantita();
  // The quantity keyed, made ready for the save: empty or 0 is 1; false
  // (after the quantity message) when it is no number or too large a one.
  bool quantitaPronta();
  // Shows a code in the code field as the program's own: the article
  // stays.
  void mostraCodice(std::string code);
  // The fields that show an article, emptied.
  void svuotaArticolo();
  // The fields emptied by "Elimina" and "Annulla".
  void svuota();
  db::Query righeScontrino() const;

  std::string letto_;  // the code field as the program last left it
};

}  // namespace gw::receipts
