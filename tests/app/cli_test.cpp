// The program's command line, run as the store runs it: options refused
// with the usage and status 2, help, data folders that cannot be used,
// pairing and the list of terminals from the commands, `serve` ended by
// SIGTERM with its databases closed, and `demo` under a limit of 1,024 open
// files serving idle connections, scanning terminals and sessions in order
// entry at once.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

// Passed unchanged to each child, so the program sees the test's own environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;

struct Outcome {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out, err;
};

// A child running the program with `args`, its standard output and error
// read through pipes; with `open_files`, under that limit (ulimit -n).
class Child {
 public:
  // Spawns the child at once. A positive open_files runs the program through /bin/sh so the
  // open-file limit is lowered first: with 1024 it runs `ulimit -n 1024 && exec "$0" "$@"`, where
  // $0 is GW_PROGRAM and "$@" is args.
  explicit Child(const std::vector<std::string>& args, int open_files = 0) {
    int out[2], err[2];
    // O_CLOEXEC keeps the original pipe ends out of the child; only the dup2 copies on descriptors
    // 1 and 2, which do not carry that flag, reach it.
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> words = {GW_PROGRAM};
    if (open_files > 0)
      words = {"/bin/sh", "-c", "ulimit -n " + std::to_string(open_files) + R"( && exec "$0" "$@")",
               GW_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // posix_spawn does no PATH search, so words[0] must be a full path: GW_PROGRAM or /bin/sh.
    EXPECT_EQ(posix_spawn(&pid_, words[0].c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // The parent keeps only the read ends. Because its write ends were closed just above, a read
    // returns 0 once the child side closes, and awaitLine and rest rely on that to stop.
    out_ = out[0];
    err_ = err[0];
  }
  // A child never reaped by wait is killed and reaped here, so a failed assertion leaves no server
  // running.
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
    // Reads accumulate in output_, and the pattern is searched over all of it on each pass, so a
    // line split across two reads still matches; on timeout or end of file the returned match is
    // empty.
    auto deadline = std::chrono::steady_clock::now() + limit;
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
    std::smatch match;
    while (std::chrono::steady_clock::now() < deadline) {
      char buffer[512];
      ssize_t got = ::read(out_, buffer, sizeof buffer);
      if (got > 0) output_.append(buffer, size_t(got));
      if (std::regex_search(output_, match, pattern)) return match;
      // A read of 0 is end of file, so no later line can arrive; -1 with no data yet just waits
      // another 20 ms.
      if (got == 0) break;
      std::this_thread::sleep_for(20ms);
    }
    // The match points into output_, so it stays valid only while output_ is not appended to;
    // finish leaves output_ unchanged.
    return match;
  }

  void signal(int number) { ::kill(pid_, number); }

  // Waits at most `limit` for the exit; -1 when it did not exit by then.
  int wait(std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      // Polls with WNOHANG every 10 ms. Once the child is reaped, waited_ stops the destructor
      // from killing a pid that may have been reused; death by a signal returns -1, as a timeout
      // does.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

  // Clears O_NONBLOCK so each read blocks, then drains fd to end of file; it returns only when the
  // child side of the pipe is closed and has no time limit of its own.
  std::string rest(int fd) {
    ::fcntl(fd, F_SETFL, 0);
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
    return text;
  }

  // Drains both pipes before waiting, because a child blocked writing to a full pipe could not
  // exit; limit bounds only the wait.
  Outcome finish(std::chrono::seconds limit) {
    Outcome run;
    // Text that awaitLine already consumed comes first, so out holds the whole of standard output.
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
  // Runs the program to completion, allowing 60 seconds for the exit once its output is closed.
  return Child(args).finish(60s);
}

TEST(CommandLineTest, UnknownOptionsAndBadValuesStopWithTheUsage) {
  gw::test::TempDir dir;
  const std::string data = dir.path().string();
  // Each of these must stop with status 2, the usage on standard error and nothing on standard
  // output: no command, an unknown command, unknown or misspelled options, --listen without a
  // port, with port 80800 (beyond 65535), with a host name or with no host, idle values 0 and 12h,
  // a missing or repeated --data, a stray word, and an option given to a command that does not
  // take it.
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
    // The arguments joined with spaces, printed with any failing expectation.
    std::string shown;
    for (const auto& word : args) shown += word + " ";
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_NE(run.err.find("uso: gestione-wifi"), std::string::npos) << shown;
    EXPECT_EQ(run.out, "") << shown;
  }
}

TEST(CommandLineTest, HelpAndDataFoldersThatCannotBeUsed) {
  gw::test::TempDir dir;
  const std::string missing = (dir.path() / "manca").string();
  const std::string file = (dir.path() / "un-file").string();
  std::ofstream(file) << "x";
  // Its program folder is a file: making the pairing file fails at run time.
  const std::string broken = (dir.path() / "rotta").string();
  std::filesystem::create_directories(broken);
  std::ofstream(broken + "/gestione-wifi") << "x";
  // The message for a missing folder ends with the init command that would create it.
  const std::string init_hint =
      "non esiste: crearla con `gestione-wifi init --data " + missing + "`\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;  // what each begins with ("" : empty)
  };
  // Help exits 0 with the usage on standard output, even when -h follows a missing folder. Bad
  // folders exit 1 with one line on standard error. script reports the same problems on standard
  // output as "error 0:" with status 2. A bad --listen is a usage error even with a missing
  // folder.
  const Case cases[] = {
      {{"--help"}, 0, "uso: gestione-wifi", ""},
      {{"-h"}, 0, "uso: gestione-wifi", ""},
      {{"serve", "--help"}, 0, "uso: gestione-wifi", ""},
      {{"pair", "--data", missing, "-h"}, 0, "uso: gestione-wifi", ""},
      {{"serve", "--data", missing},
       1,
       "",
       "gestione-wifi: la cartella dei dati \"" + missing + "\" " + init_hint},
      {{"pair", "--data", missing},
       1,
       "",
       "gestione-wifi: la cartella dei dati \"" + missing + "\" " + init_hint},
      {{"terminals", "--data", missing},
       1,
       "",
       "gestione-wifi: la cartella dei dati \"" + missing + "\" " + init_hint},
      {{"serve", "--data", file}, 1, "", "gestione-wifi: \"" + file + "\" non è una cartella\n"},
      {{"demo", "--data", file}, 1, "", "gestione-wifi: \"" + file + "\" non è una cartella\n"},
      {{"pair", "--data", file}, 1, "", "gestione-wifi: \"" + file + "\" non è una cartella\n"},
      {{"script", "--data", missing},
       2,
       "error 0: la cartella dei dati \"" + missing + "\" non esiste\n",
       ""},
      {{"script", "--data", file}, 2, "error 0: \"" + file + "\" non è una cartella\n", ""},
      {{"pair", "--data", broken}, 1, "", "gestione-wifi: "},
      {{"serve", "--data", missing, "--listen", "nowhere"}, 2, "", "uso: gestione-wifi"},
  };
  for (const Case& c : cases) {
    Outcome run = Program(c.args);
    std::string shown;
    for (const auto& word : c.args) shown += word + " ";
    EXPECT_EQ(run.status, c.status) << shown;
    // An empty expectation requires an empty stream; any other is matched as a prefix, so the
    // broken-folder case checks only "gestione-wifi: ".
    if (c.out.empty())
      EXPECT_EQ(run.out, "") << shown;
    else
      EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << shown << run.out;
    if (c.err.empty())
      EXPECT_EQ(run.err, "") << shown;
    else
      EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << shown << run.err;
  }
  if (::geteuid() != 0) {  // the superuser reads any folder
    const std::string closed = (dir.path() / "chiusa").string();
    std::filesystem::create_directories(closed);
    // With no permissions the folder exists but cannot be read, a case distinct from a missing
    // folder.
    std::filesystem::permissions(closed, std::filesystem::perms::none);
    Outcome run = Program({"serve", "--data", closed});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "gestione-wifi: impossibile leggere la cartella dei dati \"" + closed + "\"\n");
    // Permissions are restored so the temporary folder can be deleted.
    std::filesystem::permissions(closed, std::filesystem::perms::owner_all);
  }
}

TEST(CommandLineTest, PairingCodesAndTheTerminalsList) {
  gw::test::TempDir dir;
  const std::string data = dir.path().string();
  // pair needs no init: it works on the bare temporary folder and prints a six-digit code valid
  // for 10 minutes.
  Outcome pair = Program({"pair", "--data", data});
  EXPECT_EQ(pair.status, 0);
  EXPECT_TRUE(std::regex_match(
      pair.out, std::regex("codice di abbinamento [0-9]{6} \\(valido 10 minuti\\)\n")))
      << pair.out;
  Outcome list = Program({"terminals", "--data", data});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "nessun terminale abbinato\n");
  // Revoking a name that matches no terminal fails with status 1 and quotes the name.
  Outcome revoke = Program({"terminals", "--data", data, "--revoke", "terminale 1"});
  EXPECT_EQ(revoke.status, 1);
  EXPECT_EQ(revoke.err, "nessun terminale abbinato di nome \"terminale 1\"\n");
  // The audit of a folder with nothing recorded is empty, with status 0.
  Outcome audit = Program({"audit", "--data", data});
  EXPECT_EQ(audit.status, 0);
  EXPECT_EQ(audit.out, "");
}

