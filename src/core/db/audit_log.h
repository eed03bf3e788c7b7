// The audit of who did what: a table of the program's own ("gw_registro")
// in the database file that each act writes, written in the transaction of
// the act, so that a document and its record are stored together or not at
// all. `gestione-wifi audit` merges the files' records (core/audit.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gw::db {

class Connection;
class Database;

struct AuditEntry {
  std::string time;      // yyyy-mm-dd hh:mm:ss
  std::string terminal;  // the paired terminal's name; empty when there is none
  std::string screen;
  std::string document;
  int64_t number = 0;
};

// Writes the entry in `db`. Inside the caller's transaction it is stored
// with the act or not at all; outside one it is stored at once.
void RecordAudit(Database& db, const AuditEntry& entry);

// The entries a database holds, in the order they were written; none when
// it has no audit table.
std::vector<AuditEntry> ReadAudit(Connection& connection);

}  // namespace gw::db
