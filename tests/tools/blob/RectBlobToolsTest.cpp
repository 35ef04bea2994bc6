#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/VrkXXInifile.h"
#include "checker/RoiCommands.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCounts.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/Blob1.h"
#include "tools/blob/BlobTool.h"
#include "tools/blob/BlobToolsRegistration.h"

namespace zyl {
namespace {

// Discs, a rectangle, a ring with two holes, a border blob and two squares touching at a
// corner, on 60 grey.
cv::Mat Scene() {
  cv::Mat img(120, 160, CV_8U, cv::Scalar(60));
  cv::circle(img, {30, 30}, 17, 200, cv::FILLED);
  cv::rectangle(img, cv::Rect(70, 10, 40, 25), 180, cv::FILLED);
  cv::circle(img, {40, 85}, 22, 220, cv::FILLED);
  cv::circle(img, {32, 85}, 6, 60, cv::FILLED);
  cv::circle(img, {50, 85}, 5, 60, cv::FILLED);
  cv::rectangle(img, cv::Rect(0, 0, 10, 8), 150, cv::FILLED);  // in the corner
  cv::rectangle(img, cv::Rect(120, 60, 10, 10), 250, cv::FILLED);
  cv::rectangle(img, cv::Rect(130, 70, 10, 10), 250, cv::FILLED);
  return img;
}

class RectBlobToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    list.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
  }
  void TearDown() override {
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }
  void* Image(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    images.push_back(a);
    return a;
  }
  template <class T>
  T* Add(const char* cls, const char* name) {
    return dynamic_cast<T*>(list.AddTool(list.Count(), cls, name));
  }
  TBlob1* WholeImageBlob1(const cv::Mat& img, const char* name = "B1") {
    auto* b = Add<TBlob1>("TBlob1", name);
    EXPECT_TRUE(b);
    b->Center->X->Constant = img.rows / 2.0f;
    b->Center->Y->Constant = img.cols / 2.0f;
    b->Size->X->Constant = static_cast<float>(img.rows);
    b->Size->Y->Constant = static_cast<float>(img.cols);
    b->ThresholdMin->Constant = 128;
    b->ThresholdMax->Constant = 255;
    return b;
  }
  double Result(TCustomCheckerTool* t, const std::string& name) { return t->GetResultFloat(name); }
  XYf Point(TCustomCheckerTool* t, const std::string& name) {
    XYf p{-1, -1};
    bool valid = false;
    t->GetPointValue(name, p, valid);
    EXPECT_TRUE(valid) << name;
    return p;
  }

  TChecker list;
  std::vector<std::string> errors;
  std::vector<void*> images;
};

