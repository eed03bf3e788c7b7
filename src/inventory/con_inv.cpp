// Document confirmation "con_inv".
#include "inventory/con_inv.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "core/db/database.h"
#include "core/db/numbering.h"
#include "core/session/fixed_text.h"
#include "core/session/session_context.h"
#include "core/vb/vb.h"

namespace gw::inventory {
namespace {

// The article a line goes under when its EAN is in no "codean" row; the
// line is written only if the price list has a row for it.
constexpr int32_t kUnknownArticle = 999999;

// Line numbers (bns) are int16_t, so 32767 is the last one; both checks against it come before an
// increment, so bns never wraps.
constexpr int16_t kLastLineNumber = std::numeric_limits<int16_t>::max();

// The header texts that tell an inventory from a stock-out document; the
// same for every stock-out type.
struct HeaderTexts {
  std::string_view dsccliente;
  std::string_view dscsede;
  std::string_view causa;
};

constexpr HeaderTexts kInventoryHeader{"Inventario", "desedew", "INVENT"};
constexpr HeaderTexts kStockOutHeader{"DISTRUZIONI", "DISTRUZIONI", "DISTRU"};
constexpr HeaderTexts kGoodsReceivedHeader{"RICEVIMENTO MERCI", "RICEVIMENTO MERCI", "CARICO"};

const HeaderTexts& HeaderTextsOf(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::Inventory:
      return kInventoryHeader;
    case DocumentKind::StockOut:
      return kStockOutHeader;
    case DocumentKind::GoodsReceived:
      return kGoodsReceivedHeader;
  }
  // Reached only by a value outside the three enumerators, which gets the stock-out texts.
  return kStockOutHeader;
}

int32_t LongOf(const Value& v) {
  return v.isNull() ? 0 : vb::CLng(v);
}

// The first `count` characters of a text; Null stays Null.
Value LeftOf(const Value& v, size_t count) {
  // Null is kept, so a Null supplier or group in the price list stays Null in the line instead of
  // becoming empty text.
  return v.isNull() ? v : Value(vb::Left(v.toText(), count));
}

CountedLine ReadCountedLine(const db::Recordset& inventario) {
  CountedLine line;
  // A Null codcasa reads as 0, which makes the confirmation look the article up by EAN.
  line.codcasa = LongOf(inventario.field("codcasa"));
  line.eanrig = inventario.field("eanrig").toText();
  line.quantita = inventario.field("quantita").toDouble();
  return line;
}

// The value of an aggregate query, 0 when it is Null.
int32_t SingleNumber(db::Database& lavoro, std::string_view sql,
                     std::initializer_list<Value> params) {
  auto statement = lavoro.connection().prepare(sql);
  int index = 0;
  for (const Value& param : params) statement->bind(++index, param);
  // max() over no rows yields one Null row, and a statement with no row yields nothing; both give
  // 0.
  const int32_t number = statement->step() ? LongOf(statement->column(0)) : 0;
  statement->reset();
  return number;
}

bool DocumentExists(db::Database& lavoro, const SessionContext& s, int32_t numero) {
  db::QueryRecordset headers(lavoro,
                             "SELECT numero FROM invte WHERE anno = ? AND numero = ? AND "
                             "tipodoc = ?",
                             {Value(s.anno), Value(numero), Value(s.tipdoc.str())});
  return !headers.eof();
}

// One above every number of the type and year, written or handed out.
int32_t NextFreeNumber(db::Database& lavoro, const SessionContext& s) {
  // The document table and the counter can disagree, so the larger wins: max(numero) 41 in invte
  // and max(ultnum) 43 in numeri give 44.
  const int32_t highest_written =
      SingleNumber(lavoro, "SELECT max(numero) FROM invte WHERE anno = ? AND tipodoc = ?",
                   {Value(s.anno), Value(s.tipdoc.str())});
  const int32_t highest_given = SingleNumber(
      lavoro, "SELECT max(ultnum) FROM numeri WHERE codutente = ? AND tipo = ? AND anno = ?",
      {Value(s.codutente), Value(s.numeratore.str()), Value(s.anno)});
  return std::max(highest_written, highest_given) + 1;
}

int32_t HighestLine(db::Database& lavoro, const SessionContext& s, int32_t numero) {
  return SingleNumber(lavoro,
                      "SELECT max(bns) FROM invmo WHERE bannoc = ? AND bnumer = ? AND tipodoc = ?",
                      {Value(s.anno), Value(numero), Value(s.tipdoc.str())});
}

void AddHeader(db::Database& lavoro, db::TableRecordset& invte, const SessionContext& s,
               int32_t numero, DocumentKind kind, DateTime today) {
  const HeaderTexts& texts = HeaderTextsOf(kind);
  invte.addNew();
  invte.set("anno", Value(s.anno));
  invte.set("numero", Value(numero));
  invte.set("codutente", Value(s.codutente));
  // The counter is marked inside the caller's transaction, so a rollback undoes it together with
  // the header.
  db::RecordNumberUsed(lavoro, s.codutente, s.numeratore.str(), s.anno, numero);
  invte.set("dataor", Value(today));
  invte.set("dsccliente", Value(texts.dsccliente));
  invte.set("cliente", Value(0));
  invte.set("codsede", Value(0));
  invte.set("dscsede", Value(texts.dscsede));
  invte.set("regis", Value(""));
  invte.set("codlis", Value(s.codlis.str()));
  invte.set("tipodoc", Value(s.tipdoc.str()));
  invte.set("agente", Value(0));
  invte.set("causa", Value(texts.causa));
  invte.set("bolli", Value(0));
  invte.update();
}

// commesso and bflag1 are left Null.
void AddLine(db::TableRecordset& invmo, const SessionContext& s, int32_t numero, int16_t bns,
             const DocumentLine& line) {
  invmo.addNew();
  invmo.set("bns", Value(bns));
  invmo.set("bannoc", Value(s.anno));
  invmo.set("bnumer", Value(numero));
  invmo.set("articoli", Value(line.articoli));
  invmo.set("quantita", Value(line.quantita));
  invmo.set("unitam", Value(line.unitam));
  invmo.set("Colli", Value(line.quantita));
  invmo.set("tipmov", Value("AR"));
  invmo.set("totrig", Value(line.totrig));
  invmo.set("descrizione", line.descrizione);
  invmo.set("iva", Value(line.iva));
  invmo.set("codute", Value(s.codutente));
  invmo.set("eanrig", Value(line.eanrig));
  // The rounded cost is both the cost and the price of the line.
  invmo.set("costof", Value(line.costo));
  invmo.set("prezzo", Value(line.costo));
  invmo.set("cosmp", line.cosmp);
  invmo.set("dsccolore", Value("colore"));
  invmo.set("taglia", Value("UNI"));
  invmo.set("desfor", line.desfor);
  invmo.set("desgru", line.desgru);
  invmo.set("tipodoc", Value(s.tipdoc.str()));
  invmo.update();
}

}  // namespace

