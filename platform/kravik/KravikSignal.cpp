/*
 * Reduces a sampled signal to its alternating significant maxima and minima and tells the two
 * kinds apart. robustExtrema walks the samples once as a small state machine and puts the kind
 * into the sign of the position. Since 0 carries no sign, isExtremumMaximum settles that case from
 * the entry that follows.
 */
#include "platform/kravik/KravikSignal.h"

#include <algorithm>

namespace kravik {

void robustExtrema(const float* v, int n, float hysteresis, std::vector<int>& out) {
  out.clear();
  if (n <= 0) return;
  const float h = std::max(0.0f, hysteresis);
  enum { kUnknown, kSeekMax, kSeekMin } mode = kUnknown;
  int maxPos = 0, minPos = 0;
  float maxV = v[0], minV = v[0];
  // For the samples 1, 5, 2, 6 and h = 2 the answer is 0, 1, −2, 3: 5 exceeds 1 + 2, 2 is below 5
  // − 2, 6 exceeds 2 + 2, and 3 is pending at the end.
  for (int i = 1; i < n; ++i) {
    const float x = v[i];
    switch (mode) {
      case kUnknown:
        if (x > maxV) maxV = x, maxPos = i;
        if (x <= minV) minV = x, minPos = i;
        if (x > minV + h && minPos < i) {
          // risen from the lowest so far: that was a minimum
          out.push_back(-minPos);
          mode = kSeekMax, maxV = x, maxPos = i;
        } else if (x < maxV - h && maxPos < i) {
          out.push_back(maxPos);
          mode = kSeekMin, minV = x, minPos = i;
        }
        break;
      case kSeekMax:
        if (x > maxV) {
          maxV = x, maxPos = i;
        } else if (x < maxV - h) {
          out.push_back(maxPos);
          mode = kSeekMin, minV = x, minPos = i;
        }
        break;
      case kSeekMin:
        if (x < minV) {
          minV = x, minPos = i;
        } else if (x > minV + h) {
          out.push_back(-minPos);
          mode = kSeekMax, maxV = x, maxPos = i;
        }
        break;
    }
  }
  if (mode == kSeekMax) out.push_back(maxPos);
  if (mode == kSeekMin) out.push_back(-minPos);
}

bool isExtremumMaximum(const std::vector<int>& e, size_t j) {
  if (j >= e.size()) return false;
  if (e[j] != 0) return e[j] > 0;
  // position 0: the entry after it tells
  return j + 1 < e.size() && e[j + 1] < 0;
}

}  // namespace kravik
