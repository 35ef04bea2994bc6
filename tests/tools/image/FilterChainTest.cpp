#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "platform/opencvwrap/OpenCvWrap.h"
#include "tools/image/FilterChain.h"

namespace zyl {
namespace {

class FilterChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = kravik::newArrState();
    settings.RemoveTrend = false;  // every stage off; each test switches on what it needs
  }
  void TearDown() override {
    opencvwrap::Bind();
    kravik::delArrState(state, nullptr);
  }
  void* U8(const cv::Mat& m) { return kravik::matToArr(state, m, kravik::t::uint8); }
  TFilterChainContext Context() {
    kernel = BuildFirKernel(settings.FIRCoeffs);
    return {state, &settings, &kernel, &api};
  }
  cv::Mat Run(const cv::Mat& in) { return kravik::matView(RunFilterChain(Context(), U8(in))).clone(); }
  static cv::Mat Noise(int rows, int cols, int seed, int lo = 0, int hi = 256) {
    cv::Mat m(rows, cols, CV_8U);
    cv::RNG rng(static_cast<uint64>(seed));
    rng.fill(m, cv::RNG::UNIFORM, lo, hi);
    return m;
  }
  static int Diffs(const cv::Mat& a, const cv::Mat& b) { return cv::countNonZero(a != b); }

  kravik::ArrState state = nullptr;
  TFilterChainSettings settings;
  TFirKernel kernel;
  TTessarinOpenCVCApi api;
};

// ---- order, switches and the kernel text -------------------------------------------------------

TEST_F(FilterChainTest, FilterChainOrderIsNormalisedOnReading) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"TMFLSC", "TMFLSCA2E"}, {"TMFLSCA", "TMFLSCA2E"}, {"TMFLSCA2", "TMFLSCA2E"},
               {"TMF", "TMFLSCA2E"},    {"", "TMFLSCA2E"},        {"CTMFLSA2E", "CTMFLSA2E"},
               {"TMFLSCA2EX", "TMFLSCA2E"}, {"XYZXYZ", "XYZXYZA2E"}};
  for (const auto& c : cases) EXPECT_EQ(NormalizeFilterOrder(c.in), c.out) << c.in;
}

TEST_F(FilterChainTest, FilterChainWithNothingOnReturnsItsInput) {
  void* in = U8(Noise(20, 30, 1));
  EXPECT_EQ(RunFilterChain(Context(), in), in);
  // unknown letters are skipped
  settings.FilterOrder = "XYZ?!.,;:";
  settings.ContrastActive = true;
  EXPECT_EQ(RunFilterChain(Context(), in), in);
  // contrast with scale 1 and offset 0 copies
  settings.FilterOrder = DefaultFilterOrder;
  void* out = RunFilterChain(Context(), in);
  EXPECT_NE(out, in);
  EXPECT_EQ(Diffs(kravik::matView(out), kravik::matView(in)), 0);
}

TEST_F(FilterChainTest, FilterChainKernelIsBuiltFromTheCoefficientText) {
  const struct {
    const char* text;
    int rows, cols;
    std::vector<float> values;
  } cases[] = {
      {"0.111 0.111 0.111\n0.111 0.111 0.111\n0.111 0.111 0.111", 3, 3, std::vector<float>(9, 0.111f)},
      {"1 2\n3 4", 3, 3, {1, 2, 0, 3, 4, 0, 0, 0, 0}},
      {"1,5 -2", 1, 3, {1.5f, -2, 0}},
      {"1 2 3\n4  5", 3, 3, {1, 2, 3, 0, 0, 0, 0, 0, 0}},  // double blank: the row stays 0
      {"1 x 3", 1, 3, {0, 0, 0}},
      {"", 1, 1, {0}},
      {"7\n\n8", 3, 1, {7, 0, 8}},
      {"2 2 2\n", 1, 3, {2, 2, 2}},
  };
  for (const auto& c : cases) {
    const TFirKernel k = BuildFirKernel(c.text);
    EXPECT_EQ(k.Rows, c.rows) << c.text;
    EXPECT_EQ(k.Cols, c.cols) << c.text;
    ASSERT_EQ(k.Values.size(), c.values.size()) << c.text;
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_FLOAT_EQ(k.Values[i], c.values[i]) << c.text << " @" << i;
  }
}

// ---- single stages against OpenCV and known answers -------------------------------------------

