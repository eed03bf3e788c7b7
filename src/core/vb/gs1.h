// GS1 element strings: what a scanner sends for a GS1-128 symbol, such as a
// supplier's case label. The text is a run of application identifiers (AI),
// each followed by its data; a field of variable length ends with FNC1,
// which a scanner sends as the GS character (0x1D). The symbol is known as
// GS1 by a leading FNC1 (a GS) or by the symbology prefix "]C1".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw::gs1 {

inline constexpr char kGroupSeparator = '\x1D';

// True when `scanned` is announced as a GS1 element string: it begins with
// "]C1" or with GS. Nothing more is checked.
bool IsElementString(std::string_view scanned);

// The fields of one element string, in the order read.
struct ElementString {
  std::vector<std::pair<std::string, std::string>> fields;  // AI, data

  // The data of `ai`, or nullptr when the string has no such field.
  const std::string* find(std::string_view ai) const;
  // The GTIN the string is about: (01), else (02); nullptr when neither.
  const std::string* gtin() const;
};

// Reads an element string announced as IsElementString says. nullopt when
// it is not well formed (an AI this reader does not know, data too short or
// too long, letters in a numeric field) or when a GTIN, SSCC or GLN in it
// has a wrong check digit.
std::optional<ElementString> Read(std::string_view scanned);

// The GS1 check digit of `digits` (the digits before it).
char CheckDigit(std::string_view digits);

// A GTIN-14 as the store's codes are written: a leading 0 dropped, so that
// an EAN-13 inside it is its 13 digits; any other GTIN-14 unchanged.
std::string StoreCode(std::string_view gtin14);

// The EAN-13 of the unit inside a case GTIN-14 whose indicator digit is 1
// to 8: the indicator dropped and the check digit computed again. nullopt
// for any other indicator (0: the GTIN is the unit's own; 9: a variable
// measure item).
std::optional<std::string> UnitEan(std::string_view gtin14);

}  // namespace gw::gs1
