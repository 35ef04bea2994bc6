#include "platform/kravik/KravikEdges.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/kravik/KravikInternal.h"

namespace kravik {

using detail::fail;

namespace {

// Read access to a "uint8" or "float" image matrix.
struct Image {
  const void* m = nullptr;
  bool isFloat = false;
  int rows = 0, cols = 0;

  float at(int r, int c) const {
    return isFloat ? matrRow<float>(m, r)[c] : static_cast<float>(matrRow<uint8_t>(m, r)[c]);
  }
  bool inside(float x, float y) const {
    return x >= 0.0f && y >= 0.0f && x <= static_cast<float>(rows - 1) && y <= static_cast<float>(cols - 1);
  }
  // Bilinear value at (x row, y column), clamped into the image.
  float sample(float x, float y) const {
    if (!(x > 0.0f)) x = 0.0f;
    if (!(y > 0.0f)) y = 0.0f;
    x = std::min(x, static_cast<float>(rows - 1));
    y = std::min(y, static_cast<float>(cols - 1));
    const int r0 = static_cast<int>(x), c0 = static_cast<int>(y);
    const int r1 = std::min(r0 + 1, rows - 1), c1 = std::min(c0 + 1, cols - 1);
    const float fr = x - static_cast<float>(r0), fc = y - static_cast<float>(c0);
    const float top = at(r0, c0) + (at(r0, c1) - at(r0, c0)) * fc;
    const float bottom = at(r1, c0) + (at(r1, c1) - at(r1, c0)) * fc;
    return top + (bottom - top) * fr;
  }
};

bool openImage(ArrState state, const void* image, const char* routine, Image& out) {
  if (!isMatr(image) || (arrType(image) != t::uint8 && arrType(image) != t::Float)) {
    fail(state, "%s: the image is no \"uint8\" or \"float\" matrix", routine);
    return false;
  }
  out.m = image;
  out.isFloat = arrType(image) == t::Float;
  out.rows = arrRows(image);
  out.cols = arrCols(image);
  if (out.rows < 1 || out.cols < 1) {
    fail(state, "%s: empty image", routine);
    return false;
  }
  return true;
}

// Count of positions first, first + step, … not past last (with a little slack for rounding);
// −1 when that is more than any profile may hold.
constexpr double kMaxPositions = 1 << 24;
int positionCount(float first, float last, float step) {
  if (!(step > 0.0f) || !(last >= first)) return 0;
  const double n = std::floor((static_cast<double>(last) - first) / step + 1e-4) + 1;
  return n > kMaxPositions || !std::isfinite(n) ? -1 : static_cast<int>(n);
}

bool profileOf(ArrState state, const void* profile, const char* routine, const float*& data, int& n) {
  if (!isVec(profile) || arrType(profile) != t::Float) {
    fail(state, "%s: the profile is no \"float\" vector", routine);
    return false;
  }
  data = vecData<float>(profile);
  n = vecLen(profile);
  return true;
}

void* floatVec(ArrState state, const std::vector<float>& v) {
  void* out = _newVecAlign(state, t::Float, static_cast<int>(v.size()), static_cast<int>(v.size()), 0);
  if (out && !v.empty()) std::copy(v.begin(), v.end(), vecData<float>(out));
  return out;
}

void* pointVec(ArrState state, const std::vector<XYf>& v) {
  void* out = _newVecAlign(state, t::XYf, static_cast<int>(v.size()), static_cast<int>(v.size()), 0);
  if (out && !v.empty()) std::copy(v.begin(), v.end(), vecData<XYf>(out));
  return out;
}

// Smoothing and differentiation in double; cyclic wraps, else only whole windows.
std::vector<double> smoothDiff(const float* in, int n, int base, int count, int diff, bool cyclic) {
  std::vector<double> s(in, in + n), next;
  for (int k = 0; k < count && base > 1; ++k) {
    const int m = cyclic ? n : static_cast<int>(s.size()) - base + 1;
    next.assign(static_cast<size_t>(std::max(m, 0)), 0.0);
    const int len = static_cast<int>(s.size());
    double sum = 0;
    for (int j = 0; j < base; ++j) sum += s[static_cast<size_t>(j % len)];
    for (int i = 0; i < m; ++i) {
      next[static_cast<size_t>(i)] = sum / base;
      sum += s[static_cast<size_t>((i + base) % len)] - s[static_cast<size_t>(i)];
    }
    s.swap(next);
  }
  if (diff > 0) {
    const int len = static_cast<int>(s.size());
    const int m = cyclic ? len : len - diff;
    next.assign(static_cast<size_t>(std::max(m, 0)), 0.0);
    for (int i = 0; i < m; ++i)
      next[static_cast<size_t>(i)] = s[static_cast<size_t>((i + diff) % len)] - s[static_cast<size_t>(i)];
    s.swap(next);
  }
  return s;
}

void* smooDiff(ArrState state, const void* profile, int base, int count, int diff, float* offset, float* gain,
               bool cyclic, const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  const float* in;
  int n;
  if (!profileOf(state, profile, routine, in, n)) return nullptr;
  if (base < 1 || count < 0 || diff < 0)
    return fail(state, "%s: bad filter (base %d, count %d, differentiation %d)", routine, base, count, diff);
  if (cyclic ? n < 1 : n < minTraceLength(base, count, diff))
    return fail(state, "%s: profile of %d samples is shorter than the filter needs (%d)", routine, n,
                minTraceLength(base, count, diff));
  std::vector<double> s = smoothDiff(in, n, base, count, diff, cyclic);
  if (offset) *offset = 0.5f * static_cast<float>(count * (base - 1) + diff);
  if (gain) *gain = diff > 0 ? static_cast<float>(diff) : 1.0f;
  void* out = _newVecAlign(state, t::Float, static_cast<int>(s.size()), static_cast<int>(s.size()), 0);
  if (!out) return nullptr;
  for (size_t i = 0; i < s.size(); ++i) vecData<float>(out)[i] = static_cast<float>(s[i]);
  return out;
}

void* normalize(ArrState state, const void* profile, int width, int selector, bool cyclic, const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  const float* in;
  int n;
  if (!profileOf(state, profile, routine, in, n)) return nullptr;
  if (width < 1 || (selector != 0 && selector != 1))
    return fail(state, "%s: bad width %d or selector %d", routine, width, selector);
  std::vector<float> out(static_cast<size_t>(n));
  const int half = width / 2;
  for (int i = 0; i < n; ++i) {
    double sum = 0, sq = 0;
    int used = 0;
    for (int j = i - half; j < i - half + width; ++j) {
      int k = j;
      if (cyclic) k = ((j % n) + n) % n;
      else if (j < 0 || j >= n) continue;
      sum += in[k];
      sq += static_cast<double>(in[k]) * in[k];
      ++used;
    }
    const double mean = sum / used;
    double v = in[i] - mean;
    if (selector == 1) {
      const double sd = std::sqrt(std::max(0.0, sq / used - mean * mean));
      v = sd > 1e-12 ? v / sd : 0.0;
    }
    out[static_cast<size_t>(i)] = static_cast<float>(v);
  }
  return floatVec(state, out);
}

// Vertex of the parabola through (−1, a), (0, b), (1, c): offset in [−0.5, 0.5] and value.
void parabola(float a, float b, float c, float& dx, float& v) {
  const float den = a - 2.0f * b + c;
  dx = den != 0.0f ? 0.5f * (a - c) / den : 0.0f;
  dx = std::clamp(dx, -0.5f, 0.5f);
  v = b - 0.25f * (a - c) * dx;
}

// Local peaks of magnitude in [threshold, maximum]; plateaus give one peak at their middle.
std::vector<XYf> peaks(const float* p, int n, float threshold, float maximum, bool cyclic) {
  std::vector<XYf> out;
  if (n < 3 && !cyclic) return out;
  auto at = [&](int i) { return cyclic ? p[((i % n) + n) % n] : p[i]; };
  const int first = cyclic ? 0 : 1, last = cyclic ? n : n - 1;
  for (int i = first; i < last; ++i) {
    const float v = at(i);
    const float sign = v >= 0 ? 1.0f : -1.0f;
    const float mag = sign * v;
    if (mag < threshold || mag <= 0.0f) continue;
    if (!(sign * at(i - 1) < mag)) continue;  // strictly rising into the peak
    int j = i;  // end of a plateau
    while (j + 1 < (cyclic ? i + n : n) && sign * at(j + 1) == mag) ++j;
    if (!cyclic && j + 1 >= n) continue;
    if (!(sign * at(j + 1) < mag)) continue;
    float pos, val;
    if (j == i) {
      float dx;
      parabola(at(i - 1), v, at(i + 1), dx, val);
      pos = static_cast<float>(i) + dx;
    } else {
      pos = 0.5f * static_cast<float>(i + j);
      val = v;
    }
    if (std::fabs(val) > maximum) continue;
    if (cyclic) pos = std::fmod(pos + static_cast<float>(n), static_cast<float>(n));
    out.push_back(XYf{pos, val});
    i = j;
  }
  if (cyclic) std::sort(out.begin(), out.end(), [](const XYf& a, const XYf& b) { return a.x < b.x; });
  return out;
}

std::vector<XYf> crossings(const float* p, int n, float threshold, bool cyclic) {
  std::vector<XYf> out;
  const float th = std::fabs(threshold);
  const int m = cyclic ? n : n - 1;
  for (int i = 0; i < m; ++i) {
    const float a = p[i], b = p[(i + 1) % n];
    for (float level : {th, -th}) {
      const bool up = a < level && b >= level, down = a >= level && b < level;
      if (!up && !down) continue;
      float pos = static_cast<float>(i) + (level - a) / (b - a);
      if (cyclic && pos >= static_cast<float>(n)) pos -= static_cast<float>(n);
      out.push_back(XYf{pos, up ? th : -th});
    }
  }
  std::sort(out.begin(), out.end(), [](const XYf& a, const XYf& b) { return a.x < b.x; });
  return out;
}

void* peakRoutine(ArrState state, const void* profile, float threshold, float maximum, bool cyclic,
                  const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  const float* in;
  int n;
  if (!profileOf(state, profile, routine, in, n)) return nullptr;
  return pointVec(state, peaks(in, n, std::fabs(threshold), maximum, cyclic));
}

void* thresholdRoutine(ArrState state, const void* profile, float threshold, bool cyclic, const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  const float* in;
  int n;
  if (!profileOf(state, profile, routine, in, n)) return nullptr;
  return pointVec(state, crossings(in, n, threshold, cyclic));
}

// The samples of one trace line, averaged across `width`, clipped to the image.
bool wideProfile(const Image& img, const Lin2f& line, float t0, float t1, float step, float width,
                 std::vector<float>& out, float& first) {
  const double len = std::hypot(line.d.x, line.d.y);
  if (len <= 0) return false;
  const float nx = static_cast<float>(-line.d.y / len), ny = static_cast<float>(line.d.x / len);
  const int across = width > 1.0f ? static_cast<int>(std::lround(width)) : 1;
  const int n = positionCount(t0, t1, step);
  out.clear();
  if (n < 0) return false;
  // A "uint8" image sampled one pixel wide by a trace line that lies wholly inside: no clamps.
  if (across == 1 && !img.isFloat && n > 0) {
    const float tl = t0 + static_cast<float>(n - 1) * step;
    if (img.inside(line.p.x + t0 * line.d.x, line.p.y + t0 * line.d.y) &&
        img.inside(line.p.x + tl * line.d.x, line.p.y + tl * line.d.y)) {
      out.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        const float t = t0 + static_cast<float>(i) * step;
        const float x = line.p.x + t * line.d.x, y = line.p.y + t * line.d.y;
        const int r0 = static_cast<int>(x), c0 = static_cast<int>(y);
        const int r1 = r0 + 1 < img.rows ? r0 + 1 : r0, c1 = c0 + 1 < img.cols ? 1 : 0;
        const float fr = x - static_cast<float>(r0), fc = y - static_cast<float>(c0);
        const uint8_t* a = matrRow<uint8_t>(img.m, r0) + c0;
        const uint8_t* b = matrRow<uint8_t>(img.m, r1) + c0;
        const float top = a[0] + (static_cast<float>(a[c1]) - a[0]) * fc;
        const float bottom = b[0] + (static_cast<float>(b[c1]) - b[0]) * fc;
        out[static_cast<size_t>(i)] = top + (bottom - top) * fr;
      }
      first = t0;
      return true;
    }
  }
  bool started = false;
  for (int i = 0; i < n; ++i) {
    const float t = t0 + static_cast<float>(i) * step;
    const float cx = line.p.x + t * line.d.x, cy = line.p.y + t * line.d.y;
    const float h = 0.5f * static_cast<float>(across - 1);
    const bool in = img.inside(cx - h * nx, cy - h * ny) && img.inside(cx + h * nx, cy + h * ny);
    if (!in) {
      if (started) break;  // the clipped run ends at the border
      continue;
    }
    if (!started) first = t;
    started = true;
    double sum = 0;
    for (int k = 0; k < across; ++k) {
      const float o = static_cast<float>(k) - h;
      sum += img.sample(cx + o * nx, cy + o * ny);
    }
    out.push_back(static_cast<float>(sum / across));
  }
  return started;
}

bool scalarArg(const void* v, float& out) {
  if (!isVec(v) || vecLen(v) < 1) return false;
  if (arrType(v) == t::Float) out = vecData<float>(v)[0];
  else if (arrType(v) == t::Double) out = static_cast<float>(vecData<double>(v)[0]);
  else if (arrType(v) == t::Int || arrType(v) == t::int32) out = static_cast<float>(vecData<int32_t>(v)[0]);
  else return false;
  return true;
}

}  // namespace

