// Paired terminals kept in their file: JSON written whole to a temporary
// file and renamed over the old one, under an flock on a lock file beside
// it so that the server and the `pair` and `terminals` commands never lose
// each other's changes.
#include "web/pairing.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace gw::web {
namespace {

using nlohmann::json;

// Wall-clock seconds since the epoch, the same unit as Code::expires in the file.
int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// localtime_r writes into a local struct, so concurrent sessions do not share a buffer. The text
// has the form "2024-01-31 08:05:09".
std::string LocalTime() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Two lowercase hex digits per byte, high nibble first; for example 0x0a becomes "0a".
std::string Hex(const unsigned char* bytes, size_t size) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0xF];
  }
  return out;
}

// Holds an exclusive flock on a file for its lifetime.
class FileLock {
 public:
  // The lock file is created if needed. flock waits until no other process holds it, and closing
  // the descriptor in the destructor releases it.
  explicit FileLock(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
      throw std::runtime_error("impossibile bloccare " + path.string());
  }
  ~FileLock() { ::close(fd_); }
  // The lock cannot be copied, so its descriptor is closed exactly once.
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 non disponibile");
  // SHA-256 yields 32 bytes, so the result is 64 hex characters.
  return Hex(digest, size);
}

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("generatore casuale non disponibile");
  // The result has twice as many characters as `bytes`: RandomHex(32) gives 64.
  return Hex(buffer.data(), bytes);
}

PairingStore::PairingStore(std::filesystem::path data_dir) : file_(FileOf(data_dir)) {}

std::filesystem::path PairingStore::FileOf(const std::filesystem::path& data_dir) {
  return data_dir / "gestione-wifi" / "terminali.json";
}

PairingStore::Stamp PairingStore::stampOfFile() const {
  struct stat info {};
  // When stat fails, for example because there is no file, the result is the empty Stamp{}, which
  // read() treats as "no file".
  if (::stat(file_.c_str(), &info) != 0) return {};
  return {int64_t(info.st_mtim.tv_sec), int64_t(info.st_mtim.tv_nsec), int64_t(info.st_ino),
          int64_t(info.st_size)};
}

std::shared_ptr<const PairingStore::Snapshot> PairingStore::read() const {
  auto snapshot = std::make_shared<Snapshot>();
  snapshot->stamp = stampOfFile();
  // With no file, the contents are empty: no code, no terminals, and next_number 1.
  if (snapshot->stamp == Stamp{}) return snapshot;
  std::ifstream in(file_);
  // Parsing here does not throw; malformed text comes back as a discarded value, which is turned
  // into one error below.
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    throw std::runtime_error("file dei terminali illeggibile: " + file_.string());
  Contents& contents = snapshot->contents;
  // A code that is missing or not an object leaves `code` empty. Missing fields fall back to empty
  // strings, 0 and 1.
  if (doc.contains("code") && doc["code"].is_object()) {
    const json& code = doc["code"];
    contents.code = Code{code.value("digits", ""), code.value("expires", int64_t(0))};
  }
  for (const json& t : doc.value("terminals", json::array()))
    contents.terminals.push_back(
        {t.value("name", ""), t.value("paired", ""), t.value("token_sha256", "")});
  contents.next_number = doc.value("next", 1);
  return snapshot;
}

std::shared_ptr<const PairingStore::Snapshot> PairingStore::current() {
  const Stamp stamp = stampOfFile();
  // Fast path: when the cached snapshot's stamp still matches the file, no lock is taken.
  std::shared_ptr<const Snapshot> snapshot = snapshot_.load();
  if (snapshot && snapshot->stamp == stamp) return snapshot;
  std::lock_guard guard(reload_mutex_);
  snapshot = snapshot_.load();
  // The stamp is taken again under the lock, because another thread may have reread the file while
  // this one waited, or the file may have changed meanwhile.
  if (snapshot && snapshot->stamp == stampOfFile()) return snapshot;
  snapshot = read();
  snapshot_.store(snapshot);
  return snapshot;
}

void PairingStore::write(const Contents& contents) {
  json doc = json::object();
  if (contents.code)
    doc["code"] = {{"digits", contents.code->digits}, {"expires", contents.code->expires}};
  json terminals = json::array();
  for (const PairedTerminal& t : contents.terminals)
    terminals.push_back({{"name", t.name}, {"paired", t.paired}, {"token_sha256", t.digest}});
  doc["terminals"] = std::move(terminals);
  doc["next"] = contents.next_number;
  std::filesystem::path temporary = file_;
  temporary += ".tmp";
  {
    // The temporary file is owner-only, and rename keeps that mode on the real file.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("impossibile scrivere " + temporary.string());
    std::string text = doc.dump(2) + "\n";
    // A short write counts as a failure. fsync runs before the rename, so the renamed file already
    // holds all the text.
    bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    if (!written) throw std::runtime_error("impossibile scrivere " + temporary.string());
  }
  std::filesystem::rename(temporary, file_);
}

template <typename Change>
auto PairingStore::modify(Change change) {
  // The process mutex comes first, then the file lock, so threads of this process and the other
  // commands each wait their turn.
  std::lock_guard guard(write_mutex_);
  std::filesystem::create_directories(file_.parent_path());
  std::filesystem::path lock_path = file_;
  lock_path += ".lock";
  FileLock lock(lock_path);
  // The contents are read from disk under the lock, not taken from the cached snapshot, so another
  // process's last change is kept. If `change` throws, nothing is written.
  Contents contents = read()->contents;
  auto result = change(contents);
  write(contents);
  // Rereading the file after the write gives a snapshot whose stamp matches the new file, so the
  // next current() call does not read it again.
  snapshot_.store(read());
  return result;
}

