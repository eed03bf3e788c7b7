// Web terminal under load: 20 terminals on loopback, each scanning codes
// (the characters and Enter in one request, as the browser sends a burst)
// into an entry screen as fast as the answers come back, each request naming
// the state of the previous answer as the browser does: over plain HTTP as
// on the store PC alone, and over HTTPS with 20 paired terminals as on the
// store network. Prints the round trip's median and 99th percentile next to
// those of the same HTTP library (Boost.Beast, with the same event loop of
// two threads) answering an empty handler, over HTTP and over HTTPS,
// measured the same way in the same run. Beside them, the floor: the same
// scans applied in-process through the session interface, the same JSON
// answer built, without HTTP, by 20 terminals at once (the same load as the
// HTTP runs) and by one terminal alone (the work of one scan); the web
// terminal's median is then set against the bare server's median plus each.
// The goal is a round trip under 50 ms for every terminal, and a median
// within 1.5 times (bare + work). A last run repeats the paired HTTPS one while
// 20 connections from another address (127.0.0.2) loop wrong pairing
// codes, as a device gone wrong or hostile on the store network would.
//
//   web_bench [SCANS_PER_TERMINAL]   (default 250; each phase stops after 30 s)
//
// This program includes Beast for the bare server: it is built with the
// benchmarks only.
// clang-format off
#include <utility>  // before Asio: its headers use std::exchange without including it
// clang-format on

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/ui/control.h"
#include "core/ui/screen.h"
#include "core/ui/terminal.h"
#include "web/certificate.h"
#include "web/pairing.h"
#include "web/server.h"
#include "web/web_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace gw;

constexpr int kTerminals = 20;
constexpr int kWarmUp = 20;
constexpr auto kPhaseLimit = std::chrono::seconds(30);

// An entry screen of the usual size: a code field read on Enter and a
// score of labels and buttons around it.
class ScanScreen final : public ui::Screen {
 public:
  explicit ScanScreen(ui::Terminal& terminal)
      : Screen(terminal, {.name = "morvim"}),
        eanw(*this, {.name = "eanw",
                     .left = 120,
                     .top = 120,
                     .width = 6000,
                     .height = 600,
                     .max_length = 13}),
        descrw(*this, {.name = "descrw",
                       .left = 120,
                       .top = 840,
                       .width = 8760,
                       .height = 600,
                       .locked = true}) {
    static const char* const kNames[] = {"Label1",   "Label2",   "Label3",   "Label4",   "Label5",
                                         "Label6",   "Label7",   "Label8",   "Command1", "Command2",
                                         "Command3", "Command4", "Command5", "Command6"};
    int top = 1560;
    for (const char* name : kNames) {
      std::string_view n = name;
      ui::ControlSpec spec{
          .name = n, .caption = n, .left = 120, .top = top, .width = 4000, .height = 600};
      if (n.starts_with("Label"))
        labels.push_back(std::make_unique<ui::Label>(*this, spec));
      else
        buttons.push_back(std::make_unique<ui::Button>(*this, spec));
      top += 660;
    }
    eanw.KeyPress = [this](int& key) {
      if (key != 13) return;
      key = 0;
      descrw.setText("Articolo " + eanw.Text());
      labels[0]->Caption = std::to_string(++scans);
      eanw.setText("");
    };
  }

  ui::TextBox eanw, descrw;
  std::vector<std::unique_ptr<ui::Label>> labels;
  std::vector<std::unique_ptr<ui::Button>> buttons;
  int scans = 0;
};

struct Figures {
  std::vector<double> micros;
  bool complete = true;
};

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  size_t k = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
  std::nth_element(v.begin(), v.begin() + k, v.end());
  return v[k];
}

std::string Ean(int terminal, int scan) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "80%02d%09d", terminal, scan);
  return buffer;
}

// The session of a terminal and the version of the state it holds.
struct Terminal {
  std::string session;
  std::string version = "0";
  std::string cookie = {};  // a paired terminal's token
};

