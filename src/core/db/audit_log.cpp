// Audit records in the store's own database files.
#include "core/db/audit_log.h"

#include <cmath>

#include "core/db/database.h"
#include "core/db/engine.h"
#include "core/db/schema.h"

namespace gw::db {

void RecordAudit(Database& db, const AuditEntry& entry) {
  const TableDef* table = FindTable(kAuditTable);
  // Creates the audit table when the file lacks it, inside the caller's transaction when there is
  // one.
  db.ensureTable(*table);
  TableRecordset records = db.openTable(kAuditTable);
  records.addNew();
  records.set("ora", Value(entry.time));
  records.set("terminale", Value(entry.terminal));
  records.set("schermata", Value(entry.screen));
  records.set("documento", Value(entry.document));
  // Stored as a double; ReadAudit rounds it back with llround, which returns the same integer for
  // magnitudes up to 2^53.
  records.set("numero", Value(static_cast<double>(entry.number)));
  records.update();
}

std::vector<AuditEntry> ReadAudit(Connection& connection) {
  std::vector<AuditEntry> entries;
  // No columns means no table, so a database without the audit table reads as empty rather than
  // failing in prepare.
  if (connection.columns(kAuditTable).empty()) return entries;
  auto rows = connection.prepare(
      "SELECT ora, terminale, schermata, documento, numero FROM gw_registro ORDER BY rowid");
  while (rows->step()) {
    AuditEntry entry;
    entry.time = rows->column(0).toText();
    entry.terminal = rows->column(1).toText();
    entry.screen = rows->column(2).toText();
    entry.document = rows->column(3).toText();
    const Value number = rows->column(4);
    // A Null number reads as 0.
    entry.number = number.isNull() ? 0 : static_cast<int64_t>(std::llround(number.toDouble()));
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace gw::db
