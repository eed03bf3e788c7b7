// Creating the database files of a data folder.
#include "app/data_folder.h"

#include <string>

#include "core/db/database.h"
#include "core/db/engine.h"
#include "core/db/paths.h"
#include "core/db/schema.h"
#include "core/vb/vb.h"

namespace gw::app {
namespace {

// A database file as the program names its path, and the kind of schema that file gets.
struct FamilyFile {
  const char* programPath;
  db::DatabaseKind kind;
};

constexpr FamilyFile kFiles[] = {
    {"\\tolv\\vorsa.mdb", db::DatabaseKind::Configuration},
    {"\\vorsa\\dati.mdb", db::DatabaseKind::Store},
    {"\\quib\\dati.mdb", db::DatabaseKind::Store},
    {"\\murantopexi\\dati.mdb", db::DatabaseKind::Store},
};

// The working database, whose "casse" names the tills.
constexpr const char* kWorkingDatabase = "\\vorsa\\dati.mdb";

void CreateDatabase(const std::filesystem::path& dir, std::string_view program_path,
                    db::DatabaseKind kind) {
  // Opens the file with true as the last argument, unlike the later read of the working database,
  // and lays the schema of that kind on it.
  db::CreateSchema(*db::OpenStoreDatabase(dir, program_path, true), kind);
}

}  // namespace

void InitDataFolder(const std::filesystem::path& dir) {
  for (const FamilyFile& file : kFiles) CreateDatabase(dir, file.programPath, file.kind);

  auto working = db::OpenStoreDatabase(dir, kWorkingDatabase, false);
  auto tills = working->prepare("SELECT \"percorsoint\" FROM \"casse\"");
  while (tills->step()) {
    Value path = tills->column(0);
    // Null, non-text and blank paths name no till and are skipped.
    if (!path.isText() || vb::Trim(path.text()).empty()) continue;
    // Trimmed, so spaces around the path in percorsoint do not change it.
    CreateDatabase(dir, vb::Trim(path.text()), db::DatabaseKind::Till);
  }
  tills->reset();
}

}  // namespace gw::app
