// The audit log: one JSON line per act, appended by terminals at once
// without mixing, printed as a table.
#include "core/audit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "core/ui/terminal.h"
#include "core/vb/vb.h"
#include "support/temp_dir.h"

namespace gw {
namespace {

class NamedFrontEnd final : public ui::FrontEnd {
 public:
  int messageBox(const ui::MessageBoxRequest&) override { return 1; }
  DateTime now() override { return vb::MakeDate(2026, 3, 2, 10, 15, 0); }
  void print(const std::string&) override {}
  std::string terminalName() override { return "terminale \"3\""; }
};

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AuditTest, TheTerminalRecordsTimeNameScreenDocumentAndNumber) {
  test::TempDir dir;
  NamedFrontEnd front_end;
  ui::ScreenRegistry screens;
  ui::Terminal terminal(front_end, screens, dir.path());
  terminal.audit("cnford", "ORDINE T", 42);
  terminal.audit("MainDoc", "CASSONETTO", 7);
  EXPECT_EQ(
      Lines(AuditLogFile(dir.path())),
      (std::vector<std::string>{R"({"time":"2026-03-02 10:15:00","terminal":"terminale \"3\"",)"
                                R"("screen":"cnford","document":"ORDINE T","number":42})",
                                R"({"time":"2026-03-02 10:15:00","terminal":"terminale \"3\"",)"
                                R"("screen":"MainDoc","document":"CASSONETTO","number":7})"}));
  std::ostringstream printed;
  PrintAudit(dir.path(), printed);
  EXPECT_EQ(printed.str(),
            "2026-03-02 10:15:00  terminale \"3\"  cnford  ORDINE T  42\n"
            "2026-03-02 10:15:00  terminale \"3\"  MainDoc  CASSONETTO  7\n");
}

TEST(AuditTest, TerminalsAppendingAtOnceNeverMixTheirLines) {
  test::TempDir dir;
  constexpr int kThreads = 8, kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        AppendAudit(dir.path(), {"2026-03-02 10:15:00", "terminale " + std::to_string(t), "cnford",
                                 std::string(300, 'x'), i});
    });
  for (auto& thread : threads) thread.join();
  auto lines = Lines(AuditLogFile(dir.path()));
  ASSERT_EQ(lines.size(), size_t(kThreads * kEach));
  for (const std::string& line : lines)
    EXPECT_TRUE(line.starts_with(R"({"time":"2026-03-02 10:15:00","terminal":"terminale )") &&
                line.find(R"("document":")" + std::string(300, 'x') + R"(","number":)") !=
                    std::string::npos &&
                line.ends_with("}"))
        << line;
}

TEST(AuditTest, NoLogPrintsNothing) {
  test::TempDir dir;
  std::ostringstream printed;
  PrintAudit(dir.path(), printed);
  EXPECT_EQ(printed.str(), "");
}

}  // namespace
}  // namespace gw