db::Query SlotLines(int16_t oper) {
  return {"SELECT * FROM inventario WHERE oper = ?", {Value(oper)}};
}

PriceListData ReadPriceList(const db::Recordset& listi01) {
  PriceListData price;
  price.desart = listi01.field("Desart");
  // Cost is rounded to 4 decimals before the line total uses it: 1.23456 becomes 1.2346.
  if (Value cofart = listi01.field("cofart"); !cofart.isNull())
    price.cofart = vb::Round(cofart.toDouble(), 4);
  if (Value ivart = listi01.field("ivart"); !ivart.isNull()) price.ivart = ivart.toText();
  if (Value umart = listi01.field("Umart"); !umart.isNull()) price.umart = umart.toText();
  price.cosmp = listi01.field("cosmp");
  price.desfor = listi01.field("desfor");
  price.desgru = listi01.field("desgru");
  return price;
}

DocumentLine BuildDocumentLine(const CountedLine& counted, int32_t code,
                               const PriceListData& price) {
  DocumentLine line;
  line.articoli = code;
  line.quantita = counted.quantita;
  line.unitam = price.umart;
  line.costo = price.cofart;
  // The total uses the already rounded cost: 1.2346 × 3 = 3.7038, stored as 3.70.
  line.totrig = vb::Round(price.cofart * counted.quantita, 2);
  line.descrizione = price.desart;
  FixedText iva(2);
  // The VAT code goes through a two-character FixedText before it is stored, giving the width
  // DocumentLine documents.
  iva = price.ivart;
  line.iva = iva.str();
  line.eanrig = counted.eanrig;
  line.cosmp = price.cosmp;
  // Supplier and group texts are cut to 35 and 20 characters; Null passes through.
  line.desfor = LeftOf(price.desfor, 35);
  line.desgru = LeftOf(price.desgru, 20);
  return line;
}

