// Small tool classes that drive the framework in tests.
#pragma once

#include "checker/CheckerClassList.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "checker/DynVar.h"

namespace zyl::testtools {

// A logic "Value" result that Execute sets from `Next`.
class TValueTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  // Must stay the same text as in RegisterTestTools, as tests create tools by that name.
  std::string ClassName() const override { return "TValueTool"; }
  void DefineItems() override { AddLogicResult("Value", "Value"); }
  // Writes to the result by the name given in DefineItems; if the value cannot be set, the run
  // counts as failed.
  bool Execute(void*) override { return SetFloatValue("Value", Next); }
  double Next = 1;
};

// Compound results: a point, a line, a plane, a text and a score without "Value".
class TShapeTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TShapeTool"; }
  void DefineItems() override {
    AddPointResult("Center", "Centre", 2, "mm");
    AddLineResult("Edge", "Edge", 2, "mm");
    AddPlane3DResult("Plane", "Plane", 2, "");
    AddTextResult("Code", "Code");
    AddFloatResult("Score", "Score", 1, "");
  }
  // Succeeds without filling any of the results, which suits tests that only need the
  // declarations.
  bool Execute(void*) override { return true; }
};

// Provides a 2D reference system.
class TRefTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TRefTool"; }
  void DefineItems() override {
    // The counterpart of NeededReferenceKinds in TNeeds3DTool: offering only the 2D kind is what
    // makes this tool unsuitable as a reference there.
    ProvidedReferenceKinds.Kind2D = true;
    AddFloatResult("Angle", "Angle", 1, "deg");
  }
  bool Execute(void*) override { return true; }
};

// Needs a 3D reference; a 2D-only reference is refused.
class TNeeds3DTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TNeeds3DTool"; }
  // Static, so the answer can be had from the class without creating a tool.
  static bool ClassIs3DTool() { return true; }
  void DefineItems() override { NeededReferenceKinds.Kind3D = true; }
  bool Execute(void*) override { return true; }
};

// Dynamic parameters of every kind.
class TDynTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TDynTool"; }
  static bool ClassUsesColorImage() { return true; }
  void DefineItems() override {
    // The returned pointers are kept for direct access by tests; they are null until DefineItems
    // has run.
    Threshold = AddDynFloat("Threshold", true, 0.5f);
    Count = AddDynInt(3, "Count", true);
    Label = AddDynString("none", "Label", true);
    Enabled = AddDynBool(true, "Enabled");
    Center = AddDynXYf({1, 2}, "Center", true);
  }
  // The outcome depends only on the parameters, so a test can make the run fail by making one of
  // them invalid.
  bool Execute(void*) override { return DynParamsValid(); }
  TDynFloat* Threshold = nullptr;
  TDynInt* Count = nullptr;
  TDynString* Label = nullptr;
  TDynBool* Enabled = nullptr;
  TDynXYf* Center = nullptr;
};

// The smallest variant tool: a single variant that is both current and default, so the answers
// agree with VariantCount and the index passed to VariantName can be ignored.
class TVariantTool : public TConfigVariantTool {
 public:
  using TConfigVariantTool::TConfigVariantTool;
  std::string ClassName() const override { return "TVariantTool"; }
  static bool ClassSupportsTemplates() { return true; }
  void DefineItems() override { Switching = false; }
  bool Execute(void*) override { return true; }
  int VariantCount() const override { return 1; }
  std::string VariantName(int) const override { return "A"; }
  std::string CurrentVariant() const override { return "A"; }
  std::string DefaultVariant() const override { return "A"; }
};

class TBoxTool : public TCustomToolBox {
 public:
  using TCustomToolBox::TCustomToolBox;
  std::string ClassName() const override { return "TBoxTool"; }
  void DefineItems() override {
    KeepResults = true;
    Pass = AddInnerDynInt(1, "Pass");
  }
  // An empty box fails. Otherwise it reports success without running the inner tools itself, so
  // tests of the list run need no working contents.
  bool Execute(void*) override { return InnerList().Count() > 0; }
  TDynInt* Pass = nullptr;
};

// Registers the test classes once in the global registry (ids 901.., groups varied).
inline void RegisterTestTools() {
  // The initialiser of a local static runs once per program, even if several threads arrive
  // together, and an inline function shares that static between all source files including it.
  // Each fixture can therefore call this in SetUp without registering an id twice.
  static bool done = [] {
    RegisterCheckerTool(901, ToolClassOf<TValueTool>("TValueTool"), 0);
    RegisterCheckerTool(903, ToolClassOf<TShapeTool>("TShapeTool"), 2);
    // The ids are deliberately not in ascending order of registration, so an order by id can be
    // told from an order by arrival.
    RegisterCheckerTool(902, ToolClassOf<TRefTool>("TRefTool"), 4);
    RegisterCheckerTool(905, ToolClassOf<TNeeds3DTool>("TNeeds3DTool"), 7);
    RegisterCheckerTool(904, ToolClassOf<TDynTool>("TDynTool"), 1);
    RegisterCheckerTool(906, ToolClassOf<TVariantTool>("TVariantTool"), 1);
    RegisterCheckerTool(907, ToolClassOf<TBoxTool>("TBoxTool"), 1);
    return true;
  }();
  (void)done;
}

}  // namespace zyl::testtools
