// A tool list holding the external tools, run headless, saved and loaded through a store.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/Kravik.h"
#include "tests/support/ToolChecks.h"
#include "tools/external/ExternalData.h"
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

  std::string Save() { return test::SaveToolsXml(list); }
  void Load(const std::string& xml) {
    test::LoadToolsXml(list, xml);
  }
  // Runs a command text on the tool; the answer text goes to `answer`.
  static bool Cmd(TCustomCheckerTool& t, const std::string& text, std::string* answer = nullptr) {
    return test::RunCmd(t, text, answer);
  }
  static int CountItems(TVisualCheckerTool& t, const std::string& name) { return test::CountOverlayItems(t, name); }
  // The origin of the tool's own system in incoming coordinates.
  static XYf Origin(const TCustomCheckerTool& t) { return test::OwnOrigin(t); }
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

// An external data item of a type and name with its initial value text.
inline std::unique_ptr<TExternalDataItem> Item(int type, const std::string& name, const std::string& text) {
  auto it = std::make_unique<TExternalDataItem>();
  it->Type = static_cast<uint8_t>(type);
  it->Name = name;
  it->InitValue = text;
  return it;
}

inline ::testing::AssertionResult Near(XYf a, XYf b, double tol = 1e-4) { return test::NearXY(a, b, tol); }

}  // namespace zyl::externaltest
