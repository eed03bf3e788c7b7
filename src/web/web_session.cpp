// Web terminal sessions: the session thread's loop, its front end (message
// boxes answered by the browser, the system clock, print jobs kept), and the
// table that hands sessions out by ID and ends the idle ones.
#include "web/web_session.h"

#include <algorithm>
#include <ctime>
#include <future>
#include <random>

#include "core/vb/vb.h"
#include "web/screen_state.h"

namespace gw::web {
namespace {

using namespace ui;

// How many print jobs a session keeps in print_jobs_; print() drops the oldest once a seventeenth
// arrives.
constexpr size_t kKeptPrintJobs = 16;
// States kept for answering with their changes: a browser holds the one of
// its last answer, so a few cover an answer lost on the way and a second
// tab on the same session; an older one gets the full state.
constexpr size_t kKeptStates = 8;
// An ended session keeps showing "ended" to its tab for this long.
constexpr auto kEndedKeep = std::chrono::minutes(10);

// Makes a session ID of 32 hex characters from four values of the random device, each value
// written byte by byte, low byte first, as two digits. The mutex keeps concurrent create() calls
// from using the shared device at once.
std::string NewSessionId() {
  static std::mutex mutex;
  static std::random_device device;
  std::lock_guard lock(mutex);
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {  // 128 bits
    unsigned value = device();
    for (int j = 0; j < 4; ++j, value >>= 8) {
      id += kHex[(value >> 4) & 0xF];
      id += kHex[value & 0xF];
    }
  }
  return id;
}

}  // namespace

// Only the low three bits of `buttons` choose the set of answers; codes 6 and 7 accept nothing.
// For example, buttons 4 accepts vbYes or vbNo, so vbCancel (2) gives false and answer() returns
// nullopt.
bool AnswerFits(int buttons, int answer) {
  constexpr int vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5;
  switch (buttons & 7) {
    case 0:
      return answer == vbOK;
    case 1:
      return answer == vbOK || answer == vbCancel;
    case 2:
      return answer == vbAbort || answer == vbRetry || answer == vbIgnore;
    case 3:
      return answer == vbYes || answer == vbNo || answer == vbCancel;
    case 4:
      return answer == vbYes || answer == vbNo;
    case 5:
      return answer == vbRetry || answer == vbCancel;
    default:
      return false;
  }
}

// --- WebSession -----------------------------------------------------------

WebSession::WebSession(std::string id, const ScreenRegistry& screens,
                       std::filesystem::path data_dir, std::string owner, std::string terminal_name,
                       PrintSink printer)
    : id_(std::move(id)),
      owner_(std::move(owner)),
      terminal_name_(std::move(terminal_name)),
      screens_(screens),
      data_dir_(std::move(data_dir)),
      printer_(std::move(printer)),
      last_use_(Clock::now()) {
  // An initial state at version 1 with no terminal, so states_ is never empty and due() always has
  // a back() to answer from, even before the thread first publishes.
  states_.push_back(TakeSnapshot(nullptr, {.session = id_}, ++last_version_));
  // The thread starts last, once every member it reads is initialized.
  thread_ = std::thread([this] { run(); });
}

// stop() makes a waiting messageBox() throw Abandon and the event loop break, so join() returns
// after the event being applied.
WebSession::~WebSession() {
  stop();
  thread_.join();
}

void WebSession::stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  changed_.notify_all();
}

bool WebSession::ended() const {
  std::lock_guard lock(mutex_);
  return state_ended_;
}

WebSession::Clock::time_point WebSession::lastUse() const {
  std::lock_guard lock(mutex_);
  return last_use_;
}

bool WebSession::receivedEvents() const {
  std::lock_guard lock(mutex_);
  return received_ > 0;
}

std::vector<std::string> WebSession::printJobs() const {
  std::lock_guard lock(mutex_);
  return print_jobs_;
}

// An event is queued only if its seq is exactly received_ + 1. With received_ = 3 and events 3, 4,
// 6: 3 is skipped as already received, 4 is queued, and 6 is dropped because 5 is missing. Nothing
// is queued once the thread has finished. The target is received_ even when nothing new was
// queued.
uint64_t WebSession::post(std::vector<Event> events, int64_t have, StateReply reply) {
  std::unique_lock lock(mutex_);
  last_use_ = Clock::now();
  bool queued = false;
  for (Event& event : events) {
    if (finished_ || event.seq != received_ + 1) continue;
    queue_.push_back(std::move(event));
    ++received_;
    queued = true;
  }
  if (queued) changed_.notify_all();
  return await(
      lock,
      {.id = 0, .target = received_, .answered_box = 0, .have = have, .reply = std::move(reply)});
}