TEST(CommandLineTest, SigtermEndsTheServerWithItsDatabasesClosed) {
  gw::test::TempDir dir;
  const std::string data = dir.path().string();
  ASSERT_EQ(Program({"init", "--data", data}).status, 0);
  // Port 0 lets the system choose a port; the printed address reveals it.
  Child server({"serve", "--data", data, "--listen", "127.0.0.1:0", "--session-idle", "5"});
  std::smatch address = server.awaitLine(std::regex("http://127\\.0\\.0\\.1:([0-9]+)/"), 30s);
  ASSERT_FALSE(address.empty());
  httplib::Client client("127.0.0.1", std::stoi(address[1]));
  client.set_read_timeout(30, 0);
  auto state = client.Post("/api/session", "{}", "application/json");
  ASSERT_TRUE(state && state->status == 200);
  std::smatch session;
  // The session id is read from the JSON body with a regex, as lower-case hex.
  ASSERT_TRUE(std::regex_search(state->body, session, std::regex("\"session\":\"([0-9a-f]+)\"")));
  // "ACCEDI" opens the store's databases.
  auto accedi = client.Post("/api/events",
                            R"({"session":")" + session[1].str() +
                                R"(","events":[{"seq":1,"type":"click","name":"Command3"}]})",
                            "application/json");
  ASSERT_TRUE(accedi && accedi->status == 200);
  bool open_wal = false;
  // A file ending in -wal is SQLite's write-ahead log, present while a database is open in that
  // mode; at least one must exist here for the later check to mean anything.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    open_wal = open_wal || entry.path().string().ends_with("-wal");
  EXPECT_TRUE(open_wal) << "a database was open";

  server.signal(SIGTERM);
  // SIGTERM must end the server with status 0 and leave no -wal file, which SQLite removes when
  // the last connection to a database closes cleanly.
  EXPECT_EQ(server.wait(10s), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_FALSE(entry.path().string().ends_with("-wal")) << entry.path() << " left behind";
}

