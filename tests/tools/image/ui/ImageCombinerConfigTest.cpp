// The ImageCombiner's frame: settings through the controls and back, the pixel count, and the
// stored images edited as working copies.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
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
#include "tools/image/ImageCombiner.h"
#include "tools/image/ImageToolsRegistration.h"
#include "tools/image/ui/ImageCombinerConfig.h"
#include "tools/image/ui/ImageToolFrames.h"

namespace zyl {
namespace {

class ImageCombinerConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterImageTools());
    ASSERT_TRUE(RegisterImageToolFrames());
    tool = dynamic_cast<TImageCombiner*>(list.AddTool(0, "TImageCombiner", "K"));
    ASSERT_NE(tool, nullptr);
  }
  std::unique_ptr<TImageCombinerConfig> Frame() {
    auto make = CheckerClassList().FindConfigFrameFor(*tool);
    std::unique_ptr<TImageCombinerConfig> f(qobject_cast<TImageCombinerConfig*>(make(*tool, nullptr)));
    EXPECT_NE(f, nullptr);
    f->ToolToControls(*tool);
    return f;
  }
  template <class W = QWidget>
  static W* Find(QWidget* f, const char* name) {
    W* w = f->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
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
  auto f = Frame();
  EXPECT_EQ(Find<QComboBox>(f.get(), "cbNThreads")->currentText(), "8");
  EXPECT_EQ(Find<QLabel>(f.get(), "lPixelCount")->text(), "50 x 26");  // 25.5 to the even 26
  EXPECT_TRUE(Find<QRadioButton>(f.get(), "rbFIR")->isChecked());
  EXPECT_FALSE(Find<QLineEdit>(f.get(), "eIIRFactor")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>(f.get(), "eFIRCount")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>(f.get(), "eFactor3")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(f.get(), "eFactorN")->isEnabled());
  Find<QLineEdit>(f.get(), "ePitch")->setText("0");
  EXPECT_EQ(Find<QLabel>(f.get(), "lPixelCount")->text(), "? x ?");
  Find<QLineEdit>(f.get(), "ePitch")->setText("2");
  Find<QRadioButton>(f.get(), "rbIIR")->click();
  EXPECT_TRUE(Find<QLineEdit>(f.get(), "eIIRFactor")->isEnabled());
  Find<QCheckBox>(f.get(), "cbNormalizedActive")->click();
  EXPECT_TRUE(Find<QLineEdit>(f.get(), "eFactorN")->isEnabled());
  f->ValidateControls();
  f->ControlsToTool();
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
  auto f = Frame();
  auto* tabs = Find<QTabBar>(f.get(), "tcStoredImages");
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_TRUE(Find<QLabel>(f.get(), "lSizeWarning")->isHidden());
  // from the ROI: nothing before the tool held a ROI image
  Find<QPushButton>(f.get(), "bAddImage")->click();
  EXPECT_EQ(tabs->count(), 1);
  Feed(cv::Mat(20, 30, CV_8U, cv::Scalar(77)));
  Find<QPushButton>(f.get(), "bAddImage")->click();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), "2");
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_FALSE(Find<QLabel>(f.get(), "lSizeWarning")->isHidden());
  EXPECT_EQ(tool->StoredImages.size(), 1u);  // the tool changes only on apply
  // from a file
  QTemporaryDir dir;
  QImage picture(7, 9, QImage::Format_Grayscale8);
  picture.fill(150);
  const QString file = QDir(dir.path()).filePath("taught.png");
  ASSERT_TRUE(picture.save(file));
  prompt->FileNames = {file, ""};
  Find<QPushButton>(f.get(), "bAddFileImage")->click();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(f->WorkingImages()[2].rows, 9);
  EXPECT_EQ(f->WorkingImages()[2].at<uint8_t>(0, 0), 150);
  // a cancelled file question leaves an empty image
  Find<QPushButton>(f.get(), "bAddFileImage")->click();
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_TRUE(f->WorkingImages()[3].empty());
  // delete the selected (last): the new last is selected
  Find<QPushButton>(f.get(), "bDelete")->click();
  EXPECT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->currentIndex(), 2);
  f->ValidateControls();
  f->ControlsToTool();
  ASSERT_EQ(tool->StoredImages.size(), 3u);
  EXPECT_EQ(tool->StoredImages[1].at<uint8_t>(0, 0), 77);
  Find<QPushButton>(f.get(), "bDeleteAll")->click();
  EXPECT_EQ(tabs->count(), 0);
  EXPECT_FALSE(Find<QPushButton>(f.get(), "bReplaceImage")->isEnabled());
  f->ControlsToTool();
  EXPECT_TRUE(tool->StoredImages.empty());
}

}  // namespace
}  // namespace zyl