DocumentOutcome con_inv(db::Database& lavoro, db::QueryRecordset& inventario,
                        SessionContext& session, DocumentKind kind, DateTime today, NumberUse use,
                        db::AuditEntry audit) {
  const SessionContext& s = session;
  // Checked before anything is opened, so BadNumber touches nothing.
  if (s.numero == 0 || s.anno == 0) return DocumentOutcome::BadNumber;
  // Rewound first, since the recordset may already have been read; an empty slot returns before
  // the transaction starts.
  inventario.moveFirst();
  if (inventario.eof()) return DocumentOutcome::NoLines;

  // From here every return before commit leaves the transaction uncommitted, which con_inv.h
  // documents as writing nothing.
  db::Transaction transaction(lavoro);
  db::TableRecordset listi01 = lavoro.openTable("listi01");
  // The seeks below need these indexes: listi01 is searched by article code, codean by EAN.
  listi01.setIndex("primary");
  db::TableRecordset codean = lavoro.openTable("codean");
  codean.setIndex("keyean");
  db::TableRecordset invte = lavoro.openTable("invte");
  db::TableRecordset invmo = lavoro.openTable("invmo");

  // Inside the transaction no other terminal writes a header until this
  // one is done, so the number chosen here stays this document's.
  int32_t numero = s.numero;
  // Only a number taken at opening is checked; once this opening has confirmed, later
  // confirmations go under the same number.
  if (use == NumberUse::TakenAtOpening && DocumentExists(lavoro, s, numero))
    numero = NextFreeNumber(lavoro, s);
  const int32_t highest_line = HighestLine(lavoro, s, numero);
  if (highest_line >= kLastLineNumber) return DocumentOutcome::TooManyLines;
  AddHeader(lavoro, invte, s, numero, kind, today);
  // Numbering continues after the larger of the session's bns and the document's highest line:
  // with bns 5 and lines up to 8, the first new line is 9.
  int16_t bns = std::max<int16_t>(s.bns, static_cast<int16_t>(highest_line));
  std::string ean;
  int32_t codcasa = 0;
  for (; !inventario.eof(); inventario.moveNext()) {
    const CountedLine counted = ReadCountedLine(inventario);
    // ean and codcasa keep the last row read even when that row is skipped, and reach the session
    // only on success.
    ean = counted.eanrig;
    codcasa = counted.codcasa;
    // Zero-quantity rows use no line number.
    if (counted.quantita == 0) continue;
    if (codcasa == 0) {
      codean.seek(Value(ean));
      // An EAN in no codean row falls under 999999, which is written only if the price list has
      // that article.
      codcasa = codean.noMatch() ? kUnknownArticle : LongOf(codean.field("codare"));
    }
    listi01.seek(Value(codcasa));
    // A row with no price-list entry is dropped without any message.
    if (listi01.noMatch()) continue;
    // Checked before the increment so bns never passes 32767; the header and lines already added
    // are left uncommitted.
    if (bns == kLastLineNumber) return DocumentOutcome::TooManyLines;
    ++bns;
    AddLine(invmo, s, numero, bns, BuildDocumentLine(counted, codcasa, ReadPriceList(listi01)));
  }
  // The audit gets the number actually used, which may differ from the one taken at opening.
  audit.number = numero;
  db::RecordAudit(lavoro, audit);
  transaction.commit();
  // The session changes only after commit, so a refused or failed confirmation leaves it as it
  // was.
  session.numero = numero;
  session.bns = bns;
  session.ean = ean;
  session.codcasa = codcasa;
  return DocumentOutcome::Confirmed;
}

}  // namespace gw::inventory
