// Supplier-order entry "morvi02f".
#include "supplier/morvi02f.h"

namespace gw::supplier {
namespace {

using namespace ui;

// Bold 9-point type for the labels, the locked display boxes, descrw, codcasaw and the buttons.
constexpr Font kFont{"Arial", 9, true};
// Larger type for the two boxes the operator fills by hand or by scanner, eanw and quanw; both are
// 375 high, against 345 for the other boxes, to fit it.
constexpr Font kCodeFont{"Arial", 12, true};

// --- Layout ---------------------------------------------------------------
// clang-format off
constexpr shared::WorkEntryLayout kLayout{
    .form = {.name = "morvi02f", .caption = "Immissione Ordine", .width = 4155, .height = 4200, .full_screen = false},
    .Label1 =    {.name = "Label1",    .caption = "Codice Ean",    .left =    0, .top =   60, .width = 1095, .height = 255, .font = kFont},
    .eanw =      {.name = "eanw",      .caption = "",              .left = 1140, .top =    0, .width = 2955, .height = 375, .font = kCodeFont, .keyboard = Keyboard::Scan},
    .Label2 =    {.name = "Label2",    .caption = "Cod.Interno",   .left =    0, .top =  465, .width = 1095, .height = 255, .font = kFont},
    .codcasaw =  {.name = "codcasaw",  .caption = "",              .left = 1140, .top =  420, .width = 1215, .height = 345, .fore = kRed, .font = kFont, .keyboard = Keyboard::Numeric},
    .Label3 =    {.name = "Label3",    .caption = "Cedi",          .left = 2415, .top =  465, .width =  600, .height = 255, .font = kFont},
    .statow =    {.name = "statow",    .caption = "",              .left = 3075, .top =  420, .width = 1020, .height = 345, .font = kFont, .locked = true},
    .descrw =    {.name = "descrw",    .caption = "",              .left =    0, .top =  810, .width = 4095, .height = 345, .font = kFont, .max_length = 35, .keyboard = Keyboard::Text},
    .Label4 =    {.name = "Label4",    .caption = "Imb.",          .left =    0, .top = 1245, .width = 1095, .height = 255, .font = kFont},
    .imballow =  {.name = "imballow",  .caption = "",              .left = 1140, .top = 1200, .width =  855, .height = 345, .font = kFont, .locked = true},
    .Label5 =    {.name = "Label5",    .caption = "Data ord.pr.",  .left = 2055, .top = 1245, .width = 1000, .height = 255, .font = kFont},
    .dtorprw =   {.name = "dtorprw",   .caption = "",              .left = 3075, .top = 1200, .width = 1020, .height = 345, .font = kFont, .locked = true},
    .Label6 =    {.name = "Label6",    .caption = "Q.Ord.prec.",   .left =    0, .top = 1635, .width = 1095, .height = 255, .font = kFont},
    .cimpw =     {.name = "cimpw",     .caption = "",              .left = 1140, .top = 1590, .width =  855, .height = 345, .font = kFont, .locked = true},
    .Label7 =    {.name = "Label7",    .caption = "Costo + Iva",   .left = 2055, .top = 1635, .width = 1000, .height = 255, .font = kFont},
    .costow =    {.name = "costow",    .caption = "",              .left = 3075, .top = 1590, .width = 1020, .height = 345, .font = kFont, .locked = true},
    .Label8 =    {.name = "Label8",    .caption = "Prezzo Ven.",   .left =    0, .top = 2025, .width = 1095, .height = 255, .font = kFont},
    .Prezzow =   {.name = "Prezzow",   .caption = "",              .left = 1140, .top = 1980, .width =  855, .height = 345, .font = kFont, .locked = true},
    .Label9 =    {.name = "Label9",    .caption = "Marg.",         .left = 2055, .top = 2025, .width = 1000, .height = 255, .font = kFont},
    .margw =     {.name = "margw",     .caption = "",              .left = 3075, .top = 1980, .width = 1020, .height = 345, .font = kFont, .locked = true},
    .Label10 =   {.name = "Label10",   .caption = "Offerta",       .left =    0, .top = 2415, .width = 1095, .height = 255, .font = kFont},
    .offew =     {.name = "offew",     .caption = "",              .left = 1140, .top = 2370, .width =  855, .height = 345, .font = kFont, .locked = true},
    .Label11 =   {.name = "Label11",   .caption = "Totale Ordine", .left = 2055, .top = 2415, .width = 1000, .height = 255, .font = kFont},
    .totqw =     {.name = "totqw",     .caption = "",              .left = 3075, .top = 2370, .width = 1020, .height = 345, .font = kFont, .locked = true},
    .Label12 =   {.name = "Label12",   .caption = "Q.Ordinata",    .left =    0, .top = 2850, .width = 1095, .height = 255, .font = kFont},
    .qinvw =     {.name = "qinvw",     .caption = "",              .left = 1140, .top = 2805, .width =  855, .height = 345, .font = kFont, .locked = true},
    .Label13 =   {.name = "Label13",   .caption = "Quantità",      .left = 2055, .top = 2850, .width = 1000, .height = 255, .font = kFont},
    .quanw =     {.name = "quanw",     .caption = "",              .left = 3075, .top = 2760, .width = 1020, .height = 375, .font = kCodeFont, .keyboard = Keyboard::Numeric},
    .Command13 = {.name = "Command13", .caption = "Annulla",       .left = 2070, .top = 3240, .width =  975, .height = 735, .font = kFont, .cancel = true},
    .Command1 =  {.name = "Command1",  .caption = "",              .left = 3090, .top = 3240, .width = 1005, .height = 735, .back = 0x008080FF, .tooltip = "Uscita", .picture = Picture::Exit},
};

// Command5 and Command12 are not part of the shared WorkEntryLayout, so this screen declares and
// builds them itself. They complete the bottom button row at top 3240. Command5 spans 0 to 975,
// Command12 1035 to 2010, Annulla 2070 to 3045 and the exit button 3090 to 4095. The gaps between
// them are 45 to 60 wide, all inside the form width of 4155.
constexpr ControlSpec kCommand5 {.name = "Command5",  .caption = "",        .left =    0, .top = 3240, .width = 975, .height = 735, .tooltip = "Salva", .picture = Picture::Confirm};
// Elimina carries a text caption and no picture, unlike the save button beside it.
constexpr ControlSpec kCommand12{.name = "Command12", .caption = "Elimina", .left = 1035, .top = 3240, .width = 975, .height = 735, .font = kFont};
// clang-format on

constexpr shared::WorkEntryParams kParams{.table = "ordine"};

}  // namespace

// The base WorkEntry is built first, from the layout and the "ordine" table parameters. The two
// buttons are members, so they are constructed only after it. Nothing the base does in its own
// constructor can reach them yet.
morvi02f::morvi02f(Terminal& terminal)
    : WorkEntry(terminal, kLayout, kParams),
      Command5(*this, kCommand5),
      Command12(*this, kCommand12) {
  // Hands Command5 to WorkEntry as its save button. This has to wait for the constructor body,
  // once Command5 exists.
  setSaveButton(Command5);
  // Both buttons only forward to the inherited salva and elimina; this screen adds no logic of its
  // own to either.
  Command5.Click = [this] { salva(); };
  Command12.Click = [this] { elimina(); };
}

}  // namespace gw::supplier