TEST_F(FilterChainTest, FilterChainContrastEqualsOpenCvScaling) {
  const cv::Mat in = Noise(33, 47, 2);
  settings.ContrastActive = true;
  for (auto [scale, offset] : {std::pair{1.7f, -20.5f}, {0.5f, 0.f}, {-1.f, 255.f}, {3.f, 10.25f}}) {
    settings.ContrastScale = scale;
    settings.ContrastOffset = offset;
    cv::Mat want;
    in.convertTo(want, CV_8U, scale, offset);
    const cv::Mat out = Run(in);
    // single-float arithmetic, rounded halves to even; OpenCV may differ by one at halves
    EXPECT_LE(cv::norm(out, want, cv::NORM_INF), 1) << scale << " " << offset;
    for (int i = 0; i < in.rows; ++i)
      for (int j = 0; j < in.cols; ++j) {
        const float v = std::nearbyint(in.at<uint8_t>(i, j) * scale + offset);
        ASSERT_EQ(out.at<uint8_t>(i, j), v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v)) << i << "," << j;
      }
  }
}

TEST_F(FilterChainTest, FilterChainFirIsAnUnmirroredCorrelationWithRepeatedBorder) {
  settings.FIRActive = true;
  // the default mean kernel on a uniform 100: round(99.9) everywhere
  cv::Mat flat(12, 9, CV_8U, cv::Scalar(100));
  EXPECT_EQ(Diffs(Run(flat), flat), 0);
  // a single weight at the top-left picks the upper-left neighbour
  const cv::Mat in = Noise(20, 25, 3);
  settings.FIRCoeffs = "1 0 0\n0 0 0\n0 0 0";
  cv::Mat out = Run(in);
  for (int i = 1; i < 19; ++i)
    for (int j = 1; j < 24; ++j) ASSERT_EQ(out.at<uint8_t>(i, j), in.at<uint8_t>(i - 1, j - 1)) << i << "," << j;
  for (int j = 1; j < 24; ++j) {
    EXPECT_EQ(out.at<uint8_t>(0, j), out.at<uint8_t>(1, j));
    EXPECT_EQ(out.at<uint8_t>(19, j), out.at<uint8_t>(18, j));
  }
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(out.at<uint8_t>(i, 0), out.at<uint8_t>(i, 1));
    EXPECT_EQ(out.at<uint8_t>(i, 24), out.at<uint8_t>(i, 23));
  }
  // a 5 × 3 kernel with scale and offset against a direct sum in single floats
  settings.FIRCoeffs = "0.1 -0.2 0.3\n0.05 0.5 0.05\n0 0.25 0\n-0.1 0.1 0.2\n0.3 0 -0.3";
  settings.FIRA = 1.5f;
  settings.FIRB = 12;
  out = Run(in);
  const TFirKernel k = BuildFirKernel(settings.FIRCoeffs);
  int off = 0;
  for (int i = 2; i < 18; ++i)
    for (int j = 1; j < 24; ++j) {
      float s = 0;
      for (int a = -2; a <= 2; ++a)
        for (int b = -1; b <= 1; ++b) s += in.at<uint8_t>(i + a, j + b) * k.At(2 + a, 1 + b);
      const float v = std::nearbyint(s * 1.5f + 12);
      const int want = v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v);
      off += std::abs(want - out.at<uint8_t>(i, j)) > 1;
      ASSERT_LE(std::abs(want - out.at<uint8_t>(i, j)), 1) << i << "," << j;
    }
  EXPECT_EQ(off, 0);
  for (int j = 1; j < 24; ++j) EXPECT_EQ(out.at<uint8_t>(0, j), out.at<uint8_t>(2, j));
}

