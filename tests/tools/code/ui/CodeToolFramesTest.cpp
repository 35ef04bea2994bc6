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
#include "tools/code/CodeToolsRegistration.h"
#include "tools/code/EasyBarCode.h"
#include "tools/code/EasyMatrixCode.h"
#include "tools/code/ui/CodeToolFrames.h"

namespace zyl {
namespace {

class CodeFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterCodeTools());
    ASSERT_TRUE(RegisterCodeToolFrames());
  }
  std::unique_ptr<TCustomCheckerToolConfig> FrameFor(TCustomCheckerTool& tool) {
    auto make = CheckerClassList().FindConfigFrameFor(tool);
    EXPECT_TRUE(static_cast<bool>(make)) << tool.ClassName();
    std::unique_ptr<TCustomCheckerToolConfig> f(qobject_cast<TCustomCheckerToolConfig*>(make(tool, nullptr)));
    EXPECT_NE(f, nullptr);
    f->ToolToControls(tool);
    return f;
  }
  template <class W = QWidget>
  static W* Find(QWidget* f, const char* name) {
    W* w = f->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  TChecker list;
  TScopedPrompt prompt;
};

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
  t->Symbologies[3] = true;
  auto f = FrameFor(*t);
  EXPECT_EQ(Find<QLineEdit>(f.get(), "eY")->text(), "34.25");
  EXPECT_EQ(Find<QLineEdit>(f.get(), "ePercent")->text(), "50");
  EXPECT_TRUE(Find(f.get(), "plROI")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>(f.get(), "cbCodabar")->isChecked());
  EXPECT_EQ(Find<QCheckBox>(f.get(), "cbCode25Interleaved")->text(), "Code2/5 5 interl.");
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
  f->ValidateControls();
  f->ControlsToTool();
  EXPECT_FALSE(t->WholePicture);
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
  for (size_t i = 0; i < t->Symbologies.size(); ++i) EXPECT_EQ(t->Symbologies[i], i == 3) << i;
  EXPECT_EQ(t->CachedSize().x, -1);  // the grid is rebuilt
  // a text that is no number is refused before anything is written
  Find<QLineEdit>(f.get(), "eX")->setText("abc");
  EXPECT_ANY_THROW(f->ValidateControls());
}

TEST_F(CodeFramesTest, BarCodeSymbologyButtonsAndRegionSwitches) {
  auto* t = dynamic_cast<TEasyBarCode*>(list.AddTool(0, "TEasyBarCode", "B"));
  auto f = FrameFor(*t);
  auto count = [&] {
    int n = 0;
    for (const TBarSymbology& s : kBarSymbologies) n += Find<QCheckBox>(f.get(), s.Control)->isChecked();
    return n;
  };
  EXPECT_EQ(count(), 9);
  QTest::mouseClick(Find<QPushButton>(f.get(), "bToggleAll"), Qt::LeftButton);
  EXPECT_EQ(count(), kBarSymbologyCount - 9);
  EXPECT_FALSE(Find<QCheckBox>(f.get(), "cbEAN13")->isChecked());
  QTest::mouseClick(Find<QPushButton>(f.get(), "bCheckAll"), Qt::LeftButton);
  EXPECT_EQ(count(), kBarSymbologyCount);
  QTest::mouseClick(Find<QPushButton>(f.get(), "bClearAll"), Qt::LeftButton);
  EXPECT_EQ(count(), 0);
  QTest::mouseClick(Find<QPushButton>(f.get(), "bDefaults"), Qt::LeftButton);
  EXPECT_EQ(count(), 9);
  EXPECT_TRUE(Find<QCheckBox>(f.get(), "cbUPCE")->isChecked());
  // the buttons change only the boxes
  QTest::mouseClick(Find<QPushButton>(f.get(), "bClearAll"), Qt::LeftButton);
  EXPECT_TRUE(t->Symbologies[5]);
  // whole image disables the region panel
  auto* whole = Find<QCheckBox>(f.get(), "cbWholeImage");
  EXPECT_TRUE(whole->isChecked());
  EXPECT_FALSE(Find(f.get(), "plROI")->isEnabled());
  whole->click();
  EXPECT_TRUE(Find(f.get(), "plROI")->isEnabled());
  auto* pasteAngle = Find<QCheckBox>(f.get(), "cbPasteAngle");
  pasteAngle->click();
  EXPECT_EQ(f->RegionKind, 1);
  pasteAngle->click();
  EXPECT_EQ(f->RegionKind, 0);
  // pages in order
  auto* tabs = f->pcConfig;
  EXPECT_LT(tabs->indexOf(Find(f.get(), "tsSetup")), tabs->indexOf(Find(f.get(), "tsSymbologies")));
  EXPECT_LT(tabs->indexOf(Find(f.get(), "tsSymbologies")), tabs->indexOf(Find(f.get(), "tsVisualisation")));
}

TEST_F(CodeFramesTest, MatrixCodeSettingsRoundTrip) {
  auto* t = dynamic_cast<TEasyMatrixCode*>(list.AddTool(0, "TEasyMatrixCode", "M"));
  ASSERT_TRUE(t);
  t->IncludeFamily = false;
  t->Percent = 75;
  t->WholePicture = false;
  t->Size = {20, 30};
  auto f = FrameFor(*t);
  EXPECT_EQ(Find<QLineEdit>(f.get(), "eSize")->text(), "75");
  EXPECT_FALSE(Find<QCheckBox>(f.get(), "cbIncludeFamily")->isChecked());
  EXPECT_EQ(f->findChild<QWidget*>("tsSymbologies"), nullptr);
  t->IncludeFamily = true;
  t->IncludeCode = false;
  t->Percent = 1;
  t->Size = {0, 0};
  f->ValidateControls();
  f->ControlsToTool();
  EXPECT_FALSE(t->IncludeFamily);
  EXPECT_TRUE(t->IncludeCode);
  EXPECT_EQ(t->Percent, 75);
  EXPECT_EQ(t->Size.y, 30);
  EXPECT_FALSE(t->WholePicture);
}

}  // namespace
}  // namespace zyl
