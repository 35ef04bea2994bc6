#include "checker/RunClock.h"

#include <fstream>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace zyl {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The counter runs at one rate in every power state and on every core.
bool InvariantCounter() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0x80000000u, &a, &b, &c, &d) || a < 0x80000007u) return false;
  __get_cpuid(0x80000007u, &a, &b, &c, &d);
  return (d & (1u << 8)) != 0;
}

// The kernel keeps its own time by the counter only when it found it synchronised and stable.
bool KernelKeepsTimeByCounter() {
  std::ifstream in("/sys/devices/system/clocksource/clocksource0/current_clocksource");
  std::string source;
  return in && (in >> source) && source == "tsc";
}

// A steady clock reading and the counter at that moment (the middle of two counter reads
// close around it); false when the reads were interrupted.
bool Pair(int64_t& ns, uint64_t& ticks) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const uint64_t a = __rdtsc();
    const int64_t s = TRunClock::SteadyNs();
    const uint64_t b = __rdtsc();
    if (b > a && b - a < 20000) {
      ns = s;
      ticks = a + (b - a) / 2;
      return true;
    }
  }
  return false;
}
#endif

}  // namespace

TRunClock::TRate TRunClock::Measure() {
  TRate r;
#if defined(__x86_64__) || defined(__i386__)
  if (!InvariantCounter() || !KernelKeepsTimeByCounter()) return r;
  int64_t s0 = 0, s1 = 0;
  uint64_t t0 = 0, t1 = 0;
  if (!Pair(s0, t0)) return r;
  // 2 ms between the pairs: the rate is then good to a few parts in 100,000.
  while (SteadyNs() - s0 < 2000000) {
  }
  if (!Pair(s1, t1) || t1 <= t0) return r;
  const double nsPerTick = static_cast<double>(s1 - s0) / static_cast<double>(t1 - t0);
  if (!(nsPerTick > 0.01 && nsPerTick < 100)) return r;  // not a counter of 10 MHz … 100 GHz
  r.counter = true;
  r.origin = t1;
  r.offset = s1;
  r.nsPerTick = nsPerTick;
#endif
  return r;
}

}  // namespace zyl
