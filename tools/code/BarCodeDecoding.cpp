/*
 * Reads a bar code from an image by sampling brightness along parallel trace lines and decoding
 * the widths of bars and gaps. DecodeBarCode finds the angle, lays out the lines, turns edges into
 * alternating widths that start and end with a bar, and optionally merges the lines with
 * CollapseTraceLines. ModuleHypotheses then converts widths into possible module counts, and
 * DecodeEan13 or DecodeUpcA checks them as bits. Kravik calls share the error state in ArrState,
 * so a failed sample clears it before the next line is tried.
 */
#include "tools/code/BarCodeDecoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl::barcode {

namespace {

// Seven modules per digit, leftmost module in the highest bit, 1 for a bar. Set C is not stored
// because it is the complement of set A: digit 0 is 0001101 in A and 1110010 in C.
const int kSetA[10] = {0b0001101, 0b0011001, 0b0010011, 0b0111101, 0b0100011,
                       0b0110001, 0b0101111, 0b0111011, 0b0110111, 0b0001011};
// Each entry is the set C pattern read backwards, so digit 0 turns 1110010 into 0100111.
const int kSetB[10] = {0b0100111, 0b0110011, 0b0011011, 0b0100001, 0b0011101,
                       0b0111001, 0b0000101, 0b0010001, 0b0001001, 0b0010111};
// Sets of the second to seventh digit by the first digit.
const char* const kParity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                 "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

// Output longer than the buffer is cut off by snprintf, so formats must stay short.
std::string Fmt(const char* f, double v) {
  char b[96];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
// Formats with a single %d ignore the second number, and callers pass 0 for it.
std::string Fmt(const char* f, int a, int b) {
  char s[96];
  std::snprintf(s, sizeof s, f, a, b);
  return s;
}

// Takes a copy because sorting would disturb the caller's order. An even count averages the middle
// two, so {1, 2, 4, 9} gives 3, and an empty input gives 0.
float Median(std::vector<float> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Needs exactly 95 bits, which DecodeEan13 ensures, as the indices here are not checked. Bits 0-2
// are the start guard, 3-44 six left digits, 45-49 the centre guard, 50-91 six right digits and
// 92-94 the end guard. The text is touched only on success.
bool Attempt(const std::vector<int>& bits, std::string& text, const TLog& log) {
  auto note = [&](const std::string& s) {
    if (log) log(s);
  };
  auto bitsAre = [&](int first, std::initializer_list<int> want) {
    int i = first;
    for (int w : want)
      if (bits[static_cast<size_t>(i++)] != w) return false;
    return true;
  };
  if (!bitsAre(0, {1, 0, 1}) || !bitsAre(45, {0, 1, 0, 1, 0}) || !bitsAre(92, {1, 0, 1})) {
    note("  Guard bit check failed");
    return false;
  }
  note("  Guard bits OK");
  // d[0] has no bars of its own; it is derived from the sets used by the left digits d[1] to d[6].
  int d[13] = {};
  auto second = EanDigit(BitsToValue(bits, 3, 7));
  // Every parity pattern starts with A. In a symbol read backwards this position holds a mirrored
  // set C pattern, which is a set B pattern, so the attempt ends here and the reverse direction
  // gets its turn.
  if (!second || second->Set != 'A') {
    note("  Incorrect second digit");
    return false;
  }
  d[1] = second->Digit;
  note(Fmt("  Second digit OK, value=%d", d[1], 0));
  std::string sets = "A";
  for (int i = 0; i < 5; ++i) {
    auto x = EanDigit(BitsToValue(bits, 10 + 7 * i, 7));
    // Set C belongs to the right half, so here it means misread widths or a wrong position.
    if (!x || x->Set == 'C') {
      note(Fmt("  Incorrect left digit %d", i, 0));
      return false;
    }
    d[2 + i] = x->Digit;
    sets += x->Set;
  }
  note("  Left digits OK");
  // The letters collected from the left digits are matched against the table: "AABABB" is entry 1,
  // so the first digit is 1. Combinations not in the table are rejected.
  int first = -1;
  for (int k = 0; k < 10; ++k)
    if (sets == kParity[k]) first = k;
  if (first < 0) {
    note("  Incorrect first digit");
    return false;
  }
  d[0] = first;
  note(Fmt("  First digit OK, value=%d", first, 0));
  for (int j = 0; j < 6; ++j) {
    auto x = EanDigit(BitsToValue(bits, 50 + 7 * j, 7));
    if (!x || x->Set != 'C') return false;
    d[7 + j] = x->Digit;
  }
  note("  Right digits OK");
  // Weights alternate 1, 3 from the first digit and the sum, check digit included, must be a
  // multiple of 10. For 1234567890128 it is 1+6+3+12+5+18+7+24+9+0+1+6+8 = 100, which passes.
  int sum = 0;
  for (int i = 0; i < 13; ++i) sum += (i % 2 == 0 ? 1 : 3) * d[i];
  if (sum % 10 != 0) {
    note("  Checksum failed");
    return false;
  }
  note("  Checksum OK");
  text.clear();
  for (int v : d) text += static_cast<char>('0' + v);
  return true;
}

}  // namespace

// Expresses widths as module counts from 1 to M, taking the first element as one module; this fits
// the EAN start guard, whose first bar and first gap are both one module wide. Widths near a
// rounding border fork into two hypotheses. With M = 4, {2, 4, 4.8} has ratios 1, 2 and 2.4 and
// gives {1, 2, 2} and {1, 2, 3}.
std::vector<TModules> ModuleHypotheses(const std::vector<float>& w, int M) {
  std::vector<TModules> h;
  const size_t m = w.size();
  if (m == 0) return h;
  h.push_back(TModules(m, 1));
  double r = 1;
  for (size_t k = 1; k < m; ++k) {
    // Chaining neighbour ratios yields the width relative to the first element. A zero predecessor
    // keeps the last ratio, which avoids a division by zero.
    r = w[k - 1] != 0 ? r * w[k] / w[k - 1] : r;
    const int g = static_cast<int>(std::nearbyint(r));  // ties to even
    // The count is frozen before the loop, because forks appended during it already have element k
    // set and must not be forked again.
    const size_t existing = h.size();
    for (size_t i = 0; i < existing; ++i) {
      if (g < 1) {
        h[i][k] = 1;
      } else if (g > M) {
        h[i][k] = M;
      } else {
        h[i][k] = g;
        // Bounds the growth, as every doubtful element could otherwise double the list. Beyond 64
        // hypotheses elements are still rounded, just not forked.
        if (h.size() < 64) {
          if (r - g > 0.37 && g < M) {
            // The fork is a separate copy, since push_back may move the storage h[i] lives in. It
            // is appended at the end, which leaves plain rounding as hypothesis 0.
            TModules n = h[i];
            n[k] = g + 1;
            h.push_back(std::move(n));
          } else if (r - g < -0.37 && g > 1) {
            TModules n = h[i];
            n[k] = g - 1;
            h.push_back(std::move(n));
          }
        }
      }
    }
  }
  return h;
}

// Even elements are bars and become ones, odd elements are gaps and become zeros: {1, 1, 1, 3}
// gives 1, 0, 1, 0, 0, 0.
std::vector<int> ModulesToBits(const TModules& modules) {
  std::vector<int> bits;
  for (size_t i = 0; i < modules.size(); ++i) bits.insert(bits.end(), static_cast<size_t>(std::max(0, modules[i])), i % 2 == 0 ? 1 : 0);
  return bits;
}

// The first bit becomes the highest, matching the digit tables: 0, 0, 0, 1, 1, 0, 1 gives 13,
// digit 0 of set A. The caller must keep first + count within the bits.
int BitsToValue(const std::vector<int>& bits, int first, int count) {
  int v = 0;
  for (int i = 0; i < count; ++i) v = (v << 1) | (bits[static_cast<size_t>(first + i)] ? 1 : 0);
  return v;
}

std::optional<TEanDigit> EanDigit(int value) {
  for (int d = 0; d < 10; ++d) {
    if (kSetA[d] == value) return TEanDigit{d, 'A'};
    if (kSetB[d] == value) return TEanDigit{d, 'B'};
    // The mask removes the high bits that the complement sets in an int; without it no set C value
    // would match. The value 114 (1110010) is found as digit 0.
    if ((~kSetA[d] & 0x7F) == value) return TEanDigit{d, 'C'};
  }
  return std::nullopt;
}

bool DecodeEan13(const TModules& modules, std::string& text, const TLog& progress) {
  std::vector<int> bits = ModulesToBits(modules);
  // 95 is 3 + 6*7 + 5 + 6*7 + 3. A single element estimated one module off changes the total, so
  // most wrong hypotheses end here before any digit is looked up.
  if (bits.size() != 95) {
    if (progress) progress(Fmt("  %d bits expected, %d bits found", 95, static_cast<int>(bits.size())));
    return false;
  }
  if (Attempt(bits, text, progress)) return true;
  if (progress) progress("  Testing reverse direction");
  // The code may lie upside down relative to the trace direction. The bits are a local copy, so
  // the caller's modules keep their order.
  std::reverse(bits.begin(), bits.end());
  return Attempt(bits, text, progress);
}

// A UPC-A code is an EAN-13 code whose first digit is 0; removing that digit leaves 12. The local
// string keeps the caller's text unchanged on failure.
bool DecodeUpcA(const TModules& modules, std::string& text, const TLog& progress) {
  if (progress) progress("  Using EAN-13 decoder");
  std::string t;
  if (!DecodeEan13(modules, t, progress) || t[0] != '0') return false;
  text = t.substr(1);
  return true;
}

// Merges the widths of several trace lines into one by pooling the end positions of their elements
// and keeping the positions where many lines agree. Lines may have missed or extra edges, which is
// why positions are compared and not element numbers.
std::optional<TWidthLine> CollapseTraceLines(const std::vector<TWidthLine>& lines, int N) {
  // At least half of the requested lines must have survived: with N = 20, nine lines are refused
  // and ten are accepted.
  if (lines.empty() || static_cast<double>(lines.size()) < N / 2.0) return std::nullopt;
  std::vector<float> totals;
  for (const TWidthLine& l : lines) {
    float t = 0;
    for (float v : l) t += v;
    totals.push_back(t);
  }
  const float med = Median(totals);
  std::vector<float> ends;
  for (size_t k = 0; k < lines.size(); ++k) {
    // Scales a line to the median total length, and drops it if that takes more than one percent.
    // With a median of 200, a total of 201 gives 0.995 and stays, while 203 gives 0.985 and is
    // left out.
    const float s = totals[k] != 0 ? med / totals[k] : 0;
    if (s < 0.99f || s > 1.01f) continue;
    float run = 0;
    // Adds running sums, so an entry is the distance from the line's start to the end of one
    // element.
    for (float v : lines[k]) ends.push_back(run += v * s);
  }
  if (ends.empty()) return std::nullopt;
  std::sort(ends.begin(), ends.end());
  // The smallest end position is the end of the narrowest first bar; half of it is the reach
  // within which two positions count as the same edge.
  const float h = ends.front() / 2;
  // per element: the elements within h of it (first index, count)
  const size_t n = ends.size();
  std::vector<size_t> first(n), count(n);
  size_t lo = 0, hi = 0;
  // As the positions are sorted, lo and hi only move forward, so the whole pass is linear.
  for (size_t i = 0; i < n; ++i) {
    while (ends[lo] < ends[i] - h) ++lo;
    if (hi < i) hi = i;
    while (hi + 1 < n && ends[hi + 1] <= ends[i] + h) ++hi;
    first[i] = lo;
    count[i] = hi - lo + 1;
  }
  // maxima of the counts (plateaus give their first member)
  std::vector<float> positions;
  for (size_t i = 0; i < n; ++i) {
    // The strict comparison lets just the first member of a plateau pass; the scan of j then
    // checks that the count drops after it.
    const bool left = i == 0 || count[i] > count[i - 1];
    size_t j = i;
    while (j + 1 < n && count[j + 1] == count[i]) ++j;
    const bool right = j + 1 >= n || count[j + 1] < count[i];
    // An edge needs support from at least N / 3 pooled positions, which removes stray edges seen
    // on few lines. The middle entry of the window serves as its position, so outliers in the
    // window have little effect.
    if (left && right && static_cast<double>(count[i]) >= N / 3.0) positions.push_back(ends[first[i] + count[i] / 2]);
  }
  // A line starts and ends with a bar, so the number of elements must be odd; an even one means an
  // edge was lost or added.
  if (positions.size() % 2 == 0 || positions.size() <= 30) return std::nullopt;
  // Turns the end positions back into widths, the inverse of the running sum above.
  TWidthLine out(positions.size());
  out[0] = positions[0];
  for (size_t i = 1; i < positions.size(); ++i) out[i] = positions[i] - positions[i - 1];
  return out;
}

namespace {

// Activity of one pixel trace line.
float TraceActivity(kravik::ArrState st, const void* image, const Lin2f& line, float dt, const TBarCodeSettings& s) {
  float first = 0;
  void* p = kravik::_bilInterpolateClipWideLin2f(st, image, line, 0, 1, dt, static_cast<float>(s.TraceWidth), &first);
  if (!p) {
    kravik::_clearErr(st);
    // Clears the shared error, so that one line that cannot be sampled does not stop the caller's
    // later calls.
    return 0;
  }
  if (kravik::vecLen(p) < kravik::minTraceLength(s.SmoothBase, s.SmoothCount, 1)) return 0;
  float offset = 0, gain = 1;
  void* g = kravik::_smooDiff(st, p, s.SmoothBase, s.SmoothCount, 1, &offset, &gain);
  if (!g || kravik::vecLen(g) == 0) return 0;
  const float* v = kravik::vecData<float>(g);
  double sum = 0;
  for (int i = 0; i < kravik::vecLen(g); ++i)
    if (std::fabs(v[i]) > s.ActivityThreshold) sum += std::fabs(v[i]);
  // The sum is divided by length and gain, which makes traces of different length comparable. A
  // trace running along the bars crosses few edges and gives a low value.
  return static_cast<float>(sum / (kravik::vecLen(g) * gain));
}

// Shift in samples between the profiles of two neighbouring pixel trace lines.
float TraceLineShift(kravik::ArrState st, const void* image, const Lin2f& A, const Lin2f& B, float t0, float t1,
                     float dt, const TBarCodeSettings& s) {
  if (dt <= 0) return 0;
  const float width = static_cast<float>(s.TraceWidth);
  auto sample = [&](const Lin2f& l, float from, float to, float& first, float& last) -> void* {
    // The end is extended by half a step so that rounding in the step count does not drop the
    // sample at "to".
    void* p = kravik::_bilInterpolateClipWideLin2f(st, image, l, from, to + dt / 2, dt, width, &first);
    if (!p) {
      kravik::_clearErr(st);
      return nullptr;
    }
    last = first + dt * static_cast<float>(kravik::vecLen(p) - 1);
    return p;
  };
  float fa = 0, la = 0, fb = 0, lb = 0;
  void* pa = sample(A, t0, t1, fa, la);
  void* pb = sample(B, t0, t1, fb, lb);
  if (!pa || !pb) return 0;
  // Clipping at the image border can leave the two lines with different ranges. Both are sampled
  // again over the overlap, so that equal indices mean equal positions along the lines.
  if (fa != fb || la != lb) {
    const float from = std::max(fa, fb), to = std::min(la, lb);
    if (to < from) return 0;
    pa = sample(A, from, to, fa, la);
    pb = sample(B, from, to, fb, lb);
    if (!pa || !pb) return 0;
  }
  if (kravik::vecLen(pa) < kravik::minTraceLength(s.SmoothBase, s.SmoothCount, 0)) return 0;
  float offset = 0, gain = 1;
  void* sa = kravik::_smooDiff(st, pa, s.SmoothBase, s.SmoothCount, 0, &offset, &gain);
  void* sb = kravik::_smooDiff(st, pb, s.SmoothBase, s.SmoothCount, 0, &offset, &gain);
  if (!sa || !sb) {
    kravik::_clearErr(st);
    return 0;
  }
  // Lags reach one sixteenth of the length either way, and n is the same for every lag, so the
  // index stays below m. With m = 160, o is 10, n is 150 and the highest index is 149 + 10 = 159.
  const int m = std::min(kravik::vecLen(sa), kravik::vecLen(sb)), o = m / 16, n = m - o;
  if (n <= 0) return 0;
  const float* a = kravik::vecData<float>(sa);
  const float* b = kravik::vecData<float>(sb);
  void* corr = kravik::_newVecAlign(st, kravik::t::Float, 2 * o + 1, 2 * o + 1, 0);
  if (!corr) return 0;
  kravik::_tagArr(st, corr, "corr");
  float* c = kravik::vecData<float>(corr);
  for (int k = -o; k <= o; ++k) {
    double sum = 0;
    // A positive lag moves the index into a, a negative one the index into b, so neither index
    // drops below zero.
    for (int i = 0; i < n; ++i) sum += double(a[i + std::max(k, 0)]) * b[i + std::max(-k, 0)];
    c[k + o] = static_cast<float>(sum / n);
  }
  void* peaks = kravik::_findPeaks(st, corr, 0);
  if (!peaks) {
    kravik::_clearErr(st);
    return 0;
  }
  kravik::_tagArr(st, peaks, "peaks");
  const XYf* pk = kravik::vecData<XYf>(peaks);
  // Takes the highest peak with a positive correlation; without one, the lines count as not
  // shifted.
  int best = -1;
  for (int i = 0; i < kravik::vecLen(peaks); ++i)
    if (pk[i].y > 0 && (best < 0 || pk[i].y > pk[best].y)) best = i;
  // Entry o holds lag zero, so a peak at 12.5 with o = 10 is a shift of 2.5.
  return best < 0 ? 0 : pk[best].x - static_cast<float>(o);
}

// Lines are a start point and a vector. Centre (10, 5), direction (1, 0) and length 4 give the
// start (8, 5) and the vector (4, 0).
Lin2f Segment(XYf center, XYf across, float length) {
  return {{center.x - across.x * length / 2, center.y - across.y * length / 2}, {across.x * length, across.y * length}};
}

}  // namespace

// Returns true with symbology and text set, or false with both empty. The log may be empty, and
// detailed messages appear only when Progress is set.
bool DecodeBarCode(TVisualCheckerTool& tool, const TBarCodeSettings& s, void* image, std::string& symbology,
                   std::string& text, const TLog& log) {
  kravik::ArrState st = tool.ArrState;
  // Statistics alone turns on the summary notes but not the trace of each decoding attempt.
  const bool summary = log && (s.Progress || s.Statistics);
  auto note = [&](const std::string& t) {
    if (summary) log(t);
  };
  TLog progress;
  if (log && s.Progress) progress = log;
  symbology.clear();
  text.clear();
  const int N = s.TraceLineCount;
  // N lines have N - 1 spaces between them, so a width of 10 with 11 lines gives a spacing of 1.
  // The max avoids a division by zero for one line.
  const float w = s.Width / std::max(1, N - 1);
  const XYf c{s.CenterX, s.CenterY};
  auto dir = [](double deg) { return XYf{static_cast<float>(std::cos(deg * M_PI / 180)), static_cast<float>(std::sin(deg * M_PI / 180))}; };
  auto pixLine = [&](const Lin2f& l) { return LocalToPixLine(tool, st, l); };
  auto dtOf = [&](const Lin2f& pl) {
    const float len = LengthXYf(pl.d);
    return len > 0 ? s.Step / len : 0.0f;
  };
  double a = s.Angle;
  // 1. the bar direction
  if (s.AutoAngle) {
    // Tests directions in steps of 10 degrees with three parallel traces and keeps the one with
    // the least activity, where the traces run along the bars.
    double best = 1e30;
    for (int b = 0; b <= 180; b += 10) {
      const XYf u = dir(b), across = dir(b + 90);
      double sum = 0;
      for (int k = -1; k <= 1; ++k) {
        const Lin2f pl = pixLine(Segment({c.x + u.x * w * k, c.y + u.y * w * k}, across, s.Length));
        const float dt = dtOf(pl);
        if (dt > 0) sum += TraceActivity(st, image, pl, dt, s);
      }
      if (sum < best) {
        best = sum;
        // The quiet trace ran at b + 90, while the comb traces at a + 90 and must cross the bars
        // at right angles, hence the 90 degrees less. A minimum at b = 120 gives a = 30 and traces
        // at 120 degrees.
        a = b - 90.0;
      }
    }
    if (kravik::_errStr(st)) return false;
    note(Fmt("Coarse angle: %f", a));
  }
  // Lays out the parallel lines for an angle, evenly from -Width/2 to +Width/2 and converted to
  // pixels. A width of zero or less gives an empty comb, and then nothing is traced.
  auto comb = [&](double angle) {
    const XYf u = dir(angle), across = dir(angle + 90);
    std::vector<Lin2f> out;
    // below two lines the comb still holds the lines at -Width/2 and +Width/2
    if (s.Width > 0) {
      const int count = N >= 2 ? N : 2;
      for (int j = 0; j < count; ++j) {
        const float off = -s.Width / 2 + w * j;
        out.push_back(pixLine(Segment({c.x + u.x * off, c.y + u.y * off}, across, s.Length)));
      }
    }
    return out;
  };
  // With the angle slightly off, the same edge appears shifted from line to line. The shift
  // between neighbours gives the correction, so at least two lines are needed.
  if (s.AutoAngle && N > 1) {
    const std::vector<Lin2f> at = comb(a);
    std::vector<float> shifts;
    for (size_t j = 0; j + 1 < at.size(); ++j)
      shifts.push_back(TraceLineShift(st, image, at[j], at[j + 1], 0, 1, dtOf(at[j]), s));
    // The median keeps a few badly correlated pairs from spoiling the angle.
    const float m = Median(shifts);
    const XYf u = dir(a);
    const XYf p0 = LocalToPixPoint(tool, st, c), p1 = LocalToPixPoint(tool, st, {c.x + u.x * w, c.y + u.y * w});
    const float spacing = DistXYf(p0, p1);
    a -= 180 / M_PI * std::atan2(m, spacing);
    note(Fmt("Refined angle: %f", a));
  } else if (s.AutoAngle) {
    note("Cannot refine angle: too few tracelines");
  }
  // 2. the comb
  const std::vector<Lin2f> lines = comb(a);
  if (!lines.empty()) {
    const Lin2f& f = lines.front();
    const Lin2f& l = lines.back();
    tool.AddOverlayPolygon({f.p, {f.p.x + f.d.x, f.p.y + f.d.y}, {l.p.x + l.d.x, l.p.y + l.d.y}, l.p}, "ROI", 2, 1, 0, 0,
                           true);
    tool.AddOverlayLines(lines, "TraceLines", 5, 1, 14, 3, true);
  }
  // For N = 1 the comb holds two lines, which are both drawn, but just the first is traced. N of
  // zero or less traces none.
  const int traced = N >= 2 ? N : (N == 1 ? 1 : 0);
  // 3.-6. profiles, edges, widths, trimming
  struct TProfile {
    void* deriv;
    // These values map an index in the derivative back to a position on the line, and the gain
    // scales the threshold to the filter's output.
    float offset, gain, first, dt;
    Lin2f line;
  };
  std::vector<TProfile> profiles;
  for (int j = 0; j < traced && j < static_cast<int>(lines.size()); ++j) {
    const Lin2f& pl = lines[static_cast<size_t>(j)];
    const float dt = dtOf(pl);
    // A line that cannot be sampled or is too short for the filter is skipped; the others still
    // count.
    if (dt <= 0) continue;
    float first = 0;
    void* p = kravik::_bilInterpolateClipWideLin2f(st, image, pl, 0, 1, dt, static_cast<float>(s.TraceWidth), &first);
    if (!p) {
      kravik::_clearErr(st);
      continue;
    }
    if (kravik::vecLen(p) < kravik::minTraceLength(s.SmoothBase, s.SmoothCount, s.Differentiation)) continue;
    float offset = 0, gain = 1;
    void* g = kravik::_smooDiff(st, p, s.SmoothBase, s.SmoothCount, s.Differentiation, &offset, &gain);
    if (!g) continue;
    profiles.push_back({g, offset, gain, first, dt, pl});
  }
  float Q = s.Threshold;
  if (s.AutoThreshold) {
    // Uses one range over the profiles of every line, so they share a threshold. It is a twentieth
    // of that range, limited to 3 to 15: a range of 200 gives 10, and 40 would give 2 and is
    // raised to 3.
    float lo = 1e30f, hi = -1e30f;
    for (const TProfile& p : profiles)
      for (int i = 0; i < kravik::vecLen(p.deriv); ++i) {
        lo = std::min(lo, kravik::vecData<float>(p.deriv)[i]);
        hi = std::max(hi, kravik::vecData<float>(p.deriv)[i]);
      }
    Q = profiles.empty() ? 3 : std::clamp((hi - lo) / 20, 3.0f, 15.0f);
  }
  std::vector<TWidthLine> good;
  for (const TProfile& pr : profiles) {
    void* edges = nullptr;
    if (s.Mode == 0)
      edges = kravik::_findPeaks(st, pr.deriv, Q * pr.gain);
    else if (s.Mode == 1)
      edges = kravik::_findThresholds(st, pr.deriv, Q * pr.gain);
    // A mode other than 0 or 1 finds no edges, so the line is dropped.
    if (!edges) continue;
    const int ne = kravik::vecLen(edges);
    const XYf* e = kravik::vecData<XYf>(edges);
    auto P = [&](float x) {
      // Index to line parameter: with dt 0.01, offset 2 and first 0.1, index 28 becomes 0.01 * 30
      // + 0.1 = 0.4. The offset accounts for the samples the filter uses up at the start.
      const float t = pr.dt * (x + pr.offset) + pr.first;
      return XYf{pr.line.p.x + t * pr.line.d.x, pr.line.p.y + t * pr.line.d.y};
    };
    auto localDist = [&](XYf p0, XYf p1) {
      // Widths are measured in local coordinates, so they follow the tool's mapping and not the
      // raw pixel distance.
      return DistXYf(PixToLocalPoint(tool, st, p0), PixToLocalPoint(tool, st, p1));
    };
    TWidthLine widths;
    std::vector<Lin2f> bars, gaps;
    bool haveBar = false;
    XYf prevEnd{0, 0};
    if (ne >= 2) {
      // A bar runs from the first of a run of negative edges to the last of the positive run after
      // it. Signs - - + + - + give bars from edge 0 to 3 and 4 to 5, with a gap from 3 to 4
      // between them.
      int ai = 0, p = 1;
      while (p < ne) {
        const bool neg = e[ai].y < 0;
        if (neg) {
          while (p < ne && (e[p].y < 0) == neg) ++p;
          while (p < ne && (e[p].y < 0) != neg) ++p;
          // Without a positive edge after the negative run the bar has no end and is left out.
          // Widths therefore start and end with a bar, and their number is odd.
          if (ai < p - 1 && (e[p - 1].y < 0) != neg) {
            const XYf b0 = P(e[ai].x), b1 = P(e[p - 1].x);
            if (haveBar) {
              // The gap is added before its bar, which keeps the widths alternating with bars at
              // even indices.
              gaps.push_back({prevEnd, {b0.x - prevEnd.x, b0.y - prevEnd.y}});
              widths.push_back(localDist(prevEnd, b0));
            }
            bars.push_back({b0, {b1.x - b0.x, b1.y - b0.y}});
            widths.push_back(localDist(b0, b1));
            haveBar = true;
            prevEnd = b1;
          }
        }
        ai = p;
        p = ai + 1;
      }
    }
    auto draw = [&](const std::vector<Lin2f>& v, const char* name) {
      if (!v.empty()) tool.AddOverlayLines(v, name, 5, 1, 7, 0, false);
    };
    draw(gaps, "Gaps raw");
    draw(bars, "Lines raw");
    const int n = static_cast<int>(widths.size());
    if (n >= 30) {
      const float sm = *std::min_element(widths.begin(), widths.end());
      int f = 0, en = n;
      // Looks for elements over eight times the narrowest width in the outer thirds, such as the
      // blank margin between the code and a neighbouring edge. The line is cut after the last such
      // element at the front and before the first one at the back.
      for (int k = 0; k <= n / 3; ++k)
        if (widths[static_cast<size_t>(k)] > 8 * sm) f = k + 1;
      for (int k = n - 1 - n / 3; k <= n - 1; ++k)
        if (widths[static_cast<size_t>(k)] > 8 * sm) {
          en = k;
          break;
        }
      // The start is made even and the exclusive end odd, so the rest still begins and ends with a
      // bar. With f = 3 and en = 62 these become 4 and 61, which keeps widths 4 to 60, bars 2 to
      // 30 and gaps 2 to 29.
      if (f % 2) ++f;
      if (en % 2 == 0) --en;
      if (f > 0 || en < n) {
        const int fb = f / 2, eb = en / 2;
        TWidthLine kept(widths.begin() + 2 * fb, widths.begin() + 2 * eb + 1);
        widths = kept;
        std::vector<Lin2f> kb(bars.begin() + fb, bars.begin() + std::min<int>(eb + 1, static_cast<int>(bars.size())));
        std::vector<Lin2f> kg(gaps.begin() + std::min<int>(fb, static_cast<int>(gaps.size())),
                              gaps.begin() + std::min<int>(eb, static_cast<int>(gaps.size())));
        bars = kb, gaps = kg;
      }
      // Trimming may have shortened the line, so the minimum is tested again.
      if (widths.size() >= 30) {
        draw(gaps, "Gaps filtered");
        draw(bars, "Lines filtered");
        good.push_back(std::move(widths));
      }
    }
  }
  // 7.-8. lines to decode
  std::vector<TWidthLine> todo;
  if (s.Collapse) {
    note("Collapsing lines");
    if (auto merged = CollapseTraceLines(good, N)) {
      // The merged line goes in first and is decoded before any single line.
      todo.push_back(*merged);
      note("Collapsed to 1 line");
    } else {
      note("Collapsing failed - continuing with single lines only");
    }
  }
  if (s.Single) todo.insert(todo.end(), good.begin(), good.end());
  // 9. decoding
  bool found = false;
  for (size_t i = 0; i < todo.size() && !found; ++i) {
    TWidthLine wl = todo[i];
    note(Fmt("Decode line %d", static_cast<int>(i), 0));
    const size_t n = wl.size();
    // The guards at both ends consist of one-module bars and gaps, so their average widths should
    // agree. Half the difference is moved from bars to gaps: 2.4 against 1.6 gives a delta of 0.4,
    // and both become 2.0.
    if (s.LineMiddle && n >= 3) {
      const size_t h = n - 1;
      const float bar = (wl[0] + wl[2] + wl[h - 2] + wl[h]) / 4, gap = (wl[1] + wl[h - 1]) / 2;
      const float delta = (bar - gap) / 2;
      for (size_t k = 0; k < n; ++k) wl[k] += k % 2 ? delta : -delta;
    }
    // Bars and gaps are estimated separately, each relative to its own first element, so a general
    // widening of the bars does not distort the gap ratios.
    std::vector<float> barW, gapW;
    for (size_t k = 0; k < n; ++k) (k % 2 ? gapW : barW).push_back(wl[k]);
    const auto dark = ModuleHypotheses(barW, 4), light = ModuleHypotheses(gapW, 4);
    note(Fmt("Dark alternatives : %d", static_cast<int>(dark.size()), 0));
    note(Fmt("Light alternatives: %d", static_cast<int>(light.size()), 0));
    if (dark.empty() || light.empty()) continue;
    // Limits the number of combinations, as 64 dark and 64 light hypotheses would give 4096.
    const long tries = std::min<long>(s.MaxTries, static_cast<long>(dark.size() * light.size()));
    for (long t = 0; t < tries && !found; ++t) {
      // The dark index runs fastest: with 3 dark hypotheses, try 5 combines dark 2 with light 1.
      // Try 0 pairs the plainly rounded versions.
      const TModules& dk = dark[static_cast<size_t>(t) % dark.size()];
      const TModules& lt = light[static_cast<size_t>(t) / dark.size()];
      TModules modules(n);
      for (size_t k = 0; k < n; ++k) modules[k] = k % 2 ? lt[k / 2] : dk[k / 2];
      if (progress) {
        progress("Decoding bit pattern");
        std::string d, l = " ";
        for (size_t k = 0; k < dk.size(); ++k) d += (k ? " " : "") + std::to_string(dk[k]);
        for (int v : lt) l += std::to_string(v) + " ";
        progress(d);
        progress(l);
      }
      std::string code;
      // EAN-13 comes first, so with both types enabled a UPC-A code is reported as EAN-13 with its
      // leading 0.
      if (s.EAN13) {
        if (progress) progress("EAN-13...");
        if (DecodeEan13(modules, code, progress)) {
          symbology = "EAN-13", text = code, found = true;
          break;
        }
      }
      if (s.UPCA) {
        if (progress) progress("UPC-A...");
        if (DecodeUpcA(modules, code, progress)) {
          symbology = "UPC-A", text = code, found = true;
          break;
        }
      }
      // EAN-8, Code 39 and Code 128 are announced; this reader does not decode them
      if (s.EAN8 && progress) progress("EAN-8...");
      if (s.Code39 && progress) progress("Code39...");
      if (s.Code128 && progress) progress("Code128...");
    }
  }
  // 10. outcome
  const XYf at = LocalToPixPoint(tool, st, c);
  if (found) {
    tool.AddOverlayText(at, "Code", text);
  } else {
    note("No code found");
    tool.AddOverlayPolygon({at}, "Error", 5, 0, 21, 5, false);
  }
  return found;
}

}  // namespace zyl::barcode
