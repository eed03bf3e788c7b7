// Faults at a chosen commit of a chosen database, for the tests: the
// storage layer passes every commit by db::CommitFault, which the program
// leaves undefined and this defines. A fault either fails the commit (the
// engine's "database or disk is full", before anything is committed) or
// kills the process with SIGKILL, before or after the commit.
//
// A copy of the program linked with it takes its fault from the
// environment: GW_COMMIT_FAULT="PATH|N|before|after|fail|die", for
// instance "\quib\dati.mdb|1|after|die": the first commit on that program
// path, the process killed right after it.
#pragma once

#include <string>

#include "core/db/database.h"

namespace gw::test {

enum class FaultAction { Fail, Die };

struct CommitFaultSpec {
  std::string program_path;  // found in the database's program path, without regard to case
  int nth = 1;               // the nth commit on that database from arming
  db::CommitPoint point = db::CommitPoint::Before;
  FaultAction action = FaultAction::Fail;
};

// One fault at a time, for the whole process; it strikes once.
void ArmCommitFault(const CommitFaultSpec& spec);
void DisarmCommitFault();

// The text the storage layer throws for a failed commit.
inline constexpr const char* kDiskFull = "database or disk is full";

}  // namespace gw::test
