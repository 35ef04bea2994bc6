/*
 * Checks the registry that maps tool class names to ids, groups, tools and settings frames,
 * together with the fixed name tables used beside it. Cases that assign ids or frames build their
 * own TCheckerClassList, so their numbers can't clash with the global list that RegisterTestTools
 * fills. A class goes in through ToolClassOf and Register, is then looked up by name, index or id,
 * and CreateTool turns the entry into a named tool. The table cases need no registry: they pin the
 * exact answer for known, unknown and oddly cased input.
 */
#include <gtest/gtest.h>

#include "TestTools.h"
#include "checker/Checker.h"
#include "foundation/DebugPrint.h"

using namespace zyl;
using namespace zyl::testtools;

TEST(CheckerClassListRegistry, RegisterAssignsIndexIdAndRefusesSecondRegistration) {
  TCheckerClassList list;
  auto* a = ToolClassOf<TValueTool>("TValueTool");
  auto* b = ToolClassOf<TShapeTool>("TShapeTool");
  EXPECT_EQ(list.Register(a), 0);
  EXPECT_EQ(list.Register(b), 1);
  // A refused class answers -1 and adds no entry, so the count stays at 2 and the first entry
  // keeps its index.
  EXPECT_EQ(list.Register(a), -1);
  EXPECT_EQ(list.Count(), 2);
  // A fresh entry's id is its index plus one: TShapeTool sits at index 1 and answers 2.
  EXPECT_EQ(list.GetId("TShapeTool"), 2);
  EXPECT_EQ(list.GetGroup("tshapetool"), 0);
  list.SetId("TShapeTool", 51);
  list.SetGroup("TShapeTool", 2);
  EXPECT_EQ(list.IndexOfId(51), 1);
  // SetId replaces the id, so the automatic 2 no longer finds anything.
  EXPECT_EQ(list.IndexOfId(2), -1);
  EXPECT_EQ(list.IndexOf("TSHAPETOOL"), 1);
  EXPECT_EQ(list.CountInGroup(2), 1);
  EXPECT_EQ(list.CountInGroup(0), 1);
  // GetId and SetGroup throw for an unknown class, while the yes/no queries and CreateTool answer
  // false or an empty pointer.
  EXPECT_THROW(list.GetId("TUnknown"), ECheckerClassError);
  EXPECT_THROW(list.SetGroup("TUnknown", 1), ECheckerClassError);
}

TEST(CheckerClassListRegistry, GlobalRegistrationKeepsFirstAndAnswersClassOperations) {
  RegisterTestTools();
  // Neither the id 999 nor the group 5 may stick; the next line still reads 901, the id of the
  // first registration.
  EXPECT_FALSE(RegisterCheckerTool(999, ToolClassOf<TValueTool>("TValueTool"), 5));
  EXPECT_EQ(CheckerClassList().GetId("TValueTool"), 901);
  EXPECT_EQ(ToolGroupOfClass("TRefTool"), "Reference");
  EXPECT_TRUE(CheckerClassList().Is3DTool("TNeeds3DTool"));
  EXPECT_FALSE(CheckerClassList().Is3DTool("TValueTool"));
  EXPECT_TRUE(CheckerClassList().UsesColorImage("TDynTool"));
  EXPECT_FALSE(CheckerClassList().UsesColorImage("TNoSuchTool"));
  EXPECT_EQ(ToolTypeName("TDynTool"), "DynTool");
  EXPECT_EQ(ToolTypeName("DynTool"), "DynTool");
}

TEST(CheckerClassListRegistry, CreateToolRunsSetupAndAnswersNoneForUnknownClass) {
  RegisterTestTools();
  TChecker list;
  // The class name is matched without regard to case. The caller owns the returned tool.
  auto tool = CheckerClassList().CreateTool(list, "tvaluetool", "V1");
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->GetName(), "V1");
  // DefineItems' results come first, the three standard results last.
  const TVectorDescriptor& r = tool->Results();
  ASSERT_EQ(r.Count(), 4);
  EXPECT_EQ(r.GetItem(0)->Name(), "Value");
  EXPECT_EQ(r.GetItem(1)->Name(), "StatusText");
  EXPECT_EQ(r.GetItem(2)->Name(), "Status");
  EXPECT_EQ(r.GetItem(3)->Name(), "AnalyzeTime");
  EXPECT_EQ(r.GetItem(3)->MeasurementUnit(), "ms");
  EXPECT_EQ(r.GetItem(3)->Precision(), 1);
  EXPECT_FALSE(CheckerClassList().CreateTool(list, "TMissing", "X"));
}