std::string PairingStore::newCode() {
  return modify([](Contents& contents) {
    // Six digits from 4 random bytes: the bias of the modulo is below 1e-3.
    uint32_t value = static_cast<uint32_t>(std::stoul(RandomHex(4), nullptr, 16));
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06u", value % 1000000);
    // The code expires kCodeLifetime (10 minutes, 600 seconds) from now.
    contents.code = Code{digits, NowSeconds() + int64_t(kCodeLifetime.count()) * 60};
    return std::string(digits);
  });
}

namespace {

// Compares in a time that does not tell how many leading digits match.
bool SameCode(const std::string& typed, const std::string& digits) {
  // The sizes are compared first, and an empty stored code never matches, so a cleared code cannot
  // be paired with an empty string.
  return typed.size() == digits.size() && !digits.empty() &&
         CRYPTO_memcmp(typed.data(), digits.data(), digits.size()) == 0;
}

}  // namespace

PairingOutcome PairingStore::pair(const std::string& code) {
  auto in_force = [](const std::optional<Code>& code) {
    // Expiry is inclusive: a code whose `expires` equals the current second is still in force.
    return code && code->expires >= NowSeconds();
  };
  PairingOutcome outcome;
  {
    // The first check uses the shared snapshot, so a wrong code or a missing code costs no file
    // lock and no write.
    std::shared_ptr<const Snapshot> snapshot = current();
    if (!in_force(snapshot->contents.code)) {
      outcome.result = PairingOutcome::Result::NoCode;
      return outcome;
    }
    if (!SameCode(code, snapshot->contents.code->digits)) return outcome;
  }
  // The code looked right: checked again under the file lock, where
  // `pair` or another terminal may have replaced or used it meanwhile.
  return modify([&](Contents& contents) {
    if (!in_force(contents.code)) {
      outcome.result = PairingOutcome::Result::NoCode;
      return outcome;
    }
    if (!SameCode(code, contents.code->digits)) return outcome;
    // Names come from next_number, which only ever grows, so a revoked terminal's name is never
    // given again. For example, next 3 gives "terminale 3" and stores next 4.
    contents.code.reset();  // one terminal per code
    outcome.result = PairingOutcome::Result::Paired;
    outcome.token = RandomHex(32);
    outcome.name = "terminale " + std::to_string(contents.next_number++);
    // Only the digest of the token is stored; the token itself is returned to the caller once and
    // kept nowhere.
    contents.terminals.push_back({outcome.name, LocalTime(), Sha256Hex(outcome.token)});
    return outcome;
  });
}

std::optional<PairedTerminal> PairingStore::terminalOf(const std::string& token) {
  // An empty token is refused before hashing, so it cannot match anything.
  if (token.empty()) return std::nullopt;
  const std::string digest = Sha256Hex(token);
  std::shared_ptr<const Snapshot> snapshot = current();
  for (const PairedTerminal& t : snapshot->contents.terminals)
    if (t.digest == digest) return t;
  return std::nullopt;
}

std::vector<PairedTerminal> PairingStore::terminals() {
  // The list is copied out of the snapshot, so the caller's copy does not change when the file is
  // reread.
  return current()->contents.terminals;
}

bool PairingStore::revoke(const std::string& name) {
  return modify([&](Contents& contents) {
    auto& list = contents.terminals;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const PairedTerminal& t) { return t.name == name; });
    // Only the first terminal with that name is removed. The file is rewritten even when there is
    // no match.
    if (it == list.end()) return false;
    list.erase(it);
    return true;
  });
}

PairingThrottle::Verdict PairingThrottle::admit(const std::string& client, Clock::time_point now) {
  std::lock_guard guard(mutex_);
  // Stale clients are pruned only once more than 4096 are tracked; only those idle for longer than
  // kForget are dropped.
  if (clients_.size() > 4096)
    std::erase_if(clients_,
                  [&](const auto& entry) { return now - entry.second.last_try > kForget; });
  Record& record = clients_[client];
  // A client that has not tried for more than kForget starts again with a fresh record.
  if (record.tries > 0 && now - record.last_try > kForget) record = {};
  Verdict verdict;
  if (now < record.next_try) {
    // A refused try is not counted and does not move last_try. The wait is rounded up, so 1.2 s
    // left is reported as 2 s.
    verdict.retry_after = std::chrono::ceil<std::chrono::seconds>(record.next_try - now);
    return verdict;
  }
  ++record.tries;
  record.last_try = now;
  if (record.tries >= kFreeTries) {
    // The 5th try sets a wait of 1 s, the 6th 2 s, the 7th 4 s, and so on up to 300 s. Capping the
    // doublings at 16 keeps the shift within range.
    const int doublings = std::min(record.tries - kFreeTries, 16);
    record.next_try = now + std::min<Clock::duration>(kFirstWait * (1 << doublings), kLongestWait);
  }
  verdict.allowed = true;
  // After the 3rd try, 2 tries are left; from the 5th try on, none are.
  verdict.tries_left = std::max(0, kFreeTries - record.tries);
  return verdict;
}

void PairingThrottle::paired(const std::string& client) {
  std::lock_guard guard(mutex_);
  // Erasing the record after a successful pairing gives the client a full set of free tries again.
  clients_.erase(client);
}

}  // namespace gw::web