// The text of a string or number field of an answer, empty when missing.
std::string FieldOf(const std::string& body, const std::string& key) {
  size_t at = body.find("\"" + key + "\":");
  if (at == std::string::npos) return {};
  at += key.size() + 3;
  if (body[at] == '"') {
    ++at;
    return body.substr(at, body.find('"', at) - at);
  }
  return body.substr(at, body.find_first_of(",}", at) - at);
}

// A keep-alive client of 127.0.0.1:port, over TLS trusting `ca` when it
// is not empty.
std::unique_ptr<httplib::ClientImpl> Connect(int port, const std::string& ca) {
  std::unique_ptr<httplib::ClientImpl> client;
  if (ca.empty()) {
    client = std::make_unique<httplib::ClientImpl>("127.0.0.1", port);
  } else {
    auto tls = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    tls->set_ca_cert_path(ca.c_str());
    tls->enable_server_certificate_verification(true);
    client = std::move(tls);
  }
  client->set_keep_alive(true);
  client->set_tcp_nodelay(true);
  client->set_read_timeout(30, 0);
  return client;
}

using Client = httplib::ClientImpl;

// Runs `terminals` threads; each makes its scanner with `start(t)` (untimed)
// and calls it for i = 1..scans after the warm-up, timing each call. A
// scanner answers false when its scan went wrong.
Figures TimeScans(int terminals, int scans,
                  const std::function<std::function<bool(int)>(int)>& start) {
  std::vector<std::vector<double>> times(terminals);
  std::atomic<bool> complete = true;
  const auto deadline = Clock::now() + kPhaseLimit;
  std::vector<std::thread> threads;
  for (int t = 0; t < terminals; ++t) {
    threads.emplace_back([&, t] {
      const std::function<bool(int)> scan = start(t);
      for (int i = 1; i <= kWarmUp + scans && Clock::now() < deadline; ++i) {
        auto begin = Clock::now();
        if (!scan(i)) {
          complete = false;
          return;
        }
        if (i > kWarmUp)
          times[t].push_back(
              std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
      }
      if (static_cast<int>(times[t].size()) < scans) complete = false;
    });
  }
  for (auto& thread : threads) thread.join();
  Figures figures;
  for (auto& v : times) figures.micros.insert(figures.micros.end(), v.begin(), v.end());
  figures.complete = complete;
  return figures;
}

// `kTerminals` terminals, each on its own keep-alive connection, calling
// `scan(client, terminal, t, i)`.
Figures Load(int port, const std::string& ca, int scans,
             const std::function<Terminal(Client&, int)>& open,
             const std::function<bool(Client&, Terminal&, int, int)>& scan) {
  return TimeScans(kTerminals, scans, [&](int t) -> std::function<bool(int)> {
    auto client = std::shared_ptr<Client>(Connect(port, ca));
    auto terminal = std::make_shared<Terminal>(open(*client, t));
    return [&scan, client, terminal, t](int i) { return scan(*client, *terminal, t, i); };
  });
}

// The same scans as the HTTP runs, by `terminals` threads each on a session
// of its own in this process: the events through the session interface,
// the answer built against the state of the previous one, no HTTP.
Figures InProcess(const std::filesystem::path& dir, const ui::ScreenRegistry& screens,
                  int terminals, int scans) {
  web::SessionTable table(screens, dir, std::chrono::hours(1));
  const auto wait = std::chrono::milliseconds(10000);
  return TimeScans(terminals, scans, [&](int t) -> std::function<bool(int)> {
    std::shared_ptr<web::WebSession> session = table.create();
    auto version = std::make_shared<std::string>(FieldOf(session->post({}, wait), "version"));
    return [session, version, wait, t](int i) {
      std::vector<web::Event> events(2);
      events[0] = {.seq = 2 * i - 1, .kind = web::Event::Kind::Type, .text = Ean(t, i)};
      events[1] = {.seq = 2 * i, .kind = web::Event::Kind::Key, .code = 13};
      std::string answer = session->post(std::move(events), wait, std::stoll(*version));
      *version = FieldOf(answer, "version");
      return answer.find("\"seq\":" + std::to_string(2 * i) + ",") != std::string::npos;
    };
  });
}

// Connections from 127.0.0.2 that each loop a wrong pairing code over
// TLS, one request per connection as a refused client gets, until stopped.
class PairingFlood {
 public:
  PairingFlood(int port, int connections) {
    for (int c = 0; c < connections; ++c) threads_.emplace_back([this, port] { loop(port); });
  }
  ~PairingFlood() { stop(); }
  void stop() {
    running_ = false;
    for (auto& thread : threads_)
      if (thread.joinable()) thread.join();
  }
  size_t tries() const { return tries_; }

 private:
  void loop(int port) {
    boost::asio::io_context io;
    boost::asio::ssl::context tls(boost::asio::ssl::context::tls_client);
    tls.set_verify_mode(boost::asio::ssl::verify_none);
    const std::string body = R"({"code":"000000"})";
    const std::string request =
        "POST /api/pair HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    while (running_) {
      boost::beast::error_code error;
      boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(io, tls);
      boost::asio::ip::tcp::socket& socket = stream.next_layer();
      socket.open(boost::asio::ip::tcp::v4(), error);
      socket.bind({boost::asio::ip::make_address("127.0.0.2"), 0}, error);
      socket.connect(
          {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, error);
      if (!error) stream.handshake(boost::asio::ssl::stream_base::client, error);
      if (!error) boost::asio::write(stream, boost::asio::buffer(request), error);
      char answer[512];
      while (!error) stream.read_some(boost::asio::buffer(answer), error);
      ++tries_;
    }
  }

  std::atomic<bool> running_ = true;
  std::atomic<size_t> tries_ = 0;
  std::vector<std::thread> threads_;
};

std::string EventsBody(const Terminal& terminal_state, int terminal, int i) {
  return R"({"session":")" + terminal_state.session + R"(","have":)" + terminal_state.version +
         R"(,"events":[{"seq":)" + std::to_string(2 * i - 1) + R"(,"type":"type","text":")" +
         Ean(terminal, i) + R"("},{"seq":)" + std::to_string(2 * i) +
         R"(,"type":"key","code":13}]})";
}

