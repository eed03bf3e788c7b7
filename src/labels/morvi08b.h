// The price change screen "morvi08b" ("Modifica Prezzo Vendta"): the clerk
// scans an article or types its internal code, sees its cost with VAT, sale
// price, running promotion and margin, types a new margin (the new price is
// computed from the cost) or the new price itself, and confirms. The change
// goes into the price list of the working database and onto the article's
// own-price codes, and puts every code of the article into the shelf-label
// selection under one price change number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/datalink.h"
#include "core/ui/screen.h"

namespace gw::labels {

class morvi08b final : public ui::Screen {
 public:
  explicit morvi08b(ui::Terminal& terminal);

  ui::Label Label1;
  ui::TextBox eanw;
  ui::Label Label6;
  ui::TextBox codicequibw;
  ui::Label Label2;
  ui::TextBox descrw;
  ui::Label Label8;
  ui::TextBox costow;
  ui::Label Label9;
  ui::TextBox Prezzow;
  ui::Label Label12;
  ui::TextBox offew;
  ui::Label Label10;
  ui::TextBox margw;
  ui::Label Label3;
  ui::TextBox nuovopvw;
  ui::TextBox codcasaw;
  ui::Button Command5;
  // The button group Command13: "Annulla" and the "Nuovo" never shown.
  ui::Button Command13_0;
  ui::Button Command13_1;
  ui::Button Command1;
  db::DataLink codean;
  db::DataLink listi01;

  void Form_Load() override;

 private:
  void eanw_KeyPress(int& key_ascii);
  void eanw_Click();
  void codcasaw_KeyPress(int& key_ascii);
  void margw_KeyPress(int& key_ascii);
  void nuovopvw_KeyPress(int& key_ascii);
  void Command5_Click();
  void Command13_Click();
  void Command1_Click();

  // The variable-price code in the code field; false when "codean" has no
  // article for it, which leaves it to the ordinary rule.
  bool prezzoVariabile(const std::string& code);
  void codiceOrdinario();
  // Looks the current code (SessionContext ean and codcasa) up and shows
  // the article with its prices.
  void anagr();
  void l_prezzo();
  // Saves the new price, or refuses it; then clears the screen.
  void carica();
  // The new price text normalised in place, as a money text.
  void normalizzaPrezzo();
  // The margin or the new price refused: the field is emptied and focused.
  void rifiuta(ui::TextBox& field, std::string_view message);
  void chiaro();
  void evidenzia(ui::Control& control);
  // The fields that show an article, emptied.
  void svuota();
  // Shows a margin or new price the screen itself works out.
  void mostraMargine(const std::string& text);
  void mostraPrezzo(const std::string& text);
  // The new price from the margin typed, over the cost with VAT; false,
  // leaving the fields as they are, when the margin gives no price.
  bool prezzoDalMargine();
  // A margin typed by the clerk (not one the screen shows) outside -100 to
  // 100 is refused with the margin message; true when it was.
  bool margineRifiutato();
  // The margin the price list gets beside the new price: the typed margin
  // that produced it, else the one the price gives over the cost.
  std::string margineDaSalvare(double price) const;

  int32_t nseq_ = 0;  // the price change sequence
  // What the screen last showed in the margin and new price fields, so that
  // a text the clerk typed is told from it; and the price the margin gave.
  std::string shown_margin_;
  std::string shown_price_;
  std::string price_from_margin_;
};

}  // namespace gw::labels
