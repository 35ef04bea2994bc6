// The PolygonMatch2 frame driven by real events: every control reaches its key, the search
// page with its grid maker, centre and position buttons, and the polygon brackets.
#include <gtest/gtest.h>

#include <QTabWidget>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "checker/ui/PolygonListEdit.h"
#include "foundation/TextForms.h"
#include "tests/tools/polygon/ui/PolygonFrameFixture.h"
#include "tools/polygon/PolygonMatch2.h"
#include "tools/polygon/ui/PolygonMatch2Config.h"

namespace zyl {
namespace {

using namespace polytest;

class PolygonMatch2ConfigTest : public PolygonFrameFixture<TPolygonMatch2Config> {
 protected:
  void SetUp() override {
    SetUpTool("TPolygonMatch2");
    tool->Polygons().SetPolygonText(tool->Polygons().Add(), "[(20;20)(20;60)(60;60)(60;20)]");
    Open();
  }
  QString Positions() { return Find<QPlainTextEdit>("mPositions")->toPlainText(); }
};

TEST_F(PolygonMatch2ConfigTest, EveryControlReachesItsKey) { EveryControlReachesItsKey(); }

TEST_F(PolygonMatch2ConfigTest, SearchSwitchesGovernTheirGroups) {
  SwitchesGovern({
      {"cbEnableScale", {"eMinScale", "eStepScale", "eMaxScale", "bBrowseMaxScale"}, {}},
      {"cbEnableRotation", {"eMinRotation", "eStepRotation", "eMaxRotation"}, {}},
      {"cbEnablePositions", {"mPositions", "bPastePositions", "bCopyPositions", "egCX", "bMakeGrid"}, {}},
      {"cbAutoCenter", {"bGetCenter"}, {"eCenterX", "eCenterY", "bPasteCenter", "bCopyCenter"}},
      {"cbBaseActive", {"eOriginX", "eRotation", "bPasteXYA"}, {}},
      {"cbStopPercentActive", {"eStopPercent"}, {}},
  });
  EXPECT_FALSE(frame->findChild<QWidget*>("cbStopIfWorseActive"));
  EXPECT_EQ(Items("cbEdgeMatchType").size(), 5);
}

TEST_F(PolygonMatch2ConfigTest, GridMakerWritesPositionsXMajor) {
  ShowPage("cbEnablePositions");
  Click("cbEnablePositions");
  Type("egX0", "10");
  Type("egY0", "20");
  Type("egDX", "5");
  Type("egDY", "1.5");
  Type("egCX", "3");
  Type("egCY", "2");
  Click<QPushButton>("bMakeGrid");
  EXPECT_EQ(Positions(), "((10;20)(10;21.5)(15;20)(15;21.5)(20;20)(20;21.5))");
  Apply();
  EXPECT_EQ(StrToXYfArr(tool->S("Positions")).size(), 6u);
  // counts beyond any use are told, and the memo stays
  TScopedPrompt p;
  Type("egCX", "100000");
  Click<QPushButton>("bMakeGrid");
  EXPECT_FALSE(p->Messages().isEmpty());
  EXPECT_EQ(StrToXYfArr(Positions().toStdString()).size(), 6u);
  // a count below 1 makes no position, and says nothing
  Type("egCX", "-1");
  const qsizetype told = p->Messages().size();
  Click<QPushButton>("bMakeGrid");
  EXPECT_EQ(p->Messages().size(), told);
  EXPECT_EQ(Positions(), "()");
  Type("egCX", "3");
  Click<QPushButton>("bMakeGrid");
  // the memo to the clipboard and back
  Click<QPushButton>("bCopyPositions");
  EXPECT_EQ(Clipboard(), Positions().toStdString());
  Find<QPlainTextEdit>("mPositions")->clear();
  Click<QPushButton>("bPastePositions");
  EXPECT_EQ(StrToXYfArr(Positions().toStdString()).size(), 6u);
  EXPECT_EQ(Clipboard(), "");
}

TEST_F(PolygonMatch2ConfigTest, ShownOnTheMatchPageWithTheFinalFitsBrowseButtonKept) {
  auto* page = Find<QWidget>("eKeepPercent");
  ASSERT_TRUE(page);
  // the inner page that holds the match settings is the current one of its tab
  QWidget* inner = page;
  while (inner->parentWidget() && !qobject_cast<QTabWidget*>(inner->parentWidget()->parentWidget())) inner = inner->parentWidget();
  auto* tabs = qobject_cast<QTabWidget*>(inner->parentWidget()->parentWidget());
  ASSERT_TRUE(tabs);
  tabs->setCurrentIndex(tabs->count() - 1 == tabs->indexOf(inner) ? 0 : tabs->count() - 1);
  frame->ToolToControls(*tool);
  EXPECT_EQ(tabs->currentWidget(), inner);
  EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Match");
  // the final fit's switch leaves the distance's "..." as it is
  ShowPage("cbFinalFitActive");
  QWidget* browse = Find<QWidget>("bBrowseFinalFitDistance");
  for (int round = 0; round < 2; ++round) {
    Click("cbFinalFitActive");
    EXPECT_EQ(Find<QWidget>("eFinalFitDistance")->isEnabled(), Find<QCheckBox>("cbFinalFitActive")->isChecked());
    EXPECT_TRUE(browse->isEnabled());
  }
}

TEST_F(PolygonMatch2ConfigTest, CentreButtons) {
  void* image = SetPicture(Draw(100, 100, {Rectangle({40, 40}, 40, 40)}));
  tool->SetParam("ClosedPolygons", 1);
  Open();
  // "Get current" commits the frame, runs the tool and shows the centre the run used
  QObject::connect(frame.get(), &TCustomCheckerToolConfig::OnChange, frame.get(), [&] {
    Apply();
    Run(*tool, image);
  });
  ShowPage("cbAutoCenter");
  Click<QPushButton>("bGetCenter");
  EXPECT_NEAR(Text("eCenterX").toDouble(), 40, 0.5);
  EXPECT_NEAR(Text("eCenterY").toDouble(), 40, 0.5);
  Click("cbAutoCenter");
  SetClipboard("((12;34))");
  Click<QPushButton>("bPasteCenter");
  EXPECT_EQ(Text("eCenterX"), "12");
  EXPECT_EQ(Text("eCenterY"), "34");
  EXPECT_EQ(Clipboard(), "");
  SetClipboard("((1;2)(3;4))");  // two points set nothing
  Click<QPushButton>("bPasteCenter");
  EXPECT_EQ(Text("eCenterX"), "12");
  Click<QPushButton>("bCopyCenter");
  EXPECT_EQ(StrToXYfArr(Clipboard()).size(), 1u);
  EXPECT_EQ(GetListKind(Clipboard()), 2);
}

TEST_F(PolygonMatch2ConfigTest, ClosedPolygonsRewritesThePlainPolygons) {
  frame->StrArrEdit->NewPolygon();
  TXPolygonList copy;
  copy.Assign(frame->StrArrEdit->Polygons());
  copy.SetPolygonText(1, "[(1;1)(1;5)(5;5)]");
  copy.SetCustomTrace(1, floatArr(21, 1.0f));
  frame->StrArrEdit->SetPolygons(&copy);
  ShowPage("cbClosedPolygons");
  Click("cbClosedPolygons");  // on
  Click("cbClosedPolygons");  // off: open lists, except the polygon with its own settings
  EXPECT_EQ(GetListKind(frame->StrArrEdit->Polygons().Item(0).Text), 0);
  EXPECT_EQ(GetListKind(frame->StrArrEdit->Polygons().Item(1).Text), 1);
  // this frame offers no custom match
  auto* customMatch = frame->StrArrEdit->findChild<QAction*>("aCustomMatch");
  ASSERT_TRUE(customMatch);
  EXPECT_FALSE(customMatch->isEnabled());
}

}  // namespace
}  // namespace zyl
