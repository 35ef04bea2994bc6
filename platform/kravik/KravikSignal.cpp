#include "platform/kravik/KravikSignal.h"

#include <algorithm>
#include <numeric>

#include "platform/kravik/KravikInternal.h"

namespace kravik {

using detail::fail;

void robustExtrema(const float* v, int n, float hysteresis, std::vector<int>& out) {
  out.clear();
  if (n <= 0) return;
  const float h = std::max(0.0f, hysteresis);
  enum { kUnknown, kSeekMax, kSeekMin } mode = kUnknown;
  int maxPos = 0, minPos = 0;
  float maxV = v[0], minV = v[0];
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

void* _robustExtrema(ArrState state, const void* values, float hysteresis) {
  const char* routine = "_robustExtrema";
  detail::Trace trace(state, routine);
  if (!detail::checkArr(state, values, routine)) return nullptr;
  if (!isVec(values) || (arrType(values) != t::int32 && arrType(values) != t::Float))
    return fail(state, "%s: expected an int32 or float vector", routine);
  const int n = vecLen(values);
  std::vector<float> f(static_cast<size_t>(n));
  if (arrType(values) == t::int32)
    std::copy(vecData<int32_t>(values), vecData<int32_t>(values) + n, f.begin());
  else
    std::copy(vecData<float>(values), vecData<float>(values) + n, f.begin());
  std::vector<int> e;
  robustExtrema(f.data(), n, hysteresis, e);
  void* out = _newVecAlign(state, t::int32, static_cast<int>(e.size()), static_cast<int>(e.size()), 0);
  if (out && !e.empty()) std::copy(e.begin(), e.end(), vecData<int32_t>(out));
  return out;
}

void* _indSortVecRev(ArrState state, const void* values) {
  const char* routine = "_indSortVecRev";
  if (!detail::checkVec(state, values, t::Float, routine)) return nullptr;
  const int n = vecLen(values);
  const float* v = vecData<float>(values);
  void* out = _newVecAlign(state, t::int32, n, n, 0);
  if (!out) return nullptr;
  int32_t* idx = vecData<int32_t>(out);
  std::iota(idx, idx + n, 0);
  std::stable_sort(idx, idx + n, [v](int32_t a, int32_t b) { return v[a] > v[b]; });
  return out;
}

}  // namespace kravik
