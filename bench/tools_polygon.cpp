// deps: zyl_tools_polygon zyl_checker zyl_kravik opencv_calib3d opencv_video
// The polygon matching tools fitting one 200-vertex model (a five-lobed outline of radius
// about 500) to its outline in a 2048 x 2048 8-bit scene, turned by 0.5 degrees and moved by
// (1.2, -0.8): 400 trace lines of 21 samples, the edge on each, an affine fit, three passes.
// Against cv::findTransformECC (Euclidean, three iterations) aligning the model drawn the same
// way to the scene; PolygonMatch3 searches three rotations first (-1, 0, 1 degree) with one
// fit each and keeps the best, the OpenCV side runs ECC from the same three starts and keeps
// the best correlation.  The check: both put the model onto the drawn outline, every vertex
// within 0.25 pixel.  ECC aligns every pixel of the model's square, so it does far more work
// than a fit on traced edges; the row "estimateAffine2D x3" times that lighter job (the same
// trace lines sampled by cv::remap, the edge by the largest central difference, three
// cv::estimateAffine2D refinements of the outline points to their edges), which stays several
// pixels off here because point pairs along the normals do not see the slide along the outline.
// PolyLineEdgeFaults2 along the same outline (one trace line every 2 pixels, about 1700),
// against the profile sampling alone with cv::remap and the same edge pick.  The check: the
// same number of edge points, each within 0.15 pixel of the other's, and no fault found.
// (The OpenCV side reads a float copy of the scene made once, outside the timing, and keeps
// its maps and profiles from run to run, so its time does not hang on whether the allocator
// hands it fresh pages; the program takes the median of 15 repetitions.)
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/polygon/PolyLineEdgeFaults2.h"
#include "tools/polygon/PolygonToolBase.h"
#include "tools/polygon/PolygonToolsRegistration.h"
#include "views/Overlay.h"

namespace {

using namespace zyl;

constexpr int kSize = 2048, kVertices = 200, kLines = 400, kPasses = 3;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTurn = 0.5 * kPi / 180, kShiftX = 1.2, kShiftY = -0.8, kMid = 1024;

// Points are (x, y) as the tools take them: x the row, y the column.
using Pts = std::vector<cv::Point2d>;

Pts Model() {
  Pts m;
  for (int i = 0; i < kVertices; ++i) {
    const double a = 2 * kPi * i / kVertices, r = 500 + 60 * std::cos(5 * a) + 30 * std::sin(3 * a);
    m.push_back({kMid + r * std::cos(a), kMid + r * std::sin(a)});
  }
  return m;
}

cv::Point2d Truth(cv::Point2d p) {
  const double c = std::cos(kTurn), s = std::sin(kTurn), x = p.x - kMid, y = p.y - kMid;
  return {kMid + c * x - s * y + kShiftX, kMid + s * x + c * y + kShiftY};
}

Pts Outline() {
  Pts o;
  for (const cv::Point2d& p : Model()) o.push_back(Truth(p));
  return o;
}

// The polygon filled bright on dark into a rows x cols picture whose pixel (0, 0) is the point
// `origin`: drawn at 4 times the size (pixel centres at integers), shrunk by area, blurred.
cv::Mat Render(const Pts& polygon, int rows, int cols, cv::Point2d origin) {
  constexpr int k = 4;
  cv::Mat big(rows * k, cols * k, CV_8U, cv::Scalar(50));
  std::vector<cv::Point> poly;
  for (const cv::Point2d& p : polygon)
    poly.push_back({static_cast<int>(std::lround(((p.y - origin.y + 0.5) * k - 0.5) * 16)),
                    static_cast<int>(std::lround(((p.x - origin.x + 0.5) * k - 0.5) * 16))});
  cv::fillPoly(big, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(200), cv::LINE_8, 4);
  cv::Mat small;
  cv::resize(big, small, {cols, rows}, 0, 0, cv::INTER_AREA);
  cv::GaussianBlur(small, small, {0, 0}, 1.0);
  return small;
}

const cv::Mat& Scene() {
  static const cv::Mat img = Render(Outline(), kSize, kSize, {0, 0});
  return img;
}

// The model drawn the same way into the square round it that findTransformECC aligns.
constexpr int kTemplateSize = 1280;
constexpr double kTemplateOrigin = kMid - kTemplateSize / 2;
const cv::Mat& TemplateF() {
  static const cv::Mat t = [] {
    cv::Mat m;
    Render(Model(), kTemplateSize, kTemplateSize, {kTemplateOrigin, kTemplateOrigin}).convertTo(m, CV_32F);
    return m;
  }();
  return t;
}

const cv::Mat& SceneF() {
  static const cv::Mat f = [] {
    cv::Mat m;
    Scene().convertTo(m, CV_32F);
    return m;
  }();
  return f;
}

std::string PolygonText(const Pts& p) {
  std::string s = "[";
  char buf[64];
  for (const cv::Point2d& q : p) {
    std::snprintf(buf, sizeof buf, "(%.4f;%.4f)", q.x, q.y);
    s += buf;
  }
  return s + "]";
}

double WorstVertex(const Pts& fitted) {
  const Pts want = Outline();
  if (fitted.size() != want.size()) return 1e9;
  double worst = 0;
  for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, cv::norm(fitted[i] - want[i]));
  return worst;
}

