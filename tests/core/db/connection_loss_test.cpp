// A PostgreSQL connection that the server closes under a session: reads go
// on over a connection opened again, a transaction broken before its COMMIT
// is reported as changing nothing, one broken while its COMMIT was under
// way is looked up once the server answers again, and a write whose answer
// was lost is not repeated. The server closes connections as an
// administrator does (pg_terminate_backend); a network that fails is a
// loopback relay that cuts every connection through it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/db/store_fixture.h"

namespace gw::db::test {
namespace {

constexpr const char* kLostTransaction =
    "Connessione al database persa, nessun dato è stato modificato: ";
constexpr const char* kLostWrite = "Connessione al database persa: la modifica potrebbe";

// A relay from a loopback TCP port to the private server's unix socket.
class CuttableRelay {
 public:
  explicit CuttableRelay(std::string unix_socket) : unix_socket_(std::move(unix_socket)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("relay: no loopback port");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~CuttableRelay() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  // Closes every connection through the relay, both ways; new ones pass.
  void cut() { ++cuts_; }

 private:
  struct Pair {
    int client, server;
    bool open = true;
  };

  void serve() {
    std::vector<Pair> pairs;
    int cuts_seen = 0;
    while (!stop_) {
      if (cuts_seen != cuts_) {
        cuts_seen = cuts_;
        for (Pair& pair : pairs) pair.open = false;
      }
      std::erase_if(pairs, [](const Pair& pair) {
        if (pair.open) return false;
        ::close(pair.client);
        ::close(pair.server);
        return true;
      });
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const Pair& pair : pairs) {
        fds.push_back({pair.client, POLLIN, 0});
        fds.push_back({pair.server, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      for (size_t i = 0; i < pairs.size(); ++i) {
        for (int side = 0; side < 2; ++side) {
          if (!(fds[1 + 2 * i + side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
          const int from = side ? pairs[i].server : pairs[i].client;
          const int to = side ? pairs[i].client : pairs[i].server;
          char buffer[65536];
          ssize_t got = ::read(from, buffer, sizeof buffer);
          if (got <= 0 || ::send(to, buffer, size_t(got), MSG_NOSIGNAL) != got)
            pairs[i].open = false;
        }
      }
      if (fds[0].revents & POLLIN) {
        int client = ::accept(listener_, nullptr, nullptr);
        int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, unix_socket_.c_str(), sizeof address.sun_path - 1);
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
          ::close(client);
          ::close(server);
          continue;
        }
        pairs.push_back({client, server});
      }
    }
    for (Pair& pair : pairs) {
      ::close(pair.client);
      ::close(pair.server);
    }
  }

  std::string unix_socket_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> cuts_{0};
  std::thread thread_;
};

class ConnectionLossTest : public StoreTest {
 protected:
  void SetUp() override {
    if (!data_.postgres()) GTEST_SKIP() << "a connection to a server";
  }

  std::string backend(Database& database) {
    auto statement = database.connection().prepare("SELECT pg_catalog.pg_backend_pid()");
    statement->step();
    return statement->column(0).toText();
  }
  // Closes a session's connection from the server side, as an
  // administrator or a restart does, now or after a while.
  void terminate(const std::string& pid) {
    data_.open(kWorking)->execute("SELECT pg_catalog.pg_terminate_backend(" + pid + ", 5000)");
  }
  std::thread terminateAfter(const std::string& pid, int milliseconds) {
    return std::thread([this, pid, milliseconds] {
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      terminate(pid);
    });
  }
  // Makes the server take a second over each row written into codean,
  // while the statement runs or while its transaction commits.
  void slowWrites(bool at_commit) {
    data_.open(kWorking)->execute(
        std::string("CREATE FUNCTION lenta() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                    "PERFORM pg_catalog.pg_sleep(1); RETURN NULL; END $$; ") +
        (at_commit ? "CREATE CONSTRAINT TRIGGER lenta AFTER INSERT ON codean DEFERRABLE "
                     "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION lenta();"
                   : "CREATE TRIGGER lenta AFTER INSERT ON codean FOR EACH ROW EXECUTE "
                     "FUNCTION lenta();"));
  }
  void insertCode(Database& database, const char* ean) {
    auto statement =
        database.connection().prepare("INSERT INTO codean (eanare, codare) VALUES (?, 1)");
    statement->bind(1, Value(ean));
    statement->step();
  }
  std::string codes() { return raw("SELECT eanare FROM codean ORDER BY eanare"); }
};

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return "(no error)";
}

TEST_F(ConnectionLossTest, ReadsGoOnOverAConnectionOpenedAgain) {
  insert("codean", {{"eanare", "8001234567890"}, {"codare", 7}});
  TableRecordset before = db().openTable("codean");
  before.setIndex("keyean");
  before.seek("8001234567890");
  terminate(backend(db()));
  // The statements prepared before are prepared again on the new connection.
  TableRecordset after = db().openTable("codean");
  after.setIndex("keyean");
  after.seek("8001234567890");
  ASSERT_FALSE(after.noMatch());
  EXPECT_EQ(Show(after.field("codare")), "7");
  // So is a write outside a transaction that the broken connection never sent.
  terminate(backend(db()));
  insert("codean", {{"eanare", "8009999999999"}, {"codare", 8}});
  EXPECT_EQ(codes(), "'8001234567890' | '8009999999999'");
}

// A transaction's writes are sent without waiting for their answers: the
// first statement that waits, a read or the COMMIT, finds the connection
// broken.
TEST_F(ConnectionLossTest, TransactionBrokenBeforeItsCommitChangesNothing) {
  insert("codean", {{"eanare", "0000000000001"}, {"codare", 1}});
  {
    Transaction transaction(db());
    insertCode(db(), "0000000000002");
    terminate(backend(db()));
    insertCode(db(), "0000000000003");
    const std::string message = MessageOf([&] { codes(); });
    EXPECT_EQ(message.rfind(kLostTransaction, 0), 0u) << message;
    // Nothing of the broken transaction runs outside it on the new connection.
    EXPECT_EQ(MessageOf([&] { insertCode(db(), "0000000000004"); }), message);
    EXPECT_EQ(MessageOf([&] { transaction.commit(); }), message);
  }
  {
    Transaction transaction(db());
    insertCode(db(), "0000000000006");
    terminate(backend(db()));
    insertCode(db(), "0000000000007");
    const std::string message = MessageOf([&] { transaction.commit(); });
    EXPECT_EQ(message.rfind(kLostTransaction, 0), 0u) << message;
  }
  EXPECT_EQ(codes(), "'0000000000001'");
  // The session goes on.
  Transaction transaction(db());
  insertCode(db(), "0000000000005");
  transaction.commit();
  EXPECT_EQ(codes(), "'0000000000001' | '0000000000005'");
}

TEST_F(ConnectionLossTest, CommitBrokenWhileUnderWayIsLookedUp) {
  const char* socket = std::getenv("GW_TEST_POSTGRES");
  if (socket && *socket) GTEST_SKIP() << "the relay reaches the private server only";
  slowWrites(true);
  // The server stores the transaction but its answer never arrives.
  {
    CuttableRelay relay(std::string(GW_TEST_PG_SOCKET) + "/.s.PGSQL.5432");
    const std::string uri = data_.data().string();
    const std::string database = uri.substr(uri.find("@/") + 2, uri.find('?') - uri.find("@/") - 2);
    DatabasePool relayed("postgresql://postgres@127.0.0.1:" + std::to_string(relay.port()) + "/" +
                         database);
    Database& store = relayed.open(kWorking);
    Transaction transaction(store);
    insertCode(store, "0000000000001");
    std::thread network([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      relay.cut();
    });
    EXPECT_EQ(MessageOf([&] { transaction.commit(); }), "(no error)");
    network.join();
    EXPECT_EQ(codes(), "'0000000000001'");
  }
  // The server ends the transaction's session in the middle of its COMMIT.
  Transaction transaction(db());
  insertCode(db(), "0000000000002");
  std::thread administrator = terminateAfter(backend(db()), 300);
  const std::string message = MessageOf([&] { transaction.commit(); });
  administrator.join();
  EXPECT_EQ(message.rfind(kLostTransaction, 0), 0u) << message;
  EXPECT_EQ(codes(), "'0000000000001'");
}

TEST_F(ConnectionLossTest, WriteWhoseAnswerWasLostIsNotRepeated) {
  slowWrites(false);
  std::thread administrator = terminateAfter(backend(db()), 300);
  const std::string message = MessageOf([&] { insertCode(db(), "0000000000001"); });
  administrator.join();
  EXPECT_EQ(message.rfind(kLostWrite, 0), 0u) << message;
  EXPECT_EQ(codes(), "");
}

}  // namespace
}  // namespace gw::db::test
