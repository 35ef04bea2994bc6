// Drawn scenes for the polygon tools: bright outlines on a dark ground at a known pose
// (translation, rotation, scale, affine or perspective), anti-aliased by drawing eight times
// larger and shrinking by area; and a tool list with an image cache that holds the picture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "cameras/CustomImageSource.h"
#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/NamedValues.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XBitmap.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/polygon/PolygonToolBase.h"
#include "tools/polygon/PolygonToolsRegistration.h"
#include "views/Overlay.h"

namespace zyl::polytest {

constexpr double kPi = 3.14159265358979323846;
constexpr uint8_t kDark = 50, kBright = 200;

inline XYf Apply(XYf p, const M33f& m) { return TransformXYf(p, m); }
inline std::vector<XYf> Apply(const std::vector<XYf>& v, const M33f& m) {
  std::vector<XYf> r;
  for (const XYf& p : v) r.push_back(TransformXYf(p, m));
  return r;
}

// p' = ((p − c)·S(s)·R(deg)) + c + shift.
inline M33f Pose(double deg, double scale, XYf c, XYf shift) {
  return MulM33f4(TranslationM33f(-c.x, -c.y), ScalingM33f(static_cast<float>(scale), static_cast<float>(scale)),
                  RotationM33f(deg * kPi / 180), TranslationM33f(c.x + shift.x, c.y + shift.y));
}

// Shapes (row, column), all about (80, 80) unless moved.
inline std::vector<XYf> Rectangle(XYf c, float h, float w) {
  return {{c.x - h / 2, c.y - w / 2}, {c.x - h / 2, c.y + w / 2}, {c.x + h / 2, c.y + w / 2}, {c.x + h / 2, c.y - w / 2}};
}
inline std::vector<XYf> Circle(XYf c, float r, int n) {
  std::vector<XYf> v;
  for (int i = 0; i < n; ++i)
    v.push_back({static_cast<float>(c.x + r * std::cos(2 * kPi * i / n)), static_cast<float>(c.y + r * std::sin(2 * kPi * i / n))});
  return v;
}
inline std::vector<XYf> Hexagon(XYf c, float r) { return Circle(c, r, 6); }
// An irregular outline: every pose is fixed by it.
inline std::vector<XYf> FreePolygon() { return {{45, 70}, {50, 112}, {88, 122}, {118, 95}, {110, 52}, {70, 40}}; }

// The polygons filled with `value` into a picture `k` times larger than (rows, columns): a
// large pixel takes the value when its centre lies inside (even-odd, by scan lines), so the
// shrunk picture has its edges where the outlines run, to 1/(2k) pixel.
inline void FillScaled(cv::Mat& big, int k, const std::vector<XYf>& polygon, uint8_t value) {
  const size_t n = polygon.size();
  std::vector<double> xs;
  for (int r = 0; r < big.rows; ++r) {
    const double y = (r + 0.5) / k - 0.5;
    xs.clear();
    for (size_t i = 0; i < n; ++i) {
      const XYf a = polygon[i], b = polygon[(i + 1) % n];
      if ((a.x <= y && y < b.x) || (b.x <= y && y < a.x)) xs.push_back(a.y + (y - a.x) * (b.y - a.y) / (b.x - a.x));
    }
    std::sort(xs.begin(), xs.end());
    uint8_t* row = big.ptr<uint8_t>(r);
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      const int from = std::max(0, static_cast<int>(std::ceil((xs[i] + 0.5) * k - 0.5)));
      const int to = std::min(big.cols, static_cast<int>(std::ceil((xs[i + 1] + 0.5) * k - 0.5)));
      for (int c = from; c < to; ++c) row[c] = value;
    }
  }
}

// Bright fills (and dark holes) on a dark ground, anti-aliased by area.
inline cv::Mat Draw(int rows, int cols, const std::vector<std::vector<XYf>>& fills,
                    const std::vector<std::vector<XYf>>& holes = {}, double blur = 0.7, int k = 16) {
  cv::Mat hi(rows * k, cols * k, CV_8U, cv::Scalar(kDark));
  for (const auto& f : fills) FillScaled(hi, k, f, kBright);
  for (const auto& h : holes) FillScaled(hi, k, h, kDark);
  cv::Mat lo;
  cv::resize(hi, lo, cv::Size(cols, rows), 0, 0, cv::INTER_AREA);
  if (blur > 0) cv::GaussianBlur(lo, lo, cv::Size(0, 0), blur);
  return lo;
}

// The fit the matching tools' tests use: trace lines ±6 pixels across the closed outline every
// 3 pixels, 3 wide, the strongest edge on each, ten passes and a final fit within 1.5 pixels.
inline void SetTestFit(TPolygonToolBase& t) {
  for (auto [k, v] : std::vector<std::pair<const char*, double>>{
           {"ClosedPolygons", 1}, {"UseTraceLineCount", 0}, {"StepLength", 3}, {"TraceStart", -6},
           {"TraceStop", 6},      {"TraceStep", 1},         {"TraceWidth", 3}, {"Base", 1},
           {"Count", 0},          {"Differentiation", 2},   {"Threshold", 8},  {"KeepPercent", 90},
           {"EdgeMatchCount", 10}, {"FinalFitDistance", 1.5}})
    t.SetParam(k, v);
}

