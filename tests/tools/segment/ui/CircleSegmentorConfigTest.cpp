#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "checker/ui/PolygonListEdit.h"
#include "foundation/TextForms.h"
#include "platform/kravik/KravikCv.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/segment/SegmentFixture.h"
#include "tests/tools/segment/ui/SegmentFrameFixture.h"
#include "tools/segment/CircleSegmentor.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl::segtest {
namespace {

const std::vector<TDisk> kDisks = {{40.3, 50.7, 15}, {45.5, 140.2, 15}, {120.8, 60.1, 15}};

class CircleSegmentorConfigTest : public TSegmentFrameFixture<TCircleSegmentorConfig, TCircleSegmentor> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TSegmentFrameFixture::SetUp());
    cs = AddTool("TCircleSegmentor", "CS");
    ASSERT_TRUE(cs);
    cs->P.Set("WholePicture", 1);
    cs->P.Set("SortOrder", 3);
    void* image = kravik::matToArr(GlobalArrState, DrawDisks(180, 200, kDisks), kravik::t::uint8);
    ASSERT_TRUE(cs->Execute(image));
    kravik::_delArr(GlobalArrState, image);
    ASSERT_EQ(cs->GetResultFloat("Count"), kDisks.size());
    Open(*cs);
  }
  void ShowModels() {
    Find<QTabWidget>("pcPolygonMatch")->setCurrentIndex(1);
    Find<QTabWidget>("pcPolygonMatch2")->setCurrentIndex(0);
    test::ShowPagesOf(Find<QWidget>("tsPolygons"));
  }
  TCircleSegmentor* cs = nullptr;
};

TEST_F(CircleSegmentorConfigTest, EverySettingRoundTripsThroughItsControl) {
  ShowModels();
  Click("bPM2PickNew");  // a model, so that its panels take input
  ASSERT_EQ(frame->Slots().size(), 1u);
  RoundTripEveryBinding(*cs, [this](const segmentui::TKeyBinding& b) {
    const std::string n = b.Name;
    // the grid thresholds only take input with a grid order
    if (n.find("DistThreshold") != std::string::npos || n.find("cbAscending") == 0) Choose("cbSortOrder", "Grid Y then X");
  });
}

TEST_F(CircleSegmentorConfigTest, ControlsWithOwnMeanings) {
  // the offset Y limit is stored under "MinOffsetY", the pixel radio means true
  Click("cbMaxOffsetYActive");
  Type("eMaxOffsetY", "3.5");
  Click("rbRefCoord");  // enabled only without a trace line count
  Click("cbUseTraceLineCount");
  Click("rbRefCoord");
  Apply();
  EXPECT_FLOAT_EQ(cs->F("MinOffsetY"), 3.5f);
  EXPECT_TRUE(cs->B("MaxOffsetYActive"));
  EXPECT_FALSE(cs->B("PixStep"));
  EXPECT_FALSE(cs->B("UseTraceLineCount"));
}

