// Where a path of the program's own lands under the data folder that stands
// for the terminal's drive.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace gw::db {

// Maps a program path ("\tolv\vorsa.mdb", "C:\kalvor\inve1.dat", or a path
// stored in a table) to its place under `dataDir`: a drive letter and its
// colon are dropped, each '\' (and '/') separates a folder, and the letters
// stay as written. A path that begins with neither a drive letter nor '\' is
// taken relative to `dataDir`, which comes to the same place. "." is skipped
// and ".." goes up a folder but never above `dataDir`, as on a drive's root.
// An empty path gives `dataDir` itself.
std::filesystem::path MapProgramPath(const std::filesystem::path& dataDir,
                                     std::string_view programPath);

// True when the data folder is given as a PostgreSQL connection URI
// ("postgresql://user@host:port/dbname" or "postgres://...").
bool IsConnectionUri(std::string_view data);

// Where the program's files go (export files, scale tickets, pairing, the
// audit log): the data folder, or the working directory when the databases
// are in PostgreSQL.
std::filesystem::path FilesFolder(const std::filesystem::path& data);

// The schema that holds a database of the store family in PostgreSQL: its
// path under the data folder without the extension, "/" as "_", in lower
// case ("\quib\dati.mdb" is "quib_dati").
std::string SchemaName(std::string_view programPath);

}  // namespace gw::db