void Print(const char* what, Figures& f) {
  size_t n = f.micros.size();
  double median = Percentile(f.micros, 0.5), p99 = Percentile(f.micros, 0.99);
  std::printf("%-30s %6zu round trips   median %8.1f us   p99 %8.1f us%s\n", what, n, median, p99,
              f.complete ? "" : "   (incomplete)");
}

// The web terminal's median against the bare server's plus the work.
void FloorRatio(const char* what, Figures& web, Figures& bare, Figures& work) {
  double floor = Percentile(bare.micros, 0.5) + Percentile(work.micros, 0.5);
  if (floor > 0)
    std::printf("%-30s median %8.2f x     (bare + work %.1f us)\n", what,
                Percentile(web.micros, 0.5) / floor, floor);
}

void Ratio(const char* what, Figures& web, Figures& bare) {
  double bare_median = Percentile(bare.micros, 0.5), bare_p99 = Percentile(bare.micros, 0.99);
  if (bare_median > 0 && bare_p99 > 0)
    std::printf("%-30s median %8.2f x     p99 %8.2f x\n", what,
                Percentile(web.micros, 0.5) / bare_median, Percentile(web.micros, 0.99) / bare_p99);
}

// --- The bare server: Beast answering every request with "{}" ------------------

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

template <typename Stream>
class BareConnection : public std::enable_shared_from_this<BareConnection<Stream>> {
 public:
  template <typename... Args>
  explicit BareConnection(Args&&... args) : stream_(std::forward<Args>(args)...) {}