// An answer is taken only for the box now waiting and only once. A repeated or stale answer still
// waits for a state not showing box `box`, which a state showing a different box already
// satisfies.
std::optional<uint64_t> WebSession::answer(int box, int answer, int64_t have, StateReply reply) {
  std::unique_lock lock(mutex_);
  last_use_ = Clock::now();
  if (box_ && box_->id == box && !answer_) {
    if (!AnswerFits(box_->request.buttons, answer)) return std::nullopt;
    answer_ = answer;
    changed_.notify_all();
  }
  return await(
      lock,
      {.id = 0, .target = received_, .answered_box = box, .have = have, .reply = std::move(reply)});
}

// A call no longer in calls_ has had its reply, or is having it written, so nothing happens.
// Otherwise it is answered from the newest state, outside the lock.
void WebSession::expire(uint64_t call) {
  std::unique_lock lock(mutex_);
  auto it = std::find_if(calls_.begin(), calls_.end(), [&](Call& c) { return c.id == call; });
  if (it == calls_.end()) return;
  Due answer = due(*it);
  calls_.erase(it);
  lock.unlock();
  reply(answer);
}

// The promise is shared with the reply, which may run on the session thread after this call has
// timed out. After expire(), get() returns either the forced reply or one already on its way.
std::string WebSession::post(std::vector<Event> events, std::chrono::milliseconds wait,
                             int64_t have) {
  auto answer = std::make_shared<std::promise<std::string>>();
  std::future<std::string> state = answer->get_future();
  uint64_t call = post(std::move(events), have,
                       [answer](std::string json) { answer->set_value(std::move(json)); });
  if (state.wait_for(wait) != std::future_status::ready) expire(call);
  return state.get();
}

std::optional<std::string> WebSession::answer(int box, int answer, std::chrono::milliseconds wait,
                                              int64_t have) {
  auto given = std::make_shared<std::promise<std::string>>();
  std::future<std::string> state = given->get_future();
  std::optional<uint64_t> call = this->answer(
      box, answer, have, [given](std::string json) { given->set_value(std::move(json)); });
  if (!call) return std::nullopt;
  if (state.wait_for(wait) != std::future_status::ready) expire(*call);
  return state.get();
}

// For example, with target 5 and no box shown, a state at seq 3 waits and a state at seq 5
// answers.
bool WebSession::answers(const Call& call) const {
  // The session thread publishes when its queue has run dry or a message
  // box waits, so a state that no longer shows the box just answered and
  // shows either a box or every event applied is the one to give.
  if (finished_ || state_ended_) return true;
  if (call.answered_box && state_box_ == call.answered_box) return false;
  return state_box_ != 0 || state_seq_ >= call.target;
}

// `have` <= 0 never matches, so it gets the full state. A matching version older than the kept
// eight also gives the full state.
WebSession::Due WebSession::due(Call& call) const {
  Due answer{.reply = std::move(call.reply),
             .state = states_.back(),
             .base = nullptr,
             .received = received_};
  for (const auto& kept : states_)
    if (call.have > 0 && kept->version == call.have) answer.base = kept;
  return answer;
}

void WebSession::reply(Due& due) {
  due.reply(StateJson(*due.state, due.base.get(), due.received));
}

// The call gets its number under the lock, so expire() can find it in calls_ once it is left
// waiting.
uint64_t WebSession::await(std::unique_lock<std::mutex>& lock, Call call) {
  call.id = ++last_call_;
  const uint64_t id = call.id;
  if (!answers(call)) {
    calls_.push_back(std::move(call));
    return id;
  }
  Due answer = due(call);
  lock.unlock();
  reply(answer);
  return id;
}

// The box and seq are read under the lock, but the snapshot is taken outside it because only this
// thread touches the terminal. last_version_ is likewise used only here and in the constructor, so
// versions rise by one per state.
void WebSession::publish(const Terminal* terminal) {
  std::optional<Box> box;
  StateInfo info{.session = id_};
  {
    std::lock_guard lock(mutex_);
    box = box_;
    info.seq = applied_;
    info.ended = !terminal || terminal->ended();
  }
  if (box) {
    info.box_id = box->id;
    info.box = &box->request;
  }
  std::shared_ptr<const Snapshot> state = TakeSnapshot(terminal, info, ++last_version_);
  std::vector<Due> answered;
  {
    std::lock_guard lock(mutex_);
    states_.push_back(std::move(state));
    // Trims to kKeptStates, so a `have` older than the eighth newest state falls back to the full
    // state.
    if (states_.size() > kKeptStates) states_.pop_front();
    state_seq_ = info.seq;
    state_box_ = info.box_id;
    state_ended_ = info.ended;
    for (auto it = calls_.begin(); it != calls_.end();) {
      if (!answers(*it)) {
        ++it;
        continue;
      }
      answered.push_back(due(*it));
      it = calls_.erase(it);
    }
  }
  // Written here, on the session thread, while the HTTP threads go on.
  for (Due& answer : answered) reply(answer);
}