void* _traceLineComb(ArrState state, XYf p, XYf d, float first, float last, float step) {
  detail::Trace trace(state, "_traceLineComb");
  if (!detail::checkState(state)) return nullptr;
  if (!(step > 0.0f)) return fail(state, "_traceLineComb: step %g is not positive", static_cast<double>(step));
  const int n = positionCount(first, last, step);
  if (n < 0) return fail(state, "_traceLineComb: too many positions");
  void* v = _newVecAlign(state, t::Lin2f, n, n, 0);
  if (!v) return nullptr;
  for (int i = 0; i < n; ++i) {
    const float t = first + static_cast<float>(i) * step;
    vecData<Lin2f>(v)[i] = Lin2f{XYf{p.x + t * d.x, p.y + t * d.y}, XYf{-d.y, d.x}};
  }
  return v;
}

void* _bilInterpolateLin2f(ArrState state, const void* image, const Lin2f& line, float t0, float t1, float step) {
  detail::Trace trace(state, "_bilInterpolateLin2f");
  if (!detail::checkState(state)) return nullptr;
  Image img;
  if (!openImage(state, image, "_bilInterpolateLin2f", img)) return nullptr;
  if (!(step > 0.0f)) return fail(state, "_bilInterpolateLin2f: step is not positive");
  const int n = positionCount(t0, t1, step);
  if (n < 0) return fail(state, "_bilInterpolateLin2f: too many samples");
  void* v = _newVecAlign(state, t::Float, n, n, 0);
  if (!v) return nullptr;
  for (int i = 0; i < n; ++i) {
    const float t = t0 + static_cast<float>(i) * step;
    vecData<float>(v)[i] = img.sample(line.p.x + t * line.d.x, line.p.y + t * line.d.y);
  }
  return v;
}

