// The HTTP side of the web terminal, for Serve() and for the tests and the
// benchmark that run a server inside their own process.
//
//   GET  /, /client.js, /layout.js, /client.css   the browser client
//   POST /api/pair     {"code": "123456"}                 pair this terminal
//   POST /api/session  {"session": ID?}                   resume ID or start
//   POST /api/events   {"session": ID, "events": [...]}   apply, then state
//   POST /api/answer   {"session": ID, "box": N, "answer": A}
//
// Every session call answers with the state of the session's front screen
// (see screen_state.h); an unknown or expired ID, or the ID of another
// terminal's session, gets a fresh session, whose new ID the state carries.
// A malformed request gets 400, an oversized one 413 (431 for a header, or
// chunk framing, over its limit), and changes nothing. Every request must
// name this server: a Host of localhost, this machine's name or one of its
// addresses, with the server's port (else 403). A POST must carry the JSON
// content type (else 415) and come from the page of this server: an Origin,
// when there is one, of this scheme and such a host (else 403). When
// pairing is required a terminal without a valid token gets 401
// {"pairing": true} before its body is read, and a client trying codes too
// often 429 {"retry_after": SECONDS} (see PairingThrottle).
//
// Connections are served by an event loop: idle and slow connections cost
// no thread. Reading a request's header and its body, and waiting idle
// between requests, are limited in time; bodies in size whatever their
// transfer encoding. A session call goes straight to the session's thread,
// which writes its answer and posts it back to the connection. The caps on
// connections and sessions are sized from the open-files limit as the
// server starts.
#pragma once

#include <memory>
#include <string>

#include "web/serve.h"

namespace gw::web {

class PairingStore;
class SessionTable;

class WebServer {
 public:
  // Serves HTTPS when options.tls_cert is set. REQUIRES: the certificate
  // and key files are readable (else throws).
  WebServer(const ServeOptions& options, const ui::ScreenRegistry& screens);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds the listening socket; returns the port, or -1 when it cannot.
  int bind();
  // Serves on the bound socket until stop(). REQUIRES: bind() succeeded.
  void run();
  // Safe from any thread.
  void stop();

  SessionTable& sessions();
  PairingStore& pairing();
  // "http" or "https".
  const char* scheme() const;
  // Connections held at once, and sessions, as the open-files limit allows.
  size_t maxConnections() const;
  size_t maxSessions() const;

  static constexpr size_t kMaxRequestBytes = 256 * 1024;
  // Connections one client address other than loopback (IPv4-mapped
  // loopback included) may hold at once: a browser opens a few, a device
  // gone wrong or hostile many.
  static constexpr size_t kConnectionsPerAddress = 64;

  struct Impl;  // in server.cpp, where the connections reach it

 private:
  std::unique_ptr<Impl> impl_;
};

// Raises the soft limit of open files to the hard limit: every session
// keeps its database files open, every connection a socket.
void RaiseOpenFilesLimit();

}  // namespace gw::web
