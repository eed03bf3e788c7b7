// The migration runs on one PostgreSQL connection, moving its search path
// from schema to schema, so that a single transaction holds every table.
#include "app/migrate.h"

#include <ostream>
#include <vector>

#include "core/db/database.h"
#include "core/db/engine.h"
#include "core/db/paths.h"
#include "core/db/recordset.h"
#include "core/db/schema.h"
#include "core/vb/vb.h"

namespace gw::app {
namespace {

struct Source {
  std::string program_path;
  db::DatabaseKind kind;
};

std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

int64_t Count(db::Connection& connection, const std::string& table) {
  auto statement = connection.prepare("SELECT count(*) FROM " + table);
  statement->step();
  return statement->column(0).integer();
}

// The files of the family that are in the folder, the tills included.
std::vector<Source> Sources(const std::filesystem::path& dir) {
  std::vector<Source> sources;
  for (const auto& [path, kind] : {std::pair{"\\tolv\\vorsa.mdb", db::DatabaseKind::Configuration},
                                   {"\\vorsa\\dati.mdb", db::DatabaseKind::Store},
                                   {"\\quib\\dati.mdb", db::DatabaseKind::Store},
                                   {"\\murantopexi\\dati.mdb", db::DatabaseKind::Store}}) {
    if (std::filesystem::is_regular_file(db::MapProgramPath(dir, path)))
      sources.push_back({path, kind});
  }
  if (!std::filesystem::is_regular_file(db::MapProgramPath(dir, "\\vorsa\\dati.mdb")))
    return sources;
  auto working = db::OpenStoreDatabase(dir, "\\vorsa\\dati.mdb", false);
  if (working->columns("casse").empty()) return sources;
  auto tills = working->prepare("SELECT \"percorsoint\" FROM \"casse\"");
  while (tills->step()) {
    Value path = tills->column(0);
    if (!path.isText() || vb::Trim(path.text()).empty()) continue;
    std::string program_path = vb::Trim(path.text());
    if (std::filesystem::is_regular_file(db::MapProgramPath(dir, program_path)))
      sources.push_back({program_path, db::DatabaseKind::Till});
  }
  return sources;
}

// A stored value as the typed column takes it: numbers that other programs
// wrote as text become numbers.
Value ForColumn(const db::FieldDef& field, const Value& value) {
  if (value.isNull() || !value.isText()) return value;
  switch (field.type) {
    case db::FieldType::Integer:
    case db::FieldType::Long:
    case db::FieldType::Currency:
    case db::FieldType::Number:
      return db::CoerceToField(field, value);
    default:
      return value;
  }
}

}  // namespace

void Migrate(const std::filesystem::path& dir, const std::string& uri, bool replace,
             std::ostream& progress) {
  const std::vector<Source> sources = Sources(dir);
  if (sources.empty()) throw db::Error("Nessun database da trasferire in " + dir.string() + ".");
  auto target = db::OpenPostgres(uri, "public", false);
  db::Connection& pg = *target;
  pg.execute("BEGIN");
  struct Copied {
    std::string table;
    int64_t rows;
  };
  std::vector<Copied> copied;
  for (const Source& source : sources) {
    const std::string schema = db::SchemaName(source.program_path);
    pg.execute("CREATE SCHEMA IF NOT EXISTS " + Quoted(schema));
    pg.execute("SET LOCAL search_path TO " + Quoted(schema) + ", gw, pg_catalog");
    db::CreateSchema(pg, source.kind);
    auto file = db::OpenStoreDatabase(dir, source.program_path, false);
    for (const db::TableDef& table : db::Tables(source.kind)) {
      const std::string qualified = Quoted(schema) + "." + Quoted(table.name);
      if (Count(pg, qualified) > 0) {
        if (!replace)
          throw db::Error("La tabella " + schema + "." + std::string(table.name) +
                          " contiene già dati: nulla è stato trasferito (--replace per "
                          "sostituirli).");
        pg.execute("DELETE FROM " + qualified);
      }
      const std::vector<std::string> present = file->columns(table.name);
      if (present.empty()) {
        progress << schema << "." << table.name << ": assente nel file\n";
        continue;
      }
      std::vector<const db::FieldDef*> fields;
      std::string names, marks;
      for (const db::FieldDef& field : table.fields) {
        std::string lower(field.name);
        for (char& c : lower)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        bool there = false;
        for (const std::string& name : present) there = there || name == lower;
        if (!there) continue;
        fields.push_back(&field);
        names += (names.empty() ? "" : ", ") + Quoted(field.name);
        marks += marks.empty() ? "?" : ", ?";
      }
      auto read =
          file->prepare("SELECT " + names + " FROM " + Quoted(table.name) + " ORDER BY rowid");
      auto write =
          pg.prepare("INSERT INTO " + qualified + " (" + names + ") VALUES (" + marks + ")");
      int64_t rows = 0;
      while (read->step()) {
        for (size_t i = 0; i < fields.size(); ++i)
          write->bind(static_cast<int>(i) + 1, ForColumn(*fields[i], read->column(int(i))));
        write->step();
        write->reset();
        ++rows;
      }
      progress << schema << "." << table.name << ": " << rows << " righe\n" << std::flush;
      copied.push_back({qualified, rows});
    }
  }
  for (const Copied& table : copied) {
    const int64_t there = Count(pg, table.table);
    if (there != table.rows)
      throw db::Error("Conteggio diverso per " + table.table + ": " + std::to_string(table.rows) +
                      " righe nel file, " + std::to_string(there) + " in PostgreSQL.");
  }
  pg.execute("COMMIT");
  progress << "trasferite " << copied.size() << " tabelle, conteggi verificati\n";
}

}  // namespace gw::app
