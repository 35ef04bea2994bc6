// deps: zyl_tools_template zyl_checker zyl_kravik
// TemplateFinder3 against a rotation-invariant matcher of the kind the fastest open ones are,
// written here from its description: a Gaussian image pyramid, normalised cross-correlation
// with an SSE2 inner product over the template's used pixels, angle steps that follow the
// template's size at each level (about two pixels at its far corner), candidates at the top
// of the pyramid refined level by level about their position and angle, one thread.  Ours
// runs at one thread and at all threads, the peer at one.
//
// Scenes, each with the same angle range and pyramid depth on both sides (depth d: the peer's
// top level is reduced 2^d times, our decimation factor is 2^d):
// - "48 x 48": a 48 x 48 template pasted at 12 random angles into a 2048 x 2048 scene,
//   factor 4, our angle step 5 degrees, threshold 125, the whole circle; once on a texture
//   coarser than the factor and once on one finer than it, the fine one also at factor 2;
// - "762 x 521": a 762 x 521 template padded to its diagonal and masked (so that its turned
//   corners stay inside the frame) at three rotations, -10, 0 and 10 degrees, in a
//   4024 x 3036 scene, factor 8, our angle step 10 degrees over -10 ... 10;
// - photographs of the scikit-image data set (when the package is installed): a part of each
//   photograph turned by a known angle and pasted back into a copy of it, searched over the
//   whole circle, factor 4, our angle step 5 degrees.
// The check lists both sides' matches against the pasted poses (found: within 3 pixels and 4
// degrees); "same" needs both to find the same pasted instances and every match of either
// side to have one of the other within 3 pixels and 6 degrees (the coarser angle step).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <emmintrin.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "bench/BenchScenes.h"
#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder3.h"
#include "tools/template/TemplateToolsRegistration.h"

