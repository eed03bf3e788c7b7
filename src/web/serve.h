// The web terminal: serves the browser client and one terminal session per
// browser tab until the process is asked to stop (SIGINT or SIGTERM).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "core/ui/terminal.h"

namespace gw::web {

struct ServeOptions {
  std::filesystem::path data_dir = {};
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port
  // A session the browser has not used for this long is ended.
  std::chrono::seconds idle_limit{std::chrono::hours(12)};
  // HTTPS with this certificate and key (PEM files); both empty: see Serve().
  std::filesystem::path tls_cert = {};
  std::filesystem::path tls_key = {};
  // Only paired terminals get sessions (see pairing.h).
  bool require_pairing = false;
  // The CUPS destination of the shelf labels; empty: CUPS's default
  // destination, else the first by name.
  std::string label_printer = {};
};

// 127.0.0.0/8, ::1 and localhost.
bool IsLoopback(const std::string& host);

// Serves until SIGINT or SIGTERM; prints the address to open on standard
// output. Beyond loopback (or when `require_pairing` is set) every terminal
// pairs first, with the code printed at start, and the transport is HTTPS:
// with the given certificate, else with one created under the data folder
// on the first start, whose fingerprint is printed. Returns the process
// exit status: 0 after a stop, 1 when the address cannot be bound or the
// certificate cannot be read.
int Serve(ServeOptions options, const ui::ScreenRegistry& screens);

}  // namespace gw::web
