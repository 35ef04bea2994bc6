/*
 * Runs named periodic timers: one background thread watches the due times and posts ticks, and
 * handlers run on the main thread. Each timer shares a State record with that thread, guarded by
 * the scheduler's mutex. A queued tick holds only a weak pointer to the record, so a timer can be
 * freed while its tick waits. TTimerList owns the timers and finds them by name.
 */
#include "scripting/ScriptTimers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/AsciiCase.h"
#include "foundation/MainThread.h"

namespace zyl {

using Clock = std::chrono::steady_clock;

struct TXTimer::State {
  TXTimer* timer = nullptr;  // guarded by the scheduler's lock
  int interval = 1000;
  bool enabled = true;
  bool pending = false;  // a tick is queued on the main thread
  Clock::time_point due;
};

namespace {

// One thread that watches every timer's due time and posts ticks to the main thread.
class Scheduler {
 public:
  static Scheduler& Get() {
    // Never deleted, so the detached thread cannot find its mutex or list destroyed at process
    // exit.
    static Scheduler* s = new Scheduler();  // lives for the process
    return *s;
  }

  std::mutex mu;

  void Add(const std::shared_ptr<TXTimer::State>& s) {
    std::lock_guard<std::mutex> lock(mu);
    states_.push_back(s);
    cv_.notify_all();
  }

  void Remove(const std::shared_ptr<TXTimer::State>& s) {
    std::lock_guard<std::mutex> lock(mu);
    // Clearing the pointer under the lock makes a tick that still reaches this State do nothing.
    s->timer = nullptr;
    for (auto it = states_.begin(); it != states_.end(); ++it)
      if (*it == s) {
        states_.erase(it);
        break;
      }
  }

  // Call with mu held. Add and Remove lock it themselves, so calling those under the lock would
  // deadlock.
  void Restart(TXTimer::State& s) {
    s.due = Clock::now() + std::chrono::milliseconds(s.interval);
    cv_.notify_all();
  }

 private:
  Scheduler() : thread_([this] { Loop(); }) { thread_.detach(); }

  void Loop() {
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
      Clock::time_point next = Clock::now() + std::chrono::seconds(1);
      Clock::time_point now = Clock::now();
      for (auto& s : states_) {
        if (!s->enabled || s->interval <= 0) continue;
        if (s->due <= now) {
          if (!s->pending) {
            s->pending = true;
            std::weak_ptr<TXTimer::State> weak = s;
            // Tick locks mu, which is held here, so it must run later and not inside this call.
            PostToMainThread([weak] { Tick(weak); });
          }
          // Counts from now, so missed time is not made up: a 100 ms timer due at 1000 but seen at
          // 1030 is next due at 1130.
          s->due = now + std::chrono::milliseconds(s->interval);
        }
        if (s->due < next) next = s->due;
      }
      // Waiting releases mu. Add and Restart wake the thread early so that it works out the
      // nearest due time again.
      cv_.wait_until(lock, next);
    }
  }

  static void Tick(const std::weak_ptr<TXTimer::State>& weak) {
    auto s = weak.lock();
    if (!s) return;
    TXTimer* t = nullptr;
    {
      std::lock_guard<std::mutex> lock(Get().mu);
      // Cleared even if the timer was disabled meanwhile, or no later tick could be posted.
      s->pending = false;
      if (s->timer && s->enabled && s->interval > 0) t = s->timer;
    }
    // Timers are made and freed on the main thread, so t is valid at the call; the handler
    // is called through a copy, as it may free its own timer.
    if (!t || !t->OnTimer) return;
    // The lock is already released, so the handler may call SetInterval or kill timers without
    // deadlock.
    std::function<void(TXTimer&)> handler = t->OnTimer;
    handler(*t);
  }

  std::vector<std::shared_ptr<TXTimer::State>> states_;
  std::condition_variable cv_;
  // Must stay the last member: the thread starts during construction and uses the mutex, list and
  // condition variable declared before it.
  std::thread thread_;
};

}  // namespace

TXTimer::TXTimer(std::string timerName, std::function<void(TXTimer&)> onTimer)
    : OnTimer(std::move(onTimer)), timerName_(std::move(timerName)), state_(std::make_shared<State>()) {
  Scheduler& sch = Scheduler::Get();
  {
    // This scope ends before Add, which takes the same lock.
    std::lock_guard<std::mutex> lock(sch.mu);
    state_->timer = this;
    state_->due = Clock::now() + std::chrono::milliseconds(state_->interval);
  }
  sch.Add(state_);
}

TXTimer::~TXTimer() { Scheduler::Get().Remove(state_); }

int TXTimer::Interval() const {
  std::lock_guard<std::mutex> lock(Scheduler::Get().mu);
  return state_->interval;
}

void TXTimer::SetInterval(int ms) {
  Scheduler& sch = Scheduler::Get();
  std::lock_guard<std::mutex> lock(sch.mu);
  state_->interval = ms;
  // Restarts the period but does not enable a disabled timer. Zero or a negative interval makes
  // the loop skip it.
  sch.Restart(*state_);
}

bool TXTimer::Enabled() const {
  std::lock_guard<std::mutex> lock(Scheduler::Get().mu);
  return state_->enabled;
}

void TXTimer::SetEnabled(bool on) {
  Scheduler& sch = Scheduler::Get();
  std::lock_guard<std::mutex> lock(sch.mu);
  // Enabling an already enabled timer does not restart its period.
  if (state_->enabled == on) return;
  state_->enabled = on;
  if (on) sch.Restart(*state_);
}

TTimerList::TTimerList(bool allowDuplicates, TTimerEvent onTimer)
    : AllowDuplicates(allowDuplicates), OnTimer(std::move(onTimer)) {}

TTimerList::~TTimerList() = default;

TXTimer* TTimerList::FindTimer(const std::string& name) const {
  for (auto& t : timers_)
    if (SameText(t->TimerName(), name)) return t.get();
  return nullptr;
}

TXTimer* TTimerList::AddTimer(const std::string& name) {
  if (!AllowDuplicates && FindTimer(name)) return nullptr;
  // Each timer gets its own copy, so changing OnTimer later affects only timers added afterwards.
  TTimerEvent handler = OnTimer;
  timers_.push_back(std::make_unique<TXTimer>(name, [handler](TXTimer& t) {
    if (handler) handler(t);
  }));
  return timers_.back().get();
}

bool TTimerList::KillTimer(const std::string& name) {
  TXTimer* t = FindTimer(name);
  if (!t) return false;
  for (auto it = timers_.begin(); it != timers_.end(); ++it)
    if (it->get() == t) {
      // Destroys the timer, whose destructor takes it off the scheduler. Among duplicates only the
      // first goes.
      timers_.erase(it);
      return true;
    }
  return false;
}

}  // namespace zyl