TEST(CheckerClassListTables, GroupsStatesPlanesAndValueTypes) {
  EXPECT_EQ(ToolGroupByName("wafer"), 6);
  // Group 9 is the answer for a name that matches no group, the empty name included.
  EXPECT_EQ(ToolGroupByName(""), 9);
  EXPECT_EQ(ToolGroupByName("Gadgets"), 9);
  EXPECT_EQ(ToolGroupName(7), "3D");
  EXPECT_EQ(ToolGroupCaption(8), "3pty");
  EXPECT_EQ(ToolStateCaption(2), "Guarded");
  // Plane captions must match in case as well: this one answers 255 for no match, while the exact
  // saturation caption below answers 2.
  EXPECT_EQ(ColorPlaneByCaption("h - hue"), 255);
  EXPECT_EQ(ColorPlaneByCaption("S - Saturation"), 2);
  EXPECT_EQ(ColorPlaneCaption(3), "I - Intensity");
  std::string keep = "kept";
  // The two-argument form leaves the caller's text alone when the plane is outside the table, so a
  // caller can preset a default.
  ColorPlaneCaption(4, keep);
  EXPECT_EQ(keep, "kept");
  // The high bit is ignored in the lookup: 0x85 gives the caption of type 5.
  EXPECT_EQ(ValueTypeCaption(0x80 | 5), "Point3D");
  EXPECT_EQ(ValueTypeCaption(14), "PolygonArray2D");
  EXPECT_EQ(ValueTypeCaption(16), "");
  EXPECT_EQ(ValueTypeComponentCount(6), 6);
  EXPECT_EQ(ValueTypeComponentCount(40), 0);
  EXPECT_EQ(ValueTypeByCaption("point"), 0);
  EXPECT_EQ(ValueTypeByCaption("Plane3D"), 9);
  EXPECT_EQ(MapLegacyToolClassName("TExternalDataTool"), "TExternalScalar");
  // Unlike the class lookups, the legacy mapping compares case exactly and hands an unmatched name
  // back unchanged.
  EXPECT_EQ(MapLegacyToolClassName("texternaldatatool"), "texternaldatatool");
}

TEST(CheckerClassListTables, SplitColorPlaneSuffix) {
  struct Case {
    const char* in;
    const char* base;
    int plane;
  } cases[] = {{"Cam1.s", "Cam1", 2}, {"Cam1.H", "Cam1", 1}, {"img.i", "img", 3},
               {".H", ".H", 0},       {"Cam1.X", "Cam1.X", 0}, {"Cam1", "Cam1", 0},
               {"a.h", "a", 1}};
  for (const Case& c : cases) {
    std::string base;
    // The odd start value shows that the plane is written even when there is no suffix: "Cam1"
    // must turn 99 into 0.
    TColorPlane plane = 99;
    SplitColorPlaneSuffix(c.in, base, plane);
    EXPECT_EQ(base, c.base) << c.in;
    EXPECT_EQ(plane, c.plane) << c.in;
  }
}

// The three checks are separate. A hyphen passes the general rule but not the tool rule, and a
// reserved word is still a valid tool name, so a caller that wants to refuse reserved words has to
// ask for that itself.
TEST(CheckerClassListTables, NameRules) {
  struct Case {
    const char* name;
    bool valid, validTool, reserved;
  } cases[] = {{"Blob-1", true, false, false}, {"", false, false, false},
               {"a.b", false, false, false},   {"it's", false, false, false},
               {"Python", true, true, true},   {"CAMERA", true, true, true},
               {"Tool 1", true, true, false},  {"x=y", false, false, false},
               {"a(b)", false, false, false},  {"images", true, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidName(c.name), c.valid) << c.name;
    EXPECT_EQ(IsValidToolName(c.name), c.validTool) << c.name;
    EXPECT_EQ(IsReservedToolName(c.name), c.reserved) << c.name;
  }
  // The leading letter makes each name acceptable but for the character under test.
  for (const char* bad : {".", ",", ";", ":", "=", "<", ">", "{", "}", "[", "]", "(", ")", "\"", "'"})
    EXPECT_FALSE(IsValidName(std::string("a") + bad)) << bad;
}

