// A tool list with wafer tools run headless on drawn wafers: a bright square of known size,
// centre and rotation in millimetres on a dark ground, seen through the find wafer tool's
// default transform (0.173 mm a row, 0.178 mm a column from pixel (100, 100)); and bar shades
// on a wafer surface of known height.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/ToolChecks.h"
#include "tools/edge/FindWaferTool.h"
#include "tools/edge/WaferToolsRegistration.h"

namespace zyl::wafertest {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRowMm = 0.173, kColMm = 0.178;

inline double Phi(double x) { return 0.5 * (1 + std::erf(x / std::sqrt(2.0))); }
inline XYf PixToMm(XYf p) { return {static_cast<float>((p.x - 100) * kRowMm), static_cast<float>((p.y - 100) * kColMm)}; }
inline XYf MmToPix(XYf m) { return {static_cast<float>(m.x / kRowMm + 100), static_cast<float>(m.y / kColMm + 100)}; }

// A drawn wafer: centre and side in millimetres, rotation in degrees.  `side` may move the side
// at u.x = −size/2 (in the wafer's own axes) outwards by the answer (mm) at a position u.y.
struct TWafer {
  XYf Centre{0, 0};
  double Size = 40;
  double Rotation = 0;
  double Lo = 30, Hi = 200;
  std::function<double(double)> Side;
};

// Shadows drawn in 0.1 mm pixels: shade k at `offsets[k]` mm above row `row`, `width` mm wide;
// a surface of height h(s) (s in mm along the shades from column `col0`) moves shade k by
// h(s)·(lampDist + offset)/lampHeight towards lower rows.
struct TShades {
  double Row = 80, Col0 = 30;
  std::vector<double> Offsets;
  double Width = 0.3, LampHeight = 100, LampDist = 225;
  bool PerShadeDistance = true;
};

class WaferFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterWaferTools());
    list.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
    list.OnWarning = [this](void*, const std::string& t) { errors.push_back(t); };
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
  void* Draw(int rows, int cols, const std::function<double(double, double)>& f, double noise = 0, unsigned seed = 5) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0.0, noise > 0 ? noise : 1.0);
    void* m = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, rows, cols, 0);
    kravik::_unchainArr(GlobalArrState, m);
    images.push_back(m);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        const double v = f(i, j) + (noise > 0 ? g(rng) : 0.0);
        kravik::matrRow<uint8_t>(m, i)[j] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
      }
    return m;
  }
  // The wafer's grey value at pixel (i, j): blurred by a Gaussian of one pixel across its sides.
  static double WaferAt(const TWafer& w, double i, double j) {
    const XYf q = PixToMm(XYf{static_cast<float>(i), static_cast<float>(j)});
    const double r = w.Rotation * kPi / 180, c = std::cos(r), s = std::sin(r);
    const double dx = q.x - w.Centre.x, dy = q.y - w.Centre.y;
    const double ux = dx * c + dy * s, uy = -dx * s + dy * c;
    double half = w.Size / 2;
    if (ux < 0 && w.Side) half += w.Side(uy);
    const double ax = (half - std::fabs(ux)) / kRowMm, ay = (w.Size / 2 - std::fabs(uy)) / kColMm;
    return w.Lo + (w.Hi - w.Lo) * Phi(ax) * Phi(ay);
  }
  void* DrawWafer(int rows, int cols, const TWafer& w, double noise = 0) {
    return Draw(rows, cols, [&](double i, double j) { return WaferAt(w, i, j); }, noise);
  }
  void* Shades(const TShades& d, const std::function<double(double)>& h, double noise = 0.5, int rows = 120, int cols = 480) {
    return Draw(rows, cols, [&](double i, double j) {
      const double x = i * 0.1, s = (j - d.Col0) * 0.1;
      double v = 200;
      for (double o : d.Offsets) {
        const double c = d.Row * 0.1 - o - h(s) * (d.LampDist + (d.PerShadeDistance ? o : 0)) / d.LampHeight;
        v -= 150 * (Phi((x - c + d.Width / 2) / 0.1) - Phi((x - c - d.Width / 2) / 0.1));
      }
      return v;
    }, noise);
  }
  // A tool whose own system the others take as their reference (millimetres of 0.1 mm pixels
  // about pixel `origin`).
  TCustomCheckerTool* Millimetres(XYf origin) {
    auto* ref = Add<TFindWaferTool>("TFindWaferTool", "Mm" + std::to_string(list.Count()));
    ref->ChildSystem = M33f{{0.1f, 0, 0, 0, 0.1f, 0, -0.1f * origin.x, -0.1f * origin.y, 1}};
    ref->ReferenceValid = true;
    return ref;
  }
  std::string Status(TCustomCheckerTool& t) {
    std::string s;
    bool valid;
    t.GetStringValue("StatusText", s, valid);
    return s;
  }
  double R(TCustomCheckerTool& t, const std::string& name) { return t.GetResultFloat(name); }
  bool Assigned(TCustomCheckerTool& t, const std::string& name) {
    const TVectorItem* i = t.Results().FindItem(name);
    return i && i->Assigned();
  }

  TChecker list;
  std::vector<std::string> errors;
  std::vector<void*> images;
};

}  // namespace zyl::wafertest