TEST_F(FilterChainTest, FilterChainPercentileEqualsOpenCvRankFilters) {
  const cv::Mat in = Noise(31, 44, 4);
  settings.MedianActive = true;
  settings.Percentile = 50;
  for (int r : {1, 2}) {
    settings.MedianRows = settings.MedianCols = r;
    cv::Mat want;
    cv::medianBlur(in, want, 2 * r + 1);
    EXPECT_EQ(Diffs(Run(in), want), 0) << r;
  }
  // 5 rows × 3 columns: minimum and maximum are erosion and dilation with a repeated border
  settings.MedianRows = 2;
  settings.MedianCols = 1;
  const cv::Mat box = cv::getStructuringElement(cv::MORPH_RECT, {3, 5});
  cv::Mat lo, hi;
  cv::erode(in, lo, box, {-1, -1}, 1, cv::BORDER_REPLICATE);
  cv::dilate(in, hi, box, {-1, -1}, 1, cv::BORDER_REPLICATE);
  settings.Percentile = 0;
  EXPECT_EQ(Diffs(Run(in), lo), 0);
  settings.Percentile = 100;
  EXPECT_EQ(Diffs(Run(in), hi), 0);
  // other ranks and windows against a sort of each window (border repeated)
  for (auto [rows, cols, p] : {std::tuple{2, 1, 30}, {1, 2, 50}, {0, 3, 75}, {3, 3, 10}}) {
    settings.MedianRows = rows;
    settings.MedianCols = cols;
    settings.Percentile = p;
    const cv::Mat out = Run(in);
    const int n = (2 * rows + 1) * (2 * cols + 1);
    const int rank = static_cast<int>(std::lround((n - 1) * p / 100.0));
    for (int i = 0; i < in.rows; ++i)
      for (int j = 0; j < in.cols; ++j) {
        std::vector<int> v;
        for (int a = -rows; a <= rows; ++a)
          for (int b = -cols; b <= cols; ++b)
            v.push_back(in.at<uint8_t>(std::clamp(i + a, 0, in.rows - 1), std::clamp(j + b, 0, in.cols - 1)));
        std::nth_element(v.begin(), v.begin() + rank, v.end());
        ASSERT_EQ(out.at<uint8_t>(i, j), v[static_cast<size_t>(rank)]) << rows << " " << cols << " " << p;
      }
  }
}

TEST_F(FilterChainTest, FilterChainTrendRemovalLevelsPlanes) {
  settings.RemoveTrend = true;
  settings.Divisions = 4;
  // a ramp along the columns becomes its level at the centre column
  cv::Mat ramp(64, 64, CV_8U);
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j) ramp.at<uint8_t>(i, j) = static_cast<uint8_t>(2 * j + 10);
  for (int type : {0, 1}) {
    settings.TrendType = type;
    EXPECT_EQ(Diffs(Run(ramp), cv::Mat(64, 64, CV_8U, cv::Scalar(74))), 0) << type;
  }
  // a uniform image stays as it is
  settings.TrendType = 0;
  const cv::Mat flat(40, 30, CV_8U, cv::Scalar(77));
  EXPECT_EQ(Diffs(Run(flat), flat), 0);
  // a tilt along the rows plus a pattern: the tilt goes, the pattern stays
  cv::Mat tilt(48, 48, CV_8U), pattern(48, 48, CV_8U);
  for (int i = 0; i < 48; ++i)
    for (int j = 0; j < 48; ++j) {
      pattern.at<uint8_t>(i, j) = static_cast<uint8_t>(100 + ((i / 3 + j / 3) % 2 ? 10 : -10));
      tilt.at<uint8_t>(i, j) = static_cast<uint8_t>(pattern.at<uint8_t>(i, j) + i - 24);
    }
  cv::Mat out = Run(tilt);
  cv::Mat diff;
  cv::absdiff(out, pattern, diff);
  double worst = 0;
  cv::minMaxLoc(diff, nullptr, &worst);
  EXPECT_LE(worst, 1);
  settings.Divisions = 0;
  EXPECT_THROW(Run(flat), EFilterChainError);
}

TEST_F(FilterChainTest, FilterChainSobelEqualsOpenCvGradientInside) {
  const cv::Mat in = Noise(25, 36, 5, 0, 64);
  settings.SobelActive = true;
  cv::Mat gx, gy, mag;
  cv::Sobel(in, gx, CV_32F, 1, 0, 3);
  cv::Sobel(in, gy, CV_32F, 0, 1, 3);
  cv::magnitude(gx, gy, mag);
  settings.SobelScale = 2;
  settings.SobelOffset = 3;
  cv::Mat out = Run(in);
  for (int i = 1; i < 24; ++i)
    for (int j = 1; j < 35; ++j) {
      const float g = std::nearbyint(mag.at<float>(i, j) / 4);
      const float v = std::nearbyint(std::min(g, 255.f) * 2 + 3);
      ASSERT_EQ(out.at<uint8_t>(i, j), std::min(v, 255.f)) << i << "," << j;
    }
  for (int j = 0; j < 36; ++j) {
    EXPECT_EQ(out.at<uint8_t>(0, j), out.at<uint8_t>(1, j));
    EXPECT_EQ(out.at<uint8_t>(24, j), out.at<uint8_t>(23, j));
  }
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(out.at<uint8_t>(i, 0), out.at<uint8_t>(i, 1));
    EXPECT_EQ(out.at<uint8_t>(i, 35), out.at<uint8_t>(i, 34));
  }
  // direction: a step rising along the columns points at angle 0, along the rows at a quarter
  settings.SobelType = 1;
  settings.SobelScale = 1;
  settings.SobelOffset = 0;
  cv::Mat step(10, 10, CV_8U, cv::Scalar(10));
  step.colRange(5, 10) = 90;
  EXPECT_EQ(Run(step).at<uint8_t>(5, 5), 0);
  cv::Mat down(10, 10, CV_8U, cv::Scalar(10));
  down.rowRange(5, 10) = 90;
  EXPECT_EQ(Run(down).at<uint8_t>(5, 5), 64);
}

