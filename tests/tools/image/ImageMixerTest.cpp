/*
 * Checks how TImageMixer combines two grey pictures pixel by pixel into two named outputs. Image 1
 * is handed to Execute(), while image 2 is chosen from the named images by ImageIndex2. The first
 * test pins the arithmetic of MixPixel() alone; the others run the whole tool with regions,
 * failures, commands and a configuration store. CacheKey() shows the image sizes of the last
 * preparation: a run fills it, the ROI command clears it, and it is saved with the configuration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <opencv2/core.hpp>

#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/image/ImageMixer.h"
#include "tools/image/ImageToolFixture.h"

namespace zyl {
namespace {

using imagetest::ImageToolFixture;

class ImageMixerTest : public ImageToolFixture {
 protected:
  void SetUp() override {
    ImageToolFixture::SetUp();
    // image 2 is "Spare" (index 2): a ramp; image 1 is handed to Execute
    second = cv::Mat(40, 50, CV_8U);
    // The largest value is 4 · 49 + 39 = 235, so the ramp never wraps in 8 bits.
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 50; ++j) second.at<uint8_t>(i, j) = static_cast<uint8_t>(4 * j + i);
    // Names and images are matched by index, so the old picture is deleted first and the new one
    // takes its place at 2.
    images.Delete(2);
    images.Insert(2, Bitmap(second));
    first = cv::Mat(40, 50, CV_8U);
    cv::RNG(3).fill(first, cv::RNG::UNIFORM, 0, 256);
  }
  TImageMixer* Mixer() {
    auto* t = Add<TImageMixer>("TImageMixer", "M" + std::to_string(++made));
    t->WholeImage->Constant = true;
    t->ImageIndex2->Constant = 2;
    // Image 2 is "Spare" and image 1 is not a named image, so writing these two outputs overwrites
    // neither input.
    t->Outputs[0].Destination->Constant = "Out";
    t->Outputs[1].Destination->Constant = "Camera";
    return t;
  }
  cv::Mat first, second;
  int made = 0;
};

TEST_F(ImageMixerTest, ImageMixerPixelRules) {
  // The flags switch four terms in this order: image 1, image 2, ratio, offset. The factors stand
  // in the same order.
  const bool sum[4] = {true, true, false, true};
  const float mean[4] = {0.5f, 0.5f, 255, 0};
  EXPECT_EQ(TImageMixer::MixPixel(1, 2, sum, mean), 2);  // 1.5 rounds to even
  EXPECT_EQ(TImageMixer::MixPixel(1, 4, sum, mean), 2);  // 2.5 rounds to even
  const float diff[4] = {1, -1, 255, 128};
  // 10 - 200 + 128 = -62 is clamped to 0, and below 250 - 10 + 128 = 368 to 255.
  EXPECT_EQ(TImageMixer::MixPixel(10, 200, sum, diff), 0);
  EXPECT_EQ(TImageMixer::MixPixel(250, 10, sum, diff), 255);
  // the ratio term alone starts from 0
  const bool ratio[4] = {false, false, true, false};
  const float f[4] = {1, 1, 255, 0};
  EXPECT_EQ(TImageMixer::MixPixel(77, 5, ratio, f), 0);
  // A divisor of 0 gives 255, even though the numerator is 0 as well.
  EXPECT_EQ(TImageMixer::MixPixel(77, 0, ratio, f), 255);
  // The image 1 term becomes the numerator, and image 2 divides although its own term is off. With
  // 50 and 40 the result 318.75 is clamped to 255.
  const bool scaled[4] = {true, false, true, false};
  EXPECT_EQ(TImageMixer::MixPixel(10, 40, scaled, f), 64);  // 255 · 10 / 40 = 63.75
  EXPECT_EQ(TImageMixer::MixPixel(50, 40, scaled, f), 255);
}

TEST_F(ImageMixerTest, ImageMixerDefaultsGiveMeanAndDifference) {
  TImageMixer* t = Mixer();
  ASSERT_TRUE(t->Execute(Arr(first)));
  const cv::Mat mean = Image("Out"), diff = Image("Camera");
  ASSERT_EQ(mean.size(), first.size());
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 50; ++j) {
      const int a = first.at<uint8_t>(i, j), b = second.at<uint8_t>(i, j);
      // In the default rounding mode nearbyint takes halves to the even number, as MixPixel()
      // does; adding 0.5 and cutting off would turn 2.5 into 3.
      ASSERT_EQ(mean.at<uint8_t>(i, j), static_cast<int>(std::nearbyint((a * 0.5f) + (b * 0.5f)))) << i << "," << j;
      ASSERT_EQ(diff.at<uint8_t>(i, j), std::clamp(a - b + 128, 0, 255)) << i << "," << j;
    }
}

TEST_F(ImageMixerTest, ImageMixerRegionsAndFailures) {
  TImageMixer* t = Mixer();
  t->WholeImage->Constant = false;
  t->Center->X->Constant = 20;
  t->Center->Y->Constant = 25;
  t->Size->X->Constant = 10;
  t->Size->Y->Constant = 16;
  t->Outputs[1].Active->Constant = false;
  // output 1 = image 2 alone: the region of the ramp
  t->Outputs[0].Term[0]->Constant = false;
  t->Outputs[0].Factor[1]->Constant = 1;
  ASSERT_TRUE(t->Execute(Arr(first)));
  cv::Mat out = Image("Out");
  ASSERT_EQ(out.rows, 10);
  ASSERT_EQ(out.cols, 16);
  // The region covers rows 15 to 24 and columns 17 to 32, and cv::Rect wants the column first.
  EXPECT_EQ(cv::countNonZero(out != second(cv::Rect(17, 15, 16, 10))), 0);
  const int kept = t->CacheKey().Size1.x;
  // The key holds the 40 rows of the whole image, not the 10 of the region.
  EXPECT_EQ(kept, 40);
  // an empty destination: not published, false
  t->Outputs[0].Destination->Constant = "";
  EXPECT_FALSE(t->Execute(Arr(first)));
  // image 2 missing or of another type; image 1 not 8-bit
  t->Outputs[0].Destination->Constant = "Out";
  // The fixture has images 0 to 2 only.
  t->ImageIndex2->Constant = 7;
  EXPECT_FALSE(t->Execute(Arr(first)));
  EXPECT_EQ(Status(t), "Bad image or imagetype, image 2");
  t->ImageIndex2->Constant = 2;
  cv::Mat wide(40, 50, CV_16U, cv::Scalar(3));
  EXPECT_FALSE(t->Execute(Arr(wide)));
  EXPECT_EQ(Status(t), "Bad image type, image 1");
  // regions of unequal size
  t->WholeImage->Constant = true;
  // Image 1 has 30 rows and image 2 has 40, so as whole images they cannot be paired pixel by
  // pixel.
  EXPECT_FALSE(t->Execute(Arr(cv::Mat(30, 50, CV_8U, cv::Scalar(1)))));
  EXPECT_EQ(Status(t), "Unequal resampled image sizes");
}

TEST_F(ImageMixerTest, ImageMixerCommandsAndConfiguration) {
  TImageMixer* t = Mixer();
  ASSERT_TRUE(t->Execute(Arr(first)));
  EXPECT_EQ(t->CacheKey().Size2.x, 40);
  std::string answer;
  // a plain box is no rotated box: only corner points set it
  TZylCmd plain("SET;OBJECT=ROI;VALUE=20,25,10,12");
  EXPECT_FALSE(t->ExecuteCmd(plain, answer));
  TZylCmd box("SET;OBJECT=ROI;VALUE={(15;19)(25;19)(25;31)(15;31)}");
  ASSERT_TRUE(t->ExecuteCmd(box, answer));
  // The corners span rows 15 to 25 and columns 19 to 31: centre (20, 25), size (10, 12).
  EXPECT_FLOAT_EQ(t->Center->X->Constant, 20);
  EXPECT_FLOAT_EQ(t->Size->Y->Constant, 12);
  EXPECT_NEAR(t->Angle->Constant, 0, 1e-4);
  EXPECT_EQ(t->CacheKey().Size1.x, -1);  // cleared
  TZylCmd get("GET;OBJECT=ROI");
  ASSERT_TRUE(t->ExecuteCmd(get, answer));
  EXPECT_FALSE(answer.empty());
  // The ROI command has cleared the key, so another run must fill it before WriteConfig() saves
  // the 40 expected below.
  ASSERT_TRUE(t->Execute(Arr(first)));
  t->Outputs[1].Factor[3]->Constant = 100;
  TVrkXXInifile store("x");
  t->WriteConfig(store, "T");
  EXPECT_EQ(store.ReadString("T", "Reference2", ""), "<None>");
  // In the key the output counts from 1 and the factor from 0: Outputs[1].Factor[3] is "Factor23".
  EXPECT_FLOAT_EQ(static_cast<float>(store.ReadFloat("T", "Factor23", 0)), 100);
  EXPECT_EQ(store.ReadInteger("T.CachedImageSize2", "X", 0), 40);
  TImageMixer* u = Mixer();
  u->ReadConfig(store, "T");
  EXPECT_FLOAT_EQ(u->Outputs[1].Factor[3]->Value(), 100);
  EXPECT_EQ(u->CacheKey().Size2.x, 40);  // grids rebuilt at once
  EXPECT_EQ(u->ImageIndex2->Value(), 2);
  // an unknown Reference2 is a configuration error
  errors.clear();
  store.WriteString("T", "Reference2", "Nobody");
  u->ReadConfig(store, "T");
  EXPECT_EQ(u->Reference2, nullptr);
}

}  // namespace
}  // namespace zyl
