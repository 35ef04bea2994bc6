// A one-shot timer on a thread of its own: Arm calls the callback once after the delay
// unless Kill or another Arm comes first.  The callback receives the arming's ticket, so
// its receiver can tell a stale expiry from the current one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace zyl {

class TGrabTimer {
 public:
  using Callback = std::function<void(uint64_t ticket)>;

  explicit TGrabTimer(Callback callback);
  // Joins the thread; must not be called from the callback.
  ~TGrabTimer();
  TGrabTimer(const TGrabTimer&) = delete;
  TGrabTimer& operator=(const TGrabTimer&) = delete;

  // Answers the new ticket (never 0).
  uint64_t Arm(std::chrono::milliseconds delay);
  // Cancels a pending expiry; a callback already running is not waited for.
  void Kill();

 private:
  void Run();

  Callback callback_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  uint64_t ticket_ = 0;  // of the pending arming, 0 = none
  uint64_t lastTicket_ = 0;
  std::chrono::steady_clock::time_point due_;
  bool stop_ = false;
};

}  // namespace zyl
