// The web terminal's HTTP server: the browser client's files, pairing and
// the three calls of the terminal sessions, over HTTP or HTTPS, on
// Boost.Beast. This is the only file that includes Beast and Asio: they
// are heavy to compile.
//
// A few threads run the event loop that accepts, reads and writes every
// connection; each connection is a chain of asynchronous steps with a
// deadline: the TLS handshake, the first byte of a request (short on a new
// connection, longer between the requests of a kept-alive one), the rest of
// the header, the body, the answer. The parser stops a body at the size
// limit in any transfer encoding; what frames the body (chunk-size lines,
// chunk extensions, trailers) counts against the header's limit, and what
// waits unparsed in a connection's buffer is bounded too. What the header
// alone decides (the host, the origin, the terminal's token, a client trying
// pairing codes too often) is answered before the body is read. A session
// call is handed straight to the session, whose thread writes the answer
// once its state answers the call and posts it back to the connection: one
// trip to the session's thread and one back. A call its session takes long
// over is answered with the state as it is when a timer of the connection
// expires. Pairing, which writes a file, runs on a few workers.
//
// Open files bound everything: the caps on connections and sessions are
// sized from the process's limit so that the sessions' database files
// always find room.
#include "web/server.h"

// clang-format off
#include <utility>  // before Asio, whose headers use std::exchange without including it
// clang-format on

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/detect_ssl.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "core/db/paths.h"
#include "web/assets.h"
#include "web/certificate.h"
#include "web/label_printer.h"
#include "web/pairing.h"
#include "web/screen_state.h"
#include "web/web_session.h"

namespace gw::web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

constexpr int kIoThreads = 2;
// Pairing calls at once (each writes the pairing file); more wait in the queue.
constexpr int kWorkers = 4;
constexpr auto kHandshakeTime = 10s;
constexpr auto kHeaderTime = 10s;  // from the first byte of a request to its blank line
constexpr auto kBodyTime = 20s;
constexpr auto kIdleTime = 30s;  // a kept-alive connection between requests
constexpr auto kWriteTime = 20s;
// A request's header, and what frames its body beyond the body's own bytes.
constexpr uint32_t kMaxHeaderBytes = 16 * 1024;
// What a connection holds read but not yet parsed: a whole header, or one
// chunk-size line or trailer.
constexpr size_t kMaxBufferedBytes = kMaxHeaderBytes + 4096;
// Of a body left unread after an early answer, what is read and dropped
// before closing, so that the client sees the answer rather than a reset.
constexpr size_t kMaxDrainedBytes = 64 * 1024;
constexpr auto kDrainTime = 2s;
// How long a call waits for the session to apply its events before it
// answers with the state as it is (the browser then asks again).
constexpr std::chrono::milliseconds kStateWait{10000};
// Descriptors the server keeps for itself: standard streams, the
// listening socket, the event loop's, the databases' shared-memory files,
// the pairing and certificate files opened for a moment.
constexpr size_t kReservedFiles = 48;
// What a session in common use holds: three of the store's databases, two
// descriptors each (the file and its write-ahead log).
constexpr size_t kFilesPerSession = 6;
constexpr size_t kMinConnections = 16;

constexpr const char* kTokenCookie = "gw-terminal";
// Only the program's own files; WebAssembly for the camera's barcode decoder.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "frame-ancestors 'none'";

using Request = http::request<http::string_body>;

struct Reply {
  http::status status = http::status::ok;
  std::string body;      // JSON, unless `asset` is set
  std::string cookie;    // a Set-Cookie value, when not empty
  std::string location;  // of a redirection, when not empty
  int retry_after = 0;   // seconds, when not 0
  const Asset* asset = nullptr;
};

Reply Json(int status, std::string body) {
  Reply reply;
  reply.status = static_cast<http::status>(status);
  reply.body = std::move(body);
  return reply;
}

