// Named periodic timers for scripts.  A timer ticks on the main thread (through
// PostToMainThread); a tick that falls due while the previous one is still queued is
// dropped, as window-message timers coalesce.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zyl {

class TZylPythonModule;

class TXTimer {
 public:
  // Created enabled with an interval of 1000 ms.
  TXTimer(std::string timerName, std::function<void(TXTimer&)> onTimer);
  ~TXTimer();
  TXTimer(const TXTimer&) = delete;
  TXTimer& operator=(const TXTimer&) = delete;

  const std::string& TimerName() const { return timerName_; }
  int Count = 0;
  int Tag = 0;
  // 0 stops the ticks; another value restarts the timer with it.
  int Interval() const;
  void SetInterval(int ms);
  bool Enabled() const;
  void SetEnabled(bool on);
  // Called at each tick; it may free this timer (then the timer is not used after that).
  std::function<void(TXTimer&)> OnTimer;

  struct State;

 private:
  std::string timerName_;
  std::shared_ptr<State> state_;
};

class TTimerList {
 public:
  using TTimerEvent = std::function<void(TXTimer& timer)>;
  TTimerList(bool allowDuplicates, TTimerEvent onTimer);
  ~TTimerList();

  std::string Name;
  bool AllowDuplicates = false;
  TTimerEvent OnTimer;

  // The first timer whose name equals `name` without regard to case, or null.
  TXTimer* FindTimer(const std::string& name) const;
  // Null when duplicates are refused and the name exists; else a new ticking timer.
  TXTimer* AddTimer(const std::string& name);
  // Frees the timer FindTimer finds; true when there was one.
  bool KillTimer(const std::string& name);
  int Count() const { return static_cast<int>(timers_.size()); }
  TXTimer* At(int i) const { return timers_[static_cast<size_t>(i)].get(); }

 private:
  std::vector<std::unique_ptr<TXTimer>> timers_;
};

// Registers the script types "TimerList" and "Timer" (factories GetTimerList, GetTimer) in
// the module; the module's OnGetObject answers the TTimerList* for both.
void RegisterTimerTypes(TZylPythonModule& module);

}  // namespace zyl
