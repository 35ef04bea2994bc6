// A tool list holding the external tools, run headless, saved and loaded through a store.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/Kravik.h"
#include "tools/external/ExternalToolsRegistration.h"
#include "views/Overlay.h"

namespace zyl::externaltest {

class ExternalFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterExternalTools());
    list.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
    list.OnWarning = [this](void*, const std::string& t) { errors.push_back(t); };
    image = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, 16, 16, 0);
    kravik::_unchainArr(GlobalArrState, image);
  }
  void TearDown() override { kravik::_delArr(GlobalArrState, image); }

  template <class T>
  T* Add(const std::string& name) {
    auto* t = dynamic_cast<T*>(list.AddTool(list.Count(), T::ToolClassName, name));
    EXPECT_NE(t, nullptr) << T::ToolClassName;
    return t;
  }
  bool Run(TCustomCheckerTool& t) { return list.ExecuteTool(t, image, true); }

  std::string Save() {
    TVrkXXInifile store("Tools");
    list.SaveTools(store, "Tools");
    return store.GetXml();
  }
  void Load(const std::string& xml) {
    TVrkXXInifile store("Tools");
    store.SetXml(xml);
    EXPECT_TRUE(list.LoadTools(store, "Tools"));
  }
  // Runs a command text on the tool; the answer text goes to `answer`.
  static bool Cmd(TCustomCheckerTool& t, const std::string& text, std::string* answer = nullptr) {
    TZylCmd cmd(text);
    std::string a;
    const bool ok = t.ExecuteCmd(cmd, a);
    if (answer) *answer = a;
    return ok;
  }
  static int CountItems(TVisualCheckerTool& t, const std::string& name) {
    TOverlay* o = t.Overlay();
    if (!o) return -1;
    int n = 0;
    for (int i = 0; i < o->GetCount(); ++i)
      if (o->GetItem(i)->name == name) ++n;
    return n;
  }
  // The origin of the tool's own system in incoming coordinates.
  static XYf Origin(const TCustomCheckerTool& t) {
    const M33f inv = InvertMatrix33(t.ChildSystem);
    return {inv.m[6], inv.m[7]};
  }
  // Where the own system puts a local point of it, in incoming coordinates.
  static XYf FromOwn(const TCustomCheckerTool& t, XYf p) { return TransformXYf(p, InvertMatrix33(t.ChildSystem)); }
  bool HasError(const std::string& part) const {
    for (const std::string& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }

  TChecker list;
  void* image = nullptr;
  std::vector<std::string> errors;
};

inline ::testing::AssertionResult Near(XYf a, XYf b, double tol = 1e-4) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

}  // namespace zyl::externaltest
