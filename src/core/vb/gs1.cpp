// GS1 element strings read from a scanned GS1-128 code.
#include "core/vb/gs1.h"

#include <algorithm>

namespace gw::gs1 {
namespace {

constexpr std::string_view kSymbologyPrefix = "]C1";

// One application identifier: the digits it begins with, the number of
// digits of the whole AI, and its data: numeric or not, its least and most
// length (equal for a fixed length), and whether its last digit is a check
// digit.
struct Identifier {
  std::string_view prefix;
  size_t ai_length;
  bool numeric;
  size_t least;
  size_t most;
  bool checked = false;
};

// The AIs of the GS1 General Specifications that case and pallet labels
// carry, longest prefixes first where they share digits.
constexpr Identifier kIdentifiers[] = {
    {"00", 2, true, 18, 18, true},    // SSCC
    {"01", 2, true, 14, 14, true},    // GTIN
    {"02", 2, true, 14, 14, true},    // GTIN of the contents
    {"10", 2, false, 1, 20},          // batch or lot
    {"11", 2, true, 6, 6},            // production date
    {"12", 2, true, 6, 6},            // due date
    {"13", 2, true, 6, 6},            // packaging date
    {"15", 2, true, 6, 6},            // best before
    {"16", 2, true, 6, 6},            // sell by
    {"17", 2, true, 6, 6},            // expiry
    {"20", 2, true, 2, 2},            // variant
    {"21", 2, false, 1, 20},          // serial number
    {"22", 2, false, 1, 20},          // consumer product variant
    {"235", 3, false, 1, 28},         // third-party serial
    {"240", 3, false, 1, 30},         // additional item id
    {"241", 3, false, 1, 30},         // customer part number
    {"242", 3, true, 1, 6},           // made-to-order variation
    {"243", 3, false, 1, 20},         // packaging component
    {"250", 3, false, 1, 30},         // secondary serial
    {"251", 3, false, 1, 30},         // reference to source entity
    {"253", 3, false, 13, 30},        // GDTI
    {"254", 3, false, 1, 20},         // GLN extension
    {"255", 3, true, 13, 25},         // GCN
    {"30", 2, true, 1, 8},            // variable count
    {"31", 4, true, 6, 6},            // trade measures (310n-316n)
    {"32", 4, true, 6, 6},            // trade measures (320n-329n)
    {"33", 4, true, 6, 6},            // logistic measures (330n-337n)
    {"34", 4, true, 6, 6},            // logistic measures (340n-349n)
    {"35", 4, true, 6, 6},            // trade and logistic measures (350n-357n)
    {"36", 4, true, 6, 6},            // trade and logistic measures (360n-369n)
    {"37", 2, true, 1, 8},            // count of trade items contained
    {"390", 4, true, 1, 15},          // amount payable
    {"391", 4, true, 4, 18},          // amount payable, with currency
    {"392", 4, true, 1, 15},          // amount payable, one area
    {"393", 4, true, 4, 18},          // amount payable, one area, with currency
    {"394", 4, true, 4, 4},           // percentage discount
    {"395", 4, true, 6, 6},           // amount payable per unit
    {"400", 3, false, 1, 30},         // customer's order number
    {"401", 3, false, 1, 30},         // consignment number
    {"402", 3, true, 17, 17},         // shipment identification
    {"403", 3, false, 1, 30},         // routing code
    {"410", 3, true, 13, 13, true},   // ship to GLN
    {"411", 3, true, 13, 13, true},   // bill to GLN
    {"412", 3, true, 13, 13, true},   // purchased from GLN
    {"413", 3, true, 13, 13, true},   // ship for GLN
    {"414", 3, true, 13, 13, true},   // physical location GLN
    {"415", 3, true, 13, 13, true},   // invoicing party GLN
    {"416", 3, true, 13, 13, true},   // production or service location GLN
    {"417", 3, true, 13, 13, true},   // party GLN
    {"420", 3, false, 1, 20},         // ship to postal code
    {"421", 3, false, 4, 12},         // ship to postal code, with country
    {"422", 3, true, 3, 3},           // country of origin
    {"423", 3, true, 3, 15},          // countries of initial processing
    {"424", 3, true, 3, 3},           // country of processing
    {"425", 3, true, 3, 15},          // countries of disassembly
    {"426", 3, true, 3, 3},           // country of full process chain
    {"427", 3, false, 1, 3},          // country subdivision of origin
    {"7001", 4, true, 13, 13},        // NATO stock number
    {"7002", 4, false, 1, 30},        // meat carcass classification
    {"7003", 4, true, 10, 10},        // expiration date and time
    {"7004", 4, true, 1, 4},          // active potency
    {"7005", 4, false, 1, 12},        // catch area
    {"7006", 4, true, 6, 6},          // first freeze date
    {"7007", 4, true, 6, 12},         // harvest date
    {"7008", 4, false, 1, 3},         // species for fishery purposes
    {"7009", 4, false, 1, 10},        // fishing gear type
    {"7010", 4, false, 1, 2},         // production method
    {"8001", 4, true, 14, 14},        // roll products
    {"8002", 4, false, 1, 20},        // mobile phone identifier
    {"8003", 4, false, 15, 30},       // GRAI
    {"8004", 4, false, 1, 30},        // GIAI
    {"8005", 4, true, 6, 6},          // price per unit of measure
    {"8006", 4, true, 18, 18},        // ITIP
    {"8007", 4, false, 1, 34},        // IBAN
    {"8008", 4, true, 8, 12},         // production date and time
    {"8012", 4, false, 1, 20},        // software version
    {"8017", 4, true, 18, 18, true},  // GSRN provider
    {"8018", 4, true, 18, 18, true},  // GSRN recipient
    {"8019", 4, true, 1, 10},         // service relation instance
    {"8020", 4, false, 1, 25},        // payment slip reference
    {"8200", 4, false, 1, 70},        // product URL
    {"90", 2, false, 1, 30},          // mutually agreed
    {"91", 2, false, 1, 90},          // company internal
    {"92", 2, false, 1, 90},          // company internal
    {"93", 2, false, 1, 90},          // company internal
    {"94", 2, false, 1, 90},          // company internal
    {"95", 2, false, 1, 90},          // company internal
    {"96", 2, false, 1, 90},          // company internal
    {"97", 2, false, 1, 90},          // company internal
    {"98", 2, false, 1, 90},          // company internal
    {"99", 2, false, 1, 90},          // company internal
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsDigit);
}

// The printable ASCII characters; GS1's own character set is a subset.
bool AllPrintable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

const Identifier* IdentifierAt(std::string_view text) {
  for (const Identifier& id : kIdentifiers) {
    if (text.starts_with(id.prefix) && text.size() >= id.ai_length &&
        AllDigits(text.substr(0, id.ai_length)))
      return &id;
  }
  return nullptr;
}

}  // namespace

