// The prepared statements of one connection, kept by their SQL text for the
// engines. A statement is handed to one holder at a time; when the holder's
// last copy goes, its run ends and it waits for the next holder of the same
// text. Beyond a limit of idle statements the least recently used idle one
// is dropped, so that a connection reading many different texts stays small.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/db/engine.h"

namespace gw::db {

// S is the engine's statement: a Statement with the fields `in_use` and
// `last_used` that the cache keeps.
template <typename S>
class StatementCache {
 public:
  static constexpr size_t kIdleLimit = 64;

  // An idle statement of `sql`, handed out; nullptr when there is none.
  std::shared_ptr<Statement> reuse(std::string_view sql) {
    ++clock_;
    auto range = cache_.equal_range(sql);
    for (auto it = range.first; it != range.second; ++it)
      if (!it->second->in_use) return handOut(it->second);
    return nullptr;
  }

  // Keeps a statement of `sql` just prepared and hands it out.
  std::shared_ptr<Statement> add(std::string_view sql, const std::shared_ptr<S>& statement) {
    evictIdle();
    cache_.emplace(std::string(sql), statement);
    return handOut(statement);
  }

  // Drops every statement; those still held live on until their holders
  // let them go.
  void clear() { cache_.clear(); }

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  // The holder's handle: it keeps the statement alive (also past the cache)
  // and, when the last copy goes, ends the run and gives the statement back
  // for reuse.
  std::shared_ptr<Statement> handOut(const std::shared_ptr<S>& statement) {
    statement->in_use = true;
    statement->last_used = clock_;
    return std::shared_ptr<Statement>(statement.get(), [keep = statement](Statement*) {
      keep->reset();
      keep->in_use = false;
    });
  }

  void evictIdle() {
    size_t idle = 0;
    for (const auto& entry : cache_) idle += !entry.second->in_use;
    while (idle >= kIdleLimit) {
      auto oldest = cache_.end();
      for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->second->in_use) continue;
        if (oldest == cache_.end() || it->second->last_used < oldest->second->last_used)
          oldest = it;
      }
      cache_.erase(oldest);
      --idle;
    }
  }

  uint64_t clock_ = 0;
  std::unordered_multimap<std::string, std::shared_ptr<S>, TextHash, std::equal_to<>> cache_;
};

}  // namespace gw::db