TEST_F(RectBlobToolsTest, Blob1MeasuresLikeConnectedComponents) {
  const cv::Mat img = Scene();
  TBlob1* b = WholeImageBlob1(img);
  ASSERT_TRUE(b->Execute(Image(img))) << b->GetResultFloat("Count");
  EXPECT_TRUE(errors.empty()) << errors.front();
  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(img >= 128, labels, stats, centroids, 8);
  ASSERT_EQ(Result(b, "Count"), n - 1);
  double total = 0;
  for (int i = 1; i < n; ++i) total += stats.at<int>(i, cv::CC_STAT_AREA);
  EXPECT_NEAR(Result(b, "TotalArea"), total, 1e-3);
  // the clipped ROI keeps inside the pixel centres: (rows - 1) x (cols - 1)
  EXPECT_NEAR(Result(b, "Coverage"), total * 100 / (119.0 * 159.0), 1e-3);
  // the ring has the largest contour (holes included); its blob area excludes them
  const int ring = labels.at<int>(85, 40);
  const double ringArea = stats.at<int>(ring, cv::CC_STAT_AREA);
  EXPECT_GT(Result(b, "MaxArea"), ringArea);
  EXPECT_NEAR(Result(b, "BlobArea[0]"), ringArea, 1e-3);
  EXPECT_EQ(Result(b, "HoleCount[0]"), 2);
  // the centre of gravity is the outer contour's: the ring with its holes filled
  cv::Mat filled = (labels == ring);
  cv::circle(filled, {32, 85}, 6, 255, cv::FILLED);
  cv::circle(filled, {50, 85}, 5, 255, cv::FILLED);
  const cv::Moments m = cv::moments(filled, true);
  const XYf c = Point(b, "CenterOfGravity[0]");
  EXPECT_NEAR(c.x, m.m01 / m.m00, 1e-3);  // x is the row
  EXPECT_NEAR(c.y, m.m10 / m.m00, 1e-3);
  EXPECT_NEAR(Result(b, "MaxArea"), m.m00, 1e-3);
  EXPECT_NEAR(Result(b, "Intensity[0]"), 220, 1e-3);
  // ordered by falling contour area
  for (int j = 1; j < Result(b, "Count"); ++j)
    EXPECT_GE(Result(b, "ContourArea[" + std::to_string(j - 1) + "]"),
              Result(b, "ContourArea[" + std::to_string(j) + "]"));
  // the offered reference system has its origin at the largest blob's centre
  const XYf origin = TransformXYf(c, b->ChildSystem);
  EXPECT_NEAR(origin.x, 0, 1e-3);
  EXPECT_NEAR(origin.y, 0, 1e-3);
}

// A tool runs for every image: its ROI mapped to pixels and back is freed with the run.
TEST_F(RectBlobToolsTest, RunsLeaveNoArraysBehind) {
  const cv::Mat img = Scene();
  TBlob1* b = WholeImageBlob1(img);
  void* image = Image(img);
  ASSERT_TRUE(b->Execute(image));
  const int held = kravik::liveArrayCount(b->ArrState);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(b->Execute(image));
  EXPECT_EQ(kravik::liveArrayCount(b->ArrState), held);
}

TEST_F(RectBlobToolsTest, ThresholdWindowEdges) {
  // one column per grey value 95 ... 259 (clipped at 255), 20 rows each
  cv::Mat img(20, 161, CV_8U);
  for (int c = 0; c < img.cols; ++c) img.col(c).setTo(std::min(95 + c, 255));
  TBlob1* b = WholeImageBlob1(img);
  auto passing = [&](float min, float max, bool inclusive) {
    b->ThresholdMin->Constant = min;
    b->ThresholdMax->Constant = max;
    b->MaxInclusive->Constant = inclusive;
    b->Execute(Image(img));
    return Result(b, "TotalArea");
  };
  // the ROI ends at the pixel centres of the last row and column: 19 rows, columns 0 ... 159
  const double rows = img.rows - 1;
  // grey 99 fails, 100 passes, 255 passes (columns 5 ... 159)
  EXPECT_NEAR(passing(100, 256, false), rows * 155, 1e-3);
  // Max 200 exclusive leaves out 200; inclusive takes it
  EXPECT_NEAR(passing(100, 200, false), rows * 100, 1e-3);
  EXPECT_NEAR(passing(100, 200, true), rows * 101, 1e-3);
  // halves round to even: 2.5 -> 2 is below every grey here, 100.5 -> 100
  EXPECT_NEAR(passing(100.5f, 200, false), rows * 100, 1e-3);
  EXPECT_NEAR(passing(101.5f, 200, false), rows * 98, 1e-3);
}