TEST(CommandLineTest, BeyondLoopbackTheServerMakesItsCertificateAndPrintsACode) {
  gw::test::TempDir dir;
  const std::string data = dir.path().string();
  ASSERT_EQ(Program({"init", "--data", data}).status, 0);
  std::string fingerprint;
  // Two starts on one folder: the first makes the certificate, and the second must print the same
  // fingerprint.
  for (int start = 0; start < 2; ++start) {
    Child server({"serve", "--data", data, "--listen", "0.0.0.0:0"});
    std::smatch printed =
        server.awaitLine(std::regex("impronta SHA-256 del certificato ([0-9A-F:]{95})\n"
                                    "gestione-wifi: codice di abbinamento ([0-9]{6}) .*\n"
                                    "gestione-wifi: fino a .*\n"
                                    "gestione-wifi: serving .* on https://0\\.0\\.0\\.0:[0-9]+/\n"),
                         30s);
    ASSERT_FALSE(printed.empty());
    if (start == 0) fingerprint = printed[1];
    EXPECT_EQ(printed[1], fingerprint) << "the certificate is made once";
    // SIGINT ends the server with status 0, as SIGTERM does.
    server.signal(SIGINT);
    EXPECT_EQ(server.wait(10s), 0);
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "gestione-wifi" / "certificato.pem"));

  // On [::] the addresses printed are ones a browser can open.
  Child server({"serve", "--data", data, "--listen", "[::]:0"});
  std::smatch printed = server.awaitLine(std::regex("on https://\\[::\\]:([0-9]+)/\n"), 30s);
  ASSERT_FALSE(printed.empty());
  server.signal(SIGINT);
  // After SIGINT, finish collects the rest of the output, which holds the addresses the terminals
  // should open.
  Outcome run = server.finish(10s);
  EXPECT_EQ(run.status, 0);
  // No address is printed in the ":::" form; instead there is an IPv4 address with the same port.
  EXPECT_EQ(run.out.find(":::"), std::string::npos) << run.out;
  std::smatch opened;
  EXPECT_TRUE(std::regex_search(
      run.out, opened,
      std::regex("i terminali aprono https://[0-9.]+:" + printed[1].str() + "/\n")))
      << run.out;
}

