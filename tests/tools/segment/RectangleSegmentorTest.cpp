/*
 * Draws rectangles with known centre, sides and angle, runs TRectangleSegmentor over them and
 * checks what it reports. The fixture sets the tool up to search the whole picture for 40 by 20
 * rectangles with a range of 6 on each side, and a test changes only the parameters it is about.
 * Numbered results are read through Value and Center, which count from 1 and show the latest run.
 * Further tests cover runs that must fail with a status text, the ROI commands and the stored
 * settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "foundation/VrkXXInifile.h"
#include "tests/tools/segment/SegmentFixture.h"
#include "tools/segment/RectangleSegmentor.h"
#include "views/Overlay.h"

namespace zyl::segtest {
namespace {

using test::RunCmd;

class RectangleSegmentorTest : public TSegmentFixture {
 protected:
  void SetUp() override {
    TSegmentFixture::SetUp();
    rs = Add<TRectangleSegmentor>("TRectangleSegmentor", "RS");
    ASSERT_TRUE(rs);
    rs->P.Set("WholePicture", 1);
    rs->P.Set("Length", 40);
    rs->P.Set("Width", 20);
    rs->P.Set("LengthRange", 6);
    rs->P.Set("WidthRange", 6);
  }
  double Value(const char* base, int k) { return R(*rs, TCustomCheckerTool::IndexedName(base, k)); }
  XYf Center(int k) { return Pt(*rs, TCustomCheckerTool::IndexedName("Center", k)); }
  // The difference of the reported angle (across the width) from the drawn one (along the
  // length), modulo 180 degrees.
  double AngleError(int k, double drawn) {
    // A rectangle looks the same after half a turn, hence the modulo 180. Adding 720 keeps the
    // dividend positive, because fmod takes its sign. Drawn at 30 and reported at 119.8: 119.8 +
    // 90 - 30 + 720 = 899.8, which modulo 180 is 179.8 and is returned as -0.2.
    double d = std::fmod(Value("Angle", k) + 90 - drawn + 720, 180.0);
    return d > 90 ? d - 180 : d;
  }
  TRectangleSegmentor* rs = nullptr;
};

TEST_F(RectangleSegmentorTest, RotatedRectanglesGiveTheirCentreSidesAndAngle) {
  for (double a = 0; a < 180; a += 7.5) {
    SCOPED_TRACE(a);
    ASSERT_TRUE(rs->Execute(Arr(DrawRectangle(100, 120, 50.3, 60.7, 40, 20, a)))) << Status(*rs);
    ASSERT_EQ(R(*rs, "Count"), 1);
    EXPECT_NEAR(Center(1).x, 50.3, 0.5);
    EXPECT_NEAR(Center(1).y, 60.7, 0.5);
    EXPECT_NEAR(Value("Length", 1), 40, 0.5);
    EXPECT_NEAR(Value("Width", 1), 20, 0.5);
    EXPECT_NEAR(AngleError(1, a), 0, 0.5);
    EXPECT_GT(Value("Percent", 1), 90);
    EXPECT_NEAR(Value("Intensity", 1), 50, 10);
  }
}

TEST_F(RectangleSegmentorTest, AScaleFitMeasuresTheSides) {
  // The sizes searched for are 5 % above the drawn 40 by 20. One scale of 40 / 42 = 0.952 fits
  // both sides, and a tool that returned its nominal 42 and 21 would miss the tolerance of 0.5.
  rs->P.Set("Length", 42);
  rs->P.Set("Width", 21);
  rs->P.Set("EdgeMatchType", 1);
  for (double a : {0.0, 22.5, 45.0, 100.0, 135.0}) {
    SCOPED_TRACE(a);
    ASSERT_TRUE(rs->Execute(Arr(DrawRectangle(100, 120, 50.3, 60.7, 40, 20, a))));
    ASSERT_EQ(R(*rs, "Count"), 1);
    EXPECT_NEAR(Value("Length", 1), 40, 0.5);
    EXPECT_NEAR(Value("Width", 1), 20, 0.5);
  }
}

TEST_F(RectangleSegmentorTest, PolaritiesTellDarkFromLightRectangles) {
  const cv::Mat dark = DrawRectangle(100, 120, 50, 60, 40, 20, 30, 200, 50);
  const cv::Mat light = DrawRectangle(100, 120, 50, 60, 40, 20, 30, 50, 200);
  struct {
    int polarity;
    bool dark, light;
  } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.polarity);
    rs->P.Set("Polarity", c.polarity);
    ASSERT_TRUE(rs->Execute(Arr(dark)));
    EXPECT_EQ(R(*rs, "Count"), c.dark ? 1 : 0);
    ASSERT_TRUE(rs->Execute(Arr(light)));
    EXPECT_EQ(R(*rs, "Count"), c.light ? 1 : 0);
  }
}

TEST_F(RectangleSegmentorTest, AWidthAboveTheLengthSearchesTheSwappedPair) {
  void* image = Arr(DrawRectangle(100, 120, 50.3, 60.7, 40, 20, 33));
  ASSERT_TRUE(rs->Execute(image));
  // Kept before the second run overwrites the results. Only the roles of the two parameters change
  // there, so the angle must not turn by 90 degrees.
  const XYf c = Center(1);
  const double angle = Value("Angle", 1);
  rs->P.Set("Length", 20);
  rs->P.Set("Width", 40);
  ASSERT_TRUE(rs->Execute(image));
  ASSERT_EQ(R(*rs, "Count"), 1);
  EXPECT_TRUE(test::NearXY(Center(1), c, 1e-4));
  EXPECT_DOUBLE_EQ(Value("Angle", 1), angle);
}

TEST_F(RectangleSegmentorTest, RunsRepeatExactly) {
  void* image = Arr(DrawRectangle(160, 200, 60, 70, 40, 20, 20));
  ASSERT_TRUE(rs->Execute(image));
  // A copy, since the second run fills the candidate list anew. The comparisons below ask for
  // equal values, not near ones, so the sampling has to take the same course in both runs.
  const auto first = rs->LastCandidates();
  const XYf c = Center(1);
  ASSERT_TRUE(rs->Execute(image));
  ASSERT_EQ(rs->LastCandidates().size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(rs->LastCandidates()[i].Quality, first[i].Quality);
    EXPECT_EQ(rs->LastCandidates()[i].Score, first[i].Score);
  }
  EXPECT_TRUE(c.x == Center(1).x && c.y == Center(1).y);
}

TEST_F(RectangleSegmentorTest, AUniformImageHasTooFewGradients) {
  EXPECT_FALSE(rs->Execute(Arr(cv::Mat(80, 80, CV_8U, cv::Scalar(120)))));
  EXPECT_EQ(Status(*rs), "Too few gradients within ROI");
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Too few gradients within ROI"), std::string::npos);
}

TEST_F(RectangleSegmentorTest, TheWholePictureRoiRunsToThePixelBeforeTheLast) {
  // The uniform image fails for want of gradients, so the return value is ignored; the ROI is in
  // the overlay all the same.
  rs->Execute(Arr(cv::Mat(100, 200, CV_8U, cv::Scalar(120))));
  TOverlay* o = rs->Overlay();
  ASSERT_TRUE(o);
  auto* roi = dynamic_cast<TOverlayPolygon*>(o->FindItem("ROI"));
  ASSERT_TRUE(roi);
  std::vector<XYf> corners;
  for (const auto& v : roi->vertices) corners.push_back(v.point);
  ASSERT_EQ(corners.size(), 4u);
  // the outer pixel edges of the pixels 0 … 98 by 0 … 198
  for (XYf want : std::vector<XYf>{{-0.5f, -0.5f}, {98.5f, -0.5f}, {98.5f, 198.5f}, {-0.5f, 198.5f}}) {
    // The corners may come in any order. Exact comparison works because halves have an exact float
    // form.
    bool found = false;
    for (XYf p : corners) found = found || (p.x == want.x && p.y == want.y);
    EXPECT_TRUE(found) << want.x << ", " << want.y;
  }
}

TEST_F(RectangleSegmentorTest, InputsThatStopTheRun) {
  cv::Mat colour(40, 40, CV_8UC4, cv::Scalar(1, 2, 3, 0));
  void* rgb = kravik::matToArr(GlobalArrState, colour, kravik::t::RGB);
  kravik::_unchainArr(GlobalArrState, rgb);
  arrays.push_back(rgb);
  EXPECT_FALSE(rs->Execute(rgb));
  EXPECT_EQ(Status(*rs), "No image, or wrong image format");
  EXPECT_FALSE(rs->Execute(Arr(cv::Mat(40, 40, CV_32F, cv::Scalar(1)))));
  EXPECT_EQ(Status(*rs), "No image, or wrong image format");
  // only a flat polygon: reported by number, then nothing is left
  rs->P.Set("WholePicture", 0);
  EXPECT_FALSE(rs->Execute(Arr(cv::Mat(40, 40, CV_8U, cv::Scalar(1)))));
  // The image is uniform as well, yet the status names the ROI: that is checked before a lack of
  // gradients can stop the run.
  EXPECT_EQ(Status(*rs), "No ROI defined");
  ASSERT_TRUE(RunCmd(*rs, "ADD;OBJECT=ROI;VALUE=[(5;5)(10;10)(15;15)]"));
  std::vector<std::string> statuses;
  EXPECT_FALSE(rs->Execute(Arr(cv::Mat(40, 40, CV_8U, cv::Scalar(1)))));
  EXPECT_EQ(Status(*rs), "No non-empty polygons defined");
}

TEST_F(RectangleSegmentorTest, DivisionsByBadSettingsAreReportedNotRaised) {
  void* image = Arr(DrawRectangle(100, 120, 50, 60, 40, 20, 10));
  struct {
    std::vector<std::pair<const char*, double>> set;
    const char* text;
  } cases[] = {
      {{{"Length", 0}, {"LengthRange", 0}, {"Width", 0}, {"WidthRange", 0}}, "margin"},
      {{{"GradientDec", 0}}, "GradientDec"},
      {{{"MaxAngle", 0}}, "MaxAngle"},
      {{{"MaxAngle", 1e-6}}, "MaxAngle"},
      {{{"UseScaleStep", 1}, {"StepScale", 0}}, "StepScale"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new tool starts with its default settings, not those of SetUp, so the case's own pairs are
    // what makes the run fail.
    auto* t = Add<TRectangleSegmentor>("TRectangleSegmentor", "D" + std::to_string(list.Count()));
    t->P.Set("WholePicture", 1);
    for (auto& [k, v] : c.set) t->P.Set(k, v);
    EXPECT_FALSE(t->Execute(image));
    EXPECT_EQ(Status(*t).rfind("EXCEPTION: ", 0), 0u) << Status(*t);
    EXPECT_NE(Status(*t).find(c.text), std::string::npos) << Status(*t);
  }
}

TEST_F(RectangleSegmentorTest, WithoutThePolygonMatchTheCentresAreTheCandidates) {
  rs->P.Set("PolygonMatch", 0);
  ASSERT_TRUE(rs->Execute(Arr(DrawRectangle(100, 120, 50.3, 60.7, 40, 20, 25))));
  const std::vector<XYf> centers = Points(*rs, "Centers");
  ASSERT_EQ(centers.size(), rs->LastCandidates().size());
  ASSERT_FALSE(centers.empty());
  for (size_t i = 0; i < centers.size(); ++i) EXPECT_TRUE(test::NearXY(centers[i], rs->LastCandidates()[i].Center, 1e-4));
  // Candidates are not refined by the polygon match, so the first one is held to 2.5 px here,
  // against 0.5 for a matched centre.
  EXPECT_NEAR(centers[0].x, 50.3, 2.5);
  XYf p;
  bool valid = true;
  rs->GetPointValue("Center[1]", p, valid);
  EXPECT_FALSE(valid);
}

TEST_F(RectangleSegmentorTest, ScaleStepsThinToTheBestMatch) {
  rs->P.Set("UseScaleStep", 1);
  rs->P.Set("EdgeMatchType", 0);
  ASSERT_TRUE(rs->Execute(Arr(DrawRectangle(100, 120, 50.3, 60.7, 40, 20, 40))));
  // The sizes 38 by 19, 40 by 20 and 42 by 21 can all match the same rectangle, so a count of 1
  // shows that only the best is kept.
  ASSERT_EQ(R(*rs, "Count"), 1);
  // the three sizes 95, 100 and 105 percent were matched; the nominal one fits best
  EXPECT_NEAR(Value("Length", 1), 40, 1e-3);
  EXPECT_NEAR(Value("Width", 1), 20, 1e-3);
}

TEST_F(RectangleSegmentorTest, ManyRectanglesAreCountedAndTheFirst32Indexed) {
  cv::Mat scene(420, 520, CV_8U, cv::Scalar(200));
  std::vector<XYf> drawn;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 8; ++j) {
      const cv::Mat r = DrawRectangle(420, 520, 45 + 80 * i, 35 + 62 * j, 40, 20, 10 + 7 * (i + j));
      // Each rectangle comes on a light picture of its own; taking the minimum keeps the dark
      // pixels drawn so far.
      cv::min(scene, r, scene);
      // The points are stored in the order the grid sort must give, row by row and then by column.
      // Result k belongs to drawn[k - 1], so number 9 is the first of the second row, at (125,
      // 35).
      drawn.push_back({45.0f + 80 * i, 35.0f + 62 * j});
    }
  // a crowded scene: every gradient, more samples, and matches that fit 90 % of their edges
  rs->P.Set("MaxRANSAC", 100000);
  rs->P.Set("GradientDec", 1);
  rs->P.Set("MinPercentActive", 1);
  rs->P.Set("MinPercent", 90);
  rs->P.Set("SortOrder", 6);  // grid: rows, then columns
  rs->P.Set("DistThresholdX", 20);
  ASSERT_TRUE(rs->Execute(Arr(scene)));
  ASSERT_EQ(R(*rs, "Count"), 40);
  ASSERT_EQ(Points(*rs, "Centers").size(), 40u);
  for (int k = 1; k <= 32; ++k) EXPECT_TRUE(test::NearXY(Center(k), drawn[static_cast<size_t>(k - 1)], 0.6)) << k;
  // Count and Centers cover all 40 rectangles; the numbered results stop at 32.
  EXPECT_FALSE(rs->Results().FindItem("Center[33]"));
}

TEST_F(RectangleSegmentorTest, TheOwnSystemSitsOnTheFirstRectangle) {
  ASSERT_TRUE(rs->Execute(Arr(DrawRectangle(100, 120, 50.3, 60.7, 40, 20, 30))));
  EXPECT_TRUE(test::NearXY(test::OwnOrigin(*rs), Center(1), 1e-3));
}

TEST_F(RectangleSegmentorTest, RoiCommandsAndTheStoredOffsetLimit) {
  std::string answer;
  EXPECT_FALSE(RunCmd(*rs, "GET;OBJECT=ROI;NUMBER=0"));
  EXPECT_NE(errors.back().find("ERROR: ExecuteCmd index \"0\" out of range"), std::string::npos);
  // The list is still empty, so storing number 3 first adds two empty polygons, whereas GET
  // refuses a number that is not there.
  ASSERT_TRUE(RunCmd(*rs, "SET;OBJECT=ROI;VALUE=[(1;2)(30;4)(5;70)];NUMBER=3"));
  ASSERT_EQ(rs->Polygons.Count(), 3);
  EXPECT_TRUE(rs->Polygons.GetPoints(0).empty());
  EXPECT_TRUE(rs->Polygons.GetPoints(1).empty());
  EXPECT_EQ(rs->Polygons.GetPoints(2).size(), 3u);
  // the offset Y limit lives under "MinOffsetY"; settings read back unchanged
  TVrkXXInifile store("Tools");
  rs->WriteConfig(store, "RS");
  EXPECT_TRUE(store.ValueExists("RS", "MinOffsetY"));
  EXPECT_FALSE(store.ValueExists("RS", "MaxOffsetY"));
  store.WriteFloat("RS", "MinOffsetY", 3);
  store.WriteFloat("RS", "Length", 44);
  auto* t = Add<TRectangleSegmentor>("TRectangleSegmentor", "RS2");
  t->ReadConfig(store, "RS");
  EXPECT_FLOAT_EQ(t->F("MinOffsetY"), 3);
  EXPECT_FLOAT_EQ(t->F("Length"), 44);
  // The two empty polygons are stored as well, so the third keeps its number after reading back.
  EXPECT_EQ(t->Polygons.Count(), 3);
}

}  // namespace
}  // namespace zyl::segtest
