// The program killed at the commit of a department order: the order and its
// audit record are kept together or lost together; two programs on one
// store family write one audit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/test_data.h"

// The environment of the test process, passed to each spawned program minus any GW_COMMIT_FAULT it
// already holds.
extern char** environ;

namespace {

// A path in the program's own form, mapped under the data folder before it is opened; the fault
// strings below name the same store.
constexpr const char* kStore = "\\quib\\dati.mdb";

// An order of department T waiting for its confirmation.
constexpr const char* kOrderLines = R"(
INSERT INTO clienti (codcliente, dsccliente) VALUES (1, 'SUPERMERCATO ROSSI');
INSERT INTO testa (anno, numero) VALUES (2026, 7);
INSERT INTO articolo (codart, desart, imbart, przart, ivart, umart, desgru) VALUES (101, 'RISO ARBORIO', 10, 1.2, 4, 'CT', 'ALIMENTARI');
INSERT INTO codean (eanare, codare) VALUES ('8001111111111', 101);
INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, colli, imballo, tipord) VALUES ('8001111111111', 101, 'RISO ARBORIO', 'CT', 2, 10, 'T');
)";

// Input for the `script` command: a fixed clock, so the audit time is known, then the clicks that
// confirm the waiting order; that time reappears in kOrderRecord.
constexpr const char* kConfirm =
    "clock \"2026-03-02 09:15:00\"\n"
    "start\n"
    "click Command3\n"
    "click Command12\n"
    "click Command12\n"
    "click Command2\n"
    "click Command1\n";

struct Outcome {
  int status = -1;  // exit status; -1 when killed
  bool killed = false;
  std::string out, err;
};

// The test copy of the program, with GW_COMMIT_FAULT set to `fault`.
Outcome Program(const std::vector<std::string>& args, const std::string& fault,
                const std::filesystem::path& output) {
  // Every inherited variable except GW_COMMIT_FAULT is passed on, so a fault set in the test's own
  // environment cannot reach a run that asked for none; rfind at position 0 tests for the prefix.
  std::vector<std::string> env_words;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("GW_COMMIT_FAULT=", 0) != 0) env_words.emplace_back(*e);
  // An empty fault leaves the variable unset rather than set to an empty value.
  if (!fault.empty()) env_words.push_back("GW_COMMIT_FAULT=" + fault);
  std::vector<char*> env;
  for (auto& word : env_words) env.push_back(word.data());
  env.push_back(nullptr);
  // argv[0] is the program path itself, followed by the caller's arguments; both vectors end in
  // the null pointer that posix_spawn requires.
  std::vector<std::string> words = {GW_FAULT_PROGRAM};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::filesystem::path errors = output.string() + ".err";
  // Standard output and error go to files that are truncated on each run, so an Outcome never
  // holds text from an earlier run.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, GW_FAULT_PROGRAM, &actions, nullptr, argv.data(), env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Outcome run;
  // Only SIGKILL counts as killed; any other signal leaves killed false and status at -1.
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  // The files are read only after waitpid, so they hold everything the child wrote.
  std::ifstream in(output), err(errors);
  run.out.assign(std::istreambuf_iterator<char>(in), {});
  run.err.assign(std::istreambuf_iterator<char>(err), {});
  return run;
}

class AuditProgramTest : public testing::Test {
 protected:
  AuditProgramTest() {
    script_ = data_.folder() / "conferma.txt";
    output_ = data_.folder() / "uscita.txt";
    std::ofstream(script_) << kConfirm;
    // init must succeed before the order lines go in, since it creates the store tables they
    // insert into.
    EXPECT_EQ(run({"init", "--data", data()}).status, 0);
    data_.open(kStore)->execute(kOrderLines);
  }

  std::string data() const { return data_.data().string(); }
  Outcome run(const std::vector<std::string>& args, const std::string& fault = "") {
    return Program(args, fault, output_);
  }
  Outcome confirm(const std::string& fault = "") {
    return run({"script", "--data", data(), script_.string()}, fault);
  }
  std::string orders() {
    auto c = data_.open(kStore);
    // The seeded testa row holds number 7, and confirming it adds the row numbered 8, so this
    // count is 1 when that commit survived and 0 when it did not.
    auto count = c->prepare("SELECT count(*) FROM testa WHERE numero = 8");
    count->step();
    std::string n = count->column(0).toText();
    count->reset();
    return n;
  }

  gw::test::TestData data_;
  std::filesystem::path script_, output_;
};

// The audit line for order 8 as the audit command prints it, stamped with the clock time the
// script sets.
constexpr const char* kOrderRecord = "2026-03-02 09:15:00  -  cnford  ORDINE T  8\n";

TEST_F(AuditProgramTest, KilledRightAfterTheOrdersCommitTheAuditShowsIt) {
  // The program is killed once the store's commit is done; the order and its audit line must both
  // be there afterwards.
  EXPECT_TRUE(confirm("\\quib\\dati.mdb|1|after|die").killed);
  EXPECT_EQ(orders(), "1");
  EXPECT_EQ(run({"audit", "--data", data()}).out, kOrderRecord);
}

TEST_F(AuditProgramTest, KilledRightBeforeItNeitherTheOrderNorItsRecordIsThere) {
  // Killed before that commit: neither the order nor any audit line remains.
  EXPECT_TRUE(confirm("\\quib\\dati.mdb|1|before|die").killed);
  EXPECT_EQ(orders(), "0");
  EXPECT_EQ(run({"audit", "--data", data()}).out, "");
}

TEST_F(AuditProgramTest, TwoProgramsOnOneStoreFamilyWriteOneAudit) {
  EXPECT_EQ(confirm().status, 0);
  // A second order line waits, so the next confirmation has something to commit, and it takes
  // number 9.
  data_.open(kStore)->execute(
      "INSERT INTO ordine (eanrig, codcasa, descrizione, unitam, colli, imballo, tipord) VALUES "
      "('8001111111111', 101, 'RISO ARBORIO', 'CT', 3, 10, 'T');");
  EXPECT_EQ(confirm().status, 0);
  // Both runs append to one audit, in commit order: 8, then 9.
  EXPECT_EQ(run({"audit", "--data", data()}).out,
            std::string(kOrderRecord) + "2026-03-02 09:15:00  -  cnford  ORDINE T  9\n");
  // Filtered to a terminal named "terminale 1", the audit lists neither of the records written by
  // the script runs.
  EXPECT_EQ(run({"audit", "--data", data(), "--terminal", "terminale 1"}).out, "");
}

TEST_F(AuditProgramTest, AMissingFolderOrABadDateIsRefused) {
  // Skipped when data_ reports postgres(), since the case rests on a data folder of files.
  if (data_.postgres()) GTEST_SKIP() << "a folder of files";
  const std::string missing = (data_.folder() / "manca").string();
  // A data folder that does not exist fails with status 1 and names the folder on standard error,
  // with nothing on standard output.
  Outcome run = this->run({"audit", "--data", missing});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
  // A --since value that is not a date is a usage error: status 2 and the usage text.
  run = this->run({"audit", "--data", data(), "--since", "ieri"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("uso: gestione-wifi"), std::string::npos) << run.err;
}

}  // namespace
