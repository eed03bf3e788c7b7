// The audit log: who confirmed, transferred, deleted or changed what. One
// JSON line per act, appended to DIR/gestione-wifi/registro.jsonl under the
// data folder, apart from the store's databases:
//
//   {"time":"2026-03-02 10:15:00","terminal":"terminale 3","screen":"cnford",
//    "document":"ORDINE M","number":42}
//
// Screens record through ui::Terminal::audit(), which adds the time and the
// terminal's name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace gw {

struct AuditEntry {
  std::string time;      // yyyy-mm-dd hh:mm:ss
  std::string terminal;  // the paired terminal's name; empty when there is none
  std::string screen;
  std::string document;
  int64_t number = 0;
};

std::filesystem::path AuditLogFile(const std::filesystem::path& data_dir);

// Appends the entry as one line, in one write, so that the lines of
// terminals recording at once never mix. Throws when the file cannot be
// written.
void AppendAudit(const std::filesystem::path& data_dir, const AuditEntry& entry);

// Prints the log as a table, oldest first: time, terminal, screen, document
// and number separated by two blanks. A line that is not an entry is
// printed as it stands. Nothing when there is no log yet.
void PrintAudit(const std::filesystem::path& data_dir, std::ostream& out);

}  // namespace gw