namespace {

using namespace zyl;

constexpr double kPi = 3.14159265358979323846;

// ---- the peer ----

namespace peer {

// A match: the template's centre ((rows - 1) / 2, (columns - 1) / 2) in scene pixels (row,
// column), the angle in degrees (the template turned counter-clockwise on screen) and the
// score 255·r² (r the correlation, 0 when negative).
struct Match {
  double row = 0, col = 0, angle = 0, score = 0;
};

struct Params {
  double minAngle = 0, maxAngle = 360;
  int depth = 2;           // pyramid levels above the image
  double threshold = 125;  // final score
  double minDistance = 0;  // between reported matches (pixels); 0: a third of the smaller side
};

// A template turned for one level and angle: the template rows with used pixels, each with
// its span, and their values as 16-bit words one row after the other (each row padded with
// zeros to whole groups of eight); the sums of the used pixels.
struct Turned {
  int rows = 0, cols = 0;
  struct Row {
    int k = 0, a = 0, b = 0, off = 0, groups = 0;  // template row, span [a, b), words from off
  };
  std::vector<Row> r;
  std::vector<int16_t> w;
  double n = 0, sx = 0, vt = 0;
};

Turned Turn(const cv::Mat& t, const cv::Mat& m, double angle) {
  const cv::Point2f c((t.cols - 1) / 2.0f, (t.rows - 1) / 2.0f);
  const cv::Mat R = cv::getRotationMatrix2D(c, angle, 1.0);
  cv::Mat tt, mm;
  cv::warpAffine(t, tt, R, t.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  cv::warpAffine(m, mm, R, t.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT);
  Turned out;
  out.rows = t.rows, out.cols = t.cols;
  double sxx = 0;
  for (int i = 0; i < t.rows; ++i) {
    int a = -1, b = -1;
    for (int j = 0; j < t.cols; ++j)
      if (mm.at<uint8_t>(i, j)) {
        if (a < 0) a = j;
        b = j + 1;
      }
    if (a < 0) continue;
    const Turned::Row row{i, a, b, static_cast<int>(out.w.size()), (b - a + 7) / 8};
    out.w.resize(out.w.size() + 8 * static_cast<size_t>(row.groups), 0);
    for (int j = a; j < b; ++j)
      if (mm.at<uint8_t>(i, j)) {
        const int v = tt.at<uint8_t>(i, j);
        out.w[static_cast<size_t>(row.off + j - a)] = static_cast<int16_t>(v);
        out.n += 1, out.sx += v, sxx += static_cast<double>(v) * v;
      }
    out.r.push_back(row);
  }
  out.vt = out.n * sxx - out.sx * out.sx;
  return out;
}

// A level of the scene: the pixels with sixteen columns of padding (the inner products read
// whole groups of eight, four windows sixteen) and the running row sums of v and v².
struct Level {
  cv::Mat img;  // rows × (cols + 16)
  int rows = 0, cols = 0;
  std::vector<uint32_t> s, q;  // (cols + 1) per row
  explicit Level(const cv::Mat& m) : rows(m.rows), cols(m.cols) {
    cv::copyMakeBorder(m, img, 0, 0, 0, 16, cv::BORDER_CONSTANT, cv::Scalar(0));
    s.assign(static_cast<size_t>(rows) * (cols + 1), 0);
    q.assign(static_cast<size_t>(rows) * (cols + 1), 0);
    for (int i = 0; i < rows; ++i) {
      const uint8_t* p = m.ptr<uint8_t>(i);
      uint32_t* a = &s[static_cast<size_t>(i) * (cols + 1)];
      uint32_t* b = &q[static_cast<size_t>(i) * (cols + 1)];
      for (int j = 0; j < cols; ++j) a[j + 1] = a[j] + p[j], b[j + 1] = b[j] + p[j] * p[j];
    }
  }
};

// Σ image·template over the used pixels of the window at (i, j): SSE2 multiply-adds of eight
// 16-bit products at a time, one accumulator over the whole template (32-bit lanes: sums
// of large templates are taken row by row into 64 bits).
inline int64_t Dot(const Level& L, const Turned& t, int i, int j) {
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero;
  int64_t total = 0;
  const bool large = t.n * 255.0 * 255.0 >= 2147483647.0;
  const int16_t* w = t.w.data();
  for (const Turned::Row& row : t.r) {
    const uint8_t* p = L.img.ptr<uint8_t>(i + row.k) + j + row.a;
    const int16_t* q = w + row.off;
    for (int g = 0; g < row.groups; ++g) {
      const __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * g)), zero);
      acc = _mm_add_epi32(acc, _mm_madd_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 8 * g))));
    }
    if (large) {
      alignas(16) uint32_t lanes[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
      total += static_cast<int64_t>(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
      acc = zero;
    }
  }
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
  return total + lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// The same for the four windows at (i, j) … (i, j + 3), sharing the template's loads.
inline void Dot4(const Level& L, const Turned& t, int i, int j, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
  const int16_t* w = t.w.data();
  for (const Turned::Row& row : t.r) {
    const uint8_t* p = L.img.ptr<uint8_t>(i + row.k) + j + row.a;
    const int16_t* q = w + row.off;
    for (int g = 0; g < row.groups; ++g) {
      const __m128i tw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 8 * g));
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * g));  // 16 pixels
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), tw));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpacklo_epi8(_mm_srli_si128(v, 1), zero), tw));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(_mm_srli_si128(v, 2), zero), tw));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpacklo_epi8(_mm_srli_si128(v, 3), zero), tw));
    }
  }
  // the four horizontal sums at once
  const __m128i s01 = _mm_add_epi32(_mm_unpacklo_epi32(a0, a1), _mm_unpackhi_epi32(a0, a1));
  const __m128i s23 = _mm_add_epi32(_mm_unpacklo_epi32(a2, a3), _mm_unpackhi_epi32(a2, a3));
  const __m128i s = _mm_add_epi32(_mm_unpacklo_epi64(s01, s23), _mm_unpackhi_epi64(s01, s23));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), s);
}

