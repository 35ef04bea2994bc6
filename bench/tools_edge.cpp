// deps: zyl_kravik zyl_tools_edge
// Edge search and fits against the floor of the same job in OpenCV: a comb of 100 trace lines
// of 200 samples on a 2048 x 2048 image (profiles, filter, edges and the comb's line search,
// against cv::remap of the same sample points plus a 1-D Sobel along them), and the robust
// circle fit on 1,000 points with 30 % outliers (against cv::fitEllipse on the inliers alone).
// The line finder, line finder 2 and single line finder tool objects run the same comb as whole
// tools (settings, overlay, results, reference system) against the same floor.  The radial and
// arcial line finders search the same edge from a centre 100 pixels before it, through a fan of
// rays or concentric arcs, against cv::remap of their own sample points plus the same Sobel.
// The width gauger measures a light band 20.5 pixels wide on a 512 x 512 image through 100
// trace lines of 41 samples per side, against cv::remap of the same points plus the Sobel; its
// mean width is checked against its own rule applied to the band without noise.
// The circle gauger (360 radial trace lines of 41 samples, twice: a robust fit refines the
// centre), the radial arc finder and the multi arc finder (360 trace lines of 41 samples each)
// run on a drawn disc against cv::remap of the same sample points plus the 1-D Sobel: the arc
// finders against both passes' points, as first measured, and against their own pass's.
#include <cmath>
#include <random>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "tools/edge/ArcialLineFinder.h"
#include "tools/edge/CircleGauger.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/LineFinder.h"
#include "tools/edge/LineFinder2.h"
#include "tools/edge/MultiArcFinder.h"
#include "tools/edge/RadialArcFinder.h"
#include "tools/edge/RadialLineFinder.h"
#include "tools/edge/SingleLineFinder.h"
#include "tools/edge/WidthGauger.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikTypes.h"

namespace {

using namespace kravik;

constexpr double kEdgeCol = 1000.37;  // the edge: column 1000.37 + 0.02 · (row − 1024)

struct Rig {
  ArrState s = newArrState(0, 0, 0);
  cv::Mat image;
  void* img = nullptr;
  void* comb = nullptr;
  void* scalars[11] = {};
  cv::Mat mapX, mapY;  // 100 rows of 200 sample points, the same points as the comb's
  std::vector<XYf> circlePts, inliers;
  void* circleVec = nullptr;

