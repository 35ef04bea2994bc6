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
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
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
  // The line markers of "TraceLines", each checked to cross the line through p with direction
  // angle a within tol of its middle; answers how many were checked.
  static int ExpectTraceLinesCross(TVisualCheckerTool& t, XYf p, double a, double tol) {
    int n = 0;
    for (int i = 0; i < t.Overlay()->GetCount(); ++i)
      if (auto* poly = dynamic_cast<TOverlayPolygon*>(t.Overlay()->GetItem(i)); poly && poly->name == "TraceLines")
        for (const TVertex& v : poly->vertices) {
          EXPECT_LT(DistToLine(AddXYf(v.point, ScaleXYf(v.direction, 0.5)), p, a), tol);
          ++n;
        }
    return n;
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