// A file of the client; without its body when the browser's copy, named
// by If-None-Match, is this version.
Reply AssetReply(const Asset& asset, std::string_view if_none_match) {
  Reply reply;
  reply.asset = &asset;
  if (if_none_match == "*" || if_none_match.find(asset.etag) != std::string_view::npos)
    reply.status = http::status::not_modified;
  return reply;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// IPv4 clients of a socket listening on [::] arrive as ::ffff:a.b.c.d.
asio::ip::address Unmapped(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  return address;
}

// Who a pairing try comes from: an address, or an IPv6 network of /64,
// all of which one device may take.
std::string ClientKey(const asio::ip::address& address) {
  if (address.is_v4()) return address.to_string();
  asio::ip::address_v6::bytes_type bytes = address.to_v6().to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return asio::ip::address_v6(bytes).to_string() + "/64";
}

// The names and addresses under which this server is reached: a page of
// another site, under a name of its own pointed at this machine (DNS
// rebinding), must not drive it.
class LocalHosts {
 public:
  LocalHosts(const std::string& listen_host, const char* scheme)
      : default_port_(std::string_view(scheme) == "https" ? 443 : 80) {
    beast::error_code error;
    listen_ = Unmapped(asio::ip::make_address(listen_host, error));
    if (error) listen_ = asio::ip::address();
    char machine[256] = {};
    if (::gethostname(machine, sizeof machine - 1) == 0) machine_ = Lower(machine);
  }

  void setPort(unsigned short port) { port_ = port; }

  // Whether `authority` (a Host header, or an Origin's host and port) is
  // localhost, this machine's name or one of its addresses, with this
  // server's port (none when the port is the scheme's own).
  bool allows(std::string_view authority, unsigned short default_port = 0) {
    std::string_view host = authority, port;
    if (authority.starts_with('[')) {
      size_t end = authority.find(']');
      if (end == std::string_view::npos) return false;
      host = authority.substr(1, end - 1);
      std::string_view rest = authority.substr(end + 1);
      if (!rest.empty() && !rest.starts_with(':')) return false;
      if (!rest.empty())
        port = rest.substr(1);
      else
        port = {};
      if (rest.empty()) return portMatches(std::nullopt, default_port) && isLocalAddress(host);
    } else if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    } else {
      return portMatches(std::nullopt, default_port) && isLocal(host);
    }
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != port.npos)
      return false;
    return portMatches(std::stoi(std::string(port)), default_port) && isLocal(host);
  }

 private:
  bool portMatches(std::optional<int> port, unsigned short default_port) const {
    return port ? *port == port_ : port_ == (default_port ? default_port : default_port_);
  }

  bool isLocal(std::string_view host) {
    const std::string name = Lower(host);
    if (name == "localhost") return true;
    if (!machine_.empty() && (name == machine_ || name == machine_ + ".local")) return true;
    return isLocalAddress(name);
  }

  bool isLocalAddress(std::string_view text) {
    beast::error_code error;
    asio::ip::address address = Unmapped(asio::ip::make_address(std::string(text), error));
    if (error || address.is_unspecified()) return false;
    if (address.is_loopback() || (address.is_v4() && (address.to_v4().to_uint() >> 24) == 127))
      return true;
    if (address == listen_) return true;
    // The machine's addresses change with the network (DHCP): read again
    // when one is not known, at most every few seconds.
    std::lock_guard lock(mutex_);
    if (std::find(addresses_.begin(), addresses_.end(), address) != addresses_.end()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - read_ < 5s && read_ != std::chrono::steady_clock::time_point{}) return false;
    read_ = now;
    addresses_.clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
      if (!entry->ifa_addr) continue;
      if (entry->ifa_addr->sa_family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(entry->ifa_addr);
        addresses_.push_back(asio::ip::address_v4(ntohl(in->sin_addr.s_addr)));
      } else if (entry->ifa_addr->sa_family == AF_INET6) {
        auto* in = reinterpret_cast<sockaddr_in6*>(entry->ifa_addr);
        asio::ip::address_v6::bytes_type bytes;
        std::memcpy(bytes.data(), &in->sin6_addr, bytes.size());
        addresses_.push_back(asio::ip::address_v6(bytes));
      }
    }
    ::freeifaddrs(list);
    return std::find(addresses_.begin(), addresses_.end(), address) != addresses_.end();
  }

  const unsigned short default_port_;
  int port_ = 0;
  asio::ip::address listen_;
  std::string machine_;
  std::mutex mutex_;
  std::vector<asio::ip::address> addresses_;  // guarded by mutex_
  std::chrono::steady_clock::time_point read_{};
};

// An Origin header of a page of this server: the scheme and an authority
// that LocalHosts allows, nothing after it.
bool OriginAllowed(std::string_view origin, const char* scheme, LocalHosts& hosts) {
  const std::string prefix = std::string(scheme) + "://";
  const std::string lower = Lower(origin);
  if (!lower.starts_with(prefix)) return false;
  std::string_view authority = std::string_view(origin).substr(prefix.size());
  if (authority.empty() || authority.find('/') != std::string_view::npos) return false;
  return hosts.allows(authority);
}

