// A terminal in order entry outlives a restart of the PostgreSQL server:
// its next scan shows the article, with no message. The test restarts a
// private server of its own, so that the other tests' server is left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "order_fixture.h"
#include "orders/morvi02.h"

namespace gw::orders::test {
namespace {

std::string ServerFolder() {
  return "/tmp/gw-pg-restart-" + std::to_string(::getpid());
}

void Server(const std::string& action) {
  const std::string command = "cd / && " + std::string(GW_PG_TEST_SERVER) + " " + action + " " +
                              ServerFolder() + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class ServerRestartTest : public OrderEntryStoreTest {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("GW_TEST_POSTGRES");
    Server("start");
    const std::string uri = "postgresql://postgres@/postgres?host=" + ServerFolder();
    ::setenv("GW_TEST_POSTGRES", uri.c_str(), 1);
    ::setenv("GW_TEST_ENGINE", "postgres", 1);
  }
  static void TearDownTestSuite() { Server("stop"); }
};

TEST_F(ServerRestartTest, NextScanAfterARestartShowsTheArticle) {
  morvi02& entry = t.start<morvi02>("morvi02");
  scan(entry, "8001234567897");
  ASSERT_EQ(entry.descrw.Text(), "BISCOTTI AL BURRO 350G");
  t.terminal.type(entry.quanw, "3");
  t.terminal.click(entry.Command5);
  ASSERT_TRUE(t.front_end.boxes.empty());

  Server("restart");
  scan(entry, "8001234567897");
  EXPECT_TRUE(t.front_end.boxes.empty()) << t.front_end.boxes[0];
  EXPECT_EQ(entry.descrw.Text(), "BISCOTTI AL BURRO 350G");
  EXPECT_EQ(entry.costow.Text(), "0,83");
  EXPECT_EQ(entry.quanw.Text(), "3");
  t.terminal.click(entry.quanw);
  t.terminal.type(entry.quanw, "4");
  t.terminal.pressKey(entry.quanw, 13);
  EXPECT_TRUE(t.front_end.boxes.empty()) << t.front_end.boxes[0];
  EXPECT_EQ(rows("SELECT eanrig, colli FROM ordine"), "'8001234567897',4");
}

}  // namespace
}  // namespace gw::orders::test
