// Program paths mapped under the data folder.
#include "core/db/paths.h"

#include <string>
#include <vector>

namespace gw::db {

// Maps program paths under the data folder and derives names from them: MapProgramPath drops a
// drive prefix and folds "." and ".." into a list of folders, SchemaName runs it against an empty
// root and joins the pieces with "_", and FilesFolder asks IsConnectionUri whether the data folder
// is a PostgreSQL URI.
std::filesystem::path MapProgramPath(const std::filesystem::path& dataDir,
                                     std::string_view programPath) {
  std::string_view rest = programPath;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z')))
    rest.remove_prefix(2);

  std::vector<std::string> parts;
  size_t start = 0;
  // "<=" makes the loop run once after a trailing separator, giving an empty part that is skipped;
  // for "\a\..\b" the parts are "", "a", "..", "b", leaving only "b".
  while (start <= rest.size()) {
    size_t end = rest.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view part = rest.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }

  std::filesystem::path mapped = dataDir;
  for (const std::string& part : parts) mapped /= std::filesystem::path(part);
  return mapped;
}

bool IsConnectionUri(std::string_view data) {
  // rfind from position 0 tests only for a prefix.
  return data.rfind("postgresql://", 0) == 0 || data.rfind("postgres://", 0) == 0;
}

std::filesystem::path FilesFolder(const std::filesystem::path& data) {
  return IsConnectionUri(data.string()) ? std::filesystem::current_path() : data;
}

std::string SchemaName(std::string_view programPath) {
  std::filesystem::path relative = MapProgramPath("", programPath);
  std::string name;
  for (const auto& part : relative) {
    std::string piece = part.string();
    if (!name.empty()) name += '_';
    name += piece;
  }
  std::string stem = relative.stem().string();
  // For "quib_dati.mdb" the filename "dati.mdb" (8 characters) is cut from the end and the stem
  // "dati" appended, giving "quib_dati".
  if (!relative.empty() && relative.has_extension())
    name = name.substr(0, name.size() - relative.filename().string().size()) + stem;
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

}  // namespace gw::db