// The caps on connections and sessions under a limit of `files` open
// files: what the server keeps for itself, then a quarter of the rest for
// sockets and what is left for the sessions' databases.
struct Caps {
  size_t files = 0, connections = 0, sessions = 0;
};

Caps CapsFor(size_t files) {
  Caps caps;
  caps.files = files;
  const size_t spare =
      files > kReservedFiles + 2 * kMinConnections ? files - kReservedFiles : 2 * kMinConnections;
  caps.connections = std::max(kMinConnections, spare / 4);
  caps.sessions = std::clamp((spare - caps.connections) / kFilesPerSession, size_t(1),
                             SessionTable::kMaxSessions);
  return caps;
}

size_t OpenFilesLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1u << 20;
  return static_cast<size_t>(limit.rlim_cur);
}

std::string CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    while (pair.starts_with(' ')) pair.remove_prefix(1);
    if (pair.starts_with(name) && pair.size() > name.size() && pair[name.size()] == '=')
      return std::string(pair.substr(name.size() + 1));
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return {};
}

// A fixed set of threads running queued tasks in order.
class WorkerPool {
 public:
  explicit WorkerPool(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  }
  // Runs the tasks still queued, then joins.
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_) thread.join();
  }
  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

void RaiseOpenFilesLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

bool IsLoopback(const std::string& host) {
  if (host == "localhost") return true;
  beast::error_code error;
  asio::ip::address address = Unmapped(asio::ip::make_address(host, error));
  return !error && address.is_loopback();
}

struct WebServer::Impl {
  using Done = std::function<void(Reply)>;
  // What a connection calls when the answer to a session call takes longer
  // than kStateWait: the session then answers with its state as it is.
  using Expire = std::function<void()>;