TEST_F(RectBlobToolsTest, AreaRangeIsInclusiveAndSixteenBlobsIndexFifteen) {
  cv::Mat img(100, 200, CV_8U, cv::Scalar(0));
  // 4 x 5 squares of 3 x 3 pixels (area 9) and one of 4 x 4 (area 16)
  for (int i = 0; i < 20; ++i) cv::rectangle(img, cv::Rect(10 + 20 * (i % 5), 10 + 20 * (i / 5), 3, 3), 255, cv::FILLED);
  cv::rectangle(img, cv::Rect(150, 50, 4, 4), 255, cv::FILLED);
  TBlob1* b = WholeImageBlob1(img);
  ASSERT_TRUE(b->Execute(Image(img)));
  EXPECT_EQ(Result(b, "Count"), 21);
  EXPECT_EQ(Result(b, "ContourArea[0]"), 16);
  EXPECT_EQ(b->Results().IndexOf("ContourArea[15]"), -1);
  EXPECT_EQ(Result(b, "ContourArea[14]"), 9);
  b->ActiveMin->Constant = true;
  b->RangeMin->Constant = 9;
  b->ActiveMax->Constant = true;
  b->RangeMax->Constant = 9;
  ASSERT_TRUE(b->Execute(Image(img)));
  EXPECT_EQ(Result(b, "Count"), 20);  // both limits belong to the range
}

TEST_F(RectBlobToolsTest, FailuresAndEmptyResults) {
  cv::Mat img(50, 50, CV_8U, cv::Scalar(0));
  TBlob1* b = WholeImageBlob1(img);
  ASSERT_TRUE(b->Execute(Image(img)));  // nothing found is no failure ...
  EXPECT_EQ(Result(b, "Count"), 0);
  EXPECT_EQ(Result(b, "Coverage"), 0);
  b->FailIfNone->Constant = true;
  EXPECT_FALSE(b->Execute(Image(img)));  // ... unless asked
  b->FailIfNone->Constant = false;

  struct TCase {
    float cx, cy, dx, dy;
    const char* status;
  };
  for (const TCase& c : {TCase{25, 25, 0, 10, "Degenerate ROI"}, TCase{500, 500, 10, 10, "ROI outside image"}}) {
    b->Center->X->Constant = c.cx, b->Center->Y->Constant = c.cy;
    b->Size->X->Constant = c.dx, b->Size->Y->Constant = c.dy;
    EXPECT_FALSE(b->Execute(Image(img)));
    std::string status;
    bool valid;
    b->GetStringValue("StatusText", status, valid);
    EXPECT_EQ(status, c.status);
  }
  EXPECT_FALSE(b->Execute(nullptr));
  std::string status;
  bool valid;
  b->GetStringValue("StatusText", status, valid);
  EXPECT_EQ(status, "Bad image pointer");

  // an erosion that removes every blob leaves no blobs and no failure
  cv::Mat dots(50, 50, CV_8U, cv::Scalar(0));
  cv::rectangle(dots, cv::Rect(10, 10, 2, 2), 255, cv::FILLED);
  TBlob1* e = WholeImageBlob1(dots, "B2");
  e->Morph->Constant = "E2D2";
  ASSERT_TRUE(e->Execute(Image(dots)));
  EXPECT_EQ(Result(e, "Count"), 0);
}

TEST_F(RectBlobToolsTest, Blob1ReadsOlderRoiFormsAndMaxInclusive) {
  TVrkXXInifile store("Tools");
  store.WriteInteger("T.ROI", "Row", 10);
  store.WriteInteger("T.ROI", "Col", 20);
  store.WriteInteger("T.ROI", "Width", 30);
  store.WriteInteger("T.ROI", "Height", 40);
  TBlob1* b = Add<TBlob1>("TBlob1", "Old");
  EXPECT_TRUE(b->MaxInclusive->Value());  // a new tool: inclusive
  b->ReadConfig(store, "T");
  EXPECT_EQ(b->Center->Value().x, 30);
  EXPECT_EQ(b->Center->Value().y, 35);
  EXPECT_EQ(b->Size->Value().x, 40);
  EXPECT_EQ(b->Size->Value().y, 30);
  EXPECT_FALSE(b->MaxInclusive->Value());  // a stored one without the key: exclusive
  EXPECT_FALSE(store.SectionExists("T.ROI"));
}

