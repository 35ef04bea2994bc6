/*
 * Checks that the saw mark tool's configuration frame and the tool agree: values typed and boxes
 * clicked must reach the settings on Apply and come back in a newly opened frame. The fixture adds
 * a reference, a line finder with a ready-made line and the tool under test, so the pickers have
 * earlier tools to offer and one test can run the tool on a synthetic image. The larger tests are
 * driven by tables that pair a control's name with a getter or with the controls it enables.
 * Others cover field alignment, the link to the sample chart and the marks on groups of a tool
 * bound to a template.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "checker/ToolTemplates.h"
#include "tests/support/FrameTester.h"
#include "tests/support/TempDir.h"
#include "tests/tools/edge/ui/EdgeFrameSamples.h"
#include "tests/tools/edge/WaferFixture.h"
#include "tools/edge/LineEdgeFinderTool.h"
#include "tools/edge/WaferSawMark3.h"
#include "tools/edge/ui/WaferSawMark3Config.h"
#include "tools/edge/ui/WaferToolsConfig.h"

namespace zyl::wafertest {
namespace {

using T = TWaferSawMark3;

class WaferSawMark3ConfigTest : public WaferFixture, public test::TFrameTester<TWaferSawMark3Config> {
 protected:
  void SetUp() override {
    // This override hides the base SetUp from the test framework, so it has to be called by hand,
    // and before the tools are added.
    WaferFixture::SetUp();
    ASSERT_TRUE(RegisterWaferToolFrames());
    // The three tools are created in this order because the frame of the last one offers tools
    // that stand before it. With Shade added after Saw3, the reference and line pickers would not
    // list it.
    ref = Millimetres(XYf{0, 0});
    line = Add<TLineEdgeFinderTool>("TLineEdgeFinderTool", "Shade");
    t = Add<T>("TWaferSawMark3", "Saw3");
    ASSERT_TRUE(line && t);
    // The line and its valid flag are set by hand, so the line finder can serve as reference and
    // line source without being executed.
    line->SetLineValue("Line", Lin2f{{80, 30}, {0, 400}});
    line->ReferenceValid = true;
  }
  // Looking the control up as a plain QWidget lets one helper serve edits, buttons and check
  // boxes. In Qt, isEnabled is also false while a parent widget is disabled, so a switched-off
  // group counts too.
  bool Enabled(const char* name) { return Find<QWidget>(name)->isEnabled(); }
  TCustomCheckerTool* ref = nullptr;
  TLineEdgeFinderTool* line = nullptr;
  T* t = nullptr;
};

// Every edit typed and every check box flipped by clicks, applied, and shown again.
TEST_F(WaferSawMark3ConfigTest, RoundTripOfEverySetting) {
  OpenFrame(*t);
  // Typed is used twice: it is entered into the edit and later compared with what the reopened
  // frame shows. Each text must therefore be written as the frame formats it, such as "0.75" and
  // not ".75". Get converts to double so that whole and fractional settings fit one table.
  struct TEdit {
    const char* Edit;
    const char* Typed;
    std::function<double(T&)> Get;
    double Want;
  };
  const std::vector<TEdit> edits = {
      {"eLampHeight", "110", [](T& t) { return t.LampHeight->Constant; }, 110},
      {"eLampDist", "230.5", [](T& t) { return t.LampDist->Constant; }, 230.5},
      {"eLineStart", "6", [](T& t) { return t.LineStart->Constant; }, 6},
      {"eLineEnd", "44", [](T& t) { return t.LineEnd->Constant; }, 44},
      {"eEdgeMargin", "4.5", [](T& t) { return t.EdgeMargin->Constant; }, 4.5},
      {"eGainCorr", "1.2", [](T& t) { return t.GainCorr->Constant; }, 1.2},
      {"eTraceStart", "1.5", [](T& t) { return t.TraceStart->Constant; }, 1.5},
      {"eTraceEnd", "2", [](T& t) { return t.TraceEnd->Constant; }, 2},
      {"eSmoothing", "8", [](T& t) { return t.Smoothing->Constant; }, 8},
      {"eGradientThreshold", "12", [](T& t) { return t.GradientThreshold->Constant; }, 12},
      {"eWallStartPix", "-4", [](T& t) { return t.WallStartPix->Constant; }, -4},
      {"eWallEndPix", "18", [](T& t) { return t.WallEndPix->Constant; }, 18},
      {"eFilter", "3", [](T& t) { return t.Filter->Constant; }, 3},
      {"eNotchFactor", "0.9", [](T& t) { return t.NotchFactor->Constant; }, 0.9},
      {"eSlopeFactor", "1.4", [](T& t) { return t.SlopeFactor->Constant; }, 1.4},
      {"eSlopeStep", "1.2", [](T& t) { return t.SlopeStep->Constant; }, 1.2},
      {"eStepFactor", "1.1", [](T& t) { return t.StepFactor->Constant; }, 1.1},
      {"eStepStep", "0.9", [](T& t) { return t.StepStep->Constant; }, 0.9},
      {"eJumpCountThreshold", "20", [](T& t) { return t.JumpCountThreshold->Constant; }, 20},
      {"eJumpWidth1", "1.5", [](T& t) { return t.JumpWidth[0]->Constant; }, 1.5},
      {"eJumpWidth2", "2.5", [](T& t) { return t.JumpWidth[1]->Constant; }, 2.5},
      {"eJumpWidth3", "0", [](T& t) { return t.JumpWidth[2]->Constant; }, 0},
      {"eGroupLines", "5", [](T& t) { return t.GroupLines->Constant; }, 5},
      {"eLineStep", "0.75", [](T& t) { return t.LineStep->Constant; }, 0.75},
      {"eBarWidth", "0.3", [](T& t) { return t.BarWidth->Constant; }, 0.3},
      {"eSurfaceProfileOverlayGain", "50", [](T& t) { return t.SurfaceProfileOverlayGain->Constant; }, 50},
      {"eSurfaceProfileOverlayPosition", "30", [](T& t) { return t.SurfaceProfileOverlayPosition->Constant; }, 30},
      {"eMinShadePix", "5", [](T& t) { return t.MinShadePix->Constant; }, 5},
      {"eMaxShadePix", "22", [](T& t) { return t.MaxShadePix->Constant; }, 22},
      {"eShadeWidthNeighb", "3", [](T& t) { return t.ShadeWidthNeighb->Constant; }, 3},
      {"eExtNeighb", "6", [](T& t) { return t.ExtNeighb->Constant; }, 6},
      {"eMaxGradient", "1.25", [](T& t) { return t.MaxGradient->Constant; }, 1.25},
      {"eMaxGradientNeighb", "2", [](T& t) { return t.MaxGradientNeighb->Constant; }, 2},
      {"eMinValidWalls", "3", [](T& t) { return t.MinValidWalls->Constant; }, 3},
      {"eCorrMinValidWalls", "5", [](T& t) { return t.CorrMinValidWalls->Constant; }, 5},
      {"eCorrMinSamples", "25", [](T& t) { return t.CorrMinSamples->Constant; }, 25},
      {"eJumpMinGrad", "30", [](T& t) { return t.JumpMinGrad->Constant; }, 30},
      {"eJumpMinCorr", "0.6", [](T& t) { return t.JumpMinCorr->Constant; }, 0.6},
      {"eJumpMaxInvalid", "3", [](T& t) { return t.JumpMaxInvalid->Constant; }, 3},
      {"eJumpExtraNeighb", "1", [](T& t) { return t.JumpExtraNeighb->Constant; }, 1},
  };
  // A box needs no expected value, because Get is called before and after the click and the two
  // results are compared.
  struct TBox {
    const char* Box;
    std::function<bool(T&)> Get;
  };
  // every box clicked once: each setting ends opposite to its default
  const std::vector<TBox> boxes = {
      {"cbNonLinearRef2", [](T& t) { return t.NonLinearRef2->Constant; }},
      {"cbLineStartActive", [](T& t) { return t.LineStartActive->Constant; }},
      {"cbLineEndActive", [](T& t) { return t.LineEndActive->Constant; }},
      {"cbSaveNormalized", [](T& t) { return t.SaveNormalized->Constant; }},
      {"cbOutputNormalized", [](T& t) { return t.OutputNormalized->Constant; }},
      {"cbLeftEdgeJumps", [](T& t) { return t.LeftEdgeJumps->Constant; }},
      {"cbRightEdgeJumps", [](T& t) { return t.RightEdgeJumps->Constant; }},
      {"cbUseGainCorr", [](T& t) { return t.UseGainCorr->Constant; }},
      {"cbShowEdges", [](T& t) { return t.ShowEdges->Constant; }},
      {"cbShowProfile", [](T& t) { return t.ShowProfile->Constant; }},
      {"cbProfileText", [](T& t) { return t.ProfileText->Constant; }},
      {"cbShowRawEdges", [](T& t) { return t.ShowRawEdges->Constant; }},
      {"cbActiveMinShadePix", [](T& t) { return t.ActiveMinShadePix->Constant; }},
      {"cbActiveMaxShadePix", [](T& t) { return t.ActiveMaxShadePix->Constant; }},
      {"cbActiveShadeWidthNeighb", [](T& t) { return t.ActiveShadeWidthNeighb->Constant; }},
      {"cbActiveJumpMinGrad", [](T& t) { return t.ActiveJumpMinGrad->Constant; }},
      {"cbActiveJumpMinCorr", [](T& t) { return t.ActiveJumpMinCorr->Constant; }},
      {"cbActiveJumpMaxInvalid", [](T& t) { return t.ActiveJumpMaxInvalid->Constant; }},
      {"cbActiveJumpExtraNeighb", [](T& t) { return t.ActiveJumpExtraNeighb->Constant; }},
  };
  // The starting states are recorded before the first click, so the test keeps working when a tool
  // default changes, as long as the box still flips its setting.
  std::vector<bool> defaults;
  for (const TBox& b : boxes) defaults.push_back(b.Get(*t));
  // The boxes are clicked before typing because some edits start disabled, for example
  // eMaxShadePix until cbActiveMaxShadePix is on. The order of the table matters as well:
  // cbActiveShadeWidthNeighb takes a click only after one of the two shade limits above it has
  // been switched on.
  for (const TBox& b : boxes) Click<QCheckBox>(b.Box);
  for (const TEdit& e : edits) Type(e.Edit, e.Typed);
  Type("eSecondImageName", "Flat");
  // This edit is open only because cbSaveNormalized was ticked in the loop over the boxes.
  Type("eNormalizedName", "norm_");
  Type("eNormalizedDestination", "Normalized");
  Click<QRadioButton>("rbMiddle");
  // The type is chosen while the noise filter is still on, since switching that filter off
  // disables the type buttons. The tool must get the 2 all the same.
  Click<QRadioButton>("rbFilterType2");
  // the gates on by default, last: their edits were typed while open
  const std::vector<TBox> onByDefault = {
      {"cbActiveExtNeighb", [](T& t) { return t.ActiveExtNeighb->Constant; }},
      {"cbActiveMaxGradientNeighb", [](T& t) { return t.ActiveMaxGradientNeighb->Constant; }},
      {"cbActiveMaxGradient", [](T& t) { return t.ActiveMaxGradient->Constant; }},
      {"cbNoiseFilter", [](T& t) { return t.NoiseFilter->Constant; }},
      {"cbNotchFilter", [](T& t) { return t.NotchFilter->Constant; }},
  };
  // cbActiveMaxGradientNeighb has to come before cbActiveMaxGradient, which disables it when
  // switched off. After this loop the edits behind these boxes are disabled, yet Apply must still
  // store their values: Filter is expected to be 3 while NoiseFilter is false.
  for (const TBox& b : onByDefault) Click<QCheckBox>(b.Box);
  Apply();
  // The tolerance leaves room for settings held as float: 1.2 rounded to float is off by about
  // 5e-8, far below 1e-6.
  for (const TEdit& e : edits) EXPECT_NEAR(e.Get(*t), e.Want, 1e-6) << e.Edit;
  for (size_t i = 0; i < boxes.size(); ++i) EXPECT_NE(boxes[i].Get(*t), defaults[i]) << boxes[i].Box;
  for (const TBox& b : onByDefault) EXPECT_FALSE(b.Get(*t)) << b.Box;
  EXPECT_EQ(t->SecondImageName->Constant, "Flat");
  EXPECT_EQ(t->NormalizedName->Constant, "norm_");
  EXPECT_EQ(t->NormalizedDestination->Constant, "Normalized");
  EXPECT_EQ(t->SampleMode->Constant, 0);
  EXPECT_EQ(t->FilterType->Constant, 2);
  // From here the texts and states come from a frame filled by the tool, which covers the way back
  // from setting to control.
  Reopen();
  for (const TEdit& e : edits) EXPECT_EQ(Text(e.Edit), e.Typed) << e.Edit;
  for (size_t i = 0; i < boxes.size(); ++i) EXPECT_NE(Find<QCheckBox>(boxes[i].Box)->isChecked(), defaults[i]) << boxes[i].Box;
  for (const TBox& b : onByDefault) EXPECT_FALSE(Find<QCheckBox>(b.Box)->isChecked()) << b.Box;
  EXPECT_EQ(Text("eNormalizedName"), "norm_");
  EXPECT_TRUE(Find<QRadioButton>("rbMiddle")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbFilterType2")->isChecked());
  // Type accepts any text; a word in a number edit has to be caught by ValidateControls, which
  // signals it by throwing.
  Type("eSmoothing", "many");
  EXPECT_THROW(frame->ValidateControls(), std::runtime_error);
}

// Each gate enables its edit and result picker; the shade width's neighbours follow either
// shade limit, the step limit's neighbours the step limit; the filters their settings.
// The groups stacked in one column of a page put their fields at one x.
TEST_F(WaferSawMark3ConfigTest, AColumnsGroupsPutTheirFieldsAtOneX) {
  OpenFrame(*t);
  // One call covers one column, since fields in different columns may start at different
  // positions. A field moved to another column has to move to that column's list here.
  test::ExpectFieldsStartAtOneX(frame.get(), {"eLampHeight", "eSecondImageName", "cbReference2", "cbLineTool", "eLineStart",
                                              "eNormalizedName"});
  test::ExpectFieldsStartAtOneX(frame.get(), {"eEdgeMargin", "eGainCorr"});
  test::ExpectFieldsStartAtOneX(frame.get(), {"eTraceStart", "eWallEndPix", "eFilter", "eNotchFactor"});
  test::ExpectFieldsStartAtOneX(frame.get(), {"eJumpCountThreshold", "eBarWidth", "eSurfaceProfileOverlayGain"});
}

TEST_F(WaferSawMark3ConfigTest, GatesEnableTheirEdits) {
  OpenFrame(*t);
  // The second name is a stem shared by two controls: "LineStart" stands for the edit eLineStart
  // and the result picker bLineStart.
  const std::vector<std::pair<const char*, const char*>> gates = {
      {"cbLineStartActive", "LineStart"}, {"cbLineEndActive", "LineEnd"},         {"cbUseGainCorr", "GainCorr"},
      {"cbActiveMinShadePix", "MinShadePix"}, {"cbActiveMaxShadePix", "MaxShadePix"}, {"cbActiveExtNeighb", "ExtNeighb"},
      {"cbActiveMaxGradient", "MaxGradient"}, {"cbActiveJumpMinGrad", "JumpMinGrad"}, {"cbActiveJumpMinCorr", "JumpMinCorr"},
      {"cbActiveJumpMaxInvalid", "JumpMaxInvalid"}, {"cbActiveJumpExtraNeighb", "JumpExtraNeighb"}, {"cbNoiseFilter", "Filter"},
      {"cbNotchFilter", "NotchFactor"},
  };
  for (const auto& [box, edit] : gates) {
    SCOPED_TRACE(box);
    // Two passes see the gate both on and off, whichever it starts with, because the expected
    // state is read from the box itself. The second click also restores the default, which the
    // checks after the loop depend on.
    for (int pass = 0; pass < 2; ++pass) {
      const bool on = Find<QCheckBox>(box)->isChecked();
      EXPECT_EQ(Enabled(("e" + std::string(edit)).c_str()), on);
      EXPECT_EQ(Enabled(("b" + std::string(edit)).c_str()), on);
      Click<QCheckBox>(box);
    }
  }
  // Both edits start disabled, as cbSaveNormalized is off by default.
  for (const char* e : {"eNormalizedName", "eNormalizedDestination"}) EXPECT_FALSE(Enabled(e));
  Click<QCheckBox>("cbSaveNormalized");
  EXPECT_TRUE(Enabled("eNormalizedName"));
  // the filter type follows the noise filter
  EXPECT_TRUE(Enabled("rbFilterType1"));
  Click<QCheckBox>("cbNoiseFilter");
  EXPECT_FALSE(Enabled("rbFilterType1"));
  // shade width neighbours: enabled by either limit, its edit only while checked as well
  EXPECT_FALSE(Enabled("cbActiveShadeWidthNeighb"));
  Click<QCheckBox>("cbActiveMaxShadePix");
  EXPECT_TRUE(Enabled("cbActiveShadeWidthNeighb"));
  EXPECT_FALSE(Enabled("eShadeWidthNeighb"));
  Click<QCheckBox>("cbActiveShadeWidthNeighb");
  EXPECT_TRUE(Enabled("eShadeWidthNeighb"));
  // The neighbours' box is still checked here. Dropping the only active shade limit must disable
  // the box and its edit together, so the check mark alone does not keep the edit open.
  Click<QCheckBox>("cbActiveMaxShadePix");
  EXPECT_FALSE(Enabled("cbActiveShadeWidthNeighb"));
  EXPECT_FALSE(Enabled("eShadeWidthNeighb"));
  // step limit neighbours (both on by default)
  EXPECT_TRUE(Enabled("cbActiveMaxGradientNeighb"));
  EXPECT_TRUE(Enabled("eMaxGradientNeighb"));
  Click<QCheckBox>("cbActiveMaxGradient");
  EXPECT_FALSE(Enabled("cbActiveMaxGradientNeighb"));
  EXPECT_FALSE(Enabled("eMaxGradientNeighb"));
}

// The references and the first shade line: the second reference lists "<same>" and the
// earlier tools with 2D systems; the line picker the earlier line results.
TEST_F(WaferSawMark3ConfigTest, ReferencesAndShadeLine) {
  OpenFrame(*t);
  // Entry 0 is "<same>", so a count above 1 means that at least one real tool is offered.
  ASSERT_GT(Find<QComboBox>("cbReference2")->count(), 1);
  EXPECT_EQ(Find<QComboBox>("cbReference2")->itemText(0), "<same>");
  EXPECT_NE(Find<QComboBox>("cbReference2")->findText("Shade"), -1);
  ASSERT_TRUE(Choose("cbReference", QString::fromStdString(ref->GetName())));
  ASSERT_TRUE(Choose("cbReference2", "Shade"));
  ASSERT_TRUE(Choose("cbLineTool", "Shade"));
  ASSERT_TRUE(Choose("cbLineResult", "Line"));
  Apply();
  EXPECT_EQ(t->Reference(), ref);
  EXPECT_EQ(t->Reference2(), line);
  EXPECT_EQ(t->Line.Tool, line);
  EXPECT_EQ(t->Line.Name, "Line");
  EXPECT_TRUE(t->DependsOn(line));
  Reopen();
  EXPECT_EQ(Text("cbReference2"), "Shade");
  EXPECT_EQ(Text("cbLineTool"), "Shade");
  EXPECT_EQ(Text("cbLineResult"), "Line");
  // "<same>" is stored as no second reference at all: Reference2 becomes null rather than a copy
  // of the first one.
  ASSERT_TRUE(Choose("cbReference2", "<same>"));
  Apply();
  EXPECT_EQ(t->Reference2(), nullptr);
}

// The frame links its samples dialog: a run draws the first, middle and last trace line with
// "Middle+edges"; closing the frame unlinks it.
TEST_F(WaferSawMark3ConfigTest, SampleChartOfARun) {
  t->SetReference(ref);
  t->Line = list.FindLineItem("Shade", "Line", false);
  // Four lines with a step of 0.5 and a width of 0.3 match the bars drawn below at 0, 0.5, 1.0 and
  // 1.5. The two sets of numbers have to be changed together.
  t->GroupLines->Constant = 4, t->LineStep->Constant = 0.5f, t->BarWidth->Constant = 0.3f;
  t->Smoothing->Constant = 2, t->WallStartPix->Constant = -3, t->WallEndPix->Constant = 3;
  t->NotchFilter->Constant = false, t->NoiseFilter->Constant = false, t->EdgeMargin->Constant = 3;
  OpenFrame(*t);
  // The tool holds a chart exactly when the frame has a samples dialog: both or neither.
  EXPECT_EQ(t->ProfileChart != nullptr, frame->SampleDlg() != nullptr);
  TSampleDlg* dlg = test::ShowSamples(*frame);
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(Find<QRadioButton>("rbEdges")->isChecked());
  // 80 and 30 are also the first point of the line given to Shade in SetUp, so moving the bars
  // means moving that line too.
  const TShades bars{80, 30, {0, 0.5, 1.0, 1.5}, 0.3, 100, 225, true};
  // The function is a single step: 0 up to s = 20 and 0.02 beyond it.
  void* img = Shades(bars, [](double s) { return s > 20 ? 0.02 : 0.0; });
  ASSERT_TRUE(t->Execute(img)) << Status(*t);
  test::ExpectProfiles(*dlg);
  // The chart belongs to the frame's side, so the tool's pointer must be cleared when the frame
  // goes; a later run would otherwise draw into a destroyed dialog.
  frame.reset();
  EXPECT_EQ(t->ProfileChart, nullptr);
}

// A tool bound to a template marks the groups that stay with each instance, and no others.
TEST_F(WaferSawMark3ConfigTest, TemplateMarksTheLocalGroups) {
  OpenFrame(*t);
  // Without a template no group may carry the mark, which is visible as autoFillBackground. This
  // gives the later check its meaning, as the marks can then come only from binding the template.
  for (QGroupBox* g : frame->LocalGroups()) EXPECT_FALSE(g->autoFillBackground()) << g->objectName().toStdString();
  frame.reset();
  // The template list is declared before the checker that holds a pointer to it, so it is
  // destroyed after the checker.
  TToolTemplateList templates;
  TChecker own{nullptr, &templates};
  test::TTempDir folder;
  own.BasePath = folder.str();
  templates.SetFolder(own.TemplateFolder());
  auto* u = dynamic_cast<T*>(own.AddTool(0, "TWaferSawMark3", "U"));
  ASSERT_TRUE(u);
  // The file has to be written before Refresh, so that the list can find "Marks" in the folder
  // when it is looked up.
  ASSERT_TRUE(SaveToolTemplate(*u, TemplateFileName(own.TemplateFolder(), "Marks"), ""));
  templates.Refresh();
  u->SetTemplate(templates.FindTemplate("Marks"));
  ASSERT_NE(u->Template(), nullptr);
  OpenFrame(*u);
  QStringList marked;  // on the frame's own pages (the common ones mark theirs)
  for (const char* page : {"tsSetup", "tsAdvanced", "tsConstraints", "tsVisualisation"})
    for (QGroupBox* g : Find<QWidget>(page)->findChildren<QGroupBox*>())
      if (g->autoFillBackground()) marked << g->objectName();
  // Sorting makes the result independent of the order of pages and child widgets. The expected
  // names are in alphabetical order, and comparing whole lists also fails on an extra marked
  // group.
  marked.sort();
  EXPECT_EQ(marked, QStringList({"gbEdgeJumps", "gbFirstShadeLine", "gbGainCorrection", "gbLightGeometry", "gbNormalizedImage",
                                 "gbReference", "gbSecondImage"}));
}

}  // namespace
}  // namespace zyl::wafertest
