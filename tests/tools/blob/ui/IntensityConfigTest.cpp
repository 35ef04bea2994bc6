/*
 * Drives the configuration frames of two intensity tools the way a user would and checks what
 * reaches the tool. The frames under test come from a factory looked up by frame class name, so
 * both registration calls have to run first. ToolToControls loads the controls, the test edits
 * them, ValidateControls throws on unusable text, and ControlsToTool writes the tool. The tests
 * call these last two steps themselves, in that order.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/Intensity.h"
#include "tools/blob/IntensityTool.h"
#include "tools/blob/ui/Blob1Config.h"
#include "tools/blob/ui/IntensityConfig.h"

namespace zyl {
namespace {

// ASSERT_* needs a function returning void, so a failed step here is recorded with EXPECT_* and
// answered with nullptr. Callers must therefore assert the result before using it. The frame
// returned already shows the tool's values.
template <class F>
std::unique_ptr<F> MakeFrame(const char* frameClass, TCustomCheckerTool& tool) {
  auto factory = CheckerClassList().FindConfigFrame(frameClass);
  EXPECT_TRUE(factory) << frameClass;
  if (!factory) return nullptr;
  std::unique_ptr<F> f(qobject_cast<F*>(factory(tool, nullptr)));
  EXPECT_TRUE(f) << frameClass;
  if (f) f->ToolToControls(tool);
  return f;
}

// Sends real key events, which a disabled edit ignores, so a control that depends on a check box
// has to be enabled first. Selecting everything makes the first key replace the old text instead
// of adding to it. A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
void Type(QWidget* frame, const char* edit, const QString& text) {
  auto* e = frame->findChild<QLineEdit*>(edit);
  ASSERT_TRUE(e) << edit;
  e->selectAll();
  QTest::keyClicks(e, text);
}

// Two tools share one checker, so that text typed in the frame of "Grey" can name a result of
// "Src". The frame is declared after the list and is therefore destroyed before it.
class IntensityConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    ASSERT_TRUE(RegisterBlobToolFrames());
    src = dynamic_cast<TIntensity*>(list.AddTool(0, "TIntensity", "Src"));
    tool = dynamic_cast<TIntensity*>(list.AddTool(1, "TIntensity", "Grey"));
    ASSERT_TRUE(src && tool);
    frame = MakeFrame<TIntensityConfig>(TIntensity::ConfigFrameClass, *tool);
    ASSERT_TRUE(frame);
    frame->show();
  }
  TChecker list;
  TIntensity* src = nullptr;
  TIntensity* tool = nullptr;
  std::unique_ptr<TIntensityConfig> frame;
};

TEST_F(IntensityConfigTest, EverySettingRoundTrips) {
  EXPECT_EQ(frame->eClipMax->text(), "255");
  // The click further down toggles the box, so it switches decimation on only because it starts
  // unchecked.
  EXPECT_FALSE(frame->cbActiveDecimation->isChecked());
  Type(frame.get(), "eX", "30.5");
  Type(frame.get(), "eY", "41");
  Type(frame.get(), "eDX", "12.25");
  Type(frame.get(), "eDY", "8");
  Type(frame.get(), "eClipMin", "10");
  Type(frame.get(), "eClipMax", "200");
  QTest::mouseClick(frame->cbClipHist, Qt::LeftButton);
  QTest::mouseClick(frame->cbActiveDecimation, Qt::LeftButton);
  Type(frame.get(), "eDecimation", "2");  // typed once the box enabled it
  frame->ValidateControls();
  frame->ControlsToTool();
  EXPECT_FLOAT_EQ(tool->X->Value(), 30.5f);
  EXPECT_FLOAT_EQ(tool->Y->Value(), 41);
  EXPECT_FLOAT_EQ(tool->DX->Value(), 12.25f);
  EXPECT_FLOAT_EQ(tool->DY->Value(), 8);
  EXPECT_EQ(tool->ClipMin->Value(), 10);
  EXPECT_EQ(tool->ClipMax->Value(), 200);
  EXPECT_TRUE(tool->ClipHist->Value());
  EXPECT_TRUE(tool->ActiveDecimation->Value());
  EXPECT_EQ(tool->Decimation->Value(), 2);

  // A second frame that nobody typed into shows that the values come back from the tool and not
  // from text left in the first frame's controls. It also shows that loading sets the enabled
  // state of eDecimation without a click.
  TIntensityConfig again;
  again.ToolToControls(*tool);
  EXPECT_DOUBLE_EQ(again.eX->text().toDouble(), 30.5);
  EXPECT_DOUBLE_EQ(again.eDX->text().toDouble(), 12.25);
  EXPECT_EQ(again.eClipMin->text(), "10");
  EXPECT_TRUE(again.cbClipHist->isChecked());
  EXPECT_TRUE(again.eDecimation->isEnabled());
}

TEST_F(IntensityConfigTest, DecimationBoxEnablesItsFactor) {
  EXPECT_FALSE(frame->eDecimation->isEnabled());
  EXPECT_FALSE(frame->bBrowseDecimation->isEnabled());
  EXPECT_FALSE(frame->lFactor->isEnabled());
  QTest::mouseClick(frame->cbActiveDecimation, Qt::LeftButton);
  EXPECT_TRUE(frame->eDecimation->isEnabled());
  EXPECT_TRUE(frame->bBrowseDecimation->isEnabled());
  EXPECT_TRUE(frame->lFactor->isEnabled());
  QTest::mouseClick(frame->cbActiveDecimation, Qt::LeftButton);
  EXPECT_FALSE(frame->eDecimation->isEnabled());
}

TEST_F(IntensityConfigTest, AResultNameLinksAndABadNumberWritesNothing) {
  // Text of the form tool.result becomes a link to that result item rather than a number, hence
  // the pointer comparison below.
  Type(frame.get(), "eClipMin", "Src.Min");
  frame->ValidateControls();
  frame->ControlsToTool();
  EXPECT_EQ(tool->ClipMin->LinkedItem(), src->Results().FindItem("Min"));
  Type(frame.get(), "eX", "7");
  Type(frame.get(), "eClipMax", "two");
  EXPECT_ANY_THROW(frame->ValidateControls());
  // The 7 in eX was valid, yet X keeps its 100: ValidateControls checks without writing even the
  // good fields, and ControlsToTool is not reached.
  EXPECT_FLOAT_EQ(tool->X->Value(), 100);
}

TEST_F(IntensityConfigTest, RoiThroughTheClipboard) {
  TScopedPrompt prompt;
  Type(frame.get(), "eX", "40");
  Type(frame.get(), "eY", "60");
  Type(frame.get(), "eDX", "20");
  Type(frame.get(), "eDY", "10");
  QTest::mouseClick(frame->bCopyROI, Qt::LeftButton);
  // One centre value and one extent are overwritten, so the paste has to bring back both kinds: 0
  // to 40 and 0 to 10.
  Type(frame.get(), "eX", "0");
  Type(frame.get(), "eDY", "0");
  QTest::mouseClick(frame->bPasteROI, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(frame->eX->text().toDouble(), 40);
  EXPECT_DOUBLE_EQ(frame->eDY->text().toDouble(), 10);
}

// The tool stores a corner with Height along x and Width along y, while the frame shows a centre
// and extents, so each direction of the transfer has to convert.
TEST(IntensityToolConfigTest, CentreAndExtentsMapToTheCorner) {
  ASSERT_TRUE(RegisterBlobTools());
  ASSERT_TRUE(RegisterBlobToolFrames());
  TChecker list;
  auto* tool = dynamic_cast<TIntensityTool*>(list.AddTool(0, "TIntensityTool", "IT"));
  ASSERT_TRUE(tool);
  tool->Corner = {10, 20};
  tool->Height = 30;
  tool->Width = 50;
  tool->ClipMin = 5;
  auto frame = MakeFrame<TIntensityToolConfig>(TIntensityTool::ConfigFrameClass, *tool);
  ASSERT_TRUE(frame);
  EXPECT_DOUBLE_EQ(frame->eX->text().toDouble(), 25);  // 10 + 30 / 2
  EXPECT_DOUBLE_EQ(frame->eY->text().toDouble(), 45);  // 20 + 50 / 2
  EXPECT_EQ(frame->eClipMin->text(), "5");
  EXPECT_EQ(frame->eClipMax->text(), "255");
  frame->eX->setText("80");
  frame->eY->setText("60,5");  // a comma reads as the decimal mark
  frame->eDX->setText("40");
  frame->eDY->setText("21");
  frame->eClipMin->setText("12");
  frame->eClipMax->setText("240");
  frame->ValidateControls();
  frame->ControlsToTool();
  EXPECT_FLOAT_EQ(tool->Height, 40);
  EXPECT_FLOAT_EQ(tool->Width, 21);
  // The way back subtracts half the extent: 80 - 40 / 2 = 60, and 60.5 - 21 / 2 = 50.
  EXPECT_FLOAT_EQ(tool->Corner.x, 60);
  EXPECT_FLOAT_EQ(tool->Corner.y, 50);
  EXPECT_EQ(tool->ClipMin, 12);
  EXPECT_EQ(tool->ClipMax, 240);
  frame->eClipMax->setText("1.5x");
  EXPECT_ANY_THROW(frame->ValidateControls());
  EXPECT_EQ(tool->ClipMax, 240);
}

}  // namespace
}  // namespace zyl