void* _bilInterpolateClipWideLin2f(ArrState state, const void* image, const Lin2f& line, float t0, float t1,
                                   float step, float width, float* first) {
  detail::Trace trace(state, "_bilInterpolateClipWideLin2f");
  if (!detail::checkState(state)) return nullptr;
  Image img;
  if (!openImage(state, image, "_bilInterpolateClipWideLin2f", img)) return nullptr;
  if (!(step > 0.0f)) return fail(state, "_bilInterpolateClipWideLin2f: step is not positive");
  std::vector<float> prof;
  float f = t0;
  if (!wideProfile(img, line, t0, t1, step, width, prof, f))
    return fail(state, "_bilInterpolateClipWideLin2f: the trace line lies outside the image");
  if (first) *first = f;
  return floatVec(state, prof);
}

void* _bilInterpolate(ArrState state, const void* image, const void* points) {
  detail::Trace trace(state, "_bilInterpolate");
  if (!detail::checkState(state)) return nullptr;
  Image img;
  if (!openImage(state, image, "_bilInterpolate", img)) return nullptr;
  if (!detail::checkVec(state, points, t::XYf, "_bilInterpolate")) return nullptr;
  const int n = vecLen(points);
  void* v = _newVecAlign(state, t::Float, n, n, 0);
  if (!v) return nullptr;
  for (int i = 0; i < n; ++i) {
    const XYf& q = vecData<XYf>(points)[i];
    vecData<float>(v)[i] = img.sample(q.x, q.y);
  }
  return v;
}