  void start() {
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
      read();
    } else {
      stream_.async_handshake(ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code error) {
                                if (!error) self->read();
                              });
    }
  }

 private:
  void read() {
    request_ = {};
    http::async_read(stream_, buffer_, request_,
                     [self = this->shared_from_this()](beast::error_code error, size_t) {
                       if (!error) self->answer();
                     });
  }
  void answer() {
    response_ = {};
    response_.version(11);
    response_.result(http::status::ok);
    response_.set(http::field::content_type, "application/json");
    response_.body() = "{}";
    response_.keep_alive(request_.keep_alive());
    response_.prepare_payload();
    http::async_write(stream_, response_,
                      [self = this->shared_from_this()](beast::error_code error, size_t) {
                        if (!error) self->read();
                      });
  }

  Stream stream_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  http::response<http::string_body> response_;
};

class BareServer {
 public:
  explicit BareServer(ssl::context* tls) : tls_(tls) {
    acceptor_.open(tcp::v4());
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen(asio::socket_base::max_listen_connections);
    accept();
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  ~BareServer() {
    io_.stop();
    for (auto& thread : threads_) thread.join();
  }
  int port() const { return acceptor_.local_endpoint().port(); }

 private:
  void accept() {
    acceptor_.async_accept(
        asio::make_strand(io_), [this](beast::error_code error, tcp::socket socket) {
          if (error) return;
          socket.set_option(tcp::no_delay(true));
          if (tls_)
            std::make_shared<BareConnection<beast::ssl_stream<beast::tcp_stream>>>(
                beast::tcp_stream(std::move(socket)), *tls_)
                ->start();
          else
            std::make_shared<BareConnection<beast::tcp_stream>>(std::move(socket))->start();
          accept();
        });
  }

  ssl::context* tls_;
  asio::io_context io_{2};
  tcp::acceptor acceptor_{io_};
  std::vector<std::thread> threads_;
};

// One running web server, stopped and joined when it goes.
struct RunningServer {
  RunningServer(const web::ServeOptions& options, const ui::ScreenRegistry& screens)
      : server(options, screens), port(server.bind()) {
    if (port > 0) thread = std::thread([this] { server.run(); });
  }
  ~RunningServer() {
    server.stop();
    if (thread.joinable()) thread.join();
  }
  web::WebServer server;
  int port;
  std::thread thread;
};

}  // namespace