// One terminal on its own connection, walked through the real screens.
class Terminal {
 public:
  // One keep-alive connection per terminal, so each holds its own socket on the server for the
  // whole test.
  explicit Terminal(int port) : http_("127.0.0.1", port) {
    http_.set_read_timeout(30, 0);
    http_.set_keep_alive(true);
  }

  // The state's body after `events` (each a JSON object without its
  // "seq"); empty when the call failed.
  std::string send(const std::vector<std::string>& events) {
    // Numbers each event with the next seq by dropping its opening brace: a click sent third,
    // {"type":"click",...}, becomes {"seq":3,"type":"click",...}. Each event must start with "{",
    // and seq_ keeps counting across calls.
    std::string list;
    for (const std::string& event : events)
      list += (list.empty() ? "" : ",") + std::string("{\"seq\":") + std::to_string(++seq_) + "," +
              event.substr(1);
    auto result =
        http_.Post("/api/events", R"({"session":")" + session_ + R"(","events":[)" + list + "]}",
                   "application/json");
    // A failed call and a non-200 status both give an empty string, which usable rejects.
    return result && result->status == 200 ? result->body : std::string();
  }
  // ACCEDI, "Ordini", "SALA", "Inserisco Articoli": the order entry.
  bool walkToOrderEntry() {
    // A new session comes first; without an id in the reply the walk stops with false.
    auto started = http_.Post("/api/session", "{}", "application/json");
    std::smatch id;
    if (!started ||
        !std::regex_search(started->body, id, std::regex("\"session\":\"([0-9a-f]+)\"")))
      return false;
    session_ = id[1];
    std::string state;
    // Each click is its own request, and only the state after the last one is checked: it must be
    // usable and name the control morvi02.
    for (const char* button : {"Command3", "Command12", "Command12", "Command12"})
      state = send({std::string(R"({"type":"click","name":")") + button + "\"}"});
    return usable(state) && state.find(R"("name":"morvi02")") != std::string::npos;
  }
  // An article scanned, then its quantity.
  bool scan() {
    // Two requests: the code typed and Enter (key 13), then quantity 1 and Enter; both resulting
    // states must be usable.
    return usable(send({R"({"type":"type","name":"eanw","text":"0000080100003"})",
                        R"({"type":"key","name":"eanw","code":13})"})) &&
           usable(send({R"({"type":"type","name":"quanw","text":"1"})",
                        R"({"type":"key","name":"quanw","code":13})"}));
  }

