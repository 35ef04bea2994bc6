// A tool list with edge tools run headless on images the tests draw: blurred straight edges
// at known sub-pixel positions and angles, with optional noise.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/ToolChecks.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "views/Overlay.h"

namespace zyl::edgetest {

constexpr double kPi = 3.14159265358979323846;

// A blurred (sigma 1) step from 50 to 200 across the signed distance d.
inline double Step(double d) { return 50.0 + 150.0 * 0.5 * (1.0 + std::erf(d / std::sqrt(2.0))); }

class EdgeToolsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterEdgeTools());
    list.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
    list.OnWarning = [this](void*, const std::string& t) { warnings.push_back(t); };
  }
  void TearDown() override {
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }

  template <class T>
  T* Add(const char* cls, const std::string& name) {
    auto* t = dynamic_cast<T*>(list.AddTool(list.Count(), cls, name));
    EXPECT_NE(t, nullptr) << cls;
    return t;
  }

  // A "uint8" image of grey value f(row, col) plus Gaussian noise (fixed seed).
  void* Draw(int rows, int cols, const std::function<double(double, double)>& f, double noise = 0, unsigned seed = 11) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0.0, noise > 0 ? noise : 1.0);
    void* m = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, rows, cols, 0);
    kravik::_unchainArr(GlobalArrState, m);
    images.push_back(m);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        double v = f(i, j) + (noise > 0 ? g(rng) : 0.0);
        kravik::matrRow<uint8_t>(m, i)[j] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
      }
    return m;
  }
  // An edge along the line through p with direction angle a (degrees, x the row): dark on the
  // side the direction's left normal (−sin a, cos a) points away from, light on the other.
  void* DrawEdge(int rows, int cols, XYf p, double a, double noise = 0) {
    const double r = a * kPi / 180, nx = -std::sin(r), ny = std::cos(r);
    return Draw(rows, cols, [=](double i, double j) { return Step((i - p.x) * nx + (j - p.y) * ny); }, noise);
  }

  std::string Status(TCustomCheckerTool& t) {
    std::string s;
    bool valid;
    t.GetStringValue("StatusText", s, valid);
    return s;
  }
  // Overlay items of a name.
  static int CountItems(TVisualCheckerTool& t, const std::string& name) { return test::CountOverlayItems(t, name); }
  static void ClearOverlay(TVisualCheckerTool& t) {
    if (TOverlay* o = t.Overlay()) o->Clear();
  }

  // Distance of a point from the line through p with direction angle a (degrees).
  static double DistToLine(XYf q, XYf p, double a) {
    const double r = a * kPi / 180;
    return std::fabs((q.x - p.x) * -std::sin(r) + (q.y - p.y) * std::cos(r));
  }
  // Vertices of the polygon items of the given names, each checked to lie within tol of the
  // line through p with direction angle a; answers how many were checked.
  static int ExpectVerticesOnLine(TVisualCheckerTool& t, const std::vector<std::string>& names, XYf p, double a,
                                  double tol) {
    int n = 0;
    for (int i = 0; i < t.Overlay()->GetCount(); ++i) {
      auto* poly = dynamic_cast<TOverlayPolygon*>(t.Overlay()->GetItem(i));
      if (!poly || std::find(names.begin(), names.end(), poly->name) == names.end()) continue;
      for (const TVertex& v : poly->vertices) {
        EXPECT_LT(DistToLine(v.point, p, a), tol) << poly->name;
        ++n;
      }
    }
    return n;
  }
  // Tool t (with a comb of 21 trace lines) over an edge drawn through a pixel point, under no
  // reference or a rotated and shifted one (a tool of class refClass) and no calibration or a
  // lens distortion: `place` puts its region at a local point and angle (degrees) across the
  // edge, `line` reads its first line (local).  The line maps onto the edge in the image, the
  // vertices of the items `onEdge` lie on it (`vertices` of them) and every trace line crosses
  // it through its middle.
  void ExpectMappedOntoTheEdge(TVisualCheckerTool& t, const char* refClass, const std::function<void(XYf, float)>& place,
                               const std::function<Lin2f()>& line, const std::vector<std::string>& onEdge,
                               int vertices) {
    const XYf p{70.4f, 64.8f};
    const double a = 25;
    void* img = DrawEdge(150, 150, p, a, 1.0);
    TCustomCheckerTool* ref = list.AddTool(0, refClass, "Ref");
    ASSERT_NE(ref, nullptr);
    ref->ChildSystem = MulM33f(RotationM33f(25 * kPi / 180), M33f{{1, 0, 0, 0, 1, 0, -12.5f, 8.25f, 1}});
    ref->ReferenceValid = true;
    const float dist[5] = {60, 70, -0.03f, 0.002f, 300};
    void* calib = kravik::_newCalibration(GlobalArrState, IdentityM33f, IdentityM33f, dist);
    kravik::_unchainArr(GlobalArrState, calib);
    images.push_back(calib);
    for (const bool referenced : {false, true})
      for (const bool calibrated : {false, true}) {
        SCOPED_TRACE(testing::Message() << "reference " << referenced << ", calibration " << calibrated);
        t.SetReference(referenced ? ref : nullptr);
        SetToolCalibration(t, calibrated ? calib : nullptr);
        const XYf local = PixToLocalPoint(t, GlobalArrState, p);
        const XYf along = SubXYf(PixToLocalPoint(t, GlobalArrState, AddXYf(p, UnitXYfFromAngle(a * kPi / 180))), local);
        place(local, static_cast<float>(std::atan2(along.y, along.x) * 180 / kPi));
        ClearOverlay(t);
        ASSERT_TRUE(t.Execute(img)) << Status(t);
        ASSERT_EQ(t.GetResultFloat("LineCount"), 1);
        EXPECT_EQ(t.GetResultFloat("PointCount[1]"), 21);
        const Lin2f l = line();
        EXPECT_LT(DistToLine(LocalToPixPoint(t, GlobalArrState, l.p), p, a), 0.1);
        EXPECT_LT(DistToLine(LocalToPixPoint(t, GlobalArrState, AddXYf(l.p, l.d)), p, a), 0.1);
        EXPECT_EQ(ExpectVerticesOnLine(t, onEdge, p, a, 0.1), vertices);
        int traces = 0;
        for (int i = 0; i < t.Overlay()->GetCount(); ++i)
          if (auto* poly = dynamic_cast<TOverlayPolygon*>(t.Overlay()->GetItem(i)); poly && poly->name == "TraceLines")
            for (const TVertex& v : poly->vertices) {
              EXPECT_LT(DistToLine(AddXYf(v.point, ScaleXYf(v.direction, 0.5)), p, a), 1.0);
              ++traces;
            }
        EXPECT_EQ(traces, 21);
      }
  }
  // Difference of two line directions in degrees, modulo 180, in [0, 90].
  static double AngleDiff(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 180.0);
    return std::min(d, 180.0 - d);
  }

  TChecker list;
  std::vector<std::string> errors, warnings;
  std::vector<void*> images;
};

}  // namespace zyl::edgetest