  Impl(const ServeOptions& options, const ui::ScreenRegistry& screens)
      : options(options),
        pairing(gw::db::FilesFolder(options.data_dir)),
        printer(options.label_printer),
        hosts(options.host, options.tls_cert.empty() ? "http" : "https"),
        caps(CapsFor(OpenFilesLimit())),
        sessions(std::make_unique<SessionTable>(
            screens, options.data_dir, options.idle_limit,
            [this](const std::string& job) { printer.print(job); }, caps.sessions)) {
    if (!options.tls_cert.empty()) {
      tls.emplace(ssl::context::tls_server);
      tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                       ssl::context::single_dh_use);
      tls->use_certificate_chain_file(options.tls_cert.string());
      tls->use_private_key_file(options.tls_key.string(), ssl::context::pem);
    }
  }

  ~Impl() {
    io.stop();
    // Ending the sessions answers the calls waiting for them; the sessions
    // and the workers are done before the loop their answers are posted to
    // goes.
    sessions.reset();
    workers.reset();
  }

  // --- Requests -------------------------------------------------------

  // Who sent a request, as far as its header tells.
  struct Caller {
    asio::ip::address address;
    std::string owner = {}, name = {};  // the paired terminal, when terminals pair
    int pairing_tries_left = 0;
  };

  // What the header alone decides, before any of the body is read: the
  // host and origin, the content type, the terminal's token, a client
  // trying pairing codes too often. nullopt: the body is read, then
  // handle() answers.
  std::optional<Reply> check(const Request& header, Caller& caller) {
    if (!hosts.allows(header[http::field::host])) return Json(403, ErrorJson("unknown host"));
    if (header.method() == http::verb::get || header.method() == http::verb::head)
      return std::nullopt;
    if (header.method() != http::verb::post) return Json(405, ErrorJson("method"));
    std::string_view origin = header[http::field::origin];
    if (header.find(http::field::origin) != header.end() && !OriginAllowed(origin, scheme(), hosts))
      return Json(403, ErrorJson("request from another site"));
    std::string type = Lower(header[http::field::content_type]);
    if (type != "application/json" && !type.starts_with("application/json;"))
      return Json(415, ErrorJson("JSON only"));

    const std::string_view target = header.target();
    if (target == "/api/pair") {
      if (!options.require_pairing) return Json(404, ErrorJson("pairing is off"));
      auto verdict = throttle.admit(ClientKey(caller.address), std::chrono::steady_clock::now());
      if (!verdict.allowed) {
        const int seconds = static_cast<int>(verdict.retry_after.count());
        Reply reply = Json(429, nlohmann::json{{"error", "troppi tentativi: riprovare tra " +
                                                             std::to_string(seconds) + " secondi"},
                                               {"tries_left", 0},
                                               {"retry_after", seconds}}
                                    .dump());
        reply.retry_after = seconds;
        return reply;
      }
      caller.pairing_tries_left = verdict.tries_left;
      return std::nullopt;
    }
    if (target != "/api/session" && target != "/api/events" && target != "/api/answer")
      return Json(404, ErrorJson("not found"));
    if (options.require_pairing) {
      auto terminal = pairing.terminalOf(CookieValue(header[http::field::cookie], kTokenCookie));
      if (!terminal) return Json(401, R"({"error":"terminale non abbinato","pairing":true})");
      caller.owner = terminal->digest;
      caller.name = terminal->name;
    }
    return std::nullopt;
  }

  // The reply to `request`, which check() let through, given to `done` now,
  // from a worker or from the session's thread. For a session call, what
  // answers it at once when the session takes too long.
  Expire handle(const Request& request, const Caller& caller, const Done& done) {
    if (request.method() == http::verb::get || request.method() == http::verb::head) {
      for (const Asset& asset : Assets())
        if (request.target() == asset.path) {
          done(AssetReply(asset, request[http::field::if_none_match]));
          return {};
        }
      done(Json(404, ErrorJson("not found")));
      return {};
    }
    const std::string_view target = request.target();
    if (target == "/api/pair") {
      pair(request.body(), caller, done);
      return {};
    }
    if (target == "/api/session") return onSession(request.body(), caller.owner, caller.name, done);
    if (target == "/api/events") return onEvents(request.body(), caller.owner, caller.name, done);
    return onAnswer(request.body(), caller.owner, caller.name, done);
  }

  void pair(const std::string& body, const Caller& caller, const Done& done) {
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("code") || !parsed["code"].is_string())
      return done(Json(400, ErrorJson("code missing")));
    std::string code = parsed["code"];
    offload(done, [this, code, client = ClientKey(caller.address),
                   tries_left = caller.pairing_tries_left, done] {
      const PairingOutcome outcome = pairing.pair(code);
      switch (outcome.result) {
        case PairingOutcome::Result::Paired: {
          throttle.paired(client);
          Reply reply = Json(200, nlohmann::json{{"terminal", outcome.name}}.dump());
          reply.cookie = std::string(kTokenCookie) + "=" + outcome.token +
                         "; Path=/; Max-Age=315360000; HttpOnly; SameSite=Strict" +
                         (tls ? "; Secure" : "");
          return done(std::move(reply));
        }
        case PairingOutcome::Result::WrongCode:
          return done(Json(
              403, nlohmann::json{{"error", "codice errato"}, {"tries_left", tries_left}}.dump()));
        case PairingOutcome::Result::NoCode:
          return done(
              Json(429, nlohmann::json{{"error", "codice scaduto: chiedere un nuovo codice"},
                                       {"tries_left", 0}}
                            .dump()));
      }
    });
  }

  // The request's session; an unknown or expired ID, or one of another
  // terminal, gets a fresh one. nullptr when no more sessions can be opened.
  std::shared_ptr<WebSession> open(const std::string& id, const std::string& owner,
                                   const std::string& name) {
    std::shared_ptr<WebSession> session = id.empty() ? nullptr : sessions->find(id, owner);
    return session ? session : sessions->create(owner, name);
  }

  // Runs `task` on a worker; a failure in it is answered with 500.
  void offload(const Done& done, std::function<void()> task) {
    workers->post([done, task = std::move(task)] {
      try {
        task();
      } catch (const std::exception&) {
        done(Json(500, ErrorJson("internal error")));
      }
    });
  }

  static StateReply ReplyTo(const Done& done) {
    return [done](std::string body) { done(Json(200, std::move(body))); };
  }

  // Makes the session answer call `call` at once. The session is not kept
  // alive for it: one that is gone has answered every call.
  static Expire Expiry(const std::shared_ptr<WebSession>& session, uint64_t call) {
    return [session = std::weak_ptr<WebSession>(session), call] {
      if (auto alive = session.lock()) alive->expire(call);
    };
  }

  Expire onSession(const std::string& body, const std::string& owner, const std::string& name,
                   const Done& done) {
    std::string error;
    auto parsed = ParseSessionRequest(body, error);
    if (!parsed) {
      done(Json(400, ErrorJson(error)));
      return {};
    }
    auto session = open(parsed->session, owner, name);
    if (!session) {
      done(Json(503, ErrorJson("too many terminal sessions")));
      return {};
    }
    return Expiry(session, session->post({}, 0, ReplyTo(done)));
  }

  // A fresh session answers with its start screen: what was sent was meant
  // for another session's screens and is not applied.
  Expire onEvents(const std::string& body, const std::string& owner, const std::string& name,
                  const Done& done) {
    std::string error;
    auto parsed = ParseEventsRequest(body, error);
    if (!parsed) {
      done(Json(400, ErrorJson(error)));
      return {};
    }
    auto session = open(parsed->session, owner, name);
    if (!session) {
      done(Json(503, ErrorJson("too many terminal sessions")));
      return {};
    }
    if (session->id() != parsed->session)
      return Expiry(session, session->post({}, 0, ReplyTo(done)));
    return Expiry(session, session->post(std::move(parsed->events), parsed->have, ReplyTo(done)));
  }

  Expire onAnswer(const std::string& body, const std::string& owner, const std::string& name,
                  const Done& done) {
    std::string error;
    auto parsed = ParseAnswerRequest(body, error);
    if (!parsed) {
      done(Json(400, ErrorJson(error)));
      return {};
    }
    auto session = open(parsed->session, owner, name);
    if (!session) {
      done(Json(503, ErrorJson("too many terminal sessions")));
      return {};
    }
    if (session->id() != parsed->session)
      return Expiry(session, session->post({}, 0, ReplyTo(done)));
    std::optional<uint64_t> call =
        session->answer(parsed->box, parsed->answer, parsed->have, ReplyTo(done));
    if (!call) {
      done(Json(400, ErrorJson("the answer is not a button of the box")));
      return {};
    }
    return Expiry(session, *call);
  }

  const char* scheme() const { return tls ? "https" : "http"; }

  // --- Connections ----------------------------------------------------

  // A connection counted against the limits for as long as it lives.
  class Admission {
   public:
    Admission(Impl& server, asio::ip::address address) : server_(&server), address_(address) {}
    Admission(Admission&& other) noexcept
        : server_(std::exchange(other.server_, nullptr)), address_(other.address_) {}
    Admission& operator=(Admission&&) = delete;
    ~Admission() {
      if (server_) server_->release(address_);
    }
    const asio::ip::address& address() const { return address_; }

   private:
    Impl* server_;
    asio::ip::address address_;
  };

  // Admits a connection from `address`, unless the server holds as many as
  // its open-files limit allows or that address as many as one client
  // may. The store PC itself (loopback) is only held to the first limit.
  std::optional<Admission> admit(const asio::ip::address& address) {
    // The sessions' databases come first: when they hold more than their
    // share, connections make room.
    const size_t session_files = sessions->heldFiles();
    std::lock_guard lock(admission_mutex);
    if (connections >= caps.connections ||
        connections + session_files + kReservedFiles >= caps.files)
      return std::nullopt;
    const bool counted = !address.is_loopback();
    if (counted) {
      auto it = per_address.find(address);
      if (it != per_address.end() && it->second >= WebServer::kConnectionsPerAddress)
        return std::nullopt;
      ++per_address[address];
    }
    ++connections;
    return Admission(*this, address);
  }

  void release(const asio::ip::address& address) {
    std::lock_guard lock(admission_mutex);
    --connections;
    auto it = per_address.find(address);
    if (it != per_address.end() && --it->second == 0) per_address.erase(it);
  }

  void accept();
  void detect(beast::tcp_stream stream, Admission admission);

  ServeOptions options;
  PairingStore pairing;
  PairingThrottle throttle;
  LabelPrinter printer;
  LocalHosts hosts;
  const Caps caps;
  std::mutex admission_mutex;
  size_t connections = 0;                           // guarded by admission_mutex
  std::map<asio::ip::address, size_t> per_address;  // guarded by admission_mutex
  std::optional<ssl::context> tls;
  asio::io_context io{kIoThreads};
  tcp::acceptor acceptor{io};
  asio::steady_timer accept_pause{io};
  std::unique_ptr<SessionTable> sessions;
  std::unique_ptr<WorkerPool> workers = std::make_unique<WorkerPool>(kWorkers);
};

