// The engine of a chain of stores: one PostgreSQL database, each database
// file of the store family a schema of it. Statements are translated from
// the embedded engine's dialect (pg_sql.h) and prepared once per
// connection; the store's text comparison and functions are those `init`
// creates in the schema "gw", which the search path puts before the
// built-in ones.
#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "core/db/engine.h"
#include "core/db/pg_sql.h"
#include "core/db/schema.h"
#include "core/vb/vb.h"

namespace gw::db {
namespace {

// Statements nobody holds that a connection keeps prepared for reuse.
constexpr size_t kIdleStatementLimit = 64;
// How long a statement waits for another terminal's lock before failing,
// as the embedded engine's busy timeout.
constexpr const char* kLockTimeout = "15s";
// A statement outside a transaction that lost a conflict with another
// terminal runs again, up to this many times.
constexpr int kConflictRetries = 5;

// Type identifiers of the built-in types the store's columns use.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

std::string QuotedName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ErrorText(const PGresult* result, PGconn* conn) {
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string text = primary ? primary : PQerrorMessage(conn);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

bool IsConflict(const PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  return state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0);
}

bool Succeeded(const PGresult* result) {
  ExecStatusType status = PQresultStatus(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// A number as PostgreSQL reads it: decimal point, every digit kept.
std::string NumberText(double d) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", d);
  return buffer;
}

// A 64-bit key of the schema for the lock that write transactions take.
int64_t LockKey(std::string_view schema) {
  uint64_t hash = 1469598103934665603ULL;
  for (char c : schema) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return static_cast<int64_t>(hash);
}

std::string_view DeclaredOfPostgresType(Oid type) {
  switch (type) {
    case kInt2:
    case kBool:
      return DeclaredType(FieldType::Integer);
    case kInt4:
    case kInt8:
    case kOid:
      return DeclaredType(FieldType::Long);
    case kNumeric:
      return DeclaredType(FieldType::Currency);
    case kFloat4:
    case kFloat8:
      return DeclaredType(FieldType::Number);
    default:
      return DeclaredType(FieldType::Text);
  }
}

// The store's text comparison and functions, in the schema "gw" that every
// connection's search path puts before the built-in one. Texts compare by
// their key: blind to ASCII case and to trailing blanks, byte by byte (the
// store's text columns are created with the "C" collation). The operator
// functions are plain SQL, so that the planner inlines them and an index on
// a column's key serves comparisons and ORDER BY alike.
constexpr const char* kStoreFunctions = R"sql(
CREATE SCHEMA IF NOT EXISTS gw;
CREATE OR REPLACE FUNCTION gw.fold(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT pg_catalog.lower(pg_catalog.rtrim($1, ' ') COLLATE "C") $$;
CREATE OR REPLACE FUNCTION gw.sortkey(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT gw.fold($1) $$;
CREATE OR REPLACE FUNCTION gw.sortkey(anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION gw.text_eq(text, text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT gw.fold($1) OPERATOR(pg_catalog.=) gw.fold($2) $$;
CREATE OR REPLACE FUNCTION gw.text_ne(text, text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT gw.fold($1) OPERATOR(pg_catalog.<>) gw.fold($2) $$;
CREATE OR REPLACE FUNCTION gw.text_lt(text, text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT gw.fold($1) OPERATOR(pg_catalog.<) gw.fold($2) $$;
CREATE OR REPLACE FUNCTION gw.text_le(text, text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT gw.fold($1) OPERATOR(pg_catalog.<=) gw.fold($2) $$;
CREATE OR REPLACE FUNCTION gw.text_gt(text, text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT gw.fold($1) OPERATOR(pg_catalog.>) gw.fold($2) $$;
CREATE OR REPLACE FUNCTION gw.text_ge(text, text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT gw.fold($1) OPERATOR(pg_catalog.>=) gw.fold($2) $$;
CREATE OR REPLACE FUNCTION gw.text_like(text, text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT pg_catalog.lower($1 COLLATE "C") OPERATOR(pg_catalog.~~) pg_catalog.lower($2 COLLATE "C") $$;
CREATE OR REPLACE FUNCTION gw.text_notlike(text, text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT pg_catalog.lower($1 COLLATE "C") OPERATOR(pg_catalog.!~~) pg_catalog.lower($2 COLLATE "C") $$;
DO $$
DECLARE
  definitions text[] := ARRAY[
    '= (FUNCTION = gw.text_eq, COMMUTATOR = OPERATOR(gw.=), NEGATOR = OPERATOR(gw.<>), RESTRICT = eqsel, JOIN = eqjoinsel)',
    '<> (FUNCTION = gw.text_ne, COMMUTATOR = OPERATOR(gw.<>), NEGATOR = OPERATOR(gw.=), RESTRICT = neqsel, JOIN = neqjoinsel)',
    '< (FUNCTION = gw.text_lt, COMMUTATOR = OPERATOR(gw.>), NEGATOR = OPERATOR(gw.>=), RESTRICT = scalarltsel, JOIN = scalarltjoinsel)',
    '<= (FUNCTION = gw.text_le, COMMUTATOR = OPERATOR(gw.>=), NEGATOR = OPERATOR(gw.>), RESTRICT = scalarlesel, JOIN = scalarlejoinsel)',
    '> (FUNCTION = gw.text_gt, COMMUTATOR = OPERATOR(gw.<), NEGATOR = OPERATOR(gw.<=), RESTRICT = scalargtsel, JOIN = scalargtjoinsel)',
    '>= (FUNCTION = gw.text_ge, COMMUTATOR = OPERATOR(gw.<=), NEGATOR = OPERATOR(gw.<), RESTRICT = scalargesel, JOIN = scalargejoinsel)',
    '~~ (FUNCTION = gw.text_like, NEGATOR = OPERATOR(gw.!~~), RESTRICT = likesel, JOIN = likejoinsel)',
    '!~~ (FUNCTION = gw.text_notlike, NEGATOR = OPERATOR(gw.~~), RESTRICT = nlikesel, JOIN = nlikejoinsel)'];
  definition text;
BEGIN
  FOREACH definition IN ARRAY definitions LOOP
    BEGIN
      EXECUTE 'CREATE OPERATOR gw.' || pg_catalog.replace(definition, '(FUNCTION', '(LEFTARG = text, RIGHTARG = text, FUNCTION');
    EXCEPTION WHEN duplicate_function THEN
      NULL;
    END;
  END LOOP;
END $$;
CREATE OR REPLACE FUNCTION gw.val(text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  parts text[] := pg_catalog.regexp_match($1, '^[ \t]*([+-]?)[ \t]*([0-9.]*)(,[0-9]*)?([eEdD][+-]?[0-9]+)?[ \t]*$');
  whole text;
  fraction text;
BEGIN
  IF parts IS NULL THEN
    RETURN NULL;
  END IF;
  whole := pg_catalog.replace(parts[2], '.', '');
  fraction := pg_catalog.substr(coalesce(parts[3], ','), 2);
  IF whole = '' AND fraction = '' THEN
    RETURN NULL;
  END IF;
  RETURN (parts[1] || '0' || whole || '.' || fraction || '0e' || coalesce(pg_catalog.substr(parts[4], 2), '0'))::double precision;
EXCEPTION WHEN numeric_value_out_of_range OR invalid_text_representation THEN
  RETURN NULL;
END $$;
CREATE OR REPLACE FUNCTION gw.val(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION gw.isnumeric(text) RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT gw.val($1) IS NOT NULL $$;
CREATE OR REPLACE FUNCTION gw.isnumeric(double precision) RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT $1 IS NOT NULL $$;
CREATE OR REPLACE FUNCTION gw.mid(text, integer, integer) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF $2 < 1 OR $3 < 0 THEN
    RAISE EXCEPTION 'Chiamata di routine o argomento non validi';
  END IF;
  RETURN pg_catalog.substr($1, $2, $3);
END $$;
CREATE OR REPLACE FUNCTION gw.mid(text, integer) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF $2 < 1 THEN
    RAISE EXCEPTION 'Chiamata di routine o argomento non validi';
  END IF;
  RETURN pg_catalog.substr($1, $2);
END $$;
CREATE OR REPLACE AGGREGATE gw.total(double precision) (SFUNC = pg_catalog.float8pl, STYPE = double precision, INITCOND = '0');
)sql";

class PgConnection;

class PgStatement final : public Statement {
 public:
  PgStatement(PgConnection& connection, std::shared_ptr<const bool> connection_open,
              std::string name, TranslatedSql sql)
      : connection_(connection),
        connection_open_(std::move(connection_open)),
        name_(std::move(name)),
        sql_(std::move(sql)) {
    params_.resize(sql_.parameters);
    null_.assign(sql_.parameters, true);
  }
  ~PgStatement() override;

  void bind(int index, const Value& value) override {
    if (index < 1 || index > sql_.parameters) throw Error("Indice di parametro fuori intervallo.");
    const size_t i = static_cast<size_t>(index - 1);
    null_[i] = value.isNull();
    switch (value.kind()) {
      case Value::Kind::Null:
        params_[i].clear();
        break;
      case Value::Kind::Integer:
        params_[i] = std::to_string(value.integer());
        break;
      case Value::Kind::Double:
        params_[i] = NumberText(value.real());
        break;
      case Value::Kind::Text:
        params_[i] = value.text();
        break;
      case Value::Kind::Date:
        params_[i] = vb::StorageDateText(value.date());
        break;
    }
  }

  bool step() override;

  void reset() override {
    result_.reset();
    row_ = -1;
    done_ = false;
    null_.assign(sql_.parameters, true);
  }

  int columnCount() const override { return PQnfields(shape()); }
  std::string columnName(int column) const override {
    std::string name = PQfname(shape(), column);
    auto spelled = sql_.spelling.find(name);
    return spelled == sql_.spelling.end() ? name : spelled->second;
  }
  std::string columnDeclType(int column) const override;
  Value column(int column) const override;

  bool in_use = false;
  uint64_t last_used = 0;

 private:
  const PGresult* shape() const;

  PgConnection& connection_;
  // False once the connection has closed: a statement held past it has
  // nothing left to close.
  std::shared_ptr<const bool> connection_open_;
  std::string name_;
  TranslatedSql sql_;
  std::vector<std::string> params_;
  std::vector<bool> null_;
  std::shared_ptr<PGresult> result_;
  mutable std::shared_ptr<PGresult> description_;
  int row_ = -1;
  bool done_ = false;
};

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class PgConnection final : public Connection {
 public:
  PgConnection(const std::string& uri, const std::string& schema, bool create)
      : schema_(schema), conn_(PQconnectdb(uri.c_str())) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      std::string message = conn_ ? ErrorText(nullptr, conn_) : "out of memory";
      PQfinish(conn_);
      throw Error("Impossibile aprire il database " + schema + ": " + message);
    }
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    try {
      if (create) {
        run("CREATE SCHEMA IF NOT EXISTS " + QuotedName(schema));
      } else {
        const char* values[] = {schema.c_str()};
        Result found(PQexecParams(conn_, "SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1",
                                  1, nullptr, values, nullptr, nullptr, 0),
                     PQclear);
        if (!Succeeded(found.get())) throw Error(ErrorText(found.get(), conn_));
        if (PQntuples(found.get()) == 0)
          throw MissingDatabase("Impossibile trovare il database " + schema + ".");
      }
      run("SET search_path TO " + QuotedName(schema) + ", gw, pg_catalog");
      run(std::string("SET lock_timeout = '") + kLockTimeout + "'");
    } catch (const Error&) {
      PQfinish(conn_);
      throw;
    }
  }

  ~PgConnection() override {
    cache_.clear();
    *open_ = false;
    PQfinish(conn_);
  }

  std::shared_ptr<Statement> prepare(std::string_view sql) override {
    ++clock_;
    auto range = cache_.equal_range(sql);
    for (auto it = range.first; it != range.second; ++it) {
      if (!it->second->in_use) return handOut(it->second);
    }
    TranslatedSql translated = translate(sql);
    std::string name = "gw" + std::to_string(++statements_);
    Result prepared(PQprepare(conn_, name.c_str(), translated.sql.c_str(), 0, nullptr), PQclear);
    if (!Succeeded(prepared.get())) throw Error(ErrorText(prepared.get(), conn_));
    auto statement = std::make_shared<PgStatement>(*this, open_, name, std::move(translated));
    evictIdle();
    cache_.emplace(std::string(sql), statement);
    return handOut(statement);
  }

  void execute(std::string_view sql) override {
    std::string text(sql);
    std::string upper = LowerAscii(text);
    while (!upper.empty() && (upper.back() == ' ' || upper.back() == ';')) upper.pop_back();
    if (upper == "begin immediate") {
      // A write transaction waits for the other terminals' write
      // transactions on this database from its start, as on the embedded
      // engine, so what it reads stays true until it commits.
      run("BEGIN");
      run("SELECT pg_catalog.pg_advisory_xact_lock(" + std::to_string(LockKey(schema_)) + ")");
      return;
    }
    TranslatedSql translated = translate(sql);
    if (translated.parameters > 0) throw Error("Parametri in un testo senza valori.");
    run(translated.sql);
    // A table may have been created or changed.
    columns_.clear();
    tables_.clear();
  }

  int64_t lastInsertRowid() const override { return last_rowid_; }
  int changes() const override { return changes_; }
  bool inTransaction() const override {
    PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
  }
  std::string path() const override { return schema_; }
  Dialect dialect() const override { return Dialect::Postgres; }

  std::vector<std::string> columns(std::string_view table) override {
    std::vector<std::string> names;
    for (const auto& column : tableColumns(LowerAscii(table))) names.push_back(column.first);
    return names;
  }

  void installStoreFunctions() {
    // Two connections creating the functions at once would collide.
    const bool owned = !inTransaction();
    if (owned) run("BEGIN");
    try {
      run("SELECT pg_catalog.pg_advisory_xact_lock(" + std::to_string(LockKey("gw")) + ")");
      run(kStoreFunctions);
      if (owned) run("COMMIT");
    } catch (const Error&) {
      if (owned) Result done(PQexec(conn_, "ROLLBACK"), PQclear);
      throw;
    }
  }

  // --- for the statements ---

  PGconn* raw() { return conn_; }

  void noteWrite(const PGresult* result, bool returns_rowid) {
    const char* tuples = PQcmdTuples(const_cast<PGresult*>(result));
    changes_ = tuples && *tuples ? std::atoi(tuples) : 0;
    if (returns_rowid && PQntuples(result) > 0)
      last_rowid_ = std::strtoll(PQgetvalue(result, 0, 0), nullptr, 10);
  }

  // The declared type of a table's column, from the store's schema when the
  // table is one of the store's, else from its PostgreSQL type.
  std::string declaredType(Oid table, int column, Oid type) {
    if (table == 0 || column <= 0) return "";
    auto& names = tableNames(table);
    if (column >= static_cast<int>(names.second.size())) return "";
    const std::string& field_name = names.second[column];
    if (field_name == kPostgresRowid) return std::string(DeclaredType(FieldType::Long));
    if (const TableDef* def = FindTable(names.first))
      if (const FieldDef* field = def->field(field_name))
        return std::string(DeclaredType(field->type));
    return std::string(DeclaredOfPostgresType(type));
  }

  void deallocate(const std::string& name) {
    // A statement that cannot be closed now (the transaction failed) is
    // closed with the connection.
    Result done(PQexec(conn_, ("DEALLOCATE " + name).c_str()), PQclear);
  }

 private:
  void run(const std::string& sql) {
    Result result(PQexec(conn_, sql.c_str()), PQclear);
    if (!Succeeded(result.get())) throw Error(ErrorText(result.get(), conn_));
  }

  TranslatedSql translate(std::string_view sql) {
    return TranslateToPostgres(
        sql, [this](std::string_view table) { return tableColumns(std::string(table)); });
  }

  // A table's columns in order with the names the store's schema spells;
  // empty when there is no such table.
  const std::vector<std::pair<std::string, std::string>>& tableColumns(const std::string& table) {
    auto known = columns_.find(table);
    if (known != columns_.end()) return known->second;
    std::vector<std::pair<std::string, std::string>> list;
    std::string qualified = QuotedName(table);
    const char* values[] = {qualified.c_str()};
    Result result(PQexecParams(conn_,
                               "SELECT a.attname FROM pg_catalog.pg_attribute a WHERE a.attrelid "
                               "= pg_catalog.to_regclass($1) AND a.attnum > 0 AND NOT "
                               "a.attisdropped ORDER BY a.attnum",
                               1, nullptr, values, nullptr, nullptr, 0),
                  PQclear);
    if (!Succeeded(result.get())) throw Error(ErrorText(result.get(), conn_));
    const TableDef* def = FindTable(table);
    for (int i = 0; i < PQntuples(result.get()); ++i) {
      std::string name = PQgetvalue(result.get(), i, 0);
      const FieldDef* field = def ? def->field(name) : nullptr;
      list.emplace_back(name, field ? std::string(field->name) : name);
    }
    return columns_[table] = std::move(list);
  }

  // A table's name and its columns' names by their number.
  std::pair<std::string, std::vector<std::string>>& tableNames(Oid table) {
    auto known = tables_.find(table);
    if (known != tables_.end()) return known->second;
    std::string oid = std::to_string(table);
    const char* values[] = {oid.c_str()};
    Result result(PQexecParams(conn_,
                               "SELECT c.relname, a.attnum, a.attname FROM pg_catalog.pg_class c "
                               "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid WHERE c.oid "
                               "= $1::oid AND a.attnum > 0 ORDER BY a.attnum",
                               1, nullptr, values, nullptr, nullptr, 0),
                  PQclear);
    if (!Succeeded(result.get())) throw Error(ErrorText(result.get(), conn_));
    auto& entry = tables_[table];
    for (int i = 0; i < PQntuples(result.get()); ++i) {
      entry.first = PQgetvalue(result.get(), i, 0);
      size_t number = std::strtoul(PQgetvalue(result.get(), i, 1), nullptr, 10);
      if (entry.second.size() <= number) entry.second.resize(number + 1);
      entry.second[number] = PQgetvalue(result.get(), i, 2);
    }
    return entry;
  }

  std::shared_ptr<Statement> handOut(const std::shared_ptr<PgStatement>& statement) {
    statement->in_use = true;
    statement->last_used = clock_;
    return std::shared_ptr<Statement>(statement.get(), [keep = statement](Statement*) {
      keep->reset();
      keep->in_use = false;
    });
  }

  void evictIdle() {
    size_t idle = 0;
    for (const auto& entry : cache_) idle += !entry.second->in_use;
    while (idle >= kIdleStatementLimit) {
      auto oldest = cache_.end();
      for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->second->in_use) continue;
        if (oldest == cache_.end() || it->second->last_used < oldest->second->last_used)
          oldest = it;
      }
      cache_.erase(oldest);
      --idle;
    }
  }

  std::string schema_;
  PGconn* conn_;
  std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
  uint64_t clock_ = 0;
  uint64_t statements_ = 0;
  int64_t last_rowid_ = 0;
  int changes_ = 0;
  std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> columns_;
  std::unordered_map<Oid, std::pair<std::string, std::vector<std::string>>> tables_;
  std::unordered_multimap<std::string, std::shared_ptr<PgStatement>, TextHash, std::equal_to<>>
      cache_;
};

PgStatement::~PgStatement() {
  connection_.deallocate(name_);
}

const PGresult* PgStatement::shape() const {
  if (result_) return result_.get();
  if (!description_) {
    if (!*connection_open_) throw Error("La connessione al database è chiusa.");
    PGresult* described = PQdescribePrepared(connection_.raw(), name_.c_str());
    if (!Succeeded(described)) {
      std::string message = ErrorText(described, connection_.raw());
      PQclear(described);
      throw Error(message);
    }
    description_.reset(described, PQclear);
  }
  return description_.get();
}

bool PgStatement::step() {
  if (done_) return false;
  if (!*connection_open_) throw Error("La connessione al database è chiusa.");
  if (!result_) {
    std::vector<const char*> values(params_.size());
    for (size_t i = 0; i < params_.size(); ++i) values[i] = null_[i] ? nullptr : params_[i].c_str();
    for (int attempt = 0;; ++attempt) {
      const bool alone = !connection_.inTransaction();
      PGresult* result =
          PQexecPrepared(connection_.raw(), name_.c_str(), static_cast<int>(values.size()),
                         values.data(), nullptr, nullptr, 0);
      if (Succeeded(result)) {
        result_.reset(result, PQclear);
        break;
      }
      // A statement of its own that lost a conflict with another terminal
      // left nothing behind: it runs again rather than trouble the clerk.
      if (alone && IsConflict(result) && attempt < kConflictRetries) {
        PQclear(result);
        continue;
      }
      std::string message = ErrorText(result, connection_.raw());
      PQclear(result);
      throw Error(message);
    }
    connection_.noteWrite(result_.get(), sql_.returns_rowid);
    row_ = -1;
    if (sql_.returns_rowid) {
      done_ = true;
      return false;
    }
  }
  ++row_;
  if (row_ >= PQntuples(result_.get())) {
    done_ = true;
    return false;
  }
  return true;
}

std::string PgStatement::columnDeclType(int column) const {
  const PGresult* result = shape();
  return connection_.declaredType(PQftable(result, column), PQftablecol(result, column),
                                  PQftype(result, column));
}

Value PgStatement::column(int column) const {
  const PGresult* result = result_.get();
  if (PQgetisnull(result, row_, column)) return Value();
  const char* text = PQgetvalue(result, row_, column);
  switch (PQftype(result, column)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
      return Value(static_cast<int64_t>(std::strtoll(text, nullptr, 10)));
    case kFloat4:
    case kFloat8:
    case kNumeric:
      return Value(std::strtod(text, nullptr));
    case kBool:
      return Value(static_cast<int64_t>(text[0] == 't' ? 1 : 0));
    default:
      return Value(std::string(text, static_cast<size_t>(PQgetlength(result, row_, column))));
  }
}

}  // namespace

void InstallStoreFunctions(Connection& connection) {
  if (auto* postgres = dynamic_cast<PgConnection*>(&connection)) postgres->installStoreFunctions();
}

std::unique_ptr<Connection> OpenPostgres(const std::string& uri, const std::string& schema,
                                         bool create) {
  return std::make_unique<PgConnection>(uri, schema, create);
}

}  // namespace gw::db
