/*
 * Start stamps lie in a fixed array indexed by a depth counter, both plain globals. A push fills
 * the next slot; a pop steps back to it and prints the milliseconds passed, so pushes and pops
 * must pair up.
 */
#include "foundation/StopwatchStack.h"

#include <chrono>
#include <string>

#include "foundation/DebugPrint.h"

namespace zyl {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMaxEntries = 10;
constexpr double kMsPerTick = 1000.0 * Clock::period::num / Clock::period::den;

struct Entry {
  std::string name;
  Clock::rep stamp = 0;
};
Entry gEntries[kMaxEntries];
int gDepth = 0;

}  // namespace

void TimerPush(const char* name) {
  if (gDepth < kMaxEntries) {
    gEntries[gDepth].name = name ? name : "";
    gEntries[gDepth].stamp = Clock::now().time_since_epoch().count();
  }
  // Counted even without a free slot, so that pop 11 is matched to push 11.
  ++gDepth;
}

void TimerPop() {
  // Read first, so that building and printing the prefix is not timed.
  const Clock::rep now = Clock::now().time_since_epoch().count();
  if (gDepth == 0) return;
  --gDepth;
  if (gDepth >= kMaxEntries) return;
  if (gDepth >= 2) {
    std::string prefix;
    for (int i = 0; i < gDepth; ++i) prefix += gEntries[i].name + "-";
    CallConsoleSink(prefix.c_str());
  }
  const Entry& e = gEntries[gDepth];
  DebugPrintFmt("%s : %10.2f ms", e.name.c_str(), static_cast<double>(now - e.stamp) * kMsPerTick);
}

int TimerDepth() { return gDepth; }

}  // namespace zyl
