// A terminal session of the web front end and the table of all of them.
//
// Each session owns a thread that owns its ui::Terminal: the thread takes the
// browser's events from the session's queue and applies them one at a time,
// in sequence order, each to its end. The HTTP threads only queue events and
// leave a reply; the session thread, as it publishes the state that answers
// a call (its queue run dry, a message box waiting, the session ended),
// writes the answer and hands it to the reply itself, so that a call costs
// one trip to the session thread and one back. A message box publishes
// itself and blocks the session thread until the browser answers it, as a
// modal box blocks its handler.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/ui/terminal.h"

namespace gw::web {

struct Snapshot;

// One user action of the browser, numbered by the browser from 1 on.
struct Event {
  enum class Kind { Click, DblClick, Focus, Type, Key, Escape, Cell };
  int64_t seq = 0;
  Kind kind = Kind::Click;
  // The control acted on; empty for Type and Key means the focused control.
  std::string control = {};
  std::string text = {};  // Type: the characters pressed, in order
  int code = 0;           // Key: 13 (Enter) or 40 (Down)
  int row = 0, col = 0;   // Cell
  // Text boxes edited in the browser since the previous event (on-screen
  // keyboard, paste): each is set as a paste would, before the event.
  std::vector<std::pair<std::string, std::string>> texts = {};
};

// Where a session's print jobs go; throws ui::PrintError when a job is
// not taken. Empty: jobs are only kept.
using PrintSink = std::function<void(const std::string&)>;

// Takes the state JSON that answers a call, once.
using StateReply = std::function<void(std::string)>;

// The answers a message box of this buttons code accepts.
bool AnswerFits(int buttons, int answer);

class WebSession final : private ui::FrontEnd {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the session's thread, which switches the terminal on. `owner`
  // identifies the paired terminal that made the session (empty when
  // terminals do not pair), `terminal_name` is its name for the audit log;
  // print jobs go to `printer`.
  WebSession(std::string id, const ui::ScreenRegistry& screens, std::filesystem::path data_dir,
             std::string owner = {}, std::string terminal_name = {}, PrintSink printer = {});
  // Ends the session (see stop()) and waits for its thread.
  ~WebSession() override;
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;

  const std::string& id() const { return id_; }
  const std::string& owner() const { return owner_; }

  // Queues the events that follow the last one received (a sequence number
  // already received is skipped, so a resent event is applied once), then
  // replies once every queued event is applied, a message box waits for its
  // answer or the session has ended: from the session thread as it
  // publishes that state, or at once from this thread when the state
  // already shows it. The reply is the state JSON: the changes since state
  // `have` when the session still keeps that state (see screen_state.h),
  // else the full state. Returns the call's number for expire().
  uint64_t post(std::vector<Event> events, int64_t have, StateReply reply);
  // Answers message box `box` when it is the one waiting, then replies as
  // post() does once the state no longer shows that box. nullopt, changing
  // nothing and never replying, when the answer is none of the box's
  // buttons. An answer to another box is ignored.
  std::optional<uint64_t> answer(int box, int answer, int64_t have, StateReply reply);
  // Replies to call `call` now with the state as it is, unless it has had
  // its reply: a handler that runs long must not hold the browser's request
  // (the browser then asks again).
  void expire(uint64_t call);

  // The same, waiting at most `wait` for the reply.
  std::string post(std::vector<Event> events, std::chrono::milliseconds wait, int64_t have = 0);
  std::optional<std::string> answer(int box, int answer, std::chrono::milliseconds wait,
                                    int64_t have = 0);

  // Asks the session to end: a waiting message box gives up (ui::Abandon) and
  // the thread stops after the event it is applying.
  void stop();
  // The start screen has closed, or the session has stopped.
  bool ended() const;
  Clock::time_point created() const { return created_; }
  Clock::time_point lastUse() const;
  // Whether any event of the browser reached the session.
  bool receivedEvents() const;
  // Descriptors the session's open databases hold (two each: the file and
  // its write-ahead log), as of the last event it applied.
  size_t heldFiles() const { return held_files_; }
  // Print jobs the screens sent, the most recent last (a few are kept).
  std::vector<std::string> printJobs() const;

 private:
  int messageBox(const ui::MessageBoxRequest& request) override;
  DateTime now() override;
  void print(const std::string& bytes) override;
  std::string terminalName() override { return terminal_name_; }

  void run();
  void apply(ui::Terminal& terminal, const Event& event);
  // Publishes the state of `terminal` (nullptr once it is gone) and replies
  // to the calls it answers.
  void publish(const ui::Terminal* terminal);

