// Scale ticket files. A scale that weighs or counts the articles of one
// customer prints a ticket whose code begins with "99" and leaves a text
// file for it, one line per article in fixed columns (1-based):
//   19-24  scale article code ("codean" field codbil)
//   25-32  price in cents
//   33-37  quantity; all zeros means the price is in columns 56-63
//   54     sign; "-" also means the price is in columns 56-63
//   56-63  amount in cents
// Other columns are not read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw::receipts {

// The program path of the file a ticket's code names: characters 4 to 7 of
// the code between "c:\program files\vorsa\bilance\sco1" and ".dat".
std::string TicketFilePath(std::string_view code);

struct TicketLine {
  std::string scale_code;  // columns 19-24
  double price = 0;        // in money, from the column group the line's own fields choose
};

// One line of a ticket file; nullopt when it is too short for the columns
// it needs or its price is not a number. A carriage return at its end is
// not part of it.
std::optional<TicketLine> ParseTicketLine(std::string_view line);

// The lines of a ticket file that can be read, in file order; nullopt when
// there is no such file. Throws std::runtime_error when the file is there
// but cannot be read.
std::optional<std::vector<TicketLine>> ReadTicketFile(const std::filesystem::path& file);

}  // namespace gw::receipts
