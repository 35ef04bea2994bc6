#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/kravik/KravikHsi.h"
#include "tests/tools/colour/ColourFixture.h"
#include "tools/colour/ColorStatistics.h"

namespace zyl {
namespace {

using test::LoadPhoto;

// Planes drawn value by value: (hue, saturation, intensity) per pixel.
struct TPlanes {
  cv::Mat h, s, i;
  TPlanes(int rows, int cols) : h(rows, cols, CV_8U, cv::Scalar(0)), s(h.clone()), i(h.clone()) {}
  void Set(int r, int c, int hv, int sv, int iv) {
    h.at<uint8_t>(r, c) = uint8_t(hv), s.at<uint8_t>(r, c) = uint8_t(sv), i.at<uint8_t>(r, c) = uint8_t(iv);
  }
};

TColorFeatures StatsOf(const TPlanes& p) {
  void* h = kravik::matToArr(GlobalArrState, p.h, kravik::t::uint8);
  void* s = kravik::matToArr(GlobalArrState, p.s, kravik::t::uint8);
  void* i = kravik::matToArr(GlobalArrState, p.i, kravik::t::uint8);
  TColorFeatures f;
  HueStatisticsOfPlanes(h, s, i, 0, 0, p.h.rows, p.h.cols, f);
  for (void* a : {h, s, i}) kravik::_delArr(GlobalArrState, a);
  return f;
}

TEST(ColorStatistics, SeparationHueDifferenceAndNames) {
  struct {
    double far, near, db;
  } seps[] = {{0, 5, 100}, {5, 0, 100}, {10, 1, 20}, {1, 10, -20}, {1325, 25, 34.4855}};
  for (auto c : seps) EXPECT_NEAR(SeparationDb(c.far, c.near), c.db, 1e-3) << c.far << " " << c.near;
  struct {
    double a, b, d;
  } hues[] = {{0, 128, 128}, {250, 5, 11}, {7, 7, 0}, {5, 250, 11}, {0, 129, 127}, {255, 0, 1}};
  for (auto c : hues) EXPECT_EQ(HueDifference(c.a, c.b), c.d) << c.a << " " << c.b;
  struct {
    const char* name;
    bool valid;
  } names[] = {{"Red", true},     {"  Red  ", true},    {"   ", false}, {"", false},    {"light-red", false},
               {"v1.2", false},   {"a,b", false},       {"a;b", false}, {"it's", false}, {"say\"", false},
               {"dark red", true}, {"000", true}};
  for (auto c : names) EXPECT_EQ(IsValidClassName(c.name), c.valid) << "'" << c.name << "'";
}

TEST(ColorStatistics, DominantHueWindowAndDeviations) {
  {  // one hue: no deviation
    TPlanes p(4, 5);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 5; ++c) p.Set(r, c, 5, 10 * r, 20 * c);
    const TColorFeatures f = StatsOf(p);
    EXPECT_DOUBLE_EQ(f.H, 5);
    EXPECT_DOUBLE_EQ(f.StdH, 0);
    cv::Scalar ms, ss, mi, si;
    cv::meanStdDev(p.s, ms, ss);
    cv::meanStdDev(p.i, mi, si);
    EXPECT_NEAR(f.S, ms[0], 1e-9);
    EXPECT_NEAR(f.StdS, ss[0], 1e-9);  // population form, as OpenCV
    EXPECT_NEAR(f.I, mi[0], 1e-9);
    EXPECT_NEAR(f.StdI, si[0], 1e-9);
  }
  {  // equal counts at 250 and 4: the window wraps round 0, the mean of 250 and 260 less 256
    TPlanes p(2, 4);
    for (int c = 0; c < 4; ++c) p.Set(0, c, 250, 0, 0), p.Set(1, c, 4, 0, 0);
    const TColorFeatures f = StatsOf(p);
    EXPECT_DOUBLE_EQ(f.H, 255);
    EXPECT_DOUBLE_EQ(f.StdH, 5);
  }
  {  // two clusters far apart with equal counts: the one the lower window start reaches wins
    TPlanes p(1, 6);
    for (int c = 0; c < 3; ++c) p.Set(0, c, 100, 0, 0), p.Set(0, c + 3, 200, 0, 0);
    const TColorFeatures f = StatsOf(p);
    EXPECT_DOUBLE_EQ(f.H, 100);
    EXPECT_DOUBLE_EQ(f.StdH, std::sqrt(5000.0));  // every pixel counts: half at 0, half at 100
  }
  {  // a majority inside one window: pixels outside it do not move the mean, only the deviation
    TPlanes p(1, 5);
    const int hue[] = {40, 50, 60, 50, 180};
    for (int c = 0; c < 5; ++c) p.Set(0, c, hue[c], 0, 0);
    const TColorFeatures f = StatsOf(p);
    EXPECT_DOUBLE_EQ(f.H, 50);
    EXPECT_NEAR(f.StdH, std::sqrt((100.0 + 0 + 100 + 0 + 126.0 * 126) / 5), 1e-9);
  }
}

TEST(ColorStatistics, DistanceTerms) {
  TColorFeatures patch{20, 255, 128, 4, 6, 8}, ref{30, 205, 118, 1, 2, 3};
  const TColorWeights w{4, 1, 1, 1, 1, 1};
  const TColorFlags all{true, true, true, true, true, true}, none{};
  // full saturation at mid intensity: both hue factors are 1
  const double full = std::sqrt(40.0 * 40 + 50 * 50 + 10 * 10 + 3 * 3 + 4 * 4 + 5 * 5);
  for (int type : {0, 1, 2}) EXPECT_NEAR(ColorDistance(patch, ref, all, w, all, type), full, 1e-9) << type;
  EXPECT_EQ(ColorDistance(patch, ref, none, w, all, 0), 0);
  // a grey patch: the hue terms vanish under types 0 and 1 with the S flag, not under type 2
  TColorFeatures grey = patch;
  grey.S = 0;
  const TColorFlags hOnly{true, false, false, false, false, false};
  EXPECT_EQ(ColorDistance(grey, ref, hOnly, w, all, 0), 0);
  EXPECT_EQ(ColorDistance(grey, ref, hOnly, w, all, 1), 0);
  EXPECT_NEAR(ColorDistance(grey, ref, hOnly, w, all, 2), 40, 1e-9);
  // the factors come from the patch: a quarter saturation scales the hue term by 1/2 (type 0)
  // and 1/4 (type 1); the I flag off leaves intensity out of the factor
  TColorFeatures quarter = patch;
  quarter.S = 255.0 / 4;
  quarter.I = 32;  // (128 - 96) / 128 = 1/4, not used below
  const TColorFlags sFlag{false, true, false, false, false, false};
  EXPECT_NEAR(ColorDistance(quarter, ref, hOnly, w, sFlag, 0), 20, 1e-9);
  EXPECT_NEAR(ColorDistance(quarter, ref, hOnly, w, sFlag, 1), 10, 1e-9);
  const TColorFlags iFlag{false, false, true, false, false, false};
  EXPECT_NEAR(ColorDistance(quarter, ref, hOnly, w, iFlag, 1), 10, 1e-9);
}

TEST(ColorStatistics, TextsOfNamesAndNumbers) {
  EXPECT_EQ(QuotedNameTuple({}), "()");
  EXPECT_EQ(QuotedNameTuple({"Red", "Blue"}), "(\"Red\",\"Blue\",)");
  // a stored name that double quotes would not read back is written as Python's repr
  EXPECT_EQ(QuotedNameTuple({"a\"b", "c\\d"}), "('a\"b','c\\\\d',)");
  EXPECT_EQ(FormatG15(0.1 + 0.2), "0.3");
  EXPECT_EQ(FormatG15(1325), "1325");
  EXPECT_EQ(FormatG15(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(RoundEven(2.5), 2);
  EXPECT_EQ(RoundEven(3.5), 4);
  EXPECT_EQ(RoundEven(-0.5), 0);
  std::vector<std::string> taken{"000", "002"};
  auto has = [&](const std::string& n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
  EXPECT_EQ(NextReferenceName(2, has), "003");
  EXPECT_EQ(NextReferenceName(0, has), "001");
  EXPECT_EQ(NextReferenceName(1000, has), "1000");
}

// The conversion written the other way round: hue by the arc cosine, each figure in double.
// `sTie` is set when the saturation lies on a half step, where the rounding of the double
// figure may go either way.
void IndependentHsi(int r, int g, int b, int& h, int& s, int& i, bool& sTie) {
  sTie = false;
  const int sum = r + g + b, mn = std::min({r, g, b});
  i = static_cast<int>(std::nearbyint(sum / 3.0));
  if (r == g && g == b) {
    h = s = 0;
    return;
  }
  const double sv = 255.0 * (1.0 - 3.0 * mn / sum);
  s = static_cast<int>(std::nearbyint(sv));
  sTie = std::fabs(sv - std::floor(sv) - 0.5) < 1e-9;
  const double num = ((r - g) + (r - b)) / 2.0;
  const double den = std::sqrt(double(r - g) * (r - g) + double(r - b) * (g - b));
  double theta = std::acos(std::clamp(num / den, -1.0, 1.0)) * 180.0 / M_PI;
  if (b > g) theta = 360.0 - theta;
  h = static_cast<int>(std::nearbyint(theta * 256.0 / 360.0)) & 255;
}

class HsiOfPhotographs : public ::testing::TestWithParam<const char*> {};

TEST_P(HsiOfPhotographs, PlanesAndStatisticsMatchAnIndependentConversion) {
  cv::Mat photo = LoadPhoto(GetParam());
  if (photo.empty()) GTEST_SKIP() << "scikit-image photographs are not installed";
  void* rgb = kravik::matToArr(GlobalArrState, photo, kravik::t::RGB);
  void *h = nullptr, *s = nullptr, *i = nullptr;
  ASSERT_TRUE(kravik::_rgb2hsiPlanes(GlobalArrState, rgb, h, s, i));
  cv::Mat ih(photo.size(), CV_8U), is(photo.size(), CV_8U), ii(photo.size(), CV_8U);
  int offByOne = 0, worse = 0, satOrInt = 0;
  for (int r = 0; r < photo.rows; ++r)
    for (int c = 0; c < photo.cols; ++c) {
      const cv::Vec4b p = photo.at<cv::Vec4b>(r, c);
      int hv, sv, iv;
      bool tie;
      IndependentHsi(p[2], p[1], p[0], hv, sv, iv, tie);
      ih.at<uint8_t>(r, c) = uint8_t(hv), is.at<uint8_t>(r, c) = uint8_t(sv), ii.at<uint8_t>(r, c) = uint8_t(iv);
      const int d = static_cast<int>(HueDifference(kravik::matrRow<uint8_t>(h, r)[c], hv));
      offByOne += d == 1, worse += d > 1;
      const int ds = std::abs(kravik::matrRow<uint8_t>(s, r)[c] - sv);
      satOrInt += (tie ? ds > 1 : ds != 0) || kravik::matrRow<uint8_t>(i, r)[c] != iv;
      if (tie) is.at<uint8_t>(r, c) = kravik::matrRow<uint8_t>(s, r)[c];
    }
  EXPECT_EQ(worse, 0);
  EXPECT_EQ(satOrInt, 0);
  // the two hue formulas may round a value that lies on a half step differently
  EXPECT_LT(offByOne, photo.rows * photo.cols / 1000);

  TColorFeatures f;
  HueStatistics(GlobalArrState, rgb, f);
  cv::Scalar ms, ss, mi, si;
  cv::meanStdDev(is, ms, ss);
  cv::meanStdDev(ii, mi, si);
  EXPECT_NEAR(f.S, ms[0], 1e-6);
  EXPECT_NEAR(f.StdS, ss[0], 1e-6);
  EXPECT_NEAR(f.I, mi[0], 1e-6);
  EXPECT_NEAR(f.StdI, si[0], 1e-6);
  // the hue deviation from the dominant hue, over the independent hue plane
  double dev = 0;
  for (int r = 0; r < ih.rows; ++r)
    for (int c = 0; c < ih.cols; ++c) dev += std::pow(HueDifference(ih.at<uint8_t>(r, c), f.H), 2);
  EXPECT_NEAR(f.StdH, std::sqrt(dev / (double(ih.rows) * ih.cols)), 0.05);
  EXPECT_GE(f.H, 0);
  EXPECT_LT(f.H, 256);
  for (void* a : {rgb, h, s, i}) kravik::_delArr(GlobalArrState, a);
}

INSTANTIATE_TEST_SUITE_P(Skimage, HsiOfPhotographs, ::testing::Values("chelsea.png", "coffee.png", "astronaut.png"));

TEST(ColorStatistics, RgbStatisticsAsOpenCv) {
  cv::Mat img(37, 53, CV_8UC4);
  cv::randu(img, cv::Scalar::all(0), cv::Scalar::all(256));
  void* rgb = kravik::matToArr(GlobalArrState, img, kravik::t::RGB);
  const auto st = RgbStatistics(rgb);
  cv::Scalar m, sd;
  cv::meanStdDev(img, m, sd);
  for (int k = 0; k < 3; ++k) {  // R, G, B are BGRA channels 2, 1, 0
    EXPECT_NEAR(st[static_cast<size_t>(k)], m[2 - k], 1e-9);
    EXPECT_NEAR(st[static_cast<size_t>(k + 3)], sd[2 - k], 1e-9);
  }
  kravik::_delArr(GlobalArrState, rgb);
}

}  // namespace
}  // namespace zyl