int minTraceLength(int base, int count, int diff) {
  return std::max(0, count) * std::max(0, base - 1) + std::max(0, diff) + 1;
}

void* _smooDiff(ArrState state, const void* profile, int base, int count, int diff, float* offset, float* gain) {
  return smooDiff(state, profile, base, count, diff, offset, gain, false, "_smooDiff");
}

void* _cycSmooDiff(ArrState state, const void* profile, int base, int count, int diff, float* offset,
                   float* gain) {
  return smooDiff(state, profile, base, count, diff, offset, gain, true, "_cycSmooDiff");
}

void* _normalizeTrace(ArrState state, const void* profile, int width, int selector) {
  return normalize(state, profile, width, selector, false, "_normalizeTrace");
}

void* _cycNormalizeTrace(ArrState state, const void* profile, int width, int selector) {
  return normalize(state, profile, width, selector, true, "_cycNormalizeTrace");
}

void* _findPeaks(ArrState state, const void* profile, float threshold) {
  return peakRoutine(state, profile, threshold, HUGE_VALF, false, "_findPeaks");
}

void* _findPeaks2(ArrState state, const void* profile, float threshold, float maximum) {
  return peakRoutine(state, profile, threshold, maximum, false, "_findPeaks2");
}

void* _cycFindPeaks(ArrState state, const void* profile, float threshold) {
  return peakRoutine(state, profile, threshold, HUGE_VALF, true, "_cycFindPeaks");
}