TEST(CheckerClassListReport, ListsEveryClassOnceOrderedByIdAcrossGaps) {
  TCheckerClassList list;
  list.Register(ToolClassOf<TShapeTool>("TShapeTool"));
  list.Register(ToolClassOf<TValueTool>("TValueTool"));
  list.Register(ToolClassOf<TRefTool>("TRefTool"));
  // The ids are neither contiguous nor in registration order, so a report that walked the indices
  // or stopped at the first gap would fail.
  list.SetId("TShapeTool", 7);
  list.SetId("TValueTool", 2);
  list.SetId("TRefTool", 40);
  list.SetGroup("TRefTool", 4);
  std::string out;
  // The sink refers to the local string, so the previous sink has to be put back before this test
  // returns.
  auto old = SetConsoleSink([&](const std::string& t) { out += t; });
  PrintToolClassReport(list);
  SetConsoleSink(old);
  std::string rule(80, '-');
  // The first column is a running number, not the registry index. Names lose their leading T, and
  // the group text comes from the group number: 0 prints Basic, 4 prints Reference.
  std::string expected = rule + "\n" + "  #  ID Group           Name\n" + rule + "\n" +
                         "  1   2 Basic           ValueTool\n" +
                         "  2   7 Basic           ShapeTool\n" +
                         "  3  40 Reference       RefTool\n" + rule + "\n";
  EXPECT_EQ(out, expected);
}

namespace {
// Carries its class name and frame class as constants, which lets ToolClassOf build the entry
// without a name argument.
class TFramedTool : public TValueTool {
 public:
  static constexpr const char* ToolClassName = "TFramedTool";
  static constexpr const char* ConfigFrameClass = "TFramedToolConfig";
  using TValueTool::TValueTool;
  std::string ClassName() const override { return ToolClassName; }
};
}  // namespace

TEST(CheckerClassListFrames, FactoriesAreFoundByFrameClassNameAndThroughTheToolsClass) {
  TCheckerClassList list;
  ASSERT_EQ(list.Register(ToolClassOf<TFramedTool>()), 0);
  list.Register(ToolClassOf<TShapeTool>("TShapeTool"));
  EXPECT_EQ(list.GetClass(0)->ClassName, "TFramedTool");
  EXPECT_EQ(list.ConfigFrameClassOf("tframedtool"), "TFramedToolConfig");
  EXPECT_EQ(list.ConfigFrameClassOf("TShapeTool"), "");
  EXPECT_EQ(list.ConfigFrameClassOf("TNoSuchTool"), "");
  // Knowing the frame's class name is not enough; there is no factory until RegisterConfigFrame
  // supplies one.
  EXPECT_FALSE(list.FindConfigFrame("TFramedToolConfig"));

  std::vector<std::string> built;
  list.RegisterConfigFrame("TFramedToolConfig", [&](TCustomCheckerTool& tool, QWidget* parent) {
    built.push_back(tool.GetName());
    return parent;
  });
  TChecker checker;
  std::unique_ptr<TCustomCheckerTool> framed = list.CreateTool(checker, "TFramedTool", "F1");
  std::unique_ptr<TCustomCheckerTool> shape = list.CreateTool(checker, "TShapeTool", "S1");
  ASSERT_TRUE(framed && shape);
  // The lookup goes from the tool to its class entry, from there to the frame class name, and then
  // to the factory registered under that name.
  TConfigFrameFactory f = list.FindConfigFrameFor(*framed);
  ASSERT_TRUE(f);
  EXPECT_EQ(f(*framed, nullptr), nullptr);
  EXPECT_EQ(built, std::vector<std::string>{"F1"});
  EXPECT_TRUE(list.FindConfigFrame("TFRAMEDTOOLCONFIG"));
  EXPECT_FALSE(list.FindConfigFrameFor(*shape));

  // A second registration replaces the first; an empty factory removes the entry.
  int second = 0;
  list.RegisterConfigFrame("tframedtoolconfig", [&](TCustomCheckerTool&, QWidget*) {
    ++second;
    return static_cast<QWidget*>(nullptr);
  });
  list.FindConfigFrame("TFramedToolConfig")(*framed, nullptr);
  EXPECT_EQ(second, 1);
  // Still one entry, so the replaced factory was not called along with the new one.
  EXPECT_EQ(built.size(), 1u);
  list.RegisterConfigFrame("TFramedToolConfig", nullptr);
  EXPECT_FALSE(list.FindConfigFrame("TFramedToolConfig"));
}
