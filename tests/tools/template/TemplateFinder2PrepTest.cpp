#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/tools/template/TemplateTestScene.h"
#include "tools/template/TemplateFinder2Prep.h"

namespace zyl {
namespace {

TArrOwner Arr(const cv::Mat& m) { return TArrOwner(GlobalArrState, kravik::matToArr(GlobalArrState, m, kravik::t::uint8)); }

using tscene::MatOf;

cv::Mat Smooth(int rows, int cols, int seed) { return tscene::Smooth(rows, cols, seed, 2.5); }

TEST(StepValuesTest, CountsAlikeForPreparationAndSearch) {
  struct TCase {
    bool on;
    float min, max, step;
    size_t count;
    float last;
    bool bad;
  };
  for (const TCase& c : {TCase{false, 90, 110, 10, 1, 100, false}, TCase{true, 90, 110, 10, 3, 110, false},
                         TCase{true, 0, 359, 10, 36, 350, false}, TCase{true, 0, 359, -10, 36, 350, false},
                         TCase{true, 110, 90, 10, 3, 90, false}, TCase{true, 5, 5, 1, 1, 5, false},
                         TCase{true, 0, 10, 0, 1, 0, true}, TCase{true, 0, 1e9f, 1e-6f, 1, 0, true}}) {
    bool bad = false;
    const std::vector<float> v = StepValues(c.on, c.min, c.max, c.step, 100, &bad);
    ASSERT_EQ(v.size(), c.count) << c.min << " " << c.max << " " << c.step;
    EXPECT_FLOAT_EQ(v.back(), c.last);
    EXPECT_EQ(bad, c.bad);
  }
}

TEST(TemplateFinder2PrepTest, MatrixRoutinesAgainstTheirDefinitions) {
  // scaling truncates its size: 0.9 as a Single is just below 0.9
  const TArrOwner t = Arr(Smooth(100, 100, 1));
  TArrOwner up(GlobalArrState, ScaleTemplateImage(GlobalArrState, t.Get(), 1.1f));
  TArrOwner down(GlobalArrState, ScaleTemplateImage(GlobalArrState, t.Get(), 0.9f));
  EXPECT_EQ(MatrRows(up.Get()), 110);
  EXPECT_EQ(MatrRows(down.Get()), 89);
  // a quarter turn about the middle of an odd square equals OpenCV's exact rotation
  const cv::Mat sq = Smooth(21, 21, 2);
  const TArrOwner s = Arr(sq);
  TArrOwner q(GlobalArrState, RotateTemplateImage(GlobalArrState, s.Get(), 0, 90));
  cv::Mat ref;
  // +90° moves (x, y) from the middle to (−y, x) in row/column terms: a turn to the left
  // on screen
  cv::rotate(sq, ref, cv::ROTATE_90_COUNTERCLOCKWISE);
  EXPECT_EQ(cv::norm(MatOf(q.Get()), ref, cv::NORM_INF), 0);
  // any other angle agrees with a bilinear warp within a grey level inside
  TArrOwner r30(GlobalArrState, RotateTemplateImage(GlobalArrState, s.Get(), 7, 30));
  cv::Mat warp;
  const cv::Mat rot = cv::getRotationMatrix2D({10, 10}, 30, 1.0);
  cv::warpAffine(sq, warp, rot, sq.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 7);
  cv::Mat diff;
  cv::absdiff(MatOf(r30.Get())(cv::Rect(6, 6, 9, 9)), warp(cv::Rect(6, 6, 9, 9)), diff);
  double worst;
  cv::minMaxLoc(diff, nullptr, &worst);
  EXPECT_LE(worst, 1);
  EXPECT_EQ(MatOf(r30.Get()).at<uint8_t>(0, 0), 7);  // a corner turned away takes the fill
  // decimation: 10 × 10 by 4 gives 2 × 2; one masked pixel masks its whole block
  cv::Mat mask(10, 10, CV_8U, cv::Scalar(255));
  mask.at<uint8_t>(5, 1) = 0;
  const TArrOwner m = Arr(mask);
  TArrOwner dm(GlobalArrState, TF2DecimateMatrix(GlobalArrState, m.Get(), 4, true));
  ASSERT_EQ(MatrRows(dm.Get()), 2);
  EXPECT_EQ(MatOf(dm.Get()).at<uint8_t>(1, 0), 0);
  EXPECT_EQ(MatOf(dm.Get()).at<uint8_t>(0, 0), 255);
  // spans
  cv::Mat sp(3, 6, CV_8U, cv::Scalar(0));
  sp.at<uint8_t>(0, 2) = sp.at<uint8_t>(0, 4) = 1;
  const TArrOwner spa = Arr(sp);
  const TRowSpans spans = MaskRowSpans(spa.Get());
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0], (std::pair{2, 5}));
  EXPECT_EQ(spans[1], (std::pair{0, 0}));
}