void* _findThresholds(ArrState state, const void* profile, float threshold) {
  return thresholdRoutine(state, profile, threshold, false, "_findThresholds");
}

void* _cycFindThresholds(ArrState state, const void* profile, float threshold) {
  return thresholdRoutine(state, profile, threshold, true, "_cycFindThresholds");
}

int _findPeakValues(ArrState state, const void* profile, int maxOn, float maximum, XYf& out) {
  detail::Trace trace(state, "_findPeakValues");
  if (!detail::checkState(state)) return 0;
  const float* in;
  int n;
  if (!profileOf(state, profile, "_findPeakValues", in, n)) return 0;
  const std::vector<XYf> all = peaks(in, n, 0.0f, maxOn ? maximum : HUGE_VALF, false);
  if (all.empty()) return 0;
  XYf r{0.0f, 0.0f};
  for (const XYf& q : all) {
    r.x = std::min(r.x, q.y);
    r.y = std::max(r.y, q.y);
  }
  out = r;
  return 1;
}

void* _findEdges(ArrState state, const void* image, const void* traceLines, const void* t0v, const void* t1v,
                 const void* stepv, const void* widthv, const void* basev, const void* countv, const void* diffv,
                 const void* /*reserved1*/, const void* /*reserved2*/, const void* modev, const void* thresholdv) {
  detail::Trace trace(state, "_findEdges");
  if (!detail::checkState(state)) return nullptr;
  Image img;
  if (!openImage(state, image, "_findEdges", img)) return nullptr;
  if (!detail::checkVec(state, traceLines, t::Lin2f, "_findEdges")) return nullptr;
  float t0, t1, step, width, base, count, diff, mode, threshold;
  if (!scalarArg(t0v, t0) || !scalarArg(t1v, t1) || !scalarArg(stepv, step) || !scalarArg(widthv, width) ||
      !scalarArg(basev, base) || !scalarArg(countv, count) || !scalarArg(diffv, diff) || !scalarArg(modev, mode) ||
      !scalarArg(thresholdv, threshold))
    return fail(state, "_findEdges: a scalar argument is no one-element number vector");
  if (!(step > 0.0f)) return fail(state, "_findEdges: step is not positive");
  const int ib = static_cast<int>(std::lround(base)), ic = static_cast<int>(std::lround(count));
  const int id = static_cast<int>(std::lround(diff)), im = static_cast<int>(std::lround(mode));
  if (ib < 1 || ic < 0 || id < 0 || (im != 0 && im != 1)) return fail(state, "_findEdges: bad filter or mode");
  const int n = vecLen(traceLines);
  void* out = _newVecAlign(state, t::arr, n, n, 0);
  if (!out) return nullptr;
  std::vector<float> prof;
  for (int k = 0; k < n; ++k) {
    const Lin2f& line = vecData<Lin2f>(traceLines)[k];
    float first = t0;
    std::vector<XYf> edges;
    if (!wideProfile(img, line, t0, t1, step, width, prof, first))
      return fail(state, "_findEdges: trace line %d lies outside the image", k);
    if (static_cast<int>(prof.size()) >= minTraceLength(ib, ic, id)) {
      std::vector<double> s = smoothDiff(prof.data(), static_cast<int>(prof.size()), ib, ic, id, false);
      const float offset = 0.5f * static_cast<float>(ic * (ib - 1) + id);
      const float gain = id > 0 ? static_cast<float>(id) : 1.0f;
      std::vector<float> f(s.begin(), s.end());
      const float th = std::fabs(threshold) * gain;
      const std::vector<XYf> found = im == 0 ? peaks(f.data(), static_cast<int>(f.size()), th, HUGE_VALF, false)
                                             : crossings(f.data(), static_cast<int>(f.size()), th, false);
      for (const XYf& q : found) edges.push_back(XYf{first + (q.x + offset) * step, q.y / gain});
    }
    void* child = pointVec(state, edges);
    if (!child) return nullptr;
    static_cast<void**>(out)[k] = child;
  }
  return out;
}

}  // namespace kravik