// The Terminal lives on this thread's stack; terminal_ points to it only while run() is inside
// this block.
void WebSession::run() {
  try {
    Terminal terminal(*this, screens_, data_dir_);
    terminal_ = &terminal;
    terminal.start();
    // Two descriptors per open database, stored atomically so heldFiles() can read it from any
    // thread.
    held_files_ = 2 * terminal.databases().openCount();
    publish(&terminal);
    while (!terminal.ended()) {
      Event event;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        event = std::move(queue_.front());
        queue_.pop_front();
      }
      apply(terminal, event);
      held_files_ = 2 * terminal.databases().openCount();
      bool idle;
      {
        std::lock_guard lock(mutex_);
        applied_ = event.seq;
        idle = queue_.empty();
      }
      // State is published only when the queue runs dry or the terminal ends, so a batch of events
      // costs one snapshot.
      if (idle || terminal.ended()) publish(&terminal);
    }
  } catch (const Abandon&) {
    // The session is being ended while a message box waited.
  } catch (...) {
    // A failure the toolkit could not show as a message box ends this
    // session only; the tab is told that the program ended.
  }
  terminal_ = nullptr;
  held_files_ = 0;
  {
    std::lock_guard lock(mutex_);
    box_.reset();
    // Events received but never applied now count as applied, so every waiting call's target is
    // met by the final state.
    applied_ = received_;
    queue_.clear();
  }
  // The final state shows the session ended; answers() then answers every call, including calls
  // made after this.
  publish(nullptr);
  std::lock_guard lock(mutex_);
  finished_ = true;
}

// Every paste runs the screen's handlers and may close the front screen or end the terminal, hence
// the checks inside the loop.
void WebSession::apply(Terminal& terminal, const Event& event) {
  // Edited texts first, as the clerk left them before this action.
  for (const auto& [name, text] : event.texts) {
    Screen* front = terminal.front();
    if (!front || terminal.ended()) return;
    auto* box = dynamic_cast<TextBox*>(front->find(name));
    if (box && box->usable() && !box->Locked && box->Text() != text) terminal.paste(*box, text);
  }
  Screen* front = terminal.front();
  if (!front || terminal.ended()) return;
  // Escape is handled before the control lookup because it needs no control.
  if (event.kind == Event::Kind::Escape) {
    terminal.escape();
    return;
  }
  // An event on a control that is gone, hidden or disabled by now is
  // dropped: a second tap on a button that hid itself does nothing.
  Control* control = event.control.empty() ? terminal.focused() : front->find(event.control);
  if (!control || !control->usable()) return;
  switch (event.kind) {
    case Event::Kind::Click:
      terminal.click(*control);
      break;
    case Event::Kind::DblClick:
      terminal.dblClick(*control);
      break;
    case Event::Kind::Focus:
      if (control->takesFocus()) terminal.focus(*control);
      break;
    case Event::Kind::Type:
      if (auto* box = dynamic_cast<TextBox*>(control)) terminal.type(*box, event.text);
      break;
    case Event::Kind::Key:
      terminal.pressKey(*control, event.code);
      break;
    case Event::Kind::Cell:
      // Rows and columns beyond the grid are dropped.
      if (auto* grid = dynamic_cast<Grid*>(control);
          grid && event.row < grid->Rows() && event.col < grid->Cols())
        terminal.cellClick(*grid, event.row, event.col);
      break;
    case Event::Kind::Escape:
      break;
  }
}

// Called on the session thread from inside a handler. Publishing the box answers calls waiting on
// events, and the thread blocks until answer() sets answer_ or the session stops.
int WebSession::messageBox(const MessageBoxRequest& request) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) throw Abandon{};
    box_ = Box{++last_box_, request};
    answer_.reset();
  }
  publish(terminal_);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || answer_.has_value(); });
  if (stopping_) throw Abandon{};
  int answer = *answer_;
  answer_.reset();
  // box_ is cleared here, but the published state keeps the box until the next publish; calls that
  // answered it wait for that publish.
  box_.reset();
  return answer;
}

DateTime WebSession::now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
  return vb::MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
}

void WebSession::print(const std::string& bytes) {
  {
    std::lock_guard lock(mutex_);
    print_jobs_.push_back(bytes);
    if (print_jobs_.size() > kKeptPrintJobs) print_jobs_.erase(print_jobs_.begin());
  }
  // The sink is called outside the lock; a PrintError it throws propagates to the screen that
  // printed.
  if (printer_) printer_(bytes);
}

// --- SessionTable ---------------------------------------------------------

