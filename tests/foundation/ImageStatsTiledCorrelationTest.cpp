// The frequency-domain score map over images larger than one transform tile: every score
// within one of the direct map's, exact from exactFrom up, at one thread (one band of several
// tiles, partial ones at the right and bottom) and at all threads (bands of their own tiles).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/ImageStats.h"

using namespace zyl;

namespace {

void* ToArr(ArrState s, const cv::Mat& m) {
  void* a = NewMatrAlign(s, t::uint8, m.rows, m.cols);
  for (int r = 0; r < m.rows; ++r)
    for (int c = 0; c < m.cols; ++c) matrRow<uint8_t>(a, r)[c] = m.at<uint8_t>(r, c);
  return a;
}

cv::Mat Texture(int rows, int cols, int seed, double sigma) {
  cv::Mat m(rows, cols, CV_8U);
  cv::RNG rng(seed);
  rng.fill(m, cv::RNG::UNIFORM, 0, 256);
  if (sigma > 0) cv::GaussianBlur(m, m, {0, 0}, sigma);
  cv::normalize(m, m, 0, 255, cv::NORM_MINMAX);
  return m;
}

class ThreadScope {
 public:
  explicit ThreadScope(int n) : old_(cv::getNumThreads()) { cv::setNumThreads(n); }
  ~ThreadScope() { cv::setNumThreads(old_); }
  ThreadScope(const ThreadScope&) = delete;
  ThreadScope& operator=(const ThreadScope&) = delete;

 private:
  int old_;
};

struct TiledCase {
  int rows, cols, tr, tc, r0, c0;  // the template is cut at (r0, c0)
  double sigma;
};

}  // namespace

TEST(ImageStatsTiledCorrelation, ManyTilesAgreeWithDirectSums) {
  const TiledCase cases[] = {
      {1100, 1050, 40, 40, 613, 517, 2.0},  // tiles in both directions, the cut inside a later one
      {1100, 150, 520, 30, 347, 101, 1.0},  // a template longer than the usual tile: two tall tiles
      {1030, 1090, 48, 35, 980, 1050, 0},   // plain noise, the cut in the last partial tile
  };
  int seed = 11;
  for (const TiledCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.rows << " x " << k.cols << ", template " << k.tr << " x " << k.tc);
    ArrScope scope(GlobalArrState);
    const cv::Mat img = Texture(k.rows, k.cols, seed++, k.sigma);
    void* image = ToArr(GlobalArrState, img);
    void* cut = ToArr(GlobalArrState, img(cv::Rect(k.c0, k.r0, k.tc, k.tr)));
    void* other = ToArr(GlobalArrState, Texture(k.tr, k.tc, seed++, k.sigma));
    for (void* tmpl : {cut, other}) {
      void* exact = TemplateCorrelationMap(GlobalArrState, image, tmpl, 0);
      ASSERT_NE(exact, nullptr);
      for (int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        ThreadScope ts(threads == 0 ? cv::getNumThreads() : threads);
        for (int exactFrom : {128, 20}) {
          void* map = TemplateCorrelationMap(GlobalArrState, image, tmpl, exactFrom);
          ASSERT_NE(map, nullptr);
          ASSERT_EQ(MatrRows(map), MatrRows(exact));
          ASSERT_EQ(MatrCols(map), MatrCols(exact));
          int beyondOne = 0, wrongAboveExact = 0;
          for (int r = 0; r < MatrRows(map); ++r) {
            const int32_t* got = matrRow<int32_t>(map, r);
            const int32_t* want = matrRow<int32_t>(exact, r);
            for (int c = 0; c < MatrCols(map); ++c) {
              if (std::abs(got[c] - want[c]) > 1) ++beyondOne;
              if (want[c] >= exactFrom && got[c] != want[c]) ++wrongAboveExact;
            }
          }
          EXPECT_EQ(beyondOne, 0);
          EXPECT_EQ(wrongAboveExact, 0);
          if (tmpl == cut) {
            EXPECT_EQ(matrRow<int32_t>(map, k.r0)[k.c0], 255);
          }
        }
      }
    }
  }
}