bool IsElementString(std::string_view scanned) {
  return scanned.starts_with(kSymbologyPrefix) || scanned.starts_with(kGroupSeparator);
}

const std::string* ElementString::find(std::string_view ai) const {
  for (const auto& [id, data] : fields)
    if (id == ai) return &data;
  return nullptr;
}

const std::string* ElementString::gtin() const {
  const std::string* gtin = find("01");
  return gtin ? gtin : find("02");
}

std::optional<ElementString> Read(std::string_view scanned) {
  if (scanned.starts_with(kSymbologyPrefix)) scanned.remove_prefix(kSymbologyPrefix.size());
  ElementString read;
  while (!scanned.empty()) {
    // FNC1 ends a field of variable length; after a fixed one it is allowed.
    if (scanned.front() == kGroupSeparator) {
      scanned.remove_prefix(1);
      continue;
    }
    const Identifier* id = IdentifierAt(scanned);
    if (!id) return std::nullopt;
    std::string ai(scanned.substr(0, id->ai_length));
    scanned.remove_prefix(id->ai_length);
    size_t length =
        id->least == id->most ? id->most : std::min(scanned.find(kGroupSeparator), scanned.size());
    if (length < id->least || length > id->most || length > scanned.size()) return std::nullopt;
    std::string_view data = scanned.substr(0, length);
    scanned.remove_prefix(length);
    if (id->numeric ? !AllDigits(data) : !AllPrintable(data)) return std::nullopt;
    if (id->checked && CheckDigit(data.substr(0, data.size() - 1)) != data.back())
      return std::nullopt;
    read.fields.emplace_back(std::move(ai), std::string(data));
  }
  if (read.fields.empty()) return std::nullopt;
  return read;
}

char CheckDigit(std::string_view digits) {
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = 4 - weight;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string StoreCode(std::string_view gtin14) {
  if (gtin14.size() == 14 && gtin14.front() == '0') gtin14.remove_prefix(1);
  return std::string(gtin14);
}

std::optional<std::string> UnitEan(std::string_view gtin14) {
  if (gtin14.size() != 14 || !AllDigits(gtin14) || gtin14.front() < '1' || gtin14.front() > '8')
    return std::nullopt;
  const std::string_view unit = gtin14.substr(1, 12);
  return std::string(unit) + CheckDigit(unit);
}

}  // namespace gw::gs1
