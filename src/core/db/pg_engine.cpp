// The engine of a chain of stores: one PostgreSQL database, each database
// file of the store family a schema of it. Statements are translated from
// the embedded engine's dialect (pg_sql.h) and prepared once per
// connection; the store's text comparison and functions are those `init`
// creates in the schema "gw", which the search path puts before the
// built-in ones.
#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <unordered_map>

#include "core/db/engine.h"
#include "core/db/pg_sql.h"
#include "core/db/schema.h"
#include "core/db/statement_cache.h"
#include "core/vb/vb.h"

namespace gw::db {
namespace {

// Statements nobody holds that a connection keeps prepared for reuse.
// How long a statement waits for another terminal's lock before failing,
// as the embedded engine's busy timeout.
constexpr const char* kLockTimeout = "15s";
// A statement outside a transaction that lost a conflict with another
// terminal runs again, up to this many times.
constexpr int kConflictRetries = 5;

// Writes a transaction sends before it reads their answers: a bound on
// what waits in memory, not on the round trips, which libpq's sending
// overlaps with reading.
constexpr size_t kPipelineWindow = 500;

// How long the program waits for the server to come back (a restart)
// before it gives up asking what became of a COMMIT whose answer was lost.
constexpr auto kInDoubtPatience = std::chrono::seconds(15);

// What the clerk reads first when the connection to the server broke.
constexpr const char* kLostTransaction =
    "Connessione al database persa, nessun dato è stato modificato";
constexpr const char* kLostWrite =
    "Connessione al database persa: la modifica potrebbe essere stata registrata oppure no, "
    "controllare prima di ripeterla";
constexpr const char* kLostCommit =
    "Connessione al database persa durante la registrazione: impossibile sapere se i dati sono "
    "stati registrati, controllare prima di ripetere";
constexpr const char* kNoServer = "Il server del database non risponde, riprovare più tardi";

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

// libpq's text of a broken connection on one line, for after the
// Italian sentence.
std::string EngineText(PGconn* conn) {
  std::string text;
  bool blank = false;
  for (const char* p = PQerrorMessage(conn); *p; ++p) {
    const bool space = *p == '\n' || *p == '\t' || *p == ' ';
    if (space) {
      blank = !text.empty();
      continue;
    }
    if (blank) text += ' ';
    blank = false;
    text += *p;
  }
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
CREATE OR REPLACE FUNCTION gw.radix_val(text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  parts text[] := pg_catalog.regexp_match($1, '^[ \t]*&([hHoO])([0-9A-Fa-f]+)[ \t]*$');
  radix integer;
  magnitude bigint := 0;
  digit integer;
  c text;
BEGIN
  IF parts IS NULL THEN
    RETURN NULL;
  END IF;
  radix := CASE WHEN parts[1] IN ('h', 'H') THEN 16 ELSE 8 END;
  FOREACH c IN ARRAY pg_catalog.regexp_split_to_array(parts[2], '') LOOP
    digit := pg_catalog.strpos('0123456789abcdef', pg_catalog.lower(c)) - 1;
    IF digit >= radix THEN
      RETURN NULL;
    END IF;
    magnitude := magnitude * radix + digit;
    IF magnitude > 4294967295 THEN
      RETURN NULL;
    END IF;
  END LOOP;
  IF magnitude <= 65535 THEN
    RETURN CASE WHEN magnitude >= 32768 THEN magnitude - 65536 ELSE magnitude END;
  END IF;
  RETURN CASE WHEN magnitude >= 2147483648 THEN magnitude - 4294967296 ELSE magnitude END;
END $$;
CREATE OR REPLACE FUNCTION gw.val(text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  parts text[] := pg_catalog.regexp_match($1, '^[ \t]*([+-]?)[ \t]*([0-9.]*)(,[0-9]*)?([eEdD][+-]?[0-9]+)?[ \t]*$');
  whole text;
  fraction text;
BEGIN
  IF $1 ~ '^[ \t]*&' THEN
    RETURN gw.radix_val($1);
  END IF;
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

  const std::string& name() const { return name_; }
  const TranslatedSql& translated() const { return sql_; }

  bool in_use = false;
  uint64_t last_used = 0;
  // The connection's life (see PgConnection::epoch_) it is prepared in; 0
  // before it is prepared at all.
  uint64_t epoch = 0;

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

class PgConnection final : public Connection {
 public:
  PgConnection(const std::string& uri, const std::string& schema, bool create)
      : schema_(schema), conn_(PQconnectdb(uri.c_str())) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      std::string message = conn_ ? EngineText(conn_) : "out of memory";
      PQfinish(conn_);
      throw Error("il server del database non risponde (" + message + ")");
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
      configure();
    } catch (const Error&) {
      PQfinish(conn_);
      throw;
    }
  }

  ~PgConnection() override {
    pipelining_ = false;
    cache_.clear();
    *open_ = false;
    PQfinish(conn_);
  }

  std::shared_ptr<Statement> prepare(std::string_view sql) override {
    if (std::shared_ptr<Statement> idle = cache_.reuse(sql)) return idle;
    settle();
    ensureConnected();
    TranslatedSql translated = translate(sql);
    std::string name = "gw" + std::to_string(++statements_);
    auto statement = std::make_shared<PgStatement>(*this, open_, name, std::move(translated));
    ensurePrepared(*statement);
    return cache_.add(sql, statement);
  }

  void execute(std::string_view sql) override {
    std::string word = LowerAscii(sql);
    while (!word.empty() && (word.back() == ' ' || word.back() == ';')) word.pop_back();
    if (word == "begin immediate" || word == "begin") return begin(word == "begin immediate");
    if (word == "commit") return commit();
    if (word == "rollback") return rollback();
    settle();
    ensureConnected();
    TranslatedSql translated = translate(sql);
    if (translated.parameters > 0) throw Error("Parametri in un testo senza valori.");
    for (bool repeated = false;; repeated = true) {
      const bool alone = !inTransaction();
      Result result(PQexec(conn_, translated.sql.c_str()), PQclear);
      if (Succeeded(result.get())) break;
      if (PQstatus(conn_) != CONNECTION_BAD) throw Error(ErrorText(result.get(), conn_));
      connectionLost(!alone, translated.reads_only && !repeated, !translated.reads_only);
    }
    // A table may have been created or changed.
    columns_.clear();
    tables_.clear();
  }

  // Both wait for the answers of the writes sent ahead.
  int64_t lastInsertRowid() const override {
    const_cast<PgConnection*>(this)->settle();
    return last_rowid_;
  }
  int changes() const override {
    const_cast<PgConnection*>(this)->settle();
    return changes_;
  }
  bool inTransaction() const override {
    PGTransactionStatusType status = PQtransactionStatus(conn_);
    return broken_transaction_ || status == PQTRANS_INTRANS || status == PQTRANS_INERROR ||
           status == PQTRANS_ACTIVE;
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

  void deallocate(const PgStatement& statement) {
    // A statement of a connection since opened again is gone with it; one
    // that cannot be closed now (the transaction failed) is closed with the
    // connection.
    if (statement.epoch != epoch_ || PQstatus(conn_) != CONNECTION_OK || pipelining_) return;
    Result done(PQexec(conn_, ("DEALLOCATE " + statement.name()).c_str()), PQclear);
  }

  // Prepares a statement on the server unless this life of the connection
  // has it already.
  void ensurePrepared(PgStatement& statement) {
    settle();
    for (bool repeated = false;; repeated = true) {
      ensureConnected();
      if (statement.epoch == epoch_) return;
      const bool alone = !inTransaction();
      Result prepared(PQprepare(conn_, statement.name().c_str(), statement.translated().sql.c_str(),
                                0, nullptr),
                      PQclear);
      if (Succeeded(prepared.get())) {
        statement.epoch = epoch_;
        return;
      }
      if (PQstatus(conn_) != CONNECTION_BAD) throw Error(ErrorText(prepared.get(), conn_));
      connectionLost(!alone, !repeated, false);
    }
  }

  // Runs a prepared statement. A statement of its own that lost a conflict
  // with another terminal left nothing behind: it runs again rather than
  // trouble the clerk. A read whose connection broke runs again once on a
  // new one.
  PGresult* runPrepared(PgStatement& statement, const std::vector<const char*>& values) {
    settle();
    const bool reads_only = statement.translated().reads_only;
    bool repeated = false;
    for (int attempt = 0;; ++attempt) {
      ensurePrepared(statement);
      const bool alone = !inTransaction();
      PGresult* result =
          PQexecPrepared(conn_, statement.name().c_str(), static_cast<int>(values.size()),
                         values.data(), nullptr, nullptr, 0);
      if (Succeeded(result)) return result;
      if (alone && IsConflict(result) && attempt < kConflictRetries) {
        PQclear(result);
        continue;
      }
      std::string message = ErrorText(result, conn_);
      PQclear(result);
      if (PQstatus(conn_) != CONNECTION_BAD) throw Error(message);
      connectionLost(!alone, reads_only && !repeated, !reads_only);
      repeated = true;
    }
  }

  // A write of a transaction goes into libpq's pipeline without waiting
  // for its answer, so that a confirmation's thousands of writes do not
  // wait on a round trip each. The answers are read, and the first failure
  // thrown, before anything else is asked of the server (settle()): the
  // transaction fails as a whole all the same, only the statement that
  // reports it is a later one. False when the write must run as usual.
  bool sendDeferred(PgStatement& statement, const std::vector<const char*>& values) {
    if (!statement.translated().deferrable || broken_transaction_) return false;
    if (!pipelining_) {
      if (PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) != PQTRANS_INTRANS)
        return false;
      ensurePrepared(statement);
      if (PQenterPipelineMode(conn_) != 1) return false;
      pipelining_ = true;
    } else if (statement.epoch != epoch_) {
      settle();
      return false;
    }
    if (PQsendQueryPrepared(conn_, statement.name().c_str(), static_cast<int>(values.size()),
                            values.data(), nullptr, nullptr, 0) != 1)
      pipelineLost();
    sent_.push_back(statement.translated().returns_rowid);
    if (sent_.size() >= kPipelineWindow) readPipeline(false);
    return true;
  }

  // Reads the answers of every write sent ahead and leaves pipeline mode.
  void settle() {
    if (pipelining_) readPipeline(true);
  }

 private:
  // Marks the end of what was sent and reads its answers, in order: each
  // write's count and row identity as if it had run alone. The first
  // failure (the server skips the rest) is thrown once all are read.
  void readPipeline(bool leave) {
    if (PQpipelineSync(conn_) != 1) pipelineLost();
    std::string failure;
    size_t answered = 0;
    for (;;) {
      PGresult* result = PQgetResult(conn_);
      if (!result) {
        if (PQstatus(conn_) == CONNECTION_BAD) pipelineLost();
        continue;
      }
      const ExecStatusType status = PQresultStatus(result);
      if (status == PGRES_PIPELINE_SYNC) {
        PQclear(result);
        break;
      }
      if (status == PGRES_FATAL_ERROR && failure.empty()) failure = ErrorText(result, conn_);
      if (Succeeded(result) && answered < sent_.size()) noteWrite(result, sent_[answered]);
      ++answered;
      PQclear(result);
      if (PQstatus(conn_) == CONNECTION_BAD) pipelineLost();
    }
    sent_.clear();
    if (leave) {
      PQexitPipelineMode(conn_);
      pipelining_ = false;
    }
    if (!failure.empty()) throw Error(failure);
  }

  // The connection broke with writes of the transaction sent: the
  // transaction is gone with it.
  [[noreturn]] void pipelineLost() {
    sent_.clear();
    pipelining_ = false;
    connectionLost(true, false, true);
    throw Error(lost_text_);
  }

  void run(const std::string& sql) {
    settle();
    Result result(PQexec(conn_, sql.c_str()), PQclear);
    if (!Succeeded(result.get())) throw Error(ErrorText(result.get(), conn_));
  }

  // What every life of the connection starts with.
  void configure() {
    run("SET search_path TO " + QuotedName(schema_) + ", gw, pg_catalog; SET lock_timeout = '" +
        kLockTimeout + "'");
  }

  // Before anything is sent: a connection that the server closed while it
  // was idle (a restart, an administrator) is noticed here and opened
  // again, so that what follows runs as if nothing had happened.
  void ensureConnected() {
    if (broken_transaction_) throw Error(lost_text_);
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
      // Readable while idle: the server has something to say, mostly why
      // it is closing the connection.
      pollfd socket{PQsocket(conn_), POLLIN, 0};
      for (int i = 0; i < 4 && PQstatus(conn_) == CONNECTION_OK && ::poll(&socket, 1, 0) > 0; ++i)
        if (!PQconsumeInput(conn_)) break;
    }
    if (PQstatus(conn_) != CONNECTION_OK) reconnect();
  }

  void reconnect() {
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
      throw Error(std::string(kNoServer) + ": " + EngineText(conn_));
    ++epoch_;
    configure();
  }

  // A statement failed on a broken connection. The transaction it belonged
  // to is gone with the connection: it is reported, and every statement
  // until its ROLLBACK or COMMIT is refused, so that nothing of it lands on
  // the new connection outside a transaction. Otherwise the connection is
  // opened again and a statement that may run again (it changes nothing,
  // or it was never sent) returns to run again; a write whose answer was
  // lost is not repeated blindly.
  void connectionLost(bool in_transaction, bool may_repeat, bool changes_data) {
    const std::string engine_text = EngineText(conn_);
    if (in_transaction) {
      lost_text_ = std::string(kLostTransaction) + ": " + engine_text;
      broken_transaction_ = true;
      PQreset(conn_);
      if (PQstatus(conn_) == CONNECTION_OK) {
        ++epoch_;
        try {
          configure();
        } catch (const Error&) {
          // The next statement finds the connection broken again.
        }
      }
      throw Error(lost_text_);
    }
    reconnect();
    if (may_repeat) return;
    throw Error(std::string(changes_data ? kLostWrite : kNoServer) + ": " + engine_text);
  }

  // BEGIN, and for a write transaction the lock of its schema, in one round
  // trip; either way the transaction's identity, so that a COMMIT whose
  // answer is lost can be looked up.
  void begin(bool immediate) {
    settle();
    const std::string sql =
        std::string("BEGIN; SELECT ") +
        (immediate ? "pg_catalog.pg_advisory_xact_lock(" + std::to_string(LockKey(schema_)) + "), "
                   : std::string()) +
        "pg_catalog.txid_current()";
    xid_ = 0;
    for (bool repeated = false;; repeated = true) {
      ensureConnected();
      Result result(PQexec(conn_, sql.c_str()), PQclear);
      if (Succeeded(result.get())) {
        xid_ = std::strtoll(PQgetvalue(result.get(), 0, immediate ? 1 : 0), nullptr, 10);
        return;
      }
      if (PQstatus(conn_) != CONNECTION_BAD) {
        // The lock was not granted in time: the transaction ends here, as
        // its caller never gets to roll it back.
        std::string message = ErrorText(result.get(), conn_);
        Result undone(PQexec(conn_, "ROLLBACK"), PQclear);
        throw Error(message);
      }
      connectionLost(false, !repeated, false);
    }
  }

  void commit() {
    settle();
    if (broken_transaction_) {
      broken_transaction_ = false;
      throw Error(lost_text_);
    }
    Result result(PQexec(conn_, "COMMIT"), PQclear);
    if (Succeeded(result.get())) {
      // A transaction that failed earlier is rolled back by its COMMIT.
      if (std::strcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0)
        throw Error("Transazione annullata dal database, nessun dato è stato modificato.");
      return;
    }
    if (PQstatus(conn_) != CONNECTION_BAD) throw Error(ErrorText(result.get(), conn_));
    settleInDoubtCommit();
  }

  void rollback() {
    try {
      settle();
    } catch (const Error&) {
      // The transaction is being undone: what failed in it no longer matters.
    }
    if (broken_transaction_) {
      broken_transaction_ = false;
      return;
    }
    run("ROLLBACK");
  }

  // The connection broke while its COMMIT was under way: the transaction
  // may or may not be stored. Once the server answers again, it says what
  // became of the transaction by its identity; a stored one is a COMMIT
  // that succeeded.
  void settleInDoubtCommit() {
    const std::string engine_text = EngineText(conn_);
    const std::string unknown = std::string(kLostCommit) + ": " + engine_text;
    const auto deadline = std::chrono::steady_clock::now() + kInDoubtPatience;
    for (;;) {
      PQreset(conn_);
      if (PQstatus(conn_) == CONNECTION_OK) break;
      if (std::chrono::steady_clock::now() >= deadline) throw Error(unknown);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ++epoch_;
    configure();
    if (xid_ == 0) throw Error(unknown);
    const std::string xid = std::to_string(xid_);
    for (;;) {
      const char* values[] = {xid.c_str()};
      Result status(PQexecParams(conn_, "SELECT pg_catalog.txid_status($1::bigint)", 1, nullptr,
                                 values, nullptr, nullptr, 0),
                    PQclear);
      if (!Succeeded(status.get()) || PQntuples(status.get()) != 1 ||
          PQgetisnull(status.get(), 0, 0))
        throw Error(unknown);
      const std::string_view state = PQgetvalue(status.get(), 0, 0);
      if (state == "committed") return;
      if (state == "aborted") throw Error(std::string(kLostTransaction) + ": " + engine_text);
      // Still in progress: the server has not finished with it yet.
      if (std::chrono::steady_clock::now() >= deadline) throw Error(unknown);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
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
    settle();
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
    settle();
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

  std::string schema_;
  PGconn* conn_;
  // Counts the lives of the connection: opening it again after the server
  // closed it loses every prepared statement.
  uint64_t epoch_ = 1;
  // The connection broke inside a transaction that its owner has not ended.
  bool broken_transaction_ = false;
  std::string lost_text_;
  // The current (or last) transaction's identity.
  int64_t xid_ = 0;
  std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
  uint64_t statements_ = 0;
  int64_t last_rowid_ = 0;
  int changes_ = 0;
  // In libpq's pipeline mode with the writes in sent_ (whether each
  // returns its row identity) not answered yet.
  bool pipelining_ = false;
  std::vector<bool> sent_;
  std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> columns_;
  std::unordered_map<Oid, std::pair<std::string, std::vector<std::string>>> tables_;
  StatementCache<PgStatement> cache_;
};

PgStatement::~PgStatement() {
  connection_.deallocate(*this);
}

const PGresult* PgStatement::shape() const {
  if (result_) return result_.get();
  if (!description_) {
    if (!*connection_open_) throw Error("La connessione al database è chiusa.");
    connection_.ensurePrepared(const_cast<PgStatement&>(*this));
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
    if (connection_.sendDeferred(*this, values)) {
      done_ = true;
      return false;
    }
    result_.reset(connection_.runPrepared(*this, values), PQclear);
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
