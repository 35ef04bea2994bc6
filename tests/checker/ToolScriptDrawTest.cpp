/*
 * Checks how script drawing picks its overlay and its coordinate system from the stack of running
 * tools. PushTool and PopTool bracket a tool's run; an empty reference name then means the running
 * tool's own system, and another name is looked up among tools and named matrices. Most tests
 * drive the drawing object directly without a module. The last one runs a real Python script, so
 * control passes from RunScript through DrawMarker into the tool's overlay. A further test covers
 * starting and stopping the code reader library.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "checker/Checker.h"
#include "checker/ToolScriptDraw.h"
#include "checker/VisualCheckerTool.h"
#include "views/OverlayImage.h"
#include "checker/ModuleScriptHost.h"
#include "foundation/DebugPrint.h"
#include "scripting/ZylPythonEngine.h"
#include "scripting/ZylPythonModule.h"

using namespace zyl;

namespace {

class TDrawTestTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return "TDrawTestTool"; }
  bool Execute(void*) override { return true; }
};

class TPlainTestTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TPlainTestTool"; }
  // Declares that this tool provides a 2D system, the kind used when a script names it as a
  // reference.
  void DefineItems() override { ProvidedReferenceKinds.Kind2D = true; }
  bool Execute(void*) override { return true; }
};

class ToolScriptDrawTest : public ::testing::Test {
 protected:
  template <class T>
  T* Add(const std::string& name) {
    // Appends at the end, so tools stand in the order the test adds them. The reference test
    // depends on this: "Ref" has to come before "T" to count as an earlier tool.
    return static_cast<T*>(list.InsertTool(list.Count(), CreateCheckerTool<T>(list, name)));
  }
  TChecker list;
};

// Rounds to three decimals before the float comparisons. EXPECT_FLOAT_EQ allows only a few units
// in the last place, so a tiny remainder such as 0.0000001 from a matrix inversion would not equal
// 0.
XYf Round(XYf p) { return {std::round(p.x * 1000) / 1000, std::round(p.y * 1000) / 1000}; }

}  // namespace

TEST_F(ToolScriptDrawTest, TPythonToolDrawNestedToolsRestoreTheOuterOverlay) {
  TPythonToolDraw draw(nullptr);
  auto* outer = Add<TDrawTestTool>("Outer");
  auto* plain = Add<TPlainTestTool>("Plain");
  auto* inner = Add<TDrawTestTool>("Inner");
  TOverlay fallback("PythonDraw");
  // Hands out the same overlay for any name, so getting the fallback shows that no tool on the
  // stack supplied one.
  draw.OnFindOverlay = [&](TPythonDraw&, const std::string&, const std::string&) { return &fallback; };

  EXPECT_EQ(draw.CurrentTool(), nullptr);
  draw.PushTool(outer);
  EXPECT_EQ(draw.CurrentOverlay(), outer->Overlay());
  draw.PushTool(plain);  // no overlay of its own: drawing stays with the outer tool
  EXPECT_EQ(draw.CurrentTool(), plain);
  EXPECT_EQ(draw.CurrentOverlay(), outer->Overlay());
  draw.PushTool(inner);
  EXPECT_EQ(draw.CurrentOverlay(), inner->Overlay());
  draw.PopTool();
  EXPECT_EQ(draw.CurrentOverlay(), outer->Overlay());
  draw.PopTool();
  EXPECT_EQ(draw.CurrentTool(), outer);
  EXPECT_EQ(draw.CurrentOverlay(), outer->Overlay());
  draw.PopTool();
  EXPECT_EQ(draw.CurrentTool(), nullptr);
  EXPECT_EQ(draw.CurrentOverlay(), &fallback);
  draw.PopTool();  // an extra pop is harmless
}

TEST_F(ToolScriptDrawTest, TPythonToolDrawReferenceNamesNameToolSystems) {
  TPythonToolDraw draw(nullptr);
  draw.ToolList = &list;
  auto* ref = Add<TPlainTestTool>("Ref");
  auto* t = Add<TDrawTestTool>("T");
  ref->ChildSystem = TranslationM33f(-10, -20);  // its origin at pixel (10, 20)
  t->ChildSystem = ScalingM33f(2, 2);            // local = 2 · pixels
  // The named matrix belongs to the drawing object and subtracts 1 from each coordinate, so pixel
  // (5, 5) becomes (4, 4).
  draw.SetReference("Named", TranslationM33f(-1, -1));

  // Each case is checked in both directions. For "Ref", pixel (12, 23) minus the origin (10, 20)
  // gives (2, 3), and ObjToPix must return to (12, 23).
  struct Case {
    bool inScript;
    const char* ref;
    XYf pix, obj;
  } cases[] = {
      {true, "", {4, 6}, {8, 12}},        // the running tool's own system
      {true, "Ref", {12, 23}, {2, 3}},    // an earlier tool's
      {true, "Named", {5, 5}, {4, 4}},    // no tool: a named matrix of the drawing object
      {false, "Ref", {10, 20}, {0, 0}},   // no script running: the main list
      {false, "", {3, 4}, {3, 4}},        // neither tool nor name: identity
  };
  for (const Case& c : cases) {
    // Push and pop are paired within the round, so the next case starts with an empty stack.
    if (c.inScript) draw.PushTool(t);
    XYf o = Round(draw.PixToObj(c.ref, c.pix));
    XYf p = Round(draw.ObjToPix(c.ref, c.obj));
    EXPECT_FLOAT_EQ(o.x, c.obj.x) << c.ref << c.inScript;
    EXPECT_FLOAT_EQ(o.y, c.obj.y) << c.ref << c.inScript;
    EXPECT_FLOAT_EQ(p.x, c.pix.x) << c.ref << c.inScript;
    EXPECT_FLOAT_EQ(p.y, c.pix.y) << c.ref << c.inScript;
    if (c.inScript) draw.PopTool();
  }
  // A 3D point of the tool's own pose: projected (x/z, y/z) after the pose's translation.
  t->ChildReference3D = IdentityPoseM43f;
  // Elements 9 to 11 hold the translation, here (1, 2, 1). The point (8, 12, 1) moves to (9, 14,
  // 2), and dividing by z = 2 gives (4.5, 7).
  t->ChildReference3D.m[9] = 1;
  t->ChildReference3D.m[10] = 2;
  t->ChildReference3D.m[11] = 1;
  draw.PushTool(t);
  XYf p3 = Round(draw.Point3DToPix("", XYZf{8, 12, 1}));
  EXPECT_FLOAT_EQ(p3.x, 4.5f);
  EXPECT_FLOAT_EQ(p3.y, 7);
  draw.PopTool();
}

// The first Done clears whatever an earlier test may have started. Init may be called again and
// still answers true, but calls are not counted: one Done ends the library after two Inits.
TEST(ToolScriptDrawCodeReader, StartsOnceUntilDone) {
  DoneCodeReaderLibrary();
  EXPECT_FALSE(CodeReaderLibraryReady());
  EXPECT_TRUE(InitCodeReaderLibrary());
  EXPECT_TRUE(InitCodeReaderLibrary());
  EXPECT_TRUE(CodeReaderLibraryReady());
  DoneCodeReaderLibrary();
  EXPECT_FALSE(CodeReaderLibraryReady());
}

TEST_F(ToolScriptDrawTest, TPythonToolDrawToolScriptDrawsIntoTheRunningToolsOverlay) {
  // Silences console output for the run. The previous sink is kept and put back at the end, as the
  // setting outlives this test.
  auto oldSink = SetConsoleSink([](const std::string&) {});
  TZylPythonModule* module = GetPythonEngine().AppendModule("ToolScriptDraw");
  ASSERT_NE(module, nullptr);
  std::vector<std::string> scriptErrors;
  // Script errors are collected here, because a failure inside Python would otherwise show only as
  // a missing marker or a wrong answer.
  module->OnScriptError = [&](TZylPythonModule&, int, const std::string&, const std::string& m) {
    scriptErrors.push_back(m);
  };
  {
    // The host and the drawing object live in an inner block, so both are gone before RemoveModule
    // takes away the module they were built on.
    TModuleScriptHost host(module);
    auto draw = std::make_unique<TPythonToolDraw>(module);
    draw->ToolList = &list;
    TOverlay fallback("PythonDraw");
    draw->OnFindOverlay = [&](TPythonDraw&, const std::string&, const std::string&) { return &fallback; };
    list.ScriptHost = &host;
    list.ToolDraw = draw.get();
    auto* t = Add<TDrawTestTool>("Painter");
    t->ChildSystem = TranslationM33f(-100, -200);
    TToolScript* s = t->Scripts().FindScript("afterExecute");
    ASSERT_NE(s, nullptr);
    // The empty reference name selects the running tool's system. Its child system subtracts (100,
    // 200), so the marker at local (1, 2) has to be stored at pixel (101, 202).
    s->Lines = {"def afterExecute(self):", "  DrawMarker('', 1, 2)", "  return 1"};
    ASSERT_TRUE(t->RegisterScriptClass());
    std::string answer;
    ASSERT_TRUE(t->RunScript("afterExecute", "", answer));
    // The script's return value comes back as text.
    EXPECT_EQ(answer, "1");
    ASSERT_EQ(t->Overlay()->GetCount(), 1);
    auto* marker = dynamic_cast<TOverlayPolygon*>(t->Overlay()->GetItem(0));
    ASSERT_NE(marker, nullptr);
    ASSERT_EQ(marker->vertices.size(), 1u);
    EXPECT_NEAR(marker->vertices[0].point.x, 101, 1e-4);  // in the tool's own system
    EXPECT_NEAR(marker->vertices[0].point.y, 202, 1e-4);
    EXPECT_EQ(fallback.GetCount(), 0);
    // The run must leave the stack as it found it, here empty.
    EXPECT_EQ(draw->CurrentTool(), nullptr);
    // The tools go while host and drawing object still exist. Then the list's pointers are
    // cleared, because the list belongs to the fixture and outlives both objects.
    list.Clear();
    list.ToolDraw = nullptr;
    list.ScriptHost = nullptr;
  }
  // The streamed part is evaluated only when the expectation fails, so front() is never called on
  // an empty vector.
  EXPECT_TRUE(scriptErrors.empty()) << scriptErrors.front();
  GetPythonEngine().RemoveModule(module, true);
  SetConsoleSink(oldSink);
}