namespace {

// Someone typed the address with http:// on the HTTPS port.
Reply RedirectToHttps(const Request& request, LocalHosts& hosts) {
  Reply reply = Json(301, ErrorJson("HTTPS only"));
  std::string_view host = request[http::field::host];
  if (!hosts.allows(host, 80)) return Json(403, ErrorJson("unknown host"));
  reply.location = "https://" + std::string(host) + "/";
  return reply;
}

// One connection: reads requests one after the other and answers each, on
// `Stream` (a TCP stream, or TLS over one).
template <typename Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  // `read` holds what was read already; `redirect`: plain HTTP on the
  // HTTPS port, every request is sent to its HTTPS address.
  template <typename... Args>
  Connection(WebServer::Impl& server, WebServer::Impl::Admission admission, beast::flat_buffer read,
             bool redirect, Args&&... args)
      : server_(server),
        admission_(std::move(admission)),
        stream_(std::forward<Args>(args)...),
        answer_timer_(stream_.get_executor()),
        buffer_(std::move(read)),
        redirect_(redirect) {
    buffer_.max_size(std::max(kMaxBufferedBytes, buffer_.size()));
  }

  void start() {
    if constexpr (kTls) {
      lowest().expires_after(kHandshakeTime);
      stream_.async_handshake(
          ssl::stream_base::server, buffer_.data(),
          [self = this->shared_from_this()](beast::error_code error, size_t used) {
            self->buffer_.consume(used);
            if (!error) self->awaitRequest();
          });
    } else {
      awaitRequest();
    }
  }

