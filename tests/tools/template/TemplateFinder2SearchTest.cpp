/*
 * Tests the correlation search on synthetic pictures whose right answer is known. A template is
 * prepared first, then CorrelateTemplate scans a picture for it, at full size or on a decimated
 * copy, and RefineCandidates takes the coarse hits back to full resolution. Positions count x as
 * the row and y as the column, whereas cv::Rect takes the column first. A perfect correlation
 * scores 255.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/tools/template/TemplateTestScene.h"
#include "tools/template/TemplateFinder2Prep.h"
#include "tools/template/TemplateFinder2Search.h"

namespace zyl {
namespace {

TArrOwner Arr(const cv::Mat& m) { return TArrOwner(GlobalArrState, kravik::matToArr(GlobalArrState, m, kravik::t::uint8)); }

using tscene::Smooth;

// Holds the arrays and the prepared set for the whole test, because Prepare returns a reference
// into the set. A second call replaces the set, so an earlier reference must not be used after it.
class TF2SearchTest : public ::testing::Test {
 protected:
  // Prepares the template at one size and angle with factor f.
  const TTF2Prepared& Prepare(const cv::Mat& t, const cv::Mat& mask, int f) {
    image = Arr(t);
    maskArr = Arr(mask);
    set = PrepareTF2Template(GlobalArrState, image.Get(), maskArr.Get(), {100}, {0}, f, false, {});
    // One size and one angle give a single entry. at() throws if the preparation came back empty,
    // instead of reading past the end.
    return set.at(0).at(0);
  }
  TArrOwner image, maskArr;
  TTF2PreparedSet set;
};

TEST_F(TF2SearchTest, FindsAPastedTemplateAndAgreesWithOpenCv) {
  const cv::Mat t = Smooth(20, 24, 1, 1.5);
  cv::Mat scene = Smooth(90, 100, 2, 1.5);
  cv::Mat noisy;
  cv::Mat n16(20, 24, CV_16S);
  // The noise, from a fixed seed, pulls the correlation below 1, so the score is compared at a
  // value other than the full 255. The sum is formed in 16 bits because it can leave 0 … 255; the
  // conversion back saturates.
  cv::RNG(3).fill(n16, cv::RNG::NORMAL, 0, 20);
  cv::Mat t16;
  t.convertTo(t16, CV_16S);
  t16 += n16;
  t16.convertTo(noisy, CV_8U);
  noisy.copyTo(scene(cv::Rect(41, 33, 24, 20)));
  const TTF2Prepared& p = Prepare(t, cv::Mat(20, 24, CV_8U, cv::Scalar(255)), 1);
  const TArrOwner img = Arr(scene);
  for (bool trueMask : {false, true}) {
    TTF2CorrelationSettings s;
    s.TrueMask = trueMask;
    // Starts as true so that the call has to clear it.
    bool tooSmall = true;
    const std::vector<TTF2Candidate> c = CorrelateTemplate(GlobalArrState, img.Get(), p.Full.Get(), p.FullMask.Get(),
                                                           p.FullSpans, p.FullMasked, nullptr, 150, 1, s, tooSmall);
    EXPECT_FALSE(tooSmall);
    ASSERT_EQ(c.size(), 1u) << trueMask;
    EXPECT_FLOAT_EQ(c[0].Position.x, 33);
    EXPECT_FLOAT_EQ(c[0].Position.y, 41);
    cv::Mat res;
    cv::matchTemplate(scene, t, res, cv::TM_CCOEFF_NORMED);
    const double r = res.at<float>(33, 41);
    // The score is 255 times the squared correlation: r = 0.9 would give about 207. The threshold
    // of 150 thus asks for an r of about 0.77.
    EXPECT_NEAR(c[0].Score, 255 * r * r, 1.0) << trueMask;
  }
}

TEST_F(TF2SearchTest, TrueMaskIgnoresMaskedPixelsAndTheGateRefusesFlatGround) {
  const cv::Mat t = Smooth(20, 20, 4, 1.5);
  cv::Mat mask(20, 20, CV_8U, cv::Scalar(255));
  mask(cv::Rect(0, 0, 10, 20)) = 0;  // the left half left out
  cv::Mat scene(60, 60, CV_8U, cv::Scalar(128));
  cv::Mat part = t.clone();
  cv::randu(part(cv::Rect(0, 0, 10, 20)), 0, 256);  // something else under the masked half
  part.copyTo(scene(cv::Rect(25, 15, 20, 20)));
  const TTF2Prepared& p = Prepare(t, mask, 1);
  const TArrOwner img = Arr(scene);
  TTF2CorrelationSettings s;
  bool tooSmall = false;
  std::vector<TTF2Candidate> c = CorrelateTemplate(GlobalArrState, img.Get(), p.Full.Get(), p.FullMask.Get(), p.FullSpans,
                                                   p.FullMasked, nullptr, 250, 1, s, tooSmall);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].Score, 255);
  EXPECT_FLOAT_EQ(c[0].Position.x, 15);
  EXPECT_FLOAT_EQ(c[0].Position.y, 25);
  // Now the random half counts too and keeps the score under 250, which would need a correlation
  // of about 0.99.
  s.TrueMask = false;
  c = CorrelateTemplate(GlobalArrState, img.Get(), p.Full.Get(), p.FullMask.Get(), p.FullSpans, p.FullMasked, nullptr,
                        250, 1, s, tooSmall);
  EXPECT_TRUE(c.empty());
  // flat ground never matches, and a template larger than the image is reported
  const TArrOwner flat = Arr(cv::Mat(40, 40, CV_8U, cv::Scalar(90)));
  s.TrueMask = true;
  // A threshold of 1 would let nearly any correlation through, so the empty result has to come
  // from refusing a picture without contrast.
  c = CorrelateTemplate(GlobalArrState, flat.Get(), p.Full.Get(), p.FullMask.Get(), p.FullSpans, p.FullMasked, nullptr, 1,
                        1, s, tooSmall);
  EXPECT_TRUE(c.empty());
  // The 10 rows are too few for the 20 of the template, though the 40 columns would do: one short
  // side is enough.
  const TArrOwner tiny = Arr(cv::Mat(10, 40, CV_8U, cv::Scalar(90)));
  c = CorrelateTemplate(GlobalArrState, tiny.Get(), p.Full.Get(), p.FullMask.Get(), p.FullSpans, p.FullMasked, nullptr, 1,
                        1, s, tooSmall);
  EXPECT_TRUE(tooSmall);
}

TEST_F(TF2SearchTest, RefinementFindsTheFullResolutionPosition) {
  const cv::Mat t = Smooth(32, 32, 5, 3.0);
  cv::Mat scene = Smooth(120, 120, 6, 3.0);
  t.copyTo(scene(cv::Rect(51, 37, 32, 32)));  // odd position: between decimated cells
  const TTF2Prepared& p = Prepare(t, cv::Mat(32, 32, CV_8U, cv::Scalar(255)), 4);
  const TArrOwner img = Arr(scene);
  TArrOwner dec(GlobalArrState, TF2DecimateMatrix(GlobalArrState, img.Get(), 4, false));
  TTF2CorrelationSettings s;
  s.TrueMask = false;
  bool tooSmall = false;
  // Row 37 and column 51 fall at 9.25 and 12.75 in the picture decimated by 4, so the blocks of
  // picture and template do not line up. The coarse threshold of 180 leaves room for that loss;
  // the refinement then asks for 250.
  const std::vector<TTF2Candidate> coarse =
      CorrelateTemplate(GlobalArrState, dec.Get(), p.Decimated.Get(), p.DecimatedMask.Get(), p.DecimatedSpans,
                        p.DecimatedMasked, nullptr, 180, 4, s, tooSmall);
  ASSERT_FALSE(coarse.empty());
  const std::vector<TTF2Candidate> fine = RefineCandidates(GlobalArrState, img.Get(), p.Full.Get(), p.FullMask.Get(),
                                                           p.FullSpans, p.FullMasked, nullptr, 250, 4, coarse, s);
  ASSERT_FALSE(fine.empty());
  EXPECT_EQ(fine[0].Score, 255);
  EXPECT_FLOAT_EQ(fine[0].Position.x, 37);
  EXPECT_FLOAT_EQ(fine[0].Position.y, 51);
  // a candidate at the border is searched in a window moved inside
  std::vector<TTF2Candidate> edge{TTF2Candidate{{0, 0}}};
  EXPECT_NO_FATAL_FAILURE(RefineCandidates(GlobalArrState, img.Get(), p.Full.Get(), p.FullMask.Get(), p.FullSpans,
                                           p.FullMasked, nullptr, 250, 4, edge, s));
  // A 32 x 32 template has no place in 20 x 20 pixels, so even a threshold of 1 must yield
  // nothing.
  const TArrOwner small = Arr(cv::Mat(20, 20, CV_8U, cv::Scalar(1)));
  EXPECT_TRUE(RefineCandidates(GlobalArrState, small.Get(), p.Full.Get(), p.FullMask.Get(), p.FullSpans, p.FullMasked,
                               nullptr, 1, 4, coarse, s)
                  .empty());
}

TEST_F(TF2SearchTest, SubImageScoreIgnoresTheSignOfTheCorrelation) {
  const cv::Mat t = Smooth(20, 20, 7, 1.5);
  cv::Mat scene = t.clone();
  const TArrOwner ta = Arr(t);
  std::vector<XYf> points;
  for (int r = 5; r < 12; ++r)
    for (int c = 5; c < 12; ++c) points.push_back({static_cast<float>(r), static_cast<float>(c)});
  TArrOwner same = Arr(scene);
  EXPECT_EQ(TF2SubImageScore(ta.Get(), same.Get(), {0, 0}, points), 255);
  cv::Mat inv = 255 - scene;
  TArrOwner neg = Arr(inv);
  // The inverted picture correlates at −1, and squaring brings back the full score.
  EXPECT_EQ(TF2SubImageScore(ta.Get(), neg.Get(), {0, 0}, points), 255);
  EXPECT_EQ(TF2SubImageScore(ta.Get(), neg.Get(), {0, 0}, {}), 0);
}

}  // namespace
}  // namespace zyl
