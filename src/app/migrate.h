// Moving a store's databases from the SQLite files of a data folder into
// PostgreSQL, one schema per file as `init` names them.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace gw::app {

// Copies every declared table of the store family's files in `dir` (the
// configuration, working and store databases and the tills that "casse"
// names) into the database at `uri`, creating what is missing as `init`
// does. All or nothing: one transaction, committed only when every table's
// row count matches its file's. Writes a line per table to `progress`.
// Refuses (throws db::Error) a target whose tables already hold rows unless
// `replace`, which empties them first.
void Migrate(const std::filesystem::path& dir, const std::string& uri, bool replace,
             std::ostream& progress);

}  // namespace gw::app