TEST_F(CircleSegmentorConfigTest, SwitchesEnableTheirControls) {
  struct {
    const char* sw;
    std::vector<const char*> on, off;  // enabled when checked, when not checked
  } cases[] = {
      {"cbCannyActive", {"eCannyThreshold1", "bBrowseCannyThreshold2", "lCannyAperture"}, {"eSobelSmoothCount", "cbPruneActive"}},
      {"cbUseTraceLineCount", {"eTraceLines", "lTraceLines"}, {"eStepLength", "bBrowseStepLength", "rbPixels", "rbRefCoord"}},
      {"cbStopIfWorseActive", {"cbMatchSelect", "lRMSFactor", "eHysteresis", "bBrowseHysteresis"}, {}},
      {"cbFinalFitActive", {"lFinalFitDistance", "eFinalFitDistance", "rbFinalFitPixels", "rbFinalFitRefCoord"}, {}},
      {"cbUseDiameterStep", {"eMinDiameter", "lMaxDiameter", "bBrowseStepDiameter", "eNomDiameter"}, {}},
      {"cbRotation2", {"eAngleStart2", "bBrowseAngleStep2", "cbQuickRotation2"}, {}},
      {"cbMaxStdActive", {"eMaxStd", "bBrowseMaxStd"}, {}},
      {"cbOverlapActive", {"eOverlapCount", "bBrowseOverlapCount"}, {}},
      {"cbPPMinMatchActive2", {"ePPMinMatch2"}, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.sw);
    auto* sw = Find<QCheckBox>(c.sw);
    for (int pass = 0; pass < 2; ++pass) {
      test::ShowPagesOf(sw);
      test::ClickOn(sw);
      const bool checked = sw->isChecked();
      for (const char* n : c.on) EXPECT_EQ(Find<QWidget>(n)->isEnabled(), checked) << n;
      for (const char* n : c.off) EXPECT_EQ(Find<QWidget>(n)->isEnabled(), !checked) << n;
    }
  }
  // pruning needs the gradient filter and its own switch
  Click("cbCannyActive");
  ASSERT_FALSE(Find<QCheckBox>("cbCannyActive")->isChecked());
  EXPECT_FALSE(Find<QWidget>("ePruneAngle")->isEnabled());
  Click("cbPruneActive");
  EXPECT_TRUE(Find<QWidget>("ePruneAngle")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("lPrunePercentage")->isEnabled());
  // the percent threshold names the threshold a minimum
  EXPECT_EQ(Text("lThreshold"), "Threshold");
  Click("cbPThresholdActive");
  EXPECT_EQ(Text("lThreshold"), "Min threshold");
  EXPECT_TRUE(Find<QWidget>("ePThreshold")->isEnabled());
  // the grid thresholds with the grid orders only
  EXPECT_FALSE(Find<QWidget>("eDistThresholdX")->isEnabled());
  ASSERT_TRUE(Choose("cbSortOrder", "Grid X then Y"));
  EXPECT_TRUE(Find<QWidget>("eDistThresholdX")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("cbAscendingY")->isEnabled());
  ASSERT_TRUE(Choose("cbSortOrder", "Diameter"));
  EXPECT_FALSE(Find<QWidget>("bBrowseDistThresholdY")->isEnabled());
}