 private:
  beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }

  // The first byte of the next request: a new connection gets the header
  // time for it, a kept-alive one the idle time.
  void awaitRequest() {
    if (buffer_.size() > 0) return readHeader();
    lowest().expires_after(first_ ? kHeaderTime : kIdleTime);
    stream_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](
                                                       beast::error_code error, size_t size) {
      if (error) return self->close();
      self->buffer_.commit(size);
      self->readHeader();
    });
  }

  void readHeader() {
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    parser_->body_limit(WebServer::kMaxRequestBytes);
    lowest().expires_after(kHeaderTime);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](beast::error_code error, size_t used) {
          if (error) return self->refuse(error);
          self->parsed_ = used;
          self->checkHeader();
        });
  }

  // Answers at once what the header decides; the body is then left unread.
  void checkHeader() {
    const Request& header = parser_->get();
    keep_alive_ = header.keep_alive();
    head_ = header.method() == http::verb::head;
    caller_ = {};
    caller_.address = admission_.address();
    std::optional<Reply> early =
        redirect_ ? RedirectToHttps(header, server_.hosts) : server_.check(header, caller_);
    if (early) {
      body_left_ = !parser_->is_done();
      return write(std::move(*early), false);
    }
    if (parser_->is_done()) return handle();
    lowest().expires_after(kBodyTime);
    readBody();
  }

  void readBody() {
    http::async_read_some(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](beast::error_code error, size_t used) {
          if (error) return self->refuse(error);
          self->parsed_ += used;
          if (self->parsed_ - self->parser_->get().body().size() > kMaxHeaderBytes)
            return self->write(Json(431, ErrorJson("header too large")), false);
          if (self->parser_->is_done()) return self->handle();
          self->readBody();
        });
  }

  // A request over a limit is answered and the connection closed; on any
  // other error it is closed.
  void refuse(beast::error_code error) {
    body_left_ = true;
    if (error == http::error::body_limit)
      return write(Json(413, ErrorJson("request too large")), false);
    if (error == http::error::header_limit || error == http::error::buffer_overflow)
      return write(Json(431, ErrorJson("header too large")), false);
    if (error == http::error::bad_version || error == http::error::bad_method ||
        error == http::error::bad_target || error == http::error::bad_field ||
        error == http::error::bad_value || error == http::error::bad_chunk ||
        error == http::error::bad_chunk_extension || error == http::error::bad_content_length ||
        error == http::error::bad_transfer_encoding)
      return write(Json(400, ErrorJson("malformed request")), false);
    close();
  }

  void handle() {
    Request request = parser_->release();
    parser_.reset();
    // Nothing is read while the answer is made: a request sent after it
    // waits in the socket, and is read once the answer is written.
    lowest().expires_never();
    auto self = this->shared_from_this();
    waiting_ = true;
    try {
      WebServer::Impl::Expire expire = server_.handle(request, caller_, [self](Reply reply) {
        asio::dispatch(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable {
          self->answered(std::move(reply));
        });
      });
      if (expire && waiting_) {
        answer_timer_.expires_after(kStateWait);
        answer_timer_.async_wait([self, expire = std::move(expire)](beast::error_code error) {
          if (!error) expire();
        });
      }
    } catch (const std::exception&) {
      if (waiting_) {
        waiting_ = false;
        write(Json(500, ErrorJson("internal error")), false);
      }
    }
  }

  // The answer to the request being handled, given once.
  void answered(Reply reply) {
    if (!waiting_) return;
    waiting_ = false;
    answer_timer_.cancel();
    write(std::move(reply), keep_alive_);
  }

  void write(Reply reply, bool keep_alive) {
    response_ = {};
    response_.version(11);
    response_.result(reply.status);
    response_.set(http::field::server, "gestione-wifi");
    response_.set("X-Content-Type-Options", "nosniff");
    if (reply.asset) {
      response_.set(http::field::content_type, reply.asset->content_type);
      response_.set(http::field::cache_control, "no-cache");
      response_.set(http::field::etag, reply.asset->etag);
      response_.set("Content-Security-Policy", kContentSecurityPolicy);
      if (reply.status != http::status::not_modified)
        response_.body().assign(reply.asset->body.data(), reply.asset->body.size());
    } else {
      response_.set(http::field::content_type, "application/json");
      response_.set(http::field::cache_control, "no-store");
      response_.body() = std::move(reply.body);
    }
    if (!reply.cookie.empty()) response_.set(http::field::set_cookie, reply.cookie);
    if (!reply.location.empty()) response_.set(http::field::location, reply.location);
    if (reply.retry_after > 0)
      response_.set(http::field::retry_after, std::to_string(reply.retry_after));
    response_.keep_alive(keep_alive);
    response_.prepare_payload();
    if (head_) response_.body().clear();
    lowest().expires_after(kWriteTime);
    http::async_write(
        stream_, response_,
        [self = this->shared_from_this(), keep_alive](beast::error_code error, size_t) {
          if (error || !keep_alive) return self->close();
          self->first_ = false;
          self->awaitRequest();
        });
  }

  void close() {
    beast::error_code ignored;
    if constexpr (kTls) {
      lowest().expires_after(2s);
      stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {
        beast::error_code ignored;
        self->lowest().socket().close(ignored);
      });
    } else if (body_left_) {
      // The client may still be sending what was not read: closing now
      // would reset the connection and lose the answer on its way.
      lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
      lowest().expires_after(kDrainTime);
      drain();
    } else {
      lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
      lowest().close();
    }
  }

  void drain() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](
                                                       beast::error_code error, size_t size) {
      self->drained_ += size;
      if (error || self->drained_ > kMaxDrainedBytes) return self->lowest().close();
      self->drain();
    });
  }

  WebServer::Impl& server_;
  WebServer::Impl::Admission admission_;
  Stream stream_;
  asio::steady_timer answer_timer_;  // a session call's answer, when it is late
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  const bool redirect_;
  WebServer::Impl::Caller caller_;
  size_t parsed_ = 0;       // bytes of the request the parser has taken
  bool body_left_ = false;  // closing with some of the request unread
  size_t drained_ = 0;
  bool first_ = true;
  bool waiting_ = false;  // for the answer to the request being handled
  bool keep_alive_ = false;
  bool head_ = false;
};

}  // namespace

