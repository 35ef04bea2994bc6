// The ImageCombiner's frame: settings through the controls and back, the pixel count, and the
// stored images edited as working copies.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/FrameTester.h"
#include "tools/image/ImageCombiner.h"
#include "tools/image/ImageToolsRegistration.h"
#include "tools/image/ui/ImageCombinerConfig.h"
#include "tools/image/ui/ImageToolFrames.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {
namespace {

class ImageCombinerConfigTest : public ::testing::Test, public test::TFrameTester<TImageCombinerConfig> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterImageTools());
    ASSERT_TRUE(RegisterImageToolFrames());
    tool = dynamic_cast<TImageCombiner*>(list.AddTool(0, "TImageCombiner", "K"));
    ASSERT_NE(tool, nullptr);
  }
  void TearDown() override { frame.reset(); }
  // Runs the tool on a picture so that it holds a ROI image.
  void Feed(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    tool->WholeImage->Constant = true;
    tool->Execute(a);
    kravik::_delArr(GlobalArrState, a);
  }
  TChecker list;
  TImageCombiner* tool = nullptr;
  TScopedPrompt prompt;
};

TEST_F(ImageCombinerConfigTest, ImageCombinerFrameRoundTripsItsSettings) {
  tool->NThreads->Constant = 8;
  tool->Size->X->Constant = 100;
  tool->Size->Y->Constant = 51;
  tool->Pitch->Constant = 2;
  tool->StoredActive->Constant = true;
  tool->Factor3->Constant = 0.25f;
  tool->AverageType->Constant = 1;
  tool->FIRCount->Constant = 4;
  tool->Destination->Constant = "Diff";
  tool->AvgDestination->Constant = "Avg";
  OpenFrame(*tool);
  EXPECT_EQ(Find<QComboBox>("cbNThreads")->currentText(), "8");
  EXPECT_EQ(Find<QLabel>("lPixelCount")->text(), "50 x 26");  // 25.5 to the even 26
  EXPECT_TRUE(Find<QRadioButton>("rbFIR")->isChecked());
  EXPECT_FALSE(Find<QLineEdit>("eIIRFactor")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("eFIRCount")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("eFactor3")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eFactorN")->isEnabled());
  Find<QLineEdit>("ePitch")->setText("0");
  EXPECT_EQ(Find<QLabel>("lPixelCount")->text(), "? x ?");
  Find<QLineEdit>("ePitch")->setText("2");
  Find<QRadioButton>("rbIIR")->click();
  EXPECT_TRUE(Find<QLineEdit>("eIIRFactor")->isEnabled());
  Find<QCheckBox>("cbNormalizedActive")->click();
  EXPECT_TRUE(Find<QLineEdit>("eFactorN")->isEnabled());
  Apply();
  EXPECT_EQ(tool->NThreads->Value(), 8);
  EXPECT_EQ(tool->AverageType->Value(), 0);
  EXPECT_TRUE(tool->NormalizedActive->Value());
  EXPECT_FLOAT_EQ(tool->Factor3->Value(), 0.25f);
  EXPECT_FLOAT_EQ(tool->Size->Value().y, 51);
  EXPECT_EQ(tool->Destination->Value(), "Diff");
  EXPECT_EQ(tool->AvgDestination->Value(), "Avg");
}

TEST_F(ImageCombinerConfigTest, ImageCombinerFrameEditsWorkingCopiesOfTheStoredImages) {
  tool->StoredImages = {cv::Mat(10, 12, CV_8U, cv::Scalar(5))};
  OpenFrame(*tool);
  auto* tabs = Find<QTabBar>("tcStoredImages");
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_TRUE(Find<QLabel>("lSizeWarning")->isHidden());
  // from the ROI: nothing before the tool held a ROI image
  Find<QPushButton>("bAddImage")->click();
  EXPECT_EQ(tabs->count(), 1);
  Feed(cv::Mat(20, 30, CV_8U, cv::Scalar(77)));
  Find<QPushButton>("bAddImage")->click();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), "2");
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_FALSE(Find<QLabel>("lSizeWarning")->isHidden());
  EXPECT_EQ(tool->StoredImages.size(), 1u);  // the tool changes only on apply
  // from a file
  QTemporaryDir dir;
  QImage picture(7, 9, QImage::Format_Grayscale8);
  picture.fill(150);
  const QString file = QDir(dir.path()).filePath("taught.png");
  ASSERT_TRUE(picture.save(file));
  prompt->FileNames = {file, ""};
  Find<QPushButton>("bAddFileImage")->click();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(frame->WorkingImages()[2].rows, 9);
  EXPECT_EQ(frame->WorkingImages()[2].at<uint8_t>(0, 0), 150);
  // a cancelled file question leaves an empty image
  Find<QPushButton>("bAddFileImage")->click();
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_TRUE(frame->WorkingImages()[3].empty());
  // delete the selected (last): the new last is selected
  Find<QPushButton>("bDelete")->click();
  EXPECT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->currentIndex(), 2);
  Apply();
  ASSERT_EQ(tool->StoredImages.size(), 3u);
  EXPECT_EQ(tool->StoredImages[1].at<uint8_t>(0, 0), 77);
  Find<QPushButton>("bDeleteAll")->click();
  EXPECT_EQ(tabs->count(), 0);
  EXPECT_FALSE(Find<QPushButton>("bReplaceImage")->isEnabled());
  frame->ControlsToTool();
  EXPECT_TRUE(tool->StoredImages.empty());
}

