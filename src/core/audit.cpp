// The audit log file: JSON lines appended with O_APPEND.
#include "core/audit.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>

namespace gw {

std::filesystem::path AuditLogFile(const std::filesystem::path& data_dir) {
  return data_dir / "gestione-wifi" / "registro.jsonl";
}

void AppendAudit(const std::filesystem::path& data_dir, const AuditEntry& entry) {
  const std::filesystem::path file = AuditLogFile(data_dir);
  std::filesystem::create_directories(file.parent_path());
  nlohmann::ordered_json line = {{"time", entry.time},
                                 {"terminal", entry.terminal},
                                 {"screen", entry.screen},
                                 {"document", entry.document},
                                 {"number", entry.number}};
  std::string text =
      line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("impossibile scrivere " + file.string());
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!written) throw std::runtime_error("impossibile scrivere " + file.string());
}

void PrintAudit(const std::filesystem::path& data_dir, std::ostream& out) {
  std::ifstream in(AuditLogFile(data_dir));
  std::string text;
  while (std::getline(in, text)) {
    nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
    if (!line.is_object()) {
      out << text << "\n";
      continue;
    }
    std::string terminal = line.value("terminal", "");
    out << line.value("time", "") << "  " << (terminal.empty() ? "-" : terminal) << "  "
        << line.value("screen", "") << "  " << line.value("document", "") << "  "
        << line.value("number", int64_t(0)) << "\n";
  }
}

}  // namespace gw
