#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "foundation/BitmapList.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XBitmap.h"
#include "foundation/ZylCmd.h"
#include "checker/ImageCache.h"
#include "tests/support/TempDir.h"
#include "tests/tools/edge/WaferFixture.h"
#include "tools/edge/LineEdgeFinderTool.h"
#include "tools/edge/FindWaferTool.h"
#include "tools/edge/WaferProfile.h"
#include "tools/edge/WaferSawMark3.h"
#include "tools/edge/WaferSawMarkTool.h"
#include "tools/edge/WaferThickness.h"

namespace zyl::wafertest {
namespace {

class WaferSawMarkTest : public WaferFixture {
 protected:
  std::string Text(TCustomCheckerTool& t, const std::string& name) {
    std::string s;
    bool valid;
    t.GetStringValue(name, s, valid);
    return s;
  }
};

TEST_F(WaferSawMarkTest, WireShadowsGiveTheJumps) {
  // the wafer size from an earlier tool's result: a thickness tool's mean of 36
  auto* size = Add<TWaferThickness>("TWaferThickness", "Size");
  size->LP->Constant = false, size->Decimate->Constant = false;
  size->BaseHeight->Constant = 36;
  for (int i = 0; i < 6; ++i) size->Profile[i]->Constant = "((0,0),(0,1),)";
  ASSERT_TRUE(size->Execute(nullptr));
  ASSERT_EQ(R(*size, "Mean"), 36);
  auto* t = Add<TWaferSawMarkTool>("TWaferSawMarkTool", "Saw");
  t->SetReference(Millimetres(XYf{60, 240}));
  t->SizeItem = size->Results().FindItem("Mean");
  EXPECT_TRUE(t->DependsOn(size));
  t->ConfCenter = XYf{60, 240};
  t->FirstLineX1 = 90, t->FirstLineY1 = 40, t->FirstLineX2 = 90, t->FirstLineY2 = 440;
  t->LineGroups = 2, t->GroupLines = 2, t->LineGroupStep = 4, t->LineStep = 1, t->LampDist = 200, t->LampHeight = 100;
  t->IgnoreMargin = 1, t->EdgeMargin = 4, t->JumpWidth[0] = 1, t->JumpWidth[2] = 2, t->Filter = 0;
  t->ShadeWidMin = 2, t->ShadeWidMax = 6, t->ShadeAssym = 50;
  TShades d{90, 240, {0, 1, 4, 5}, 0.4, 100, 200, false};
  void* img = Shades(d, [](double s) { return s > 3 ? 0.025 : 0.0; });
  ASSERT_TRUE(t->Execute(img)) << Status(*t);
  EXPECT_NEAR(R(*t, "CentralJumpMax"), 25, 2.5);
  EXPECT_NEAR(R(*t, "CentralJumpMax3"), 25, 2.5);
  EXPECT_EQ(R(*t, "CentralJumpMax2"), 0);
  EXPECT_EQ(R(*t, "JumpCount"), 1);
  EXPECT_NEAR(R(*t, "SawMarkAmplitude"), 25, 4);
  EXPECT_EQ(R(*t, "BadProfilePoints"), 0);
  EXPECT_EQ(R(*t, "Accepted"), 1);
  // the profile as text in micrometres, "%.3g" joined with ";"
  const std::string profile = Text(*t, "SurfaceProfile");
  EXPECT_EQ(std::count(profile.begin(), profile.end(), ';'), 340);
  EXPECT_GE(test::CountOverlayItems(*t, "centralJumpMaxLine1"), 1);
  EXPECT_EQ(test::CountOverlayItems(*t, "centralJumpMaxLine2"), 0);  // window 2 is off
  EXPECT_GE(test::CountOverlayItems(*t, "shadePoints"), 1);
  // the size tool failed in this run: nothing is measured
  size->ReferenceValid = false;
  size->SetState(toolstate::Error);
  t->Reset();
  EXPECT_FALSE(t->Execute(img));
  EXPECT_FALSE(Assigned(*t, "Accepted"));
  // the size item is stored by tool and result name and found again
  TVrkXXInifile store("Tools");
  t->WriteConfig(store, "S");
  EXPECT_EQ(store.ReadString("S", "SizeTool", ""), "Size");
  EXPECT_EQ(store.ReadString("S", "SizeParam", ""), "Mean");
  auto* u = Add<TWaferSawMarkTool>("TWaferSawMarkTool", "U");
  u->ReadConfig(store, "S");
  EXPECT_EQ(u->SizeItem, t->SizeItem);
  EXPECT_FLOAT_EQ(u->JumpWidth[2], 2);
  EXPECT_FLOAT_EQ(u->ShadeAssym, 50);
  // a size tool that does not exist: reported at every read, the own first result taken
  store.WriteString("S", "SizeTool", "Gone");
  errors.clear();
  u->ReadConfig(store, "S");
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Configuration error, parameter Mean not found"), std::string::npos) << errors.back();
  EXPECT_TRUE(u->OwnSizeItem());
  EXPECT_FALSE(u->Execute(img));
  EXPECT_EQ(Status(*u), "No wafer size result chosen");
}

class WaferSawMark3Test : public WaferSawMarkTest {
 protected:
  void SetUp() override {
    WaferSawMarkTest::SetUp();
    line = Add<TLineEdgeFinderTool>("TLineEdgeFinderTool", "Shade");
    t = Add<TWaferSawMark3>("TWaferSawMark3", "Saw3");
    ASSERT_TRUE(line && t);
    t->SetReference(Millimetres(XYf{0, 0}));
    // the first shade line in pixels: row 80 from column 30 to 430 (0 … 40 mm)
    line->SetLineValue("Line", Lin2f{{80, 30}, {0, 400}});
    line->ReferenceValid = true;
    t->Line = list.FindLineItem("Shade", "Line", false);
    t->GroupLines->Constant = 4, t->LineStep->Constant = 0.5f, t->BarWidth->Constant = 0.3f;
    t->Smoothing->Constant = 2, t->WallStartPix->Constant = -3, t->WallEndPix->Constant = 3;
    t->NotchFilter->Constant = false, t->NoiseFilter->Constant = false, t->EdgeMargin->Constant = 3;
    t->JumpWidth[2]->Constant = 0, t->CorrMinSamples->Constant = 10;
    t->LeftEdgeJumps->Constant = t->RightEdgeJumps->Constant = true;
  }
  TLineEdgeFinderTool* line = nullptr;
  TWaferSawMark3* t = nullptr;
  const TShades bars{80, 30, {0, 0.5, 1.0, 1.5}, 0.3, 100, 225, true};
};

TEST_F(WaferSawMark3Test, JumpsOfAStepAndTheirType) {
  void* img = Shades(bars, [](double s) { return s > 20 ? 0.02 : 0.0; });
  ASSERT_TRUE(t->Execute(img)) << Status(*t);
  EXPECT_NEAR(R(*t, "CentralJumpMax1"), 20, 2);
  EXPECT_NEAR(R(*t, "CentralJumpMax1.1"), 20, 2);
  EXPECT_NEAR(R(*t, "CentralJumpPos1.1"), 20, 0.1);
  EXPECT_EQ(Text(*t, "CentralJumpType1.1"), "Step");
  EXPECT_EQ(R(*t, "ValidJumpCount1"), 5);
  EXPECT_TRUE(Assigned(*t, "CentralJumpMax1.5"));
  EXPECT_NEAR(R(*t, "CentralJumpMax2.1"), 20, 2);
  EXPECT_EQ(R(*t, "ValidJumpCount3"), 0);  // window 3 is off
  EXPECT_FALSE(Assigned(*t, "CentralJumpMax3.1"));
  EXPECT_EQ(R(*t, "CentralJumpCount1"), 1);
  EXPECT_EQ(R(*t, "Accepted"), 1);
  EXPECT_EQ(R(*t, "InvalidPoints"), 0);
  EXPECT_GE(test::CountOverlayItems(*t, "centralJumpMaxPt1"), 1);
  EXPECT_EQ(test::CountOverlayItems(*t, "centralJumpMaxPt3"), 0);
  // the profile texts in micrometres, four decimals, as the wafer profile tool reads them
  const auto values = ReadValueList(Text(*t, "SurfaceProfile"));
  ASSERT_TRUE(values);
  EXPECT_EQ(values->size(), 401u);
  EXPECT_NEAR((*values)[210] - (*values)[190], 20 * (1 - 0.075), 3);  // two single samples
  EXPECT_TRUE(ReadValueList(Text(*t, "SurfaceProfileTrue")));
  // the jump's type follows the classification settings
  EXPECT_EQ(t->JumpType(1.4, 1.2), "Slope");
  EXPECT_EQ(t->JumpType(1.2, 1.2), "Step");
  EXPECT_EQ(t->JumpType(1.2, 0.9), "Sawmark");
  t->StepFactor->Constant = 2.5f;
  EXPECT_EQ(t->JumpType(2.2, 1.0), "Sawmark");
}

// Heights through the whole chain: the saw mark profile of a drawn step read by a wafer profile
// tool, three of those joined by the thickness tool: the thickness varies by the step.
TEST_F(WaferSawMark3Test, ProfileAndThicknessOfADrawnStep) {
  void* img = Shades(bars, [](double s) { return s > 20 ? 0.02 : 0.0; });
  ASSERT_TRUE(t->Execute(img)) << Status(*t);
  auto* profile = Add<TWaferProfile>("TWaferProfile", "Top");
  profile->Sawmark->FromText(t->GetName() + ".SurfaceProfile");
  ASSERT_TRUE(profile->Sawmark->LinkedItem());
  profile->PointA->X->Constant = 270, profile->PointB->X->Constant = 270;  // both ends at the reference row: height 0
  profile->PointB->Y->Constant = 40;
  ASSERT_TRUE(profile->Execute(nullptr)) << Status(*profile);
  const auto heights = ReadPointList(Text(*profile, "Profile"));
  ASSERT_TRUE(heights);
  ASSERT_EQ(heights->size(), 401u);
  EXPECT_NEAR((*heights)[210].x - (*heights)[190].x, 0.02 * (1 - 0.075), 0.003);
  EXPECT_NEAR((*heights)[400].y, 40, 1e-4);
  auto* thick = Add<TWaferThickness>("TWaferThickness", "Thick");
  thick->LP->Constant = false, thick->Decimate->Constant = false;
  for (int i = 0; i < 3; ++i) thick->Profile[i]->FromText(profile->GetName() + ".Profile");
  for (int i = 3; i < 6; ++i) thick->Profile[i]->Constant = "((0,0),(0,100),)";
  ASSERT_TRUE(thick->Execute(nullptr)) << Status(*thick);
  // the three copies overlap wholly: the join keeps the first up to the overlap's middle, and
  // the bottom has two points: the thickness of the first two samples
  EXPECT_TRUE(Assigned(*thick, "TTV"));
  const auto top = ReadPointList(Text(*thick, "Top"));
  ASSERT_TRUE(top);
  EXPECT_FALSE(top->empty());
}

TEST_F(WaferSawMark3Test, SavedProfilesLocalsAndChecks) {
  test::TTempDir dir;
  list.BasePath = dir.str();
  void* img = Shades(bars, [](double) { return 0.0; });
  t->SaveNormalized->Constant = true;
  t->NormalizedName->Constant = "norm";
  ASSERT_TRUE(t->Execute(img)) << Status(*t);
  ASSERT_TRUE(t->Execute(img));
  EXPECT_TRUE(std::filesystem::exists(dir / "norm0000.arr"));
  EXPECT_TRUE(std::filesystem::exists(dir / "norm0001.arr"));
  EXPECT_EQ(t->SavedFiles(), 2);
  // a name leaving the folder is not written, and says why
  t->NormalizedName->Constant = "../escape";
  errors.clear();
  ASSERT_TRUE(t->Execute(img));
  EXPECT_FALSE(std::filesystem::exists(dir.path.parent_path() / "escape0002.arr"));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Normalized file not saved"), std::string::npos);
  // the local settings as a document and back
  t->LampHeight->Constant = 77, t->LineStartActive->Constant = true, t->LineStart->Constant = 2.5f;
  std::string locals;
  ASSERT_TRUE(test::RunCmd(*t, "GET;OBJECT=LOCALS", &locals));
  auto* u = Add<TWaferSawMark3>("TWaferSawMark3", "U");
  ASSERT_TRUE(u->SetObjectText("LOCALS", locals));  // as the template and storage code pass it
  EXPECT_FLOAT_EQ(u->LampHeight->Constant, 77);
  EXPECT_TRUE(u->LineStartActive->Constant);
  EXPECT_FLOAT_EQ(u->LineStart->Constant, 2.5f);
  EXPECT_EQ(u->Reference(), t->Reference());
  EXPECT_EQ(u->Line.Tool, line);
  // a line that is not there, a bad image
  line->ReferenceValid = false;
  line->SetState(toolstate::Error);
  EXPECT_FALSE(t->Execute(img));
  EXPECT_EQ(Status(*t), "Bad Line1");
  line->ReferenceValid = true;
  EXPECT_FALSE(t->Execute(nullptr));
  EXPECT_EQ(Status(*t), "Bad image pointer");
}

// Without references the local settings hold "Reference" = "<Pixels>" and "Reference2" =
// "<same>", escaped so that a command sending the text back parses to the same text.
TEST_F(WaferSawMark3Test, LocalsWithoutReferencesGoBackByCommand) {
  t->SetReference(nullptr);
  t->NormalizedName->Constant = "norm;x=(1)'\"";
  std::string locals;
  ASSERT_TRUE(test::RunCmd(*t, "GET;OBJECT=LOCALS", &locals));
  TVrkXXInifile doc("LOCALS");
  doc.SetXml(locals);
  EXPECT_EQ(doc.ReadString("", "Reference", ""), "<Pixels>");
  EXPECT_EQ(doc.ReadString("", "Reference2", ""), "<same>");
  EXPECT_EQ(doc.ReadString("", "NormalizedName", ""), "norm;x=(1)'\"");
  const std::string set = "SET;OBJECT=LOCALS;VALUE=" + locals + ";X=1";
  TZylCmd cmd(set);
  EXPECT_EQ(cmd.GetCount(), 3);
  EXPECT_EQ(cmd.GetValue("VALUE"), locals);
  auto* u = Add<TWaferSawMark3>("TWaferSawMark3", "U");
  u->SetReference(t->Reference() ? t->Reference() : list.FindTool("Shade"));
  errors.clear();
  ASSERT_TRUE(test::RunCmd(*u, set));
  EXPECT_EQ(u->Reference(), nullptr);
  EXPECT_EQ(u->NormalizedName->Constant, "norm;x=(1)'\"");
  EXPECT_EQ(u->Line.Tool, t->Line.Tool);
  for (const std::string& e : errors) EXPECT_EQ(e.find("unknown reference"), std::string::npos) << e;
}

TEST_F(WaferSawMark3Test, SettingsAndOldConfigurations) {
  t->JumpWidth[1]->Constant = 1.75f, t->MaxGradient->Constant = 2.5f, t->SampleMode->Constant = 0;
  TVrkXXInifile store("Tools");
  t->WriteConfig(store, "S");
  EXPECT_EQ(store.ReadInteger("S", "CfgVer", 0), 1);
  EXPECT_EQ(store.ReadString("S", "Reference2", ""), "<same>");
  EXPECT_EQ(store.ReadString("S", "LineTool", ""), "Shade");
  auto* u = Add<TWaferSawMark3>("TWaferSawMark3", "U");
  u->ReadConfig(store, "S");
  EXPECT_FLOAT_EQ(u->JumpWidth[1]->Constant, 1.75f);
  EXPECT_FLOAT_EQ(u->MaxGradient->Constant, 2.5f);
  EXPECT_EQ(u->SampleMode->Constant, 0);
  // before version 1 the trace extents were whole numbers of bar distances
  store.DeleteKey("S", "CfgVer");
  store.WriteInteger("S", "TraceStart", 3);
  store.WriteInteger("S", "TraceEnd", 2);
  u->ReadConfig(store, "S");
  EXPECT_FLOAT_EQ(u->TraceStart->Constant, 3);
  EXPECT_FLOAT_EQ(u->TraceEnd->Constant, 2);
  // a second reference that is no tool before this one is dropped with a message
  errors.clear();
  u->SetReference2(u);
  EXPECT_EQ(u->Reference2(), nullptr);
  EXPECT_FALSE(errors.empty());
  u->SetReference2(line);
  EXPECT_EQ(u->Reference2(), nullptr);  // u has no reference: dropped silently
}

}  // namespace
}  // namespace zyl::wafertest