// The window sums over the used pixels of every position of output row i (nc positions).
void RowSums(const Level& L, const Turned& t, int i, int nc, std::vector<uint32_t>& sy, std::vector<uint32_t>& syy) {
  sy.assign(static_cast<size_t>(nc), 0u);
  syy.assign(static_cast<size_t>(nc), 0u);
  const size_t stride = static_cast<size_t>(L.cols) + 1;
  for (const Turned::Row& row : t.r) {
    const uint32_t* s = &L.s[static_cast<size_t>(i + row.k) * stride];
    const uint32_t* q = &L.q[static_cast<size_t>(i + row.k) * stride];
    for (int j = 0; j < nc; ++j) {
      sy[static_cast<size_t>(j)] += s[j + row.b] - s[j + row.a];
      syy[static_cast<size_t>(j)] += q[j + row.b] - q[j + row.a];
    }
  }
}

inline double ScoreOf(const Turned& t, double sy, double syy, int64_t dot) {
  const double vi = t.n * syy - sy * sy;
  if (vi <= 0 || t.vt <= 0) return 0;
  const double u = t.n * static_cast<double>(dot) - t.sx * sy;
  return u <= 0 ? 0 : 255.0 * u * u / (t.vt * vi);
}

inline double Score(const Level& L, const Turned& t, int i, int j) {
  double sy = 0, syy = 0;
  const size_t stride = static_cast<size_t>(L.cols) + 1;
  for (const Turned::Row& row : t.r) {
    const size_t at = static_cast<size_t>(i + row.k) * stride + static_cast<size_t>(j);
    sy += L.s[at + row.b] - L.s[at + row.a];
    syy += L.q[at + row.b] - L.q[at + row.a];
  }
  return ScoreOf(t, sy, syy, Dot(L, t, i, j));
}

// The angle step at a level: the far corner of the template moves about two pixels.
double StepAt(int rows, int cols) { return std::atan(2.0 / std::max(2.0, std::hypot(rows, cols) / 2)) * 180 / kPi; }

