// The commit fault hook of the tests.
#include "support/commit_fault.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace gw::test {
namespace {

// Guards armed and seen, which arming, disarming and every CommitFault call read or change.
std::mutex armed_mutex;
std::optional<CommitFaultSpec> armed;
// Counts the Before points on a matching path since the last arm; ArmCommitFault sets it back to
// 0, so nth counts from arming.
int seen = 0;

// Lowers ASCII A-Z only, so paths are matched without regard to case; other bytes stay as they
// are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The fault of GW_COMMIT_FAULT, armed before main() runs.
struct FromEnvironment {
  FromEnvironment() {
    const char* text = std::getenv("GW_COMMIT_FAULT");
    if (!text || !*text) return;
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
    // Anything but four '|'-separated parts arms nothing; any word but "after" means Before, and
    // any but "die" means Fail.
    if (parts.size() != 4) return;
    CommitFaultSpec spec;
    spec.program_path = parts[0];
    spec.nth = std::atoi(parts[1].c_str());
    spec.point = parts[2] == "after" ? db::CommitPoint::After : db::CommitPoint::Before;
    spec.action = parts[3] == "die" ? FaultAction::Die : FaultAction::Fail;
    ArmCommitFault(spec);
  }
} from_environment;

}  // namespace

void ArmCommitFault(const CommitFaultSpec& spec) {
  std::lock_guard lock(armed_mutex);
  armed = spec;
  // The stored path is lowered once here; CommitFault lowers each program path and looks for it as
  // a substring.
  armed->program_path = Lower(spec.program_path);
  seen = 0;
}

void DisarmCommitFault() {
  std::lock_guard lock(armed_mutex);
  armed.reset();
}

}  // namespace gw::test

namespace gw::db {

void CommitFault(const std::string& program_path, CommitPoint point) {
  using test::armed;
  std::unique_lock lock(test::armed_mutex);
  if (!armed || test::Lower(program_path).find(armed->program_path) == std::string::npos) return;
  // Only Before counts, so a commit's After sees the count its own Before set: with nth 2 and
  // After, the second commit's Before makes seen 2 and its After strikes.
  if (point == CommitPoint::Before) ++test::seen;
  if (test::seen != armed->nth || point != armed->point) return;
  const test::FaultAction action = armed->action;
  // Disarmed and unlocked before acting, so the fault strikes once and other commits go on while
  // this one throws.
  armed.reset();
  lock.unlock();
  // SIGKILL cannot be caught, so the process ends here with no unwinding; the throw is reached
  // only for Fail.
  if (action == test::FaultAction::Die) ::kill(::getpid(), SIGKILL);
  throw Error(test::kDiskFull);
}

}  // namespace gw::db
