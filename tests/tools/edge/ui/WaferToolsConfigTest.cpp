/*
 * Tests the configuration frames of several wafer tools with one fixture and a table of edits per
 * tool. Each table row says what to type, which setting it reaches, the number expected there and
 * the text a new frame must show; RoundTrip runs such a table through typing, Apply and Reopen.
 * What a table cannot express, such as combo boxes, radio buttons, list texts and links to other
 * tools' results, is checked around it. Further tests cover enabling, running the profile
 * calibration from the frame, reported errors and page layout. Tools are added in an order that
 * matters, because pickers offer tools standing earlier in the list.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/ArrBinding.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/FrameTester.h"
#include "tests/support/TempDir.h"
#include "tools/edge/FindWaferTool.h"
#include "tools/edge/WaferEdgeFaultsTool.h"
#include "tools/edge/WaferProfile.h"
#include "tools/edge/WaferSawMarkTool.h"
#include "tools/edge/WaferSeparatorTool.h"
#include "tools/edge/WaferSurfaceFaultsTool.h"
#include "tools/edge/WaferThickness.h"
#include "tools/edge/WaferToolsRegistration.h"
#include "tools/edge/ui/WaferToolsConfig.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace zyl {
namespace {

using TGet = std::function<double(TCustomCheckerTool&)>;
// Wraps a getter written for one tool class so that it can be called through the base class. Only
// T is spelled out at the call, F is deduced from the lambda. The static_cast is unchecked, so T
// must be the real class of the tool handed to RoundTrip. The conversion to double lets whole and
// fractional fields share one table.
template <class T, class F>
TGet G(F f) {
  return [f](TCustomCheckerTool& t) { return static_cast<double>(f(static_cast<T&>(t))); };
}

// An edit typed, the setting it reaches and the text a new frame shows for it.
struct TRow {
  const char* Edit;
  const char* Typed;
  TGet Get;
  // Want is in the tool's own unit, which need not be the unit of the edit. For eRisk, "2.5" is
  // typed, 2.5e-6 is stored and "2.5" is shown again.
  double Want;
  const char* Shown;
};

// The frame type is the common base class, so the same tester can open the frame of any tool
// tested here. Controls of a particular frame are reached by name and not through members.
class WaferToolsConfigTest : public ::testing::Test, public test::TFrameTester<TCustomCheckerToolConfig> {
 protected:
  void SetUp() override {
    // Both registrations must succeed before a test starts: AddTool needs the tool classes by
    // name, and opening a frame needs the matching frame class.
    ASSERT_TRUE(RegisterWaferTools());
    ASSERT_TRUE(RegisterWaferToolFrames());
    // File names typed into a frame, such as the calibration file, are resolved against this
    // temporary folder, so the tests can decide whether a file exists.
    list.BasePath = dir.str();
    // Reported errors are collected so that a test can look at the last message or check that
    // there was none.
    list.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
  }
  template <class T>
  T* Add(const char* cls, const std::string& name) {
    // A new tool goes to the end of the list, so the order of the Add calls is the order the
    // pickers work with.
    auto* t = dynamic_cast<T*>(list.AddTool(list.Count(), cls, name));
    // This has to be an EXPECT, since the fatal ASSERT macros work only in functions returning
    // void. On a wrong class name the failure is reported and null is returned.
    EXPECT_NE(t, nullptr) << cls;
    return t;
  }
  // Every row typed (into a new frame unless one is open), applied and checked, then shown
  // again by a new frame.
  void RoundTrip(TCustomCheckerTool& tool, const std::vector<TRow>& rows, bool open = true) {
    // With open set to false the caller's frame is kept, so controls it has already changed are
    // applied together with the rows.
    if (open) OpenFrame(tool);
    for (const TRow& r : rows) Type(r.Edit, r.Typed);
    Apply();
    // The tolerance grows with the value and has a floor: for 904 it is 9.04e-4, while for values
    // up to 1 it stays at 1e-6.
    for (const TRow& r : rows) EXPECT_NEAR(r.Get(tool), r.Want, 1e-6 * std::max(1.0, std::abs(r.Want))) << r.Edit;
    Reopen();
    // These texts come from the new frame, so they show how the stored value is formatted and
    // scaled back, not what was typed.
    for (const TRow& r : rows) EXPECT_EQ(Text(r.Edit), r.Shown) << r.Edit;
  }
  // Captions are returned in tab order, so a comparison with a list also fixes the order of the
  // pages.
  QStringList Pages() {
    QStringList out;
    // the frame's own pages, without the common ones
    for (int i = 0; i < frame->PageControl()->count(); ++i)
      if (const QString t = frame->PageControl()->tabText(i); t != "General" && t != "Results") out << t;
    return out;
  }
  test::TTempDir dir;
  TChecker list;
  std::vector<std::string> errors;
};

TEST_F(WaferToolsConfigTest, FindWaferRoundTrip) {
  using T = TFindWaferTool;
  auto* t = Add<T>("TFindWaferTool", "Wafer");
  // eEdgeROILen and eEdgeGoodFrac are typed in percent: "75" is stored as 0.75 and "65" as 0.65,
  // and both are shown in percent again. eCenterX accepts a decimal comma but comes back with a
  // point.
  RoundTrip(*t, {
                    {"eCenterX", "300,5", G<T>([](T& t) { return t.Wafer.x; }), 300.5, "300.5"},
                    {"eCenterY", "410", G<T>([](T& t) { return t.Wafer.y; }), 410, "410"},
                    {"eThreshold", "60", G<T>([](T& t) { return t.WaferThreshold; }), 60, "60"},
                    {"eWaferSize", "125", G<T>([](T& t) { return t.WaferSize; }), 125, "125"},
                    {"eEdgeROILen", "75", G<T>([](T& t) { return t.EdgeROILen; }), 0.75, "75"},
                    {"eEdgeROIWid", "2.5", G<T>([](T& t) { return t.EdgeROIWid; }), 2.5, "2.5"},
                    {"eEdgeCombStep", "4", G<T>([](T& t) { return t.EdgeCombStep; }), 4, "4"},
                    {"eEdgeTraceWid", "5", G<T>([](T& t) { return t.EdgeTraceWid; }), 5, "5"},
                    {"eEdgeSmoo", "2", G<T>([](T& t) { return t.EdgeSmoo; }), 2, "2"},
                    {"eEdgeDiff", "1", G<T>([](T& t) { return t.EdgeDiff; }), 1, "1"},
                    {"eEdgeMode", "0", G<T>([](T& t) { return t.EdgeMode; }), 0, "0"},
                    {"eEdgeFitTol", "0.25", G<T>([](T& t) { return t.EdgeFitTol; }), 0.25, "0.25"},
                    {"eEdgeGoodFrac", "65", G<T>([](T& t) { return t.EdgeGoodFrac; }), 0.65, "65"},
                    {"eEdgeThres", "40", G<T>([](T& t) { return t.EdgeThres; }), 40, "40"},
                });
  EXPECT_EQ(Pages(), QStringList({"Setup", "Advanced", "Visualisation"}));
  EXPECT_EQ(Find<QGroupBox>("gbWaferCenter")->title(), "Wafer center (pixel coordinates)");
  EXPECT_EQ(Find<QGroupBox>("gbEdgeSearch")->title(), "Search for wafer edge");
  EXPECT_EQ(frame->findChild<QWidget*>("Baseline"), nullptr);  // no base line tool
  // The same edit took 5 in the table. 2.5 must be refused by ValidateControls, before anything is
  // written to the tool.
  Type("eEdgeTraceWid", "2.5");
  EXPECT_THROW(frame->ValidateControls(), std::runtime_error);
}

TEST_F(WaferToolsConfigTest, WaferEdgeFaultsRoundTrip) {
  using T = TWaferEdgeFaultsTool;
  auto* t = Add<T>("TWaferEdgeFaultsTool", "Edge");
  // The edits count from 1 and the arrays from 0, so eWid1 reaches FaultWid[0] and eLen4 reaches
  // FaultLen[3]. A width may be negative because its sign carries a meaning, which the tooltip
  // checked below explains. eGoodFraction is a percentage, 55 for 0.55, and eRisk is scaled by
  // 1e-6.
  RoundTrip(*t, {
                    {"eTraceStart", "-4", G<T>([](T& t) { return t.TraceStart; }), -4, "-4"},
                    {"eTraceStop", "6", G<T>([](T& t) { return t.TraceStop; }), 6, "6"},
                    {"eTraceStep", "0.2", G<T>([](T& t) { return t.TraceStep; }), 0.2, "0.2"},
                    {"eWidth", "2", G<T>([](T& t) { return t.TraceWidth; }), 2, "2"},
                    {"eWid1", "-0.0125", G<T>([](T& t) { return t.FaultWid[0]; }), -0.0125, "-0.0125"},
                    {"eLen1", "1.5", G<T>([](T& t) { return t.FaultLen[0]; }), 1.5, "1.5"},
                    {"eWid2", "0.5", G<T>([](T& t) { return t.FaultWid[1]; }), 0.5, "0.5"},
                    {"eLen3", "2.75", G<T>([](T& t) { return t.FaultLen[2]; }), 2.75, "2.75"},
                    {"eWid4", "3.5", G<T>([](T& t) { return t.FaultWid[3]; }), 3.5, "3.5"},
                    {"eLen4", "4.25", G<T>([](T& t) { return t.FaultLen[3]; }), 4.25, "4.25"},
                    {"eCombStep", "0.3", G<T>([](T& t) { return t.CombStep; }), 0.3, "0.3"},
                    {"eCornerDist", "7", G<T>([](T& t) { return t.CornerDist; }), 7, "7"},
                    {"eSmoothBase", "3", G<T>([](T& t) { return t.SmoothBase; }), 3, "3"},
                    {"eSmoothCount", "2", G<T>([](T& t) { return t.SmoothCount; }), 2, "2"},
                    {"eDifferentiation", "2", G<T>([](T& t) { return t.Differentiation; }), 2, "2"},
                    {"eFitTolerance", "0.75", G<T>([](T& t) { return t.FitTolerance; }), 0.75, "0.75"},
                    {"eGoodFraction", "55", G<T>([](T& t) { return t.GoodFraction; }), 0.55, "55"},
                    {"eRisk", "2.5", G<T>([](T& t) { return t.Risk; }), 2.5e-6, "2.5"},
                    {"eThreshold", "12", G<T>([](T& t) { return t.Threshold; }), 12, "12"},
                    {"eMaxEdges", "3", G<T>([](T& t) { return t.MaxEdges; }), 3, "3"},
                    {"eRotation", "90", G<T>([](T& t) { return t.Rotation; }), 90, "90"},
                });
  EXPECT_EQ(Find<QLineEdit>("eWid3")->toolTip(), "Negative number indicates cut, positive indicates rests of glue");
  EXPECT_EQ(Find<QGroupBox>("gbFaultTolerance2")->title(), "Fault tolerance-2");
  // The order of the entries matters, because the index is what gets stored: "Threshold" stands
  // second and is written as Mode 1.
  EXPECT_EQ(Items("cbMode"), (QStringList{"Top", "Threshold"}));
  ASSERT_TRUE(Choose("cbMode", "Threshold"));
  Apply();
  EXPECT_EQ(t->Mode, 1);
  Reopen();
  EXPECT_EQ(Text("cbMode"), "Threshold");
}

TEST_F(WaferToolsConfigTest, WaferSawMarkRoundTrip) {
  using T = TWaferSawMarkTool;
  auto* t = Add<T>("TWaferSawMarkTool", "Saw");
  // Control and field names differ in places: eCurveGain and eCurvePos reach the
  // SurfaceProfileOverlay settings, and eHeight and eDist the lamp's. eSegGoodness is stored as
  // typed, 65 for "65", unlike the percentages of the other tools that are stored as fractions.
  RoundTrip(*t, {
                    {"eLineGroups", "5", G<T>([](T& t) { return t.LineGroups; }), 5, "5"},
                    {"eGroupLines", "3", G<T>([](T& t) { return t.GroupLines; }), 3, "3"},
                    {"eLineGroupStep", "9.5", G<T>([](T& t) { return t.LineGroupStep; }), 9.5, "9.5"},
                    {"eLineStep", "1.25", G<T>([](T& t) { return t.LineStep; }), 1.25, "1.25"},
                    {"eHeight", "120", G<T>([](T& t) { return t.LampHeight; }), 120, "120"},
                    {"eDist", "210", G<T>([](T& t) { return t.LampDist; }), 210, "210"},
                    {"eLineX1", "101", G<T>([](T& t) { return t.FirstLineX1; }), 101, "101"},
                    {"eLineY1", "102", G<T>([](T& t) { return t.FirstLineY1; }), 102, "102"},
                    {"eLineX2", "103", G<T>([](T& t) { return t.FirstLineX2; }), 103, "103"},
                    {"eLineY2", "904", G<T>([](T& t) { return t.FirstLineY2; }), 904, "904"},
                    {"eCenterX", "500", G<T>([](T& t) { return t.ConfCenter.x; }), 500, "500"},
                    {"eCenterY", "600", G<T>([](T& t) { return t.ConfCenter.y; }), 600, "600"},
                    {"eThreshold", "11", G<T>([](T& t) { return t.Threshold; }), 11, "11"},
                    {"eMinValid", "5", G<T>([](T& t) { return t.MinValidLines; }), 5, "5"},
                    {"eJumpWidth1", "0.8", G<T>([](T& t) { return t.JumpWidth[0]; }), 0.8, "0.8"},
                    {"eJumpWidth2", "1.5", G<T>([](T& t) { return t.JumpWidth[1]; }), 1.5, "1.5"},
                    {"eJumpWidth3", "2", G<T>([](T& t) { return t.JumpWidth[2]; }), 2, "2"},
                    {"eIgnoreMargin", "0.6", G<T>([](T& t) { return t.IgnoreMargin; }), 0.6, "0.6"},
                    {"eEdgeMargin", "4", G<T>([](T& t) { return t.EdgeMargin; }), 4, "4"},
                    {"eShadeWidMin", "1.5", G<T>([](T& t) { return t.ShadeWidMin; }), 1.5, "1.5"},
                    {"eShadeWidMax", "6", G<T>([](T& t) { return t.ShadeWidMax; }), 6, "6"},
                    {"eShadeAssym", "90", G<T>([](T& t) { return t.ShadeAssym; }), 90, "90"},
                    {"eAngleMax", "0.7", G<T>([](T& t) { return t.AngleMax; }), 0.7, "0.7"},
                    {"eSegGoodness", "65", G<T>([](T& t) { return t.SegGoodness; }), 65, "65"},
                    {"eCurveGain", "50", G<T>([](T& t) { return t.SurfaceProfileOverlayGain; }), 50, "50"},
                    {"eCurvePos", "80", G<T>([](T& t) { return t.SurfaceProfileOverlayPosition; }), 80, "80"},
                    {"eJumpCountThreshold", "20", G<T>([](T& t) { return t.JumpCountThreshold; }), 20, "20"},
                    {"eFilter", "2", G<T>([](T& t) { return t.Filter; }), 2, "2"},
                    {"eNotchFactor", "0.9", G<T>([](T& t) { return t.NotchFactor; }), 0.9, "0.9"},
                });
  EXPECT_EQ(Find<QGroupBox>("gbFirstWire")->title(), "First wire end points (pixel coordinats)");
  // the notch filter and its direction: none of the first two checked is "both"
  EXPECT_TRUE(Find<QRadioButton>("rbBoth")->isChecked());
  Click<QCheckBox>("cbNotchFilter");
  Click<QRadioButton>("rbBackwards");
  Apply();
  EXPECT_EQ(t->NotchFilter, 1);
  // The direction is stored as a number: rbForwards gives 0, rbBackwards gives 1 and neither of
  // them gives 2.
  EXPECT_EQ(t->NotchType, 1);
  Reopen();
  EXPECT_TRUE(Find<QCheckBox>("cbNotchFilter")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbBackwards")->isChecked());
  Click<QRadioButton>("rbForwards");
  Apply();
  EXPECT_EQ(t->NotchType, 0);
  // Qt does not let a checked button of an exclusive group be unchecked on its own. Exclusivity is
  // therefore turned off first, which allows a state with neither direction checked, to be stored
  // as 2.
  Find<QRadioButton>("rbForwards")->setAutoExclusive(false);
  Find<QRadioButton>("rbForwards")->setChecked(false);
  Apply();
  EXPECT_EQ(t->NotchType, 2);
}

// The size result: the tools before the edited one (nearest first), the owner of the chosen
// result selected; another tool offers its first result; without a choice the tool names its
// own first result.
TEST_F(WaferToolsConfigTest, WaferSawMarkSizePicker) {
  // Both tools are of one class and so have results of the same names. Only the owner tells them
  // apart, which makes the item comparisons below depend on the right tool being linked.
  auto* a = Add<TFindWaferTool>("TFindWaferTool", "A");
  auto* b = Add<TFindWaferTool>("TFindWaferTool", "B");
  auto* t = Add<TWaferSawMarkTool>("TWaferSawMarkTool", "Saw");
  // The tool starts on its own size result; nothing has been linked yet when the frame opens.
  ASSERT_TRUE(t->OwnSizeItem());
  OpenFrame(*t);
  EXPECT_EQ(Items("cbSizeTool"), (QStringList{"B", "A"}));
  EXPECT_EQ(Text("cbSizeTool"), "B");
  EXPECT_EQ(Text("cbSizeParam"), "Nominal size");
  ASSERT_TRUE(Choose("cbSizeParam", "Size deviation"));
  Apply();
  // The combo shows the display name "Size deviation", while the result is looked up as
  // "SizeDeviation". Comparing the item itself confirms that the link goes to B and not to the
  // equal result of A.
  EXPECT_EQ(t->SizeItem, b->Results().FindItem("SizeDeviation"));
  Reopen();
  EXPECT_EQ(Text("cbSizeTool"), "B");
  EXPECT_EQ(Text("cbSizeParam"), "Size deviation");
  // another tool: its first result is offered
  ASSERT_TRUE(Choose("cbSizeTool", "A"));
  // The earlier choice of "Size deviation" is not carried over, although A has that result too.
  EXPECT_EQ(Text("cbSizeParam"), "Nominal size");
  Apply();
  EXPECT_EQ(t->SizeItem, a->Results().FindItem("NominalSize"));
  // a result combo left empty falls back to the tool's own first result
  Find<QComboBox>("cbSizeParam")->setCurrentIndex(-1);
  // cbSizeTool still names A here, but with no result selected Apply must drop the link to A
  // instead of keeping the old one.
  Apply();
  EXPECT_TRUE(t->OwnSizeItem());
}

TEST_F(WaferToolsConfigTest, WaferSurfaceFaultsRoundTripReloadsCalibration) {
  using T = TWaferSurfaceFaultsTool;
  auto* t = Add<T>("TWaferSurfaceFaultsTool", "Surface");
  // Drops whatever was reported while the tool was being added, so the errors checked later come
  // from the round trip.
  errors.clear();
  // eGoodFraction and eRisk are scaled here as well: "45" is stored as 0.45 and "1.5" as 1.5e-6.
  RoundTrip(*t, {
                    {"eFaultWid1", "0.0125", G<T>([](T& t) { return t.FaultWid1; }), 0.0125, "0.0125"},
                    {"eFaultLen1", "1.5", G<T>([](T& t) { return t.FaultLen1; }), 1.5, "1.5"},
                    {"eFaultWid2", "2.5", G<T>([](T& t) { return t.FaultWid2; }), 2.5, "2.5"},
                    {"eFaultLen2", "3", G<T>([](T& t) { return t.FaultLen2; }), 3, "3"},
                    {"eAreaMax", "40", G<T>([](T& t) { return t.AreaMax; }), 40, "40"},
                    {"eFitTolerance", "0.3", G<T>([](T& t) { return t.FitTolerance; }), 0.3, "0.3"},
                    {"eGoodFraction", "45", G<T>([](T& t) { return t.GoodFraction; }), 0.45, "45"},
                    {"eRisk", "1.5", G<T>([](T& t) { return t.Risk; }), 1.5e-6, "1.5"},
                    {"eInside", "12", G<T>([](T& t) { return t.Inside; }), 12, "12"},
                    {"eCornerDist", "6", G<T>([](T& t) { return t.CornerDist; }), 6, "6"},
                    {"eOutside", "3", G<T>([](T& t) { return t.Outside; }), 3, "3"},
                    {"eThreshold", "90", G<T>([](T& t) { return t.Threshold; }), 90, "90"},
                    {"eRotation", "180", G<T>([](T& t) { return t.Rotation; }), 180, "180"},
                });
  EXPECT_EQ(Find<QGroupBox>("gbFaultTolerance")->title(), "Fault-tolerance");
  // every write-back loads the file again: missing, then present
  EXPECT_EQ(Text("eFilename"), "RadCal.arr");
  // The temporary folder holds no RadCal.arr, so the Apply inside RoundTrip must have reported an
  // error and left the tool without a calibration.
  EXPECT_FALSE(errors.empty());
  // Comparing only the end of the message leaves open what is put in front of it.
  EXPECT_TRUE(errors.back().ends_with("Missing radiometric calibration file")) << errors.back();
  EXPECT_EQ(t->Calibration(), nullptr);
  // This array exists only to produce a calibration file. It is freed right after saving, because
  // the tool loads its own copy from disk.
  void* m = kravik::_newMatrAlign(GlobalArrState, kravik::t::Float, 4, 4, 0);
  ASSERT_TRUE(SaveArr(GlobalArrState, m, dir / "Cal2.arr"));
  kravik::_delArr(GlobalArrState, m);
  Type("eFilename", "Cal2.arr");
  // Cleared again so that the later check for no errors covers this Apply alone.
  errors.clear();
  Apply();
  EXPECT_EQ(t->RadiometricCalibration, "Cal2.arr");
  EXPECT_NE(t->Calibration(), nullptr);
  EXPECT_TRUE(errors.empty());
  // A calibration loaded earlier must not survive a failed load: Calibration() goes from non-null
  // back to null, and the error ends like the one for a missing file.
  Type("eFilename", "../Cal2.arr");  // outside the configuration's folder
  Apply();
  EXPECT_EQ(t->Calibration(), nullptr);
  ASSERT_FALSE(errors.empty());
  EXPECT_TRUE(errors.back().ends_with("Missing radiometric calibration file")) << errors.back();
}

TEST_F(WaferToolsConfigTest, WaferSeparatorHasSetupOnly) {
  using T = TWaferSeparatorTool;
  // The wafer tool is added first because the separator can choose only an earlier tool as its
  // reference.
  auto* f = Add<TFindWaferTool>("TFindWaferTool", "Wafer");
  auto* t = Add<T>("TWaferSeparatorTool", "Sep");
  RoundTrip(*t, {
                    {"eRotation", "90", G<T>([](T& t) { return t.Rotation; }), 90, "90"},
                    {"eThreshold", "60", G<T>([](T& t) { return t.Threshold; }), 60, "60"},
                    {"eHoleROIsize", "12.5", G<T>([](T& t) { return t.HoleROIsize; }), 12.5, "12.5"},
                });
  EXPECT_EQ(Pages(), QStringList({"Setup", "Visualisation"}));
  ASSERT_TRUE(Choose("cbReference", "Wafer"));
  Apply();
  EXPECT_EQ(t->Reference(), f);
  Reopen();
  EXPECT_EQ(Text("cbReference"), "Wafer");
}

// ---- wafer profile and thickness ----

TEST_F(WaferToolsConfigTest, WaferProfileRoundTrip) {
  using T = TWaferProfile;
  auto* t = Add<T>("TWaferProfile", "Profile");
  // The frame is opened here and not by RoundTrip, because check boxes, radio buttons and list
  // texts fit no table row. They are set first, and RoundTrip, called with false, adds its rows to
  // the same frame and applies everything at once.
  OpenFrame(*t);
  EXPECT_EQ(Pages(), QStringList({"Setup", "Offset calib", "Gain calib", "Visualisation"}));
  // linkable settings have their result pickers; the gain table's edits have none
  EXPECT_NE(Find<QPushButton>("bSawmark"), nullptr);
  EXPECT_NE(Find<QPushButton>("bPointAX"), nullptr);
  EXPECT_EQ(frame->findChild<QPushButton*>("bNHeights"), nullptr);
  Type("eSawmark", "(1,2,3,)");
  Click<QCheckBox>("cbFlipWaf");
  // This choice opens eBase, and cbMedian below opens eMedianL; both edits are typed into later by
  // the table and would be disabled otherwise.
  Click<QRadioButton>("rbUseBase");
  Click<QCheckBox>("cbMedian");  // on
  Click<QCheckBox>("cbFlipGain");
  Click<QCheckBox>("cbQuadratic");  // off
  // The inputs of the gain table have to agree with each other: two heights in eHeights, two
  // positions in ePixPos, and two lines of two numbers in mCorrData. With eMaxPix at 10, position
  // 9 is the last one.
  Type("eNHeights", "2");
  Type("eNomHeight", "0");
  Type("eMaxPix", "10");
  Type("eNPos", "2");
  Type("eHeights", "[0,1]");
  Type("ePixPos", "[0,9]");
  // The memo is filled by key events, so it is given the focus first. The Return key must end up
  // as a single "\n" between the two lines of CorrData.
  Find<QPlainTextEdit>("mCorrData")->setFocus();
  QTest::keyClicks(Find<QPlainTextEdit>("mCorrData"), "0 0");
  QTest::keyClick(Find<QPlainTextEdit>("mCorrData"), Qt::Key_Return);
  QTest::keyClicks(Find<QPlainTextEdit>("mCorrData"), "2 2");
  RoundTrip(*t, {
                    {"ePointAX", "280", G<T>([](T& t) { return t.PointA->X->Constant; }), 280, "280"},
                    {"ePointAY", "10", G<T>([](T& t) { return t.PointA->Y->Constant; }), 10, "10"},
                    {"eDistanceA", "2", G<T>([](T& t) { return t.DistanceA->Constant; }), 2, "2"},
                    {"ePointBX", "250", G<T>([](T& t) { return t.PointB->X->Constant; }), 250, "250"},
                    {"ePointBY", "50", G<T>([](T& t) { return t.PointB->Y->Constant; }), 50, "50"},
                    {"eDistanceB", "3", G<T>([](T& t) { return t.DistanceB->Constant; }), 3, "3"},
                    {"eMidX", "260", G<T>([](T& t) { return t.MidX->Constant; }), 260, "260"},
                    {"eHCam", "120", G<T>([](T& t) { return t.HCam->Constant; }), 120, "120"},
                    {"eXLamp", "90", G<T>([](T& t) { return t.XLamp->Constant; }), 90, "90"},
                    {"eYLamp", "70", G<T>([](T& t) { return t.YLamp->Constant; }), 70, "70"},
                    {"eBase", "0.25", G<T>([](T& t) { return t.Base->Constant; }), 0.25, "0.25"},
                    {"eLPL", "5", G<T>([](T& t) { return t.LPL->Constant; }), 5, "5"},
                    {"eLPC", "7", G<T>([](T& t) { return t.LPC->Constant; }), 7, "7"},
                    {"eMedianL", "9", G<T>([](T& t) { return t.MedianL->Constant; }), 9, "9"},
                },
            false);
  EXPECT_EQ(t->Sawmark->Constant, "(1,2,3,)");
  EXPECT_TRUE(t->FlipWaf->Constant);
  EXPECT_EQ(t->BaseSelect->Constant, 1);
  // cbLP has not been clicked so far: it is on by default, and the click at the end of the test
  // switches it off.
  EXPECT_TRUE(t->LP->Constant);
  EXPECT_TRUE(t->Median->Constant);
  EXPECT_TRUE(t->FlipGain->Constant);
  EXPECT_FALSE(t->Quadratic->Constant);
  EXPECT_EQ(t->NHeights->Constant, 2);
  EXPECT_EQ(t->MaxPix->Constant, 10);
  EXPECT_EQ(t->PixPos->Constant, "[0,9]");
  EXPECT_EQ(t->CorrData->Constant, "0 0\n2 2");
  // the write-back rebuilt the gain table: the linear model's a and b for every position
  ASSERT_TRUE(t->HasGainTable());
  // Position 9 is the end of the table for 10 pixels. An entry has three elements even though
  // cbQuadratic was switched off.
  EXPECT_EQ(t->GainEntry(9).size(), 3u);
  EXPECT_EQ(Text("eSawmark"), "(1,2,3,)");
  EXPECT_TRUE(Find<QRadioButton>("rbUseBase")->isChecked());
  EXPECT_EQ(Find<QPlainTextEdit>("mCorrData")->toPlainText(), "0 0\n2 2");
  Click<QCheckBox>("cbLP");
  Apply();
  EXPECT_FALSE(t->LP->Constant);
}

// "Lowpass" enables its length and count, "Median" its length, "Use base" the base; "Run
// calibration" writes the typed controls back first and shows what the calibration stored.
TEST_F(WaferToolsConfigTest, WaferProfileEnablingAndCalibration) {
  auto* t = Add<TWaferProfile>("TWaferProfile", "Profile");
  OpenFrame(*t);
  auto enabled = [this](const char* name) { return Find<QLineEdit>(name)->isEnabled(); };
  // A new frame starts with rbSetBase chosen, the lowpass on and the median off. The three clicks
  // that follow reverse each of these, so every rule is seen in both states.
  EXPECT_FALSE(enabled("eBase"));
  EXPECT_FALSE(Find<QPushButton>("bBase")->isEnabled());
  EXPECT_TRUE(enabled("eLPL") && enabled("eLPC"));
  EXPECT_FALSE(enabled("eMedianL"));
  Click<QRadioButton>("rbUseBase");
  Click<QCheckBox>("cbLP");
  Click<QCheckBox>("cbMedian");
  EXPECT_TRUE(enabled("eBase"));
  EXPECT_FALSE(enabled("eLPL") || enabled("eLPC"));
  EXPECT_TRUE(enabled("eMedianL"));
  // Only the base choice and the median are put back; the lowpass stays off for the calibration.
  Click<QRadioButton>("rbSetBase");
  Click<QCheckBox>("cbMedian");
  Type("eSawmark", "(1,-2,4,0,3,)");
  Type("ePointAX", "280");
  Type("ePointAY", "10");
  Type("eDistanceA", "2");
  Type("ePointBX", "250");
  Type("ePointBY", "50");
  Type("eDistanceB", "3");
  Click("bRunCalibration");
  EXPECT_EQ(t->TrendText->Constant, "(1,-2,4,0,3,)");
  // Each of the five numbers in the list counts, including the 0 and the negative one, and the
  // trailing comma adds no sixth entry.
  EXPECT_EQ(t->Trend().size(), 5u);
  // Base and skew are only required to have moved away from 0; their exact values are not fixed by
  // this test.
  EXPECT_NE(t->Base->Constant, 0);
  EXPECT_NE(t->Skew->Constant, 0);
  // The expected text is formed from the stored base with FloatText and 3 as its second argument,
  // so the check follows the calibration's result and does not repeat a number.
  EXPECT_EQ(Text("eBase"), FloatText(t->Base->Constant, 3));
}

TEST_F(WaferToolsConfigTest, WaferProfileCalibrationWithAnEditWithoutANumberShowsTheConversionError) {
  auto* t = Add<TWaferProfile>("TWaferProfile", "Profile");
  OpenFrame(*t);
  // While this object lives, the message is recorded instead of waiting for a user, so the click
  // below returns and the text can be read.
  TScopedPrompt prompt;
  // Remembered before the click, as an unchanged base is the sign that nothing was calculated.
  const float base = t->Base->Constant;
  ShowPage("ePointAX");
  Type("ePointAX", "abc");
  Click("bRunCalibration");
  ASSERT_EQ(prompt->Messages().size(), 1);
  EXPECT_TRUE(prompt->LastMessage().contains("abc")) << prompt->LastMessage().toStdString();
  EXPECT_EQ(t->Base->Constant, base);  // the calibration did not run
  // The rejected text stays in the edit, where the user can correct it; the frame is not refilled
  // from the tool after the error.
  EXPECT_EQ(Text("ePointAX"), "abc");
}

// In the configuration dialog at its opening size, both columns of the Setup page are mostly
// filled, and the gain page's memo shows five lines without covering the check boxes below.
TEST_F(WaferToolsConfigTest, WaferProfilePagesAreFilled) {
  auto* t = Add<TWaferProfile>("TWaferProfile", "Profile");
  // The frame is tested inside its real dialog because the sizes checked here depend on the room
  // the dialog gives it when it opens.
  TCheckerToolConfigDlg dlg(nullptr, *t);
  dlg.show();
  // Qt does pending layout work through posted LayoutRequest events. Sending them now brings the
  // geometry up to date without running an event loop.
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  TCustomCheckerToolConfig* f = dlg.Frame();
  // Brings a page to the front and lays it out before returning it. Changing the page can post new
  // layout requests, so they are sent again here; measuring without this could read outdated
  // sizes.
  auto show = [&](const char* page) {
    QWidget* w = f->findChild<QWidget*>(page);
    f->PageControl()->setCurrentWidget(w);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return w;
  };
  QWidget* setup = show("tsSetup");
  ASSERT_TRUE(setup);
  // Gives the lower edge of a group in the page's coordinates. mapTo is needed because a group may
  // sit in nested containers, where its own y is relative to another parent.
  auto bottom = [&](const char* group) {
    const QWidget* g = setup->findChild<QWidget*>(group);
    return g->mapTo(setup, QPoint(0, g->height())).y();
  };
  const int h = setup->height();
  // the groups stand in two columns: the lowest group of each column
  int columns[2] = {0, 0};
  const int split = setup->width() / 2;
  // A group counts for the column that holds its horizontal centre. On a page 800 wide the split
  // is at 400, so a group reaching from 410 to 790 has its centre at 600 and goes to the right.
  // Each column keeps the largest lower edge found.
  for (const char* g : {"gbCoordinateSystem", "gbParameters", "gbInputData"}) {
    const QWidget* w = setup->findChild<QWidget*>(g);
    int& c = columns[w->mapTo(setup, QPoint(w->width() / 2, 0)).x() < split ? 0 : 1];
    c = std::max(c, bottom(g));
  }
  // A column without a group stays at 0 and fails as well. On a page 500 high, both columns must
  // reach down to at least 300.
  EXPECT_GE(columns[0], 0.6 * h) << columns[0] << " of " << h;
  EXPECT_GE(columns[1], 0.6 * h) << columns[1] << " of " << h;
  QWidget* gain = show("tsGainCalib");
  auto* memo = gain->findChild<QPlainTextEdit*>("mCorrData");
  auto* below = gain->findChild<QCheckBox*>("cbFlipGain");
  // Five lines are measured in the memo's own font, so the check does not depend on a fixed pixel
  // height.
  EXPECT_GE(memo->height(), 5 * memo->fontMetrics().lineSpacing());
  // Both positions are mapped to the page before they are compared, as the two controls need not
  // share a parent.
  EXPECT_LE(memo->mapTo(gain, QPoint(0, memo->height())).y(), below->mapTo(gain, QPoint(0, 0)).y());
}

// The thickness frame's right column puts its groups' fields at one x.
TEST_F(WaferToolsConfigTest, WaferThicknessColumnPutsItsFieldsAtOneX) {
  auto* t = Add<TWaferThickness>("TWaferThickness", "Thick");
  OpenFrame(*t);
  test::ExpectFieldsStartAtOneX(frame.get(), {"eLPL", "eMedianL", "eBaseHeight", "eFactor"});
}

TEST_F(WaferToolsConfigTest, WaferThicknessRoundTripLinksAndEnabling) {
  using T = TWaferThickness;
  // The profile tool is added first, so that its result exists and stands before the thickness
  // tool that links to it.
  auto* p = Add<TWaferProfile>("TWaferProfile", "P");
  auto* t = Add<T>("TWaferThickness", "Thick");
  OpenFrame(*t);
  EXPECT_EQ(frame->findChild<QComboBox*>("cbReference"), nullptr);  // no reference choice
  // Every edit gets its own number, for example "((2,0),)" in eProfile2, so two edits swapped on
  // the way to the tool would be noticed.
  for (int i = 1; i <= 6; ++i) Type(("eProfile" + std::to_string(i)).c_str(), QString("((%1,0),)").arg(i));
  // This replaces the text the loop typed into the first edit, which is why the later check of the
  // constants starts at 2.
  Type("eProfile1", "P.Profile");  // a result's display name links the setting
  // The median has to be on before the table is typed, because eMedianL is disabled without it.
  Click<QCheckBox>("cbMedian");
  RoundTrip(*t, {
                    {"eLPL", "5", G<T>([](T& t) { return t.LPL->Constant; }), 5, "5"},
                    {"eLPC", "6", G<T>([](T& t) { return t.LPC->Constant; }), 6, "6"},
                    {"eMedianL", "11", G<T>([](T& t) { return t.MedianL->Constant; }), 11, "11"},
                    {"eBaseHeight", "3.5", G<T>([](T& t) { return t.BaseHeight->Constant; }), 3.5, "3.5"},
                    {"eFactor", "4", G<T>([](T& t) { return t.Factor->Constant; }), 4, "4"},
                },
            false);
  // The first profile is checked through its link and not its constant: it must point at the very
  // result item of P.
  EXPECT_EQ(t->Profile[0]->LinkedItem(), p->Results().FindItem("Profile"));
  for (int i = 2; i <= 6; ++i) EXPECT_EQ(t->Profile[i - 1]->Constant, QString("((%1,0),)").arg(i).toStdString());
  EXPECT_TRUE(t->Median->Constant);
  EXPECT_EQ(Text("eProfile1"), "P.Profile");
  Click<QCheckBox>("cbLP");
  Click<QCheckBox>("cbDecimate");
  Apply();
  // One click each was enough to reach false, as the lowpass and the decimation are on by default.
  EXPECT_FALSE(t->LP->Constant);
  EXPECT_FALSE(t->Decimate->Constant);
  // each check box enables its label, edit and result picker
  struct TCase {
    const char* Box;
    std::vector<std::string> Edits;
  };
  // The names are stems again: "LPL" stands for the edit eLPL, the picker bLPL and the label lLPL.
  // cbLP controls two such sets, the other boxes one.
  for (const TCase& c : {TCase{"cbLP", {"LPL", "LPC"}}, TCase{"cbMedian", {"MedianL"}}, TCase{"cbDecimate", {"Factor"}}}) {
    SCOPED_TRACE(c.Box);
    for (int pass = 0; pass < 2; ++pass) {
      // Reading the state from the box makes the loop independent of what the clicks above left
      // behind; the second pass then checks the opposite state.
      const bool on = Find<QCheckBox>(c.Box)->isChecked();
      for (const std::string& e : c.Edits) {
        EXPECT_EQ(Find<QLineEdit>(("e" + e).c_str())->isEnabled(), on) << e;
        EXPECT_EQ(Find<QPushButton>(("b" + e).c_str())->isEnabled(), on) << e;
        EXPECT_EQ(Find<QLabel>(("l" + e).c_str())->isEnabled(), on) << e;
      }
      Click<QCheckBox>(c.Box);
    }
  }
}

}  // namespace
}  // namespace zyl
