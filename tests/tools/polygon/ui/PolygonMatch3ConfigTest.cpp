// The PolygonMatch3 frame driven by real events: every control reaches its key, the search
// page's enabling and captions, the grid maker and the custom match of a polygon.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/TextForms.h"
#include "tests/tools/polygon/ui/PolygonFrameFixture.h"
#include "tools/polygon/PolygonMatch3.h"
#include "tools/polygon/ui/PolygonMatch3Config.h"

namespace zyl {
namespace {

using namespace polytest;

// Plays a user on the frame of a tool that holds one square: clicks and typed text go in, and the
// checks read back the controls, the clipboard, the tool's keys or the prompts. SetUp gives each
// test a fresh tool and an open frame. A test that stores keys the frame must pick up opens it
// again. A scripted prompt has to exist before the click that raises a message or dialog.
class PolygonMatch3ConfigTest : public PolygonFrameFixture<TPolygonMatch3Config> {
 protected:
  void SetUp() override {
    SetUpTool("TPolygonMatch3");
    tool->Polygons().SetPolygonText(tool->Polygons().Add(), "[(20;20)(20;60)(60;60)(60;20)]");
    Open();
  }
  // isEnabled also answers false when a parent widget is disabled, so this tells what the user
  // could really operate. The control must exist, as the result of Find is used unchecked.
  bool Enabled(const char* n) { return Find<QWidget>(n)->isEnabled(); }
};

TEST_F(PolygonMatch3ConfigTest, EveryControlReachesItsKey) { EveryControlReachesItsKey(); }

TEST_F(PolygonMatch3ConfigTest, GetCurrentShowsTheSearchCentreOfTheLastRun) {
  EXPECT_FALSE(frame->findChild<QWidget*>("bBrowseCenterX"));
  EXPECT_FALSE(frame->findChild<QWidget*>("bBrowseCenterY"));
  auto* pm = dynamic_cast<TPolygonMatch3*>(tool);
  ASSERT_TRUE(pm);
  // The stored centre differs from the run's: only SearchCenter can give 41.5 and 39.25, while 5
  // and 6 would mean that the keys were shown.
  tool->SetParam("Center.X", 5);
  tool->SetParam("Center.Y", 6);
  pm->SearchCenter = {41.5f, 39.25f};
  ShowPage("cbAutoCenter");
  // The search switch goes first, because cbAutoCenter is disabled while the search is off.
  if (!Find<QCheckBox>("cbEnableSearch")->isChecked()) Click("cbEnableSearch");
  if (!Find<QCheckBox>("cbAutoCenter")->isChecked()) Click("cbAutoCenter");
  Click<QPushButton>("bGetCenter");
  EXPECT_EQ(Text("eCenterX"), "41.5");
  EXPECT_EQ(Text("eCenterY"), "39.25");
}

TEST_F(PolygonMatch3ConfigTest, TheSearchSwitchEnablesTheSearchPage) {
  ShowPage("cbEnableSearch");
  const char* searchControls[] = {"cbSplitScale", "cbEnableScaleX", "cbEnableRotation", "cbEnablePosition",
                                  "cbAutoCenter", "cbMakeSearchResultStrings"};
  for (const char* n : searchControls) EXPECT_FALSE(Enabled(n)) << n;
  EXPECT_FALSE(Enabled("eCenterX"));  // the centre too, whatever "Auto" says
  Click("cbEnableSearch");
  for (const char* n : searchControls) EXPECT_TRUE(Enabled(n)) << n;
  EXPECT_FALSE(Enabled("eMinScaleX"));
  EXPECT_FALSE(Enabled("cbEnableScaleY"));  // one factor: no Y controls
  Click("cbEnableScaleX");
  EXPECT_TRUE(Enabled("eStepScaleX"));
  EXPECT_EQ(Text("cbEnableScaleX"), "Enable");
  EXPECT_EQ(Text("lMinScaleX"), "Minimum scale");
  Click("cbSplitScale");
  EXPECT_EQ(Text("cbEnableScaleX"), "Enable X");
  EXPECT_EQ(Text("lMaxScaleX"), "Maximum scale X");
  EXPECT_TRUE(Enabled("cbEnableScaleY"));
  EXPECT_FALSE(Enabled("eMinScaleY"));
  Click("cbEnableScaleY");
  EXPECT_TRUE(Enabled("eMaxScaleY"));
  // cbEnableScaleY stays checked here, yet the Y edits must go off with the split.
  Click("cbSplitScale");
  EXPECT_FALSE(Enabled("eMaxScaleY"));
  EXPECT_FALSE(Enabled("bPasteCenter"));
  Click("cbAutoCenter");
  EXPECT_TRUE(Enabled("eCenterY"));
  EXPECT_TRUE(Enabled("bPasteCenter"));
  EXPECT_FALSE(Enabled("bGetCenter"));
  // cbAutoCenter is unchecked by now, which alone would leave the centre edits open, so this shows
  // that the search switch overrules it.
  Click("cbEnableSearch");
  for (const char* n : searchControls) EXPECT_FALSE(Enabled(n)) << n;
  EXPECT_FALSE(Enabled("eCenterY"));
  EXPECT_FALSE(Enabled("bMakeGrid"));
}

TEST_F(PolygonMatch3ConfigTest, GridMakerRunsFromStartToEnd) {
  ShowPage("cbEnableSearch");
  Click("cbEnableSearch");
  Click("cbEnablePosition");
  for (auto [e, v] : std::vector<std::pair<const char*, const char*>>{
           {"egX0", "100"}, {"egX1", "200"}, {"egDX", "50"}, {"egY0", "100"}, {"egY1", "200"}, {"egDY", "50"}})
    Type(e, v);
  // From 100 to 200 in steps of 50 gives 100, 150 and 200 on each axis, so 3 x 3 = 9 positions. Y
  // runs fastest: index 1 is (100;150) and index 3 starts the next X.
  Click<QPushButton>("bMakeGrid");
  const XYfArr p = StrToXYfArr(Find<QPlainTextEdit>("mPositions")->toPlainText().toStdString());
  ASSERT_EQ(p.size(), 9u);
  EXPECT_TRUE(test::NearXY(p[0], {100, 100}));
  EXPECT_TRUE(test::NearXY(p[1], {100, 150}));
  EXPECT_TRUE(test::NearXY(p[3], {150, 100}));
  EXPECT_TRUE(test::NearXY(p[8], {200, 200}));
  TScopedPrompt prompt;
  // A span of 100 in steps of 0.0001 means about a million X values. That is reported, and the
  // nine positions stay in the memo.
  Type("egDX", "0.0001");
  Click<QPushButton>("bMakeGrid");
  EXPECT_FALSE(prompt->Messages().isEmpty());
  EXPECT_EQ(StrToXYfArr(Find<QPlainTextEdit>("mPositions")->toPlainText().toStdString()).size(), 9u);
  // an end before its start makes no position, and says nothing
  const qsizetype told = prompt->Messages().size();
  // The step is put back first, so that the end at 0 before the start at 100 is the only cause
  // left.
  Type("egDX", "50");
  Type("egX1", "0");
  Click<QPushButton>("bMakeGrid");
  EXPECT_EQ(prompt->Messages().size(), told);
  EXPECT_EQ(Find<QPlainTextEdit>("mPositions")->toPlainText(), "()");
}

TEST_F(PolygonMatch3ConfigTest, ButtonsReadingANonNumberStopWithTheConversionError) {
  TScopedPrompt prompt;
  ShowPage("bCopyPolygon");
  ASSERT_TRUE(frame->IsAddPolygonPage());
  // A marker text: a copy that went on after the failed conversion would overwrite it.
  SetClipboard("kept");
  Type("eX", "abc");
  for (const char* shape : {"rbRectangle", "rbCircle"}) {
    SCOPED_TRACE(shape);
    Click<QRadioButton>(shape);
    const qsizetype told = prompt->Messages().size();
    Click<QPushButton>("bCopyPolygon");
    Click<QPushButton>("bAddPolygon");
    ASSERT_EQ(prompt->Messages().size(), told + 2);
    EXPECT_TRUE(prompt->LastMessage().contains("abc")) << prompt->LastMessage().toStdString();
    EXPECT_EQ(Clipboard(), "kept");
    EXPECT_EQ(frame->StrArrEdit->Polygons().Count(), 1);
  }
  // the centre's copy button likewise
  ShowPage("cbEnableSearch");
  Click("cbEnableSearch");
  Click("cbAutoCenter");
  Type("eCenterY", "x1");
  const qsizetype told = prompt->Messages().size();
  Click<QPushButton>("bCopyCenter");
  EXPECT_EQ(prompt->Messages().size(), told + 1);
  EXPECT_EQ(Clipboard(), "kept");
}

TEST_F(PolygonMatch3ConfigTest, CustomMatchStartsFromTheStoredKeys) {
  TScopedPrompt p;
  std::string defaults;
  // Called with the dialog about to be shown: it keeps the starting values and answers as if the
  // user cancelled. With any other dialog defaults stays empty and the comparison fails.
  p->OnExec = [&](QDialog& d) {
    if (auto* dlg = dynamic_cast<TCustomMatchDlg4*>(&d)) defaults = dlg->GetValues();
    return int(QDialog::Rejected);
  };
  tool->SetParam("PPMinMatchActive", 1);
  tool->SetParam("PPMinMatch", 66);
  Open();
  frame->StrArrEdit->CustomMatch();
  EXPECT_EQ(StrToFloatArr(defaults), (floatArr{4, 1, 66, 0}));
}

}  // namespace
}  // namespace zyl