 private:
  // A state is unusable when it is empty, meaning the call failed, or when it contains the word
  // "Impossibile".
  static bool usable(const std::string& state) {
    return !state.empty() && state.find("Impossibile") == std::string::npos;
  }

  httplib::Client http_;
  std::string session_;
  int seq_ = 0;
};

TEST(CommandLineTest, UnderAThousandOpenFilesIdleConnectionsTerminalsAndSessionsAllWork) {
  gw::test::TempDir dir;
  const std::string data = (dir.path() / "negozio").string();  // demo makes it
  // demo creates the folder, and ulimit caps the server at 1024 open files.
  Child server({"demo", "--data", data, "--listen", "127.0.0.1:0"}, 1024);
  std::smatch caps = server.awaitLine(
      std::regex(
          "fino a ([0-9]+) connessioni e ([0-9]+) sessioni \\(limite di 1024 file aperti\\)\n"
          ".*on http://127\\.0\\.0\\.1:([0-9]+)/"),
      120s);
  ASSERT_FALSE(caps.empty());
  constexpr int kIdle = 100, kScanning = 20, kEntering = 100;
  // The printed caps must cover what follows: 100 + 20 + 100 = 220 connections at once and 20 +
  // 100 = 120 sessions.
  EXPECT_GE(std::stoi(caps[1]), kIdle + kScanning + kEntering);
  EXPECT_GE(std::stoi(caps[2]), kScanning + kEntering);
  const int port = std::stoi(caps[3]);

  // Idle: a page loaded, then the connection kept.
  std::vector<int> idle;
  for (int i = 0; i < kIdle; ++i) {
    // Raw sockets, so each connection stays open after its reply with no client library closing
    // it.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A 20-second receive timeout keeps recv from hanging if the server never answers.
    timeval limit{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    idle.push_back(fd);
  }
  // Every request is sent before any reply is read, so all 100 connections are open together;
  // MSG_WAITALL waits for exactly the 12 bytes of "HTTP/1.1 200".
  for (int fd : idle) {
    char head[12] = {};
    EXPECT_EQ(::recv(fd, head, sizeof head, MSG_WAITALL), ssize_t(sizeof head));
    EXPECT_EQ(std::string(head, sizeof head), "HTTP/1.1 200");
  }

  std::vector<std::unique_ptr<Terminal>> terminals;
  for (int i = 0; i < kScanning + kEntering; ++i)
    terminals.push_back(std::make_unique<Terminal>(port));
  std::atomic<int> entered = 0, scanned = 0;
  // Thread t takes indices t, t + threads and so on: with 8 threads and 120 items, thread 0 runs
  // 0, 8, ..., 112, fifteen in all.
  auto in_parallel = [](int threads, int count, const std::function<void(int)>& work) {
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
      running.emplace_back([&, t] {
        for (int i = t; i < count; i += threads) work(i);
      });
    for (auto& thread : running) thread.join();
  };
  in_parallel(8, kScanning + kEntering, [&](int i) {
    if (terminals[i]->walkToOrderEntry()) ++entered;
  });
  EXPECT_EQ(entered, kScanning + kEntering);
  constexpr int kScans = 10;
  // One thread per scanning terminal, each scanning 10 times, so 20 × 10 = 200 successes are
  // expected.
  in_parallel(kScanning, kScanning, [&](int i) {
    for (int s = 0; s < kScans; ++s)
      if (terminals[i]->scan()) ++scanned;
  });
  EXPECT_EQ(scanned, kScanning * kScans);
  std::atomic<int> still = 0;  // every session in order entry still works
  // Every terminal scans once more, including the 100 that only sat in order entry, while the idle
  // connections are still held.
  in_parallel(8, kScanning + kEntering, [&](int i) {
    if (terminals[i]->scan()) ++still;
  });
  EXPECT_EQ(still, kScanning + kEntering);
  // The idle sockets are closed before SIGTERM, and the server must still exit with status 0.
  for (int fd : idle) ::close(fd);
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(20s), 0);
}

}  // namespace