std::vector<Match> Find(const cv::Mat& scene, const cv::Mat& templ, const cv::Mat& mask, const Params& p) {
  std::vector<cv::Mat> sp{scene}, tp{templ}, mp{mask};
  for (int l = 1; l <= p.depth; ++l) {
    cv::Mat s, t, m;
    cv::pyrDown(sp.back(), s);
    cv::pyrDown(tp.back(), t);
    cv::resize(mp.back(), m, t.size(), 0, 0, cv::INTER_AREA);
    m = m == 255;  // used only where every finer pixel is
    sp.push_back(s), tp.push_back(t), mp.push_back(m);
  }
  std::vector<Level> levels;
  for (const cv::Mat& s : sp) levels.emplace_back(s);
  const int top = p.depth;
  std::vector<double> steps;
  for (int l = 0; l <= top; ++l) steps.push_back(StepAt(tp[static_cast<size_t>(l)].rows, tp[static_cast<size_t>(l)].cols));
  // turned templates by level and angle step (angles on each level's grid of steps)
  std::vector<std::map<long, Turned>> turned(static_cast<size_t>(top) + 1);
  auto turnedAt = [&](int l, long k) -> const Turned& {
    auto& cache = turned[static_cast<size_t>(l)];
    auto it = cache.find(k);
    if (it == cache.end())
      it = cache.emplace(k, Turn(tp[static_cast<size_t>(l)], mp[static_cast<size_t>(l)], k * steps[static_cast<size_t>(l)])).first;
    return it->second;
  };
  // thresholds: lower at the coarse levels, where smoothing lowers the scores
  auto thresholdAt = [&](int l) { return p.threshold * std::pow(0.75, l); };

  // top level: every angle step, every position; local maxima above the level's threshold
  std::vector<Match> cand;
  const Level& T = levels[static_cast<size_t>(top)];
  const int th = tp[static_cast<size_t>(top)].rows, tw = tp[static_cast<size_t>(top)].cols;
  if (T.rows < th || T.cols < tw) return {};
  const double topStep = steps[static_cast<size_t>(top)];
  const long k0 = static_cast<long>(std::floor(p.minAngle / topStep)), k1 = static_cast<long>(std::ceil(p.maxAngle / topStep));
  // the top: every angle step at every position, local maxima above the level's threshold
  const int nr = T.rows - th + 1, nc = T.cols - tw + 1;
  std::vector<float> map(static_cast<size_t>(nr) * nc);
  std::vector<uint32_t> sy, syy;
  const double lim = thresholdAt(top);
  for (long a = k0; a <= k1; ++a) {
    const Turned& t = turnedAt(top, a);
    for (int i = 0; i < nr; ++i) {
      RowSums(T, t, i, nc, sy, syy);
      float* m = &map[static_cast<size_t>(i) * nc];
      int j = 0;
      for (; j + 4 <= nc && t.n * 255.0 * 255.0 < 2147483647.0; j += 4) {
        uint32_t d[4];
        Dot4(T, t, i, j, d);
        for (int x = 0; x < 4; ++x)
          m[j + x] = static_cast<float>(ScoreOf(t, sy[static_cast<size_t>(j + x)], syy[static_cast<size_t>(j + x)], d[x]));
      }
      for (; j < nc; ++j)
        m[j] = static_cast<float>(ScoreOf(t, sy[static_cast<size_t>(j)], syy[static_cast<size_t>(j)], Dot(T, t, i, j)));
    }
    for (int i = 0; i < nr; ++i)
      for (int j = 0; j < nc; ++j) {
        const float v = map[static_cast<size_t>(i) * nc + j];
        if (v < lim) continue;
        bool peak = true;
        for (int di = -1; di <= 1 && peak; ++di)
          for (int dj = -1; dj <= 1 && peak; ++dj) {
            const int y = i + di, x = j + dj;
            if ((di || dj) && y >= 0 && x >= 0 && y < nr && x < nc && map[static_cast<size_t>(y) * nc + x] > v) peak = false;
          }
        if (peak) cand.push_back({static_cast<double>(i), static_cast<double>(j), a * topStep, v});
      }
  }
  // the best candidate per place at the top, at most 64
  std::sort(cand.begin(), cand.end(), [](const Match& a, const Match& b) { return a.score > b.score; });
  const double near = std::min(th, tw) / 2.0;
  std::vector<Match> kept;
  for (const Match& c : cand) {
    bool taken = false;
    for (const Match& k : kept) taken = taken || std::hypot(c.row - k.row, c.col - k.col) < near;
    if (!taken) kept.push_back(c);
    if (kept.size() >= 64) break;
  }
  // refinement level by level: position ±2 about twice the coarser one, angle ± the coarser step
  std::vector<Match> out;
  for (Match m : kept) {
    bool alive = true;
    for (int l = top - 1; l >= 0 && alive; --l) {
      const Level& L = levels[static_cast<size_t>(l)];
      const int lh = tp[static_cast<size_t>(l)].rows, lw = tp[static_cast<size_t>(l)].cols;
      const double step = steps[static_cast<size_t>(l)], span = steps[static_cast<size_t>(l + 1)];
      const long mid = std::lround(m.angle / step), k = std::max(1L, static_cast<long>(std::ceil(span / step)));
      Match best{0, 0, m.angle, -1};
      const int ci = static_cast<int>(std::lround(2 * m.row)), cj = static_cast<int>(std::lround(2 * m.col));
      for (long s = mid - k; s <= mid + k; ++s) {
        const Turned& t = turnedAt(l, s);
        for (int i = ci - 2; i <= ci + 2; ++i)
          for (int j = cj - 2; j <= cj + 2; ++j) {
            if (i < 0 || j < 0 || i + lh > L.rows || j + lw > L.cols) continue;
            const double v = Score(L, t, i, j);
            if (v > best.score) best = {static_cast<double>(i), static_cast<double>(j), s * step, v};
          }
      }
      alive = best.score >= thresholdAt(l);
      m = best;
    }
    if (!alive || m.score < p.threshold) continue;
    out.push_back({m.row + (templ.rows - 1) / 2.0, m.col + (templ.cols - 1) / 2.0, m.angle, m.score});
  }
  std::sort(out.begin(), out.end(), [](const Match& a, const Match& b) { return a.score > b.score; });
  const double d = p.minDistance > 0 ? p.minDistance : std::min(templ.rows, templ.cols) / 3.0;
  std::vector<Match> final;
  for (const Match& m : out) {
    bool taken = false;
    for (const Match& f : final) taken = taken || std::hypot(m.row - f.row, m.col - f.col) < d;
    if (!taken) final.push_back(m);
  }
  return final;
}

}  // namespace peer