  // A call waiting for the state that answers it.
  struct Call {
    uint64_t id;
    int64_t target;    // the highest sequence number received when it came
    int answered_box;  // the box it answered, 0 for none
    int64_t have;
    StateReply reply;
  };
  // A call whose answer is due: the states to write it from, taken under
  // the lock and written outside it.
  struct Due {
    StateReply reply;
    std::shared_ptr<const Snapshot> state, base;
    int64_t received;
  };
  // Whether the published state answers `call`. REQUIRES: mutex_ held.
  bool answers(const Call& call) const;
  // `call` answered by the newest state. REQUIRES: mutex_ held.
  Due due(Call& call) const;
  // Writes the answer and hands it to the reply.
  static void reply(Due& due);
  // Replies at once when the state answers `call`, else leaves it waiting.
  // REQUIRES: lock held; releases it.
  uint64_t await(std::unique_lock<std::mutex>& lock, Call call);

  const std::string id_;
  const std::string owner_;
  const std::string terminal_name_;
  const ui::ScreenRegistry& screens_;
  const std::filesystem::path data_dir_;
  const PrintSink printer_;
  const Clock::time_point created_ = Clock::now();
  std::atomic<size_t> held_files_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_.
  std::deque<Event> queue_;
  int64_t received_ = 0;  // highest sequence number queued
  int64_t applied_ = 0;   // highest sequence number applied
  struct Box {
    int id;
    ui::MessageBoxRequest request;
  };
  std::optional<Box> box_;  // the message box waiting for its answer
  std::optional<int> answer_;
  int last_box_ = 0;
  std::vector<Call> calls_;  // waiting for their state, oldest first
  uint64_t last_call_ = 0;
  bool stopping_ = false;
  bool finished_ = false;  // the thread has published its last state
  Clock::time_point last_use_;
  std::vector<std::string> print_jobs_;
  // The states published last, the newest last, and what the newest shows.
  std::deque<std::shared_ptr<const Snapshot>> states_;
  int64_t state_seq_ = -1;
  int state_box_ = 0;
  bool state_ended_ = false;

  // Touched by the session thread only (and the constructor, before it).
  const ui::Terminal* terminal_ = nullptr;
  int64_t last_version_ = 0;
  std::thread thread_;
};

// All sessions of a server, by ID. Sessions idle longer than the limit are
// ended by a sweep that runs every minute. A paired terminal keeps a few
// sessions at most (its tabs): a new one ends its least recently used.
//
// A full table makes room rather than refuse a terminal: it ends the
// session that never received an event and was made first, else the one
// idle longest when that one has been idle over kBusyTime. A terminal used
// within kBusyTime (one briefly offline with events waiting, too) keeps its
// session; only when every session is that busy is a new one refused.
class SessionTable {
 public:
  static constexpr size_t kMaxSessions = 256;
  static constexpr size_t kSessionsPerTerminal = 4;
  static constexpr auto kBusyTime = std::chrono::minutes(1);

  SessionTable(const ui::ScreenRegistry& screens, std::filesystem::path data_dir,
               WebSession::Clock::duration idle_limit, PrintSink printer = {},
               size_t max_sessions = kMaxSessions);
  // Ends every session.
  ~SessionTable();
  SessionTable(const SessionTable&) = delete;
  SessionTable& operator=(const SessionTable&) = delete;

  // A new session with a fresh ID for the terminal `owner` (empty when
  // terminals do not pair), or nullptr when the table is full of sessions
  // in use (see above).
  std::shared_ptr<WebSession> create(const std::string& owner = {},
                                     const std::string& terminal_name = {});
  // The session with that ID made by `owner`, or nullptr when it is
  // unknown, was ended or belongs to another terminal.
  std::shared_ptr<WebSession> find(std::string_view id, std::string_view owner = {}) const;
  // Ends the sessions idle longer than the limit at `now` (ended ones after
  // a shorter time). Returns how many were ended.
  size_t sweep(WebSession::Clock::time_point now);
  size_t size() const;
  size_t maxSessions() const { return max_sessions_; }
  // Descriptors the sessions' databases hold in all.
  size_t heldFiles() const;

 private:
  void sweepEveryMinute();
  // The session a full table ends to make room, or end() when every one is
  // in use. REQUIRES: mutex_ held.
  std::map<std::string, std::shared_ptr<WebSession>, std::less<>>::iterator roomFor(
      WebSession::Clock::time_point now);

  const ui::ScreenRegistry& screens_;
  const std::filesystem::path data_dir_;
  const WebSession::Clock::duration idle_limit_;
  const PrintSink printer_;
  const size_t max_sessions_;
  mutable std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::map<std::string, std::shared_ptr<WebSession>, std::less<>> sessions_;
  std::thread sweeper_;
};

}  // namespace gw::web