// Points as the polygon list's text ("[(x;y)…]" closed, "{…}" open).
// A bright area below row 50 whose edge bulges up by 5 over columns 59..71 (a bump), sinks by
// 4 over 109..119 (a dent) and is gone over 139..151 (a gap), for a path along row 50.
inline cv::Mat FaultScene() {
  const std::vector<XYf> bright = {{50, -5},  {50, 59},  {45, 59},  {45, 71},  {50, 71},  {50, 109}, {54, 109},
                                   {54, 119}, {50, 119}, {50, 205}, {100, 205}, {100, -5}};
  const std::vector<XYf> hole = {{30, 139}, {30, 151}, {75, 151}, {75, 139}};
  return Draw(100, 200, {bright}, {hole});
}

inline std::string PointsText(const std::vector<XYf>& v, bool closed = true) {
  std::string s = closed ? "[" : "{";
  char buf[64];
  for (const XYf& p : v) {
    std::snprintf(buf, sizeof buf, "(%.4f;%.4f)", p.x, p.y);
    s += buf;
  }
  return s + (closed ? "]" : "}");
}

class NameSource : public TCustomImageSource {
 public:
  int GetCount() override { return 1; }
  std::string GetName(int) override { return "Camera"; }
};

// A tool list whose image cache holds one picture (image index 0).
class PolygonToolFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterPolygonTools());
    cache = std::make_unique<TImageCache>(&images);
    cache->ImageSource = &source;
    list = std::make_unique<TChecker>();
    list->SetImageCache(cache.get());
    list->OnError = [this](void*, const std::string& text) { errors.push_back(text); };
    list->OnWarning = [this](void*, const std::string& text) { errors.push_back(text); };
  }
  void TearDown() override {
    list.reset();
    cache.reset();
  }
  template <class T>
  T* Add(const char* className, const std::string& name) {
    return dynamic_cast<T*>(list->AddTool(list->Count(), className, name));
  }
  // The picture becomes image 0 of the cache; answers its matrix.
  void* SetPicture(const cv::Mat& m) {
    images.Clear();
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    images.Add(ArrayToBitmap(a));
    kravik::_delArr(GlobalArrState, a);
    cache->SetCount(0);
    cache->SetCount(1);
    return cache->GetMatrix(0, 0);
  }
  bool Run(TCustomCheckerTool& t, void* image) {
    t.Reset();
    return t.Execute(image);
  }
  static double R(TCustomCheckerTool& t, const std::string& name) { return t.GetResultFloat(name); }
  // The result's valid flag (false when there is no such result).
  static bool Valid(TCustomCheckerTool& t, const std::string& name) {
    bool valid = false;
    double v = 0;
    XYf p{0, 0};
    std::string s;
    if (t.GetFloatValue(name, v, valid) || t.GetPointValue(name, p, valid) || t.GetStringValue(name, s, valid))
      return valid;
    return false;
  }
  static XYf Point(TCustomCheckerTool& t, const std::string& name) {
    XYf p{-1, -1};
    bool valid = false;
    t.GetPointValue(name, p, valid);
    return p;
  }
  static std::string TextResult(TCustomCheckerTool& t, const std::string& name) {
    std::string s;
    bool valid = false;
    t.GetStringValue(name, s, valid);
    return s;
  }
  static bool Cmd(TCustomCheckerTool& t, const std::string& text, std::string* answer = nullptr) {
    TZylCmd cmd(text);
    std::string a;
    const bool ok = t.ExecuteCmd(cmd, a);
    if (answer) *answer = a;
    return ok;
  }
  bool HasError(const std::string& text) const {
    for (const std::string& e : errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
  static int CountItems(TVisualCheckerTool& t, const std::string& name) {
    int n = 0;
    TOverlay* o = t.Overlay();
    for (int i = 0; o && i < o->GetCount(); ++i) n += o->GetItem(i)->name == name;
    return n;
  }
  static TOverlayItem* Item(TVisualCheckerTool& t, const std::string& name) {
    return t.Overlay() ? t.Overlay()->FindItem(name) : nullptr;
  }
  static std::vector<XYf> ItemPoints(TVisualCheckerTool& t, const std::string& name) {
    std::vector<XYf> v;
    if (auto* p = dynamic_cast<TOverlayPolygon*>(Item(t, name)))
      for (const TVertex& x : p->vertices) v.push_back(x.point);
    return v;
  }

  NameSource source;
  TBitmapList images;
  std::unique_ptr<TImageCache> cache;
  std::unique_ptr<TChecker> list;
  std::vector<std::string> errors;
};

}  // namespace zyl::polytest
