// What the segment tool tests share: a tool list with the segment tools, grey scenes drawn
// with known answers (disks and rotated rectangles by area coverage, lines with gaps), result
// readers and the status text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "checker/Checker.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/ToolChecks.h"
#include "tools/segment/SegmentToolsRegistration.h"
#include "views/Overlay.h"

namespace zyl::segtest {

constexpr double kPi = 3.14159265358979323846;

struct TDisk {
  double x, y, r;  // centre (row, column) and radius
};

// Coverage of a pixel (8 × 8 samples) by a shape given as an inside test.
inline double Coverage(int r, int c, const std::function<bool(double, double)>& inside) {
  int n = 0;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      if (inside(r - 0.5 + (i + 0.5) / 8, c - 0.5 + (j + 0.5) / 8)) ++n;
  return n / 64.0;
}

// Disks of grey `fg` on a ground of `bg`, anti-aliased by area.
inline cv::Mat DrawDisks(int rows, int cols, const std::vector<TDisk>& disks, int bg = 200, int fg = 50) {
  cv::Mat m(rows, cols, CV_8U, cv::Scalar(bg));
  for (const TDisk& d : disks) {
    const int r0 = std::max(0, static_cast<int>(d.x - d.r - 2)), r1 = std::min(rows - 1, static_cast<int>(d.x + d.r + 2));
    const int c0 = std::max(0, static_cast<int>(d.y - d.r - 2)), c1 = std::min(cols - 1, static_cast<int>(d.y + d.r + 2));
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const double a = Coverage(r, c, [&](double x, double y) { return (x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) <= d.r * d.r; });
        if (a > 0) m.at<uint8_t>(r, c) = static_cast<uint8_t>(std::lround(m.at<uint8_t>(r, c) * (1 - a) + fg * a));
      }
  }
  return m;
}

// A rectangle of length `len` (along the angle, degrees from the x axis) and width `wid`.
inline cv::Mat DrawRectangle(int rows, int cols, double cx, double cy, double len, double wid, double angle, int bg = 200,
                             int fg = 50) {
  cv::Mat m(rows, cols, CV_8U, cv::Scalar(bg));
  const double a = angle * kPi / 180, ca = std::cos(a), sa = std::sin(a);
  auto inside = [&](double x, double y) {
    const double u = (x - cx) * ca + (y - cy) * sa, v = -(x - cx) * sa + (y - cy) * ca;
    return std::fabs(u) <= len / 2 && std::fabs(v) <= wid / 2;
  };
  const double ext = (len + wid) / 2 + 2;
  for (int r = std::max(0, static_cast<int>(cx - ext)); r <= std::min(rows - 1, static_cast<int>(cx + ext)); ++r)
    for (int c = std::max(0, static_cast<int>(cy - ext)); c <= std::min(cols - 1, static_cast<int>(cy + ext)); ++c) {
      const double k = Coverage(r, c, inside);
      if (k > 0) m.at<uint8_t>(r, c) = static_cast<uint8_t>(std::lround(bg * (1 - k) + fg * k));
    }
  return m;
}

class TSegmentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterSegmentTools());
    list.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
  }
  void TearDown() override {
    for (void* m : arrays) kravik::_delArr(GlobalArrState, m);
  }
  template <class T>
  T* Add(const char* cls, const std::string& name) {
    auto* t = dynamic_cast<T*>(list.AddTool(list.Count(), cls, name));
    EXPECT_NE(t, nullptr) << cls;
    return t;
  }
  // A library matrix of the OpenCV image, freed with the fixture.
  void* Arr(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, m.type() == CV_32F ? kravik::t::Float : kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    arrays.push_back(a);
    return a;
  }
  // A run as the tool list makes it: the overlay emptied first.
  static bool Run(TVisualCheckerTool& t, void* image) {
    if (TOverlay* o = t.Overlay()) o->Clear();
    return t.Execute(image);
  }
  static std::string Status(const TCustomCheckerTool& t) {
    std::string s;
    bool valid = false;
    t.GetStringValue("StatusText", s, valid);
    return s;
  }
  static double R(const TCustomCheckerTool& t, const std::string& n) { return t.GetResultFloat(n); }
  static XYf Pt(const TCustomCheckerTool& t, const std::string& n) {
    XYf p{0, 0};
    bool valid = false;
    t.GetPointValue(n, p, valid);
    return p;
  }
  static std::vector<XYf> Points(const TCustomCheckerTool& t, const std::string& n) {
    std::vector<XYf> p;
    bool valid = false;
    t.GetXYArrayValue(n, p, valid);
    return p;
  }

  TChecker list;
  std::vector<std::string> errors;
  std::vector<void*> arrays;
};

}  // namespace zyl::segtest
