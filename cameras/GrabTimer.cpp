/*
 * A worker thread, started by the first Arm, sleeps until the pending arming falls due, then runs
 * the callback with that arming's ticket and with the mutex released. Arm, Kill and the destructor
 * change the shared state under the mutex and wake the thread to look at it again.
 */
#include "cameras/GrabTimer.h"

#include <exception>

#include "cameras/GrabDriver.h"

namespace zyl {

TGrabTimer::TGrabTimer(Callback callback) : callback_(std::move(callback)) {}

TGrabTimer::~TGrabTimer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    ticket_ = 0;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

uint64_t TGrabTimer::Arm(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  ticket_ = ++lastTicket_;
  due_ = std::chrono::steady_clock::now() + delay;
  if (!thread_.joinable()) thread_ = std::thread(&TGrabTimer::Run, this);
  wake_.notify_all();
  return ticket_;
}

void TGrabTimer::Kill() {
  std::lock_guard lock(mutex_);
  ticket_ = 0;
  wake_.notify_all();
}

void TGrabTimer::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (ticket_ == 0) {
      wake_.wait(lock);
      continue;
    }
    if (std::chrono::steady_clock::now() < due_) {
      wake_.wait_until(lock, due_);
      continue;
    }
    uint64_t t = ticket_;
    // Cleared before the unlock, so that an Arm made while the callback runs keeps its new ticket.
    ticket_ = 0;
    lock.unlock();
    // Nothing may end the timer's thread: a failing handler is reported.
    try {
      callback_(t);
    } catch (const std::exception& e) {
      ReportDriverThreadError("time-out", e.what());
    } catch (...) {
      ReportDriverThreadError("time-out", "unknown exception");
    }
    lock.lock();
  }
}

}  // namespace zyl
