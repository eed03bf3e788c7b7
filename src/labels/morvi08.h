// The label request screen "morvi08" ("Stampa Frontalini"): the clerk scans
// the articles whose shelf labels are to be printed. A scan marks the
// article at once for one label in "codean" of the working database (the
// scanned row and the article's first row); a number of labels typed into
// `quanw` marks it for that many. The screen shows the article's cost with
// VAT, sale price, offer and margin, and the labels requested in all; a
// double click on the sale price opens the price change.
#pragma once

#include <optional>
#include <string>

#include "core/db/datalink.h"
#include "core/ui/screen.h"
#include "shared/entry_screen.h"

namespace gw::labels {

class morvi08 final : public shared::EntryScreen {
 public:
  explicit morvi08(ui::Terminal& terminal);

  ui::Label Label1;
  ui::TextBox eanw;
  ui::Label Label6;
  ui::TextBox codcasaw;
  ui::TextBox descrw;
  ui::Label Label8;
  ui::TextBox costow;
  ui::Label Label9;
  ui::TextBox Prezzow;
  ui::Label Label12;
  ui::TextBox offew;
  ui::Label Label10;
  ui::TextBox margw;
  ui::Label Label7;
  ui::TextBox quanw;
  ui::Button Command5;
  ui::Label Label3;
  ui::TextBox totqw;
  ui::Button Command12;
  ui::Button Command13;
  ui::Button Command1;
  db::DataLink Data2;

  void Form_Load() override;

 private:
  void eanw_KeyPress(int& key_ascii);
  void eanw_Click();
  void codcasaw_KeyPress(int& key_ascii);
  void quanw_KeyPress(int& key_ascii);
  void Command5_Click();
  void Command1_Click();

  // Enter in the code field, up to the lookup: true when the article is
  // shown.
  bool cercaCodice();
  // Looks the current code (SessionContext ean and codcasa) up and shows
  // the article; sets trovato_.
  void anagr();
  void l_prezzo();
  // Marks the article shown for the labels in quanw, then clears the
  // fields.
  void carica();
  void caltot();
  // The number of labels in quanw; nullopt when it is not one the screen
  // takes (0, a negative number, not a finite number, or from `limit` up).
  std::optional<double> etichette(std::optional<double> limit) const;
  void rifiutaQuantita();
  // A code typed since the last lookup is looked up before it is marked.
  bool codiceCorrente();
  // The fields that show an article, emptied before a new lookup.
  void svuotaArticolo();
  void svuota();

  bool trovato_ = false;  // the last lookup showed an article
  std::string letto_;     // the code field as the last lookup left it
};

}  // namespace gw::labels