// ---- scenes ----

using zylbench::Texture;

// A pasted instance: where the template's centre lies and how it is turned (degrees,
// counter-clockwise on screen, as the peer and our "Angle" count).
struct Pose {
  double row, col, angle;
};

struct Case {
  std::string name;
  cv::Mat scene, templ, mask;
  XYf centre;  // the template's centre as we teach it
  std::vector<Pose> truth;
  double minAngle, maxAngle, step, threshold;
  int factor;
};

// Pastes `patch` (its pixels under `mask`) with its point (cr, cc) at `at`, turned by the pose.
void Paste(cv::Mat& scene, const cv::Mat& patch, const cv::Mat& mask, double cr, double cc, const Pose& at) {
  cv::Mat M = cv::getRotationMatrix2D({static_cast<float>(cc), static_cast<float>(cr)}, at.angle, 1.0);
  M.at<double>(0, 2) += at.col - cc;
  M.at<double>(1, 2) += at.row - cr;
  cv::Mat w, wm;
  cv::warpAffine(patch, w, M, scene.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  cv::warpAffine(mask, wm, M, scene.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT);
  w.copyTo(scene, wm);
}

Case SmallCase(double sigma, const std::string& name, int factor = 4) {
  Case c;
  c.name = name;
  const cv::Mat patch = Texture(100, 100, 5, sigma);
  c.templ = patch(cv::Rect(26, 26, 48, 48)).clone();
  c.mask = cv::Mat(48, 48, CV_8U, cv::Scalar(255));
  c.centre = {23.5f, 23.5f};
  c.scene = Texture(2048, 2048, 9, sigma);
  cv::Mat disc(100, 100, CV_8U, cv::Scalar(0));
  cv::circle(disc, {50, 50}, 40, cv::Scalar(255), -1);
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> ua(0, 360), up(100, 1900);
  while (c.truth.size() < 12) {
    const Pose p{up(rng), up(rng), ua(rng)};
    bool free = true;
    for (const Pose& q : c.truth) free = free && std::hypot(q.row - p.row, q.col - p.col) >= 120;
    if (!free) continue;
    Paste(c.scene, patch, disc, 49.5, 49.5, p);
    c.truth.push_back(p);
  }
  c.minAngle = 0, c.maxAngle = 355, c.step = 5, c.threshold = 125, c.factor = factor;
  return c;
}

Case LargeCase() {
  Case c;
  c.name = "762 x 521 at 3 angles in 4024 x 3036";
  const int h = 521, w = 762, d = static_cast<int>(std::ceil(std::hypot(h, w)));
  const cv::Mat body = Texture(h, w, 21, 3.0);
  c.templ = cv::Mat(d, d, CV_8U, cv::Scalar(128));
  c.mask = cv::Mat(d, d, CV_8U, cv::Scalar(0));
  const cv::Rect inner((d - w) / 2, (d - h) / 2, w, h);
  body.copyTo(c.templ(inner));
  c.mask(inner).setTo(cv::Scalar(255));
  c.centre = {(d - 1) / 2.0f, (d - 1) / 2.0f};
  c.scene = Texture(3036, 4024, 22, 3.0);
  for (const Pose& p : {Pose{800, 900, -10}, Pose{2100, 1900, 0}, Pose{1200, 3050, 10}}) {
    Paste(c.scene, c.templ, c.mask, (d - 1) / 2.0, (d - 1) / 2.0, p);
    c.truth.push_back(p);
  }
  c.minAngle = -10, c.maxAngle = 10, c.step = 10, c.threshold = 150, c.factor = 8;
  return c;
}

const char* kPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data/";

// A photograph with a part of it turned and pasted back elsewhere; none when it is missing.
bool PhotoCase(const std::string& file, int size, double angle, Case& c) {
  cv::Mat img = cv::imread(std::string(kPhotoFolder) + file, cv::IMREAD_GRAYSCALE);
  if (img.empty() || img.rows < 3 * size || img.cols < 3 * size) return false;
  c.name = file + " " + std::to_string(size) + " px";
  const cv::Rect from(img.cols / 2 - size / 2, img.rows / 2 - size / 2, size, size);
  c.templ = img(from).clone();
  c.mask = cv::Mat(size, size, CV_8U, cv::Scalar(255));
  c.centre = {(size - 1) / 2.0f, (size - 1) / 2.0f};
  c.scene = img.clone();
  // the part turned, pasted near a corner
  const Pose at{size * 0.8, img.cols - size * 0.8, angle};
  Paste(c.scene, c.templ, c.mask, (size - 1) / 2.0, (size - 1) / 2.0, at);
  c.truth = {Pose{from.y + (size - 1) / 2.0, from.x + (size - 1) / 2.0, 0}, at};
  c.minAngle = 0, c.maxAngle = 355, c.step = 5, c.threshold = 150, c.factor = 4;
  return true;
}

// ---- both sides on a case ----

struct Rig {
  Case c;
  TChecker list;
  TTemplateFinder3* tool = nullptr;
  void* image = nullptr;
  explicit Rig(Case cs) : c(std::move(cs)) {
    RegisterTemplateTools();
    tool = dynamic_cast<TTemplateFinder3*>(list.AddTool(0, "TTemplateFinder3", "TF3"));
    tool->SetParam("WholePicture", 1);
    tool->SetParam("EnableRotate", 1);
    tool->SetParam("MinAngle", c.minAngle);
    tool->SetParam("MaxAngle", c.maxAngle);
    tool->SetParam("AngleStep", c.step);
    tool->SetParam("DecimateFactor", c.factor);
    tool->SetParam("Threshold", c.threshold);
    tool->SetParam("MaxCountActive", 1);
    tool->SetParam("MaxCount", 50);
    TTF3Template& t = tool->AddTemplate("t");
    t.Center = c.centre;
    t.Image.Reset(GlobalArrState, kravik::matToArr(GlobalArrState, c.templ, kravik::t::uint8));
    t.Mask.Reset(GlobalArrState, kravik::matToArr(GlobalArrState, c.mask, kravik::t::uint8));
    tool->WriteTemplates();
    tool->ReadTemplates(true);
    image = kravik::matToArr(GlobalArrState, c.scene, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, image);
  }
  std::vector<peer::Match> Ours(int threads) {
    tool->SetParam("NThreads", threads);
    tool->Reset();
    tool->Execute(image);
    std::vector<peer::Match> out;
    const int n = static_cast<int>(tool->GetResultFloat("Count"));
    for (int k = 1; k <= n; ++k) {
      XYf p{0, 0};
      bool valid = false;
      tool->GetPointValue(TCustomCheckerTool::IndexedName("MatchCenter", k), p, valid);
      out.push_back({p.x, p.y, tool->GetResultFloat(TCustomCheckerTool::IndexedName("Angle", k)),
                     tool->GetResultFloat(TCustomCheckerTool::IndexedName("Score", k))});
    }
    return out;
  }
  std::vector<peer::Match> Theirs() const {
    peer::Params p;
    p.minAngle = c.minAngle, p.maxAngle = c.maxAngle + (c.maxAngle - c.minAngle >= 300 ? c.step : 0);
    p.depth = static_cast<int>(std::lround(std::log2(c.factor)));
    p.threshold = c.threshold;
    p.minDistance = 0.75 * (c.templ.rows + c.templ.cols) / 2;
    if (c.mask.rows != cv::countNonZero(c.mask.col(c.mask.cols / 2)))  // a masked template: its used part
      p.minDistance = 0.75 * std::min(c.templ.rows, c.templ.cols) / 2;
    return peer::Find(c.scene, c.templ, c.mask, p);
  }
};

double AngleDiff(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360 - d);
}

