// gestione-wifi: the store back-office program for the hand-held terminals.
//
//   gestione-wifi init      --data DIR                 create the databases (empty)
//   gestione-wifi demo      [--data DIR] [SERVE OPTIONS]   demo store, then serve it
//   gestione-wifi serve     [--data DIR] [SERVE OPTIONS]   serve the terminals
//        (SERVE OPTIONS: --listen A:P, --tls-cert FILE --tls-key FILE,
//        --session-idle MINUTES, --label-printer NAME: the CUPS destination
//        of the shelf labels instead of the default one)
//   gestione-wifi script    --data DIR [--spool DIR2] [FILE]
//   gestione-wifi pair      --data DIR                 a new pairing code
//   gestione-wifi terminals --data DIR [--revoke NAME] list or revoke paired terminals
//   gestione-wifi audit     --data DIR [--since DATE] [--terminal NAME]
//        the audit records of every database, oldest first
//   gestione-wifi migrate   --from DIR --to URI [--replace]
//        copy a store's files into PostgreSQL
// DIR may be a PostgreSQL connection URI (postgresql://...) in place of a
// folder; the program's own files (pairing, certificate, audit log) are
// then kept under the working directory.
//
// An unknown option, a missing or bad value, or a stray word stops the
// program with its usage and exit status 2; --help or -h, at the top or
// after a command, prints the usage on standard output. `serve`, `demo`,
// `pair`, `terminals` and `script` check the data folder first; a folder
// that is missing, not a folder or unreadable stops them with status 1
// (`script`: an error line and status 2, as its contract has it), as any
// other failure at run time does.
#include <arpa/inet.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/data_folder.h"
#include "app/migrate.h"
#include "app/screens.h"
#include "core/audit.h"
#include "core/db/engine.h"
#include "core/db/paths.h"
#include "script/script_driver.h"
#include "web/pairing.h"
#include "web/serve.h"

namespace {

constexpr const char* kUsage =
    "uso: gestione-wifi init --data DIR\n"
    "     gestione-wifi demo [--data DIR] [OPZIONI DI serve]\n"
    "     gestione-wifi serve [--data DIR] [--listen ADDR:PORT] [--tls-cert FILE --tls-key FILE]\n"
    "                         [--session-idle MINUTI] [--label-printer NOME]\n"
    "     gestione-wifi script --data DIR [--spool DIR2] [FILE]\n"
    "     gestione-wifi pair --data DIR\n"
    "     gestione-wifi terminals --data DIR [--revoke NOME]\n"
    "     gestione-wifi audit --data DIR [--since AAAA-MM-GG] [--terminal NOME]\n"
    "     gestione-wifi migrate --from DIR --to postgresql://... [--replace]\n";

constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

struct Arguments {
  std::map<std::string, std::string> options;
  std::vector<std::string> files;
};

const std::set<std::string> kServeOptions = {"--data",    "--listen",       "--tls-cert",
                                             "--tls-key", "--session-idle", "--label-printer"};
const std::map<std::string, std::set<std::string>> kCommandOptions = {
    {"init", {"--data"}},
    {"demo", kServeOptions},
    {"serve", kServeOptions},
    {"script", {"--data", "--spool"}},
    {"pair", {"--data"}},
    {"terminals", {"--data", "--revoke"}},
    {"audit", {"--data", "--since", "--terminal"}},
    {"migrate", {"--from", "--to", "--replace"}},
};

// Every option of the command with its value; only `script` takes a word
// that is not an option (its file).
bool Parse(int argc, char** argv, const std::set<std::string>& allowed, bool takes_file,
           Arguments& out) {
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--replace" && allowed.count(word) && !out.options.count(word)) {
      out.options[word] = "yes";
    } else if (word.rfind("--", 0) == 0) {
      if (!allowed.count(word) || out.options.count(word) || i + 1 >= argc) return false;
      out.options[word] = argv[++i];
    } else if (takes_file) {
      out.files.push_back(word);
    } else {
      return false;
    }
  }
  return true;
}

std::filesystem::path DataDir(const Arguments& args) {
  auto it = args.options.find("--data");
  return it == args.options.end() ? std::filesystem::current_path()
                                  : std::filesystem::path(it->second);
}

bool ParseNumber(const std::string& text, long long low, long long high, long long& out) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