int main(int argc, char** argv) {
  int scans = argc > 1 ? std::max(1, std::atoi(argv[1])) : 250;
  web::RaiseOpenFilesLimit();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "gw-web-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "http");
  std::filesystem::create_directories(dir / "https");
  std::filesystem::create_directories(dir / "work");
  web::CertificateFiles cert = web::EnsureSelfSignedCertificate(dir / "https", "127.0.0.1");
  const std::string ca = cert.cert.string();

  ui::ScreenRegistry screens;
  screens.add("morvim", [](ui::Terminal& t) { return std::make_unique<ScanScreen>(t); });
  RunningServer http_server({.data_dir = dir / "http", .host = "127.0.0.1", .port = 0}, screens);
  RunningServer https_server({.data_dir = dir / "https",
                              .host = "127.0.0.1",
                              .port = 0,
                              .tls_cert = cert.cert,
                              .tls_key = cert.key,
                              .require_pairing = true},
                             screens);
  ssl::context tls(ssl::context::tls_server);
  tls.use_certificate_chain_file(cert.cert.string());
  tls.use_private_key_file(cert.key.string(), ssl::context::pem);
  BareServer bare_http(nullptr), bare_https(&tls);
  if (http_server.port <= 0 || https_server.port <= 0) {
    std::fprintf(stderr, "web_bench: cannot listen on loopback\n");
    return 1;
  }
  // Each terminal of the HTTPS run pairs first, as on the store network.
  std::vector<std::string> cookies;
  for (int t = 0; t < kTerminals; ++t) {
    web::PairingOutcome paired =
        https_server.server.pairing().pair(https_server.server.pairing().newCode());
    cookies.push_back("gw-terminal=" + paired.token);
  }

  std::atomic<size_t> state_bytes = 0, full_bytes = 0;
  auto open = [&](const std::string& cookie_of_https) {
    return [&, cookie_of_https](Client& client, int t) {
      std::string cookie = cookie_of_https.empty() ? std::string() : cookies[t];
      httplib::Headers headers;
      if (!cookie.empty()) headers.emplace("Cookie", cookie);
      auto result = client.Post("/api/session", headers, "{}", "application/json");
      if (!result || result->status != 200) return Terminal{};
      full_bytes = result->body.size();
      return Terminal{FieldOf(result->body, "session"), FieldOf(result->body, "version"), cookie};
    };
  };
  auto scan = [&](Client& client, Terminal& terminal, int t, int i) {
    httplib::Headers headers;
    if (!terminal.cookie.empty()) headers.emplace("Cookie", terminal.cookie);
    auto result =
        client.Post("/api/events", headers, EventsBody(terminal, t, i), "application/json");
    if (!result || result->status != 200) return false;
    state_bytes = result->body.size();
    terminal.version = FieldOf(result->body, "version");
    // Every scan applied before the answer: the state shows its number.
    return result->body.find("\"seq\":" + std::to_string(2 * i) + ",") != std::string::npos;
  };
  auto bare_scan = [](Client& client, Terminal& terminal, int t, int i) {
    auto result = client.Post("/api/events", EventsBody(terminal, t, i), "application/json");
    return result && result->status == 200;
  };
  auto bare_open = [](Client&, int) { return Terminal{"bare"}; };

  Figures work = InProcess(dir / "work", screens, kTerminals, scans);
  Figures work_alone = InProcess(dir / "work", screens, 1, scans);
  Figures web_http = Load(http_server.port, "", scans, open(""), scan);
  Figures plain_http = Load(bare_http.port(), "", scans, bare_open, bare_scan);
  Figures web_https = Load(https_server.port, ca, scans, open("paired"), scan);
  Figures plain_https = Load(bare_https.port(), ca, scans, bare_open, bare_scan);
  PairingFlood flood(https_server.port, 20);
  Figures flooded_https = Load(https_server.port, ca, scans, open("paired"), scan);
  flood.stop();

  std::printf("%d terminals on loopback, one scan (13 characters and Enter) per request\n",
              kTerminals);
  Print("web terminal, HTTP", web_http);
  Print("bare Beast, HTTP", plain_http);
  Print("web terminal, HTTPS, paired", web_https);
  Print("bare Beast, HTTPS", plain_https);
  Print("in-process work", work);
  Print("in-process work, one terminal", work_alone);
  Ratio("ratio web/bare, HTTP", web_http, plain_http);
  Ratio("ratio web/bare, HTTPS", web_https, plain_https);
  FloorRatio("ratio web/(bare+work), HTTP", web_http, plain_http, work);
  FloorRatio("ratio web/(bare+work), HTTPS", web_https, plain_https, work);
  FloorRatio("ratio web/(bare+one scan), HTTP", web_http, plain_http, work_alone);
  FloorRatio("ratio web/(bare+one scan), HTTPS", web_https, plain_https, work_alone);
  Print("HTTPS, paired, code flood", flooded_https);
  Ratio("ratio flood/quiet, HTTPS", flooded_https, web_https);
  std::printf("%-30s %zu wrong codes from 20 connections\n", "pairing flood", flood.tries());
  std::printf("%-30s %zu bytes (the whole state %zu bytes)\n", "state answer size",
              size_t(state_bytes), size_t(full_bytes));
  std::filesystem::remove_all(dir);
  return work.complete && work_alone.complete && web_http.complete && plain_http.complete &&
                 web_https.complete && plain_https.complete && flooded_https.complete
             ? 0
             : 1;
}