// ---- our tools ----

struct Rig {
  TChecker list;
  TPolygonToolBase* pm[3] = {nullptr, nullptr, nullptr};
  TPolyLineEdgeFaults2* faults = nullptr;
  void* image = nullptr;
  Rig() {
    RegisterPolygonTools();
    const char* classes[] = {"TPolygonMatch", "TPolygonMatch2", "TPolygonMatch3"};
    for (int i = 0; i < 3; ++i) {
      pm[i] = dynamic_cast<TPolygonToolBase*>(list.AddTool(i, classes[i], std::string(classes[i] + 1)));
      TPolygonToolBase& t = *pm[i];
      t.Polygons().SetPolygonText(t.Polygons().Add(), PolygonText(Model()));
      for (auto [k, v] : std::vector<std::pair<const char*, double>>{
               {"UseTraceLineCount", 1}, {"TraceLines", kLines}, {"TraceStart", -10}, {"TraceStop", 10},
               {"TraceStep", 1}, {"EdgeSelect", 1}, {"EdgeMatchType", 2}, {"EdgeMatchCount", kPasses},
               {"KeepPercent", 100}, {"FinalFitActive", 0}, {"StopIfWorseActive", 0}, {"StopPercentActive", 0},
               {"MinPercentActive", 0}})
        t.SetParam(k, v);
    }
    for (auto [k, v] : std::vector<std::pair<const char*, double>>{
             {"EnableSearch", 1}, {"EnableRotation", 1}, {"MinRotation", -1}, {"MaxRotation", 1}, {"StepRotation", 1}})
      pm[2]->SetParam(k, v);
    faults = dynamic_cast<TPolyLineEdgeFaults2*>(list.AddTool(3, "TPolyLineEdgeFaults2", "Faults"));
    faults->Polygons().SetPolygonText(faults->Polygons().Add(), PolygonText(Outline()));
    for (auto [k, v] : std::vector<std::pair<const char*, double>>{
             {"ClosedPolygons", 1}, {"UseTraceLineCount", 0}, {"StepLength", 2}, {"TraceStart", -10},
             {"TraceStop", 10}, {"TraceStep", 1}, {"EdgeSelect", 1}, {"MatchResult", 0}})
      faults->SetParam(k, v);
    image = kravik::matToArr(GlobalArrState, Scene(), kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, image);
  }
};

Rig& R() {
  static Rig rig;
  return rig;
}

Pts ItemPoints(TPolygonToolBase& t, const std::string& name) {
  Pts v;
  if (t.Overlay())
    if (auto* p = dynamic_cast<TOverlayPolygon*>(t.Overlay()->FindItem(name)))
      for (const TVertex& x : p->vertices) v.push_back({x.point.x, x.point.y});
  return v;
}

// ---- the same jobs with OpenCV ----

// Equally spaced points round the closed polygon (the first at its first vertex) with the unit
// normals of their edges.
void StepNormals(const Pts& poly, int count, Pts& points, Pts& normals) {
  points.clear();
  normals.clear();
  const size_t n = poly.size();
  double perimeter = 0;
  for (size_t i = 0; i < n; ++i) perimeter += cv::norm(poly[(i + 1) % n] - poly[i]);
  const double step = perimeter / count;
  size_t edge = 0;
  double at = 0, start = 0;  // arc length of the next point, of the current edge's start
  for (int k = 0; k < count; ++k, at += step) {
    double len = cv::norm(poly[(edge + 1) % n] - poly[edge]);
    while (at > start + len && edge + 1 < n) {
      start += len;
      ++edge;
      len = cv::norm(poly[(edge + 1) % n] - poly[edge]);
    }
    const cv::Point2d d = (poly[(edge + 1) % n] - poly[edge]) * (1.0 / len);
    points.push_back(poly[edge] + d * (at - start));
    normals.push_back({d.y, -d.x});
  }
}

// The maps and profiles of one caller, kept from run to run.
struct RemapBuffers {
  cv::Mat mapX, mapY, prof;
};