TEST_F(FilterChainTest, FilterChainLowpassEqualsABoxFilterAndHighpassTheRest) {
  const cv::Mat in = Noise(30, 40, 6, 50, 200);
  settings.FilterActive = true;
  settings.SmoothBase = {3, 3};
  settings.SmoothCount = {1, 1};
  cv::Mat box;
  cv::boxFilter(in, box, CV_32F, {3, 3});
  cv::Mat out = Run(in);
  for (int i = 1; i < 29; ++i)
    for (int j = 1; j < 39; ++j) ASSERT_EQ(out.at<uint8_t>(i, j), std::nearbyint(box.at<float>(i, j))) << i << "," << j;
  EXPECT_EQ(out.at<uint8_t>(0, 0), out.at<uint8_t>(1, 1));
  EXPECT_EQ(out.at<uint8_t>(29, 39), out.at<uint8_t>(28, 38));
  // highpass with an offset: input minus its smoothed value
  settings.LowpassPercent = 0;
  settings.FilterOffset = 128;
  cv::Mat high = Run(in);
  for (int i = 1; i < 29; ++i)
    for (int j = 1; j < 39; ++j)
      ASSERT_EQ(high.at<uint8_t>(i, j), in.at<uint8_t>(i, j) - out.at<uint8_t>(i, j) + 128) << i << "," << j;
  // differentiation along the columns of a ramp of slope 3: 128 plus the slope
  cv::Mat ramp(20, 30, CV_8U);
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 30; ++j) ramp.at<uint8_t>(i, j) = static_cast<uint8_t>(3 * j + 20);
  settings.LowpassPercent = 100;
  settings.FilterOffset = 0;
  settings.SmoothCount = {2, 2};
  settings.Differentiation = {0, 2};
  cv::Mat d = Run(ramp);
  EXPECT_EQ(cv::countNonZero(d != 131), 0);
}

TEST_F(FilterChainTest, FilterChainStretchAndEqualiseFollowTheirTables) {
  settings.StretchActive = true;
  // level 1: no count exceeds the threshold; greys below 4 stay, the rest map into 250 … 255
  cv::Mat in(16, 16, CV_8U);
  for (int i = 0; i < 256; ++i) in.at<uint8_t>(i / 16, i % 16) = static_cast<uint8_t>(i);
  settings.StretchRows = settings.StretchCols = 1;
  settings.StretchLevel = 1;
  cv::Mat out = Run(in);
  for (int g = 0; g < 256; ++g) {
    const int v = out.at<uint8_t>(g / 16, g % 16);
    if (g < 4) EXPECT_EQ(v, g);
    else EXPECT_TRUE(v >= 250 && v <= 255) << g << " -> " << v;
  }
  // equalising a single grey maps everything to 255
  settings.StretchType = 1;
  EXPECT_EQ(cv::countNonZero(Run(cv::Mat(3, 5, CV_8U, cv::Scalar(40))) != 255), 0);
  // blocks are equalised each on its own; the last block takes the remainder
  cv::Mat two(10, 11, CV_8U, cv::Scalar(10));
  two(cv::Rect(5, 0, 6, 10)) = 200;
  two.at<uint8_t>(0, 0) = 5;
  settings.StretchRows = 1;
  settings.StretchCols = 2;
  out = Run(two);
  EXPECT_EQ(out.at<uint8_t>(0, 10), 255);
  EXPECT_GE(out.at<uint8_t>(3, 3), 254);  // 50 · (255 / 50) in single floats
  EXPECT_EQ(out.at<uint8_t>(0, 0), static_cast<int>(std::trunc(1 * (255.0f / 50))));
  settings.StretchCols = 0;
  EXPECT_THROW(Run(two), EFilterChainError);
}

