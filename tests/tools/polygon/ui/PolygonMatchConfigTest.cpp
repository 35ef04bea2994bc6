// The PolygonMatch frame driven by real events: every control reaches its key, the enabling,
// the step limits of older tools, the shape page, the file buttons, the base point paste and
// what the open frame does for the tool's commands.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "checker/CustomToolBox.h"
#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/TextForms.h"
#include "foundation/VrkXXInifile.h"
#include "tests/tools/polygon/ui/PolygonFrameFixture.h"
#include "tools/polygon/PolygonMatchTool.h"
#include "tools/polygon/ui/PolygonMatchConfig.h"
#include "tools/toolbox/ToolboxToolsRegistration.h"

namespace zyl {
namespace {

using namespace polytest;

// Checks the frame from both sides: user events must end up in the tool's keys, and keys, tool
// commands and clipboard changes must show up in the open frame. SetUp stores one square in the
// tool before opening the frame, so the polygon editor and the combo that follows it start with
// one entry. Some of the frame's reactions depend on the page that is showing, so tests turn to
// that page before they act. A change to the tool's version or keys is followed by opening the
// frame again.
class PolygonMatchConfigTest : public PolygonFrameFixture<TPolygonMatchConfig> {
 protected:
  void SetUp() override {
    SetUpTool("TPolygonMatch");
    pm = dynamic_cast<TPolygonMatch*>(tool);
    pm->Polygons().SetPolygonText(pm->Polygons().Add(), "[(20;20)(20;60)(60;60)(60;20)]");
    Open();
  }
  // The same object as the fixture's tool, under its own type; it is not owned here.
  TPolygonMatch* pm = nullptr;
};

TEST_F(PolygonMatchConfigTest, EveryControlReachesItsKey) {
  // an older tool offers the step limits too
  pm->Version = 0;
  // The frame must be opened again after the version changes: the key check skips controls that
  // are not visible, so the step limits would otherwise drop out of it without a failure.
  Open();
  EveryControlReachesItsKey();
}

TEST_F(PolygonMatchConfigTest, ControlsCarryTheirKeysAndCaptions) {
  struct {
    const char* name;
    const char* key;
    const char* caption;  // of the control or its label
  } rows[] = {
      {"eSmoothBase", "Base", "Smooth base"},
      {"cbPolarity", "Polarity", "Polarity"},
      {"cbEdgeSelect", "EdgeSelect", "Edge choice"},
      {"eTraceStep", "TraceStep", "Trace step (pixels)"},
      {"cbPPMinMatchActive", "PPMinMatchActive", "Min per polygon match %"},
      {"cbEdgeMatchType", "EdgeMatchType", "Parameters to adjust"},
      {"eEdgeMatchCount", "EdgeMatchCount", "Max repeat count"},
      {"cbStopIfWorseActive", "StopIfWorseActive", "Stop if result deteriorates"},
      {"cbFinalFitActive", "FinalFitActive", "Perform final fit with distance constraints"},
      {"rbExplicitCenter", "CenterSelect", "Explicit center"},
      {"cbMaxAngleActive", "StrMaxAngleActive", "Max angle (abs)"},
      {"cbHideMatchOnError", "HideMatchOnError", "Hide polygon match items if not accepted"},
      {"eSelection", "Selection", "Semicolon separated list"},
      {"eContourTolerance", "ContourTolerance", "Tol. (pix)"},
      {"cbReadFileAtStartup", "ReadFileAtStartup", "Always read file at startup (overwrite VRK)"},
      {"cbAutoFit", "AutoFit", "Autofit polygons"},
      {"eR", "DlgNumbers.eR", "Radius"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    bool bound = false;
    // Name and key must match in the same binding; a control bound to another row's key does not
    // count.
    for (const TPolygonBinding& b : frame->Bindings()) bound = bound || (std::string(b.Name) == r.name && b.Key == std::string(r.key));
    EXPECT_TRUE(bound);
    QWidget* w = Find<QWidget>(r.name);
    // The caption is the button's own text, else that of the label the frame assigns, else that of
    // a label named "l" plus the control's name without its first two letters, as cbPolarity gives
    // lPolarity. If none is found it stays empty and the comparison fails.
    QString caption;
    if (auto* a = qobject_cast<QAbstractButton*>(w)) caption = a->text();
    else if (QLabel* l = frame->LabelOf(r.name)) caption = l->text();
    else if (auto* l2 = frame->findChild<QLabel*>(QString("l") + (r.name + 2))) caption = l2->text();
    EXPECT_EQ(caption.toStdString(), r.caption);
  }
  EXPECT_EQ(Items("cbEdgeMatchType").size(), 6);
  EXPECT_EQ(Items("cbEdgeMatchType").last(), "Translation (circles)");
  EXPECT_EQ(Items("cbMatchSelect"), (QStringList{"Match count", "RMS", "RMS factor (0=Count, 100=RMS)"}));
}

TEST_F(PolygonMatchConfigTest, SwitchesEnableWhatTheyGovern) {
  // Each switch is clicked twice, so both states are seen and the switch ends as it began. The
  // expected state is read from the switch, which makes the table independent of the defaults.
  SwitchesGovern({
      {"cbUseTraceLineCount", {"eTraceLines", "bBrowseTraceLines"}, {"eStepLength", "rbPixels", "rbRefCoord"}},
      {"cbPThresholdActive", {"ePThreshold", "bBrowsePThreshold"}, {}},
      {"cbMaxThresholdActive", {"eMaxThreshold"}, {}},
      {"cbStopIfWorseActive", {"cbMatchSelect", "eRMSFactor", "eHysteresis"}, {}},
      {"cbFinalFitActive", {"eFinalFitDistance", "rbFinalFitPixels", "rbFinalFitRefCoord"}, {}},
      {"cbMinPercentActive", {"eMinPercent", "bBrowseMinPercent"}, {}},
      {"cbMaxOffsetYActive", {"eMaxOffsetY"}, {}},
      {"cbAutoFit", {"bDefaultTrace", "eWStepLength", "eWTraceStop"}, {}},
      {"cbFittedPointsString", {"cbContourSimplify", "eContourTolerance"}, {}},
  });
  // the threshold's label tells which threshold it is
  Click("cbPThresholdActive");
  // The state is read after the click rather than assumed, so the check holds whichever way the
  // switch started.
  const bool on = Find<QCheckBox>("cbPThresholdActive")->isChecked();
  EXPECT_EQ(Text("lThreshold"), on ? "Min threshold" : "Threshold");
  // the child reference base: the centre choice only while active
  EXPECT_FALSE(Find<QWidget>("cbPolygonList")->isEnabled());
  ShowPage("cbBaseActive");
  Click("cbBaseActive");
  EXPECT_TRUE(Find<QWidget>("rbPolygonCenter")->isEnabled());
  // The two centre choices exclude each other: the polygon centre opens the list and closes the
  // typed origin with its paste button, and the explicit centre does the reverse.
  Click<QRadioButton>("rbPolygonCenter");
  EXPECT_TRUE(Find<QWidget>("cbPolygonList")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("eOriginX")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("bPasteXYA")->isEnabled());
  Click<QRadioButton>("rbExplicitCenter");
  EXPECT_FALSE(Find<QWidget>("cbPolygonList")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("eOriginY")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("bPasteXYA")->isEnabled());
  // rbExplicitCenter is still chosen, so it is the base switch alone that closes the origin edits
  // now.
  Click("cbBaseActive");
  EXPECT_FALSE(Find<QWidget>("eOriginY")->isEnabled());
  // the samples' selection follows its radio button
  ShowPage("rbSelection");
  Click<QRadioButton>("rbSelection");
  EXPECT_TRUE(Find<QWidget>("eSelection")->isEnabled());
  Click<QRadioButton>("rbEdges");
  EXPECT_FALSE(Find<QWidget>("eSelection")->isEnabled());
}

TEST_F(PolygonMatchConfigTest, StepLimitsOnlyForToolsOfTheFirstVersion) {
  // a new tool: hidden, and applying leaves them off
  pm->SetParam("MaxDDXActive", 1);
  // The key is on when the frame opens, so the false read after Apply shows that applying cleared
  // it.
  Open();
  ShowPage("cbEdgeMatchType");
  EXPECT_FALSE(Find<QWidget>("cbMaxDDXActive")->isVisible());
  Apply();
  EXPECT_FALSE(pm->B("MaxDDXActive"));
  // a tool read from a configuration without "Version"
  TVrkXXInifile store("Tools");
  // Only "Tool" is written to the section. The missing "Version" is what makes ReadConfig leave
  // the version at 0.
  store.WriteString("Tools.Old", "Tool", "TPolygonMatch");
  pm->ReadConfig(store, "Tools.Old");
  ASSERT_EQ(pm->Version, 0);
  Open();
  ShowPage("cbEdgeMatchType");
  EXPECT_TRUE(Find<QWidget>("cbMaxDDXActive")->isVisible());
  Click("cbMaxDAngleActive");
  Apply();
  EXPECT_TRUE(pm->B("MaxDAngleActive"));
}

TEST_F(PolygonMatchConfigTest, AddPolygonPageReadsShapesFromTheClipboard) {
  ShowPage("rbCircle");
  ASSERT_TRUE(frame->IsAddPolygonPage());
  Click<QRadioButton>("rbCircle");
  EXPECT_TRUE(Find<QWidget>("eR")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("edX")->isEnabled());
  // two points: centre and radius; three points fill nothing
  SetClipboard("{(50;60)(53;64)}");
  // Changing the clipboard is enough to fill the edits, with no button pressed. The radius is the
  // distance between the points: 3 across and 4 down from (50;60) to (53;64) gives 5.
  EXPECT_EQ(Text("eX"), "50");
  EXPECT_EQ(Text("eY"), "60");
  EXPECT_EQ(Text("eR"), "5");
  ASSERT_TRUE(Item(*pm, "Polygon"));
  EXPECT_EQ(dynamic_cast<TOverlayPolygon*>(Item(*pm, "Polygon"))->edgeStyle, 0);  // solid
  // "Copy" puts the points text of the tool's own coordinates on the clipboard
  Click<QPushButton>("bCopyPolygon");
  // The circle is written as its centre and the point one radius further in Y, 60 + 5 = 65, so the
  // pasted second point (53;64) does not come back.
  EXPECT_EQ(Clipboard(), "{(50;60)(50;65)}");
  SetClipboard("{(10;10)(20;20)(30;10)}");
  EXPECT_EQ(Text("eR"), "5");
  // four corners of a turned rectangle
  Click<QRadioButton>("rbRectangle");
  // The centre is the mean of the corners, (0;10), and each side is the root of 10² + 10², which
  // is 14.142.
  const XYfArr corners = {{0, 0}, {10, 10}, {0, 20}, {-10, 10}};  // 14.142 square at 45 degrees
  SetClipboard(XYfArrToStr(corners, 1, 6));
  EXPECT_EQ(Text("eX"), "0");
  EXPECT_EQ(Text("eY"), "10");
  EXPECT_NEAR(Text("edX").toDouble(), 14.142, 0.001);
  // The sign is left open, because a square turned by 45 or by -45 degrees is the same square.
  EXPECT_NEAR(std::fabs(Text("eA").toDouble()), 45, 0.001);
  // "Add polygon" appends it to the editor's polygons and clears the clipboard
  Click("cbClosedPolygons");
  Click<QPushButton>("bAddPolygon");
  ASSERT_EQ(frame->StrArrEdit->Polygons().Count(), 2);
  const XYfArr added = frame->StrArrEdit->Polygons().GetPoints(1);
  ASSERT_EQ(added.size(), 4u);
  // The corner (10;10) may come first or second, so the test does not fix the corner at which the
  // polygon starts.
  EXPECT_TRUE(test::NearXY(added[1], corners[1], 0.01) || test::NearXY(added[0], corners[1], 0.01));
  EXPECT_EQ(GetListKind(frame->StrArrEdit->Polygons().Item(1).Text), 1);
  EXPECT_EQ(Clipboard(), "");
}

TEST_F(PolygonMatchConfigTest, FileButtonsTellWhatFailed) {
  TScopedPrompt p;
  ShowPage("bLoad");
  Click<QPushButton>("bLoad");
  EXPECT_EQ(p->LastMessage(), "Error reading file: ");
  SetText("ePathfile", "../outside.txt");
  Click<QPushButton>("bSave");
  EXPECT_TRUE(p->LastMessage().contains("refused"));
  // Neither failed button may touch the tool's polygons: the one from SetUp is still there.
  EXPECT_EQ(pm->Polygons().Count(), 1);
}

TEST_F(PolygonMatchConfigTest, BasePointPastedFromTheClipboard) {
  ShowPage("cbBaseActive");
  Click("cbBaseActive");
  Click<QRadioButton>("rbExplicitCenter");
  // A value that no paste below would produce, so that a rotation left alone can be told from one
  // that was set.
  SetText("eRotation", "7");
  SetClipboard("((10;20))");
  Click<QPushButton>("bPasteXYA");
  EXPECT_EQ(Text("eOriginX"), "10");
  EXPECT_EQ(Text("eOriginY"), "20");
  EXPECT_EQ(Text("eRotation"), "7");  // one point leaves the rotation
  EXPECT_EQ(Clipboard(), "");
  SetClipboard("((10;20)(20;30))");
  Click<QPushButton>("bPasteXYA");
  // The second point gives the direction: from (10;20) to (20;30) is 10 in X and 10 in Y, hence 45
  // degrees.
  EXPECT_EQ(Text("eRotation"), "45");
  SetClipboard("((1;2)(3;4)(5;6))");
  Click<QPushButton>("bPasteXYA");
  // Three points are neither a base point nor a direction, so the origin stays at 10 and does not
  // become 1.
  EXPECT_EQ(Text("eOriginX"), "10");
}

TEST_F(PolygonMatchConfigTest, CenterPolygonComboFollowsTheEditor) {
  auto* combo = Find<QComboBox>("cbPolygonList");
  EXPECT_EQ(combo->count(), 1);
  frame->StrArrEdit->NewPolygon();
  frame->StrArrEdit->NewPolygon();
  EXPECT_EQ(combo->count(), 3);
  combo->setCurrentIndex(2);
  frame->StrArrEdit->NewPolygon();
  EXPECT_EQ(combo->currentIndex(), 2);  // kept when polygons are added
  // Four polygons less two leaves indexes 0 and 1, so the chosen index 2 is gone and the combo has
  // to fall back.
  frame->StrArrEdit->DeletePolygon();   // the last one is selected
  frame->StrArrEdit->DeletePolygon();
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->currentIndex(), 1);  // moved to the last polygon
}

TEST_F(PolygonMatchConfigTest, ShowGraphicsIsTheToolsOwnVisibilityInsideAHiddenToolbox) {
  ASSERT_TRUE(RegisterToolboxTools());
  auto* box = dynamic_cast<TVisualCheckerTool*>(list->AddTool(list->Count(), "TToolBox", "Box"));
  ASSERT_TRUE(box);
  auto* inner = dynamic_cast<TPolygonMatch*>(
      dynamic_cast<TCustomToolBox*>(static_cast<TCustomCheckerTool*>(box))->InnerList().AddTool(0, "TPolygonMatch", "In"));
  ASSERT_TRUE(inner);
  // The box is hidden while the inner tool's own flag stays true. A frame that showed the combined
  // visibility would show false, and Apply would then store that in the inner tool.
  box->Visible = false;
  ASSERT_TRUE(inner->Visible);
  // showing and applying the inner tool's frame keeps its own switch
  OpenFrame(*inner);
  EXPECT_TRUE(Find<TOverlayColorSelector>("OverlayColorSelector")->GetShowGraphics());
  Apply();
  EXPECT_TRUE(inner->Visible);
  // Closes the frame on the inner tool here, ahead of the fixture's own clean-up of the scene.
  frame.reset();
}

TEST_F(PolygonMatchConfigTest, OpenFrameTakesCommandValuesAndFitsClipboardLines) {
  // A square of 40 around (50;50) has its sides at 30 and 70, which is where the fitted line is
  // expected below.
  void* image = SetPicture(Draw(100, 100, {Rectangle({50, 50}, 40, 40)}));
  (void)image;
  ShowPage("StrArrEdit");
  ASSERT_TRUE(frame->IsPolygonsPage());
  // the value of the command, not the clipboard, places the editor's polygon
  SetClipboard("{(1;1)(1;2)}");
  // The polygon's first point moves from (20;20) to the given (5;5). The clipboard holds other
  // coordinates, so a mix-up of the two sources would show.
  EXPECT_TRUE(Cmd(*pm, "SET;OBJECT=ROI;VALUE=((5;5))"));
  EXPECT_TRUE(test::NearXY(frame->StrArrEdit->Polygons().GetPoints(0)[0], {5, 5}));
  EXPECT_EQ(Clipboard(), "{(1;1)(1;2)}");
  EXPECT_FALSE(Cmd(*pm, "SET;OBJECT=ROI;VALUE=garbage"));
  // Both refused commands must leave the editor's polygon where the accepted one put it.
  EXPECT_FALSE(Cmd(*pm, "SET;OBJECT=ROI;NUMBER=0;VALUE=((5;5))"));
  EXPECT_TRUE(test::NearXY(frame->StrArrEdit->Polygons().GetPoints(0)[0], {5, 5}));
  // with the automatic fit on, a line copied next to the square's top side comes back fitted,
  // once
  Click("cbAutoFit");
  SetClipboard("{(33;40)(33;60)}");
  // The fit runs from a posted message, so events have to be processed before the clipboard is
  // read. The line at x = 33 then lies on the side at x = 30.
  QApplication::processEvents();  // the frame's posted message
  const XYfArr fitted = StrToXYfArr(Clipboard());
  ASSERT_EQ(fitted.size(), 2u);
  EXPECT_NEAR(fitted[0].x, 30, 0.15);
  EXPECT_NEAR(fitted[1].x, 30, 0.15);
  // Putting the fitted line on the clipboard changes it again; this second pass gives a repeated
  // fit the chance to show itself.
  QApplication::processEvents();
  EXPECT_EQ(StrToXYfArr(Clipboard()).size(), 2u);
  EXPECT_GT(CountItems(*pm, "tracelines"), 0);
}

TEST_F(PolygonMatchConfigTest, CustomTraceStartsFromTheStoredKeys) {
  TScopedPrompt p;
  std::string defaults;
  p->OnExec = [&](QDialog& d) {
    if (auto* dlg = dynamic_cast<TCustomTraceDlg4*>(&d)) defaults = dlg->GetValues();
    return int(QDialog::Rejected);
  };
  pm->SetParam("TraceStart", -4);
  Open();
  // The edit now says -9 while the key holds -4. The record's entry 6 must be -4, as the dialog
  // starts from the tool and not from unapplied text.
  SetText("eTraceStart", "-9");  // not applied
  frame->StrArrEdit->CustomTrace();
  const floatArr record = StrToFloatArr(defaults);
  // Stops the test on a record of another length, since the entries below are read by index, up to
  // 20.
  ASSERT_EQ(record.size(), 21u);
  EXPECT_FLOAT_EQ(record[0], 4);
  EXPECT_FLOAT_EQ(record[6], -4);
  EXPECT_FLOAT_EQ(record[20], 150);
}

}  // namespace
}  // namespace zyl
