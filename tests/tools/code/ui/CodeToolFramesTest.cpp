// The code readers' frames: every setting through the controls and back, the symbology
// buttons and the region switches.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/tools/code/ui/CodeFrameFixture.h"
#include "tools/code/CodeToolsRegistration.h"
#include "tools/code/EasyBarCode.h"
#include "tools/code/EasyMatrixCode.h"
#include "tools/code/ui/CodeToolFrames.h"

namespace zyl {
namespace {

class CodeFramesTest : public test::CodeFrameFixture {};

TEST_F(CodeFramesTest, BarCodeSettingsRoundTrip) {
  auto* t = dynamic_cast<TEasyBarCode*>(list.AddTool(0, "TEasyBarCode", "B"));
  ASSERT_TRUE(t);
  t->WholePicture = false;
  t->Center = {12.5f, 34.25f};
  t->Size = {56, 78};
  t->Percent = 50;
  t->Angle = -7.5f;
  t->PasteAngle = true;
  t->Checksum = true;
  t->IncludeSymbology = false;
  t->Symbologies.fill(false);
  // One symbology alone is switched on; index 3 belongs to the box cbCodabar checked below.
  t->Symbologies[3] = true;
  OpenFrame(*t);
  EXPECT_EQ(Find<QLineEdit>("eY")->text(), "34.25");
  EXPECT_EQ(Find<QLineEdit>("ePercent")->text(), "50");
  EXPECT_TRUE(Find("plROI")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>("cbCodabar")->isChecked());
  EXPECT_EQ(Find<QCheckBox>("cbCode25Interleaved")->text(), "Code2/5 5 interl.");
  // the tool changes behind the frame; applying writes every setting back
  t->WholePicture = true;
  t->Center = {0, 0};
  t->Size = {1, 1};
  t->Percent = 1;
  t->Angle = 0;
  t->PasteAngle = false;
  t->Checksum = false;
  t->IncludeSymbology = true;
  t->Symbologies.fill(true);
  Apply();
  EXPECT_FALSE(t->WholePicture);
  // Exact comparison works although the values pass through text: 12.5, 34.25 and -7.5 have short
  // decimal and exact binary forms.
  EXPECT_EQ(t->Center.x, 12.5f);
  EXPECT_EQ(t->Center.y, 34.25f);
  EXPECT_EQ(t->Size.x, 56);
  EXPECT_EQ(t->Size.y, 78);
  EXPECT_EQ(t->Percent, 50);
  EXPECT_EQ(t->Angle, -7.5f);
  EXPECT_TRUE(t->PasteAngle);
  EXPECT_TRUE(t->Checksum);
  EXPECT_FALSE(t->IncludeSymbology);
  EXPECT_TRUE(t->IncludeCode);
  // Every flag was true before Apply, so each index other than 3 must have been cleared by it; the
  // streamed index names the one that failed.
  for (size_t i = 0; i < t->Symbologies.size(); ++i) EXPECT_EQ(t->Symbologies[i], i == 3) << i;
  EXPECT_EQ(t->CachedSize().x, -1);  // the grid is rebuilt
  // a text that is no number is refused before anything is written
  Find<QLineEdit>("eX")->setText("abc");
  EXPECT_ANY_THROW(frame->ValidateControls());
}

TEST_F(CodeFramesTest, BarCodeSymbologyButtonsAndRegionSwitches) {
  auto* t = dynamic_cast<TEasyBarCode*>(list.AddTool(0, "TEasyBarCode", "B"));
  OpenFrame(*t);
  // Adds each box's state as 0 or 1. It reads the controls, not the tool, so it shows the effect
  // of a click before anything is applied.
  auto count = [&] {
    int n = 0;
    for (const TBarSymbology& s : kBarSymbologies) n += Find<QCheckBox>(s.Control)->isChecked();
    return n;
  };
  // A new tool starts with nine symbologies on. Toggling then leaves the total less nine, which no
  // plain clearing or checking of all boxes would give together with the EAN13 box going off.
  EXPECT_EQ(count(), 9);
  QTest::mouseClick(Find<QPushButton>("bToggleAll"), Qt::LeftButton);
  EXPECT_EQ(count(), kBarSymbologyCount - 9);
  EXPECT_FALSE(Find<QCheckBox>("cbEAN13")->isChecked());
  QTest::mouseClick(Find<QPushButton>("bCheckAll"), Qt::LeftButton);
  EXPECT_EQ(count(), kBarSymbologyCount);
  QTest::mouseClick(Find<QPushButton>("bClearAll"), Qt::LeftButton);
  EXPECT_EQ(count(), 0);
  QTest::mouseClick(Find<QPushButton>("bDefaults"), Qt::LeftButton);
  EXPECT_EQ(count(), 9);
  EXPECT_TRUE(Find<QCheckBox>("cbUPCE")->isChecked());
  // the buttons change only the boxes
  QTest::mouseClick(Find<QPushButton>("bClearAll"), Qt::LeftButton);
  // No Apply has run, so the tool still holds true while every box is cleared.
  EXPECT_TRUE(t->Symbologies[5]);
  // whole image disables the region panel
  auto* whole = Find<QCheckBox>("cbWholeImage");
  EXPECT_TRUE(whole->isChecked());
  EXPECT_FALSE(Find("plROI")->isEnabled());
  // click() acts as a user's click does and emits the box's signals, so the frame's own reaction
  // enables the panel.
  whole->click();
  EXPECT_TRUE(Find("plROI")->isEnabled());
  auto* pasteAngle = Find<QCheckBox>("cbPasteAngle");
  pasteAngle->click();
  // RegionKind follows the paste-angle box at once: 1 while it is checked, 0 when it is not.
  EXPECT_EQ(frame->RegionKind, 1);
  pasteAngle->click();
  EXPECT_EQ(frame->RegionKind, 0);
  // pages in order
  auto* tabs = frame->pcConfig;
  // Only the relative order is compared, so other pages may stand between these three.
  EXPECT_LT(tabs->indexOf(Find("tsSetup")), tabs->indexOf(Find("tsSymbologies")));
  EXPECT_LT(tabs->indexOf(Find("tsSymbologies")), tabs->indexOf(Find("tsVisualisation")));
}

TEST_F(CodeFramesTest, MatrixCodeSettingsRoundTrip) {
  auto* t = dynamic_cast<TEasyMatrixCode*>(list.AddTool(0, "TEasyMatrixCode", "M"));
  ASSERT_TRUE(t);
  t->IncludeFamily = false;
  t->Percent = 75;
  t->WholePicture = false;
  t->Size = {20, 30};
  OpenFrame(*t);
  // In this frame eSize shows the tool's Percent, not its Size of 20 by 30.
  EXPECT_EQ(Find<QLineEdit>("eSize")->text(), "75");
  EXPECT_FALSE(Find<QCheckBox>("cbIncludeFamily")->isChecked());
  // Searched with findChild directly because null is the expected answer: this frame has no
  // symbology page.
  EXPECT_EQ(frame->findChild<QWidget*>("tsSymbologies"), nullptr);
  t->IncludeFamily = true;
  // IncludeCode was on when the frame opened, so applying has to switch it back on.
  t->IncludeCode = false;
  t->Percent = 1;
  t->Size = {0, 0};
  Apply();
  EXPECT_FALSE(t->IncludeFamily);
  EXPECT_TRUE(t->IncludeCode);
  EXPECT_EQ(t->Percent, 75);
  EXPECT_EQ(t->Size.y, 30);
  EXPECT_FALSE(t->WholePicture);
}

}  // namespace
}  // namespace zyl
