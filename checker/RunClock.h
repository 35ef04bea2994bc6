// The clock a tool's run time is taken with: monotonic, nanoseconds from an arbitrary origin.
// Where the processor's time-stamp counter is invariant and the kernel itself keeps time by it,
// the counter is read directly (a few nanoseconds instead of a system clock call) and scaled by
// a rate measured once against the steady clock; elsewhere it is the steady clock.
#pragma once

#include <chrono>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace zyl {

class TRunClock {
 public:
  // Nanoseconds; never less than an earlier reading on the same thread.
  static int64_t Now() {
#if defined(__x86_64__) || defined(__i386__)
    const TRate& r = Rate();
    if (r.counter)
      return static_cast<int64_t>(static_cast<double>(static_cast<int64_t>(__rdtsc() - r.origin)) * r.nsPerTick) +
             r.offset;
#endif
    return SteadyNs();
  }
  static int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // Whether Now reads the counter.
  static bool ReadsCounter() { return Rate().counter; }
  // Nanoseconds per counter tick (0 without the counter).
  static double NanosecondsPerTick() { return Rate().nsPerTick; }

 private:
  struct TRate {
    bool counter = false;
    uint64_t origin = 0;  // counter at the steady clock's reading `offset`
    int64_t offset = 0;
    double nsPerTick = 0;
  };
  static const TRate& Rate() {
    static const TRate rate = Measure();
    return rate;
  }
  static TRate Measure();
};

}  // namespace zyl
