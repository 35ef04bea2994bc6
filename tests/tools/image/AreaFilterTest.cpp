#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>

#include <opencv2/imgproc.hpp>

#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/opencvwrap/OpenCvWrap.h"
#include "tools/image/AreaFilter.h"
#include "tools/image/ImageToolFixture.h"

namespace zyl {
namespace {

using imagetest::ImageToolFixture;

class AreaFilterTest : public ImageToolFixture {
 protected:
  void SetUp() override {
    ImageToolFixture::SetUp();
    opencvwrap::Bind();
    scene = cv::Mat(30, 40, CV_8U);
    cv::RNG(7).fill(scene, cv::RNG::UNIFORM, 0, 256);
    Put(0, scene);  // "Camera", the tool's own image
  }
  void Put(int index, const cv::Mat& m) {
    images.Delete(index);
    images.Insert(index, Bitmap(m));
    cache->ClearEntry(index);  // a new bitmap may reuse the old one's address
  }
  TAreaFilter* Tool(int filterType) {
    auto* t = Add<TAreaFilter>("TAreaFilter", "A" + std::to_string(++made));
    t->FilterType->Constant = filterType;
    return t;
  }
  // Runs the tool on its own image as the tool list does: on the cache's matrix.
  bool Run(TAreaFilter* t) { return t->Execute(cache->GetMatrix(0, 0)); }
  cv::Mat scene;
  int made = 0;
};

TEST_F(AreaFilterTest, FirOnWholeImageMatchesOpenCvInsideAndKeepsTheBorder) {
  TAreaFilter* t = Tool(1);
  t->WholeImage->Constant = true;
  t->FIROffset->Constant = 3;
  t->SetFirCoeffs("0 -1 0\n-1 5 -1\n0 -1 0");
  ASSERT_TRUE(Run(t)) << Status(t);
  const cv::Mat out = Image("Camera");
  cv::Mat ref;
  const cv::Mat k = (cv::Mat_<float>(3, 3) << 0, -1, 0, -1, 5, -1, 0, -1, 0);
  cv::filter2D(scene, ref, CV_8U, k, cv::Point(-1, -1), 3);
  for (int r = 0; r < scene.rows; ++r)
    for (int c = 0; c < scene.cols; ++c) {
      const bool border = r == 0 || c == 0 || r == scene.rows - 1 || c == scene.cols - 1;
      ASSERT_EQ(out.at<uint8_t>(r, c), border ? scene.at<uint8_t>(r, c) : ref.at<uint8_t>(r, c)) << r << "," << c;
    }
}

TEST_F(AreaFilterTest, MedianOfWholeImageEqualsOpenCvMedian) {
  TAreaFilter* t = Tool(3);
  t->WholeImage->Constant = true;
  t->MedianAperture->Constant = 5;
  ASSERT_TRUE(Run(t)) << Status(t);
  cv::Mat ref;
  cv::medianBlur(scene, ref, 5);
  EXPECT_EQ(cv::norm(Image("Camera"), ref, cv::NORM_INF), 0);
}

TEST_F(AreaFilterTest, MedianInPolygonUsesTheRegionBoxAndLeavesTheRest) {
  TAreaFilter* t = Tool(3);
  t->MedianAperture->Constant = 3;
  // pixel centres rows 5 … 14, columns 8 … 27 (x is the row)
  t->Polygons.SetPoints(t->Polygons.Add(), {{4.5f, 7.5f}, {14.5f, 7.5f}, {14.5f, 27.5f}, {4.5f, 27.5f}});
  ASSERT_TRUE(Run(t)) << Status(t);
  const cv::Mat out = Image("Camera");
  const cv::Rect rect(8, 5, 20, 10);
  cv::Mat ref;
  cv::medianBlur(scene(rect), ref, 3);
  for (int r = 0; r < scene.rows; ++r)
    for (int c = 0; c < scene.cols; ++c) {
      const bool in = rect.contains({c, r});
      ASSERT_EQ(out.at<uint8_t>(r, c), in ? ref.at<uint8_t>(r - 5, c - 8) : scene.at<uint8_t>(r, c)) << r << "," << c;
    }
}

TEST_F(AreaFilterTest, NormalizingAndLimits) {
  struct Case {
    int fill, filter, lo, hi;
    bool minOn, maxOn;
    int expect;
  };
  const Case cases[] = {
      {100, 2, 50, 150, false, false, 255},  // uniform: v · 255 / v
      {0, 2, 50, 150, false, false, 0},      // background 0, pixel 0
      {20, 9, 50, 150, true, true, 50},      // an unknown filter filters nothing
      {200, 9, 50, 150, true, true, 150},
      {200, 9, 50, 150, true, false, 200},
      {20, 9, 200, 100, true, true, 100},  // the upper limit wins
  };
  for (const Case& c : cases) {
    Put(0, cv::Mat(12, 14, CV_8U, cv::Scalar(c.fill)));
    TAreaFilter* t = Tool(c.filter);
    t->WholeImage->Constant = true;
    t->NormalizeAperture->Constant = 3;
    t->ActiveMinLimit->Constant = c.minOn, t->ActiveMaxLimit->Constant = c.maxOn;
    t->MinLimit->Constant = c.lo, t->MaxLimit->Constant = c.hi;
    ASSERT_TRUE(Run(t)) << Status(t);
    const cv::Mat out = Image("Camera");
    EXPECT_EQ(cv::countNonZero(out != c.expect), 0) << c.fill << " " << c.filter << " " << c.lo << " " << c.hi;
  }
}

TEST_F(AreaFilterTest, FailuresKeepTheImage) {
  struct Case {
    const char* status;
    std::function<void(TAreaFilter*)> set;
  };
  const Case cases[] = {
      {"No ROI defined", [](TAreaFilter*) {}},
      {"No non-empty polygons defined",
       [](TAreaFilter* t) { t->Polygons.SetPoints(t->Polygons.Add(), {{2, 2}, {8, 8}, {5, 5}}); }},
      {"Invalid destination",
       [](TAreaFilter* t) {
         t->WholeImage->Constant = true;
         t->OutputType->Constant = 1;
         t->Destination->Constant = "Nowhere";
       }},
      {"Energy filter not available", [](TAreaFilter* t) { t->WholeImage->Constant = true; }},
  };
  for (const Case& c : cases) {
    TAreaFilter* t = Tool(c.status[0] == 'E' ? 0 : 3);
    c.set(t);
    EXPECT_FALSE(Run(t)) << c.status;
    EXPECT_EQ(Status(t), c.status);
    EXPECT_EQ(cv::norm(Image("Camera"), scene, cv::NORM_INF), 0) << c.status;
  }
  TAreaFilter* t = Tool(3);
  t->WholeImage->Constant = true;
  EXPECT_FALSE(t->Execute(Arr(cv::Mat(8, 8, CV_16U, cv::Scalar(5)))));
  EXPECT_EQ(Status(t), "Invalid image format");
  opencvwrap::Unbind();
  TAreaFilter* u = Tool(1);
  opencvwrap::Bind();
  u->WholeImage->Constant = true;
  EXPECT_FALSE(Run(u));
  EXPECT_EQ(Status(u), "TessarinOpenCV DLL not found, or wrong version");
}

TEST_F(AreaFilterTest, OutputIntoDestination) {
  // the destination holds an image and Commit is off: only its region pixels change
  Put(1, cv::Mat(scene.size(), CV_8U, cv::Scalar(7)));
  TAreaFilter* t = Tool(3);
  t->MedianAperture->Constant = 3;
  t->OutputType->Constant = 1;
  t->Destination->Constant = "Out";
  t->Commit->Constant = false;
  t->Polygons.SetPoints(t->Polygons.Add(), {{4.5f, 7.5f}, {14.5f, 7.5f}, {14.5f, 27.5f}, {4.5f, 27.5f}});
  ASSERT_TRUE(Run(t)) << Status(t);
  cv::Mat ref;
  cv::medianBlur(scene(cv::Rect(8, 5, 20, 10)), ref, 3);
  const cv::Mat out = Image("Out");
  EXPECT_EQ(out.at<uint8_t>(0, 0), 7);
  EXPECT_EQ(out.at<uint8_t>(5, 8), ref.at<uint8_t>(0, 0));
  EXPECT_EQ(out.at<uint8_t>(14, 27), ref.at<uint8_t>(9, 19));
  EXPECT_EQ(cv::norm(Image("Camera"), scene, cv::NORM_INF), 0);  // the input is untouched
  // a destination of another shape cannot take the pixels
  Put(1, cv::Mat(4, 4, CV_8U, cv::Scalar(7)));
  EXPECT_FALSE(Run(t));
  EXPECT_EQ(Status(t), "Invalid destination");
}

TEST_F(AreaFilterTest, EmptyDestinationIsCopiedAndCommittedAndMorphologyGrowsTheRegion) {
  images.Delete(2);
  images.Insert(2, nullptr);  // "Spare" holds no image yet
  cache->ClearEntry(2);
  TAreaFilter* t = Tool(9);
  t->OutputType->Constant = 1;
  t->Destination->Constant = "Spare";
  t->Commit->Constant = false;
  t->ROIMorph->Constant = "d1";
  t->ActiveMinLimit->Constant = true;
  t->MinLimit->Constant = 255;
  // one pixel (10, 10), dilated to the 3 x 3 square around it
  t->Polygons.SetPoints(t->Polygons.Add(), {{9.5f, 9.5f}, {10.5f, 9.5f}, {10.5f, 10.5f}, {9.5f, 10.5f}});
  ASSERT_TRUE(Run(t)) << Status(t);
  cv::Mat expect = scene.clone();
  expect(cv::Rect(9, 9, 3, 3)).setTo(255);
  EXPECT_EQ(cv::norm(Image("Spare"), expect, cv::NORM_INF), 0);
  EXPECT_EQ(cv::norm(Image("Camera"), scene, cv::NORM_INF), 0);
}

TEST_F(AreaFilterTest, InPlaceFilteringWaitsForTheCacheLock) {
  TAreaFilter* t = Tool(1);
  t->WholeImage->Constant = true;
  t->Commit->Constant = false;
  void* image = cache->GetMatrix(0, 0);
  std::future<bool> done;
  {
    auto lock = cache->Lock();
    done = std::async(std::launch::async, [&] { return t->Execute(image); });
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(cv::norm(kravik::matView(image), scene, cv::NORM_INF), 0);
  }
  ASSERT_TRUE(done.get());
  // in place without commit: the cached array changed, the store's bitmap did not
  EXPECT_GT(cv::norm(kravik::matView(image), scene, cv::NORM_INF), 0);
}

TEST_F(AreaFilterTest, CommandsAndConfiguration) {
  TAreaFilter* t = Tool(1);
  std::string answer;
  TZylCmd whole("SET;OBJECT=WHOLEPICTURE;VALUE=1");
  ASSERT_TRUE(t->ExecuteCmd(whole, answer));
  TZylCmd get("GET;OBJECT=WHOLEPICTURE");
  ASSERT_TRUE(t->ExecuteCmd(get, answer));
  EXPECT_EQ(answer, "1");
  TZylCmd badNumber("SET;OBJECT=ROI;VALUE={(1;1)(9;1)(9;9)};NUMBER=x");
  errors.clear();
  EXPECT_FALSE(t->ExecuteCmd(badNumber, answer));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("ERROR: ExecuteCmd index \"x\" not valid"), std::string::npos);
  TZylCmd second("SET;OBJECT=ROI;VALUE={(1;1)(9;1)(9;9)};NUMBER=2");
  ASSERT_TRUE(t->ExecuteCmd(second, answer));
  EXPECT_EQ(t->Polygons.Count(), 2);
  t->FIROffset->Constant = 2.5f;
  t->SetFirCoeffs("1 2 3\n\n0 0 1");
  TVrkXXInifile store("x");
  t->WriteConfig(store, "T");
  TAreaFilter* u = Tool(0);
  u->ReadConfig(store, "T");
  EXPECT_TRUE(u->WholeImage->Value());
  EXPECT_EQ(u->FilterType->Value(), 1);
  EXPECT_FLOAT_EQ(u->FIROffset->Value(), 2.5f);
  EXPECT_EQ(u->FirCoeffs(), "1 2 3\n\n0 0 1");
  EXPECT_EQ(u->Polygons.Count(), 2);
  EXPECT_EQ(u->Polygons.GetPolygonText(1), t->Polygons.GetPolygonText(1));
  TZylCmd clear("DELETEALL");
  ASSERT_TRUE(u->ExecuteCmd(clear, answer));
  EXPECT_EQ(u->Polygons.Count(), 0);
}

}  // namespace
}  // namespace zyl
