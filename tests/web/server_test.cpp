// The web terminal's HTTP server on a store network, on loopback: idle and
// slow sockets that cannot starve the terminals, bodies and their framing
// refused at their limits in any encoding, requests from other sites
// refused, pairing and a client flooding it with wrong codes, the terminal a
// session belongs to, revocation, a full session table, and HTTPS with the
// generated certificate. Attackers bind 127.0.0.2, terminals 127.0.0.1 or
// 127.0.0.3.
#include "web/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "support/temp_dir.h"
#include "test_screens.h"
#include "web/certificate.h"
#include "web/pairing.h"
#include "web/web_session.h"

namespace gw::web {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A bound far above any working round trip on a loaded machine, far below
// what a starved server gives (tens of seconds); the goal itself is
// measured by bench/web_bench.
constexpr auto kGenerousRoundTrip = 5s;

// A plain socket to the server, with send and receive time limits so that
// no test can hang on it.
class RawSocket {
 public:
  // From `source` when given (a loopback address other than 127.0.0.1).
  explicit RawSocket(int port, in_addr_t host = htonl(INADDR_LOOPBACK),
                     const char* source = nullptr)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // Twenty seconds on each direction: a blocked send or recv then fails, so send() returns false
    // and receive() ends instead of hanging.
    timeval limit{20, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // Binding before connect makes the server see the connection come from that address, so its
    // per-address limits and throttles count it apart from 127.0.0.1.
    if (source) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      ::inet_pton(AF_INET, source, &from.sin_addr);
      ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // host is already in network byte order: callers pass htonl(...) or an address from
    // getifaddrs.
    address.sin_addr.s_addr = host;
    // The descriptor is kept even when connect fails; connected() tells the test, and the
    // destructor closes it either way.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawSocket() { ::close(fd_); }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  // Loops because send may take only part of the bytes; MSG_NOSIGNAL turns a closed peer into an
  // error instead of SIGPIPE, and any error, timeout or zero write returns false.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }
  // What the server sent until it closed, or until the time limit.
  std::string receive() {
    // Ends when recv returns 0 (the server closed) or fails (error or the 20-second limit); an
    // empty result means closed without an answer, or silence until the limit.
    std::string out;
    char buffer[4096];
    ssize_t got;
    while ((got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) out.append(buffer, size_t(got));
    return out;
  }
  // The server has not closed the connection (nothing to read yet).
  bool open() {
    char byte;
    // With nothing pending a non-blocking recv fails with EAGAIN or EWOULDBLOCK, meaning still
    // open; 0 (closed) and a received byte both count as not open, and that byte is consumed.
    ssize_t got = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }

 private:
  int fd_;
  bool connected_ = false;
};

// A figure of /proc/self/status in kB: "VmRSS", or "VmHWM" (the peak).
size_t StatusKilobytes(const std::string& field = "VmRSS") {
  std::ifstream status("/proc/self/status");
  std::string line;
  // A prefix match on "field:"; stoul skips the blanks and stops at " kB", so "VmRSS:   12345 kB"
  // gives 12345. A missing field gives 0.
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stoul(line.substr(field.size() + 1));
  return 0;
}

int StatusOf(const std::string& answer) {
  // atoi reads the three digits after "HTTP/1.1 ", so "HTTP/1.1 413 Payload Too Large" gives 413;
  // an empty or other answer gives 0.
  return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

std::string JsonPost(int port, const std::string& path, const std::string& body,
                     const std::string& extra = {}) {
  // Connection: close makes the server end the connection after answering, which is what lets
  // receive() return; each header in extra must end with CRLF.
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

// A pairing try from `source`, as the browser sends it; the raw answer.
std::string PairFrom(int port, const char* source, const std::string& code) {
  RawSocket socket(port, htonl(INADDR_LOOPBACK), source);
  socket.send(JsonPost(port, "/api/pair", json{{"code", code}}.dump()));
  return socket.receive();
}

json Body(const httplib::Result& result) {
  // Parsing without exceptions gives a discarded value for a body that is not JSON; a failed
  // request gives null.
  return result ? json::parse(result->body, nullptr, false) : json();
}

class ServerTest : public ::testing::Test {
 protected:
  ServerTest() {
    // Several tests hold over a thousand sockets open at once in this one process.
    RaiseOpenFilesLimit();
    // New sessions open on this test screen, which is why the tests expect the form name "morvim".
    webtest::AddTestScreen(screens_, "morvim");
  }
  ~ServerTest() override {
    // stop() must make run() return before the join, and the thread must end before server_ is
    // destroyed.
    if (server_) {
      server_->stop();
      thread_.join();
    }
  }

  void start(ServeOptions options, std::string host = "127.0.0.1") {
    options.data_dir = dir_.path();
    options.host = host;
    // Port 0 lets the system choose a free port; bind() returns it, and run() serves on its own
    // thread while the test thread acts as the clients.
    options.port = 0;
    server_ = std::make_unique<WebServer>(options, screens_);
    port_ = server_->bind();
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->run(); });
  }

  // A client of this server; `cookie` is a terminal's token cookie.
  httplib::Client client() {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    client.set_keep_alive(true);
    return client;
  }
  httplib::Result post(const std::string& path, const json& body, const std::string& cookie = {}) {
    httplib::Headers headers;
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    return client().Post(path.c_str(), headers, body.dump(), "application/json");
  }

  // Pairs a terminal with a fresh code; returns its cookie ("gw-terminal=...").
  std::string pairTerminal() {
    // The code is taken straight from the server's pairing store, as a store PC would print it.
    std::string code = server_->pairing().newCode();
    auto result = post("/api/pair", {{"code", code}});
    EXPECT_TRUE(result && result->status == 200);
    if (!result) return {};
    std::string set_cookie = result->get_header_value("Set-Cookie");
    // Keeps only "name=value" before the first ';': "gw-terminal=ab12; Path=/; HttpOnly" gives
    // "gw-terminal=ab12".
    return set_cookie.substr(0, set_cookie.find(';'));
  }

  test::TempDir dir_;
  ui::ScreenRegistry screens_;
  std::unique_ptr<WebServer> server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(ServerTest, IdleAndSlowSocketsDoNotStarveTheTerminals) {
  start({});
  // 1000 idle sockets and 100 slow ones are held while 20 terminals each make 40 scans; the room
  // for them comes from raising the open-files limit.
  constexpr int kIdle = 1000, kSlow = 100, kTerminals = 20, kScans = 40;
  std::vector<std::unique_ptr<RawSocket>> idle, slow;
  for (int i = 0; i < kIdle; ++i) idle.push_back(std::make_unique<RawSocket>(port_));
  for (int i = 0; i < kSlow; ++i) {
    slow.push_back(std::make_unique<RawSocket>(port_));
    // Each slow socket sends a request line and never finishes its headers.
    slow.back()->send("POST /api/events HTTP/1.1\r\n");
  }
  // The server must have accepted every idle socket and kept it open.
  for (auto& socket : idle) ASSERT_TRUE(socket->connected() && socket->open());
  std::atomic<bool> scanning = true;
  std::thread dribble([&] {
    for (int line = 0; scanning; ++line) {
      // One more header line per slow socket about each second; the sleep is split into 100 ms
      // steps so the thread stops soon after scanning is cleared.
      for (auto& socket : slow) socket->send("X-Slow-" + std::to_string(line) + ": 1\r\n");
      for (int i = 0; i < 10 && scanning; ++i) std::this_thread::sleep_for(100ms);
    }
  });

  std::atomic<int> applied = 0;
  std::vector<Clock::duration> slowest(kTerminals, Clock::duration::zero());
  std::vector<std::thread> terminals;
  for (int t = 0; t < kTerminals; ++t) {
    terminals.emplace_back([&, t] {
      httplib::Client http = client();
      std::string session = Body(http.Post("/api/session", "{}", "application/json"))["session"];
      for (int i = 1; i <= kScans; ++i) {
        // A scan is typed text then Enter with consecutive seq numbers 2i-1 and 2i; the state
        // counts as applied when it reports seq 2i.
        json events = json::array({{{"seq", 2 * i - 1}, {"type", "type"}, {"text", "8001234"}},
                                   {{"seq", 2 * i}, {"type", "key"}, {"code", 13}}});
        auto begin = Clock::now();
        json state =
            Body(http.Post("/api/events", json{{"session", session}, {"events", events}}.dump(),
                           "application/json"));
        // Each thread writes only its own slot of slowest, so no lock is needed.
        slowest[t] = std::max(slowest[t], Clock::now() - begin);
        if (state.is_object() && state.value("seq", 0) == 2 * i) ++applied;
      }
    });
  }
  for (auto& terminal : terminals) terminal.join();
  // Cleared only after every terminal is done, so the slow sockets keep dribbling for the whole
  // measure.
  scanning = false;
  dribble.join();

  EXPECT_EQ(applied, kTerminals * kScans);
  for (auto duration : slowest) EXPECT_LT(duration, kGenerousRoundTrip);
}

// An IPv4 address of this machine other than loopback, if it has one.
std::optional<in_addr_t> NetworkAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<in_addr_t> found;
  for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    in_addr_t address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
    if ((ntohl(address) >> 24) != 127) found = address;
  }
  ::freeifaddrs(list);
  return found;
}

TEST_F(ServerTest, OneClientAddressCannotTakeEveryConnection) {
  std::optional<in_addr_t> network = NetworkAddress();
  if (!network) GTEST_SKIP() << "no network address besides loopback";
  // On all interfaces, connections to the network address come from that non-loopback address,
  // which is held to kConnectionsPerAddress.
  start({}, "0.0.0.0");
  std::vector<std::unique_ptr<RawSocket>> held;
  for (size_t i = 0; i < WebServer::kConnectionsPerAddress; ++i)
    held.push_back(std::make_unique<RawSocket>(port_, *network));
  RawSocket one_more(port_, *network);
  // One past the cap must be closed without an answer.
  EXPECT_EQ(one_more.receive(), "") << "closed at once";
  for (auto& socket : held) EXPECT_TRUE(socket->open());
  auto state = post("/api/session", json::object());  // the store PC is still served
  ASSERT_TRUE(state);
  EXPECT_EQ(state->status, 200);
  held.clear();
  // Given back once the server has seen them closed.
  std::string answer;
  // Up to 100 tries 100 ms apart, since the slots come back only when the server notices the held
  // sockets closed.
  for (int attempt = 0; attempt < 100 && answer.empty(); ++attempt) {
    RawSocket again(port_, *network);
    again.send("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
               "\r\nConnection: close\r\n\r\n");
    answer = again.receive();
    if (answer.empty()) std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(ServerTest, SlowHeadersAndIdleSocketsAreClosedAtTheirDeadline) {
  start({});
  // silent sends nothing; dribbling sends a request line and then one header line a second for up
  // to 40 seconds.
  RawSocket silent(port_), dribbling(port_);
  dribbling.send("POST /api/session HTTP/1.1\r\n");
  auto begin = Clock::now();
  // The loop ends early once a send fails, that is once the server has closed the dribbling
  // socket.
  std::thread dribble([&] {
    for (int i = 0; i < 40 && dribbling.send("X-Slow: 1\r\n"); ++i) std::this_thread::sleep_for(1s);
  });
  // An empty answer can also come from the 20-second receive limit; the elapsed-time check below
  // is what holds the dribbling socket to its deadline.
  EXPECT_EQ(silent.receive(), "");  // closed, not answered
  dribble.join();
  EXPECT_LT(Clock::now() - begin, 35s) << "a header may not take forever";
}

TEST_F(ServerTest, AHugeChunkedBodyIsRefusedWithoutTheServerGrowing) {
  start({});
  // Resident size before the upload, to compare with after it.
  const size_t before = StatusKilobytes();
  RawSocket socket(port_);
  ASSERT_TRUE(socket.send("POST /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                          "\r\nContent-Type: application/json\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n"));
  // The size line is hex: 10000 is 65536 bytes, the amount added to sent for each chunk.
  const std::string chunk = "10000\r\n" + std::string(0x10000, '1') + "\r\n";
  size_t sent = 0;
  while (sent < 100u * 1024 * 1024 && socket.send(chunk)) sent += 0x10000;
  // Reached once a send fails, that is once the server has stopped taking the body, or after the
  // full 100 MiB.
  std::string answer = socket.receive();
  // Stopping below 100 MiB shows the server cut the upload short instead of reading it all.
  EXPECT_LT(sent, 100u * 1024 * 1024) << "the server stopped reading";
  // The server may close without answering; when it answers, it must be 413.
  if (!answer.empty()) {
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
  }
  // Growth is in kB: less than 32 MiB for a body the server was offered up to 100 MiB of.
  EXPECT_LT(StatusKilobytes(), before + 32 * 1024);
  auto after = post("/api/session", json::object());
  EXPECT_TRUE(after && after->status == 200);
}

// Every request must name this server with its port; a POST must come
// from its page. The same with terminals pairing or not.
void ExpectOnlyThisServerIsServed(int port, const std::string& cookie) {
  // The last byte is left for the terminating zero, so a name as long as the buffer still ends.
  char machine[256] = {};
  ::gethostname(machine, sizeof machine - 1);
  // The machine's own name is one of the Host values accepted, along with the loopback forms.
  const std::string name = machine;
  const std::string scheme_host = "http://127.0.0.1:" + std::to_string(port);
  const std::tuple<std::string, std::string, const char*, int> cases[] = {
      // Host ("" for 127.0.0.1:PORT), Origin ("" for none), Content-Type, status
      {"", "", "application/json", 200},
      {"", "http://127.0.0.1:PORT", "application/json; charset=utf-8", 200},
      {"localhost:PORT", "http://localhost:PORT", "application/json", 200},
      {"[::1]:PORT", "", "application/json", 200},
      {"[::ffff:127.0.0.1]:PORT", "", "application/json", 200},
      {name + ":PORT", "http://" + name + ":PORT", "application/json", 200},
      {"", "http://evil.example", "application/json", 403},
      {"", "https://127.0.0.1:PORT", "application/json", 403},
      {"", "http://127.0.0.1:PORT/path", "application/json", 403},
      {"", "null", "application/json", 403},
      {"evil.example:PORT", "http://evil.example:PORT", "application/json", 403},
      {name + ".evil.example:PORT", "", "application/json", 403},
      {name + ".evil.example:PORT", "http://" + name + ".evil.example:PORT", "application/json",
       403},
      {"localhost.evil.example:PORT", "", "application/json", 403},
      {"", "http://localhost.evil.example:PORT", "application/json", 403},
      {"127.0.0.1", "", "application/json", 403},
      {"127.0.0.1:1", "", "application/json", 403},
      {"127.0.0.1:PORT:PORT", "", "application/json", 403},
      {"0.0.0.0:PORT", "", "application/json", 403},
      {"192.0.2.7:PORT", "", "application/json", 403},
      {"", "", "text/plain", 415},
      {"", "", "application/x-www-form-urlencoded", 415},
  };
  for (const auto& [host, origin, type, status] : cases) {
    auto with_port = [&](const std::string& text) {
      return std::regex_replace(text, std::regex("PORT"), std::to_string(port));
    };
    // A fresh client per case, so no case shares a connection with another.
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(30, 0);
    httplib::Headers headers;
    if (!host.empty()) headers.emplace("Host", with_port(host));
    if (!origin.empty()) headers.emplace("Origin", with_port(origin));
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    auto result = http.Post("/api/session", headers, "{}", type);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, status) << host << " " << origin << " " << type;
    // For a Host refused with no Origin at all, GET / must be refused too, so the page is not
    // served under that name either.
    if (!host.empty() && status == 403 && origin.empty()) {
      auto page = http.Get("/", {{"Host", with_port(host)}});
      ASSERT_TRUE(page);
      EXPECT_EQ(page->status, 403) << "GET / with Host " << host;
    }
  }
}

TEST_F(ServerTest, RequestsFromOtherSitesAreRefused) {
  start({});
  ExpectOnlyThisServerIsServed(port_, "");
}

TEST_F(ServerTest, RequestsFromOtherSitesAreRefusedWhileTerminalsPair) {
  // With pairing required the paired cookie is sent, so the accepted cases reach 200 and the
  // refusals come from Host, Origin or Content-Type alone.
  start({.require_pairing = true});
  ExpectOnlyThisServerIsServed(port_, pairTerminal());
}

// What frames a chunked body counts against the header's limit: one long
// chunk extension, many short ones, long trailers.
TEST_F(ServerTest, ChunkFramingCountsAgainstTheHeaderLimit) {
  start({});
  // count one-byte chunks, alternately '{' and '}', each size line "1" with ";" and extension x's
  // when extension is not 0: chunks(2, 3) is "1;xxx\r\n{\r\n1;xxx\r\n}\r\n", the body "{}".
  auto chunks = [](int count, size_t extension) {
    std::string body;
    for (int i = 0; i < count; ++i)
      body +=
          (extension ? "1;" + std::string(extension, 'x') : "1") + "\r\n" + "{}"[i % 2] + "\r\n";
    return body;
  };
  std::string trailers;
  // 400 trailer lines of about 65 bytes each, about 26 KB of framing after the last chunk.
  for (int i = 0; i < 400; ++i)
    trailers += "X-Trailer-" + std::to_string(i) + ": " + std::string(50, 't') + "\r\n";
  // Each refused case carries at most a few bytes of data, so the 431 comes from the framing
  // alone.
  const std::pair<std::string, int> cases[] = {
      {chunks(2, 3) + "0\r\nX-Trailer: 1\r\n\r\n", 200},
      {chunks(1, 20000) + "1\r\n}\r\n0\r\n\r\n", 431},
      {chunks(300, 100) + "0\r\n\r\n", 431},
      {chunks(2, 0) + "0\r\n" + trailers + "\r\n", 431},
  };
  for (const auto& [body, status] : cases) {
    RawSocket socket(port_);
    socket.send("POST /api/session HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                "Connection: close\r\n\r\n" +
                body);
    std::string answer = socket.receive();
    EXPECT_EQ(StatusOf(answer), status) << body.size() << " bytes: " << answer.substr(0, 80);
  }
}

// A TLS client that writes as fast as the server reads and never reads.
class TlsWriter {
 public:
  TlsWriter(int port, const char* source) : socket_(port, htonl(INADDR_LOOPBACK), source) {
    // Made once and shared by every writer; with no verification the client accepts the server's
    // self-signed certificate.
    static SSL_CTX* context = [] {
      SSL_CTX* made = SSL_CTX_new(TLS_client_method());
      SSL_CTX_set_verify(made, SSL_VERIFY_NONE, nullptr);
      return made;
    }();
    ssl_ = SSL_new(context);
    SSL_set_fd(ssl_, socket_.fd());
    // The handshake runs on the already connected socket; if either step fails, write() returns
    // false.
    ready_ = socket_.connected() && SSL_connect(ssl_) == 1;
  }
  // The SSL object is freed before socket_ closes the descriptor, since members are destroyed
  // after the destructor body.
  ~TlsWriter() { SSL_free(ssl_); }
  bool ready() const { return ready_; }
  bool write(std::string_view bytes) {
    return ready_ && SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) > 0;
  }

 private:
  RawSocket socket_;
  SSL* ssl_ = nullptr;
  bool ready_ = false;
};

TEST_F(ServerTest, ChunkExtensionsAndTrailersLeaveAnUnpairedHttpsServerItsMemory) {
  CertificateFiles files = EnsureSelfSignedCertificate(dir_.path(), "127.0.0.1");
  start({.tls_cert = files.cert, .tls_key = files.key, .require_pairing = true});
  // Four clients share 150 MiB between them, within 120 seconds.
  constexpr size_t kClients = 4, kBytes = 150u * 1024 * 1024;
  // SSL_write does not use MSG_NOSIGNAL, so without this a server close while writing would kill
  // the test process.
  std::signal(SIGPIPE, SIG_IGN);  // OpenSSL writes with write(2)
  // The peak is counted from here on.
  std::ofstream("/proc/self/clear_refs") << "5";
  // VmHWM read after the reset is the peak reached from here on.
  const size_t before = StatusKilobytes("VmHWM");
  std::atomic<size_t> sent = 0;
  const auto deadline = Clock::now() + 120s;
  std::vector<std::thread> clients;
  for (size_t c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      // Even clients write to /api/events and odd ones to /api/pair; clients 0 and 1 send an
      // endless chunk extension after "1;", and clients 2 and 3 end the chunks with "0" and then
      // send trailer lines without end.
      const std::string path = c % 2 ? "/api/pair" : "/api/events";
      const bool trailers = c >= 2;
      const std::string filler =
          trailers ? "X-Trailer: " + std::string(4000, 't') + "\r\n" : std::string(16 * 1024, 'x');
      // The shared counter stops all clients at 150 MiB; a client reconnects whenever the server
      // closes its connection.
      while (sent < kBytes && Clock::now() < deadline) {
        TlsWriter writer(port_, "127.0.0.2");
        if (!writer.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                          "\r\nContent-Type: application/json\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n" +
                          (trailers ? "0\r\n" : "1;")))
          continue;
        while (sent < kBytes && writer.write(filler)) sent += filler.size();
      }
    });
  }
  for (auto& client : clients) client.join();
  const size_t peak = StatusKilobytes("VmHWM");
  // Reaching the total shows the server kept taking bytes and closing connections instead of
  // stalling.
  EXPECT_GE(sent, kBytes) << "sent within the time";
  // The peak may rise by less than 64 MiB, in kB, for 150 MiB sent.
  EXPECT_LT(peak, before + 64 * 1024) << "peak " << peak << " kB, from " << before << " kB";