// The stored images show in an overlay image view, its status bar giving the picture's and the
// shown region's height and width; a tab clicked shows its image.
TEST_F(ImageCombinerConfigTest, StoredImagesShowInAnOverlayViewWithTheirSizes) {
  tool->StoredImages = {cv::Mat(10, 12, CV_8U, cv::Scalar(5)), cv::Mat(30, 20, CV_8U, cv::Scalar(9)),
                        cv::Mat(0, 0, CV_8U)};
  OpenFrame(*tool);
  auto* view = Find<TOverlayImageWidget>("PaintBox");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Options, 70);
  auto* bar = Find<QStatusBar>("SBZoom");
  ASSERT_NE(bar, nullptr);
  auto panel = [this](int i) { return Find<QLabel>(QString("SBZoomPanel%1").arg(i).toLatin1().constData())->text(); };
  EXPECT_EQ(panel(1), "Image");
  EXPECT_EQ(panel(4), "Selection");
  // the last tab is selected on filling: an empty image clears the sizes
  auto* tabs = Find<QTabBar>("tcStoredImages");
  ASSERT_EQ(tabs->currentIndex(), 2);
  EXPECT_TRUE(view->IsEmpty());
  EXPECT_EQ(panel(2), "");
  test::ShowPagesOf(tabs);
  frame->show();
  QApplication::processEvents();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_EQ(tabs->currentIndex(), 1);
  ASSERT_FALSE(view->IsEmpty());
  EXPECT_EQ(view->Bitmap()->Height(), 30);
  EXPECT_EQ(panel(2), "30x20");
  EXPECT_EQ(panel(5), "30x20");
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  EXPECT_EQ(panel(2), "10x12");
}

// In the tool's configuration dialog the tab bar of the stored images keeps its height, so
// its tabs can be clicked.
TEST_F(ImageCombinerConfigTest, StoredImageTabsShowInTheDialog) {
  tool->StoredImages = {cv::Mat(10, 12, CV_8U, cv::Scalar(5)), cv::Mat(30, 20, CV_8U, cv::Scalar(9))};
  auto dlg = std::make_unique<TCheckerToolConfigDlg>(nullptr, *tool);
  dlg->Frame()->PageControl()->setCurrentWidget(dlg->Frame()->findChild<QWidget*>("tsStoredImages"));
  dlg->show();
  QApplication::processEvents();
  auto* bar = dlg->Frame()->findChild<QTabBar*>("tcStoredImages");
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->count(), 2);
  EXPECT_GE(bar->height(), bar->sizeHint().height());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
  EXPECT_EQ(bar->currentIndex(), 0);
  EXPECT_EQ(dlg->Frame()->findChild<QLabel*>("SBZoomPanel2")->text(), "10x12");
}

}  // namespace
}  // namespace zyl
