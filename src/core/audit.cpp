// Merging the audit records of the store family's databases.
#include "core/audit.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>

#include "core/db/database.h"
#include "core/db/engine.h"
#include "core/db/paths.h"
#include "core/db/schema.h"

namespace gw {
namespace {

// The configuration database's program path, through which OpenConfiguration finds the file and
// AuditSchemas picks the schema it connects with; that open does not create, so AuditSchemas fails
// when this schema is missing.
constexpr std::string_view kConfigurationDatabase = "\\tolv\\vorsa.mdb";

// Compares the first 16 bytes with the SQLite header; a file shorter than 16 bytes fails the read,
// leaves the stream false and so counts as not SQLite.
bool IsSqliteFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[16] = {};
  in.read(head, sizeof head);
  return in && std::string_view(head, sizeof head) == std::string_view("SQLite format 3\0", 16);
}

// The store's database files under the data folder, in path order; the
// program's own folder holds none.
std::vector<std::filesystem::path> DatabaseFiles(const std::filesystem::path& data) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(data, error), end;
  // An error from the iterator ends the walk quietly, and the files found up to then are returned.
  for (; !error && it != end; it.increment(error)) {
    // Skips the program's own folder: disable_recursion_pending keeps the iterator out of its
    // contents, and continue skips the entry itself.
    if (it->is_directory() && it->path().filename() == "gestione-wifi") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && IsSqliteFile(it->path())) files.push_back(it->path());
  }
  // Path order here becomes the tie order that the stable sort in CollectAudit keeps for records
  // of equal time.
  std::sort(files.begin(), files.end());
  return files;
}

// The schemas of a PostgreSQL database that hold audit records.
std::vector<std::string> AuditSchemas(const std::string& uri) {
  std::unique_ptr<db::Connection> connection =
      db::OpenPostgres(uri, db::SchemaName(kConfigurationDatabase), false);
  auto schemas = connection->prepare(
      "SELECT table_schema FROM information_schema.tables WHERE table_name = 'gw_registro' "
      "ORDER BY table_schema");
  std::vector<std::string> names;
  while (schemas->step()) names.push_back(schemas->column(0).toText());
  return names;
}

std::unique_ptr<db::Connection> OpenConfiguration(const std::filesystem::path& data) {
  // A folder without the configuration file gives nullptr before any open; a URI is always tried,
  // and a missing schema (MissingDatabase) also gives nullptr.
  if (!db::IsConnectionUri(data.string()) &&
      !std::filesystem::is_regular_file(db::MapProgramPath(data, kConfigurationDatabase)))
    return nullptr;
  try {
    return db::OpenStoreDatabase(data, kConfigurationDatabase, false);
  } catch (const db::MissingDatabase&) {
    return nullptr;
  }
}

}  // namespace

std::filesystem::path AuditLogFile(const std::filesystem::path& files_dir) {
  return files_dir / "gestione-wifi" / "registro.jsonl";
}

void ImportAuditFile(const std::filesystem::path& data) {
  const std::filesystem::path file = AuditLogFile(db::FilesFolder(data));
  std::error_code error;
  // The error_code overload makes a path that cannot be examined count as no log file instead of
  // throwing.
  if (!std::filesystem::is_regular_file(file, error)) return;
  std::unique_ptr<db::Connection> connection = OpenConfiguration(data);
  if (!connection) return;
  db::Database configuration(std::string(kConfigurationDatabase), std::move(connection));
  {
    // The emptiness check and the inserts share one transaction; if a line throws, the destructor
    // rolls back, the file keeps its name and the next call tries again.
    db::Transaction transaction(configuration);
    // Only lines taken in ever fill this table, so lines there mean the
    // file was taken in and only its rename is missing.
    if (db::ReadAudit(configuration.connection()).empty()) {
      std::ifstream in(file);
      std::string text;
      while (std::getline(in, text)) {
        // Parsing without exceptions yields a discarded value for a malformed line, which is not
        // an object and is skipped; missing keys take "" or 0.
        nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        if (!line.is_object()) continue;
        db::RecordAudit(configuration, {line.value("time", ""), line.value("terminal", ""),
                                        line.value("screen", ""), line.value("document", ""),
                                        line.value("number", int64_t(0))});
      }
    }
    transaction.commit();
  }
  std::filesystem::path taken = file;
  taken += ".importato";
  // Renaming only after the commit means a stop in between leaves the lines stored and the file
  // unrenamed, which the emptiness check above then turns into a rename alone.
  std::filesystem::rename(file, taken);
}

std::optional<std::string> AuditSince(const std::string& text) {
  static const std::regex iso(R"((\d{4})-(\d{2})-(\d{2})(?: (\d{2}):(\d{2})(?::(\d{2}))?)?)");
  static const std::regex italian(R"((\d{2})/(\d{2})/(\d{4})(?: (\d{2}):(\d{2})(?::(\d{2}))?)?)");
  std::smatch m;
  std::string year, month, day;
  if (std::regex_match(text, m, iso)) {
    year = m[1], month = m[2], day = m[3];
  } else if (std::regex_match(text, m, italian)) {
    day = m[1], month = m[2], year = m[3];
  } else {
    return std::nullopt;
  }
  // The groups hold only digits, so stoi cannot fail; e.g. "05/03/2024 09:30" gives "2024-03-05
  // 09:30:00", while "5/3/2024" or "…9:30" match neither pattern.
  const int mm = std::stoi(month), dd = std::stoi(day);
  if (mm < 1 || mm > 12 || dd < 1 || dd > 31) return std::nullopt;
  // The fixed-width yyyy-mm-dd form lets CollectAudit filter by plain string comparison.
  std::string since = year + "-" + month + "-" + day;
  if (m[4].matched) {
    if (std::stoi(m[4]) > 23 || std::stoi(m[5]) > 59) return std::nullopt;
    since += " " + m[4].str() + ":" + m[5].str() + ":" + (m[6].matched ? m[6].str() : "00");
  }
  return since;
}

std::vector<db::AuditEntry> CollectAudit(const std::filesystem::path& data,
                                         const AuditFilter& filter) {
  std::vector<db::AuditEntry> all;
  auto take = [&](db::Connection& connection) {
    for (db::AuditEntry& entry : db::ReadAudit(connection)) {
      // String order equals time order in this format; a since of "2024-03-05" sorts before
      // "2024-03-05 00:00:00", so that whole day's records are kept.
      if (!filter.since.empty() && entry.time < filter.since) continue;
      if (!filter.terminal.empty() && entry.terminal != filter.terminal) continue;
      all.push_back(std::move(entry));
    }
  };
  if (db::IsConnectionUri(data.string())) {
    // Each schema gets its own connection, released as soon as its records are taken.
    for (const std::string& schema : AuditSchemas(data.string()))
      take(*db::OpenPostgres(data.string(), schema, false));
  } else {
    for (const std::filesystem::path& file : DatabaseFiles(data))
      take(*db::OpenSqlite(file.string(), false));
  }
  // Stable, so records of equal time stay in schema or file order and then in written order.
  std::stable_sort(all.begin(), all.end(), [](const db::AuditEntry& a, const db::AuditEntry& b) {
    return a.time < b.time;
  });
  return all;
}

void PrintAudit(const std::vector<db::AuditEntry>& entries, std::ostream& out) {
  for (const db::AuditEntry& entry : entries)
    out << entry.time << "  " << (entry.terminal.empty() ? "-" : entry.terminal) << "  "
        << entry.screen << "  " << entry.document << "  " << entry.number << "\n";
}

}  // namespace gw