  httplib::SSLClient https("127.0.0.1", port_);
  https.enable_server_certificate_verification(false);
  https.set_read_timeout(30, 0);
  auto paired = https.Post("/api/pair", json{{"code", server_->pairing().newCode()}}.dump(),
                           "application/json");
  ASSERT_TRUE(paired);
  EXPECT_EQ(paired->status, 200) << "a terminal still pairs";
}

TEST_F(ServerTest, OnlyPairedTerminalsGetSessions) {
  start({.require_pairing = true});
  // The body has the fields all three endpoints read, so the 401 comes from the cookie and not
  // from a missing field.
  for (const std::string path : {"/api/session", "/api/events", "/api/answer"}) {
    json body = {{"session", "0123456789abcdef0123456789abcdef"},
                 {"events", json::array()},
                 {"box", 1},
                 {"answer", 1}};
    // No cookie, an unknown token and an empty token.
    for (const std::string cookie : {"", "gw-terminal=made-up", "gw-terminal="}) {
      auto result = post(path, body, cookie);
      ASSERT_TRUE(result);
      EXPECT_EQ(result->status, 401) << path << " " << cookie;
      EXPECT_EQ(Body(result)["pairing"], true);
    }
  }
  // Refused requests open no session.
  EXPECT_EQ(server_->sessions().size(), 0u);

  std::string cookie = pairTerminal();
  auto state = Body(post("/api/session", json::object(), cookie));
  EXPECT_EQ(state["form"]["name"], "morvim");
  EXPECT_EQ(server_->sessions().size(), 1u);
  // Made-up IDs from a paired terminal only ever replace its own few.
  for (int i = 0; i < 10; ++i)
    post("/api/events", {{"session", "made-up-" + std::to_string(i)}, {"events", json::array()}},
         cookie);
  // After ten made-up IDs the table holds kSessionsPerTerminal sessions in all, so the terminal's
  // new sessions replaced its own older ones.
  EXPECT_EQ(server_->sessions().size(), SessionTable::kSessionsPerTerminal);
}

TEST_F(ServerTest, PairingSetsAPrivateTokenAndWrongCodesMakeOnlyTheirClientWait) {
  start({.require_pairing = true});
  std::string code = server_->pairing().newCode();
  // Six decimal digits.
  ASSERT_TRUE(std::regex_match(code, std::regex("[0-9]{6}")));
  const auto file = PairingStore::FileOf(dir_.path());
  // Kept to show that refused tries leave the pairing file untouched.
  const auto written = std::filesystem::last_write_time(file);
  // Any six digits other than the real code.
  std::string wrong = code == "000000" ? "000001" : "000000";
  // The free tries count down to 0 in tries_left, each answered 403.
  for (int left = PairingThrottle::kFreeTries - 1; left >= 0; --left) {
    auto result = post("/api/pair", {{"code", wrong}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 403);
    EXPECT_EQ(Body(result)["tries_left"], left);
  }
  // Once the free tries are spent, this client waits even with the right code: 429, a one-second
  // Retry-After, and no cookie.
  auto waiting = post("/api/pair", {{"code", code}});  // even the right code waits
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->status, 429);
  EXPECT_EQ(waiting->get_header_value("Retry-After"), "1");
  EXPECT_EQ(Body(waiting)["retry_after"], 1);
  EXPECT_FALSE(waiting->has_header("Set-Cookie"));
  EXPECT_EQ(std::filesystem::last_write_time(file), written) << "refused tries write nothing";

  // Another client pairs with the same code: it was not voided.
  std::string answer = PairFrom(port_, "127.0.0.3", code);
  ASSERT_EQ(StatusOf(answer), 200) << answer;
  // The first terminal paired gets the name "terminale 1".
  EXPECT_NE(answer.find(R"({"terminal":"terminale 1"})"), std::string::npos);
  std::smatch cookie;
  // A 64-hex-digit token, HttpOnly and SameSite=Strict; over plain HTTP the cookie has no Secure.
  EXPECT_TRUE(
      std::regex_search(answer, cookie,
                        std::regex("Set-Cookie: gw-terminal=[0-9a-f]{64}; Path=/; Max-Age=[0-9]+; "
                                   "HttpOnly; SameSite=Strict\r\n")))
      << answer;
  // Trying the spent code again from that client is answered 429.
  EXPECT_EQ(StatusOf(PairFrom(port_, "127.0.0.3", code)), 429) << "one terminal per code";
  // The first client, once its wait is over, pairs with a new code.
  std::this_thread::sleep_for(1100ms);
  // After 1.1 s the one-second wait is over and a fresh code pairs.
  auto paired = post("/api/pair", {{"code", server_->pairing().newCode()}});
  ASSERT_TRUE(paired);
  EXPECT_EQ(paired->status, 200);
}

// 20 connections from one address loop wrong codes for 20 s: the code the
// store prints meanwhile pairs at its first try, and paired terminals keep
// getting their answers (how fast: bench/web_bench).
TEST_F(ServerTest, AClientLoopingWrongCodesNeitherVoidsTheCodeNorStallsTheTerminals) {
  start({.require_pairing = true});
  const std::string cookie = pairTerminal();
  httplib::Client terminal = client();
  const httplib::Headers with_cookie = {{"Cookie", cookie}};
  // The paired terminal's session, used by the scan loop below.
  std::string session =
      Body(terminal.Post("/api/session", with_cookie, "{}", "application/json"))["session"];
  ASSERT_FALSE(session.empty());

  std::atomic<bool> flooding = true;
  std::atomic<int> tries = 0, paired_by_flood = 0;
  std::vector<std::thread> flood;
  for (int c = 0; c < 20; ++c) {
    flood.emplace_back([&, c] {
      for (int i = 0; flooding; ++i) {
        char wrong[8];
        // Each thread walks codes one by one from its own start c * 7919, padded to six digits: c
        // = 1, i = 0 gives "007919".
        std::snprintf(wrong, sizeof wrong, "%06d", (c * 7919 + i) % 1000000);
        if (StatusOf(PairFrom(port_, "127.0.0.2", wrong)) == 200) ++paired_by_flood;
        ++tries;
      }
    });
  }
  const auto begin = Clock::now();
  bool code_paired = false;
  int scans = 0;
  Clock::duration slowest{};
  // Scans for 20 seconds; after the first 10, a code is made through a second PairingStore on the
  // same folder and paired from 127.0.0.3.
  for (int i = 1; Clock::now() - begin < 20s; ++i) {
    if (!code_paired && Clock::now() - begin > 10s) {
      const std::string code = PairingStore(dir_.path()).newCode();  // as `gestione-wifi pair`
      std::string answer = PairFrom(port_, "127.0.0.3", code);
      EXPECT_EQ(StatusOf(answer), 200) << answer;
      code_paired = true;
    }
    json events = json::array({{{"seq", 2 * i - 1}, {"type", "type"}, {"text", "8001234"}},
                               {{"seq", 2 * i}, {"type", "key"}, {"code", 13}}});
    auto sent = Clock::now();
    json state = Body(terminal.Post("/api/events", with_cookie,
                                    json{{"session", session}, {"events", events}}.dump(),
                                    "application/json"));
    slowest = std::max(slowest, Clock::now() - sent);
    // Each scan's state must report seq 2i, so both of its events were applied.
    EXPECT_EQ(state.value("seq", 0), 2 * i);
    ++scans;
    // A 50 ms pause between scans, so at least 20 should fit in the 20 seconds.
    std::this_thread::sleep_for(50ms);
  }
  flooding = false;
  for (auto& thread : flood) thread.join();
  EXPECT_TRUE(code_paired);
  EXPECT_GT(tries, 1000) << "the flood ran";
  // No flood try may pair a terminal.
  EXPECT_EQ(paired_by_flood, 0);
  EXPECT_GT(scans, 20);
  EXPECT_LT(slowest, kGenerousRoundTrip);
}

// Wrong tries counted by client with a simulated clock.
TEST(PairingThrottleTest, AFewTriesAtOnceThenWaitsThatDouble) {
  PairingThrottle throttle;
  const auto start = PairingThrottle::Clock::now();
  std::vector<int> left;
  // kFreeTries tries at the same instant are all allowed, with tries_left going 4, 3, 2, 1, 0.
  for (int i = 0; i < PairingThrottle::kFreeTries; ++i) {
    auto verdict = throttle.admit("10.0.0.9", start);
    ASSERT_TRUE(verdict.allowed);
    left.push_back(verdict.tries_left);
  }
  EXPECT_EQ(left, (std::vector<int>{4, 3, 2, 1, 0}));
  // The next try at that instant is refused with a one-second wait.
  auto refused = throttle.admit("10.0.0.9", start);
  EXPECT_FALSE(refused.allowed);
  EXPECT_EQ(refused.retry_after, 1s);
  EXPECT_TRUE(throttle.admit("10.0.0.10", start).allowed) << "another client";

  // Trying every second for the ten minutes a code lasts.
  int tries = PairingThrottle::kFreeTries;
  // One try a second for 600 seconds; 14 is the 5 free tries plus the 9 allowed as the waits
  // double.
  for (int second = 0; second < 600; ++second)
    if (throttle.admit("10.0.0.9", start + std::chrono::seconds(second)).allowed) ++tries;
  EXPECT_EQ(tries, 14);
  auto later = start + 600s;
  // However many tries have been refused, the wait never exceeds kLongestWait.
  EXPECT_LE(throttle.admit("10.0.0.9", later).retry_after, PairingThrottle::kLongestWait);

  // Pairing clears this client's count, so it is allowed at once.
  throttle.paired("10.0.0.9");
  EXPECT_TRUE(throttle.admit("10.0.0.9", later).allowed);
  EXPECT_TRUE(throttle.admit("10.0.0.10", later + PairingThrottle::kForget + 1s).allowed);
  EXPECT_EQ(throttle.admit("10.0.0.10", later + PairingThrottle::kForget + 1s).tries_left, 3)
      << "forgotten after a quiet while";
}

TEST_F(ServerTest, ASessionAnswersOnlyItsTerminalAndARevokedOneIsRefused) {
  start({.require_pairing = true});
  // Two terminals paired from the same address, told apart only by their cookies.
  std::string first = pairTerminal(), second = pairTerminal();
  json state = Body(post("/api/session", json::object(), first));
  std::string id = state["session"];
  json scan = json::array({{{"seq", 1}, {"type", "type"}, {"text", "8001234567890"}},
                           {{"seq", 2}, {"type", "key"}, {"code", 13}}});

  // A session ID of another terminal gets a session of the sender's own: a different ID, with seq
  // still 0.
  json other = Body(post("/api/events", {{"session", id}, {"events", scan}}, second));
  EXPECT_NE(other["session"], id);
  EXPECT_EQ(other["seq"], 0);
  // The first terminal's session has received no events.
  json own = Body(post("/api/events", {{"session", id}, {"events", json::array()}}, first));
  EXPECT_EQ(own["session"], id);
  EXPECT_EQ(own["received"], 0) << "the other terminal's events were not applied";

  auto terminals = server_->pairing().terminals();
  ASSERT_EQ(terminals.size(), 2u);
  // Revoked as `gestione-wifi terminals --revoke` does, through the file.
  EXPECT_TRUE(PairingStore(dir_.path()).revoke(terminals[0].name));
  // The revocation is written to the file by a second store; the server refuses the revoked
  // terminal's next request with 401.
  auto refused = post("/api/events", {{"session", id}, {"events", scan}}, first);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  // The other terminal keeps being served.
  EXPECT_EQ(Body(post("/api/session", json::object(), second))["form"]["name"], "morvim");
}

TEST_F(ServerTest, ABurstOfSessionsLeavesRoomForANewTerminal) {
  start({});
  httplib::Client busy = client();
  // A session in use, scanned before and after the burst.
  std::string working = Body(busy.Post("/api/session", "{}", "application/json"))["session"];
  auto scan = [&](const std::string& session, int seq) {
    json events = json::array({{{"seq", seq}, {"type", "type"}, {"text", "8001234"}}});
    return Body(busy.Post("/api/events", json{{"session", session}, {"events", events}}.dump(),
                          "application/json"));
  };
  EXPECT_EQ(scan(working, 1)["session"], working);

  constexpr int kBurst = 400, kSenders = 4;
  // The burst asks for more sessions than the table holds.
  ASSERT_LT(server_->maxSessions(), size_t(kBurst));
  std::atomic<int> opened = 0;
  std::vector<std::thread> senders;
  for (int t = 0; t < kSenders; ++t) {
    senders.emplace_back([&] {
      httplib::Client http = client();
      for (int i = 0; i < kBurst / kSenders; ++i) {
        auto result = http.Post("/api/session", "{}", "application/json");
        if (result && result->status == 200) ++opened;
      }
    });
  }
  for (auto& sender : senders) sender.join();
  // Every request gets a session, so a full table has made room each time.
  EXPECT_EQ(opened, kBurst) << "a full table makes room";
  EXPECT_LE(server_->sessions().size(), server_->maxSessions());

  httplib::Client fresh = client();
  auto result = fresh.Post("/api/session", "{}", "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(Body(result)["form"]["name"], "morvim");
  // The session in use before the burst survives it.
  EXPECT_EQ(scan(working, 2)["session"], working) << "the terminal at work kept its session";
}

// Listening on [::], IPv4 clients arrive as ::ffff:a.b.c.d: the store PC's
// own 127.0.0.1 is still loopback, held to no per-address cap.
TEST_F(ServerTest, OnTheIpv6WildcardIpv4LoopbackIsLoopback) {
  start({}, "::");
  std::vector<std::unique_ptr<RawSocket>> held;
  for (size_t i = 0; i < WebServer::kConnectionsPerAddress + 8; ++i)
    held.push_back(std::make_unique<RawSocket>(port_));
  // Gives the server time to close any connection it would refuse.
  std::this_thread::sleep_for(200ms);
  for (auto& socket : held) EXPECT_TRUE(socket->connected() && socket->open());
  auto state = post("/api/session", json::object());
  ASSERT_TRUE(state);
  EXPECT_EQ(state->status, 200);
}

TEST_F(ServerTest, HttpsWithTheGeneratedCertificate) {
  CertificateFiles files = EnsureSelfSignedCertificate(dir_.path(), "127.0.0.1");
  // The key file must not be readable by others.
  EXPECT_EQ(std::filesystem::status(files.key).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
  std::string fingerprint = CertificateFingerprint(files.cert);
  // 32 bytes as uppercase hex pairs joined by ':'.
  EXPECT_TRUE(std::regex_match(fingerprint, std::regex("([0-9A-F]{2}:){31}[0-9A-F]{2}")));
  // Made once: the next start finds the same certificate.
  EXPECT_EQ(CertificateFingerprint(EnsureSelfSignedCertificate(dir_.path(), "127.0.0.1").cert),
            fingerprint);

  start({.tls_cert = files.cert, .tls_key = files.key, .require_pairing = true});
  EXPECT_STREQ(server_->scheme(), "https");
  httplib::SSLClient https("127.0.0.1", port_);
  https.set_ca_cert_path(files.cert.c_str());
  https.enable_server_certificate_verification(true);
  https.set_read_timeout(30, 0);
  auto paired = https.Post("/api/pair", json{{"code", server_->pairing().newCode()}}.dump(),
                           "application/json");
  ASSERT_TRUE(paired) << httplib::to_string(paired.error());
  ASSERT_EQ(paired->status, 200);
  std::string set_cookie = paired->get_header_value("Set-Cookie");
  // Over HTTPS the cookie carries Secure.
  EXPECT_NE(set_cookie.find("; Secure"), std::string::npos);
  auto state = https.Post("/api/session", {{"Cookie", set_cookie.substr(0, set_cookie.find(';'))}},
                          "{}", "application/json");
  ASSERT_TRUE(state);
  EXPECT_EQ(Body(state)["form"]["name"], "morvim");

  // The address typed with http:// on the HTTPS port is sent to HTTPS.
  httplib::Client plain("127.0.0.1", port_);
  plain.set_read_timeout(15, 0);
  // Both GET and POST in plain HTTP on the HTTPS port are answered 301 with the HTTPS address of
  // the root.
  for (bool get : {true, false}) {
    auto result = get ? plain.Get("/") : plain.Post("/api/session", "{}", "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 301);
    EXPECT_EQ(result->get_header_value("Location"),
              "https://127.0.0.1:" + std::to_string(port_) + "/");
  }
}

// The browser client's files as the program embeds them, byte for byte:
// the camera's decoder too, its WebAssembly with the type browsers compile
// it by, under a policy that lets the page run WebAssembly and load
// nothing from elsewhere; a phone that holds a file already is not sent
// its megabyte again.
TEST_F(ServerTest, TheClientsFilesAreServedAsTheyAre) {
  start({});
  const std::pair<std::string, std::string> cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"camera.js", "text/javascript; charset=utf-8"},
      {"vendor/barcode-detector/polyfill.js", "text/javascript; charset=utf-8"},
      {"vendor/barcode-detector/zxing_reader.wasm", "application/wasm"},
  };
  for (const auto& [file, type] : cases) {
    SCOPED_TRACE(file);
    // GW_WEB_ASSETS_DIR is the folder the build names; the served body must equal the file byte
    // for byte.
    std::ifstream in(std::filesystem::path(GW_WEB_ASSETS_DIR) / file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty());
    // index.html is served at "/".
    auto result = client().Get(file == "index.html" ? "/" : "/" + file);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), type);
    EXPECT_TRUE(result->body == bytes) << result->body.size() << " bytes, not " << bytes.size();
    EXPECT_EQ(result->get_header_value("Content-Security-Policy"),
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
              "style-src 'self' 'unsafe-inline'; img-src 'self' data:; frame-ancestors 'none'");
    // A browser holding this version is answered without the body; one
    // holding another version gets the file.
    const std::string etag = result->get_header_value("ETag");
    // The ETag is 22 characters long.
    ASSERT_EQ(etag.size(), 22u) << etag;
    const std::string path = file == "index.html" ? "/" : "/" + file;
    // The same ETag gets 304 with no body and the ETag repeated; any other one gets the full file.
    auto again = client().Get(path, {{"If-None-Match", etag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    EXPECT_EQ(again->get_header_value("ETag"), etag);
    auto other = client().Get(path, {{"If-None-Match", "\"0123456789\""}});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
    EXPECT_TRUE(other->body == bytes);
  }
}

TEST(PairingStoreTest, TheFileIsSharedWithTheCommands) {
  test::TempDir dir;
  // Two stores on one folder share a single file, as the server and a separate command do.
  PairingStore server(dir.path()), command(dir.path());
  std::string code = command.newCode();  // `gestione-wifi pair` while the server runs
  PairingOutcome outcome = server.pair(code);
  ASSERT_EQ(outcome.result, PairingOutcome::Result::Paired);
  ASSERT_EQ(command.terminals().size(), 1u);
  EXPECT_EQ(command.terminals()[0].name, "terminale 1");
  EXPECT_TRUE(server.terminalOf(outcome.token).has_value());
  // A token with a character added is not accepted.
  EXPECT_FALSE(server.terminalOf(outcome.token + "0").has_value());
  std::ifstream file(PairingStore::FileOf(dir.path()));
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The file does not hold the raw token.
  EXPECT_EQ(text.find(outcome.token), std::string::npos) << "only a digest of the token is kept";
  EXPECT_FALSE(command.revoke("terminale 9"));
  EXPECT_TRUE(command.revoke("terminale 1"));
  EXPECT_FALSE(server.terminalOf(outcome.token).has_value());
  // A code pairs once; the same code again gives NoCode.
  EXPECT_EQ(server.pair(code).result, PairingOutcome::Result::NoCode);
}

TEST(PairingStoreTest, ACodeExpires) {
  test::TempDir dir;
  PairingStore store(dir.path());
  std::string code = store.newCode();
  // Ten minutes later, as the file tells it.
  const auto file = PairingStore::FileOf(dir.path());
  // expires is in Unix seconds and lies more than nine minutes ahead.
  json contents = json::parse(std::ifstream(file));
  EXPECT_GT(contents["code"]["expires"].get<int64_t>(), std::time(nullptr) + 9 * 60);
  // Moving expires into the past stands for the ten minutes going by; the new stores read it from
  // the file.
  contents["code"]["expires"] = std::time(nullptr) - 1;
  std::ofstream(file) << contents.dump();
  // Once expired the code gives NoCode, while a fresh one still pairs.
  EXPECT_EQ(PairingStore(dir.path()).pair(code).result, PairingOutcome::Result::NoCode);
  EXPECT_EQ(PairingStore(dir.path()).pair(PairingStore(dir.path()).newCode()).result,
            PairingOutcome::Result::Paired);
}

}  // namespace
}  // namespace gw::web
