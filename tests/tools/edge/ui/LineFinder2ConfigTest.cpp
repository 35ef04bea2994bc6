/*
 * Tests the settings frame of the second line finder: all kinds of controls written to the tool
 * and shown again, the rules that enable them, the custom curve dialog, linked parameters, and
 * teaching feature classes from lines found in a picture. The fixture holds one tool, one open
 * frame and the pictures made by a test. Values pass from widgets to tool only with ControlsToTool
 * or Apply, and from tool to widgets with ToolToControls or a new frame, so a test that changes
 * one side has to carry the change over. Modal dialogs are answered by a scripted prompt, which
 * must be in place before the click that opens them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <cmath>
#include <memory>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/ui/FeatureEdit.h"
#include "foundation/TextForms.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/FrameTester.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/LineFinder2.h"
#include "tools/edge/ui/CustomCurveDlg.h"
#include "tools/edge/ui/LineFinder2Config.h"

namespace zyl {
namespace {

// A blurred step from 50 to 200 across the signed distance d.
double Step(double d) { return 50.0 + 150.0 * 0.5 * (1.0 + std::erf(d / std::sqrt(2.0))); }

class LineFinder2ConfigTest : public ::testing::Test, public test::TFrameTester<TLineFinder2Config> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterEdgeTools());
    tool = dynamic_cast<TLineFinder2*>(list.AddTool(0, "TLineFinder2", "LF2"));
    ASSERT_TRUE(tool);
    Open();
  }
  // The frame is destroyed while the tool and the pictures still exist; the list with its tools
  // goes later, with the fixture itself.
  void TearDown() override {
    frame.reset();
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }
  void Open() { OpenFrame(*tool, TLineFinder2::ConfigFrameClass, QSize(900, 600)); }
  // Twenty vertical edges: ten bright stripes 5 pixels wide.
  void* Stripes() {
    void* m = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, 80, 140, 0);
    kravik::_unchainArr(GlobalArrState, m);
    // TearDown frees the picture, so callers must not.
    images.push_back(m);
    for (int i = 0; i < 80; ++i)
      for (int j = 0; j < 140; ++j) {
        double v = 50;
        // A stripe adds nothing far outside: on its left Step gives 50 - 50 + 200 - 200 = 0.
        // Inside it both steps are near 200, which adds close to 150 and lifts the grey value from
        // 50 to about 200. Stripe 0 has its edges at 20.5 and 25.5, stripe 9 at 110.5 and 115.5.
        for (int k = 0; k < 10; ++k) v += Step(j - (20.5 + 10 * k)) - 50 + Step((25.5 + 10 * k) - j) - 200;
        // Rounded and clamped before the cast, because a value outside 0 to 255 would not fit the
        // pixel type.
        kravik::matrRow<uint8_t>(m, i)[j] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
      }
    return m;
  }
  // Centres the search box on the picture of 80 rows and 140 columns. With X along the rows it
  // covers rows 20 to 60, and with Y along the columns 10 to 130, so the edges from 20.5 to 115.5
  // all lie inside.
  void PlaceOverStripes() {
    tool->Center->X->Constant = 40;
    tool->Center->Y->Constant = 70;
    tool->Angle->Constant = 0;
    tool->Size->X->Constant = 40;
    tool->Size->Y->Constant = 120;
  }

  TChecker list;
  TLineFinder2* tool = nullptr;
  std::vector<void*> images;
};

TEST_F(LineFinder2ConfigTest, EveryControlRoundTrips) {
  // Each row names an edit, the text typed into it and the tool value it must reach, read as
  // double whatever the type of the field.
  struct {
    const char* edit;
    const char* text;
    std::function<double(TLineFinder2&)> value;
  } edits[] = {
      {"eCenterX", "12.5", [](TLineFinder2& t) { return t.Center->X->Constant; }},
      {"eCenterY", "-3,25", [](TLineFinder2& t) { return t.Center->Y->Constant; }},
      {"eAngle", "30", [](TLineFinder2& t) { return t.Angle->Constant; }},
      {"eWidth", "44", [](TLineFinder2& t) { return t.Size->X->Constant; }},
      {"eLength", "66", [](TLineFinder2& t) { return t.Size->Y->Constant; }},
      {"eTraceLineCount", "17", [](TLineFinder2& t) { return t.TraceLineCount->Constant; }},
      {"eLineWid", "3", [](TLineFinder2& t) { return t.TraceLinWid->Constant; }},
      {"eSampleStep", "0.5", [](TLineFinder2& t) { return t.SampleStep->Constant; }},
      {"eSmoothBase", "4", [](TLineFinder2& t) { return t.SmoothBase->Constant; }},
      {"eSmoothCount", "2", [](TLineFinder2& t) { return t.SmoothCount->Constant; }},
      {"eDifferentiation", "3", [](TLineFinder2& t) { return t.Differentiation->Constant; }},
      {"eThreshold", "22", [](TLineFinder2& t) { return t.Threshold->Constant; }},
      {"eFitTolerance", "1.5", [](TLineFinder2& t) { return t.FitTolerance->Constant; }},
      {"eGoodCount", "7", [](TLineFinder2& t) { return t.GoodCount->Constant; }},
      {"eRisk", "5", [](TLineFinder2& t) { return t.Risk->Constant; }},
      {"eMaxTime", "0.25", [](TLineFinder2& t) { return t.MaxTime->Constant; }},
      {"eLenMin", "10", [](TLineFinder2& t) { return t.LinLen->X->Constant; }},
      {"eLenMax", "90", [](TLineFinder2& t) { return t.LinLen->Y->Constant; }},
      {"eGradientMin", "-5", [](TLineFinder2& t) { return t.Gradient->X->Constant; }},
      {"eGradientMax", "80", [](TLineFinder2& t) { return t.Gradient->Y->Constant; }},
      {"eAngleMin", "-20", [](TLineFinder2& t) { return t.AngleRange->X->Constant; }},
      {"eAngleMax", "20", [](TLineFinder2& t) { return t.AngleRange->Y->Constant; }},
      {"eAngle2Min", "-10", [](TLineFinder2& t) { return t.Angle2Range->X->Constant; }},
      {"eAngle2Max", "15", [](TLineFinder2& t) { return t.Angle2Range->Y->Constant; }},
      {"eMaxGap", "4", [](TLineFinder2& t) { return t.MaxGap->Constant; }},
      {"eMaxCount", "6", [](TLineFinder2& t) { return t.MaxCount->Constant; }},
      {"eVal0Min", "20", [](TLineFinder2& t) { return t.Val0Min->Constant; }},
      {"eVal0Max", "220", [](TLineFinder2& t) { return t.Val0Max->Constant; }},
  };
  // Parallel to the table above: the number at index i belongs to the edit at index i. An edit
  // added in one place needs its number at the same position here.
  const double expected[] = {12.5, -3.25, 30, 44, 66, 17, 3, 0.5, 4, 2, 3, 22, 1.5, 7,
                             5,    0.25,  10, 90, -5, 80, -20, 20, -10, 15, 4, 6, 20, 220};
  // A click flips a box, so the expectations below depend on the defaults. The boxes come before
  // the edits because some edits, such as eVal0Min, are disabled until their box is checked.
  for (const char* box : {"cLenActive", "cGradientActive", "cAngleActive", "cAngle2Active", "cMaxGapActive",
                          "cMaxCountActive", "cbVal0Active", "cbDualComb", "cbFailIfNone", "cbInvSort",
                          "cbShowPerpTrace", "cGradientAbs", "cbShowIndex",
                          "cbShowDistance"}) {
    ShowPage(box);
    Click(box);
  }
  ShowPage("rbUseTraceLineDist");
  // The distance mode is chosen only while its edit is typed, then the count mode comes back. The
  // tool must therefore end with TraceLineMode 0 and still keep the distance 2.5.
  Click("rbUseTraceLineDist");
  Type("eTraceLineDist", "2.5");
  Click("rbUseTraceLineCount");
  for (auto& e : edits) {
    ShowPage(e.edit);
    Type(e.edit, e.text);
  }
  Find<QComboBox>("cbSort")->setCurrentIndex(5);
  Find<QComboBox>("cbPolarity")->setCurrentIndex(2);
  Click("rbFitPix");
  Click("rbPosLast");
  Type("ePosMax", "3");
  Click("rbGradLargest");
  // The typed minus is not applied a second time: with "Largest" chosen the tool receives -2, not
  // 2.
  Type("eGradMax", "-2");
  Click("rbSelection");
  Type("eSelection", "1,5");
  frame->ValidateControls();
  frame->ControlsToTool();
  // An exact comparison works because the fractions used here, such as 12.5, -3.25 and 0.25, have
  // exact binary forms. A number like 0.1 would fail if the field kept it as a float.
  for (size_t i = 0; i < std::size(edits); ++i) EXPECT_DOUBLE_EQ(edits[i].value(*tool), expected[i]) << edits[i].edit;
  EXPECT_TRUE(tool->LinLenActive->Constant && tool->GradientActive->Constant && tool->AngleActive->Constant);
  EXPECT_TRUE(tool->Angle2Active->Constant && tool->MaxGapActive->Constant && tool->MaxCountActive->Constant);
  EXPECT_TRUE(tool->Val0Active->Constant && tool->DualComb->Constant && tool->ShowPerpTrace->Constant);
  // the description boxes start as Index and Name on: clicking Index and Distance swaps one
  EXPECT_TRUE(tool->GradientAbs->Constant && tool->ShowName->Constant && tool->ShowDistance->Constant);
  EXPECT_FALSE(tool->ShowIndex->Constant);
  EXPECT_FALSE(tool->ShowSeparation->Constant);
  EXPECT_EQ(tool->TraceLineMode->Constant, 0);
  EXPECT_FLOAT_EQ(tool->TraceLineDist->Constant, 2.5f);
  EXPECT_EQ(tool->SortBy->Constant, 5);
  EXPECT_TRUE(tool->InvSort->Constant);
  EXPECT_EQ(tool->Polarity->Constant, 2);
  EXPECT_TRUE(tool->ToleranceInPixels->Constant);
  EXPECT_TRUE(tool->EgdePosActive->Constant);
  EXPECT_EQ(tool->EgdePos->Constant, -3);  // "Last" makes it negative, whatever was typed
  EXPECT_TRUE(tool->EdgeGradActive->Constant);
  EXPECT_EQ(tool->EdgeGrad->Constant, -2);
  EXPECT_EQ(tool->SampleMode->Constant, 2);
  EXPECT_EQ(tool->Selection->Constant, "1,5");

  // a fresh frame shows the same
  Open();
  for (size_t i = 0; i < std::size(edits); ++i)
    EXPECT_DOUBLE_EQ(std::stod(Find<QLineEdit>(edits[i].edit)->text().toStdString()), expected[i]) << edits[i].edit;
  EXPECT_TRUE(Find<QRadioButton>("rbPosLast")->isChecked());
  // The stored -3 is shown in two parts: the sign as the checked "Last" button, the amount as 3.
  EXPECT_EQ(Find<QLineEdit>("ePosMax")->text(), "3");
  EXPECT_TRUE(Find<QRadioButton>("rbGradLargest")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbFitPix")->isChecked());
  EXPECT_EQ(Find<QComboBox>("cbSort")->currentIndex(), 5);
  EXPECT_FALSE(Find<QCheckBox>("cbShowIndex")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("cbShowDistance")->isChecked());
  EXPECT_EQ(Find<QTabWidget>("pcConstraints")->currentIndex(), 0);
}

// The Setup page's filter, edge detection and correlation groups put their fields at one x.
TEST_F(LineFinder2ConfigTest, TheSetupColumnsGroupsPutTheirFieldsAtOneX) {
  Open();
  test::ExpectFieldsStartAtOneX(frame.get(), {"eSmoothBase", "cbMode", "eThreshold", "eMaxThreshold", "eLeading", "eMinStd"});
}

TEST_F(LineFinder2ConfigTest, EnablingFollowsTheChoices) {
  auto* mode = Find<QComboBox>("cbMode");
  // Index 2 is the correlation mode, in which the curve's radio buttons can be used.
  mode->setCurrentIndex(2);
  Click("rbPulse");
  EXPECT_TRUE(Find<QLineEdit>("ePulseWidth")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("bEditCustom")->isEnabled());
  // Leaving correlation disables the group, then the curve choice enables its own controls.
  mode->setCurrentIndex(0);
  EXPECT_FALSE(Find<QRadioButton>("rbCustom")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("cbNormalizedCorr")->isEnabled());
  // The two edits stay enabled outside correlation because rbPulse is still the chosen curve and
  // its rule is applied last.
  EXPECT_TRUE(Find<QLineEdit>("eLeading")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("ePulseWidth")->isEnabled());
  mode->setCurrentIndex(2);
  EXPECT_TRUE(Find<QLineEdit>("eLeading")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("ePulseWidth")->isEnabled());
  Click("rbCustom");
  EXPECT_FALSE(Find<QLineEdit>("eLeading")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("bEditCustom")->isEnabled());
  // Labels follow their edits.
  auto labelOf = [&](const char* edit) {
    // A label's buddy is the widget that wraps the edit, not the edit itself. The search therefore
    // starts at the wrapper's parent and looks through all labels below it; the result is null if
    // none matches.
    QWidget* row = Find<QLineEdit>(edit)->parentWidget();
    for (QLabel* l : row->parentWidget()->findChildren<QLabel*>())
      if (l->buddy() == row) return l;
    // The cast gives both return statements the same type, which the deduced return type of the
    // lambda requires.
    return static_cast<QLabel*>(nullptr);
  };
  ASSERT_NE(labelOf("eLeading"), nullptr);
  EXPECT_EQ(labelOf("eLeading")->text(), "Leading");
  EXPECT_FALSE(labelOf("eLeading")->isEnabled());
  EXPECT_FALSE(labelOf("ePulseWidth")->isEnabled());
  Click("rbStep");
  // A step has a slope but no pulse, so only the first of these two labels is enabled.
  EXPECT_TRUE(labelOf("eSlopeWidth")->isEnabled());
  EXPECT_FALSE(labelOf("ePulseWidth")->isEnabled());
  ShowPage("rbPosAll");
  Click("rbPosAll");
  EXPECT_FALSE(Find<QLabel>("lPosMax")->isEnabled());
  Click("rbPosFirst");
  EXPECT_TRUE(Find<QLabel>("lPosMax")->isEnabled());
  Click("rbGradAll");
  EXPECT_FALSE(Find<QLabel>("lGradMax")->isEnabled());
  ShowPage("rbMiddle");
  Click("rbMiddle");
  EXPECT_FALSE(Find<QLabel>("lSelection")->isEnabled());
  Click("rbSelection");
  EXPECT_TRUE(Find<QLabel>("lSelection")->isEnabled());

  EXPECT_FALSE(Find<QCheckBox>("cbActiveLimitAdditional")->isEnabled());
  ShowPage("cbAdditional");
  Click("cbAdditional");
  EXPECT_TRUE(Find<QCheckBox>("cbActiveLimitAdditional")->isEnabled());
  // The limit edit needs two boxes: cbAdditional and its own cbActiveLimitAdditional.
  EXPECT_FALSE(Find<QLineEdit>("eLimitAdditional")->isEnabled());
  Click("cbActiveLimitAdditional");
  EXPECT_TRUE(Find<QLineEdit>("eLimitAdditional")->isEnabled());
  Click("cbAdditional");
  // With cbAdditional off the edit is disabled, though its own box is still checked.
  EXPECT_FALSE(Find<QLineEdit>("eLimitAdditional")->isEnabled());

  ShowPage("cbVal0Active");
  EXPECT_FALSE(Find<QLineEdit>("eVal0Min")->isEnabled());
  Click("cbVal0Active");
  EXPECT_TRUE(Find<QLineEdit>("eVal0Min")->isEnabled());
  Click("cbPThresholdActive");
  // With the second threshold active the first one becomes the lower bound, and its label says so.
  EXPECT_EQ(Find<QLabel>("lThreshold")->text(), "Min threshold");
}

TEST_F(LineFinder2ConfigTest, CustomCurveCopiesGoBackOnApply) {
  TScopedPrompt p;
  // Runs in place of the modal dialog when bEditCustom is clicked: it fills in the curve and the
  // centre and returns as if the user had accepted.
  p->OnExec = [](QDialog& d) {
    auto* dlg = dynamic_cast<TCustomCurveDlg*>(&d);
    EXPECT_TRUE(dlg);
    dlg->SetCurve("((0;0)(1;10)(2;20))");
    dlg->SetCenter(1.5);
    return int(QDialog::Accepted);
  };
  Find<QComboBox>("cbMode")->setCurrentIndex(2);
  Click("rbCustom");
  Click("bEditCustom");
  // The dialog's result stays in the frame until this call; only then do the curve and the shift
  // reach the tool.
  frame->ControlsToTool();
  EXPECT_FLOAT_EQ(tool->CustomShift->Constant, 1.5f);
  // Looks for the last point only, so the test does not depend on how the whole curve is written
  // out.
  EXPECT_NE(tool->CustomCurve->Constant.find("(2;20)"), std::string::npos);
}

TEST_F(LineFinder2ConfigTest, ApplyingKeepsTheCurveLinks) {
  // Inserted at index 0, ahead of the tool whose parameters are linked to its results.
  auto* src = dynamic_cast<TLineFinder2*>(list.AddTool(0, "TLineFinder2", "Src"));
  ASSERT_TRUE(src);
  TVectorItem* text = src->Results().FindItem("StatusText");
  TVectorItem* number = src->Results().FindItem("LineCount");
  ASSERT_TRUE(text && number);
  tool->CustomCurve->SetLinkedItem(text);
  tool->CustomShift->SetLinkedItem(number);
  ASSERT_EQ(tool->CustomCurve->LinkedItem(), text);
  // The frame from SetUp was filled before the links were made, so a new one is opened to see
  // them.
  Open();
  Apply();
  // Applying writes the curve and the shift back, and that must not cut the links, even though
  // nothing was edited here.
  EXPECT_EQ(tool->CustomCurve->LinkedItem(), text);
  EXPECT_EQ(tool->CustomShift->LinkedItem(), number);
}

TEST_F(LineFinder2ConfigTest, TeachingFromFoundLines) {
  auto* edit = Find<TFeatureEdit>("FeatureEdit");
  auto* addRef = edit->findChild<QAction*>("aAddReference");
  // running the tool again whenever the frame reports a change, as the dialog does
  void* img = Stripes();
  // The frame is also the context object, so the connection ends when the frame is destroyed.
  QObject::connect(frame.get(), &TCustomCheckerToolConfig::OnChange, frame.get(), [&] {
    frame->ControlsToTool();
    tool->Execute(img);
  });
  TScopedPrompt p;
  // Answers the question for the class name that aAddClass asks.
  p->Inputs = {QString("Stripe")};
  ShowPage("FeatureEdit");
  edit->findChild<QAction*>("aAddClass")->trigger();
  ASSERT_EQ(tool->Features().Count(), 1);
  // The tool button that the toolbar made for the action, so that the test can press it with the
  // mouse as a user would.
  QWidget* button = edit->findChild<QToolBar*>("tbClasses")->widgetForAction(addRef);
  // nothing found yet: no references from the tool
  ASSERT_TRUE(addRef->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(p->Records.size() == 1);  // the name question only, no dialog

  PlaceOverStripes();
  // The box was moved in the tool directly. Without this refresh the next change report would call
  // ControlsToTool and write the frame's old position over it.
  frame->ToolToControls(*tool);
  ASSERT_TRUE(tool->Execute(img));
  // Ten stripes with two edges each.
  ASSERT_EQ(tool->GetResultFloat("LineCount"), 20);
  // Kept for the comparison after the dialog, which switches this box on for a while.
  const bool constraints = edit->cbConstraintsActive->isChecked();
  std::vector<int> counts;
  bool unclassifiedDuringDialog = false;
  p->OnExec = [&](QDialog& d) {
    EXPECT_EQ(d.objectName(), "SelectReferenceDlg");
    auto* select = d.findChild<TRadioGroup*>("rgSelect");
    counts.push_back(select->Count());
    test::ClickOn(select->Button(4));
    QTest::mouseClick(d.findChild<QPushButton*>("bAdd"), Qt::LeftButton);
    auto* unclassified = d.findChild<QRadioButton*>("rbShowUnclassified");
    test::ClickOn(unclassified);
    // Has to be read while the dialog is open, since closing it puts both settings back.
    unclassifiedDuringDialog = tool->ShowUnclassified && edit->cbConstraintsActive->isChecked();
    counts.push_back(select->Count());
    QTest::mouseClick(d.findChild<QPushButton*>("bClose"), Qt::LeftButton);
    return d.result();
  };
  TLineFinder2::TFeatures line5;
  // Taken before the click, because each change reported by the frame runs the tool again.
  ASSERT_TRUE(tool->LineFeatures(5, line5));
  QTest::mouseClick(button, Qt::LeftButton);
  // Two entries show that the dialog was run exactly once; the indexing below needs them.
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0], TLineFinder2::MaxIndexed);  // 20 lines found, 15 offered
  EXPECT_TRUE(unclassifiedDuringDialog);
  EXPECT_FALSE(tool->ShowUnclassified);
  EXPECT_EQ(edit->cbConstraintsActive->isChecked(), constraints);
  TFeatureClass* c = tool->Features().GetClass(0);
  ASSERT_EQ(c->Count(), 1);
  EXPECT_EQ(c->GetReference(0)->Name, "001");
  for (int k = 0; k < TLineFinder2::FeatureCount; ++k)
    EXPECT_FLOAT_EQ(c->GetReference(0)->Values[static_cast<size_t>(k)], line5[static_cast<size_t>(k)]) << k;
  // the statistics follow the classifier
  auto* stats = Find<QTableWidget>("sgStatistics");
  ASSERT_EQ(stats->rowCount(), TLineFinder2::FeatureCount);
  // With a single reference in the class, this cell equals that line's first feature, written with
  // two decimals.
  EXPECT_EQ(stats->item(0, 2)->text().toStdString(), FormatInvariant("%.2f", line5[0]));
}

}  // namespace
}  // namespace zyl
