// A tool list with a source tool whose point, line and circle results the test sets, the
// geometry tools after it, run headless through the list and saved and loaded by it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/NamedValues.h"
#include "foundation/VrkXXInifile.h"
#include "platform/kravik/Kravik.h"
#include "tests/support/ToolChecks.h"
#include "tools/geometry/GeometryToolsRegistration.h"
#include "views/Overlay.h"

namespace zyl::geotest {

// Publishes the values the test gives it: points "P1", "P2", lines "L1", "L2", circles "C1",
// "C2", a number "N" and a text "T"; each valid unless cleared.
class TGeoSource : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TGeoTestSource";
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override {
    TVisualCheckerTool::DefineItems();
    AddPointResult("P1", "P1", 2, "");
    AddPointResult("P2", "P2", 2, "");
    AddLineResult("L1", "L1", 2, "");
    AddLineResult("L2", "L2", 2, "");
    AddCircleResult("C1", "C1", 2, "");
    AddCircleResult("C2", "C2", 2, "");
    AddFloatResult("N", "N", 2, "");
    AddTextResult("T", "T");
  }
  bool Execute(void*) override {
    SetPointValue("P1", P1, Valid);
    SetPointValue("P2", P2, Valid);
    SetLineValue("L1", L1, Valid);
    SetLineValue("L2", L2, Valid);
    SetCircleValue("C1", C1, Valid);
    SetCircleValue("C2", C2, Valid);
    SetFloatValue("N", N, Valid);
    SetStringValue("T", T, Valid);
    ReferenceValid = Runs;
    return Runs;
  }
  XYf P1{0, 0}, P2{0, 0};
  Lin2f L1{{0, 0}, {1, 0}}, L2{{0, 0}, {0, 1}};
  Cir2f C1{0, 0, 1}, C2{0, 0, 1};
  double N = 0;
  std::string T;
  bool Valid = true;  // the results' valid flags
  bool Runs = true;   // the tool's own outcome
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class GeometryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterGeometryTools());
    static const bool once = RegisterCheckerTool(9901, ToolClassOf<TGeoSource>(), 0);
    (void)once;
    Hook(list);
    image = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, 16, 16, 0);
    kravik::_unchainArr(GlobalArrState, image);
    src = Add<TGeoSource>(TGeoSource::ToolClassName, "Src");
  }
  void TearDown() override {
    kravik::_delArr(GlobalArrState, image);
    // No run may leave an array-library fault or an exception behind.
    for (const std::string& e : errors)
      EXPECT_TRUE(e.find("KRAVIK") == std::string::npos && e.find("Kravik") == std::string::npos &&
                  e.find("EXCEPTION") == std::string::npos && e.find("ERROR EXECUTING") == std::string::npos)
          << e;
  }
  void Hook(TChecker& l) {
    l.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
    l.OnWarning = [this](void*, const std::string& t) { warnings.push_back(t); };
  }

  template <class T>
  T* Add(const char* cls, const std::string& name) {
    auto* t = dynamic_cast<T*>(list.AddTool(list.Count(), cls, name));
    EXPECT_NE(t, nullptr) << cls;
    return t;
  }

  TVectorPointItem PointRef(const char* n) { return list.FindPointItem("Src", n, false); }
  TVectorPointItem LineRef(const char* n) { return list.FindLineItem("Src", n, false); }
  TVectorPointItem CircleRef(const char* n) { return list.FindCircleItem("Src", n); }

  // Every tool in order through the list's execution, on the test image.
  void Run() {
    for (int i = 0; i < list.Count(); ++i) list.ExecuteTool(*list.GetTool(i), image, true);
  }

  static std::string Status(TCustomCheckerTool& t) {
    std::string s;
    bool valid;
    t.GetStringValue("StatusText", s, valid);
    return s;
  }
  static XYf Point(TCustomCheckerTool& t, const std::string& name, bool* valid = nullptr) {
    XYf p{kNaN, kNaN};
    bool v = false;
    t.GetPointValue(name, p, v);
    if (valid) *valid = v;
    return p;
  }
  static double Float(TCustomCheckerTool& t, const std::string& name, bool* valid = nullptr) {
    double x = std::nan("");
    bool v = false;
    t.GetFloatValue(name, x, v);
    if (valid) *valid = v;
    return x;
  }
  static Lin2f Line(TCustomCheckerTool& t, const std::string& name, bool* valid = nullptr) {
    Lin2f l{{kNaN, kNaN}, {kNaN, kNaN}};
    bool v = false;
    t.GetLineValue(name, l, v);
    if (valid) *valid = v;
    return l;
  }
  // No result of the tool holds a number that is not finite.
  static void ExpectNoNaN(TCustomCheckerTool& t) {
    const TVectorDescriptor& r = t.Results();
    for (int i = 0; i < r.Count(); ++i) {
      const TVectorItem* it = r.GetItem(i);
      if (it->Assigned()) {
        EXPECT_TRUE(std::isfinite(it->Value())) << t.GetName() << "." << it->Name();
      }
    }
  }
  // The origin of the tool's own system in incoming coordinates (system = T(−o)·R).
  static XYf Origin(const TCustomCheckerTool& t) { return test::OwnOrigin(t); }
  static bool IsIdentity(const M33f& m) { return SameM33f(m, IdentityM33f, 1e-6); }

  static int CountItems(TVisualCheckerTool& t, const std::string& name) { return test::CountOverlayItems(t, name); }

  std::string Save() { return test::SaveToolsXml(list); }
  void Load(const std::string& xml) {
    test::LoadToolsXml(list, xml);
    src = dynamic_cast<TGeoSource*>(list.FindTool("Src"));
  }

  TChecker list;
  TGeoSource* src = nullptr;
  void* image = nullptr;
  std::vector<std::string> errors, warnings;
};

inline ::testing::AssertionResult Near(XYf a, XYf b, double tol = 1e-4) { return test::NearXY(a, b, tol); }

}  // namespace zyl::geotest