TEST_F(RectBlobToolsTest, BlobToolCornerRoiLinkedThresholdAndRoundTrip) {
  const cv::Mat img = Scene();
  auto* src = Add<TBlob1>("TBlob1", "Src");  // its "Intensity" result feeds the threshold
  src->Center->X->Constant = 30, src->Center->Y->Constant = 30;
  src->Size->X->Constant = 40, src->Size->Y->Constant = 40;
  src->ThresholdMin->Constant = 128;
  auto* t = Add<TBlobTool>("TBlobTool", "BT");
  t->Corner = {0, 0};
  t->Height = 120, t->Width = 160;
  t->ThresholdMin = 210;
  t->ThresholdMax = 256;
  void* image = Image(img);
  ASSERT_TRUE(src->Execute(image));
  ASSERT_TRUE(t->Execute(image));
  EXPECT_EQ(Result(t, "Count"), 2);  // the ring (220) and the touching squares (250)
  t->MinLink = list.FindResultItem("Src.Intensity");  // 200: the disc joins
  ASSERT_TRUE(t->MinLink);
  ASSERT_TRUE(t->Execute(image));
  EXPECT_EQ(Result(t, "Count"), 3);
  EXPECT_TRUE(t->DependsOn(src));

  TVrkXXInifile store("Tools");
  list.SaveTools(store, "Tools");
  TChecker other;
  ASSERT_TRUE(other.LoadTools(store, "Tools"));
  auto* u = dynamic_cast<TBlobTool*>(other.FindTool("BT"));
  ASSERT_TRUE(u);
  ASSERT_TRUE(u->MinLink);
  EXPECT_EQ(u->MinLink->GetFullName(), "Src.Intensity");
  EXPECT_FLOAT_EQ(u->ThresholdMin, 210);
  EXPECT_FLOAT_EQ(u->Width, 160);

  // nothing found: the tool fails
  t->MinLink = nullptr;
  t->ThresholdMin = 255;
  t->ThresholdMax = 256;
  EXPECT_FALSE(t->Execute(image));
  EXPECT_EQ(Result(t, "Count"), 0);
}

TEST_F(RectBlobToolsTest, RoiCommandsMoveTheBox) {
  auto* t = Add<TBlobTool>("TBlobTool", "BT");
  std::string answer;
  TZylCmd set("SET;OBJECT=ROI;VALUE={(10;20)(30;20)(30;60)(10;60)}");
  ASSERT_TRUE(t->ExecuteCmd(set, answer));
  EXPECT_FLOAT_EQ(t->Corner.x, 10);
  EXPECT_FLOAT_EQ(t->Corner.y, 20);
  EXPECT_FLOAT_EQ(t->Height, 20);
  EXPECT_FLOAT_EQ(t->Width, 40);
  TZylCmd get("GET;OBJECT=ROI");
  ASSERT_TRUE(t->ExecuteCmd(get, answer));
  float cx, cy, ex, ey;  // the reply reads back as the same box
  ASSERT_TRUE(GetSetRoiBox(TZylCmd("SET;OBJECT=ROI;VALUE=" + answer), cx, cy, ex, ey));
  EXPECT_FLOAT_EQ(cx, 20);
  EXPECT_FLOAT_EQ(cy, 40);
  TZylCmd point("SET;OBJECT=ROI;VALUE={(50;50)}");
  ASSERT_TRUE(t->ExecuteCmd(point, answer));
  EXPECT_FLOAT_EQ(t->Corner.x, 40);  // only the centre moves
  EXPECT_FLOAT_EQ(t->Width, 40);
  auto* b = Add<TBlob1>("TBlob1", "B");
  TZylCmd center("SET;OBJECT=CENTER;VALUE=((7,8),0)");
  ASSERT_TRUE(b->ExecuteCmd(center, answer));
  EXPECT_EQ(b->Center->Value().x, 7);
  TZylCmd getCenter("GET;OBJECT=CENTER");
  ASSERT_TRUE(b->ExecuteCmd(getCenter, answer));
  EXPECT_EQ(answer, "((7,8),0)");
}

}  // namespace
}  // namespace zyl
