/*
 * Checks the settings frame of TMultiArcFinder, above all how its polygon page and the tool share
 * data. The frame edits its own copy of the tool's polygons, and ControlsToTool puts that copy
 * into the tool. A "SET ROI" command is routed by the frame's state: while it is open the editor's
 * copy moves according to the clipboard, and once it is closed the tool's own list takes the value
 * in the command. The clipboard is therefore shared state, which the fixture clears before each
 * test.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/ZylCmd.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/MultiArcFinder.h"
#include "tools/edge/ui/MultiArcFinderConfig.h"

namespace zyl {
namespace {

class MultiArcFinderConfigTest : public ::testing::Test, public test::TFrameTester<TMultiArcFinderConfig> {
 protected:
  void SetUp() override {
    // The clipboard outlives a single test, so text left by an earlier one could otherwise affect
    // the paste tests.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(RegisterEdgeTools());
    tool = dynamic_cast<TMultiArcFinder*>(list.AddTool(0, "TMultiArcFinder", "Arcs"));
    ASSERT_TRUE(tool);
    // One polygon is in place before the frame opens, because the editor takes its copy from the
    // tool. The tests find it at index 0.
    tool->Polygons().SetPolygonText(tool->Polygons().Add(), "((10;10)(50;10)(30;40))");
    Open();
  }
  // The frame comes from a base class, whose members are destroyed after those of the fixture.
  // Closing it here ends it while list and the tool still exist.
  void TearDown() override { frame.reset(); }
  void Open() { OpenFrame(*tool, TMultiArcFinder::ConfigFrameClass, QSize(800, 560)); }
  // on the control's page: the controls are used where the user sees them
  void Type(const char* edit, const QString& text) {
    // The page is shown first, then the base version does the typing. The qualified name is
    // required, as a plain Type would call this function again.
    ShowPage(edit);
    TFrameTester::Type(edit, text);
  }
  void Click(const char* name) {
    ShowPage(name);
    TFrameTester::Click(name);
  }
  TScopedPrompt prompt;
  TChecker list;
  TMultiArcFinder* tool = nullptr;
};

TEST_F(MultiArcFinderConfigTest, EveryControlRoundTrips) {
  EXPECT_EQ(Find<QLineEdit>("eSectorB")->text(), "360.000");
  EXPECT_TRUE(Find<QRadioButton>("rbMaxSearchCount")->isChecked());
  EXPECT_FALSE(Find<QLineEdit>("eRisk")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eCloseDistance")->isEnabled());
  // These clicks come before the typing because edits such as eRisk and eCloseDistance are
  // disabled until their option is chosen.
  Click("cbRemoveCloseActive");
  Click("cRadiusActive");
  Click("rbRisk");
  Click("rbFitRef");
  Click("rbCloseRef");
  // Each row holds an edit, the text to type, the number expected and a reader for the matching
  // tool field. The rows are used to type, to check the tool and to check a reopened frame, so a
  // new setting needs only one row. The row for eSectorB also covers the decimal comma: "90,5"
  // must give 90.5.
  struct {
    const char* edit;
    const char* text;
    double expected;
    std::function<double(TMultiArcFinder&)> value;
  } edits[] = {
      {"eSectorA", "45", 45, [](TMultiArcFinder& t) { return t.Sector; }},
      {"eSectorB", "90,5", 90.5, [](TMultiArcFinder& t) { return t.SectorWid; }},
      {"eInnerRange", "12", 12, [](TMultiArcFinder& t) { return t.InnerRange; }},
      {"eOuterRange", "40", 40, [](TMultiArcFinder& t) { return t.OuterRange; }},
      {"eCombStep", "5", 5, [](TMultiArcFinder& t) { return t.CombStep; }},
      {"eSampleStep", "0.5", 0.5, [](TMultiArcFinder& t) { return t.SampleStep; }},
      {"eSmoothBase", "3", 3, [](TMultiArcFinder& t) { return t.SmoothBase; }},
      {"eSmoothCount", "2", 2, [](TMultiArcFinder& t) { return t.SmoothCount; }},
      {"eDifferentiation", "4", 4, [](TMultiArcFinder& t) { return t.Differentiation; }},
      {"eFitTolerance", "1.25", 1.25, [](TMultiArcFinder& t) { return t.FitTolerance; }},
      {"eGoodPoints", "12", 12, [](TMultiArcFinder& t) { return t.GoodPoints; }},
      {"eRisk", "7", 7, [](TMultiArcFinder& t) { return t.Risk; }},
      {"eThreshold", "15", 15, [](TMultiArcFinder& t) { return t.Threshold; }},
      {"eCloseDistance", "2.5", 2.5, [](TMultiArcFinder& t) { return t.CloseDistance; }},
      {"eRadiusMin", "10", 10, [](TMultiArcFinder& t) { return t.RadiusMin; }},
      {"eRadiusMax", "30", 30, [](TMultiArcFinder& t) { return t.RadiusMax; }},
  };
  for (auto& e : edits) Type(e.edit, e.text);
  Find<QComboBox>("cbMode")->setCurrentIndex(1);
  Find<QComboBox>("cbMatchSelect")->setCurrentIndex(1);
  Find<QComboBox>("cbPolarity")->setCurrentIndex(2);
  frame->ValidateControls();
  frame->ControlsToTool();
  // The readers turn integer and float fields into double. Exact comparison works because the
  // fractions used, such as 0.5, 1.25 and 90.5, have exact binary forms.
  for (auto& e : edits) EXPECT_DOUBLE_EQ(e.value(*tool), e.expected) << e.edit;
  EXPECT_EQ(tool->EdgeMode, 1);
  EXPECT_EQ(tool->MatchMode, 1);
  EXPECT_EQ(tool->Polarity, 2);
  EXPECT_EQ(tool->RiskMode, 1);
  EXPECT_FALSE(tool->ToleranceInPixels);
  EXPECT_FALSE(tool->PixelClose);
  EXPECT_TRUE(tool->RemoveClose);
  EXPECT_TRUE(tool->RadiusActive);
  Open();
  // The shown text is parsed back to a number, so "45.000" matches 45 whatever its count of
  // decimals.
  for (auto& e : edits)
    EXPECT_DOUBLE_EQ(std::stod(Find<QLineEdit>(e.edit)->text().toStdString()), e.expected) << e.edit;
  EXPECT_TRUE(Find<QRadioButton>("rbRisk")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbCloseRef")->isChecked());
  EXPECT_TRUE(Find<QLineEdit>("eRadiusMin")->isEnabled());
  // a text that is no number is refused before anything is written
  Type("eInnerRange", "abc");
  EXPECT_THROW(frame->ValidateControls(), EConvertError);
}

TEST_F(MultiArcFinderConfigTest, PolygonPageEditsACopyTakenOnApply) {
  auto* edit = Find<TStrArrEdit4>("StrArrEdit");
  ASSERT_EQ(edit->Polygons().Count(), 1);
  EXPECT_FALSE(Find<QPushButton>("bCustomTrace")->isEnabled());
  int changes = 0;
  // The frame is also the context object, so the connection ends with it and cannot touch the
  // local counter later.
  QObject::connect(frame.get(), &TCustomCheckerToolConfig::OnChange, frame.get(), [&] { ++changes; });
  QTest::mouseClick(Find<QPushButton>("bNew"), Qt::LeftButton);
  auto* memo = Find<QPlainTextEdit>("mSingleVec");
  // Selecting everything makes the typed polygon replace the text that is already there.
  memo->selectAll();
  QTest::keyClicks(memo, "((70;80)(90;100)(80;120))");
  EXPECT_EQ(tool->Polygons().Count(), 1);  // the tool changes only on apply
  edit->GridText = "[(3;3)(0;0)(90;90)(-5;-5)]";
  frame->ControlsToTool();
  // The polygon from SetUp plus the one made with bNew. The grid text set on the editor arrives
  // with the same apply.
  ASSERT_EQ(tool->Polygons().Count(), 2);
  // Only one point is searched for, which keeps the check independent of how the rest of the text
  // is formatted.
  EXPECT_NE(tool->Polygons().GetPolygonText(1).find("(90;100)"), std::string::npos)
      << tool->Polygons().GetPolygonText(1);
  EXPECT_EQ(tool->GridString, "[(3;3)(0;0)(90;90)(-5;-5)]");
  // paste new reports the change through the frame
  QGuiApplication::clipboard()->setText("{(1;2)(3;4)}");
  // Lets pending events from the clipboard change be handled before the button is clicked.
  QCoreApplication::processEvents();
  // Earlier edits may have raised the counter already, so only an increase from here on proves
  // that the paste was reported.
  const int before = changes;
  QTest::mouseClick(Find<QPushButton>("bPasteNew"), Qt::LeftButton);
  EXPECT_GT(changes, before);
}

TEST_F(MultiArcFinderConfigTest, SetRoiWhileOpenPlacesTheActivePolygonFromTheClipboard) {
  auto* edit = Find<TStrArrEdit4>("StrArrEdit");
  ASSERT_TRUE(tool->ConfigFrameOpen);
  // The clipboard says (200;300) and the command will say (7;7), so the resulting position shows
  // which one was used.
  QGuiApplication::clipboard()->setText("{(200;300)}");
  QCoreApplication::processEvents();
  // where the list itself places the polygon
  TXPolygonList placed;
  // A separate list gets the same polygon and is moved by PlaceOne, which yields the expected text
  // without working out the placement here.
  placed.SetPolygonText(placed.Add(), tool->Polygons().GetPolygonText(0));
  ASSERT_TRUE(placed.PlaceOne(0, "{(200;300)}"));
  const std::string before = tool->Polygons().GetPolygonText(0);
  // If placing changed nothing, the comparisons that follow could not tell a moved polygon from an
  // unmoved one.
  ASSERT_NE(placed.GetPolygonText(0), before);
  // the command names another place: the frame takes the clipboard, as its action does
  TZylCmd set("SET;OBJECT=ROI;NUMBER=1;VALUE={(7;7)}");
  std::string answer;
  ASSERT_TRUE(tool->ExecuteCmd(set, answer));
  // the editor's copy moved, the tool's list waits for the apply
  EXPECT_EQ(edit->Polygons().GetPolygonText(0), placed.GetPolygonText(0));
  EXPECT_EQ(tool->Polygons().GetPolygonText(0), before);
  frame->ControlsToTool();
  EXPECT_EQ(tool->Polygons().GetPolygonText(0), placed.GetPolygonText(0));
  // with the frame gone the command places the tool's own polygon
  frame.reset();
  // Closing the frame removes its handler. The next command then has to use its own VALUE, and
  // NUMBER=1 addresses the polygon at index 0.
  EXPECT_FALSE(tool->OnPasteToActive);
  // The helper list moves on from (200;300), which is also where the tool's polygon stands after
  // the apply, so both start from the same shape.
  ASSERT_TRUE(placed.PlaceOne(0, "{(5;6)}"));
  TZylCmd again("SET;OBJECT=ROI;NUMBER=1;VALUE={(5;6)}");
  ASSERT_TRUE(tool->ExecuteCmd(again, answer));
  EXPECT_EQ(tool->Polygons().GetPolygonText(0), placed.GetPolygonText(0));
}

// The centres are whole pixels: the editor shows and takes its points with 0 decimals.
TEST_F(MultiArcFinderConfigTest, CentreEditorWritesWholeNumbers) {
  tool->Polygons().SetPolygonText(0, "[(10.4;20.6)(50;10)]");
  // The editor holds a copy, so the frame has to be reopened to show polygon text set directly in
  // the tool.
  Open();
  EXPECT_EQ(Find<TStrArrEdit4>("StrArrEdit")->Decimals(), 0);
  auto* memo = Find<QPlainTextEdit>("mSingleVec");
  EXPECT_EQ(memo->toPlainText(), "[(10;21)(50;10)]");
  memo->setFocus();
  memo->selectAll();
  QTest::keyClicks(memo, "[(12.7;30.2)(40.4;41.6)]");
  frame->ValidateControls();
  frame->ControlsToTool();
  // Values are rounded to the nearest whole number, not cut off: 12.7 becomes 13, 30.2 becomes 30,
  // 40.4 becomes 40 and 41.6 becomes 42.
  const XYfArr p = tool->Polygons().GetPoints(0);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_FLOAT_EQ(p[0].x, 13);
  EXPECT_FLOAT_EQ(p[0].y, 30);
  EXPECT_FLOAT_EQ(p[1].x, 40);
  EXPECT_FLOAT_EQ(p[1].y, 42);
}

}  // namespace
}  // namespace zyl
