// The migration runs on one PostgreSQL connection, moving its search path
// from schema to schema, so that a single transaction holds every table.
#include "app/migrate.h"

#include <algorithm>
#include <cmath>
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

// A column of a file's table: its name as the file spells it and the type
// it is copied with (a column the program does not declare keeps the type
// its file declares, by the program's reading of it).
struct Column {
  std::string name;
  db::FieldType type;
  bool wide = false;  // a 64-bit whole number
};

// The type a column of the file is created with in PostgreSQL, in the
// dialect that `init` writes.
std::string CreatedType(const Column& column) {
  if (column.wide) return "BIGINT";
  if (column.type == db::FieldType::Memo) return "TEXT";
  return std::string(db::DeclaredType(column.type));
}

std::string TypeName(const Column& column) {
  switch (column.type) {
    case db::FieldType::Integer:
      return "Integer";
    case db::FieldType::Long:
      return column.wide ? "intero a 64 bit" : "Long";
    case db::FieldType::Currency:
      return "Currency";
    case db::FieldType::Number:
      return "numerico";
    case db::FieldType::Date:
      return "data";
    default:
      return "testo";
  }
}

// The columns of a file's table in their order, with their types.
std::vector<Column> FileColumns(db::Connection& file, const std::string& table) {
  std::vector<Column> columns;
  auto statement = file.prepare("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
  statement->bind(1, Value(table));
  const db::TableDef* def = db::FindTable(table);
  while (statement->step()) {
    Column column;
    column.name = statement->column(0).text();
    const db::FieldDef* field = def ? def->field(column.name) : nullptr;
    const std::string declared = statement->column(1).toText();
    column.type = field ? field->type : db::TypeFromDeclared(declared);
    std::string upper = declared;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    column.wide = !field && column.type == db::FieldType::Long && upper.rfind("BIGINT", 0) == 0;
    columns.push_back(std::move(column));
  }
  return columns;
}

// The tables of a file, in the order they were created.
std::vector<std::string> FileTables(db::Connection& file) {
  std::vector<std::string> tables;
  auto statement = file.prepare(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
      "ESCAPE '\\' ORDER BY rowid");
  while (statement->step()) tables.push_back(statement->column(0).text());
  return tables;
}

// The tables of a schema of the target.
std::vector<std::string> TargetTables(db::Connection& pg, const std::string& schema) {
  std::vector<std::string> tables;
  auto statement = pg.prepare(
      "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
      "c.relnamespace WHERE n.nspname = ? AND c.relkind = 'r' ORDER BY c.relname");
  statement->bind(1, Value(schema));
  while (statement->step()) tables.push_back(statement->column(0).text());
  return tables;
}

std::string Lower(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A value as the clerk would read it in a message: a NUL shows as \0.
std::string Shown(const Value& value) {
  std::string out;
  for (char c : value.toText()) {
    if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  return out;
}

// A stored value as the typed column takes it, as the program reads it:
// numbers that other programs wrote as text become numbers, dates stored
// as numbers become dates. A value the column cannot hold as it is (a NUL
// in a text, a number beyond the column's range or with a fraction where
// whole numbers go, a text that is no number) is refused with the reason.
Value ForColumn(const Column& column, const Value& value, std::string& reason) {
  if (value.isNull()) return value;
  if (value.isText() && value.text().find('\0') != std::string::npos) {
    reason = "contiene un carattere nullo, che PostgreSQL non accetta nei testi";
    return value;
  }
  double number = 0;
  const bool numeric = value.isNumber() || (value.isText() && vb::TryCDbl(value.text(), number));
  if (value.isNumber()) number = vb::CDbl(value);
  switch (column.type) {
    case db::FieldType::Integer:
    case db::FieldType::Long: {
      if (!numeric) {
        reason = "non è un numero, come un campo " + TypeName(column) + " vuole";
        return value;
      }
      const double limit = column.type == db::FieldType::Integer ? 32768.0
                           : column.wide                         ? 9223372036854775808.0
                                                                 : 2147483648.0;
      if (value.kind() == Value::Kind::Integer) {
        const int64_t whole = value.integer();
        if (column.wide || (whole >= -limit && whole < limit)) return value;
      } else if (number >= -limit && number < limit) {
        if (number != std::floor(number)) {
          reason = "non è un numero intero, come un campo " + TypeName(column) + " vuole";
          return value;
        }
        return Value(static_cast<int64_t>(number));
      }
      reason = "è fuori dall'intervallo di un campo " + TypeName(column);
      return value;
    }
    case db::FieldType::Currency:
    case db::FieldType::Number:
      if (!numeric) {
        reason = "non è un numero, come un campo " + TypeName(column) + " vuole";
        return value;
      }
      if (!std::isfinite(number) ||
          (column.type == db::FieldType::Currency && std::fabs(number) >= 1e15)) {
        reason = "è fuori dall'intervallo di un campo " + TypeName(column);
        return value;
      }
      return value.isNumber() ? value : Value(number);
    case db::FieldType::Date:
      if (value.isNumber()) return Value(DateTime{number});
      return value;
    case db::FieldType::Text:
    case db::FieldType::Memo:
      return value.isNumber() ? Value(value.toText()) : value;
  }
  return value;
}

// The schemas of the store family that the target may hold: the fixed
// databases, the tills that the files name and those that the target's
// own till list names.
std::vector<std::string> FamilySchemas(db::Connection& pg, const std::vector<Source>& sources) {
  std::vector<std::string> schemas;
  auto add = [&](const std::string& schema) {
    for (const std::string& known : schemas)
      if (known == schema) return;
    schemas.push_back(schema);
  };
  for (const char* path :
       {"\\tolv\\vorsa.mdb", "\\vorsa\\dati.mdb", "\\quib\\dati.mdb", "\\murantopexi\\dati.mdb"})
    add(db::SchemaName(path));
  for (const Source& source : sources) add(db::SchemaName(source.program_path));
  const std::vector<std::string> working = TargetTables(pg, "vorsa_dati");
  if (std::find(working.begin(), working.end(), "casse") != working.end()) {
    auto tills = pg.prepare("SELECT \"percorsoint\" FROM \"vorsa_dati\".\"casse\"");
    while (tills->step()) {
      Value path = tills->column(0);
      if (path.isText() && !vb::Trim(path.text()).empty())
        add(db::SchemaName(vb::Trim(path.text())));
    }
  }
  return schemas;
}

}  // namespace

void Migrate(const std::filesystem::path& dir, const std::string& uri, bool replace,
             std::ostream& progress) {
  const std::vector<Source> sources = Sources(dir);
  if (sources.empty()) throw db::Error("Nessun database da trasferire in " + dir.string() + ".");
  auto target = db::OpenPostgres(uri, "public", false);
  db::Connection& pg = *target;
  pg.execute("BEGIN");
  db::InstallStoreFunctions(pg);
  auto refuse = [](const std::string& table) {
    throw db::Error("La tabella " + table +
                    " contiene già dati: nulla è stato trasferito (--replace per sostituirli).");
  };
  // Empties a table of the target, or refuses to when not replacing.
  auto clear = [&](const std::string& schema, const std::string& table, bool drop) {
    const std::string qualified = Quoted(schema) + "." + Quoted(table);
    if (Count(pg, qualified) > 0 && !replace) refuse(schema + "." + table);
    pg.execute((drop ? "DROP TABLE " : "DELETE FROM ") + qualified);
  };

  // A database of the family that the folder does not have: the files
  // stand for the whole family, so its schema goes.
  for (const std::string& schema : FamilySchemas(pg, sources)) {
    bool copied = false;
    for (const Source& source : sources)
      copied = copied || db::SchemaName(source.program_path) == schema;
    const std::vector<std::string> tables = TargetTables(pg, schema);
    if (copied || tables.empty()) continue;
    for (const std::string& table : tables) clear(schema, table, true);
    pg.execute("DROP SCHEMA " + Quoted(schema) + " CASCADE");
    progress << schema << ": assente nella cartella, rimosso\n";
  }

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
    const std::vector<std::string> file_tables = FileTables(*file);
    std::vector<std::string> tables;
    for (const db::TableDef& table : db::Tables(source.kind)) tables.emplace_back(table.name);
    for (const std::string& table : file_tables) {
      bool declared = false;
      for (const std::string& name : tables) declared = declared || Lower(name) == Lower(table);
      if (!declared) tables.push_back(table);
    }
    // Tables of the target that neither the program nor the file has.
    for (const std::string& table : TargetTables(pg, schema)) {
      bool known = false;
      for (const std::string& name : tables) known = known || Lower(name) == table;
      if (!known) clear(schema, table, true);
    }

    const size_t declared_tables = db::Tables(source.kind).size();
    for (size_t t = 0; t < tables.size(); ++t) {
      const std::string& table = tables[t];
      const bool declared = t < declared_tables;
      std::string file_name;
      for (const std::string& name : file_tables)
        if (Lower(name) == Lower(table)) file_name = name;
      const std::string qualified = Quoted(schema) + "." + Quoted(Lower(table));
      const std::vector<std::string> there = TargetTables(pg, schema);
      // A table of the program's own keeps its layout; another one takes
      // its file's.
      if (std::find(there.begin(), there.end(), Lower(table)) != there.end())
        clear(schema, Lower(table), !declared);
      if (file_name.empty()) {
        progress << schema << "." << table << ": assente nel file\n";
        continue;
      }
      const std::vector<Column> columns = FileColumns(*file, file_name);
      if (!declared) {
        std::string definition;
        for (const Column& column : columns)
          definition +=
              (definition.empty() ? "" : ", ") + Quoted(column.name) + " " + CreatedType(column);
        pg.execute("CREATE TABLE " + Quoted(table) + " (" + definition + ")");
      } else {
        const db::TableDef& def = db::Tables(source.kind)[t];
        for (const Column& column : columns)
          if (!def.field(column.name))
            pg.execute("ALTER TABLE " + Quoted(def.name) + " ADD COLUMN IF NOT EXISTS " +
                       Quoted(column.name) + " " + CreatedType(column));
      }
      std::string names, marks;
      for (const Column& column : columns) {
        names += (names.empty() ? "" : ", ") + Quoted(column.name);
        marks += marks.empty() ? "?" : ", ?";
      }
      auto read = file->prepare("SELECT rowid, " + names + " FROM " + Quoted(file_name) +
                                " ORDER BY rowid");
      auto write =
          pg.prepare("INSERT INTO " + qualified + " (" + names + ") VALUES (" + marks + ")");
      int64_t rows = 0;
      while (read->step()) {
        const std::string row = read->column(0).toText();
        // The row by its identity in the file.
        const std::string where =
            "Impossibile trasferire " + schema + "." + table + ", riga " + row;
        for (size_t i = 0; i < columns.size(); ++i) {
          const Value stored = read->column(static_cast<int>(i) + 1);
          std::string reason;
          const Value copy = ForColumn(columns[i], stored, reason);
          if (!reason.empty())
            throw db::Error(where + ", campo " + columns[i].name + ": il valore '" + Shown(stored) +
                            "' " + reason + ". Nulla è stato trasferito.");
          write->bind(static_cast<int>(i) + 1, copy);
        }
        try {
          write->step();
          // The engine's answer now rather than at a later row: a write of a
          // transaction may be sent ahead, and its error must name this row.
          pg.changes();
        } catch (const db::Error& error) {
          throw db::Error(where + ": " + error.what() + ". Nulla è stato trasferito.");
        }
        write->reset();
        ++rows;
      }
      progress << schema << "." << table << ": " << rows << " righe\n" << std::flush;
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