// The products of the two tables in the precision they are given: a count times the single
// factor in single floats; the stretch's integer product before its division.
TEST_F(FilterChainTest, FilterChainStretchAndEqualiseKeepTheirPrecision) {
  settings.StretchActive = true;
  settings.StretchRows = settings.StretchCols = 1;
  settings.StretchType = 1;
  // 11 · (255 / 11 as a single) is 255 in single floats, just below it in doubles
  EXPECT_EQ(cv::countNonZero(Run(cv::Mat(1, 11, CV_8U, cv::Scalar(40))) != 255), 0);
  // greys 51 … 79 once each: low 50, high 80; 60 maps to (60 − 50)·246/30 + 4 = 86
  settings.StretchType = 0;
  settings.StretchMinDist = 100;
  settings.StretchLevel = 0.5f;
  cv::Mat in(1, 29, CV_8U);
  for (int i = 0; i < 29; ++i) in.at<uint8_t>(0, i) = static_cast<uint8_t>(51 + i);
  const cv::Mat out = Run(in);
  EXPECT_EQ(out.at<uint8_t>(0, 60 - 51), 86);
  EXPECT_EQ(out.at<uint8_t>(0, 0), 12);  // (51 − 50)·246/30 + 4 = 12.2
}

TEST_F(FilterChainTest, FilterChainCannyAndFastMedianUseTheBinding) {
  cv::Mat in = Noise(40, 50, 8) / 3;
  cv::circle(in, {25, 20}, 12, cv::Scalar(220), cv::FILLED);
  settings.CannyActive = true;
  cv::Mat want;
  cv::Canny(in, want, 100, 200, 3);
  EXPECT_EQ(Diffs(Run(in), want), 0);
  settings.CannyActive = false;
  settings.Median2Active = true;
  settings.Median2Aperture = 5;
  cv::medianBlur(in, want, 5);
  EXPECT_EQ(Diffs(Run(in), want), 0);
  // a wrapper error text becomes the stage's exception
  settings.Median2Aperture = 4;
  EXPECT_THROW(Run(in), EFilterChainError);
  // without the binding
  opencvwrap::Unbind();
  TTessarinOpenCVCApi missing;
  settings.Median2Aperture = 3;
  kernel = BuildFirKernel(settings.FIRCoeffs);
  TFilterChainContext c{state, &settings, &kernel, &missing};
  try {
    RunFilterChain(c, U8(in));
    FAIL() << "no exception";
  } catch (const EFilterChainError& e) {
    EXPECT_STREQ(e.what(), "TessarinOpenCV DLL not found, or wrong version");
  }
  settings.Median2Active = false;
  settings.ContrastActive = true;
  EXPECT_NO_THROW(RunFilterChain(c, U8(in)));
}

TEST_F(FilterChainTest, FilterChainOrderDecidesTheResult) {
  const cv::Mat in = Noise(20, 20, 9, 0, 100);
  settings.FIRActive = true;
  settings.ContrastActive = true;
  settings.ContrastScale = 2;
  settings.ContrastOffset = 7;
  settings.FIRCoeffs = "0 1 0\n0 0 0\n0 0 0";  // picks the upper neighbour
  settings.FilterOrder = "TMFLSCA2E";
  const cv::Mat firThenContrast = Run(in);
  settings.FilterOrder = "CTMFLSA2E";
  const cv::Mat contrastThenFir = Run(in);
  // with a half-weight kernel the two orders differ by the offset's share
  settings.FIRCoeffs = "0 0.5 0\n0 0 0\n0 0 0";
  settings.FilterOrder = "TMFLSCA2E";
  const cv::Mat a = Run(in);
  settings.FilterOrder = "CTMFLSA2E";
  const cv::Mat b = Run(in);
  EXPECT_EQ(Diffs(firThenContrast, contrastThenFir), 0);  // a pure shift commutes with scaling
  EXPECT_GT(Diffs(a, b), 300);
  for (int i = 1; i < 19; ++i)
    for (int j = 1; j < 19; ++j) {
      const int p = in.at<uint8_t>(i - 1, j);
      EXPECT_EQ(a.at<uint8_t>(i, j), static_cast<int>(std::nearbyint(std::nearbyint(p * 0.5f) * 2 + 7)));
      EXPECT_EQ(b.at<uint8_t>(i, j), static_cast<int>(std::nearbyint((p * 2 + 7) * 0.5f)));
    }
}

}  // namespace
}  // namespace zyl