// The edge on every trace line p + n·t, t = -10 … 10: remapped samples, the largest central
// difference, a parabola through it.  NaN where none is found.
std::vector<double> TraceEdges(const Pts& points, const Pts& normals, RemapBuffers& b) {
  const int n = static_cast<int>(points.size()), m = 21;
  b.mapX.create(n, m, CV_32F), b.mapY.create(n, m, CV_32F);
  cv::Mat &mapX = b.mapX, &mapY = b.mapY, &prof = b.prof;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const cv::Point2d q = points[static_cast<size_t>(i)] + normals[static_cast<size_t>(i)] * (j - 10.0);
      mapX.at<float>(i, j) = static_cast<float>(q.y);
      mapY.at<float>(i, j) = static_cast<float>(q.x);
    }
  cv::remap(SceneF(), prof, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
  std::vector<double> t(static_cast<size_t>(n), std::nan(""));
  for (int i = 0; i < n; ++i) {
    const float* v = prof.ptr<float>(i);
    int best = -1;
    double top = 5;  // the threshold
    for (int j = 1; j + 1 < m; ++j)
      if (std::fabs(v[j + 1] - v[j - 1]) > top) top = std::fabs(v[j + 1] - v[j - 1]), best = j;
    if (best < 2 || best > m - 3) continue;
    const double a = std::fabs(v[best] - v[best - 2]), b = top, c = std::fabs(v[best + 2] - v[best]);
    const double den = a - 2 * b + c;
    t[static_cast<size_t>(i)] = best - 10.0 + (den != 0 ? 0.5 * (a - c) / den : 0.0);
  }
  return t;
}

struct CvFit {
  cv::Matx33d A = cv::Matx33d::eye();
  double rms = 0;
};

Pts Apply(const cv::Matx33d& A, const Pts& p) {
  Pts out;
  for (const cv::Point2d& q : p) out.push_back({A(0, 0) * q.x + A(0, 1) * q.y + A(0, 2), A(1, 0) * q.x + A(1, 1) * q.y + A(1, 2)});
  return out;
}

CvFit CvRefine(cv::Matx33d start) {
  CvFit f;
  f.A = start;
  const Pts model = Model();
  Pts points, normals;
  for (int pass = 0; pass < kPasses; ++pass) {
    static RemapBuffers buffers;
    StepNormals(Apply(f.A, model), kLines, points, normals);
    const std::vector<double> t = TraceEdges(points, normals, buffers);
    std::vector<cv::Point2f> from, to;
    double sq = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      if (std::isnan(t[i])) continue;
      from.emplace_back(static_cast<float>(points[i].x), static_cast<float>(points[i].y));
      const cv::Point2d e = points[i] + normals[i] * t[i];
      to.emplace_back(static_cast<float>(e.x), static_cast<float>(e.y));
      sq += t[i] * t[i];
    }
    f.rms = from.empty() ? 1e9 : std::sqrt(sq / from.size());
    const cv::Mat H = cv::estimateAffine2D(from, to);
    if (H.empty()) break;
    const cv::Matx33d step(H.at<double>(0, 0), H.at<double>(0, 1), H.at<double>(0, 2), H.at<double>(1, 0),
                           H.at<double>(1, 1), H.at<double>(1, 2), 0, 0, 1);
    f.A = step * f.A;
  }
  return f;
}

// A turn about the middle by `deg` degrees.
cv::Matx33d Turn(double deg) {
  const double a = deg * kPi / 180, c = std::cos(a), s = std::sin(a);
  return {c, -s, kMid - c * kMid + s * kMid, s, c, kMid - s * kMid - c * kMid, 0, 0, 1};
}

// findTransformECC (Euclidean) of the drawn model to the scene from a turn by `deg` degrees,
// `iterations` steps; the fit as a transform of (row, column) points.
CvFit CvEcc(double deg, int iterations) {
  // ECC works on (column, row); the template's pixel (0, 0) is the model's point
  // (kTemplateOrigin, kTemplateOrigin)
  const cv::Matx33d toTemplate(1, 0, -kTemplateOrigin, 0, 1, -kTemplateOrigin, 0, 0, 1);
  const cv::Matx33d swap(0, 1, 0, 1, 0, 0, 0, 0, 1);
  const cv::Matx33d start = swap * Turn(deg) * toTemplate.inv() * swap;
  cv::Mat warp = (cv::Mat_<float>(2, 3) << start(0, 0), start(0, 1), start(0, 2), start(1, 0), start(1, 1), start(1, 2));
  CvFit f;
  try {
    f.rms = -cv::findTransformECC(TemplateF(), SceneF(), warp, cv::MOTION_EUCLIDEAN,
                                  cv::TermCriteria(cv::TermCriteria::COUNT, iterations, 0), cv::noArray(), 5);
  } catch (const cv::Exception&) {
    f.rms = 1e9;
  }
  const cv::Matx33d w(warp.at<float>(0, 0), warp.at<float>(0, 1), warp.at<float>(0, 2), warp.at<float>(1, 0),
                      warp.at<float>(1, 1), warp.at<float>(1, 2), 0, 0, 1);
  f.A = swap * w * swap * toTemplate;
  return f;
}

