// Extrema of sampled signals (histograms, profiles).
#pragma once

#include <cstddef>
#include <vector>

namespace kravik {

// The alternating extrema of the signal whose swings exceed the hysteresis: a maximum at
// position p is written p, a minimum −p.  A maximum counts once the signal has fallen more
// than `hysteresis` below it (a minimum once it has risen more than that above it); the first
// extremum is whichever is confirmed first, and the extremum pending at the end is written too.
// Of equal values a maximum takes the first position; a minimum before a rise the last one,
// after a fall the first one.  A position 0 followed by a negative entry is a maximum, followed
// by a positive one (or alone, on a falling signal) a minimum.  A flat signal has none.
void robustExtrema(const float* values, int n, float hysteresis, std::vector<int>& out);
// Whether entry j of robustExtrema's answer is a maximum.
bool isExtremumMaximum(const std::vector<int>& extrema, size_t j);

}  // namespace kravik
