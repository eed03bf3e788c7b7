// The bare PostgreSQL side of the confirmation benchmarks: a libpq
// connection whose statements are prepared by name, run one at a time or
// sent in libpq's pipeline mode, and the small helpers the bare runs share.
#pragma once

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <string>
#include <vector>

namespace gw::bench {

class BarePostgres {
 public:
  // `uri`: the store's database; `schema`: the schema of its file.
  BarePostgres(const std::string& uri, const std::string& schema)
      : conn_(PQconnectdb(uri.c_str())) {
    run(("SET search_path TO " + schema + ", gw, pg_catalog").c_str());
  }
  ~BarePostgres() { PQfinish(conn_); }
  BarePostgres(const BarePostgres&) = delete;
  BarePostgres& operator=(const BarePostgres&) = delete;

  void prepare(const char* name, const char* sql) {
    PGresult* prepared = PQprepare(conn_, name, sql, 0, nullptr);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
      std::fprintf(stderr, "bare %s: %s", name, PQresultErrorMessage(prepared));
    PQclear(prepared);
  }
  void run(const char* sql) { PQclear(PQexec(conn_, sql)); }
  // Runs a statement and waits for its rows.
  PGresult* exec(const char* name, const std::vector<std::string>& values) {
    std::vector<const char*> params;
    for (const std::string& value : values) params.push_back(value.c_str());
    return PQexecPrepared(conn_, name, static_cast<int>(params.size()), params.data(), nullptr,
                          nullptr, 0);
  }
  // Starts sending statements without waiting for their answers.
  void startPipeline() { PQenterPipelineMode(conn_); }
  // Sends a statement of the pipeline.
  void send(const char* name, const std::vector<std::string>& values) {
    std::vector<const char*> params;
    for (const std::string& value : values) params.push_back(value.c_str());
    PQsendQueryPrepared(conn_, name, static_cast<int>(params.size()), params.data(), nullptr,
                        nullptr, 0);
    if (++pending_ == kPipelineWindow) drain();
  }
  // Reads every answer sent so far and leaves pipeline mode.
  void endPipeline() {
    drain();
    PQexitPipelineMode(conn_);
  }

 private:
  // Statements sent before their answers are read, so that neither side's
  // socket buffer fills.
  static constexpr int kPipelineWindow = 500;

  void drain() {
    PQpipelineSync(conn_);
    for (;;) {
      PGresult* result = PQgetResult(conn_);
      if (!result) continue;
      const ExecStatusType status = PQresultStatus(result);
      if (status == PGRES_FATAL_ERROR)
        std::fprintf(stderr, "bare pipeline: %s", PQresultErrorMessage(result));
      PQclear(result);
      if (status == PGRES_PIPELINE_SYNC) break;
    }
    pending_ = 0;
  }

  PGconn* conn_;
  int pending_ = 0;
};

inline std::string Number(double d) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", d);
  return text;
}

// Reads every column of a result row, as a recordset reads a record.
inline void ReadRecord(const PGresult* result, int row) {
  for (int i = 0, n = PQnfields(result); i < n; ++i)
    benchmark::DoNotOptimize(std::string(PQgetvalue(result, row, i)));
}

// A column of a result row by its name.
inline const char* At(const PGresult* result, int row, const char* name) {
  return PQgetvalue(result, row, PQfnumber(result, name));
}

// A text[] or integer[] literal of values that need no quoting beyond
// double quotes (codes and numbers).
inline std::string ArrayLiteral(const std::vector<std::string>& values) {
  std::string out = "{";
  for (const std::string& value : values) {
    if (out.size() > 1) out += ',';
    out += '"' + value + '"';
  }
  return out + "}";
}

}  // namespace gw::bench
