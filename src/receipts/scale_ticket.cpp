// Scale ticket files.
#include "receipts/scale_ticket.h"

#include <fstream>
#include <stdexcept>

#include "core/vb/vb.h"

namespace gw::receipts {
namespace {

constexpr std::string_view kTicketFolder = "c:\\program files\\vorsa\\bilance\\sco1";

// A field of a line by its 1-based columns.
std::string_view Columns(std::string_view line, size_t first, size_t last) {
  // first and last are 1-based and inclusive, so columns 19-24 become substr(18, 6). Callers check
  // the line length first.
  return line.substr(first - 1, last - first + 1);
}

// After trimming blanks, each character must be a digit; empty text gives nullopt. For example,
// "00001250" gives 1250 / 100 = 12.5.
std::optional<double> Cents(std::string_view field) {
  const std::string digits = vb::Trim(field);
  if (digits.empty()) return std::nullopt;
  double cents = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    cents = cents * 10 + (c - '0');
  }
  return cents / 100;
}

// A quantity of all zeros (or blanks) sells the line for its amount.
bool NoQuantity(std::string_view quantity) {
  for (char c : quantity)
    if (c != '0' && c != ' ') return false;
  return true;
}

}  // namespace

std::string TicketFilePath(std::string_view code) {
  // The four characters follow "sco1" directly. A code beginning "99012345" names the folder path
  // followed by "1234.dat".
  return std::string(kTicketFolder) + vb::Mid(code, 4, 4) + ".dat";
}

std::optional<TicketLine> ParseTicketLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  // Column 37 ends the quantity, the last field every line needs.
  if (line.size() < 37) return std::nullopt;
  // Column 54 is index 53 and is read only when the line reaches it.
  const bool negative = line.size() >= 54 && line[53] == '-';
  const bool by_amount = negative || NoQuantity(Columns(line, 33, 37));
  // A line priced by amount must reach column 63; a shorter one is dropped rather than read from
  // the unit-price columns.
  if (by_amount && line.size() < 63) return std::nullopt;
  const std::optional<double> price =
      by_amount ? Cents(Columns(line, 56, 63)) : Cents(Columns(line, 25, 32));
  if (!price) return std::nullopt;
  return TicketLine{std::string(Columns(line, 19, 24)), *price};
}

std::optional<std::vector<TicketLine>> ReadTicketFile(const std::filesystem::path& file) {
  std::error_code error;
  // The error_code overload makes a missing or unreachable path give nullopt instead of throwing.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Impossibile leggere il file " + file.string());
  std::vector<TicketLine> lines;
  std::string text;
  while (std::getline(in, text))
    if (std::optional<TicketLine> line = ParseTicketLine(text)) lines.push_back(*line);
  // bad() tells a read failure apart from the normal end of file that ends the loop.
  if (in.bad()) throw std::runtime_error("Impossibile leggere il file " + file.string());
  return lines;
}

}  // namespace gw::receipts
