// Moving a store's databases from the SQLite files of a data folder into
// PostgreSQL, one schema per file as `init` names them.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace gw::app {

// Copies every table of the store family's files in `dir` (the
// configuration, working and store databases and the tills that "casse"
// names) into the database at `uri`, creating what is missing as `init`
// does; tables and columns the program does not declare keep the types
// their files declare. All or nothing: one transaction, committed only when
// every table's row count matches its file's. Writes a line per table to
// `progress`. Throws db::Error, naming table, row, field and value, for a
// value that cannot arrive as it is. Refuses (throws db::Error) a target
// whose family's tables already hold rows unless `replace`, which makes the
// target the folder's family: emptied tables, and no database or table that
// the folder lacks.
void Migrate(const std::filesystem::path& dir, const std::string& uri, bool replace,
             std::ostream& progress);

}  // namespace gw::app