  Rig() {
    image.create(2048, 2048, CV_8U);
    std::mt19937 rng(1);
    std::normal_distribution<double> g(0, 2);
    for (int r = 0; r < 2048; ++r)
      for (int c = 0; c < 2048; ++c) {
        const double d = c - (kEdgeCol + 0.02 * (r - 1024));
        image.at<uint8_t>(r, c) = cv::saturate_cast<uint8_t>(50 + 75 * (1 + std::erf(d / 1.414)) + g(rng));
      }
    img = matToArr(s, image, t::uint8);
    // Base line along the rows at column 900; trace lines run along the columns, 200 px.
    comb = _traceLineComb(s, XYf{774, 900}, XYf{1, 0}, 0, 495, 5);
    for (int k = 0; k < vecLen(comb); ++k) vecData<Lin2f>(comb)[k].d = XYf{0, 200};
    _keepArr(s, img);
    _keepArr(s, comb);
    const float vals[11] = {0, 1, 1.0f / 199, 1, 2, 1, 1, 0, 0, 0, 20};
    for (int i = 0; i < 11; ++i) {
      scalars[i] = _newVecAlign(s, t::Float, 1, 1, 0);
      vecData<float>(scalars[i])[0] = vals[i];
      _keepArr(s, scalars[i]);
    }
    mapX.create(100, 200, CV_32F);
    mapY.create(100, 200, CV_32F);
    for (int k = 0; k < 100; ++k)
      for (int j = 0; j < 200; ++j) {
        const Lin2f& l = vecData<Lin2f>(comb)[k];
        const float tt = static_cast<float>(j) / 199;
        mapY.at<float>(k, j) = l.p.x + tt * l.d.x;  // rows
        mapX.at<float>(k, j) = l.p.y + tt * l.d.y;  // columns
      }
    std::uniform_real_distribution<double> ang(0, 2 * 3.14159265358979), u(0, 400);
    std::normal_distribution<double> n(0, 0.05);
    for (int i = 0; i < 700; ++i) {
      const double a = ang(rng), r = 120 + n(rng);
      circlePts.push_back(XYf{static_cast<float>(200 + r * std::cos(a)), static_cast<float>(210 + r * std::sin(a))});
    }
    inliers = circlePts;
    for (int i = 0; i < 300; ++i) circlePts.push_back(XYf{static_cast<float>(u(rng)), static_cast<float>(u(rng))});
    circleVec = _newVecAlign(s, t::XYf, 1000, 1000, 0);
    std::copy(circlePts.begin(), circlePts.end(), vecData<XYf>(circleVec));
    _keepArr(s, circleVec);
  }
};

Rig& R() {
  static Rig rig;
  return rig;
}

// Ours: edges of every trace line and the comb's best line; answers its column at row 1024.
double OursLine() {
  Rig& r = R();
  _newArrChain(r.s);
  void* const* a = r.scalars;
  void* edges = _findEdges(r.s, r.img, r.comb, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
  const int n = vecLen(edges);
  void* sets = _newVecAlign(r.s, t::arr, n, n, 0);
  for (int k = 0; k < n; ++k) {
    const void* e = static_cast<void* const*>(edges)[k];
    const Lin2f& l = vecData<Lin2f>(r.comb)[k];
    void* p = _newVecAlign(r.s, t::XYf, vecLen(e), vecLen(e), 0);
    for (int i = 0; i < vecLen(e); ++i) {
      const float tt = vecData<XYf>(e)[i].x;
      vecData<XYf>(p)[i] = XYf{l.p.x + tt * l.d.x, l.p.y + tt * l.d.y};
    }
    static_cast<void**>(sets)[k] = p;
  }
  void* tree = _combLineFinder(r.s, sets, 50, 100, 1e-4f, 1.0f, 0, 0, 0, 1, 0, 0, 0, 0);
  double col = -1;
  if (tree && vecLen(static_cast<void* const*>(tree)[0]) > 0) {
    const Lin2f l = vecData<Lin2f>(static_cast<void* const*>(tree)[0])[0];
    col = l.p.y + (1024 - l.p.x) / l.d.x * l.d.y;
  }
  _deleteUnkept(r.s, 1);
  return col;
}

// The floor: the same samples by cv::remap and a 1-D Sobel along them; the strongest
// response of the middle trace line.
double CvLine() {
  Rig& r = R();
  static cv::Mat samples, grad;
  cv::remap(r.image, samples, r.mapX, r.mapY, cv::INTER_LINEAR);
  cv::Sobel(samples, grad, CV_32F, 1, 0, 3);
  cv::Point maxAt;
  cv::minMaxLoc(grad.row(50), nullptr, nullptr, nullptr, &maxAt);
  return r.mapX.at<float>(50, maxAt.x);
}

Cir2f OursCircle() {
  Rig& r = R();
  _newArrChain(r.s);
  Cir2f c{};
  void* idx = nullptr;
  float rms;
  robustFitCir(r.s, r.circleVec, 600, 0, 0, 0, 1, 1e-4f, 0, 0, 0, 0.3f, c, &idx, &rms);
  _deleteUnkept(r.s, 1);
  return c;
}

cv::RotatedRect CvCircle() {
  static std::vector<cv::Point2f> pts;
  if (pts.empty())
    for (const XYf& p : R().inliers) pts.push_back(cv::Point2f(p.y, p.x));
  return cv::fitEllipse(pts);
}

// The tools over the same image: the comb of 100 trace lines 200 pixels long across the edge.
struct ToolRig {
  zyl::TChecker list;
  zyl::TLineFinder* lf = nullptr;
  zyl::TLineFinder2* lf2 = nullptr;
  zyl::TSingleLineFinder* slf = nullptr;
  zyl::TRadialLineFinder* rlf = nullptr;
  zyl::TArcialLineFinder* alf = nullptr;
  zyl::TWidthGauger* wg = nullptr;
  void* img = nullptr;
  cv::Mat bandImage;  // light from column kBandLeft to kBandRight
  void* band = nullptr;
  static constexpr double kBandLeft = 250.3, kBandRight = 270.8;

  ToolRig() {
    zyl::RegisterEdgeTools();
    img = matToArr(zyl::GlobalArrState, R().image, t::uint8);
    _keepArr(zyl::GlobalArrState, img);
    lf = dynamic_cast<zyl::TLineFinder*>(list.AddTool(0, "TLineFinder", "LF"));
    lf->Center = XYf{1024, static_cast<float>(kEdgeCol)};
    lf->Angle = 0;
    lf->Width = 495;
    lf->Length = 200;
    lf->TraceLineCount = 100;
    lf->Threshold.Value = 20;
    lf2 = dynamic_cast<zyl::TLineFinder2*>(list.AddTool(1, "TLineFinder2", "LF2"));
    PlaceBox(*lf2);
    slf = dynamic_cast<zyl::TSingleLineFinder*>(list.AddTool(2, "TSingleLineFinder", "SLF"));
    PlaceBox(*slf);
    // 121 rays over 60 degrees from 60 to 140 pixels out; 31 arcs of 105 to 135 pixels over
    // 90 degrees, each crossing the edge twice
    rlf = dynamic_cast<zyl::TRadialLineFinder*>(list.AddTool(3, "TRadialLineFinder", "RLF"));
    PlaceFan(*rlf, 60, 100, 80);
    rlf->Good = 60;
    alf = dynamic_cast<zyl::TArcialLineFinder*>(list.AddTool(4, "TArcialLineFinder", "ALF"));
    PlaceFan(*alf, 90, 120, 30);
    alf->CombStep = 1;
    alf->GoodFraction = 100;
    // 100 trace lines along the rows 100 … 400, each side 40 pixels from column 260
    bandImage.create(512, 512, CV_8U);
    std::mt19937 rng(3);
    std::normal_distribution<double> g(0, 2);
    for (int r = 0; r < 512; ++r)
      for (int c = 0; c < 512; ++c)
        bandImage.at<uint8_t>(r, c) = cv::saturate_cast<uint8_t>(
            40 + 80 * (std::erf((c - kBandLeft) / 1.414) - std::erf((c - kBandRight) / 1.414)) + g(rng));
    band = matToArr(zyl::GlobalArrState, bandImage, t::uint8);
    _keepArr(zyl::GlobalArrState, band);
    wg = dynamic_cast<zyl::TWidthGauger*>(list.AddTool(5, "TWidthGauger", "WG"));
    wg->BaseType->Constant = 1;
    wg->BaseX->Constant = 100;
    wg->BaseY->Constant = 260;
    wg->BaseLength->Constant = 300;
    wg->BaseAngle->Constant = 0;
    wg->TraceLineCount->Constant = 100;
    wg->PosTraceStart->Constant = 0, wg->PosTraceStop->Constant = 40;
    wg->NegTraceStart->Constant = 0, wg->NegTraceStop->Constant = 40;
    wg->TraceStep->Constant = 1;
    wg->TraceWidth->Constant = 0;
    wg->Threshold->Constant = 10;
  }
  static void PlaceFan(zyl::TFanLineTool& t, float sectorWid, float range, float rangeWid) {
    t.Center = XYf{1024, 900};
    t.Sector = 90;
    t.SectorWid = sectorWid;
    t.Range = range;
    t.RangeWid = rangeWid;
    t.CombStep = 0.5f;
    t.Threshold = 20;
    t.Polarity = 2;
  }
  // The rectangle across the edge with the line finder's comb and threshold.
  static void PlaceBox(zyl::TBoxLineTool& t) {
    t.Center->X->Constant = 1024;
    t.Center->Y->Constant = static_cast<float>(kEdgeCol);
    t.Angle->Constant = 0;
    t.Size->X->Constant = 495;
    t.Size->Y->Constant = 200;
    t.TraceLineCount->Constant = 100;
    t.Threshold->Constant = 20;
  }
  // Column of the tool's first line (result `name`, "Line1" unless given) at row 1024 (-1 when
  // none).
  static double Column(zyl::TCustomCheckerTool& t, const std::string& lineName = "") {
    Lin2f l{};
    XYf end;
    double len, ang;
    bool valid = false;
    const std::string name = lineName.empty() ? zyl::TCustomCheckerTool::IndexedName("Line", 1) : lineName;
    const bool got = t.GetLineExValue(name, l, end, len, ang, valid) || t.GetLineValue(name, l, valid);
    if (!got || !valid || l.d.x == 0) return -1;
    return l.p.y + (1024 - l.p.x) / l.d.x * l.d.y;
  }
};

ToolRig& T() {
  static ToolRig rig;
  return rig;
}

// One execution as the tool list runs it: the tool reset (results of the last run cleared),
// its overlay attached (with no view showing it, the items of the last run are cleared), then
// executed.
double RunTool(zyl::TVisualCheckerTool& tool, const std::string& lineName = "") {
  tool.Reset();
  tool.AttachOverlayImage();
  return tool.Execute(T().img) ? ToolRig::Column(tool, lineName) : -1;
}

double OursTool() { return RunTool(*T().lf); }
double OursTool2() { return RunTool(*T().lf2); }
double OursSingle() { return RunTool(*T().slf, "Line"); }
double OursRadial() { return RunTool(*T().rlf, "Line"); }
double OursArcial() { return RunTool(*T().alf, "Line"); }

// A floor for a fan tool: cv::remap of its sample points (one row per ray or arc, a shorter arc
// padded with its last point) and the 1-D Sobel along them; the column of the middle row's
// strongest response.
struct FanFloor {
  cv::Mat mapX, mapY, samples, grad;
  explicit FanFloor(const std::vector<std::vector<XYf>>& rows) {
    size_t w = 0;
    for (const auto& r : rows) w = std::max(w, r.size());
    mapX.create(static_cast<int>(rows.size()), static_cast<int>(w), CV_32F);
    mapY.create(mapX.size(), CV_32F);
    for (size_t k = 0; k < rows.size(); ++k)
      for (size_t j = 0; j < w; ++j) {
        const XYf p = rows[k][std::min(j, rows[k].size() - 1)];
        mapY.at<float>(static_cast<int>(k), static_cast<int>(j)) = p.x;
        mapX.at<float>(static_cast<int>(k), static_cast<int>(j)) = p.y;
      }
  }
  double Run() {
    cv::remap(R().image, samples, mapX, mapY, cv::INTER_LINEAR);
    cv::Sobel(samples, grad, CV_32F, 1, 0, 3);
    cv::Point maxAt;
    cv::Mat row = cv::abs(grad.row(grad.rows / 2));
    cv::minMaxLoc(row, nullptr, nullptr, nullptr, &maxAt);
    return mapX.at<float>(grad.rows / 2, maxAt.x);
  }
};

FanFloor& RadialFloor() {
  static FanFloor f = [] {
    const zyl::TRadialLineFinder& t = *T().rlf;
    const zyl::TRadialLineFinder::TFan fan = t.Fan();
    std::vector<std::vector<XYf>> rows;
    for (int i = 0; i < fan.Count; ++i) {
      const double a = fan.First + i * fan.Step;
      std::vector<XYf> r;
      for (double d = t.Range - t.RangeWid / 2; d <= t.Range + t.RangeWid / 2; d += t.SampleStep)
        r.push_back(XYf{static_cast<float>(t.Center.x + d * std::cos(a)), static_cast<float>(t.Center.y + d * std::sin(a))});
      rows.push_back(r);
    }
    return FanFloor(rows);
  }();
  return f;
}

FanFloor& ArcialFloor() {
  static FanFloor f = [] {
    const zyl::TArcialLineFinder& t = *T().alf;
    const double t0 = (t.Sector - t.SectorWid / 2) * 3.14159265358979 / 180;
    std::vector<std::vector<XYf>> rows;
    for (int a = 0; a < t.ArcCount(); ++a) {
      const double r = t.Range - t.RangeWid / 2 + a * t.CombStep;
      const int n = static_cast<int>(t.SectorWid * 3.14159265358979 / 180 * r / t.SampleStep);
      std::vector<XYf> row;
      for (int j = 0; j < n; ++j) {
        const double phi = t0 + j * t.SampleStep / r;
        row.push_back(XYf{static_cast<float>(t.Center.x + r * std::cos(phi)), static_cast<float>(t.Center.y + r * std::sin(phi))});
      }
      rows.push_back(row);
    }
    return FanFloor(rows);
  }();
  return f;
}

// The gauger's mean width (-1 when it failed).
double OursWidth() {
  zyl::TWidthGauger& t = *T().wg;
  t.Reset();
  t.AttachOverlayImage();
  return t.Execute(T().band) ? t.GetResultFloat("WidthMean") : -1;
}

// The width the gauger's rule gives on the band without its noise: on each side the profile
// of the 41 samples from the base line outwards, smoothed and differentiated as the tool's
// settings say, the strongest derivative sample refined by the parabola through it and its two
// neighbours, at (position + offset) · step.  A three-point parabola leans towards the nearer
// sample on a blurred edge, so this differs from the drawn width (by 0.06 here: the edges lie
// 0.3 and 0.8 past a sample).
double RuleWidth() {
  const zyl::TWidthGauger& t = *T().wg;
  const int base = t.SmoothBase->Constant, count = t.SmoothCount->Constant, diff = t.Differentiation->Constant;
  const double offset = 0.5 * (count * (base - 1) + diff);
  auto grey = [](double c) {
    return 40 + 80 * (std::erf((c - ToolRig::kBandLeft) / 1.414) - std::erf((c - ToolRig::kBandRight) / 1.414));
  };
  double width = 0;
  for (const int side : {1, -1}) {
    std::vector<double> p(41);
    for (int j = 0; j < 41; ++j) p[static_cast<size_t>(j)] = grey(260.0 + side * j);
    for (int k = 0; k < count; ++k) {
      std::vector<double> m(p.size() - static_cast<size_t>(base) + 1);
      for (size_t i = 0; i < m.size(); ++i) {
        for (int b = 0; b < base; ++b) m[i] += p[i + static_cast<size_t>(b)];
        m[i] /= base;
      }
      p = m;
    }
    std::vector<double> d(p.size() - static_cast<size_t>(diff));
    for (size_t i = 0; i < d.size(); ++i) d[i] = std::fabs(p[i + static_cast<size_t>(diff)] - p[i]);
    size_t k = 1;
    for (size_t i = 1; i + 1 < d.size(); ++i)
      if (d[i] > d[k]) k = i;
    const double y0 = d[k - 1], y1 = d[k], y2 = d[k + 1];
    width += static_cast<double>(k) + 0.5 * (y0 - y2) / (y0 - 2 * y1 + y2) + offset;
  }
  return width;
}

// The floor: cv::remap of the gauger's sample points (100 rows per side, 41 samples from the
// base line outwards) and the Sobel along them; the width between the strongest responses of
// the middle row of each side.
struct WidthFloor {
  cv::Mat mapX, mapY, samples, grad;
  WidthFloor() {
    mapX.create(200, 41, CV_32F);
    mapY.create(200, 41, CV_32F);
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 41; ++j) {
          mapY.at<float>(side * 100 + i, j) = static_cast<float>(100 + 300.0 * i / 99);
          mapX.at<float>(side * 100 + i, j) = static_cast<float>(260 + (side == 0 ? j : -j));
        }
  }
  double Run() {
    cv::remap(T().bandImage, samples, mapX, mapY, cv::INTER_LINEAR);
    cv::Sobel(samples, grad, CV_32F, 1, 0, 3);
    cv::Mat a = cv::abs(grad);
    cv::Point p, n;
    cv::minMaxLoc(a.row(50), nullptr, nullptr, nullptr, &p);
    cv::minMaxLoc(a.row(150), nullptr, nullptr, nullptr, &n);
    return mapX.at<float>(50, p.x) - mapX.at<float>(150, n.x);
  }
};

WidthFloor& WFloor() {
  static WidthFloor f;
  return f;
}

// A fan tool's line at row 1024 within 0.05 pixels of the edge, the floor's strongest response
// of its middle ray or arc on the edge.
zylbench::Verdict FanVerdict(double ours, double floorCol, double floorTruth) {
  char note[112];
  std::snprintf(note, sizeof note, "column at row 1024: ours %.3f, true %.3f; cv edge %.3f, true %.3f", ours, kEdgeCol,
                floorCol, floorTruth);
  return zylbench::Verdict{std::fabs(ours - kEdgeCol) < 0.05 && std::fabs(floorCol - floorTruth) < 1.5, note};
}

zylbench::Verdict LineVerdict(double ours) {
  const double cv = CvLine(), truth = kEdgeCol;
  char note[96];
  std::snprintf(note, sizeof note, "column at row 1024: ours %.3f, cv %.3f, true %.3f", ours, cv, truth);
  return zylbench::Verdict{std::fabs(ours - truth) < 0.05 && std::fabs(cv - truth) < 1.5, note};
}

// The disc: centre (row, column) and radius, light inside, on a 1024 x 1024 image.
constexpr float kDiscRow = 512.3f, kDiscCol = 498.7f, kDiscRadius = 300.4f;

struct DiscRig {
  cv::Mat image;
  void* img = nullptr;
  zyl::TChecker list;
  zyl::TCircleGauger* cg = nullptr;
  zyl::TRadialArcFinder* raf = nullptr;
  zyl::TMultiArcFinder* maf = nullptr;
  cv::Mat mapX, mapY;  // 720 rows of 41 samples: the radial trace lines of both gauger passes

