// Inventory entry "morvi05": the clerk scans or types an article's code,
// sees the article, keys the counted quantity on the keypad and confirms.
// Each confirmation adds the quantity to the article's line of the current
// operator slot (SessionContext.oper) in the work table "inventario" of the
// working database: all codes of one article meet on one line, which keeps
// the code it was first counted with. The stock-out documents use the same
// screen under slot 91.
#pragma once

#include <string>

#include "core/db/datalink.h"
#include "core/ui/screen.h"
#include "shared/entry_screen.h"

namespace gw::inventory {

class morvi05 final : public shared::EntryScreen {
 public:
  explicit morvi05(ui::Terminal& terminal);

  ui::Label Label1;
  ui::TextBox eanw;
  ui::Label Label2;
  ui::TextBox codcasaw;
  ui::TextBox operw;
  ui::TextBox descrw;
  ui::Label Label3;
  ui::TextBox imballow;
  ui::Label Label4;
  ui::TextBox cimpw;
  ui::Label Label5;
  ui::TextBox dtorprw;
  ui::Label Label6;
  ui::TextBox costow;
  ui::Label Label7;
  ui::TextBox Prezzow;
  ui::Label Label8;
  ui::TextBox Text1;
  ui::Label Label9;
  ui::TextBox totqw;
  ui::Label Label10;
  ui::TextBox qinvw;
  ui::Label Label11;
  ui::TextBox quanw;
  // The keypad: "1" to "9", ",", "0", "CANC".
  ui::Button Command4, Command6, Command7, Command8, Command9, Command11, Command2, Command3,
      Command10, Command16, Command14, Command15;
  ui::Button Command5, Command12, Command13, Command1;
  db::DataLink inventario, codean, listi01;

  void Form_Load() override;

 private:
  void eanw_KeyPress(int& key_ascii);
  void eanw_KeyDown(int& key_code);
  void eanw_Click();
  void codcasaw_KeyPress(int& key_ascii);
  void quanw_KeyPress(int& key_ascii);
  void Command5_Click();
  void Command12_Click();
  void Command13_Click();
  void Command1_Click();

  // Enter in the code field: a variable-price label, else the ordinary rule.
  void leggiCodice();
  // The variable-price label in the code field; false when "codean" has no
  // article for it, which leaves it to the ordinary rule.
  bool prezzoVariabile(const std::string& code);
  void codiceOrdinario();
  // Looks the current code (SessionContext ean and codcasa, or the article
  // in codcasaw) up, shows the article and the quantity already counted.
  void anagr();
  // Adds the quantity to the article's line, then clears the fields.
  void carica();
  void caltot();
  // The article has no price-list row: the prompt, over this screen, gives
  // the focus back to the code field.
  void nonPresente();
  // Moves the focus, unless the prompt has come in front meanwhile.
  void fuoco(ui::Control& control);
  void rifiutaQuantita();
  // Before the lookup of Enter in quanw and of "Conferma": a code typed
  // since the last lookup is a new one, and the article shown does not
  // carry over to it.
  void codiceDigitato();
  // The fields that show an article, emptied.
  void svuotaArticolo();
  // The fields emptied after a save and by "Annulla".
  void svuota();
  db::Query righeOperatore() const;

  std::string letto_;  // the code field as the program last left it
};

}  // namespace gw::inventory
