// The audit of the whole store family: the records of every database file
// (or, on PostgreSQL, of every schema) merged in time order, and the log
// file that earlier versions appended to (DIR/gestione-wifi/registro.jsonl),
// taken in once into the configuration database.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/db/audit_log.h"

namespace gw {

std::filesystem::path AuditLogFile(const std::filesystem::path& files_dir);

// Takes the lines of an old log file into the configuration database in one
// transaction, then renames the file "registro.jsonl.importato". A log whose
// lines are there already (the rename did not happen) is only renamed.
// Nothing when there is no log file or no configuration database.
void ImportAuditFile(const std::filesystem::path& data);

struct AuditFilter {
  std::string since;     // yyyy-mm-dd[ hh:mm:ss]: records from then on; empty for all
  std::string terminal;  // only this terminal's records; empty for all
};

// Reads a date as `--since` takes it (yyyy-mm-dd or dd/mm/yyyy, an optional
// time hh:mm[:ss] after a blank) as the records write it; nullopt when it is
// not a date.
std::optional<std::string> AuditSince(const std::string& text);

// Every record of the store family, oldest first (records of one time in the
// order of their files and then the order they were written).
std::vector<db::AuditEntry> CollectAudit(const std::filesystem::path& data,
                                         const AuditFilter& filter = {});

// Prints the records as a table: time, terminal, screen, document and
// number separated by two blanks, "-" for a record without a terminal.
void PrintAudit(const std::vector<db::AuditEntry>& entries, std::ostream& out);

}  // namespace gw
