// Shelf labels of a supplier order, EPL2.
#include "supplier/shelf_labels.h"

#include <cmath>

#include "core/vb/vb.h"

namespace gw::supplier {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Code page 850, bytes 0x80 to 0xFF, as Unicode code points.
constexpr char32_t kCodePage850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Decodes the UTF-8 character at `at`, moving past it; a malformed byte
// reads as itself and is passed over alone.
char32_t NextCharacter(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (lead < 0x80 || at + length > text.size()) {
    ++at;
    return lead;
  }
  char32_t code = lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (text[at + i] & 0x3F);
  at += length;
  return code;
}

// A text as the printer reads a quoted value: code page 850, "?" for what
// it cannot print, a quote and a backslash escaped, no line breaks.
std::string PrinterText(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const char32_t code = NextCharacter(text, at);
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code < 0x20 || code == 0x7F) {
      out += ' ';
    } else if (code < 0x80) {
      out += static_cast<char>(code);
    } else {
      char byte = '?';
      for (int i = 0; i < 128; ++i)
        if (kCodePage850[i] == code) byte = static_cast<char>(0x80 + i);
      out += byte;
    }
  }
  return out;
}

void Line(std::string& out, std::string_view command) {
  out += command;
  out += kCrLf;
}

void Quoted(std::string& out, std::string_view command, std::string_view value) {
  out += command;
  out += '"';
  out += PrinterText(value);
  out += '"';
  out += kCrLf;
}

}  // namespace

std::string BarcodeData(std::string_view ean, int32_t numero, int32_t line) {
  std::string code = vb::Left(ean, 13);
  code.append(13 - vb::Len(code), ' ');
  return code + vb::Format(Value(numero), "0000") + vb::Format(Value(line), "000") + "0000000";
}

std::string LabelBlock(std::string_view barcode, std::string_view desart, int32_t codcasa) {
  std::string out;
  for (std::string_view graphic : {"PCX1", "PCX2", "PCX3", "PCX4", "PCX5"}) {
    Quoted(out, "GK", graphic);
    Line(out, " ");
  }
  Line(out, "I8,1,001");
  Line(out, " ");
  for (std::string_view setup : {"OD", "Q799,1", "q839", "S4", "D5", "ZT", "JF", " ", "N"})
    Line(out, setup);
  Quoted(out, "B100,10,0,1,3,3,300,B,", barcode);
  Quoted(out, "A100,350,0,2,1,1,N,", desart);
  Quoted(out, "A100,380,0,2,1,1,N,", "PLOV FOOD");
  Quoted(out, "A100,410,0,2,1,1,N,", "Codice art. ");
  Quoted(out, "A350,410,0,2,1,1,N,", std::to_string(codcasa));
  Line(out, "P1");
  return out;
}

int64_t LabelCopies(const Value& collic) {
  const double count = collic.toDouble();
  if (collic.isNull() || count == 0) return 1;
  if (!std::isfinite(count) || count > static_cast<double>(kMostLabelsPerLine))
    return kTooManyLabels;
  return count < 1 ? 0 : static_cast<int64_t>(std::floor(count));
}

}  // namespace gw::supplier