// ADDR:PORT, where ADDR is an IPv4 address, an IPv6 one in brackets or
// localhost, and PORT 0 (any free port) to 65535.
bool ParseListen(const std::string& text, gw::web::ServeOptions& options) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = text.substr(0, colon);
  long long port = 0;
  if (!ParseNumber(text.substr(colon + 1), 0, 65535, port)) return false;
  unsigned char address[16];
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    if (inet_pton(AF_INET6, host.c_str(), address) != 1) return false;
  } else if (host != "localhost" && inet_pton(AF_INET, host.c_str(), address) != 1) {
    return false;
  }
  options.host = host;
  options.port = static_cast<int>(port);
  return true;
}

// The serve options, or false when one of them has a bad value.
bool ServeOptionsOf(const Arguments& args, gw::web::ServeOptions& options) {
  options.data_dir = DataDir(args);
  const auto& given = args.options;
  if (given.count("--listen") && !ParseListen(given.at("--listen"), options)) return false;
  if (given.count("--tls-cert") != given.count("--tls-key")) return false;
  if (given.count("--tls-cert")) {
    options.tls_cert = given.at("--tls-cert");
    options.tls_key = given.at("--tls-key");
    if (options.tls_cert.empty() || options.tls_key.empty()) return false;
  }
  if (given.count("--session-idle")) {
    long long minutes = 0;
    if (!ParseNumber(given.at("--session-idle"), 1, 60LL * 24 * 366, minutes)) return false;
    options.idle_limit = std::chrono::minutes(minutes);
  }
  // The shelf labels go to this CUPS destination instead of the default.
  if (given.count("--label-printer")) {
    options.label_printer = given.at("--label-printer");
    if (options.label_printer.empty()) return false;
  }
  return true;
}

int Script(const Arguments& args) {
  gw::script::ScriptOptions options;
  options.data_dir = DataDir(args);
  if (auto it = args.options.find("--spool"); it != args.options.end())
    options.spool_dir = it->second;
  if (args.files.size() > 1) {
    std::cerr << kUsage;
    return gw::script::kScriptError;
  }
  if (args.files.empty())
    return gw::script::RunScript(std::cin, std::cout, options, gw::app::StandardScreens());
  std::ifstream file(args.files[0]);
  if (!file) {
    std::cerr << "impossibile leggere " << args.files[0] << "\n";
    return gw::script::kScriptError;
  }
  return gw::script::RunScript(file, std::cout, options, gw::app::StandardScreens());
}

int Pair(const Arguments& args) {
  gw::web::PairingStore store(gw::db::FilesFolder(DataDir(args)));
  const std::string code = store.newCode();
  std::cout << "codice di abbinamento " << code << " (valido "
            << gw::web::PairingStore::kCodeLifetime.count() << " minuti)\n";
  return 0;
}

int Terminals(const Arguments& args) {
  gw::web::PairingStore store(gw::db::FilesFolder(DataDir(args)));
  if (auto it = args.options.find("--revoke"); it != args.options.end()) {
    if (!store.revoke(it->second)) {
      std::cerr << "nessun terminale abbinato di nome \"" << it->second << "\"\n";
      return 1;
    }
    std::cout << "revocato: " << it->second << "\n";
    return 0;
  }
  auto terminals = store.terminals();
  if (terminals.empty()) std::cout << "nessun terminale abbinato\n";
  for (const auto& terminal : terminals)
    std::cout << terminal.name << "  abbinato il " << terminal.paired << "\n";
  return 0;
}

// The log file of earlier versions goes into the configuration database
// before the terminals write theirs; a failure leaves it for the next start.
void TakeInOldAuditLog(const std::filesystem::path& data) {
  try {
    gw::ImportAuditFile(data);
  } catch (const std::exception& error) {
    std::cerr << "gestione-wifi: registro precedente non importato: " << error.what() << "\n";
  }
}

