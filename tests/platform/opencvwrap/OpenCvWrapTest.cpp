/*
 * Compares the wrapper's Canny and median entry points pixel by pixel with direct OpenCV calls,
 * then checks refused arguments and the effect of the binding. The entry points answer nullptr on
 * success and a text on failure. The binding is shared by the whole process and read when a
 * TTessarinOpenCVCApi is created, so an object must be made after the binding it is meant to see.
 */
#include <gtest/gtest.h>

#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "platform/opencvwrap/OpenCvWrap.h"

namespace zyl {
namespace {

class OpenCvWrapTest : public ::testing::Test {
 protected:
  void SetUp() override { state = kravik::newArrState(); }
  void TearDown() override {
    // GoogleTest runs TearDown even when an ASSERT ends the body early, so a test that unbinds
    // cannot leave later ones without entry points.
    opencvwrap::Bind();
    kravik::delArrState(state, nullptr);
  }
  void* U8(const cv::Mat& m) { return kravik::matToArr(state, m, kravik::t::uint8); }
  static cv::Mat Noise(int rows, int cols, int seed) {
    cv::Mat m(rows, cols, CV_8U);
    // A fixed seed gives the same image in every run. The upper bound of fill is exclusive, so
    // values run from 0 to 255.
    cv::RNG rng(static_cast<uint64>(seed));
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
  }
  kravik::ArrState state = nullptr;
};

// A drawn square plus noise: both entry points give exactly what OpenCV gives.
TEST_F(OpenCvWrapTest, OpenCvWrapEntryPointsMatchOpenCv) {
  // Divided by 4 the noise stays at 64 or below, far under the square's 200, so the square's
  // outline gives strong edges.
  cv::Mat img = Noise(61, 83, 7) / 4;
  cv::rectangle(img, cv::Rect(20, 15, 30, 25), cv::Scalar(200), cv::FILLED);
  void* src = U8(img);
  TTessarinOpenCVCApi api;
  ASSERT_TRUE(api.IsAvailable());
  for (int aperture : {3, 5, 7}) {
    void* dst = kravik::_cloneArr(state, src);
    ASSERT_EQ(api.Canny(state, src, dst, 50, 150, aperture, 0), nullptr);
    cv::Mat want;
    cv::Canny(img, want, 50, 150, aperture);
    EXPECT_EQ(cv::countNonZero(want != kravik::matView(dst)), 0) << aperture;
    // Guards against two empty results agreeing: the outline of the 30 x 25 square alone is about
    // 110 pixels long.
    EXPECT_GT(cv::countNonZero(want), 100);
  }
  for (int aperture : {1, 3, 5, 7}) {
    void* dst = kravik::_cloneArr(state, src);
    ASSERT_EQ(api.Smooth(state, src, dst, opencvwrap::SmoothMedian, aperture, 0, 0, 0, 0, 0, 0), nullptr);
    cv::Mat want = img.clone();
    // A median over one pixel changes nothing, so for aperture 1 the clone itself is the expected
    // image.
    if (aperture > 1) cv::medianBlur(img, want, aperture);
    EXPECT_EQ(cv::countNonZero(want != kravik::matView(dst)), 0) << aperture;
  }
}

TEST_F(OpenCvWrapTest, OpenCvWrapBadArgumentsAnswerTexts) {
  void* src = U8(Noise(10, 10, 1));
  void* other = U8(Noise(10, 12, 1));
  void* f = kravik::_newMatrAlign(state, kravik::t::Float, 10, 10, 0);
  // The initialisers make the calls, so the answers are all collected before the loop looks at
  // them. A case departs from a valid call in one respect, named by its first member.
  struct Case {
    const char* what;
    const char* result;
  } cases[] = {
      {"shape", opencvwrap::Canny(state, src, other, 1, 2, 3, 0)},
      {"type", opencvwrap::Smooth(state, f, f, 3, 3, 0, 0, 0, 0, 0, 0)},
      {"aperture", opencvwrap::Canny(state, src, kravik::_cloneArr(state, src), 1, 2, 4, 0)},
      {"even median", opencvwrap::Smooth(state, src, kravik::_cloneArr(state, src), 3, 4, 0, 0, 0, 0, 0, 0)},
      {"kind", opencvwrap::Smooth(state, src, kravik::_cloneArr(state, src), 2, 3, 0, 0, 0, 0, 0, 0)},
      {"no array", opencvwrap::Canny(state, nullptr, src, 1, 2, 3, 0)},
  };
  for (const Case& c : cases) {
    // Has to be an ASSERT: building a std::string from a null pointer is undefined.
    ASSERT_NE(c.result, nullptr) << c.what;
    EXPECT_GT(std::string(c.result).size(), 0u) << c.what;
  }
}

// Without the binding, or with one entry point missing, a tool's object is unavailable, and
// it stays so for its lifetime even when the binding returns.
TEST_F(OpenCvWrapTest, OpenCvWrapAvailabilityFollowsTheBindingAtCreation) {
  opencvwrap::Unbind();
  TTessarinOpenCVCApi none;
  EXPECT_FALSE(none.IsAvailable());
  opencvwrap::BindEntries({&opencvwrap::Canny, nullptr});
  TTessarinOpenCVCApi half;
  EXPECT_FALSE(half.IsAvailable());
  // One entry point being set does not make the object available, so callers have to ask
  // IsAvailable rather than test a single pointer.
  EXPECT_NE(half.Canny, nullptr);
  opencvwrap::Bind();
  TTessarinOpenCVCApi full;
  EXPECT_TRUE(full.IsAvailable());
  EXPECT_FALSE(none.IsAvailable());
  EXPECT_FALSE(half.IsAvailable());
  EXPECT_STREQ(opencvwrap::MissingText, "TessarinOpenCV DLL not found, or wrong version");
}

}  // namespace
}  // namespace zyl
