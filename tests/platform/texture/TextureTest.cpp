#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/texture/Texture.h"

namespace zyl {
namespace {

// A grey grating 128 + a·cos(2π(fx·row + fy·column)), rows × cols.
cv::Mat Grating(int rows, int cols, double fx, double fy, double a = 100) {
  cv::Mat m(rows, cols, CV_8U);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) m.at<uint8_t>(r, c) = cv::saturate_cast<uint8_t>(128 + a * std::cos(2 * M_PI * (fx * r + fy * c)));
  return m;
}

TTextureFeatures Measure(const cv::Mat& m, int dh = 1, int dv = 1, int norm = 0) {
  TTextureFeatures f;
  const int32_t dec[2] = {dh, dv};
  textureMeasureRows(&f, m.ptr<uint8_t>(0), static_cast<ptrdiff_t>(m.step), m.cols, m.rows, dec, norm);
  return f;
}

// The band (1..9) holding the most energy.
std::string Strongest(const TTextureFeatures& f) {
  int best = 1;
  for (int k = 2; k < kTextureBands; ++k)
    if (f[k] > f[best]) best = k;
  return TextureBandNames[best];
}

TEST(Texture, GratingsPutTheirEnergyInTheExpectedBand) {
  struct {
    double fx, fy;  // cycles per pixel down the rows and across the columns
    const char* band;
  } cases[] = {
      {0, 1.0 / 64, "LL"}, {0, 0.25, "LM"},  {0, 0.5, "LH"},    {0.25, 0, "ML"},   {0.5, 0, "HL"},
      {0.25, 0.25, "MM"},  {0.5, 0.5, "HH"}, {0.25, 0.5, "MH"}, {0.5, 0.25, "HM"},
  };
  for (auto c : cases) {
    EXPECT_EQ(Strongest(Measure(Grating(66, 66, c.fx, c.fy))), c.band) << c.fx << " " << c.fy;
  }
  // the measure of a sinusoid: amplitude · |gain| / √2 over whole periods (interior 64 wide)
  const cv::Mat g = Grating(66, 66, 0, 1.0 / 8);
  const TTextureFeatures f = Measure(g);
  EXPECT_NEAR(f[2], 100 * std::sin(M_PI / 4) / std::sqrt(2.0), 0.6);  // LM: M's gain sin(π/4)
  EXPECT_NEAR(f[0], cv::mean(g)[0], 1e-9);                           // DC: the mean
}

TEST(Texture, AGreyOffsetChangesOnlyDc) {
  cv::Mat noise(40, 50, CV_8U);
  cv::randu(noise, 20, 180);
  cv::Mat brighter = noise + 40;
  const TTextureFeatures a = Measure(noise), b = Measure(brighter);
  EXPECT_NEAR(b[0] - a[0], 40, 1e-9);
  for (int k = 1; k < kTextureBands; ++k) EXPECT_NEAR(a[k], b[k], 1e-4) << TextureBandNames[k];
  for (int k = 0; k < kTextureBands; ++k) EXPECT_EQ(a[kTextureBands + k], 1);
  // relative energies sum to 1
  const TTextureFeatures rel = Measure(noise, 1, 1, 1);
  double sum = 0;
  for (int k = 1; k < kTextureBands; ++k) sum += rel[k];
  EXPECT_NEAR(sum, 1, 1e-9);
  EXPECT_EQ(rel[0], a[0]);
}

TEST(Texture, RowsOfARegionAndDecimation) {
  cv::Mat big(120, 160, CV_8U);
  cv::randu(big, 0, 256);
  const cv::Mat region = big(cv::Rect(30, 20, 50, 40));  // rows 160 bytes apart
  ASSERT_FALSE(region.isContinuous());
  const TTextureFeatures fromRegion = Measure(region), fromCopy = Measure(region.clone());
  EXPECT_EQ(fromRegion, fromCopy);
  // a period-4 grating across the columns decimated by 2 horizontally has period 2
  const cv::Mat g = Grating(64, 128, 0, 0.25);
  EXPECT_EQ(Strongest(Measure(g)), "LM");
  EXPECT_EQ(Strongest(Measure(g, 2, 1)), "LH");
  EXPECT_EQ(Strongest(Measure(g, 1, 2)), "LM");  // rows decimated: the grating stays
  // the library call reads the rows as one block
  const cv::Mat block = region.clone();
  TTextureFeatures viaCall;
  const int32_t size[2] = {block.cols, block.rows};
  textureMeasure(&viaCall, block.ptr<uint8_t>(0), size, TextureDefaultDecimation);
  EXPECT_EQ(viaCall, fromCopy);
  // too small for a 3 × 3 neighbourhood: DC only
  const TTextureFeatures tiny = Measure(big(cv::Rect(0, 0, 2, 9)));
  for (int k = 1; k < kTextureBands; ++k) EXPECT_EQ(tiny[k], 0);
}

TEST(Texture, DistanceModesActivityAndDcWeight) {
  TTextureFeatures a, b;
  for (int k = 0; k < kTextureBands; ++k) {
    a[k] = k, b[k] = k + (k % 2 ? 2 : -1);
    a[kTextureBands + k] = b[kTextureBands + k] = 1;
  }
  const int32_t all[kTextureBands] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const int32_t none[kTextureBands] = {};
  const int32_t dcOnly[kTextureBands] = {1};
  EXPECT_EQ(textureDistance(&a, &a, all), 0);
  EXPECT_EQ(textureDistance(&a, &b, none), 0);
  EXPECT_DOUBLE_EQ(textureDistance(&a, &b, all), 5 * 2 + 5 * 1);
  EXPECT_DOUBLE_EQ(textureDistanceMode(&a, &b, all, 1), std::sqrt(5 * 4.0 + 5 * 1.0));
  EXPECT_DOUBLE_EQ(textureDistance(&a, &b, dcOnly), 1);
  ScaleTextureDC(a, 3);
  EXPECT_EQ(a[kTextureBands], 3);
  EXPECT_DOUBLE_EQ(textureDistance(&a, &b, dcOnly), 2);  // the mean of the two weights
  EXPECT_STREQ(textureNormalizationModeDescriptions(0), "Absolute band energies");
  EXPECT_EQ(textureNormalizationModeDescriptions(2), nullptr);
  EXPECT_EQ(textureDistanceModeDescriptions(2), nullptr);
  EXPECT_STREQ(TextureBandNames[9], "HH");
}

}  // namespace
}  // namespace zyl
