/*
 * Drives two tool configuration frames through their widgets, looked up by object name, and
 * compares the result with the fields of the tool being edited. Each fixture fills a TChecker with
 * earlier edge tools, adds the tool under test last and opens the frame on it. A test then clicks,
 * chooses and types, and calls Apply() before it reads the tool, while Reopen() shows whether
 * stored settings find their way back into the widgets. Enabled states, layout and rejected input
 * are checked on the frame directly, without Apply().
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "tests/support/FrameTester.h"
#include "tests/tools/edge/ui/EdgeFrameSamples.h"
#include "tools/edge/AngleTool.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/LineEdgeFinderTool.h"
#include "tools/edge/WidthGauger.h"
#include "tools/edge/ui/AngleConfig.h"
#include "tools/edge/ui/WidthGaugerConfig.h"
#include "toolui/SampleDlg.h"

namespace zyl {
namespace {

class WidthGaugerConfigTest : public ::testing::Test, public test::TFrameTester<TWidthGaugerConfig> {
 protected:
  // Registration comes first because AddTool is given class names as strings. The edge finder sits
  // at index 0, ahead of the gauger, so that the baseline picker has an earlier tool to offer. A
  // failed ASSERT here makes gtest skip the test body, so tests can use tool without a null check.
  void SetUp() override {
    ASSERT_TRUE(RegisterEdgeTools());
    ASSERT_TRUE(list.AddTool(0, "TLineEdgeFinderTool", "Edge"));
    tool = dynamic_cast<TWidthGauger*>(list.AddTool(1, "TWidthGauger", "Width"));
    ASSERT_TRUE(tool);
    OpenFrame(*tool);
  }
  TChecker list;
  TWidthGauger* tool = nullptr;
};

TEST_F(WidthGaugerConfigTest, EveryControlRoundTrips) {
  struct {
    const char* edit;
    const char* text;
    // A pointer to member lets one table drive both the typing and the later check of the tool
    // field.
    TDynFloat* TWidthGauger::*var;
  } floats[] = {{"eBaseX", "12.5", &TWidthGauger::BaseX},           {"eBaseY", "-3,25", &TWidthGauger::BaseY},
                {"eBaseLength", "44", &TWidthGauger::BaseLength},   {"eBaseAngle", "30", &TWidthGauger::BaseAngle},
                {"ePosTraceStart", "2", &TWidthGauger::PosTraceStart}, {"ePosTraceStop", "17", &TWidthGauger::PosTraceStop},
                {"eNegTraceStart", "3", &TWidthGauger::NegTraceStart}, {"eNegTraceStop", "18.5", &TWidthGauger::NegTraceStop},
                {"eTraceStep", "0.5", &TWidthGauger::TraceStep},     {"eThreshold", "25", &TWidthGauger::Threshold}};
  // The defined-baseline edits, such as eBaseX, are disabled while rbExternal is checked, which is
  // the initial state, so this click must precede the typing.
  Click<QRadioButton>("rbDefined");
  for (auto& f : floats) Type(f.edit, f.text);
  struct {
    const char* edit;
    int value;
    TDynInt* TWidthGauger::*var;
  } ints[] = {{"eTraceLineCount", 33, &TWidthGauger::TraceLineCount}, {"eTraceWidth", 3, &TWidthGauger::TraceWidth},
              {"eSmoothBase", 4, &TWidthGauger::SmoothBase},          {"eSmoothCount", 2, &TWidthGauger::SmoothCount},
              {"eDifferentiation", 3, &TWidthGauger::Differentiation}, {"ePosMin", 7, &TWidthGauger::PosMin},
              {"eNegMin", 8, &TWidthGauger::NegMin},                  {"eWidthMin", 9, &TWidthGauger::WidthMin}};
  // The minimum edits follow their check boxes; ePosMin, for one, stays disabled until
  // cbActivePosMin is ticked. Hence the boxes are clicked before the numbers are typed.
  for (const char* box : {"cbActivePosMin", "cbActiveNegMin", "cbActiveWidthMin"}) Click<QCheckBox>(box);
  for (auto& i : ints) Type(i.edit, QString::number(i.value));
  ASSERT_TRUE(Choose("cbMode", "Threshold"));
  ASSERT_TRUE(Choose("cbEdgeSelect", "Last"));
  ASSERT_TRUE(Choose("cbPolarity", "Negative (light to dark)"));
  // eSelection accepts input only while rbSelection is checked, so the button comes before the
  // text.
  Click<QRadioButton>("rbSelection");
  Type("eSelection", "2-4 9");
  Click<QRadioButton>("rbNegative");
  Apply();
  // The frame takes a comma as decimal separator but QString::toFloat does not, so the expected
  // text is normalised first: "-3,25" becomes "-3.25" and compares as -3.25.
  for (auto& f : floats) EXPECT_FLOAT_EQ((tool->*f.var)->Constant, QString(f.text).replace(',', '.').toFloat()) << f.edit;
  for (auto& i : ints) EXPECT_EQ((tool->*i.var)->Constant, i.value) << i.edit;
  // Radio buttons and combo entries are stored as integers: rbDefined gives 1, "Threshold" 1,
  // "Last" 2, the negative polarity 1, rbSelection 2 and rbNegative 1. Changing these numbers
  // changes what a stored setting means.
  EXPECT_EQ(tool->BaseType->Constant, 1);
  EXPECT_EQ(tool->EdgeMode->Constant, 1);
  EXPECT_EQ(tool->EdgeSelect->Constant, 2);
  EXPECT_EQ(tool->Polarity->Constant, 1);
  EXPECT_TRUE(tool->ActivePosMin->Constant && tool->ActiveNegMin->Constant && tool->ActiveWidthMin->Constant);
  EXPECT_EQ(tool->SampleMode->Constant, 2);
  EXPECT_EQ(tool->Selection->Constant, "2-4 9");
  EXPECT_EQ(tool->SideSelect->Constant, 1);
  Reopen();
  EXPECT_TRUE(Find<QRadioButton>("rbDefined")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbNegative")->isChecked());
  EXPECT_EQ(Text("cbEdgeSelect"), "Last");
  EXPECT_EQ(Text("eNegTraceStop"), "18.5");
  // Text that is no number must make ValidateControls throw; Apply() is not called again after
  // this.
  Type("eTraceStep", "x");
  EXPECT_THROW(frame->ValidateControls(), std::runtime_error);
}

// The base type enables its own panel; the external one lists the earlier tools' lines.
// The external and defined baseline panels (one shown at a time) share one label column, so
// the fields do not jump when the type switches.
TEST_F(WidthGaugerConfigTest, BaselinePanelsShareTheirLabelColumn) {
  ShowPage("gbBaseline");
  for (const char* radio : {"rbExternal", "rbDefined"}) {
    Click<QRadioButton>(radio);
    // Lets pending layout and show events run, so that visibility and positions are current for
    // the panel just switched to.
    QApplication::processEvents();
    // One field stands for each panel. The std::string wrapper makes this a comparison of
    // characters, not of pointers.
    const char* edit = std::string(radio) == "rbExternal" ? "eBaseDAngle" : "eBaseX";
    QWidget* e = Find<QWidget>(edit);
    ASSERT_TRUE(e->isVisible()) << edit;
    // A widget's own x() is relative to its direct parent, so both positions are mapped to
    // gbBaseline before they are compared.
    EXPECT_EQ(e->mapTo(Find<QWidget>("gbBaseline"), QPoint(0, 0)).x(),
              Find<QWidget>("cbLineTool")->mapTo(Find<QWidget>("gbBaseline"), QPoint(0, 0)).x())
        << edit;
  }
}

TEST_F(WidthGaugerConfigTest, BaseTypePanelsAndLinePicker) {
  EXPECT_TRUE(Find<QRadioButton>("rbExternal")->isChecked());
  EXPECT_TRUE(Find<QComboBox>("cbLineTool")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eBaseX")->isEnabled());
  // The result combo is filled from the chosen tool, so the tool has to be picked before the line.
  ASSERT_TRUE(Choose("cbLineTool", "Edge"));
  EXPECT_TRUE(Items("cbLineResult").contains("Line"));
  ASSERT_TRUE(Choose("cbLineResult", "Line"));
  Type("eBaseDAngle", "15");
  Apply();
  EXPECT_EQ(tool->Line.Tool, list.FindTool("Edge"));
  EXPECT_EQ(tool->Line.Name, "Line");
  EXPECT_FLOAT_EQ(tool->BaseDAngle->Constant, 15);
  Click<QRadioButton>("rbDefined");
  EXPECT_FALSE(Find<QComboBox>("cbLineTool")->isEnabled());
  // Switching to the defined baseline empties the picker as well as disabling it, and the
  // following Apply() resets Line.Tool to null, so no reference to the edge tool remains.
  EXPECT_EQ(Find<QComboBox>("cbLineTool")->count(), 0);
  EXPECT_TRUE(Find<QLineEdit>("eBaseX")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("bPasteROI")->isEnabled());
  Apply();
  EXPECT_EQ(tool->Line.Tool, nullptr);
  // constraints and the selection follow their check boxes and buttons
  EXPECT_FALSE(Find<QLineEdit>("ePosMin")->isEnabled());
  Click<QCheckBox>("cbActivePosMin");
  EXPECT_TRUE(Find<QLineEdit>("ePosMin")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("bPosMin")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eSelection")->isEnabled());
  Click<QRadioButton>("rbSelection");
  EXPECT_TRUE(Find<QLineEdit>("eSelection")->isEnabled());
}

// "Line indices" heads the three sample buttons (it is not the selection edit's label).
TEST_F(WidthGaugerConfigTest, LineIndicesHeadTheSampleButtons) {
  ShowPage("rbMiddle");
  frame->show();
  QApplication::processEvents();
  QLabel* heading = Find<QLabel>("lSelection");
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->text(), "Line indices");
  QRadioButton* middle = Find<QRadioButton>("rbMiddle");
  QRadioButton* selection = Find<QRadioButton>("rbSelection");
  QLineEdit* edit = Find<QLineEdit>("eSelection");
  // Window coordinates make the heights comparable even when the widgets have different parents.
  auto top = [](QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).y(); };
  EXPECT_LT(top(heading), top(middle));
  EXPECT_LT(top(middle), top(selection));
  EXPECT_NEAR(top(edit), top(selection), 8);  // the edit beside "Selection"
  Click<QRadioButton>("rbMiddle");
  // The heading stays enabled while the edit is disabled, which shows that it belongs to the whole
  // button group.
  EXPECT_TRUE(heading->isEnabled());
  EXPECT_FALSE(edit->isEnabled());
  Click<QRadioButton>("rbSelection");
  EXPECT_TRUE(edit->isEnabled());
}

TEST_F(WidthGaugerConfigTest, RoiButtonsAndSampleChart) {
  Click<QRadioButton>("rbDefined");
  Type("eBaseX", "10");
  Type("eBaseY", "20");
  Type("eBaseLength", "50");
  Type("eBaseAngle", "0");
  Click("bCopyROI");
  // Start (10;20), length 50 and angle 0 put the end point at (10+50;20), hence (60;20).
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "{(10;20)(60;20)}");
  QGuiApplication::clipboard()->setText("{(60;60)(60;100)}");
  Click("bPasteROI");
  // From (60;60) to (60;100) dx is 0 and dy is 40, so the length is 40 and the angle 90: angles
  // grow towards positive y.
  EXPECT_EQ(Text("eBaseX"), "60");
  EXPECT_EQ(Text("eBaseLength"), "40");
  EXPECT_EQ(Text("eBaseAngle"), "90");
  // a light band across the middle rows, gauged along the columns
  const test::TDrawnPicture img([](int i, int) { return i > 48 && i < 72; });
  // The baseline runs from y 30 to y 90 at x 60, so it spans the whole light band, rows 49 to 71.
  Type("eBaseX", "60");
  Type("eBaseY", "30");
  Type("eBaseLength", "60");
  Type("eBaseAngle", "90");
  Click<QRadioButton>("rbEdges");
  Apply();
  // The dialog is opened before Execute, so the run has a chart to deliver its profiles to.
  TSampleDlg* dlg = test::ShowSamples(*frame);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(tool->Execute(img.Get()));
  test::ExpectProfiles(*dlg);
  EXPECT_EQ(dlg->windowTitle(), "Trace line samples, positive side");
  // Destroying the frame must clear the tool's chart pointer, because the tool lives on and would
  // otherwise keep a dangling one.
  frame.reset();
  EXPECT_EQ(tool->ProfileChart, nullptr);
}

// Two earlier tools of different classes give the two line pickers distinct sources; B offers
// several lines, among them "Line2" and "Center line".
class AngleConfigTest : public ::testing::Test, public test::TFrameTester<TAngleConfig> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterEdgeTools());
    ASSERT_TRUE(list.AddTool(0, "TLineEdgeFinderTool", "A"));
    ASSERT_TRUE(list.AddTool(1, "TLineEdgeCaliperTool", "B"));
    tool = dynamic_cast<TAngle*>(list.AddTool(2, "TAngle", "Angle"));
    ASSERT_TRUE(tool);
    OpenFrame(*tool);
  }
  TChecker list;
  TAngle* tool = nullptr;
};

// The combos start beside their labels in one column for the page; the radius edit is as wide
// as a number, not the group.
TEST_F(AngleConfigTest, CombosBesideTheirLabelsAndANumberWideRadius) {
  frame->resize(900, 600);
  test::ExpectFieldsStartAtOneX(frame.get(), {"cbReference", "cbTool1", "cbLine1", "cbTool2", "eArcRadius"});
  auto* radius = Find<QLineEdit>("eArcRadius");
  // Bounds the width from both sides: under half of the parent, yet wide enough to show
  // "-1000.000" in the edit's own font.
  EXPECT_LT(radius->width(), radius->parentWidget()->width() / 2);
  EXPECT_GE(radius->width(), radius->fontMetrics().horizontalAdvance("-1000.000"));
}

TEST_F(AngleConfigTest, PickersFlagsAndRadius) {
  EXPECT_EQ(Find<QComboBox>("cbReference")->toolTip(), "reference for baseline");
  EXPECT_EQ(Text("eArcRadius"), "30");
  ASSERT_TRUE(Choose("cbTool1", "A"));
  ASSERT_TRUE(Choose("cbLine1", "Line"));
  ASSERT_TRUE(Choose("cbTool2", "B"));
  EXPECT_TRUE(Items("cbLine2").contains("Line2"));
  ASSERT_TRUE(Choose("cbLine2", "Center line"));
  Click<QCheckBox>("cbReverse2");
  Type("eArcRadius", "12,5");
  Apply();
  EXPECT_EQ(tool->Line1.Tool, list.FindTool("A"));
  EXPECT_EQ(tool->Line2.Tool, list.FindTool("B"));
  // The combo shows the caption "Center line" while the tool stores the result name "MiddleLine";
  // after Reopen() the name has to map back to the caption.
  EXPECT_EQ(tool->Line2.Name, "MiddleLine");
  EXPECT_FALSE(tool->Reverse1);
  EXPECT_TRUE(tool->Reverse2);
  EXPECT_FLOAT_EQ(tool->ArcRadius, 12.5f);
  Reopen();
  EXPECT_EQ(Text("cbTool2"), "B");
  EXPECT_EQ(Text("cbLine2"), "Center line");
  EXPECT_TRUE(Find<QCheckBox>("cbReverse2")->isChecked());
  // The radius typed as "12,5" comes back with a point, since the text is rebuilt from the stored
  // number.
  EXPECT_EQ(Text("eArcRadius"), "12.5");
  Type("eArcRadius", "wide");
  EXPECT_THROW(frame->ValidateControls(), std::runtime_error);
}

}  // namespace
}  // namespace zyl
