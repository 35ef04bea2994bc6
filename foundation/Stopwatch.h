// A stopwatch on the steady high-resolution clock: time stamps are counter values, their
// differences convert to whole hours, minutes, seconds, milli-, micro- or nanoseconds.
#pragma once

#include <cstdint>

namespace zyl {

// Time units of the conversions; any other value means raw counts.
enum TTimeUnit : int { tuHours = 0, tuMinutes, tuSeconds, tuMilliseconds, tuMicroseconds, tuNanoseconds };

// Counts per second of the counter.
int64_t TimerFrequency();
// The current counter value.
int64_t GetTimeStamp();
// `counts` in `unit`, truncated; overflows silently beyond the 64-bit range.  Nanoseconds
// have a resolution of 100.
int64_t ElapsedTime(int unit, int64_t counts);
// Since `stamp` until now.
int64_t ElapsedSince(int unit, int64_t stamp);
int64_t TimeBetween(int unit, int64_t later, int64_t earlier);

// For tests: the conversion with a given frequency.
int64_t ElapsedTimeAt(int unit, int64_t counts, int64_t frequency);

}  // namespace zyl
