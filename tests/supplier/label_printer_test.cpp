// Shelf labels printed through a real CUPS scheduler, as the web terminal
// prints them: the test starts its own cupsd (its own configuration folder
// and private socket) with raw queues whose device is a socket on
// loopback, where the test listens as a network label printer listens on
// port 9100, and reads the EPL2 bytes that arrive. Everything started is
// stopped at the end of each test.
#include "web/label_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "supplier/shelf_labels.h"
#include "supplier_fixture.h"

extern char** environ;

namespace gw::supplier::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
// Waits for a daemon or a job; generous, since a loaded machine is slow.
constexpr auto kPatience = 30s;

// Runs a program and waits for it; its exit status, or -1.
int Run(std::vector<std::string> argv, const std::filesystem::path& log) {
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A network label printer: accepts connections on a loopback port and
// keeps what each one sent, in the order they ended.
class PortPrinter {
 public:
  PortPrinter() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 4);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~PortPrinter() {
    stopping_ = true;
    thread_.join();
    close(listener_);
  }

  int port() const { return port_; }

  // The jobs received once there are `count`, or those there are when the
  // patience runs out.
  std::vector<std::string> jobs(size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, kPatience, [&] { return jobs_.size() >= count; });
    return jobs_;
  }

 private:
  void serve() {
    while (!stopping_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (poll(&waiting, 1, 100) <= 0) continue;
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      std::string job;
      char buffer[4096];
      for (ssize_t n; (n = read(connection, buffer, sizeof buffer)) > 0;) job.append(buffer, n);
      close(connection);
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      arrived_.notify_all();
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> jobs_;
  std::thread thread_;
};

// A CUPS scheduler of the test's own, answering on a private socket that
// this process's CUPS clients use.
class Scheduler {
 public:
  Scheduler() {
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log"})
      std::filesystem::create_directories(dir_.path() / sub);
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log"})
      std::filesystem::permissions(dir_.path() / sub, std::filesystem::perms::all);
    socket_ = (dir_.path() / "cups.sock").string();
    const std::string root = dir_.path().string();
    std::ofstream(dir_.path() / "cupsd.conf") << "Listen " << socket_ << "\n"
                                              << "LogLevel warn\n"
                                                 "Browsing No\n"
                                                 "WebInterface No\n"
                                                 "DefaultAuthType None\n"
                                                 "<Location />\n  Order allow,deny\n  Allow all\n"
                                                 "</Location>\n"
                                                 "<Policy default>\n  <Limit All>\n"
                                                 "    Order allow,deny\n    Allow all\n"
                                                 "  </Limit>\n</Policy>\n";
    std::ofstream files(dir_.path() / "cups-files.conf");
    // cupsd refuses to run its filters and backends as root: they run as an
    // ordinary account.
    if (geteuid() == 0) {
      const passwd* account = getpwnam("lp");
      if (!account) account = getpwnam("nobody");
      if (account) {
        files << "User " << account->pw_name << "\n";
        if (const group* group = getgrgid(account->pw_gid))
          files << "Group " << group->gr_name << "\n";
      }
    }
    files << "ServerRoot " << root << "\nRequestRoot " << root << "/spool\nTempDir " << root
          << "/spool/tmp\nCacheDir " << root << "/cache\nStateDir " << root << "/state\nErrorLog "
          << root << "/log/error_log\nAccessLog " << root << "/log/access_log\nPageLog " << root
          << "/log/page_log\nServerBin /usr/lib/cups\n"
          << "DataDir /usr/share/cups\nSandboxing Relaxed\n";
    files.close();

    setenv("CUPS_SERVER", socket_.c_str(), 1);
    setenv("HOME", root.c_str(), 1);  // no lpoptions of the user's own
    const std::string conf = root + "/cupsd.conf", files_conf = root + "/cups-files.conf";
    std::vector<std::string> argv = {kCupsd, "-f", "-c", conf, "-s", files_conf};
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = root + "/log/cupsd.out";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, kCupsd, &actions, nullptr, args.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }

  ~Scheduler() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    unsetenv("CUPS_SERVER");
  }

  // True once the scheduler answers on its socket.
  bool ready() const {
    if (pid_ <= 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, nullptr, WNOHANG) != 0) return false;
      const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      socket_.copy(address.sun_path, sizeof address.sun_path - 1);
      const bool connected =
          connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(probe);
      if (connected) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // A raw queue sending its jobs to the printer on `port` of loopback.
  bool addQueue(const std::string& name, int port) {
    return admin({"/usr/sbin/lpadmin", "-p", name, "-E", "-v",
                  "socket://127.0.0.1:" + std::to_string(port)});
  }
  bool admin(std::vector<std::string> argv) { return Run(std::move(argv), log()) == 0; }

  std::string log() const { return (dir_.path() / "log" / "commands.out").string(); }

 private:
  gw::test::TempDir dir_;
  std::string socket_;
  pid_t pid_ = 0;
};