// The audit records of every database of the store family, oldest first.
int Audit(const Arguments& args) {
  const std::filesystem::path data = DataDir(args);
  gw::AuditFilter filter;
  if (auto since = args.options.find("--since"); since != args.options.end()) {
    std::optional<std::string> from = gw::AuditSince(since->second);
    if (!from) {
      std::cerr << kUsage;
      return kUsageStatus;
    }
    filter.since = *from;
  }
  if (auto terminal = args.options.find("--terminal"); terminal != args.options.end())
    filter.terminal = terminal->second;
  if (!gw::db::IsConnectionUri(data.string())) {
    std::error_code error;
    if (!std::filesystem::is_directory(data, error)) {
      std::cerr << "gestione-wifi: la cartella dei dati " << data.string()
                << " non esiste o non è una cartella\n";
      return 1;
    }
  }
  gw::ImportAuditFile(data);
  gw::PrintAudit(gw::CollectAudit(data, filter), std::cout);
  return 0;
}

// What is wrong with the data folder of `command`, or empty when it can be
// used. A PostgreSQL URI is checked by the engine when it connects.
std::string DataFolderProblem(const std::string& command, const std::filesystem::path& dir) {
  if (gw::db::IsConnectionUri(dir.string())) return {};
  const std::string shown = "\"" + dir.string() + "\"";
  std::error_code error;
  const auto status = std::filesystem::status(dir, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    if (command == "demo") return {};  // made with the demo store
    if (command == "script") return "la cartella dei dati " + shown + " non esiste";
    return "la cartella dei dati " + shown +
           " non esiste: crearla con `gestione-wifi init --data " + dir.string() + "`";
  }
  if (error) return "impossibile leggere la cartella dei dati " + shown + ": " + error.message();
  if (status.type() != std::filesystem::file_type::directory) return shown + " non è una cartella";
  if (::access(dir.c_str(), R_OK | X_OK) != 0)
    return "impossibile leggere la cartella dei dati " + shown;
  return {};
}

bool IsHelp(const std::string& word) {
  return word == "--help" || word == "-h";
}

// `gestione-wifi --help`, or a command followed by --help among its words.
bool AsksForHelp(int argc, char** argv) {
  if (argc < 2) return false;
  if (IsHelp(argv[1])) return true;
  if (!kCommandOptions.count(argv[1])) return false;
  for (int i = 2; i < argc; ++i)
    if (IsHelp(argv[i])) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) {
    std::cout << kUsage;
    return 0;
  }
  if (argc < 2 || !kCommandOptions.count(argv[1])) {
    std::cerr << kUsage;
    return kUsageStatus;
  }
  const std::string command = argv[1];
  Arguments args;
  gw::web::ServeOptions serve;
  if (!Parse(argc, argv, kCommandOptions.at(command), command == "script", args) ||
      ((command == "serve" || command == "demo") && !ServeOptionsOf(args, serve))) {
    std::cerr << kUsage;
    return kUsageStatus;
  }
  if (command == "serve" || command == "demo" || command == "pair" || command == "terminals" ||
      command == "script") {
    const std::string problem = DataFolderProblem(command, DataDir(args));
    if (!problem.empty()) {
      if (command == "script") {
        std::cout << "error 0: " << problem << "\n";
        return gw::script::kScriptError;
      }
      std::cerr << "gestione-wifi: " << problem << "\n";
      return kFailureStatus;
    }
  }
  try {
    if (command == "init") {
      gw::app::InitDataFolder(DataDir(args));
      std::cout << "dati creati in " << DataDir(args).string() << "\n";
      return 0;
    }
    if (command == "demo" || command == "serve") TakeInOldAuditLog(DataDir(args));
    if (command == "demo") {
      const bool created = gw::app::FillDemo(DataDir(args));
      std::cout << (created ? "dati dimostrativi creati in " : "dati dimostrativi già presenti in ")
                << DataDir(args).string() << "\n";
      return gw::web::Serve(serve, gw::app::StandardScreens());
    }
    if (command == "serve") return gw::web::Serve(serve, gw::app::StandardScreens());
    if (command == "migrate") {
      auto from = args.options.find("--from");
      auto to = args.options.find("--to");
      if (from == args.options.end() || to == args.options.end()) {
        std::cerr << kUsage;
        return kUsageStatus;
      }
      gw::app::Migrate(from->second, to->second, args.options.count("--replace") > 0, std::cout);
      return 0;
    }
    if (command == "script") return Script(args);
    if (command == "pair") return Pair(args);
    if (command == "terminals") return Terminals(args);
    return Audit(args);
  } catch (const std::exception& error) {
    std::cerr << "gestione-wifi: " << error.what() << "\n";
    return kFailureStatus;
  }
}
