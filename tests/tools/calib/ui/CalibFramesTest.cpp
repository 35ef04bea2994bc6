/*
 * Drives the configuration frames of the resampler and the external reference directly, without a
 * dialog around them. A test loads a frame with ToolToControls, types and clicks as a user would,
 * and where it checks the tool it validates the controls before ControlsToTool writes them. Tools
 * made by class name need RegisterCalibTools first.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "checker/Checker.h"
#include "foundation/XBitmap.h"
#include "foundation/ZylCmd.h"
#include "tests/support/FrameTester.h"
#include "tools/calib/CalibToolsRegistration.h"
#include "tools/calib/CameraCalibrator.h"
#include "tools/calib/ExternalReference.h"
#include "tools/calib/ImageResampler.h"
#include "tools/calib/ui/ExternalReferenceConfig.h"
#include "tools/calib/ui/ImageResamplerConfig.h"

namespace zyl {
namespace {

using test::TypeInto;

TEST(ImageResamplerConfig, PixelCountRulesAndApply) {
  ASSERT_TRUE(RegisterCalibTools());
  TChecker list;
  auto* r = dynamic_cast<TImageResampler*>(list.AddTool(0, "TImageResampler", "R"));
  TImageResamplerConfig frame;
  frame.ToolToControls(*r);
  EXPECT_EQ(frame.ePitchX->text().toDouble(), 1.0);
  EXPECT_EQ(frame.lPixelCount->text(), "100 x 100");
  TypeInto(frame.ePitchX, "2");
  TypeInto(frame.ePitchY, "0.5");
  // The count is size divided by pitch: 100 / 2 = 50 and 100 / 0.5 = 200.
  EXPECT_EQ(frame.lPixelCount->text(), "50 x 200");
  EXPECT_FALSE(frame.eOutSizeX->isEnabled());
  // The second choice takes the pixel count from the output size, so the pitch edits are locked.
  // Typing 40 changes only the first number; the other stays at 100.
  QTest::mouseClick(frame.rbSizeType[1], Qt::LeftButton);
  EXPECT_TRUE(frame.eOutSizeX->isEnabled());
  EXPECT_FALSE(frame.ePitchX->isEnabled());
  TypeInto(frame.eOutSizeX, "40");
  EXPECT_EQ(frame.lPixelCount->text(), "40 x 100");
  QTest::mouseClick(frame.rbSizeType[2], Qt::LeftButton);
  EXPECT_EQ(frame.lPixelCount->text(), "? x ?");
  QTest::mouseClick(frame.cbWholeImage, Qt::LeftButton);
  EXPECT_FALSE(frame.eCX->isEnabled());
  frame.ValidateControls();
  frame.ControlsToTool();
  EXPECT_EQ(r->SizeType->Value(), 2);
  EXPECT_TRUE(r->WholeImage->Value());
  // Pitch and output size were typed under other size choices, yet both reach the tool: changing
  // the choice does not discard them.
  EXPECT_FLOAT_EQ(r->PitchXY->Value().x, 2);
  EXPECT_FLOAT_EQ(r->OutSize->Value().x, 40);
}

TEST(ImageResamplerConfig, InsideACameraCalibratorTheOutputIsTheCalibratedImage) {
  TCameraCalibrator cal(nullptr);
  // No tool is switched on here, so the fixed destination and the locked choices do not depend on
  // an active chain.
  cal.LinkTools();
  TImageResamplerConfig frame;
  frame.ToolToControls(*cal.GetResampler());
  EXPECT_EQ(frame.cbDestination->currentText(), "<resampled>");
  EXPECT_FALSE(frame.cbDestination->isEnabled());
  EXPECT_FALSE(frame.cbReference->isEnabled());
  EXPECT_FALSE(frame.rbSizeType[2]->isEnabled());
}

TEST(ExternalReferenceConfig, PointsFromTheRoiCommandAndTheWorstPair) {
  ASSERT_TRUE(RegisterCalibTools());
  TChecker list;
  auto* e = dynamic_cast<TExternalReference*>(list.AddTool(0, "TExternalReference", "E"));
  TExternalReferenceConfig frame;
  frame.ToolToControls(*e);
  // Set by hand, since no dialog surrounds the frame here.
  e->ConfigFrameOpen = true;
  EXPECT_EQ(frame.eLocX[1]->text(), "1.000");
  EXPECT_TRUE(frame.cbPairActive[3]->isChecked());
  EXPECT_FALSE(frame.cbPairActive[4]->isChecked());
  frame.PageControl()->setCurrentWidget(frame.tsSetup);
  // Five points fill pairs 0 to 4 and switch on the fifth, which was off; the sixth stays off.
  TZylCmd set("SET;OBJECT=ROI;VALUE={(0;0)(100;0)(100;80)(0;80)(50;40)}");
  std::string answer;
  ASSERT_TRUE(e->ExecuteCmd(set, answer));
  EXPECT_EQ(frame.eLocX[2]->text(), "100.000");
  EXPECT_EQ(frame.eLocY[2]->text(), "80.000");
  EXPECT_TRUE(frame.cbPairActive[4]->isChecked());
  EXPECT_FALSE(frame.cbPairActive[5]->isChecked());
  // External = 2 · local, the fifth pair off by one: its label shows.
  const double ext[5][2] = {{0, 0}, {200, 0}, {200, 160}, {0, 160}, {101, 80}};
  for (int i = 0; i < 5; ++i) {
    TypeInto(frame.eExtX[i], QString::number(ext[i][0]));
    TypeInto(frame.eExtY[i], QString::number(ext[i][1]));
  }
  frame.ValidateControls();
  frame.ControlsToTool();
  // Pairs count from zero, so 4 is the fifth: its local point (50, 40) doubles to (100, 80), but
  // (101, 80) was typed.
  EXPECT_EQ(e->WorstPair, 4);
  EXPECT_FALSE(frame.lMaxDev[4]->isHidden());
  EXPECT_TRUE(frame.lMaxDev[0]->isHidden());
  // A link caption in a local edit turns its copy and paste buttons off.
  ASSERT_TRUE(list.FindResultItemByCaption("E.Number of points"));
  TypeInto(frame.eLocX[0], "E.Number of points");
  EXPECT_FALSE(frame.bCopy[0]->isEnabled());
  // One linked coordinate is enough to block copying the whole point list, while the other pairs
  // can still be copied singly.
  EXPECT_FALSE(frame.bCopyPoints->isEnabled());
  EXPECT_TRUE(frame.bCopy[1]->isEnabled());
}

}  // namespace
}  // namespace zyl
