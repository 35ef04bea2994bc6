// A blob tool's results read by the logic and linear-scale tools of the same tool list.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/Blob1.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/Intensity.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/LinearScaleTool.h"
#include "tools/data/LogicTool.h"

namespace zyl {
namespace {

class BlobFeedsDataToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    ASSERT_TRUE(RegisterDataTools());
    // three bright discs on a dark ground
    cv::Mat img(80, 120, CV_8U, cv::Scalar(20));
    cv::circle(img, {20, 20}, 8, 230, cv::FILLED);
    cv::circle(img, {60, 40}, 10, 230, cv::FILLED);
    cv::circle(img, {100, 60}, 6, 230, cv::FILLED);
    image = kravik::matToArr(GlobalArrState, img, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, image);

    blob = dynamic_cast<TBlob1*>(list.AddTool(list.Count(), "TBlob1", "Blobs"));
    ASSERT_TRUE(blob);
    blob->Center->X->Constant = 40, blob->Center->Y->Constant = 60;
    blob->Size->X->Constant = 80, blob->Size->Y->Constant = 120;
    blob->ThresholdMin->Constant = 128;
    blob->ThresholdMax->Constant = 255;

    logic = dynamic_cast<TLogicTool*>(list.AddTool(list.Count(), "TLogicTool", "Enough"));
    ASSERT_TRUE(logic);
    TLogicItem c;
    c.Parameter = list.FindResultItem("Blobs.Count");
    ASSERT_TRUE(c.Parameter);
    c.UseMinValue = true;
    c.MinValue = 3;
    logic->Items = {c};

    scale = dynamic_cast<TLinearScaleTool*>(list.AddTool(list.Count(), "TLinearScaleTool", "Twice"));
    ASSERT_TRUE(scale);
    scale->SetReference(blob);
    ASSERT_TRUE(scale->SetInput("Count"));
    scale->Coefficient->Constant = 2;
    scale->Offset->Constant = 1;
  }
  void TearDown() override { kravik::_delArr(GlobalArrState, image); }

  // One pass of the list through its own execution, the reference checks included.
  void RunList() {
    list.ResetAll();
    list.ExecuteTool(*blob, image, true);
    list.ExecuteTool(*logic, nullptr, true);
    list.ExecuteTool(*scale, nullptr, true);
  }

  TChecker list;
  void* image = nullptr;
  TBlob1* blob = nullptr;
  TLogicTool* logic = nullptr;
  TLinearScaleTool* scale = nullptr;
};

TEST_F(BlobFeedsDataToolsTest, ValidRunIsPassedOn) {
  RunList();
  ASSERT_EQ(blob->State(), toolstate::Executed);
  EXPECT_TRUE(blob->ReferenceValid);
  EXPECT_EQ(blob->GetResultFloat("Count"), 3);
  EXPECT_EQ(logic->GetResultFloat("Value"), 1);
  EXPECT_EQ(scale->State(), toolstate::Executed);
  EXPECT_EQ(scale->GetResultFloat("Value"), 7);

  // fewer blobs: the logic tool now reads 2 and answers false
  blob->ThresholdMin->Constant = 250;
  blob->ThresholdMax->Constant = 256;
  RunList();
  EXPECT_TRUE(blob->ReferenceValid);  // nothing found is still a valid result here
  EXPECT_EQ(blob->GetResultFloat("Count"), 0);
  EXPECT_EQ(logic->GetResultFloat("Value"), 0);
  EXPECT_EQ(scale->GetResultFloat("Value"), 1);
}

TEST_F(BlobFeedsDataToolsTest, FailedRunIsNotPassedOn) {
  RunList();
  ASSERT_EQ(scale->GetResultFloat("Value"), 7);
  // a failure (an ROI outside the image) is never read as a result
  blob->Center->X->Constant = 500;
  RunList();
  EXPECT_EQ(blob->State(), toolstate::Error);
  EXPECT_FALSE(blob->ReferenceValid);
  EXPECT_EQ(logic->GetResultFloat("Value"), 0);  // undefined counts as false
  logic->Items[0].TrueOnUndef = true;
  list.ExecuteTool(*logic, nullptr, true);
  EXPECT_EQ(logic->GetResultFloat("Value"), 1);
  EXPECT_NE(scale->State(), toolstate::Executed);  // its reference is not ready

  // asked to fail when none is found: that run is not passed on either
  blob->Center->X->Constant = 40;
  blob->ThresholdMin->Constant = 250;
  blob->FailIfNone->Constant = true;
  RunList();
  EXPECT_FALSE(blob->ReferenceValid);
  EXPECT_NE(scale->State(), toolstate::Executed);
}

TEST_F(BlobFeedsDataToolsTest, IntensityToolFeedsALogicTool) {
  auto* in = dynamic_cast<TIntensity*>(list.AddTool(0, "TIntensity", "Grey"));
  ASSERT_TRUE(in);
  in->X->Constant = 40, in->Y->Constant = 60;
  in->DX->Constant = 40, in->DY->Constant = 40;
  TLogicItem c;
  c.Parameter = in->Results().FindItem("Intensity");
  ASSERT_TRUE(c.Parameter);
  c.UseMinValue = true;
  c.MinValue = 10;
  logic->Items = {c};
  list.ResetAll();
  EXPECT_FALSE(in->ReferenceValid);
  EXPECT_TRUE(list.ExecuteTool(*in, image, true));
  EXPECT_TRUE(in->ReferenceValid);
  list.ExecuteTool(*logic, nullptr, true);
  EXPECT_EQ(logic->GetResultFloat("Value"), 1);
}

}  // namespace
}  // namespace zyl