TEST(TemplateFinder2PrepTest, StepsMasksAndFilling) {
  const cv::Mat img = Smooth(40, 40, 3);
  cv::Mat mask(40, 40, CV_8U, cv::Scalar(255));
  mask(cv::Rect(0, 0, 10, 10)) = 0;
  const TArrOwner t = Arr(img), m = Arr(mask);
  // no steps: one prepared template, the template itself with its masked pixels filled
  TTF2PreparedSet one = PrepareTF2Template(GlobalArrState, t.Get(), m.Get(), {100}, {0}, 1, false, {});
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(one[0].size(), 1u);
  const TTF2Prepared& p = one[0][0];
  EXPECT_EQ(p.FullMasked, 100);
  const cv::Mat full = MatOf(p.Full.Get());
  EXPECT_EQ(cv::norm(full(cv::Rect(10, 10, 30, 30)), img(cv::Rect(10, 10, 30, 30)), cv::NORM_INF), 0);
  const double fill = cv::mean(img, mask)[0];
  EXPECT_NEAR(full.at<uint8_t>(0, 0), fill, 0.51);
  EXPECT_EQ(MatOf(p.FullMask.Get()).at<uint8_t>(20, 20), 1);
  // the default steps give 3 × 36 prepared templates
  const std::vector<float> sizes = StepValues(true, 90, 110, 10, 100), angles = StepValues(true, 0, 359, 10, 0);
  TTF2PreparedSet all = PrepareTF2Template(GlobalArrState, t.Get(), m.Get(), sizes, angles, 4, true, {{10, 10}, {20, 20}});
  ASSERT_EQ(all.size(), 3u);
  for (const auto& row : all) EXPECT_EQ(row.size(), 36u);
  EXPECT_EQ(MatrRows(all[2][0].Full.Get()), 44);
  EXPECT_EQ(MatrRows(all[2][0].Decimated.Get()), 11);
  EXPECT_TRUE(all[1][3].HasSubPoints);
  EXPECT_EQ(all[1][0].SubPoints.size(), 100u);
  // a fully masked template fills with 0 and counts every pixel
  const TArrOwner none = Arr(cv::Mat(8, 8, CV_8U, cv::Scalar(0)));
  TTF2PreparedSet z = PrepareTF2Template(GlobalArrState, t.Get(), none.Get(), {100}, {0}, 1, false, {});
  EXPECT_TRUE(z.empty());  // a mask of another size
  TTF2PreparedSet z2 = PrepareTF2Template(GlobalArrState, none.Get(), none.Get(), {100}, {0}, 2, false, {});
  ASSERT_EQ(z2.size(), 1u);
  EXPECT_EQ(z2[0][0].FullMasked, 64);
  EXPECT_EQ(z2[0][0].DecimatedMasked, 16);
  EXPECT_EQ(cv::countNonZero(MatOf(z2[0][0].Full.Get())), 0);
}

}  // namespace
}  // namespace zyl