// Which pasted pose each match is (-1: none).
std::vector<int> Assign(const std::vector<peer::Match>& m, const std::vector<Pose>& truth) {
  std::vector<int> out;
  for (const peer::Match& x : m) {
    int which = -1;
    for (size_t i = 0; i < truth.size(); ++i)
      if (std::hypot(x.row - truth[i].row, x.col - truth[i].col) < 3 && AngleDiff(x.angle, truth[i].angle) < 4)
        which = static_cast<int>(i);
    out.push_back(which);
  }
  return out;
}

// Whether a match of one side has one of the other side at its pose.
bool Near(const peer::Match& a, const peer::Match& b) {
  return std::hypot(a.row - b.row, a.col - b.col) < 3 && AngleDiff(a.angle, b.angle) < 6;
}

zylbench::Verdict Compare(Rig& r) {
  const std::vector<peer::Match> ours = r.Ours(0), theirs = r.Theirs();
  const std::vector<int> a = Assign(ours, r.c.truth), b = Assign(theirs, r.c.truth);
  const size_t n = r.c.truth.size();
  std::vector<int> foundA(n, 0), foundB(n, 0);
  for (int k : a)
    if (k >= 0) ++foundA[static_cast<size_t>(k)];
  for (int k : b)
    if (k >= 0) ++foundB[static_cast<size_t>(k)];
  int countA = 0, countB = 0, sameTruth = 0, alone = 0;
  for (size_t i = 0; i < n; ++i) {
    countA += foundA[i] > 0, countB += foundB[i] > 0;
    sameTruth += (foundA[i] > 0) == (foundB[i] > 0);
  }
  // matches of either side that the other side does not have
  for (const peer::Match& x : ours) alone += std::none_of(theirs.begin(), theirs.end(), [&](const peer::Match& y) { return Near(x, y); });
  for (const peer::Match& y : theirs) alone += std::none_of(ours.begin(), ours.end(), [&](const peer::Match& x) { return Near(x, y); });
  char note[200];
  std::snprintf(note, sizeof note, "pasted %zu: ours found %d of %zu matches, peer %d of %zu; %d not on both sides", n, countA,
                ours.size(), countB, theirs.size(), alone);
  // the pasted instances a side missed, with their angles
  std::string missed;
  for (const auto& [side, found] : {std::pair{"ours", &foundA}, std::pair{"peer", &foundB}})
    for (size_t i = 0; i < n; ++i)
      if (!(*found)[i]) {
        char one[64];
        std::snprintf(one, sizeof one, "; %s missed #%zu at %.1f deg", side, i, r.c.truth[i].angle);
        missed += one;
      }
  return zylbench::Verdict{sameTruth == static_cast<int>(n) && alone == 0, note + missed};
}