  DiscRig() {
    zyl::RegisterEdgeTools();
    image.create(1024, 1024, CV_8U);
    std::mt19937 rng(2);
    std::normal_distribution<double> g(0, 2);
    for (int r = 0; r < 1024; ++r)
      for (int c = 0; c < 1024; ++c) {
        const double d = kDiscRadius - std::hypot(r - kDiscRow, c - kDiscCol);
        image.at<uint8_t>(r, c) = cv::saturate_cast<uint8_t>(50 + 75 * (1 + std::erf(d / 1.414)) + g(rng));
      }
    img = matToArr(zyl::GlobalArrState, image, t::uint8);
    _keepArr(zyl::GlobalArrState, img);
    cg = dynamic_cast<zyl::TCircleGauger*>(list.AddTool(0, "TCircleGauger", "CG"));
    cg->Center->X->Constant = kDiscRow + 3;
    cg->Center->Y->Constant = kDiscCol - 2;
    cg->Radius->Constant = kDiscRadius;
    cg->TraceLineCount->Constant = 360;
    cg->TraceStart->Constant = -20;
    cg->TraceStop->Constant = 20;
    cg->Polarity->Constant = 1;
    cg->Threshold->Constant = 20;
    cg->ActiveRefine->Constant = true;
    cg->RefineType->Constant = 1;
    cg->GoodPoints->Constant = 200;
    raf = dynamic_cast<zyl::TRadialArcFinder*>(list.AddTool(1, "TRadialArcFinder", "RAF"));
    raf->Center->X->Constant = kDiscRow + 3;
    raf->Center->Y->Constant = kDiscCol - 2;
    raf->CombStep->Constant = 1;
    raf->InnerRange->Constant = kDiscRadius - 20;
    raf->OuterRange->Constant = kDiscRadius + 20;
    raf->Polarity->Constant = 1;
    raf->Threshold->Constant = 20;
    raf->GoodPoints->Constant = 200;
    maf = dynamic_cast<zyl::TMultiArcFinder*>(list.AddTool(2, "TMultiArcFinder", "MAF"));
    maf->CombStep = 1;
    maf->InnerRange = kDiscRadius - 20 + 3;
    maf->OuterRange = kDiscRadius + 20 + 3;
    maf->Polarity = 1;
    maf->Threshold = 20;
    maf->GoodPoints = 200;
    maf->Polygons().Add();
    maf->Polygons().SetPolygonText(0, zyl::FormatInvariant("[(%.2f;%.2f)]", kDiscRow + 3, kDiscCol - 2));
    mapX.create(720, 41, CV_32F);
    mapY.create(720, 41, CV_32F);
    for (int k = 0; k < 720; ++k) {
      const double a = (k % 360) * 3.14159265358979 / 180;
      const float cr = kDiscRow + (k < 360 ? 3.0f : 0.0f), cc = kDiscCol - (k < 360 ? 2.0f : 0.0f);
      for (int j = 0; j < 41; ++j) {
        mapY.at<float>(k, j) = static_cast<float>(cr + (kDiscRadius - 20 + j) * std::cos(a));  // rows
        mapX.at<float>(k, j) = static_cast<float>(cc + (kDiscRadius - 20 + j) * std::sin(a));  // columns
      }
    }
  }
};

DiscRig& D() {
  static DiscRig rig;
  return rig;
}

// The floor: the samples of every trace line by cv::remap and a 1-D Sobel along them; the
// radius at the strongest response of the last trace line (the one along the rows).
double CvDisc() {
  DiscRig& r = D();
  static cv::Mat samples, grad;
  cv::remap(r.image, samples, r.mapX, r.mapY, cv::INTER_LINEAR);
  cv::Sobel(samples, grad, CV_32F, 1, 0, 3);
  cv::Point minAt;
  cv::minMaxLoc(grad.row(360), nullptr, nullptr, &minAt, nullptr);
  return kDiscRadius - 20 + minAt.x;
}

// The floor of one pass (the arc finders' 360 trace lines around the offset centre): the
// radius from the disc's centre at the strongest response of the first trace line (along the
// rows, 3 pixels further out than from the offset centre).
double CvDiscPass() {
  DiscRig& r = D();
  static const cv::Mat mapX = r.mapX.rowRange(0, 360), mapY = r.mapY.rowRange(0, 360);
  static cv::Mat samples, grad;
  cv::remap(r.image, samples, mapX, mapY, cv::INTER_LINEAR);
  cv::Sobel(samples, grad, CV_32F, 1, 0, 3);
  cv::Point minAt;
  cv::minMaxLoc(grad.row(0), nullptr, nullptr, &minAt, nullptr);
  return kDiscRadius - 20 + minAt.x + 3;
}

// Distance of the tool's centre (point result `centre`) from the disc's and its radius (float
// result `radius`); -1 when the run failed.
std::pair<double, double> RunDiscTool(zyl::TVisualCheckerTool& tool, const char* centre, const char* radius) {
  tool.Reset();
  tool.AttachOverlayImage();
  if (!tool.Execute(D().img)) return {-1, -1};
  XYf c;
  bool valid = false;
  if (!tool.GetPointValue(centre, c, valid) || !valid) return {-1, -1};
  return {std::hypot(c.x - kDiscRow, c.y - kDiscCol), tool.GetResultFloat(radius)};
}

std::pair<double, double> OursGauger() { return RunDiscTool(*D().cg, "BestCenter", "BestRadius"); }
std::pair<double, double> OursArc() { return RunDiscTool(*D().raf, "Center", "Radius"); }
// The multi arc finder's circle around its one centre, from "AllCenters" and "MinRadius".
std::pair<double, double> OursMulti() {
  zyl::TMultiArcFinder& t = *D().maf;
  t.Reset();
  t.AttachOverlayImage();
  if (!t.Execute(D().img) || t.GetResultFloat("OKCount") != 1) return {-1, -1};
  std::string centres;
  bool valid = false;
  double x = 0, y = 0;
  if (!t.GetStringValue("AllCenters", centres, valid) || std::sscanf(centres.c_str(), "((%lf,%lf)", &x, &y) != 2)
    return {-1, -1};
  return {std::hypot(x - kDiscRow, y - kDiscCol), t.GetResultFloat("MinRadius")};
}

zylbench::Verdict DiscVerdict(std::pair<double, double> ours, double cv) {
  char note[128];
  std::snprintf(note, sizeof note, "centre off by %.3f, radius ours %.3f, cv %.3f, true %.3f", ours.first, ours.second,
                cv, static_cast<double>(kDiscRadius));
  return zylbench::Verdict{ours.first >= 0 && ours.first < 0.05 && std::fabs(ours.second - kDiscRadius) < 0.05 &&
                               std::fabs(cv - kDiscRadius) < 1.5,
                           note};
}

}  // namespace

