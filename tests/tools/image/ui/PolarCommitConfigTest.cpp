// The PolarUnwrap and CommitImage frames: settings through the controls and back, and the
// resampling switch.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tools/image/CommitImage.h"
#include "tools/image/ImageConverter.h"
#include "tools/image/ImageExtrema.h"
#include "tools/image/ImageMerger.h"
#include "tools/image/ImageMixer.h"
#include "tools/image/ImageToolsRegistration.h"
#include "tools/image/PolarUnwrap.h"
#include "tools/image/ui/ImageToolFrames.h"

namespace zyl {
namespace {

class PolarCommitConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterImageTools());
    ASSERT_TRUE(RegisterImageToolFrames());
  }
  std::unique_ptr<TCustomCheckerToolConfig> Frame(TCustomCheckerTool& tool) {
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

TEST_F(PolarCommitConfigTest, PolarUnwrapFrameRoundTripsItsSettings) {
  auto* t = dynamic_cast<TPolarUnwrap*>(list.AddTool(0, "TPolarUnwrap", "P"));
  ASSERT_NE(t, nullptr);
  t->Center->X->Constant = 12.5f;
  t->Radii->Y->Constant = 75;
  t->Angles->X->Constant = -30;
  t->SizeType->Constant = 1;
  t->Sizes->Y->Constant = 256;
  t->Pitches->Y->Constant = 0.5f;
  t->Destination->Constant = "Unwrapped";
  auto f = Frame(*t);
  EXPECT_EQ(Find<QLineEdit>(f.get(), "eCenterX")->text(), "12.5");
  EXPECT_TRUE(Find<QRadioButton>(f.get(), "rbUseSize")->isChecked());
  EXPECT_TRUE(Find<QLineEdit>(f.get(), "eWidth")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(f.get(), "eRadialPitch")->isEnabled());
  // the switch enables the other pair
  Find<QRadioButton>(f.get(), "rbUsePitch")->click();
  EXPECT_TRUE(Find<QLineEdit>(f.get(), "eRadialPitch")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(f.get(), "eWidth")->isEnabled());
  Find<QRadioButton>(f.get(), "rbUseSize")->click();
  // applying writes every setting back
  t->Center->X->Constant = 0;
  t->Radii->Y->Constant = 0;
  t->Angles->X->Constant = 0;
  t->SizeType->Constant = 0;
  t->Sizes->Y->Constant = 0;
  t->Pitches->Y->Constant = 0;
  t->Destination->Constant.clear();
  f->ValidateControls();
  f->ControlsToTool();
  EXPECT_FLOAT_EQ(t->Center->X->Constant, 12.5f);
  EXPECT_FLOAT_EQ(t->Radii->Y->Constant, 75);
  EXPECT_FLOAT_EQ(t->Angles->X->Constant, -30);
  EXPECT_EQ(t->SizeType->Constant, 1);
  EXPECT_EQ(t->Sizes->Value().y, 256);
  EXPECT_FLOAT_EQ(t->Pitches->Y->Constant, 0.5f);
  EXPECT_EQ(t->Destination->Value(), "Unwrapped");
  Find<QLineEdit>(f.get(), "eAngleEnd")->setText("x");
  EXPECT_ANY_THROW(f->ValidateControls());
}

TEST_F(PolarCommitConfigTest, CommitImageFrameSaysThereIsNothingToSet) {
  auto* t = list.AddTool(0, "TCommitImage", "C");
  ASSERT_NE(t, nullptr);
  auto f = Frame(*t);
  EXPECT_EQ(Find<QLabel>(f.get(), "lNoSettings")->text(), "This tool has no settings");
  f->ValidateControls();
  f->ControlsToTool();
}

TEST_F(PolarCommitConfigTest, ImageConverterFrameBandRulesAndRoundTrip) {
  auto* t = dynamic_cast<TImageConverter*>(list.AddTool(0, "TImageConverter", "C"));
  ASSERT_NE(t, nullptr);
  TImageConverter::TPlane& s = t->Planes[1];
  s.Active->Constant = true;
  s.LowActive->Constant = true;
  s.HighActive->Constant = true;
  s.Band->Constant = true;
  s.LowLimit->Constant = 40;
  s.HighValue->Constant = 222;
  t->Roi->Constant = true;
  t->Size->Y->Constant = 33;
  auto f = Frame(*t);
  auto* band = Find<QCheckBox>(f.get(), "cbBandS");
  auto* high = Find<QCheckBox>(f.get(), "cbHiS");
  auto* highSet = Find<QLineEdit>(f.get(), "eHiSetS");
  EXPECT_TRUE(band->isChecked());
  EXPECT_TRUE(band->isEnabled());
  EXPECT_FALSE(highSet->isEnabled());  // band mode uses only the low value
  EXPECT_TRUE(Find(f.get(), "plROI")->isEnabled());
  // a plane that is not transferred disables its filter
  EXPECT_FALSE(Find<QLineEdit>(f.get(), "eLoH")->isEnabled());
  EXPECT_FALSE(Find<QComboBox>(f.get(), "cbDestH")->isEnabled());
  // unchecking "High" unchecks and disables the band
  high->click();
  EXPECT_FALSE(band->isChecked());
  EXPECT_FALSE(band->isEnabled());
  EXPECT_TRUE(highSet->isEnabled());
  Find<QCheckBox>(f.get(), "cbROI")->click();
  EXPECT_FALSE(Find(f.get(), "plROI")->isEnabled());
  f->ValidateControls();
  f->ControlsToTool();
  EXPECT_FALSE(t->Roi->Value());
  EXPECT_FALSE(s.Band->Value());
  EXPECT_FALSE(s.HighActive->Value());
  EXPECT_TRUE(s.LowActive->Value());
  EXPECT_EQ(s.LowLimit->Value(), 40);
  EXPECT_EQ(s.HighValue->Value(), 222);
  EXPECT_FLOAT_EQ(t->Size->Value().y, 33);
}

TEST_F(PolarCommitConfigTest, ImageMixerFrameTermsAndImageTwo) {
  auto* first = list.AddTool(0, "TImageMixer", "Ref");
  auto* t = dynamic_cast<TImageMixer*>(list.AddTool(1, "TImageMixer", "M"));
  ASSERT_TRUE(first && t);
  t->Outputs[1].Active->Constant = false;
  t->Outputs[0].Factor[2]->Constant = 99;
  t->ImageIndex2->Constant = 2;
  auto f = Frame(*t);
  EXPECT_EQ(Find<QLineEdit>(f.get(), "eImageIndex2")->text(), "3");  // shown 1-based
  // output 2 off: its terms are disabled; output 1's ratio term is off: its factor is disabled
  EXPECT_FALSE(Find<QCheckBox>(f.get(), "cbActive21")->isEnabled());
  EXPECT_TRUE(Find<QComboBox>(f.get(), "cbDestination2")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(f.get(), "eFactor14")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>(f.get(), "eFactor11")->isEnabled());
  Find<QCheckBox>(f.get(), "cbActive14")->click();
  EXPECT_TRUE(Find<QLineEdit>(f.get(), "eFactor14")->isEnabled());
  // image 2's reference lists the earlier tools after "<Pixels>"
  auto* ref2 = Find<QComboBox>(f.get(), "cbReference2");
  EXPECT_EQ(ref2->itemText(0), "<Pixels>");
  Find<QLineEdit>(f.get(), "eImageIndex2")->setText("1");
  Find<QLineEdit>(f.get(), "eFactor23")->setText("64");
  f->ValidateControls();
  f->ControlsToTool();
  EXPECT_EQ(t->ImageIndex2->Value(), 0);
  EXPECT_EQ(t->ImageRef2, nullptr);
  EXPECT_TRUE(t->Outputs[0].Term[2]->Value());
  EXPECT_FLOAT_EQ(t->Outputs[0].Factor[2]->Value(), 99);
  EXPECT_FLOAT_EQ(t->Outputs[1].Factor[3]->Value(), 64);
  EXPECT_FALSE(t->Outputs[1].Active->Value());
  EXPECT_EQ(t->Reference2, nullptr);
  Find<QCheckBox>(f.get(), "cbWholeImage")->click();
  EXPECT_FALSE(Find(f.get(), "plROI")->isEnabled());
}

TEST_F(PolarCommitConfigTest, ImageMergerFrameGridAndCalibration) {
  auto* t = dynamic_cast<TImageMerger*>(list.AddTool(0, "TImageMerger", "G"));
  ASSERT_NE(t, nullptr);
  t->ImgSize = {100, 100};
  t->UpdateGrid();
  auto f = Frame(*t);
  EXPECT_EQ(Find<QLineEdit>(f.get(), "eGridSizeX")->text(), "11");
  EXPECT_FALSE(Find<QLineEdit>(f.get(), "eGridSizeX")->isEnabled());
  EXPECT_TRUE(Find<QLabel>(f.get(), "OKImage")->isHidden());
  EXPECT_FALSE(Find<QLabel>(f.get(), "ErrImage")->isHidden());
  // an overlap of 100 % is refused before anything is written
  Find<QLineEdit>(f.get(), "eOverlapX")->setText("100");
  EXPECT_ANY_THROW(f->ValidateControls());
  Find<QLineEdit>(f.get(), "eOverlapX")->setText("20");
  Find<QLineEdit>(f.get(), "eEndY")->setText("500");
  Find<QLineEdit>(f.get(), "eRobot2X")->setText("250.5");
  f->ValidateControls();
  f->ControlsToTool();
  EXPECT_FLOAT_EQ(t->Overlap.x, 20);
  EXPECT_FLOAT_EQ(t->Robot[1].x, 250.5f);
  EXPECT_EQ(t->GridSize.x, 13);  // 100 + 12 · 80 ≥ 1000
  EXPECT_EQ(t->GridSize.y, 6);   // 100 + 5 · 90 ≥ 500
  EXPECT_EQ(Find<QLineEdit>(f.get(), "eGridSizeY")->text(), "6");
}

TEST_F(PolarCommitConfigTest, ImageExtremaFrameLimitsAndRoundTrip) {
  auto* t = dynamic_cast<TImageExtrema*>(list.AddTool(0, "TImageExtrema", "E"));
  ASSERT_NE(t, nullptr);
  t->ActiveMaxArea->Constant = true;
  t->MaxArea->Constant = 42;
  t->SortBy->Constant = 1;
  t->OutRef->Constant = 1;
  auto f = Frame(*t);
  EXPECT_TRUE(Find<QLineEdit>(f.get(), "eMaxArea")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(f.get(), "eMinArea")->isEnabled());
  EXPECT_EQ(Find<QComboBox>(f.get(), "cbSortBy")->currentText(), "Area");
  EXPECT_TRUE(Find<QRadioButton>(f.get(), "RadioButton2")->isChecked());
  Find<QCheckBox>(f.get(), "cbActiveMinCircularity")->click();
  EXPECT_TRUE(Find<QLineEdit>(f.get(), "eMinCircularity")->isEnabled());
  Find<QLineEdit>(f.get(), "eMinCircularity")->setText("0,75");
  Find<QLineEdit>(f.get(), "eThreshold")->setText("25");
  Find<QRadioButton>(f.get(), "RadioButton1")->click();
  f->ValidateControls();
  f->ControlsToTool();
  EXPECT_TRUE(t->ActiveMinCircularity->Value());
  EXPECT_FLOAT_EQ(t->MinCircularity->Value(), 0.75f);
  EXPECT_EQ(t->Threshold->Value(), 25);
  EXPECT_EQ(t->OutRef->Value(), 0);
  EXPECT_EQ(t->SortBy->Value(), 1);
  EXPECT_FLOAT_EQ(t->MaxArea->Value(), 42);
}

}  // namespace
}  // namespace zyl
