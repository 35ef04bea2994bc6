// The PolyLineEdgeFaults2 frame driven by real events: every control reaches its key, the
// enabling of the fault, gap and adjustment groups, the offsets shown only when used, the
// custom trace defaults from the frame's combo boxes, and the classifier taught from the
// faults of the last run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>

#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/FeatureEdit.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/TextForms.h"
#include "tests/tools/polygon/ui/PolygonFrameFixture.h"
#include "tools/polygon/PolyLineEdgeFaults2.h"
#include "tools/polygon/ui/PolyLineEdgeFaults2Config.h"
#include "views/Overlay.h"

namespace zyl {
namespace {

using namespace polytest;

class PolyLineEdgeFaults2ConfigTest : public PolygonFrameFixture<TPolyLineEdgeFaults2Config> {
 protected:
  void SetUp() override {
    SetUpTool("TPolyLineEdgeFaults2");
    pf = dynamic_cast<TPolyLineEdgeFaults2*>(tool);
    for (auto [k, v] : std::vector<std::pair<const char*, double>>{{"UseTraceLineCount", 0}, {"StepLength", 2},
                                                                    {"Base", 1}, {"Count", 0}, {"Differentiation", 2}})
      pf->SetParam(k, v);
    pf->Polygons().SetPolygonText(pf->Polygons().Add(), "{(50;20)(50;180)}");
    Open();
  }
  TPolyLineEdgeFaults2* pf = nullptr;
};

TEST_F(PolyLineEdgeFaults2ConfigTest, EveryControlReachesItsKey) {
  pf->OffsetIsZero = false;
  Open();
  EveryControlReachesItsKey();
}

TEST_F(PolyLineEdgeFaults2ConfigTest, PagesOffsetsAndCaptions) {
  // the inner pages in their order, the first shown
  auto* inner = Find<QTabWidget>("pcAdvanced");
  ASSERT_EQ(inner->count(), 4);
  EXPECT_EQ(inner->tabText(3), "Feature statistics");
  EXPECT_EQ(inner->currentIndex(), 0);
  // and shown again whenever the frame shows the tool
  inner->setCurrentIndex(2);
  frame->ToolToControls(*tool);
  EXPECT_EQ(inner->currentIndex(), 0);
  // offsets 0 and unlinked: hidden; else shown
  ShowPage("eTraceStep");
  EXPECT_FALSE(Find<QGroupBox>("gbGlobalposition")->isVisible());
  pf->OffsetIsZero = false;
  Open();
  ShowPage("eTraceStep");
  EXPECT_TRUE(Find<QGroupBox>("gbGlobalposition")->isVisible());
  EXPECT_EQ(Items("cbEdgeSelect"), (QStringList{"First", "Largest", "Last"}));
  EXPECT_EQ(Items("cbEdgeMatchType").size(), 5);
  EXPECT_EQ(frame->SuffixOf("eMaxInterpolate")->text(), "points in sequence");
  EXPECT_EQ(Find<QRadioButton>("rbChildRefMatch")->text(), "Modified by polygon match");
  // a radio button of a negative tag stores it
  ShowPage("rbNegFaults");
  Click<QRadioButton>("rbNegFaults");
  Apply();
  EXPECT_EQ(pf->I("Faults.DirFactor"), -1);
}

TEST_F(PolyLineEdgeFaults2ConfigTest, SwitchesEnableWhatTheyGovern) {
  SwitchesGovern({
      {"cbInterpolateActive", {"eMaxInterpolate", "bBrowseMaxInterpolate"}, {}},
      {"cbNotchFilter", {"eNotchFactor", "lNotchFactor", "cbNotchRemoveDC"}, {}},
      {"cbDeviationActive", {"eDeviationMin", "eDeviationWindow", "bBrowseDeviationWindow"}, {}},
      {"cbDistSmoothMinActive", {"eDistSmoothMin", "lDistSmoothBase"}, {}},
      {"cbAreaMaxActive", {"eAreaMax", "bBrowseAreaMax"}, {}},
      {"cbGapMaxActive", {"eGapMax", "lGapMax"}, {}},
      {"cbGapDepthActive", {"eGapDepth", "lGapDepth"}, {}},
      {"cbConnectedFaultsActive", {"eProximityFactor", "lProximityFactor"}, {}},
      {"cbStringResult", {"cbSimplifyString"}, {}},
      {"cbFittedStringResult", {"cbSimplifyFittedString"}, {}},
      {"cbEdgeMatch", {"cbEdgeMatchType", "lEdgeMatchType", "eEdgeMatchCount", "eKeepPercent", "cbStopPercentActive"}, {}},
      {"cbAutoFit", {"bDefaultTrace", "eWTraceStart"}, {}},
  });
  // the switches of the count and of the interpolation leave the labels of their edits
  for (const char* sw : {"cbUseTraceLineCount", "cbInterpolateActive"}) {
    ShowPage(sw);
    for (int round = 0; round < 2; ++round) {
      Click(sw);
      for (const char* l : {"lTraceLines", "lMaxInterpolate", "lMaxInterpolate2"})
        EXPECT_TRUE(Find<QWidget>(l)->isEnabled()) << sw << " " << l;
    }
  }
  // "Report faults" off disables every limit and filter; on again, each edit follows its own box
  ShowPage("cbFaultsActive");
  Click("cbAreaMaxActive");
  const bool areaMax = Find<QCheckBox>("cbAreaMaxActive")->isChecked();
  ASSERT_TRUE(Find<QCheckBox>("cbFaultsActive")->isChecked());
  Click("cbFaultsActive");
  for (const char* n : {"cbAreaMinActive", "eAreaMax", "cbWidthMinActive", "eWidthMin", "cbDepthMaxActive", "eDepthMin",
                        "rbNegFaults", "cbCollapseAdjacent", "cbNotchFilter", "eNotchFactor", "cbDeviationActive",
                        "cbDistSmoothMinActive", "eDistSmoothBase"})
    EXPECT_FALSE(Find<QWidget>(n)->isEnabled()) << n;
  Click("cbFaultsActive");
  EXPECT_EQ(Find<QWidget>("eAreaMax")->isEnabled(), areaMax);
  EXPECT_TRUE(Find<QWidget>("eWidthMin")->isEnabled());  // on by default
  EXPECT_FALSE(Find<QWidget>("eWidthMax")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("rbAllFaults")->isEnabled());
  // the stop percent needs both its box and the adjustment
  ShowPage("cbEdgeMatch");
  if (!Find<QCheckBox>("cbEdgeMatch")->isChecked()) Click("cbEdgeMatch");
  if (Find<QCheckBox>("cbStopPercentActive")->isChecked()) Click("cbStopPercentActive");
  EXPECT_FALSE(Find<QWidget>("eStopPercent")->isEnabled());
  Click("cbStopPercentActive");
  EXPECT_TRUE(Find<QWidget>("eStopPercent")->isEnabled());
  Click("cbEdgeMatch");
  EXPECT_FALSE(Find<QWidget>("eStopPercent")->isEnabled());
  // "Report gaps" off: the whole gap definition
  ShowPage("cbGapsActive");
  Click("cbGapsActive");
  for (const char* n : {"eGapMin", "lGapMin2", "cbGapMaxActive", "eGapMax", "cbGapDepthActive"})
    EXPECT_FALSE(Find<QWidget>(n)->isEnabled()) << n;
  // the samples' selection follows its radio button
  ShowPage("rbSelection");
  Click<QRadioButton>("rbSelection");
  EXPECT_TRUE(Find<QWidget>("eSelection")->isEnabled());
  Click<QRadioButton>("rbMiddle");
  EXPECT_FALSE(Find<QWidget>("eSelection")->isEnabled());
}

TEST_F(PolyLineEdgeFaults2ConfigTest, CustomTraceTakesTheEdgeSettingsOfTheFrame) {
  TScopedPrompt p;
  std::string defaults;
  p->OnExec = [&](QDialog& d) {
    if (auto* dlg = dynamic_cast<TCustomTraceDlg4*>(&d)) defaults = dlg->GetValues();
    return int(QDialog::Rejected);
  };
  pf->SetParam("TraceStart", -4);
  Open();
  ShowPage("cbPolarity");
  ASSERT_TRUE(Choose("cbPolarity", "Dark to light"));
  ASSERT_TRUE(Choose("cbEdgeMode", "Threshold"));
  ASSERT_TRUE(Choose("cbEdgeSelect", "Last"));
  SetText("eTraceStart", "-9");  // an edit: the stored key counts
  frame->StrArrEdit->CustomTrace();
  const floatArr record = StrToFloatArr(defaults);
  ASSERT_EQ(record.size(), 21u);
  EXPECT_FLOAT_EQ(record[6], -4);
  EXPECT_FLOAT_EQ(record[16], 2);
  EXPECT_FLOAT_EQ(record[17], 1);
  EXPECT_FLOAT_EQ(record[18], 2);
}

TEST_F(PolyLineEdgeFaults2ConfigTest, TeachingFromTheFaultsFound) {
  auto* edit = Find<TFeatureEdit>("FeatureEdit");
  auto* addRef = edit->findChild<QAction*>("aAddReference");
  void* image = SetPicture(FaultScene());
  // the tool runs again whenever the frame reports a change, as the dialog does
  QObject::connect(frame.get(), &TCustomCheckerToolConfig::OnChange, frame.get(), [&] {
    frame->ControlsToTool();
    pf->Execute(image);
  });
  TScopedPrompt p;
  p->Inputs = {QString("bump")};
  ShowPage("FeatureEdit");
  edit->findChild<QAction*>("aAddClass")->trigger();
  ASSERT_EQ(pf->Features().Count(), 1);
  QWidget* button = edit->findChild<QToolBar*>("tbClasses")->widgetForAction(addRef);
  EXPECT_FALSE(frame->FeatureEditCanGetReferences());  // not run yet
  ASSERT_TRUE(Run(*pf, image));
  ASSERT_EQ(R(*pf, "Faults"), 2);
  EXPECT_TRUE(frame->FeatureEditCanGetReferences());
  const double depth2 = R(*pf, "Depth[2]"), width2 = R(*pf, "Width[2]");
  std::vector<int> counts;
  int highlighted = 0;
  bool invertedDuringDialog = false;
  p->OnExec = [&](QDialog& d) {
    EXPECT_EQ(d.objectName(), "SelectReferenceDlg");
    auto* select = d.findChild<TRadioGroup*>("rgSelect");
    counts.push_back(select->Count());
    test::ClickOn(select->Button(1));  // the second fault, drawn wide
    if (auto* poly = dynamic_cast<TOverlayPolygon*>(Item(*pf, "FaultPolygon.2"))) highlighted = poly->edgeWidth;
    QTest::mouseClick(d.findChild<QPushButton*>("bAdd"), Qt::LeftButton);
    // unclassified only: every fault has a class now, none is left
    test::ClickOn(d.findChild<QRadioButton*>("rbShowUnclassified"));
    invertedDuringDialog = pf->InvertAcceptance && edit->cbConstraintsActive->isChecked();
    counts.push_back(select->Count());
    QTest::mouseClick(d.findChild<QPushButton*>("bClose"), Qt::LeftButton);
    return d.result();
  };
  const bool constraints = edit->cbConstraintsActive->isChecked();
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(counts, (std::vector<int>{2, 0}));
  EXPECT_EQ(highlighted, 5);
  EXPECT_TRUE(invertedDuringDialog);
  EXPECT_FALSE(pf->InvertAcceptance);
  EXPECT_EQ(edit->cbConstraintsActive->isChecked(), constraints);
  TFeatureClass* c = pf->Features().GetClass(0);
  ASSERT_EQ(c->Count(), 1);
  EXPECT_FLOAT_EQ(c->GetReference(0)->Values[0], static_cast<float>(depth2));
  EXPECT_FLOAT_EQ(c->GetReference(0)->Values[1], static_cast<float>(width2));
  EXPECT_FLOAT_EQ(c->GetReference(0)->Values[3], -1);  // the dent
  // the normal run names both faults by the one class
  ASSERT_TRUE(Run(*pf, image));
  EXPECT_EQ(R(*pf, "Faults"), 2);
  EXPECT_EQ(TextResult(*pf, "Classification[1]"), "bump");
  EXPECT_NEAR(R(*pf, "Distance[2]"), 0, 1e-4);
  // the statistics follow the classifier
  ShowPage("FeatureStatistics");
  auto* stats = Find<QTableWidget>("sgStatistics");
  EXPECT_EQ(stats->rowCount(), TPolyLineEdgeFaults2::kFeatureCount);
}

TEST_F(PolyLineEdgeFaults2ConfigTest, OnlyANewClipboardStartsTheAutomaticFit) {
  SetPicture(Draw(100, 100, {Rectangle({50, 50}, 40, 40)}));
  ShowPage("StrArrEdit");
  Click("cbAutoFit");
  ShowPage("eTraceStep");
  // copied while another page shows: nothing, and showing the polygons page starts nothing
  const std::string line = "{(33;40)(33;60)}";
  SetClipboard(line);
  QApplication::processEvents();
  ShowPage("StrArrEdit");
  ASSERT_TRUE(frame->IsPolygonsPage());
  QApplication::processEvents();
  EXPECT_EQ(Clipboard(), line);
  EXPECT_EQ(CountItems(*pf, "tracelines"), 0);
  // copied on the polygons page: fitted onto the square's side
  SetClipboard("{(33;40)(33;61)}");
  QApplication::processEvents();
  const XYfArr fitted = StrToXYfArr(Clipboard());
  ASSERT_EQ(fitted.size(), 2u);
  EXPECT_NEAR(fitted[0].x, 30, 0.15);
  EXPECT_GT(CountItems(*pf, "tracelines"), 0);
}

TEST_F(PolyLineEdgeFaults2ConfigTest, OpenFramePlacesCommandValuesAndDrawsEveryCentre) {
  pf->Polygons().SetPolygonText(pf->Polygons().Add(), "{(60;20)(60;180)}");
  Open();
  void* image = SetPicture(FaultScene());
  ShowPage("eTraceStep");
  ASSERT_TRUE(Run(*pf, image));
  EXPECT_EQ(CountItems(*pf, "CenterAxes.2"), 0);
  ShowPage("StrArrEdit");
  ASSERT_TRUE(frame->IsPolygonsPage());
  ASSERT_TRUE(Run(*pf, image));
  EXPECT_EQ(CountItems(*pf, "CenterAxes.2"), 1);
  SetClipboard("{(1;1)(1;2)}");
  EXPECT_TRUE(Cmd(*pf, "SET;OBJECT=ROI;VALUE={(5;5)(5;50)}"));
  EXPECT_TRUE(test::NearXY(frame->StrArrEdit->Polygons().GetPoints(0)[0], {5, 5}));
  EXPECT_EQ(Clipboard(), "{(1;1)(1;2)}");
}

}  // namespace
}  // namespace zyl