int main(int argc, char** argv) {
  zylbench::Pair(
      "Line finder 100 x 200 on 2048^2", [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursLine()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvLine()); },
      [] {
        const double ours = OursLine(), cv = CvLine(), truth = kEdgeCol + 0.02 * 0;
        char note[96];
        std::snprintf(note, sizeof note, "column at row 1024: ours %.3f, cv %.3f, true %.3f", ours, cv, truth);
        return zylbench::Verdict{std::fabs(ours - truth) < 0.05 && std::fabs(cv - truth) < 1.5, note};
      },
      false);
  zylbench::Pair(
      "robustFitCir 1000 points 30% outliers", [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursCircle()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvCircle()); },
      [] {
        const Cir2f o = OursCircle();
        const cv::RotatedRect e = CvCircle();
        char note[96];
        std::snprintf(note, sizeof note, "centre ours (%.3f, %.3f) cv (%.3f, %.3f)", o.x, o.y, e.center.y, e.center.x);
        return zylbench::Verdict{std::hypot(o.x - e.center.y, o.y - e.center.x) < 0.05, note};
      },
      false);
  zylbench::Pair(
      "TLineFinder tool 100 x 200 on 2048^2",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursTool()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvLine()); },
      [] { return LineVerdict(OursTool()); }, false);
  zylbench::Pair(
      "TLineFinder2 tool 100 x 200 on 2048^2",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursTool2()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvLine()); },
      [] { return LineVerdict(OursTool2()); }, false);
  zylbench::Pair(
      "TSingleLineFinder tool 100 x 200 on 2048^2",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursSingle()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvLine()); },
      [] { return LineVerdict(OursSingle()); }, false);
  zylbench::Pair(
      "TRadialLineFinder tool 121 rays of 80 on 2048^2",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursRadial()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(RadialFloor().Run()); },
      [] { return FanVerdict(OursRadial(), RadialFloor().Run(), kEdgeCol); }, false);
  zylbench::Pair(
      "TArcialLineFinder tool 31 arcs of 90 deg on 2048^2",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursArcial()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(ArcialFloor().Run()); },
      // the middle arc (radius 120) crosses the edge at rows 1024 -+ sqrt(120^2 - 100.37^2)
      [] {
        const double h = 0.02 * std::sqrt(120.0 * 120 - (kEdgeCol - 900) * (kEdgeCol - 900));
        const double cv = ArcialFloor().Run();
        return FanVerdict(OursArcial(), cv, std::fabs(cv - (kEdgeCol - h)) < h ? kEdgeCol - h : kEdgeCol + h);
      }, false);
  zylbench::Pair(
      "TWidthGauger tool 2 x 100 x 41 on 512^2",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursWidth()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(WFloor().Run()); },
      [] {
        const double ours = OursWidth(), cv = WFloor().Run(), rule = RuleWidth();
        const double truth = ToolRig::kBandRight - ToolRig::kBandLeft;
        char note[128];
        std::snprintf(note, sizeof note, "mean width: ours %.3f, cv %.3f, rule %.3f, drawn %.3f", ours, cv, rule, truth);
        return zylbench::Verdict{std::fabs(ours - rule) < 0.02 && std::fabs(cv - truth) < 1.5, note};
      },
      false);
  zylbench::Pair(
      "TCircleGauger tool 2 x 360 x 41 on 1024^2",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursGauger()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvDisc()); },
      [] { return DiscVerdict(OursGauger(), CvDisc()); }, false);
  // the arc finders against the gauger's floor (both of its passes, as the table
  // measured them) and against the floor of their own one pass
  zylbench::Pair(
      "TRadialArcFinder tool 360 x 41 on 1024^2",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursArc()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvDisc()); },
      [] { return DiscVerdict(OursArc(), CvDisc()); }, false);
  zylbench::Pair(
      "TRadialArcFinder tool 360 x 41 on 1024^2, one-pass floor",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursArc()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvDiscPass()); },
      [] { return DiscVerdict(OursArc(), CvDiscPass()); }, false);
  zylbench::Pair(
      "TMultiArcFinder tool 360 x 41 on 1024^2",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursMulti()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvDisc()); },
      [] { return DiscVerdict(OursMulti(), CvDisc()); }, false);
  zylbench::Pair(
      "TMultiArcFinder tool 360 x 41 on 1024^2, one-pass floor",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursMulti()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvDiscPass()); },
      [] { return DiscVerdict(OursMulti(), CvDiscPass()); }, false);
  return zylbench::Main(argc, argv, "edge search and fits against OpenCV");
}