void WebServer::Impl::accept() {
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (error) {
      // Out of file descriptors, most likely: the limits on idle time
      // give them back soon.
      accept_pause.expires_after(50ms);
      accept_pause.async_wait([this](beast::error_code e) {
        if (!e) accept();
      });
      return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::optional<Admission> admission = admit(Unmapped(socket.remote_endpoint(ignored).address()));
    if (!admission) {
      socket.close(ignored);
    } else if (tls) {
      detect(beast::tcp_stream(std::move(socket)), std::move(*admission));
    } else {
      std::make_shared<Connection<beast::tcp_stream>>(
          *this, std::move(*admission), beast::flat_buffer(), false, std::move(socket))
          ->start();
    }
    accept();
  });
}

// On the HTTPS port, TLS or plain HTTP by the first bytes, within the
// header time.
void WebServer::Impl::detect(beast::tcp_stream stream, Admission admission) {
  struct Pending {
    beast::tcp_stream stream;
    Admission admission;
    beast::flat_buffer read = {};
  };
  auto pending = std::make_shared<Pending>(Pending{std::move(stream), std::move(admission)});
  pending->stream.expires_after(kHeaderTime);
  beast::async_detect_ssl(
      pending->stream, pending->read, [this, pending](beast::error_code error, bool is_tls) {
        if (error) return;
        if (is_tls)
          std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(
              *this, std::move(pending->admission), std::move(pending->read), false,
              std::move(pending->stream), *tls)
              ->start();
        else
          std::make_shared<Connection<beast::tcp_stream>>(*this, std::move(pending->admission),
                                                          std::move(pending->read), true,
                                                          std::move(pending->stream))
              ->start();
      });
}

