// An outer tool list with toolboxes, run headless, saved and loaded through a store that the
// list also offers for variant switches.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ImageCache.h"
#include "foundation/BitmapList.h"
#include "foundation/XBitmap.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/Kravik.h"
#include "tests/support/ToolChecks.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/external/ExternalToolsRegistration.h"
#include "tools/toolbox/ToolBox.h"
#include "tools/toolbox/ToolboxToolsRegistration.h"

namespace zyl::toolboxtest {

// Gives each test a checker list with one 8x8 8-bit gray image in its cache, the toolbox, data and
// external tool classes registered, and one store. Save, Load and the list's own request for a
// config store all use that store, so a variant switch sees what Save wrote. Errors and warnings
// are collected in one vector, which HasError searches by part of the text.
class ToolboxFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* bmp = new TXBitmap("g");
    bmp->SetPixelFormat(pf8bit);
    bmp->SetPalette(CreateGrayPalette());
    bmp->SetSize(8, 8);
    images.Add(std::unique_ptr<TBitmap>(bmp));
    cache.SetCount(images.Count());
    list.SetImageCache(&cache);
    ASSERT_TRUE(RegisterToolboxTools());
    ASSERT_TRUE(RegisterDataTools());
    ASSERT_TRUE(RegisterExternalTools());
    list.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
    list.OnWarning = [this](void*, const std::string& t) { errors.push_back(t); };
    list.OnGetConfigStore = [this](TChecker&, IXInifile*& s, std::string& section) {
      s = &store;
      section = "Tools";
    };
  }

  template <class T>
  T* Add(TChecker& into, const char* cls, const std::string& name) {
    // Appends at the end of the given list. A wrong class is recorded as a failure and comes back
    // as null, so the caller must not use the result blindly.
    auto* t = dynamic_cast<T*>(into.AddTool(into.Count(), cls, name));
    EXPECT_NE(t, nullptr) << cls;
    return t;
  }
  TToolBox* AddBox(TChecker& into, const std::string& name) { return Add<TToolBox>(into, "TToolBox", name); }

  void Save() {
    // Swaps in the content of a fresh store first, so that sections of tools removed since the
    // last save cannot come back with Load.
    store.SetXml(TVrkXXInifile("Tools").GetXml());
    list.SaveTools(store, "Tools");
  }
  void Load() { ASSERT_TRUE(list.LoadTools(store, "Tools")); }
  bool RunAll() { return list.ExecuteAll(-2); }

  static bool Cmd(TCustomCheckerTool& t, const std::string& text, std::string* answer = nullptr) {
    return test::RunCmd(t, text, answer);
  }
  static double Float(const TCustomCheckerTool& t, const std::string& name, bool* valid = nullptr) {
    // Starts as NaN: if the tool writes nothing, a comparison with the result fails instead of
    // passing on a chance zero.
    double v = std::nan("");
    bool ok = false;
    t.GetFloatValue(name, v, ok);
    if (valid) *valid = ok;
    return v;
  }
  // ChildSystem leads into the tool's own coordinates, so its inverse brings an own point back
  // out.
  static XYf FromOwn(const TCustomCheckerTool& t, XYf p) { return TransformXYf(p, InvertMatrix33(t.ChildSystem)); }
  bool HasError(const std::string& part) const {
    for (const std::string& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }

  void TearDown() override {
    // The tools go while errors and store still exist; as later members, both are destroyed before
    // the list whose handlers use them.
    list.Clear();
    list.SetImageCache(nullptr);
  }

  TBitmapList images;
  // Takes the address of images, so it must stay declared after it.
  TImageCache cache{&images};
  TChecker list;
  TVrkXXInifile store{"Tools"};
  std::vector<std::string> errors;
};

// Compares each axis on its own, with the tolerance included; a NaN coordinate fails.
inline ::testing::AssertionResult Near(XYf a, XYf b, double tol = 1e-4) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

}  // namespace zyl::toolboxtest