SessionTable::SessionTable(const ScreenRegistry& screens, std::filesystem::path data_dir,
                           WebSession::Clock::duration idle_limit, PrintSink printer,
                           size_t max_sessions)
    : screens_(screens),
      data_dir_(std::move(data_dir)),
      idle_limit_(idle_limit),
      printer_(std::move(printer)),
      max_sessions_(max_sessions) {
  // The sweeper starts last, once the table is fully built.
  sweeper_ = std::thread([this] { sweepEveryMinute(); });
}

// The sweeper is stopped first so it cannot sweep during teardown. The map is swapped out so the
// sessions are stopped, and their threads joined when the local map is destroyed, without holding
// the lock.
SessionTable::~SessionTable() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    stop_.notify_all();
  }
  sweeper_.join();
  std::map<std::string, std::shared_ptr<WebSession>, std::less<>> sessions;
  {
    std::lock_guard lock(mutex_);
    sessions.swap(sessions_);
  }
  for (auto& [id, session] : sessions) session->stop();
}

// For example, with A (no events, made at 10:00), B (no events, made at 10:05) and C (last used
// two minutes ago), A is chosen. If every session has events and the idlest was used 30 s ago,
// end() is returned.
auto SessionTable::roomFor(WebSession::Clock::time_point now)
    -> std::map<std::string, std::shared_ptr<WebSession>, std::less<>>::iterator {
  auto eventless = sessions_.end(), idlest = sessions_.end();
  WebSession::Clock::time_point idlest_use{};
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    const WebSession& session = *it->second;
    if (!session.receivedEvents()) {
      if (eventless == sessions_.end() || session.created() < eventless->second->created())
        eventless = it;
    } else if (WebSession::Clock::time_point use = session.lastUse();
               idlest == sessions_.end() || use < idlest_use) {
      idlest = it;
      idlest_use = use;
    }
  }
  if (eventless != sessions_.end()) return eventless;
  if (idlest != sessions_.end() && now - idlest_use > kBusyTime) return idlest;
  return sessions_.end();
}

std::shared_ptr<WebSession> SessionTable::create(const std::string& owner,
                                                 const std::string& terminal_name) {
  // Ended sessions are let go outside the lock: their threads are joined.
  std::vector<std::shared_ptr<WebSession>> evicted;
  std::lock_guard lock(mutex_);
  if (!owner.empty()) {
    auto oldest = sessions_.end();
    size_t count = 0;
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
      if (it->second->owner() != owner) continue;
      ++count;
      if (oldest == sessions_.end() || it->second->lastUse() < oldest->second->lastUse())
        oldest = it;
    }
    // The fifth session of one owner ends that owner's least recently used one. An empty owner has
    // no such cap.
    if (count >= kSessionsPerTerminal) {
      evicted.push_back(std::move(oldest->second));
      sessions_.erase(oldest);
      evicted.back()->stop();
    }
  }
  if (sessions_.size() >= max_sessions_) {
    auto room = roomFor(WebSession::Clock::now());
    if (room == sessions_.end()) return nullptr;
    evicted.push_back(std::move(room->second));
    sessions_.erase(room);
    evicted.back()->stop();
  }
  std::string id = NewSessionId();
  auto session =
      std::make_shared<WebSession>(id, screens_, data_dir_, owner, terminal_name, printer_);
  sessions_.emplace(std::move(id), session);
  return session;
}

std::shared_ptr<WebSession> SessionTable::find(std::string_view id, std::string_view owner) const {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(id);
  // A session of another owner looks the same as an unknown ID, so the caller cannot tell one from
  // the other.
  if (it == sessions_.end() || it->second->owner() != owner) return nullptr;
  return it->second;
}

size_t SessionTable::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

size_t SessionTable::heldFiles() const {
  std::lock_guard lock(mutex_);
  size_t files = 0;
  for (const auto& [id, session] : sessions_) files += session->heldFiles();
  return files;
}

// With a 30-minute idle limit, an ended session idle for 11 minutes is removed, while a live one
// idle for 11 minutes stays.
size_t SessionTable::sweep(WebSession::Clock::time_point now) {
  std::vector<std::shared_ptr<WebSession>> ended;
  {
    std::lock_guard lock(mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      auto idle = now - it->second->lastUse();
      bool over = idle > idle_limit_ || (it->second->ended() && idle > kEndedKeep);
      if (over) {
        ended.push_back(std::move(it->second));
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Stopped and joined outside the lock: a handler may take a moment to end.
  for (auto& session : ended) session->stop();
  return ended.size();
}

void SessionTable::sweepEveryMinute() {
  std::unique_lock lock(mutex_);
  // wait_for returns true only when stopping_ is set. Each minute-long timeout runs a sweep, with
  // the lock released because sweep() takes it itself.
  while (!stop_.wait_for(lock, std::chrono::minutes(1), [&] { return stopping_; })) {
    lock.unlock();
    sweep(WebSession::Clock::now());
    lock.lock();
  }
}

}  // namespace gw::web
