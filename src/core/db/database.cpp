// Opening the store's databases by their program paths.
#include "core/db/database.h"

#include "core/db/paths.h"
#include "core/db/schema.h"

namespace gw::db {

Database::Database(std::string program_path, std::unique_ptr<Connection> connection)
    : program_path_(std::move(program_path)), connection_(std::move(connection)) {}

// Only tables the program declares can be opened.
TableRecordset Database::openTable(std::string_view table) {
  const TableDef* def = FindTable(table);
  if (!def) throw Error("Il motore di database non trova la tabella '" + std::string(table) + "'.");
  return TableRecordset(*this, *def);
}

std::unique_ptr<Connection> OpenStoreDatabase(const std::filesystem::path& data,
                                              std::string_view program_path, bool create) {
  if (IsConnectionUri(data.string()))
    return OpenPostgres(data.string(), SchemaName(program_path), create);
  std::filesystem::path file = MapProgramPath(data, program_path);
  // Only a create makes the missing folders, so the SQLite open can make the file.
  if (create) std::filesystem::create_directories(file.parent_path());
  return OpenSqlite(file.string(), create);
}

DatabasePool::DatabasePool(std::filesystem::path data_dir)
    : data_dir_(std::move(data_dir)), files_dir_(FilesFolder(data_dir_)) {}

Database& DatabasePool::open(std::string_view program_path) {
  const std::string key(program_path);
  // A program path already seen returns its Database at once, without mapping again.
  if (auto known = by_program_path_.find(key); known != by_program_path_.end())
    return *known->second;
  const bool postgres = IsConnectionUri(data_dir_.string());
  std::filesystem::path file = postgres ? std::filesystem::path(SchemaName(program_path))
                                        : MapProgramPath(data_dir_, program_path);
  auto it = open_.find(file);
  // Two program paths that map to the same file or schema share one Database and its connection.
  if (it != open_.end()) return *(by_program_path_[key] = it->second.get());
  std::error_code ec;
  // For SQLite a missing file is caught before opening, so the error names the program path; on
  // PostgreSQL a missing schema comes back as MissingDatabase.
  if (program_path.empty() || (!postgres && !std::filesystem::is_regular_file(file, ec)))
    throw Error("Impossibile trovare il file '" + std::string(program_path) + "'.");
  std::unique_ptr<Connection> connection;
  try {
    connection = OpenStoreDatabase(data_dir_, program_path, false);
  } catch (const MissingDatabase&) {
    throw Error("Impossibile trovare il file '" + std::string(program_path) + "'.");
  } catch (const Error& e) {
    throw Error("Impossibile aprire il database '" + std::string(program_path) + "': " + e.what());
  }
  auto db = std::make_unique<Database>(std::string(program_path), std::move(connection));
  // std::map keeps each Database in place as entries are added, so the raw pointers in
  // by_program_path_ stay valid for the pool's life.
  Database& opened = *open_.emplace(file, std::move(db)).first->second;
  by_program_path_[key] = &opened;
  return opened;
}

bool DatabasePool::exists(std::string_view program_path) {
  std::filesystem::path mapped = MapProgramPath(files_dir_, program_path);
  std::string extension = mapped.extension().string();
  // Lower-cases the extension in ASCII so ".MDB" also counts as ".mdb".
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (IsConnectionUri(data_dir_.string()) && extension == ".mdb") {
    try {
      // On PostgreSQL, whether a database is there is found by opening it, which also leaves it
      // open in the pool; any Error means it is not.
      open(program_path);
      return true;
    } catch (const Error&) {
      return false;
    }
  }
  std::error_code ec;
  return std::filesystem::is_regular_file(mapped, ec);
}

void Database::ensureTable(const TableDef& table) {
  // Remembers only tables found on the connection, never ones created here.
  if (tables_seen_.count(&table)) return;
  if (!connection_->columns(table.name).empty()) {
    tables_seen_.insert(&table);
    return;
  }
  // Not remembered: a transaction that rolls back takes the table with it.
  EnsureTable(*connection_, table);
}

Transaction::Transaction(Database& db) : db_(db) {
  // On SQLite, IMMEDIATE takes the write lock when the transaction begins, not at its first write.
  db_.connection().execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    // Errors are swallowed so the destructor never throws, even while an exception unwinds the
    // stack.
    db_.connection().execute("ROLLBACK");
  } catch (const Error&) {
    // The engine has already rolled the transaction back.
  }
}

void Transaction::commit() {
  // CommitFault is a weak symbol; with no definition its address is null and both calls are
  // skipped.
  if (CommitFault) CommitFault(db_.programPath(), CommitPoint::Before);
  db_.connection().execute("COMMIT");
  // Set only after COMMIT succeeds; if COMMIT throws, the destructor still tries ROLLBACK.
  done_ = true;
  if (CommitFault) CommitFault(db_.programPath(), CommitPoint::After);
}

}  // namespace gw::db
