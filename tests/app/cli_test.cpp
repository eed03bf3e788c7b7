// The program's command line, run as the store runs it: options refused
// with the usage and status 2, pairing and the list of terminals from the
// commands, and `serve` ended by SIGTERM with its databases closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

struct Outcome {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out, err;
};

// A child running the program with `args`, its standard output and error
// read through pipes.
class Child {
 public:
  explicit Child(const std::vector<std::string>& args) {
    int out[2], err[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> words = {GW_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, GW_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Child() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }

  // Standard output up to a line matching `pattern` (within `limit`).
  std::smatch awaitLine(const std::regex& pattern, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
    std::smatch match;
    while (std::chrono::steady_clock::now() < deadline) {
      char buffer[512];
      ssize_t got = ::read(out_, buffer, sizeof buffer);
      if (got > 0) output_.append(buffer, size_t(got));
      if (std::regex_search(output_, match, pattern)) return match;
      if (got == 0) break;
      std::this_thread::sleep_for(20ms);
    }
    return match;
  }

  void signal(int number) { ::kill(pid_, number); }

  // Waits at most `limit` for the exit; -1 when it did not exit by then.
  int wait(std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

  std::string rest(int fd) {
    ::fcntl(fd, F_SETFL, 0);
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
    return text;
  }

  Outcome finish(std::chrono::seconds limit) {
    Outcome run;
    run.out = output_ + rest(out_);
    run.err = rest(err_);
    run.status = wait(limit);
    return run;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  bool waited_ = false;
  std::string output_;
};

Outcome Program(const std::vector<std::string>& args) {
  return Child(args).finish(60s);
}

TEST(CommandLineTest, UnknownOptionsAndBadValuesStopWithTheUsage) {
  gw::test::TempDir dir;
  const std::string data = dir.path().string();
  const std::vector<std::vector<std::string>> refused = {
      {},
      {"nonsense"},
      {"serve", "--tls", "yes"},
      {"serve", "--data", data, "--lsiten", "0.0.0.0:8080"},
      {"serve", "--listen", "0.0.0.0"},
      {"serve", "--listen", "0.0.0.0:80800"},
      {"serve", "--listen", "store-pc:8080"},
      {"serve", "--listen", ":8080"},
      {"serve", "--tls-cert", "cert.pem"},
      {"serve", "--session-idle", "0"},
      {"serve", "--session-idle", "12h"},
      {"serve", "--data"},
      {"serve", "--data", data, "--data", data},
      {"serve", "stray"},
      {"init", "--data", data, "--listen", "127.0.0.1:8080"},
      {"terminals", "--data", data, "--revoke"},
      {"audit", "--data", data, "extra"},
  };
  for (const auto& args : refused) {
    Outcome run = Program(args);
    std::string shown;
    for (const auto& word : args) shown += word + " ";
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_NE(run.err.find("uso: gestione-wifi"), std::string::npos) << shown;
    EXPECT_EQ(run.out, "") << shown;
  }
}

TEST(CommandLineTest, PairingCodesAndTheTerminalsList) {
  gw::test::TempDir dir;
  const std::string data = dir.path().string();
  Outcome pair = Program({"pair", "--data", data});
  EXPECT_EQ(pair.status, 0);
  EXPECT_TRUE(std::regex_match(
      pair.out, std::regex("codice di abbinamento [0-9]{6} \\(valido 10 minuti, 5 tentativi\\)\n")))
      << pair.out;
  Outcome list = Program({"terminals", "--data", data});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "nessun terminale abbinato\n");
  Outcome revoke = Program({"terminals", "--data", data, "--revoke", "terminale 1"});
  EXPECT_EQ(revoke.status, 1);
  EXPECT_EQ(revoke.err, "nessun terminale abbinato di nome \"terminale 1\"\n");
  Outcome audit = Program({"audit", "--data", data});
  EXPECT_EQ(audit.status, 0);
  EXPECT_EQ(audit.out, "");
}

TEST(CommandLineTest, SigtermEndsTheServerWithItsDatabasesClosed) {
  gw::test::TempDir dir;
  const std::string data = dir.path().string();
  ASSERT_EQ(Program({"init", "--data", data}).status, 0);
  Child server({"serve", "--data", data, "--listen", "127.0.0.1:0", "--session-idle", "5"});
  std::smatch address = server.awaitLine(std::regex("http://127\\.0\\.0\\.1:([0-9]+)/"), 30s);
  ASSERT_FALSE(address.empty());
  httplib::Client client("127.0.0.1", std::stoi(address[1]));
  client.set_read_timeout(30, 0);
  auto state = client.Post("/api/session", "{}", "application/json");
  ASSERT_TRUE(state && state->status == 200);
  std::smatch session;
  ASSERT_TRUE(std::regex_search(state->body, session, std::regex("\"session\":\"([0-9a-f]+)\"")));
  // "ACCEDI" opens the store's databases.
  auto accedi = client.Post("/api/events",
                            R"({"session":")" + session[1].str() +
                                R"(","events":[{"seq":1,"type":"click","name":"Command3"}]})",
                            "application/json");
  ASSERT_TRUE(accedi && accedi->status == 200);
  bool open_wal = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    open_wal = open_wal || entry.path().string().ends_with("-wal");
  EXPECT_TRUE(open_wal) << "a database was open";

  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(10s), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_FALSE(entry.path().string().ends_with("-wal")) << entry.path() << " left behind";
}

TEST(CommandLineTest, BeyondLoopbackTheServerMakesItsCertificateAndPrintsACode) {
  gw::test::TempDir dir;
  const std::string data = dir.path().string();
  ASSERT_EQ(Program({"init", "--data", data}).status, 0);
  std::string fingerprint;
  for (int start = 0; start < 2; ++start) {
    Child server({"serve", "--data", data, "--listen", "0.0.0.0:0"});
    std::smatch printed =
        server.awaitLine(std::regex("impronta SHA-256 del certificato ([0-9A-F:]{95})\n"
                                    "gestione-wifi: codice di abbinamento ([0-9]{6}) .*\n"
                                    "gestione-wifi: serving .* on https://0\\.0\\.0\\.0:[0-9]+/\n"),
                         30s);
    ASSERT_FALSE(printed.empty());
    if (start == 0) fingerprint = printed[1];
    EXPECT_EQ(printed[1], fingerprint) << "the certificate is made once";
    server.signal(SIGINT);
    EXPECT_EQ(server.wait(10s), 0);
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "gestione-wifi" / "certificato.pem"));
}

}  // namespace