CvFit CvSearch() {
  CvFit best;
  best.rms = 1e18;
  for (double deg : {-1.0, 0.0, 1.0}) {
    const CvFit f = CvEcc(deg, kPasses);
    if (f.rms < best.rms) best = f;
  }
  return best;
}

// The fault tool's profile: a trace line every 2 pixels round the outline, the edge on each,
// its signed distance from the outline.
struct CvProfile {
  Pts edges;
  std::vector<double> d;
};

CvProfile CvFaultProfile() {
  const Pts outline = Outline();
  double perimeter = 0;
  for (size_t i = 0; i < outline.size(); ++i) perimeter += cv::norm(outline[(i + 1) % outline.size()] - outline[i]);
  Pts points, normals;
  static RemapBuffers buffers;
  StepNormals(outline, static_cast<int>(std::floor(perimeter / 2)), points, normals);
  const std::vector<double> t = TraceEdges(points, normals, buffers);
  CvProfile p;
  for (size_t i = 0; i < t.size(); ++i) {
    p.d.push_back(t[i]);
    if (!std::isnan(t[i])) p.edges.push_back(points[i] + normals[i] * t[i]);
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const char* names[] = {"PolygonMatch", "PolygonMatch2", "PolygonMatch3"};
  for (int i = 0; i < 3; ++i) {
    auto ours = [i](benchmark::State& st) {
      for (auto _ : st) {
        R().pm[i]->Reset();
        benchmark::DoNotOptimize(R().pm[i]->Execute(R().image));
      }
    };
    auto cv = [i](benchmark::State& st) {
      for (auto _ : st) benchmark::DoNotOptimize(i == 2 ? CvSearch().rms : CvEcc(0, kPasses).rms);
    };
    auto check = [i]() {
      TPolygonToolBase& t = *R().pm[i];
      t.Reset();
      t.Execute(R().image);
      const double ours = WorstVertex(ItemPoints(t, "MatchedPolygon.1"));
      const CvFit c = i == 2 ? CvSearch() : CvEcc(0, kPasses);
      const double theirs = WorstVertex(Apply(c.A, Model()));
      char text[200];
      std::snprintf(text, sizeof text, "worst vertex ours %.3f px (%g passes), OpenCV %.3f px", ours,
                    t.GetResultFloat("Iterations"), theirs);
      return zylbench::Verdict{ours <= 0.25 && theirs <= 0.25, text};
    };
    zylbench::Pair(std::string(names[i]) + (i == 2 ? " 2048^2, 200 v, 3 angles" : " 2048^2, 200 vertices"), ours, cv,
                   check);
  }
  zylbench::Single("estimateAffine2D x3, 400 lines", [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvRefine(cv::Matx33d::eye()).rms);
  }, false);
  std::printf("estimateAffine2D x3: worst vertex %.3f px\n", WorstVertex(Apply(CvRefine(cv::Matx33d::eye()).A, Model())));
  auto oursFaults = [](benchmark::State& st) {
    for (auto _ : st) {
      R().faults->Reset();
      benchmark::DoNotOptimize(R().faults->Execute(R().image));
    }
  };
  auto cvFaults = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvFaultProfile().d.size());
  };
  auto checkFaults = []() {
    TPolyLineEdgeFaults2& t = *R().faults;
    t.Reset();
    t.Execute(R().image);
    const Pts ours = ItemPoints(t, "EdgePoints");
    const CvProfile c = CvFaultProfile();
    double worst = 0;
    for (const cv::Point2d& p : ours) {
      double nearest = 1e9;
      for (const cv::Point2d& q : c.edges) nearest = std::min(nearest, cv::norm(p - q));
      worst = std::max(worst, nearest);
    }
    char text[200];
    std::snprintf(text, sizeof text, "%zu edge points (OpenCV %zu), farthest apart %.3f px, %g faults, %g missing",
                  ours.size(), c.edges.size(), worst, t.GetResultFloat("Faults"), t.GetResultFloat("MissingPoints"));
    return zylbench::Verdict{ours.size() == c.edges.size() && worst <= 0.15 && t.GetResultFloat("Faults") == 0 &&
                                 t.GetResultFloat("MissingPoints") == 0,
                             text};
  };
  zylbench::Pair("PolyLineEdgeFaults2 profile, 200 v", oursFaults, cvFaults, checkFaults);
  zylbench::Defaults runs;
  runs.repetitions = 15;
  return zylbench::Main(argc, argv, "Polygon matching and polyline fault tools against OpenCV", runs);
}
