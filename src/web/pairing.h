// Paired terminals: the one-time code the store PC shows, the long random
// token a terminal holds once paired, and the list the store keeps.
//
// Everything lives in one file of the program's own under the data folder
// (DIR/gestione-wifi/terminali.json, apart from the store's databases), so
// that `gestione-wifi pair` and `gestione-wifi terminals` work while the
// server runs: every change is made under a lock on the file and written
// whole, and the server reads the file again when it has changed.
// Only a SHA-256 digest of each token is kept.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gw::web {

struct PairedTerminal {
  std::string name;
  std::string paired;  // when, yyyy-mm-dd hh:mm:ss local time
  std::string digest;  // SHA-256 of the token, hex
};

struct PairingOutcome {
  enum class Result { Paired, WrongCode, LockedOut };
  Result result = Result::WrongCode;
  std::string token;  // Paired: the terminal's token
  std::string name;   // Paired: the terminal's name
  int tries_left = 0;
};

class PairingStore {
 public:
  static constexpr int kTries = 5;
  static constexpr std::chrono::minutes kCodeLifetime{10};

  explicit PairingStore(std::filesystem::path data_dir);

  static std::filesystem::path FileOf(const std::filesystem::path& data_dir);

  // A fresh six-digit code, valid for kCodeLifetime and kTries wrong tries;
  // it replaces any code issued before.
  std::string newCode();
  // Pairs a new terminal when `code` is the code in force. A wrong code
  // uses up a try; once they are used up, or the code has expired, every
  // try is refused until a new code is issued.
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
    int tries = 0;        // wrong tries so far
  };
  struct Contents {
    std::optional<Code> code;
    std::vector<PairedTerminal> terminals;
    int next_number = 1;
  };
  // Reads the file (when it changed since it was last read); REQUIRES:
  // mutex_ held.
  const Contents& load();
  // Runs `change` on the contents under the file lock and writes them back.
  template <typename Change>
  auto modify(Change change);
  void write(const Contents& contents);

  const std::filesystem::path file_;
  std::mutex mutex_;
  Contents contents_;
  // Modification time, inode and size of the file as last read: a rename
  // gives the file a new inode, so a change is seen even within the file
  // system's time resolution.
  std::array<int64_t, 4> stamp_{};
  bool read_ = false;
};

// The hex SHA-256 digest of `text`.
std::string Sha256Hex(const std::string& text);
// `bytes` random bytes from the system's generator, as hex.
std::string RandomHex(size_t bytes);

}  // namespace gw::web