class CupsPrintingTest : public SupplierStoreTest {
 protected:
  CupsPrintingTest() {
    orderTwelve();
    sql("INSERT INTO articoli (codart, desart) VALUES (300, 'ZUCCHERO SEMOLATO');");
  }
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kCupsd)) << "cupsd is missing: run scripts/setup.sh";
    ASSERT_TRUE(cups_.ready()) << "cupsd did not start";
  }

  // Prints the labels of order 12 through CUPS as the web terminal does.
  std::vector<std::string> printOrder(const web::LabelPrinter& printer) {
    Session t(dir());
    t.front_end.printer = [&](const std::string& job) { printer.print(job); };
    t.openOrder(12);
    t.terminal.click(dynamic_cast<ui::Button&>(*t.terminal.front()->find("Command3")));
    return t.front_end.boxes;
  }

  Scheduler cups_;
};

std::string Labels(int copies, std::string_view ean, int line, std::string_view desart,
                   int32_t article) {
  std::string job;
  for (int i = 0; i < copies; ++i) job += LabelBlock(BarcodeData(ean, 12, line), desart, article);
  return job;
}

TEST_F(CupsPrintingTest, LabelsOfAnOrderReachThePrinterByteForByte) {
  PortPrinter printer;
  ASSERT_TRUE(cups_.addQueue("etichette", printer.port()));
  EXPECT_EQ(printOrder(web::LabelPrinter()),
            (std::vector<std::string>{"64 Le etichette sono state stampate ...."}));
  EXPECT_EQ(printer.jobs(3), (std::vector<std::string>{
                                 Labels(1, "8001234567897", 1, "PASTA DI SEMOLA", 100),
                                 Labels(1, "8005555555555", 4, "ZUCCHERO SEMOLATO", 300),
                                 Labels(3, "8007654321019", 3, "CAFFE MACINATO", 200),
                             }));
}

// CUPS's default destination, else the first by name; a name given when the
// server starts wins over both.
TEST_F(CupsPrintingTest, TheLabelPrinterIsTheDefaultElseTheFirstByName) {
  PortPrinter zeta, alfa;
  ASSERT_TRUE(cups_.addQueue("zeta", zeta.port()));
  ASSERT_TRUE(cups_.addQueue("alfa", alfa.port()));
  EXPECT_EQ(web::LabelPrinter().destination(), "alfa");
  EXPECT_EQ(web::LabelPrinter("zeta").destination(), "zeta");
  web::LabelPrinter("zeta").print("N\r\nP1\r\n");
  EXPECT_EQ(zeta.jobs(1), (std::vector<std::string>{"N\r\nP1\r\n"}));

  ASSERT_TRUE(cups_.admin({"/usr/sbin/lpadmin", "-d", "zeta"}));
  EXPECT_EQ(web::LabelPrinter().destination(), "zeta");
  EXPECT_EQ(web::LabelPrinter("alfa").destination(), "alfa");
}

TEST_F(CupsPrintingTest, NoPrinterOrARefusedJobIsToldNotPrinted) {
  const std::vector<std::string> none = printOrder(web::LabelPrinter());
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0],
            "16 ATTENZIONE !!!. Etichette non stampate:\n"
            "riga 1 8001234567897 PASTA: nessuna stampante per le etichette\n"
            "riga 4 8005555555555 ZUCCHERO: nessuna stampante per le etichette\n"
            "riga 3 8007654321019 CAFFE: nessuna stampante per le etichette");

  PortPrinter printer;
  ASSERT_TRUE(cups_.addQueue("etichette", printer.port()));
  ASSERT_TRUE(cups_.admin({"/usr/sbin/cupsreject", "etichette"}));
  const std::vector<std::string> refused = printOrder(web::LabelPrinter());
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_TRUE(
      refused[0].starts_with("16 ATTENZIONE !!!. Etichette non stampate:\n"
                             "riga 1 8001234567897 PASTA: la stampante etichette non "
                             "ha accettato la stampa: "))
      << refused[0];
}

}  // namespace
}  // namespace gw::supplier::test
