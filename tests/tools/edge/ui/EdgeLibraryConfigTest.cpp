/*
 * Tests the settings frames of four edge tools that share one set of base line controls. A round
 * trip opens a tool's frame, types the common numbers with TypeBaseLine and the tool's own
 * settings after them, applies, checks the tool with ExpectBaseLine and reopens the frame to read
 * the widgets again. TypeBaseLine and ExpectBaseLine hold the same numbers twice, so a change in
 * one needs the same change in the other. The remaining tests cover the base line's copy and
 * paste, the overlay page, the alignment of the fields and the error for text that is no number.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tests/support/ToolChecks.h"
#include "tools/edge/EdgeFinderTool.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/LineEdgeCaliperTool.h"
#include "tools/edge/LineEdgeFaultsTool.h"
#include "tools/edge/LineEdgeFinderTool.h"
#include "tools/edge/ui/EdgeFamilyConfig.h"

namespace zyl {
namespace {

class EdgeLibraryConfigTest : public ::testing::Test, public test::TFrameTester<TEdgeFamilyConfig> {
 protected:
  void SetUp() override { ASSERT_TRUE(RegisterEdgeTools()); }
  // Appends a tool of class cls to the list and opens its frame. The count before the insertion
  // serves as index and as name, so the first tool is "T0" at index 0. Returns null after a
  // recorded failure if the tool is not a T; the check is an EXPECT because GoogleTest's ASSERT
  // macros need a void function, so callers assert on the result.
  template <class T>
  T* Open(const char* cls) {
    auto* t = dynamic_cast<T*>(list.AddTool(list.Count(), cls, std::string("T") + std::to_string(list.Count())));
    EXPECT_TRUE(t);
    if (t) OpenFrame(*t);
    return t;
  }
  // The common base line controls: typed, applied, then shown again by a new frame.
  void TypeBaseLine() {
    // Typed with a decimal comma, expected as -7.5.
    Type("eTraceStart", "-7,5");
    Type("eTraceStop", "12");
    Type("eTraceStep", "0.5");
    Type("eWidth", "3");
    Type("eTraceLineCount", "15");
    Type("eX", "40");
    Type("eY", "55.5");
    Type("eLength", "80");
    Type("eAngle", "90");
    Type("eThreshold", "22");
    Type("eSmoothBase", "3");
    Type("eSmoothCount", "2");
    Type("eDifferentiation", "2");
  }
  void ExpectBaseLine(const TBaseLineTool& t) {
    EXPECT_FLOAT_EQ(t.TraceStart, -7.5f);
    EXPECT_FLOAT_EQ(t.TraceStop, 12);
    EXPECT_FLOAT_EQ(t.TraceStep, 0.5f);
    EXPECT_EQ(t.TraceWidth, 3);
    EXPECT_EQ(t.TraceLineCount, 15);
    EXPECT_FLOAT_EQ(t.Threshold, 22);
    EXPECT_EQ(t.SmoothBase, 3);
    EXPECT_EQ(t.SmoothCount, 2);
    EXPECT_EQ(t.Differentiation, 2);
    // the centre is shown: the start lies half the line before it
    EXPECT_TRUE(test::NearXY(t.Baseline.p, XYf{40, 15.5f}, 1e-3));
    // Length 80 at 90 degrees is the vector (80 cos 90, 80 sin 90) = (0, 80). Half of it taken
    // from the typed centre (40, 55.5) gives the start (40, 15.5) checked above. The tolerance
    // absorbs the rounding of sine and cosine.
    EXPECT_TRUE(test::NearXY(t.Baseline.d, XYf{0, 80}, 1e-3));
    // The two checks above hold only in this mode; with the flag off, eX and eY mean the start of
    // the line.
    EXPECT_TRUE(t.BaselineCenter);
  }
  TChecker list;
};

TEST_F(EdgeLibraryConfigTest, EdgeFinderRoundTrip) {
  auto* t = Open<TEdgeFinderTool>("TEdgeFinderTool");
  ASSERT_TRUE(t);
  // The order of the items is part of the contract, as the tool stores the index: "Threshold"
  // stands at 1, which is the Mode expected below.
  EXPECT_EQ(Items("cbMode"), (QStringList{"Peak", "Threshold"}));
  EXPECT_EQ(Find<QComboBox>("cbReference")->toolTip(), "reference for baseline");
  TypeBaseLine();
  ASSERT_TRUE(Choose("cbMode", "Threshold"));
  Type("eSeparation", "4.5");
  Type("eCoverage", "60");
  Apply();
  ExpectBaseLine(*t);
  EXPECT_EQ(t->Mode, 1);
  EXPECT_FLOAT_EQ(t->Separation, 4.5f);
  // The edit shows a percentage and the tool keeps a fraction: 60 becomes 0.6, and the reopened
  // frame shows 60 again.
  EXPECT_FLOAT_EQ(t->Coverage, 0.6f);
  Reopen();
  EXPECT_EQ(Text("eCoverage"), "60");
  EXPECT_EQ(Text("eX"), "40");
  EXPECT_EQ(Text("cbMode"), "Threshold");
  Type("eSeparation", "far");
  EXPECT_THROW(frame->ValidateControls(), std::runtime_error);
}

TEST_F(EdgeLibraryConfigTest, LineEdgeFinderRoundTrip) {
  auto* t = Open<TLineEdgeFinderTool>("TLineEdgeFinderTool");
  ASSERT_TRUE(t);
  EXPECT_EQ(Items("cbPolarity"), (QStringList{"Dark to light", "Light to dark"}));
  EXPECT_EQ(Items("cbMode"), (QStringList{"Top", "Threshold"}));
  EXPECT_TRUE(Find<QRadioButton>("rbPix")->isChecked());
  EXPECT_EQ(Text("eRisk"), "10");  // 1e-5 in parts per million
  TypeBaseLine();
  ASSERT_TRUE(Choose("cbPolarity", "Light to dark"));
  ASSERT_TRUE(Choose("cbMode", "Threshold"));
  Type("eFitTolerance", "1.25");
  Click<QRadioButton>("rbRef");
  Type("eGoodPoints", "12");
  Type("eRisk", "0.5");
  Apply();
  ExpectBaseLine(*t);
  EXPECT_FALSE(t->DarkToLight);
  EXPECT_EQ(t->Mode, 1);
  EXPECT_FLOAT_EQ(t->FitTolerance, 1.25f);
  EXPECT_FALSE(t->ToleranceInPixels);
  EXPECT_EQ(t->GoodPoints, 12);
  // 0.5 parts per million is 0.5e-6 = 5e-7. The allowed difference has to stay far below that
  // value, or a wrong risk of similar size would pass.
  EXPECT_NEAR(t->Risk, 5e-7, 1e-12);
  Reopen();
  EXPECT_TRUE(Find<QRadioButton>("rbRef")->isChecked());
  EXPECT_EQ(Text("cbPolarity"), "Light to dark");
  EXPECT_EQ(Text("eRisk"), "0.5");
}

TEST_F(EdgeLibraryConfigTest, CaliperRoundTrip) {
  auto* t = Open<TLineEdgeCaliperTool>("TLineEdgeCaliperTool");
  ASSERT_TRUE(t);
  EXPECT_EQ(Find<QGroupBox>("gbSearchLines")->title(), "Search lines");
  // The order differs from the line edge finder's list: here "Dark to light" is the last item, so
  // choosing it stores 2.
  EXPECT_EQ(Items("cbPolarity"), (QStringList{"All transitions", "Light to dark", "Dark to light"}));
  TypeBaseLine();
  ASSERT_TRUE(Choose("cbPolarity", "Dark to light"));
  Type("eGoodPoints", "9");
  Apply();
  ExpectBaseLine(*t);
  EXPECT_EQ(t->Polarity, 2);
  EXPECT_EQ(t->GoodPoints, 9);
  Reopen();
  EXPECT_EQ(Text("cbPolarity"), "Dark to light");
}

TEST_F(EdgeLibraryConfigTest, FaultsRoundTrip) {
  auto* t = Open<TLineEdgeFaultsTool>("TLineEdgeFaultsTool");
  ASSERT_TRUE(t);
  EXPECT_TRUE(Find<QRadioButton>("rbClose")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("cbDoInterpolate")->isChecked());
  TypeBaseLine();
  const char* widths[] = {"0.1234", "-1.5", "2", "3.25"};
  // The controls are numbered from 1, the tool's arrays from 0: k = 0 fills eWid1 and arrives in
  // FaultWid[0]. The lengths run from 5 to 8, so FaultLen[3] is 8, and the clicks at even k switch
  // on cbActive1 and cbActive3, that is ActiveTol[0] and ActiveTol[2].
  for (int k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k + 1);
    Type(("eWid" + n).c_str(), widths[k]);
    Type(("eLen" + n).c_str(), QString::number(k + 5));
    if (k % 2 == 0) Click<QCheckBox>(("cbActive" + n).c_str());
  }
  ASSERT_TRUE(Choose("cbPolarity", "Light to dark"));
  Click<QRadioButton>("rbFirst");
  // The box starts checked, so this click turns interpolation off.
  Click<QCheckBox>("cbDoInterpolate");
  Apply();
  ExpectBaseLine(*t);
  EXPECT_FLOAT_EQ(t->FaultWid[0], 0.1234f);
  EXPECT_FLOAT_EQ(t->FaultWid[1], -1.5f);
  EXPECT_FLOAT_EQ(t->FaultLen[3], 8);
  EXPECT_TRUE(t->ActiveTol[0]);
  EXPECT_FALSE(t->ActiveTol[1]);
  EXPECT_TRUE(t->ActiveTol[2]);
  EXPECT_EQ(t->Polarity, 1);
  EXPECT_TRUE(t->FindFirst);
  EXPECT_FALSE(t->DoInterpolate);
  Reopen();
  EXPECT_EQ(Text("eWid1"), "0.1234");  // four decimals
  EXPECT_TRUE(Find<QRadioButton>("rbFirst")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("cbActive3")->isChecked());
}

// The base line's buttons copy the line as a centred ROI and paste it back; "SET ROI" with the
// frame open goes through the paste; the visualisation page binds the overlay items.
TEST_F(EdgeLibraryConfigTest, BaseLinePasteCopyAndVisualisation) {
  auto* t = Open<TEdgeFinderTool>("TEdgeFinderTool");
  ASSERT_TRUE(t);
  EXPECT_EQ(Find<QPushButton>("bPasteROI")->toolTip(), "Paste ROI from Clipboard");
  Type("eX", "30");
  Type("eY", "40");
  Type("eLength", "20");
  Type("eAngle", "0");
  Click("bCopyROI");
  // The clipboard holds the end points, not the centre: length 20 at angle 0 around (30, 40)
  // reaches 10 to each side, from x 20 to x 40.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "{(20;40)(40;40)}");
  QGuiApplication::clipboard()->setText("{(0;0)(0;50)}");
  Click("bPasteROI");
  // The pasted line runs from (0, 0) to (0, 50), so its centre is (0, 25), its length 50 and its
  // angle 90.
  EXPECT_EQ(Text("eX"), "0");
  EXPECT_EQ(Text("eY"), "25");
  EXPECT_EQ(Text("eLength"), "50");
  EXPECT_EQ(Text("eAngle"), "90");
  // a start-point frame keeps showing the start
  t->BaselineCenter = false;
  // The flag was changed in the tool directly, so a new frame is opened to take it over.
  OpenFrame(*t);
  QGuiApplication::clipboard()->setText("{(0;0)(0;50)}");
  t->ConfigFrameOpen = true;
  // The point in the command is not what the edits show; they take the line from the clipboard.
  ASSERT_TRUE(test::RunCmd(*t, "SET;OBJECT=ROI;VALUE=[(1;2)]"));
  t->ConfigFrameOpen = false;
  EXPECT_EQ(Text("eX"), "0");
  // The same line gave 25 in the centred frame; here the edit shows the start point's 0.
  EXPECT_EQ(Text("eY"), "0");
  EXPECT_EQ(Text("eLength"), "50");
  // show graphics follows the check box
  auto* sel = Find<TOverlayColorSelector>("OverlayColorSelector");
  ASSERT_TRUE(sel);
  sel->SetShowGraphics(false);
  Apply();
  EXPECT_FALSE(t->Visible);
  frame.reset();
  // The callback must go with the frame, otherwise the tool would keep a call into a deleted
  // object.
  EXPECT_FALSE(t->OnPasteRoi);
}

// The base line's "Orientation" fields stand at the x of the fields of the groups below it.
TEST_F(EdgeLibraryConfigTest, BaseLineFieldsStandAtTheXOfTheColumnsOtherFields) {
  // The first entry of a row is the tool class, the rest are the fields of the lower groups to
  // compare with the base line's fields.
  const std::vector<std::vector<const char*>> cases = {
      {"TEdgeFinderTool", "eThreshold"},
      {"TLineEdgeFinderTool", "eThreshold", "cbPolarity"},
      {"TLineEdgeCaliperTool", "eThreshold", "cbPolarity"},
      {"TLineEdgeFaultsTool", "eThreshold", "cbPolarity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    auto* t = dynamic_cast<TBaseLineTool*>(list.AddTool(list.Count(), c[0], std::string("T") + std::to_string(list.Count())));
    ASSERT_TRUE(t);
    OpenFrame(*t);
    std::vector<const char*> fields = {"eX", "eY", "eLength", "eAngle"};
    // Starts at the second entry to leave out the class name.
    fields.insert(fields.end(), c.begin() + 1, c.end());
    test::ExpectFieldsStartAtOneX(frame.get(), fields);
  }
}

TEST_F(EdgeLibraryConfigTest, BaseLineCopyOfANonNumberShowsTheConversionError) {
  ASSERT_TRUE(Open<TEdgeFinderTool>("TEdgeFinderTool"));
  // Must exist before the click on the copy button, because it records the message that the frame
  // would show to the user.
  TScopedPrompt prompt;
  QGuiApplication::clipboard()->setText("kept");
  Type("eLength", "long");
  Click("bCopyROI");
  ASSERT_EQ(prompt->Messages().size(), 1);
  EXPECT_TRUE(prompt->LastMessage().contains("long")) << prompt->LastMessage().toStdString();
  // The failed conversion must come before any write to the clipboard, so the earlier text
  // survives.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

}  // namespace
}  // namespace zyl
