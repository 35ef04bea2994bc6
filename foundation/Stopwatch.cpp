#include "foundation/Stopwatch.h"

#include <chrono>

namespace zyl {

namespace {
using Clock = std::chrono::steady_clock;
constexpr int64_t kFrequency = static_cast<int64_t>(Clock::period::den / Clock::period::num);

// Multiplication that wraps instead of overflowing.
int64_t Mul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
}  // namespace

int64_t TimerFrequency() { return kFrequency; }

int64_t GetTimeStamp() { return static_cast<int64_t>(Clock::now().time_since_epoch().count()); }

int64_t ElapsedTimeAt(int unit, int64_t counts, int64_t frequency) {
  if (frequency <= 0) return counts;
  switch (unit) {
    case tuHours: return counts / frequency / 60 / 60;
    case tuMinutes: return counts / frequency / 60;
    case tuSeconds: return counts / frequency;
    case tuMilliseconds: return Mul(counts, 1000) / frequency;
    case tuMicroseconds: return Mul(counts, 1000000) / frequency;
    case tuNanoseconds: return Mul(Mul(counts, 10000000) / frequency, 100);
    default: return counts;
  }
}

int64_t ElapsedTime(int unit, int64_t counts) { return ElapsedTimeAt(unit, counts, kFrequency); }

int64_t ElapsedSince(int unit, int64_t stamp) { return ElapsedTime(unit, GetTimeStamp() - stamp); }

int64_t TimeBetween(int unit, int64_t later, int64_t earlier) { return ElapsedTime(unit, later - earlier); }

}  // namespace zyl