void AddCase(Case c) {
  auto rig = std::make_shared<Rig>(std::move(c));
  const std::string topic = "TF3 vs peer: " + rig->c.name;
  zylbench::Pair(
      topic,
      [rig](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(rig->Ours(static_cast<int>(st.range(0))).size());
      },
      [rig](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(rig->Theirs().size());
      },
      [rig] { return Compare(*rig); }, true, "peer");
}

}  // namespace

int main(int argc, char** argv) {
  AddCase(SmallCase(2.0, "48 x 48, 12 angles, coarse texture"));
  AddCase(SmallCase(1.0, "48 x 48, 12 angles, fine texture"));
  // the same at factor 2: the reduced image keeps enough of the fine texture for every pasted
  // instance to pass the raw threshold
  AddCase(SmallCase(1.0, "48 x 48, 12 angles, fine texture, factor 2", 2));
  AddCase(LargeCase());
  for (const auto& [file, size, angle] :
       {std::tuple{"camera.png", 96, 37.0}, std::tuple{"astronaut.png", 120, 200.0}, std::tuple{"chelsea.png", 100, 123.0},
        std::tuple{"motorcycle_left.png", 120, 75.0}}) {
    Case c;
    if (PhotoCase(file, size, angle, c)) AddCase(std::move(c));
  }
  // runs of a tenth of a second to several seconds: few, long repetitions
  return zylbench::Main(argc, argv, "TemplateFinder3 against a pyramid NCC matcher", {5, 0.2});
}
