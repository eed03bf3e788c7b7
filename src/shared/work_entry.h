// The small entry screens of the supplier's working lines, "Immissione
// Ordine" (work table "ordine") and "Immissione Resi" (work table "resi"):
// the clerk scans or types a code, sees the article of the supplier
// database's price list with its cost, sale price and margin, and the line
// is recorded at once, one working line per EAN, its quantity replaced when
// the EAN comes again. Each screen gives its layout and what sets it apart;
// the handlers and the procedures `anagr`, `l_prezzo`, `carica`, `caltot`
// and `chiaro` are shared.
#pragma once

#include <optional>
#include <string_view>

#include "core/db/datalink.h"
#include "core/ui/screen.h"
#include "core/vb/value.h"
#include "shared/entry_screen.h"

namespace gw::shared {

// The controls both entry screens have.
struct WorkEntryLayout {
  ui::FormSpec form;
  ui::ControlSpec Label1, eanw, Label2, codcasaw, Label3, statow, descrw, Label4, imballow, Label5,
      dtorprw, Label6, cimpw, Label7, costow, Label8, Prezzow, Label9, margw, Label10, offew,
      Label11, totqw, Label12, qinvw, Label13, quanw, Command13, Command1;
};

struct WorkEntryParams {
  std::string_view table;  // the work table: "ordine" or "resi"
  // A line without a description is refused with "Articolo inesistente".
  bool needs_description = false;
  // "Annulla" (and Esc) clears the screen; otherwise it does nothing.
  bool cancel_clears = true;
};

class WorkEntry : public EntryScreen {
 public:
  ui::Label Label1;
  ui::TextBox eanw;
  ui::Label Label2;
  ui::TextBox codcasaw;
  ui::Label Label3;
  ui::TextBox statow;
  ui::TextBox descrw;
  ui::Label Label4;
  ui::TextBox imballow;
  ui::Label Label5;
  ui::TextBox dtorprw;
  ui::Label Label6;
  ui::TextBox cimpw;
  ui::Label Label7;
  ui::TextBox costow;
  ui::Label Label8;
  ui::TextBox Prezzow;
  ui::Label Label9;
  ui::TextBox margw;
  ui::Label Label10;
  ui::TextBox offew;
  ui::Label Label11;
  ui::TextBox totqw;
  ui::Label Label12;
  ui::TextBox qinvw;
  ui::Label Label13;
  ui::TextBox quanw;
  ui::Button Command13, Command1;
  db::DataLink ordine;

  void Form_Load() override;

 protected:
  WorkEntry(ui::Terminal& terminal, const WorkEntryLayout& layout, const WorkEntryParams& params);

  // The save button of the screen that has one: it takes the focus
  // highlight with the entry fields.
  void setSaveButton(ui::Button& button);
  // The save button: a quantity of 0 is refused, any other saves the line.
  void salva();
  // "Elimina": the working line of the code in eanw goes.
  void elimina();

 private:
  // The price-list row of the article shown.
  struct Article {
    Value desart, imbart, przart, przpub, umart, ivart, desgru;
  };

  void eanw_KeyPress(int& key_ascii);
  void eanw_KeyDown(int& key_code);
  void eanw_Click();
  void codcasaw_KeyPress(int& key_ascii);
  void quanw_KeyPress(int& key_ascii);
  void Command13_Click();
  void Command1_Click();

  // Looks SessionContext ean (or, without one, codcasa) up and shows the
  // article, then its price.
  void anagr();
  void l_prezzo();
  // Saves the line of the code looked up, then clears the fields.
  void carica(double quantity);
  void caltot();
  // The quantity message; the box emptied and focused.
  void rifiutaQuantita();
  // The fields that show an article, emptied.
  void svuota();

  WorkEntryParams params_;
  std::optional<Article> article_;
  // A code has been looked up since the last line was saved or cleared.
  bool looked_up_ = false;
};

}  // namespace gw::shared