WebServer::WebServer(const ServeOptions& options, const ui::ScreenRegistry& screens)
    : impl_(std::make_unique<Impl>(options, screens)) {}

WebServer::~WebServer() = default;

int WebServer::bind() {
  const ServeOptions& options = impl_->options;
  beast::error_code error;
  asio::ip::address address = asio::ip::make_address(
      options.host == "localhost" ? std::string("127.0.0.1") : options.host, error);
  if (error) return -1;
  tcp::endpoint endpoint(address, static_cast<unsigned short>(options.port));
  tcp::acceptor& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
  // [::] takes the IPv4 clients too.
  if (!error && address.is_v6()) acceptor.set_option(asio::ip::v6_only(false), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    acceptor.close(error);
    return -1;
  }
  impl_->hosts.setPort(acceptor.local_endpoint().port());
  return acceptor.local_endpoint().port();
}

void WebServer::run() {
  impl_->accept();
  std::vector<std::thread> more;
  for (int i = 1; i < kIoThreads; ++i) more.emplace_back([this] { impl_->io.run(); });
  impl_->io.run();
  for (auto& thread : more) thread.join();
}

void WebServer::stop() {
  impl_->io.stop();
}

SessionTable& WebServer::sessions() {
  return *impl_->sessions;
}

PairingStore& WebServer::pairing() {
  return impl_->pairing;
}

const char* WebServer::scheme() const {
  return impl_->scheme();
}

size_t WebServer::maxConnections() const {
  return impl_->caps.connections;
}

size_t WebServer::maxSessions() const {
  return impl_->caps.sessions;
}

int Serve(ServeOptions options, const ui::ScreenRegistry& screens) {
  RaiseOpenFilesLimit();
  if (!IsLoopback(options.host)) options.require_pairing = true;
  try {
    if (options.tls_cert.empty() && options.require_pairing) {
      CertificateFiles files =
          EnsureSelfSignedCertificate(gw::db::FilesFolder(options.data_dir), options.host);
      options.tls_cert = files.cert;
      options.tls_key = files.key;
    }
  } catch (const std::exception& error) {
    std::cerr << "gestione-wifi: " << error.what() << "\n";
    return 1;
  }

  // SIGINT and SIGTERM are taken by a thread of their own, so that every
  // thread the server starts inherits them blocked.
  sigset_t signals, previous;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, &previous);

  int status = 0;
  try {
    WebServer server(options, screens);
    int port = server.bind();
    if (port < 0) {
      std::cerr << "gestione-wifi: cannot listen on " << options.host << ":" << options.port
                << "\n";
      status = 1;
    } else {
      if (!options.tls_cert.empty())
        std::cout << "gestione-wifi: impronta SHA-256 del certificato "
                  << CertificateFingerprint(options.tls_cert) << "\n";
      if (options.require_pairing)
        std::cout << "gestione-wifi: codice di abbinamento " << server.pairing().newCode()
                  << " (valido " << PairingStore::kCodeLifetime.count()
                  << " minuti; un altro con `gestione-wifi pair --data "
                  << options.data_dir.string() << "`)\n";
      auto url = [&](const std::string& host) {
        return std::string(server.scheme()) + "://" +
               (host.find(':') == std::string::npos ? host : "[" + host + "]") + ":" +
               std::to_string(port) + "/";
      };
      std::cout << "gestione-wifi: fino a " << server.maxConnections() << " connessioni e "
                << server.maxSessions() << " sessioni (limite di " << OpenFilesLimit()
                << " file aperti)\n";
      std::cout << "gestione-wifi: serving " << options.data_dir.string() << " on "
                << url(options.host) << std::endl;
      if (options.host == "0.0.0.0" || options.host == "::")
        for (const std::string& address : InterfaceAddresses())
          if (options.host == "::" || address.find(':') == std::string::npos)
            std::cout << "gestione-wifi: i terminali aprono " << url(address) << std::endl;
      std::atomic<bool> signalled = false;
      std::thread watcher([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        signalled = true;
        server.stop();
      });
      server.run();
      if (!signalled) pthread_kill(watcher.native_handle(), SIGTERM);
      watcher.join();
    }
  } catch (const std::exception& error) {
    std::cerr << "gestione-wifi: " << error.what() << "\n";
    status = 1;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return status;
}

}  // namespace gw::web
