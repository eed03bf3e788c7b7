// Paired terminals: the one-time code the store PC shows, the long random
// token a terminal holds once paired, and the list the store keeps.
//
// Everything lives in one file of the program's own under the data folder
// (DIR/gestione-wifi/terminali.json, apart from the store's databases), so
// that `gestione-wifi pair` and `gestione-wifi terminals` work while the
// server runs: every change is made under a lock on the file and written
// whole, and the server reads the file again when it has changed.
// Only a SHA-256 digest of each token is kept. Looking a token up or
// refusing a wrong code writes nothing and waits for no writer: readers
// share the contents as last read.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace gw::web {

struct PairedTerminal {
  std::string name;
  std::string paired;  // when, yyyy-mm-dd hh:mm:ss local time
  std::string digest;  // SHA-256 of the token, hex
};

struct PairingOutcome {
  // NoCode: no code is in force (none issued, expired, or used already).
  enum class Result { Paired, WrongCode, NoCode };
  Result result = Result::WrongCode;
  std::string token;  // Paired: the terminal's token
  std::string name;   // Paired: the terminal's name
};

class PairingStore {
 public:
  static constexpr std::chrono::minutes kCodeLifetime{10};

  explicit PairingStore(std::filesystem::path data_dir);

  static std::filesystem::path FileOf(const std::filesystem::path& data_dir);

  // A fresh six-digit code, valid for kCodeLifetime and for one terminal;
  // it replaces any code issued before.
  std::string newCode();
  // Pairs a new terminal when `code` is the code in force. A wrong code
  // changes nothing: how often a client may try is PairingThrottle's.
  PairingOutcome pair(const std::string& code);
  // The paired terminal holding `token`, if any.
  std::optional<PairedTerminal> terminalOf(const std::string& token);
  std::vector<PairedTerminal> terminals();
  // Revokes the terminal named `name`; false when there is none.
  bool revoke(const std::string& name);

 private:
  struct Code {
    std::string digits;
    int64_t expires = 0;  // seconds since the epoch
  };
  struct Contents {
    std::optional<Code> code;
    std::vector<PairedTerminal> terminals;
    int next_number = 1;
  };
  // Modification time, inode and size of the file: a rename gives the file
  // a new inode, so a change is seen even within the file system's time
  // resolution. All zero: there is no file.
  using Stamp = std::array<int64_t, 4>;
  struct Snapshot {
    Contents contents;
    Stamp stamp{};
  };

  Stamp stampOfFile() const;
  // The contents as the file holds them now, read again only when the file
  // has changed since it was last read.
  std::shared_ptr<const Snapshot> current();
  std::shared_ptr<const Snapshot> read() const;
  // Runs `change` on the contents under the file lock and writes them back.
  template <typename Change>
  auto modify(Change change);
  void write(const Contents& contents);

  const std::filesystem::path file_;
  std::atomic<std::shared_ptr<const Snapshot>> snapshot_;
  std::mutex reload_mutex_;  // one reader reads a changed file, the others wait for it
  std::mutex write_mutex_;   // one change at a time within this process
};

// How often a client may try a pairing code: a few tries at once, then a
// wait before each further one that doubles up to kLongestWait. A client is
// an address (an IPv6 network of /64: one device holds all of it); a
// correct code, or kForget without a try, clears its record. Every try
// counts when it is let through, so parallel tries get no more.
//
// Within the ten minutes a code lasts a client gets at most 14 tries: 5 at
// once, then at 1, 3, 7, 15, 31, 63, 127, 255 and 511 seconds.
class PairingThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kFreeTries = 5;
  static constexpr std::chrono::seconds kFirstWait{1};
  static constexpr std::chrono::seconds kLongestWait{300};
  static constexpr std::chrono::minutes kForget{30};

  struct Verdict {
    bool allowed = false;
    int tries_left = 0;                  // allowed: tries still at once after this one
    std::chrono::seconds retry_after{};  // refused: how long the client must wait
  };
  // Lets `client` try now, counting the try, or tells it how long to wait.
  Verdict admit(const std::string& client, Clock::time_point now);
  // The client paired: its record goes.
  void paired(const std::string& client);

 private:
  struct Record {
    int tries = 0;
    Clock::time_point next_try{};
    Clock::time_point last_try{};
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Record> clients_;
};

// The hex SHA-256 digest of `text`.
std::string Sha256Hex(const std::string& text);
// `bytes` random bytes from the system's generator, as hex.
std::string RandomHex(size_t bytes);

}  // namespace gw::web