TEST_F(CircleSegmentorConfigTest, TheAdditionalMatchNeedsTheCircleMatch) {
  Click("cbPolygonMatch2");
  ASSERT_TRUE(Find<QCheckBox>("cbPolygonMatch2")->isChecked());
  Click("cbPolygonMatch");
  EXPECT_FALSE(Find<QCheckBox>("cbPolygonMatch2")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbPolygonMatch2")->isEnabled());
  Apply();
  EXPECT_FALSE(cs->B("PolygonMatch2"));
}

TEST_F(CircleSegmentorConfigTest, OpeningAndApplyingKeepsTheStoredSwitchesAsTheyAre) {
  // the additional match stored on without the circle match: shown on but disabled, kept
  cs->P.Set("PolygonMatch", 0);
  cs->P.Set("PolygonMatch2", 1);
  Open(*cs);
  EXPECT_TRUE(Find<QCheckBox>("cbPolygonMatch2")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbPolygonMatch2")->isEnabled());
  Apply();
  EXPECT_TRUE(cs->B("PolygonMatch2"));
  EXPECT_FALSE(cs->B("PolygonMatch"));
}

TEST_F(CircleSegmentorConfigTest, TheFinalFitSwitchLeavesItsDistanceBrowserAlone) {
  for (const std::string s : {"", "2"}) {
    SCOPED_TRACE("cbFinalFitActive" + s);
    auto* sw = Find<QCheckBox>(("cbFinalFitActive" + s).c_str());
    for (int pass = 0; pass < 2; ++pass) {
      test::ShowPagesOf(sw);
      test::ClickOn(sw);
      EXPECT_EQ(Find<QWidget>(("eFinalFitDistance" + s).c_str())->isEnabled(), sw->isChecked());
      EXPECT_TRUE(Find<QWidget>(("bBrowseFinalFitDistance" + s).c_str())->isEnabled());
    }
  }
}

TEST_F(CircleSegmentorConfigTest, TheNominalDiameterIsTheMeanOfTheLimits) {
  EXPECT_EQ(Text("eNomDiameter"), "30");
  Click("cbUseDiameterStep");
  Type("eMaxDiameter", "40.5");
  EXPECT_EQ(Text("eNomDiameter"), "34.25");
  Type("eMinDiameter", "CS.Diameter[1]");
  EXPECT_EQ(Text("eNomDiameter"), "?");
  // digits and separators only, yet no number
  Type("eMinDiameter", "1.2.3");
  EXPECT_EQ(Text("eNomDiameter"), "?");
  Type("eMinDiameter", "20,5");
  EXPECT_EQ(Text("eNomDiameter"), "30.5");
}

TEST_F(CircleSegmentorConfigTest, CopyButtonsAndTheDefaultRecordsOfModelPolygons) {
  // "Get default": the wizard's step and trace range from the circle match's edits, as typed
  ShowModels();
  Click("bPM2PickNew");  // a model, so that its panels take input
  ShowPage("eStepLength");
  Click("cbUseTraceLineCount");  // the step length takes input
  Type("eStepLength", "7.5");
  Type("eTraceStart", "-6");
  Type("eTraceStop", "CS.Diameter[1]");
  ShowModels();
  // the polygon editors have a button of that name too
  test::ClickOn(Find<QPushButton>("bDefaultTrace", Find<QWidget>("plAutofit")));
  EXPECT_EQ(Text("eWStepLength"), "7.5");
  EXPECT_EQ(Text("eWTraceStart"), "-6");
  EXPECT_EQ(Text("eWTraceStop"), "CS.Diameter[1]");
  // "Copy values from circle match": edits, switches and lists into their suffix-2 twins
  Type("eSmoothBase", "5");
  Click("cbPThresholdActive");
  Type("ePThreshold", "35");
  ASSERT_TRUE(Choose("cbPolarity", "Dark to light"));
  ASSERT_TRUE(Choose("cbEdgeSelect", "Last"));
  ShowPage("bInitialValues2");
  Click("bInitialValues2");
  EXPECT_EQ(Text("eTraceStart2"), "-6");
  EXPECT_EQ(Text("eSmoothBase2"), "5");
  EXPECT_TRUE(Find<QCheckBox>("cbPThresholdActive2")->isChecked());
  EXPECT_TRUE(Find<QWidget>("ePThreshold2")->isEnabled());
  EXPECT_EQ(Text("lThreshold2"), "Min threshold");
  EXPECT_EQ(Text("ePThreshold2"), "35");
  EXPECT_EQ(Text("cbPolarity2"), "Dark to light");
  EXPECT_EQ(Text("cbEdgeSelect2"), "Last");
  // the per-polygon minimum match is not a circle match setting and stays
  EXPECT_FALSE(Find<QCheckBox>("cbPPMinMatchActive2")->isChecked());
  // the default records of a model polygon's own settings hold the tool's suffix-2 values
  for (const auto& [k, v] : std::vector<std::pair<const char*, double>>{
           {"TraceLines2", 33}, {"TraceStart2", -4}, {"Polarity2", 2}, {"MaxThresholdActive2", 1}, {"MaxThreshold2", 120},
           {"PPMinMatchActive2", 1}, {"PPMinMatch2", 70}})
    cs->P.Set(k, v);
  ShowModels();
  Click("cbClosedPolygons2");  // the shown model is drawn closed
  const floatArr trace = StrToFloatArr(frame->DefaultTraceText());
  ASSERT_EQ(trace.size(), 21u);
  EXPECT_EQ(trace[0], 4);
  EXPECT_EQ(trace[1], 1);
  EXPECT_EQ(trace[3], 33);
  EXPECT_EQ(trace[6], -4);
  EXPECT_EQ(trace[16], 2);
  EXPECT_EQ(trace[19], 1);
  EXPECT_EQ(trace[20], 120);
  EXPECT_EQ(StrToFloatArr(frame->DefaultMatchText()), (floatArr{4, 1, 70, 0}));
}

TEST_F(CircleSegmentorConfigTest, TheModelPictureShowsThePolygonsAndTheHighlightedOne) {
  ShowModels();
  TOverlay& o = frame->PolygonOverlay();
  Click("bPM2PickNew");
  ASSERT_EQ(frame->Slots().size(), 1u);
  ASSERT_NE(o.FindItem("Polygons.1"), nullptr);  // the picked circle
  auto* polygon = dynamic_cast<TOverlayPolygon*>(o.FindItem("Polygons.1"));
  ASSERT_TRUE(polygon);
  EXPECT_FALSE(polygon->closed);
  // the selected polygon highlighted, drawn closed as the model's switch says
  QWidget* editor = Find<QWidget>("StrArrEdit2");
  Click("cbClosedPolygons2");
  test::ClickOn(Find<QCheckBox>("cbHighlight", editor));
  auto* highlight = dynamic_cast<TOverlayPolygon*>(o.FindItem("Highlight"));
  ASSERT_TRUE(highlight);
  EXPECT_TRUE(highlight->closed);
  test::ClickOn(Find<QCheckBox>("cbHighlight", editor));
  EXPECT_EQ(o.FindItem("Highlight"), nullptr);
}

TEST_F(CircleSegmentorConfigTest, ModelsArePickedReplacedAndDeleted) {
  ShowModels();
  // without a model tab there is nothing to replace or delete
  EXPECT_FALSE(Find<QPushButton>("bPM2Replace")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("bPM2Delete")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("bPM2PickNew")->isEnabled());
  // a picture of 60 x 40 about the first circle: its offset is its middle
  Type("ePickSizeX", "60");
  Type("ePickSizeY", "40");
  Click("bPM2PickNew");
  ASSERT_EQ(frame->Slots().size(), 1u);
  EXPECT_TRUE(Find<QPushButton>("bPM2Replace")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("bPM2Delete")->isEnabled());
  // the circle's text in the general point form, 5 digits
  EXPECT_EQ(frame->Slots()[0].Polygons.Item(0).Text, XYfArrToStr(frame->Slots()[0].Polygons.GetPoints(0), lkParen, 5));
  const TCircleSegmentorConfig::TModelSlot& m = frame->Slots()[0];
  ASSERT_TRUE(m.Image);
  EXPECT_EQ(m.Image->Height(), 60);
  EXPECT_EQ(m.Image->Width(), 40);
  EXPECT_TRUE(test::NearXY(m.Offset, {30, 20}));
  EXPECT_FLOAT_EQ(m.PixSize, 1);
  const XYfArr circle = m.Polygons.GetPoints(0);
  ASSERT_EQ(circle.size(), 36u);
  for (const XYf& p : circle) EXPECT_NEAR(std::hypot(p.x - 30, p.y - 20), cs->GetResultFloat("Diameter[1]") / 2, 1e-3);
  EXPECT_EQ(Find<QTabBar>("tcPolygons")->count(), 1);
  // two more, from the second and third circle
  Type("ePickNo", "2");
  Click("bPM2PickNew");
  Type("ePickNo", "3");
  Click("bPM2PickNew");
  ASSERT_EQ(frame->Slots().size(), 3u);
  EXPECT_EQ(Find<QTabBar>("tcPolygons")->currentIndex(), 2);
  // unsaved edits of a model survive a tab change
  Type("eName", "third");
  Click("cbClosedPolygons2");
  Find<QTabBar>("tcPolygons")->setCurrentIndex(0);
  EXPECT_EQ(Text("eName"), "");
  Find<QTabBar>("tcPolygons")->setCurrentIndex(2);
  EXPECT_EQ(Text("eName"), "third");
  EXPECT_TRUE(Find<QCheckBox>("cbClosedPolygons2")->isChecked());
  // a result number without a circle picks nothing
  Type("ePickNo", "9");
  Click("bPM2PickNew");
  EXPECT_EQ(frame->Slots().size(), 3u);
  // deleting the last selects the new last
  Click("bPM2Delete");
  ASSERT_EQ(frame->Slots().size(), 2u);
  EXPECT_EQ(Find<QTabBar>("tcPolygons")->currentIndex(), 1);
  EXPECT_EQ(Find<QTabBar>("tcPolygons")->tabText(1), "2");
  // replace takes a new picture for the selected model and keeps its name
  Type("eName", "second");
  Type("ePickNo", "1");
  Type("ePickSizeX", "50");
  Type("ePickSizeY", "50");
  Click("bPM2Replace");
  EXPECT_EQ(frame->Slots()[1].Image->Width(), 50);
  EXPECT_EQ(Text("eName"), "second");
  // applied: the tool's models in its units, about the model origin
  Apply();
  ASSERT_EQ(cs->Models.size(), 2u);
  EXPECT_EQ(cs->I("Count2"), 2);
  EXPECT_EQ(cs->Models[1].Name, "second");
  for (const XYf& p : cs->Models[1].Polygons->GetPoints(0)) EXPECT_NEAR(std::hypot(p.x, p.y), cs->GetResultFloat("Diameter[1]") / 2, 1e-3);
  // deleting every model empties the panels
  Click("bPM2Delete");
  Click("bPM2Delete");
  EXPECT_EQ(Find<QTabBar>("tcPolygons")->count(), 0);
  EXPECT_EQ(Text("eName"), "");
  EXPECT_TRUE(frame->PaintBox2->IsEmpty());
  EXPECT_FALSE(Find<QWidget>("eName")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("bPM2Replace")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("bPM2Delete")->isEnabled());
}

TEST_F(CircleSegmentorConfigTest, AutofitSnapsADrawnPolygonToTheModelPictureOnce) {
  ShowModels();
  Click("bPM2PickNew");
  ASSERT_EQ(frame->Slots().size(), 1u);
  ASSERT_TRUE(Find<QCheckBox>("cbAutoFit")->isChecked());
  Type("eWTraceStart", "-8");
  Type("eWTraceStop", "8");
  // a rough ring 3 px inside the disk's edge (radius 15 about the picture's middle)
  std::string ring = "{";
  for (int k = 0; k < 12; ++k) {
    const double a = k * kPi / 6;
    ring += FormatInvariant("(%.2f;%.2f)", 25 + 12 * std::cos(a), 25 + 12 * std::sin(a));
  }
  ring += "}";
  frame->PaintBox2->SetClipboardText(ring);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  XYfArr pts;
  int kind = -1;
  ASSERT_TRUE(frame->PaintBox2->ReadClipboardPolygon(pts, kind));
  ASSERT_GE(pts.size(), 8u);
  EXPECT_EQ(kind, lkBrace);
  const TGreyCopy& g = cs->LastImage();
  ASSERT_FALSE(g.Empty());
  // on the disk's edge: the first circle's centre, in the picture about it
  const XYf c = cs->LastResults()[0].Center;
  const XYf origin{c.x - 25, c.y - 25};
  for (const XYf& p : pts) EXPECT_NEAR(std::hypot(p.x + origin.x - kDisks[0].x, p.y + origin.y - kDisks[0].y), 15, 1.0);
  EXPECT_TRUE(SameXYfArr(frame->LastAdjusted(), pts));
  // the adjusted polygon on the clipboard is not adjusted again
  frame->PolygonOverlay().DeleteItem("tracelines");
  frame->ClipboardChanged();
  EXPECT_EQ(frame->PolygonOverlay().FindItem("tracelines"), nullptr);
  // a line shorter than the step gets one trace line, and its one point is the result
  frame->PaintBox2->SetClipboardText("{(24;13)(26;13)}");
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(frame->LastAdjusted().size(), 1u);
  EXPECT_NEAR(std::hypot(frame->LastAdjusted()[0].x + origin.x - kDisks[0].x, frame->LastAdjusted()[0].y + origin.y - kDisks[0].y),
              15, 1.0);
}

TEST_F(CircleSegmentorConfigTest, RoiCommandsPasteIntoTheEditorWhileTheSetupPageShows) {
  ShowPage("tsSetup");
  frame->PageControl()->setCurrentWidget(Find<QWidget>("tsSetup"));
  ASSERT_TRUE(frame->IsSetupPage());
  cs->CopyRoiPoints({{10, 10}, {10, 60}, {60, 60}, {60, 10}}, lkBracket);
  std::string answer;
  EXPECT_TRUE(test::RunCmd(*cs, "SET;OBJECT=ROI;VALUE=x", &answer));
  ASSERT_EQ(frame->StrArrEdit->Polygons().Count(), 1);  // the editor, not yet the tool
  EXPECT_EQ(frame->StrArrEdit->Polygons().GetPoints(0).size(), 4u);
  EXPECT_EQ(cs->Polygons.Count(), 0);
  // a command that changes the tool's list shows it again
  EXPECT_TRUE(test::RunCmd(*cs, "ADD;OBJECT=ROI;VALUE=[(1;2)(3;4)(5;6)]"));
  EXPECT_EQ(frame->StrArrEdit->Polygons().Count(), 1);
}

}  // namespace
}  // namespace zyl::segtest
