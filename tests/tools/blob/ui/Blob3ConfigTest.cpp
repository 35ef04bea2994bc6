/*
 * Tests the TBlob3 configuration frame: the sort order buttons, the settings TBlob3 adds to the
 * controls shared with Blob2, and the rules by which decimation, Sobel and border-blob removal
 * switch each other off. Values pass from the tool to the controls and back through ToolToControls
 * and ControlsToTool. The rules have to hold after a click as well as when stored settings are
 * merely shown, so both ways are tested.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "tools/blob/Blob3.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/ui/Blob1Config.h"
#include "tools/blob/ui/Blob3Config.h"

namespace zyl {
namespace {

class Blob3ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    ASSERT_TRUE(RegisterBlobToolFrames());
    tool = dynamic_cast<TBlob3*>(list.AddTool(0, "TBlob3", "B3"));
    ASSERT_TRUE(tool);
    auto factory = CheckerClassList().FindConfigFrame(TBlob3::ConfigFrameClass);
    ASSERT_TRUE(factory);
    frame.reset(qobject_cast<TBlob3Config*>(factory(*tool, nullptr)));
    ASSERT_TRUE(frame);
    // The frame carries its class name as object name.
    EXPECT_EQ(frame->objectName(), "TBlob3Config");
    frame->ToolToControls(*tool);
    frame->show();
  }
  // Declared before the frame, so it is destroyed after it and the tool outlives its frame.
  TChecker list;
  TBlob3* tool = nullptr;
  std::unique_ptr<TBlob3Config> frame;
};

TEST_F(Blob3ConfigTest, SortOrderButtonsCarryTheirTags) {
  // The position in this array is the SortOrder value the button stands for, so the order of the
  // names matters.
  const char* buttons[] = {"rbSortContourArea", "rbSortX", "rbSortY", "rbSortXY", "rbSortYX"};
  for (int tag = 0; tag < 5; ++tag) {
    auto* rb = frame->findChild<QRadioButton*>(buttons[tag]);
    ASSERT_TRUE(rb) << buttons[tag];
    QTest::mouseClick(rb, Qt::LeftButton);
    frame->ControlsToTool();
    EXPECT_EQ(tool->SortOrder, tag) << buttons[tag];
    // Moves the tool to the next order, with 4 wrapping round to 0, so that showing it must take
    // the check away from the button just clicked.
    tool->SortOrder = static_cast<uint8_t>((tag + 1) % 5);
    frame->ToolToControls(*tool);
    EXPECT_FALSE(rb->isChecked()) << buttons[tag];
  }
  // a stored order the frame does not offer checks nothing and is kept
  tool->SortOrder = 7;
  frame->ToolToControls(*tool);
  // QButtonGroup returns -1 when no button is checked. ControlsToTool must leave the setting alone
  // in that case, or opening and applying the frame would destroy a stored 7.
  EXPECT_EQ(frame->SortOrder->checkedId(), -1);
  frame->ControlsToTool();
  EXPECT_EQ(tool->SortOrder, 7);
}

TEST_F(Blob3ConfigTest, OwnSettingsRoundTrip) {
  frame->cbWholePicture->setChecked(true);
  frame->cbAscendingContourArea->setChecked(true);
  frame->cbAscendingX->setChecked(false);
  frame->eDistThreshold->setText("7.5");
  frame->cbActiveSmallHoleFilter->setChecked(true);
  frame->eSmallHoleFilterArea->setText("3");
  frame->cbActiveLargeHoleFilter->setChecked(true);
  frame->eLargeHoleFilterArea->setText("500");
  frame->cbFailIfNone->setChecked(true);
  // Clicked and not set: a mouse click also emits clicked(), which setChecked does not.
  QTest::mouseClick(frame->cbActiveDecimation, Qt::LeftButton);
  frame->eDecimation->setText("3");
  frame->eMorph->setText("d1");  // a Blob2 control, shared
  frame->ValidateControls();
  frame->ControlsToTool();
  EXPECT_TRUE(tool->WholePicture);
  EXPECT_TRUE(tool->AscendingContourArea);
  EXPECT_FALSE(tool->AscendingX);
  EXPECT_FLOAT_EQ(tool->DistThreshold, 7.5f);
  EXPECT_TRUE(tool->ActiveSmallHoleFilter);
  EXPECT_FLOAT_EQ(tool->SmallHoleFilterArea, 3);
  EXPECT_TRUE(tool->ActiveLargeHoleFilter);
  EXPECT_FLOAT_EQ(tool->LargeHoleFilterArea, 500);
  EXPECT_TRUE(tool->FailIfNone);
  // Decimation and its switch are read through Value(), unlike the plain fields around them.
  EXPECT_TRUE(tool->ActiveDecimation->Value());
  EXPECT_EQ(tool->Decimation->Value(), 3);
  EXPECT_EQ(tool->Morph, "d1");
  TBlob3Config again;
  again.ToolToControls(*tool);
  EXPECT_TRUE(again.cbWholePicture->isChecked());
  EXPECT_DOUBLE_EQ(again.eLargeHoleFilterArea->text().toDouble(), 500);
  EXPECT_EQ(again.eDecimation->text(), "3");
  // The enable rules also apply in a frame that was only filled: with decimation on, its edit is
  // enabled and the border-blob box is not.
  EXPECT_TRUE(again.eDecimation->isEnabled());
  EXPECT_FALSE(again.cbActiveBorderBlobs->isEnabled());
}

TEST_F(Blob3ConfigTest, DecimationSobelAndBorderBlobsExcludeEachOther) {
  EXPECT_FALSE(frame->eDecimation->isEnabled());
  EXPECT_FALSE(frame->lDecimation->isEnabled());
  // Ticked first, so that decimation has something to switch off; an unticked box would pass the
  // later check without any rule at work.
  QTest::mouseClick(frame->cbActiveBorderBlobs, Qt::LeftButton);
  ASSERT_TRUE(frame->cbActiveBorderBlobs->isChecked());
  // decimation switches border-blob removal off
  QTest::mouseClick(frame->cbActiveDecimation, Qt::LeftButton);
  EXPECT_TRUE(frame->eDecimation->isEnabled());
  EXPECT_TRUE(frame->bBrowseDecimation->isEnabled());
  EXPECT_FALSE(frame->cbActiveBorderBlobs->isChecked());
  EXPECT_FALSE(frame->cbActiveBorderBlobs->isEnabled());
  // Sobel switches decimation off and keeps it off
  QTest::mouseClick(frame->cbSobel, Qt::LeftButton);
  EXPECT_FALSE(frame->cbActiveDecimation->isChecked());
  EXPECT_FALSE(frame->cbActiveDecimation->isEnabled());
  EXPECT_FALSE(frame->eDecimation->isEnabled());
  // With decimation gone, nothing blocks the border-blob box any more, though Sobel is on.
  EXPECT_TRUE(frame->cbActiveBorderBlobs->isEnabled());
  // The second click turns Sobel off, which makes the decimation box available again.
  QTest::mouseClick(frame->cbSobel, Qt::LeftButton);
  EXPECT_TRUE(frame->cbActiveDecimation->isEnabled());
  // a stored Sobel shows decimation disabled at once
  tool->ActiveSobel = true;
  // Both settings are stored as on, a pair that clicking cannot produce, so ToolToControls itself
  // has to disable the decimation box.
  tool->ActiveDecimation->Constant = true;
  frame->ToolToControls(*tool);
  EXPECT_FALSE(frame->cbActiveDecimation->isEnabled());
}

}  // namespace
}  // namespace zyl
