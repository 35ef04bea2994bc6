// The PolyLineEdgeFaults frame driven by real events: every control reaches its plain key (no
// result browsers), the enabling of the fault, gap and adjustment groups, the custom trace
// dialog without the thresholds the tool lacks, and the file buttons.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/TextForms.h"
#include "tests/tools/polygon/ui/PolygonFrameFixture.h"
#include "tools/polygon/PolyLineEdgeFaults.h"
#include "tools/polygon/ui/PolyLineEdgeFaultsConfig.h"

namespace zyl {
namespace {

using namespace polytest;

class PolyLineEdgeFaultsConfigTest : public PolygonFrameFixture<TPolyLineEdgeFaultsConfig> {
 protected:
  void SetUp() override {
    SetUpTool("TPolyLineEdgeFaults");
    pf = dynamic_cast<TPolyLineEdgeFaults*>(tool);
    pf->Polygons().SetPolygonText(pf->Polygons().Add(), "{(50;20)(50;180)}");
    Open();
  }
  TPolyLineEdgeFaults* pf = nullptr;
};

TEST_F(PolyLineEdgeFaultsConfigTest, EveryControlReachesItsKey) {
  pf->OffsetIsZero = false;
  Open();
  EveryControlReachesItsKey();
  // plain values: no result browser beside any edit
  for (const TPolygonBinding& b : frame->Bindings())
    EXPECT_FALSE(frame->findChild<QPushButton*>(QString("bBrowse") + (b.Name + 1))) << b.Name;
  EXPECT_TRUE(Find<QPushButton>("bBrowse"));  // the file's
}

TEST_F(PolyLineEdgeFaultsConfigTest, SwitchesEnableWhatTheyGovern) {
  EXPECT_FALSE(Find<QGroupBox>("gbGlobalposition")->isVisibleTo(frame.get()));
  SwitchesGovern({
      {"cbUseTraceLineCount", {"eTraceLines", "lTraceLines"}, {"eStepLength", "lStepLength", "rbPixels", "rbRefCoord"}},
      {"cbInterpolateActive", {"eMaxInterpolate"}, {}},
      {"cbFaultsActive", {"eDepthMin", "lDepthMin", "cbDepthMaxActive", "cbWidthMinActive", "cbAreaMaxActive"}, {}},
      {"cbGapsActive", {"eGapMin", "cbGapMaxActive", "cbGapDepthActive"}, {}},
      {"cbGapDepthActive", {"eGapDepth"}, {}},
      {"cbEdgeMatch", {"cbEdgeMatchType", "eEdgeMatchCount", "eKeepPercent", "cbStopPercentActive", "eStopPercent"}, {}},
  });
  // the interpolation's and the gap limits' switches leave the labels of their edits; the gaps'
  // switch takes the whole definition
  ShowPage("cbGapsActive");
  if (!Find<QCheckBox>("cbGapsActive")->isChecked()) Click("cbGapsActive");
  for (const char* sw : {"cbInterpolateActive", "cbGapMaxActive", "cbGapDepthActive"})
    for (int round = 0; round < 2; ++round) {
      Click(sw);
      for (const char* l : {"lMaxInterpolate", "lMaxInterpolate2", "lGapMax", "lGapMax2", "lGapDepth", "lGapDepth2"})
        EXPECT_TRUE(Find<QWidget>(l)->isEnabled()) << sw << " " << l;
    }
  Click("cbGapsActive");
  for (const char* l : {"lGapMax", "lGapMax2", "lGapDepth", "lGapMin"}) EXPECT_FALSE(Find<QWidget>(l)->isEnabled()) << l;
  Click("cbGapsActive");
  // the stop percent's edit follows the adjustment, whatever its own box says
  ShowPage("cbEdgeMatch");
  if (Find<QCheckBox>("cbStopPercentActive")->isChecked()) Click("cbStopPercentActive");
  if (Find<QCheckBox>("cbEdgeMatch")->isChecked()) Click("cbEdgeMatch");
  EXPECT_FALSE(Find<QWidget>("eStopPercent")->isEnabled());
  Click("cbEdgeMatch");
  EXPECT_TRUE(Find<QWidget>("eStopPercent")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("cbStopPercentActive")->isChecked());
  // a limit's edit comes back with "Report faults" only when its own box is checked
  ShowPage("cbFaultsActive");
  if (Find<QCheckBox>("cbWidthMaxActive")->isChecked()) Click("cbWidthMaxActive");
  Click("cbFaultsActive");
  EXPECT_FALSE(Find<QWidget>("eWidthMin")->isEnabled());
  Click("cbFaultsActive");
  EXPECT_TRUE(Find<QWidget>("eWidthMin")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("eWidthMax")->isEnabled());
}

TEST_F(PolyLineEdgeFaultsConfigTest, CustomTraceWithoutTheMissingThresholds) {
  TScopedPrompt p;
  std::string defaults;
  bool percentHidden = false, maximumHidden = false;
  int edgeChoices = 0;
  p->OnExec = [&](QDialog& d) {
    if (auto* dlg = dynamic_cast<TCustomTraceDlg4*>(&d)) {
      defaults = dlg->GetValues();
      percentHidden = d.findChild<QCheckBox*>("cbPThresholdActive")->isHidden();
      maximumHidden = d.findChild<QCheckBox*>("cbMaxThresholdActive")->isHidden();
      edgeChoices = d.findChild<QComboBox*>("cbEdgeSelect")->count();
    }
    return int(QDialog::Rejected);
  };
  pf->SetParam("Threshold", 17);
  Open();
  frame->StrArrEdit->CustomTrace();
  const floatArr record = StrToFloatArr(defaults);
  ASSERT_EQ(record.size(), 21u);
  EXPECT_FLOAT_EQ(record[15], 17);
  for (size_t i : {13u, 14u, 19u, 20u}) EXPECT_EQ(record[i], 0) << i;
  EXPECT_TRUE(percentHidden);
  EXPECT_TRUE(maximumHidden);
  EXPECT_EQ(edgeChoices, 3);
}

TEST_F(PolyLineEdgeFaultsConfigTest, FileButtonsAndTheOpenFrame) {
  TScopedPrompt p;
  ShowPage("bLoad");
  ASSERT_TRUE(frame->IsPolygonsPage());
  Click<QPushButton>("bLoad");
  EXPECT_EQ(p->LastMessage(), "Error reading file: ");
  SetText("eFilename", "../outside.txt");
  Click<QPushButton>("bSave");
  EXPECT_TRUE(p->LastMessage().contains("refused"));
  // the command's value goes to the editor while the page is open
  EXPECT_TRUE(Cmd(*pf, "SET;OBJECT=ROI;VALUE={(5;5)(5;50)}"));
  EXPECT_TRUE(test::NearXY(frame->StrArrEdit->Polygons().GetPoints(0)[0], {5, 5}));
}

}  // namespace
}  // namespace zyl
