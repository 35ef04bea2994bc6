/*
 * Runs the circle segmentor on drawn disks and on a coin photograph, and checks its circles, sort
 * orders, regions, error reports, text commands and saved settings. A typical test sets parameters
 * through `P`, calls `Execute`, then reads named results such as "Count", "Centers" and the
 * numbered "Center[k]". Points are (row, column), so x grows down the picture, and numbered
 * results start at 1. The settings tests write a tool's section to a store, alter it as older
 * settings would look, and read it into a second tool. The last test needs no tool and checks the
 * numbering of point pairs on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/VrkXXInifile.h"
#include "foundation/XVrk2.h"
#include "platform/kravik/KravikPack.h"
#include "platform/opencvwrap/OpenCvWrap.h"
#include "tests/tools/colour/ColourFixture.h"
#include "tests/tools/segment/SegmentFixture.h"
#include "tools/segment/CircleSegmentor.h"
#include "tools/segment/SegmentCommon.h"

namespace zyl::segtest {
namespace {

using test::RunCmd;

// Gives each test a fresh tool named "CS" that searches the whole picture. Tests that need region
// polygons switch "WholePicture" off first.
class CircleSegmentorTest : public TSegmentFixture {
 protected:
  void SetUp() override {
    TSegmentFixture::SetUp();
    cs = Add<TCircleSegmentor>("TCircleSegmentor", "CS");
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests use `cs`
    // without checking it.
    ASSERT_TRUE(cs);
    cs->P.Set("WholePicture", 1);
  }
  // The reported circle nearest to the point: its number, or 0 when none is within `within`.
  int Nearest(XYf p, double within = 3) {
    // Results are read as floating-point numbers, so the count is cast before it can bound the
    // loop.
    const int n = static_cast<int>(R(*cs, "Count"));
    int best = 0;
    double bd = within;
    // Numbered results exist only up to MaxIndexed, although Count may be higher; without the
    // bound the loop would ask for names that have no result.
    for (int k = 1; k <= std::min(n, TCircleSegmentor::MaxIndexed); ++k) {
      const XYf c = Pt(*cs, TCustomCheckerTool::IndexedName("Center", k));
      const double d = std::hypot(c.x - p.x, c.y - p.y);
      // The comparison is strict and `bd` starts at `within`: a circle exactly `within` away does
      // not count, and of two equally near circles the lower number wins.
      if (d < bd) bd = d, best = k;
    }
    return best;
  }
  // `k` is a circle number from 1, as Nearest returns it. Nearest's 0 means "none", so callers
  // check it before passing it on.
  XYf Center(int k) { return Pt(*cs, TCustomCheckerTool::IndexedName("Center", k)); }
  double Value(const char* base, int k) { return R(*cs, TCustomCheckerTool::IndexedName(base, k)); }
  TCircleSegmentor* cs = nullptr;
};

// Dark disks of diameter 30 at sub-pixel centres.
const std::vector<TDisk> kDisks = {{40.3, 50.7, 15}, {45.5, 140.2, 15}, {120.8, 60.1, 15}, {130.2, 150.6, 15}};

// Both edge methods must meet the same tolerances on the same picture. One tool serves both
// passes, so the second also shows that switching the method between runs takes effect cleanly.
TEST_F(CircleSegmentorTest, DrawnDisksGiveTheirCentresAndDiametersByCannyAndBySobel) {
  void* image = Arr(DrawDisks(180, 200, kDisks));
  for (const bool canny : {true, false}) {
    SCOPED_TRACE(canny ? "Canny" : "Sobel");
    cs->P.Set("CannyActive", canny);
    ASSERT_TRUE(cs->Execute(image)) << Status(*cs);
    EXPECT_EQ(R(*cs, "Count"), kDisks.size());
    EXPECT_EQ(Points(*cs, "Centers").size(), kDisks.size());
    EXPECT_GT(R(*cs, "Gradients"), 200);
    for (const TDisk& d : kDisks) {
      // The order of the circles is not assumed here; each disk is paired with its circle by
      // position.
      const int k = Nearest({static_cast<float>(d.x), static_cast<float>(d.y)});
      // ASSERT rather than EXPECT, because the checks below would otherwise read the results of
      // circle 0.
      ASSERT_GT(k, 0) << d.x << ", " << d.y;
      EXPECT_NEAR(Center(k).x, d.x, 1.0);
      EXPECT_NEAR(Center(k).y, d.y, 1.0);
      EXPECT_NEAR(Value("Diameter", k), 2 * d.r, 1.0);
      EXPECT_GT(Value("Percent", k), 90);
      EXPECT_NEAR(Value("Intensity", k), 50, 12);  // mostly the disk's grey
    }
  }
}

// The same tool runs twice on the same image and must give bit-identical centres in the same
// order. The comparison therefore uses == without a tolerance, and anything carried over from the
// first run into the second would show up here.
TEST_F(CircleSegmentorTest, RunsRepeatExactly) {
  void* image = Arr(DrawDisks(180, 200, kDisks));
  ASSERT_TRUE(cs->Execute(image));
  const std::vector<XYf> first = Points(*cs, "Centers");
  const double raw = R(*cs, "OriginalCount");
  ASSERT_TRUE(cs->Execute(image));
  const std::vector<XYf> second = Points(*cs, "Centers");
  // The loop indexes both vectors by the first one's size, so unequal sizes must end the test
  // here.
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i].x == second[i].x && first[i].y == second[i].y);
  EXPECT_EQ(R(*cs, "OriginalCount"), raw);
}

// The coins photograph: every circle cv::HoughCircles finds is found, and each circle found lies
// on the coin's edge pixels within a fraction of a pixel (a least-squares circle through the
// Canny edge points near it).  HoughCircles' own centres fall on its accumulator cells and lie
// up to 3 px from such a fit (radii up to 2.5 px), so they are only bounded by that.
TEST_F(CircleSegmentorTest, CoinsPhotographAgainstHoughCircles) {
  const std::string folder = test::SkimageDataFolder();
  if (folder.empty()) GTEST_SKIP() << "no scikit-image photographs";
  const cv::Mat coins = cv::imread(folder + "/coins.png", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(coins.empty());
  std::vector<cv::Vec3f> peer;
  // The peer search accepts radii from 15 to 35 px and centres at least 20 px apart; 0.85 is the
  // circle perfectness this variant demands.
  cv::HoughCircles(coins, peer, cv::HOUGH_GRADIENT_ALT, 1, 20, 300, 0.85, 15, 35);
  // With too few peer circles the comparison below would pass while checking next to nothing.
  ASSERT_GE(peer.size(), 20u);
  for (const auto& [k, v] : std::vector<std::pair<const char*, double>>{{"Diameter", 50}, {"DiameterRange", 16},
                                                                          {"MaxRANSAC", 20000}, {"EdgeMatchType", 1},
                                                                          {"TraceLines", 72}, {"TraceStart", -14},
                                                                          {"TraceStop", 14}})
    cs->P.Set(k, v);
  ASSERT_TRUE(cs->Execute(Arr(coins))) << Status(*cs);
  const int n = static_cast<int>(R(*cs, "Count"));
  // A lower bound only: the tool may find circles that HoughCircles misses, and those are judged
  // by the edge fit further down.
  EXPECT_GE(n, static_cast<int>(peer.size()));
  for (const cv::Vec3f& h : peer) {
    // HoughCircles returns (column, row, radius) while the tool's points are (row, column), hence
    // the swap: a coin at row 100, column 40 comes as h = (40, 100, r) and is looked up as {100,
    // 40}.
    const int k = Nearest({h[1], h[0]}, 3.0);
    ASSERT_GT(k, 0) << "peer circle at (" << h[1] << ", " << h[0] << ")";
    EXPECT_NEAR(Value("Diameter", k) / 2, h[2], 2.5);
  }
  cv::Mat blur, edges;
  // These edges are computed apart from the tool, so the fit below is an independent measure of
  // where the coin's rim lies.
  cv::GaussianBlur(coins, blur, cv::Size(5, 5), 1.5);
  cv::Canny(blur, edges, 60, 120);
  for (int k = 1; k <= n; ++k) {
    // The fit starts from the tool's own circle and moves these copies; the tool's values are read
    // again for the final comparison.
    XYf c = Center(k);
    double r = Value("Diameter", k) / 2;
    // the algebraic least-squares circle of the edge points within 3 px of the circle, repeated
    for (int pass = 0; pass < 5; ++pass) {
      // Sums for the normal equations of i² + j² = s0·i + s1·j + s2, which is linear in s. For a
      // circle with centre (a, b) and radius r, s is (2a, 2b, r² - a² - b²).
      cv::Matx33d A = cv::Matx33d::zeros();
      cv::Vec3d b(0, 0, 0);
      for (int i = 0; i < edges.rows; ++i)
        for (int j = 0; j < edges.cols; ++j) {
          // Only edge pixels in a 3 px band around the current circle take part. The band follows
          // the circle from pass to pass, so rim pixels missed by a slightly wrong start can still
          // join, while texture inside the coin stays out.
          if (!edges.at<uint8_t>(i, j) || std::fabs(std::hypot(i - c.x, j - c.y) - r) >= 3) continue;
          const cv::Vec3d u(i, j, 1);
          A += u * u.t();
          b += u * (static_cast<double>(i) * i + static_cast<double>(j) * j);
        }
      // SVD also gives a least-squares answer when too few points leave A singular.
      const cv::Vec3d s = A.solve(b, cv::DECOMP_SVD);
      c = {static_cast<float>(s[0] / 2), static_cast<float>(s[1] / 2)};
      // Uses the centre just updated, so it must follow that line. For centre (3, 4) and radius 5,
      // s is (6, 8, 0) and the radius comes back as sqrt(0 + 9 + 16) = 5.
      r = std::sqrt(s[2] + c.x * c.x + c.y * c.y);
    }
    EXPECT_LT(std::hypot(Center(k).x - c.x, Center(k).y - c.y), 0.6) << k;
    EXPECT_NEAR(Value("Diameter", k) / 2, r, 0.6) << k;
  }
}

// Each case must make Execute return false with exactly the given status. The flat polygon has x =
// 10 at all three vertices, so it encloses no area and leaves no region to search.
TEST_F(CircleSegmentorTest, InputsThatStopTheRun) {
  struct {
    const char* what;
    cv::Mat image;
    bool whole;
    std::string roi;
    const char* status;
  } cases[] = {
      {"float image", cv::Mat(60, 60, CV_32F, cv::Scalar(1)), true, "", "No image, or wrong image format"},
      {"no ROI", DrawDisks(80, 80, {{40, 40, 15}}), false, "", "No ROI defined"},
      {"only a flat polygon", DrawDisks(80, 80, {{40, 40, 15}}), false, "[(10;10)(10;50)(10;70)]",
       "No non-empty polygons defined"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    cs->P.Set("WholePicture", c.whole);
    // One tool serves all cases, so polygons left from the case before must go; "no ROI" depends
    // on an empty list.
    RunCmd(*cs, "DELETEALL");
    if (!c.roi.empty()) {
      ASSERT_TRUE(RunCmd(*cs, "ADD;OBJECT=ROI;VALUE=" + c.roi));
    }
    EXPECT_FALSE(cs->Execute(Arr(c.image)));
    EXPECT_EQ(Status(*cs), c.status);
  }
}

// The picture shown in the tool's frame must follow the input even if the run ends early, so that
// a user sees the image the error belongs to.
TEST_F(CircleSegmentorTest, TheFrameGetsTheImageEvenWhenTheChecksStopTheRun) {
  // a linked setting without a value stops the run before anything else
  auto* later = Add<TCircleSegmentor>("TCircleSegmentor", "CS2");
  later->P.Set("WholePicture", 1);
  // "CS" has not run in this test, so its Count has no value yet and the linked Diameter cannot be
  // resolved.
  later->P.Find("Diameter")->SetLinkedItem(list.FindResultItem("CS.Count"));
  EXPECT_FALSE(later->Execute(Arr(DrawDisks(60, 70, {{30, 30, 10}}))));
  EXPECT_EQ(Status(*later), "Invalid input parameter");
  EXPECT_EQ(later->LastImage().Rows, 60);
  EXPECT_EQ(later->LastImage().Cols, 70);
  // an image of another kind is none
  EXPECT_FALSE(later->Execute(Arr(cv::Mat(60, 60, CV_32F, cv::Scalar(1)))));
  // The 60 x 70 picture of the run before must not stay in the frame when the new input is
  // unusable.
  EXPECT_TRUE(later->LastImage().Empty());
}

// A flat polygon among good ones is a warning: Execute still returns true, the status names the
// polygon by its number from 1, and the search goes on with the rest. The second polygon spans the
// whole 180 x 200 picture, so all the disks are still expected.
TEST_F(CircleSegmentorTest, AFlatPolygonIsReportedAndTheOthersStillCount) {
  cs->P.Set("WholePicture", 0);
  ASSERT_TRUE(RunCmd(*cs, "ADD;OBJECT=ROI;VALUE=[(5;5)(5;50)(5;90)]"));
  ASSERT_TRUE(RunCmd(*cs, "ADD;OBJECT=ROI;VALUE=[(0;0)(0;199)(179;199)(179;0)]"));
  void* image = Arr(DrawDisks(180, 200, kDisks));
  std::vector<std::string> statuses;
  list.OnError = nullptr;
  ASSERT_TRUE(cs->Execute(image));
  EXPECT_EQ(Status(*cs), "Degenerate ROI polygon 1");
  EXPECT_EQ(R(*cs, "Count"), kDisks.size());
}

TEST_F(CircleSegmentorTest, ACentreInsideAHolePolygonIsOutsideTheRegion) {
  // an outer square and a hole around the second disk: that disk is not found
  cs->P.Set("WholePicture", 0);
  ASSERT_TRUE(RunCmd(*cs, "ADD;OBJECT=ROI;VALUE=[(0;0)(0;199)(179;199)(179;0)]"));
  // The hole covers rows 20 to 70 and columns 115 to 165. The disk at (45.5, 140.2) with radius 15
  // reaches rows 30.5 to 60.5 and columns 125.2 to 155.2, so it lies wholly inside, clear of the
  // hole's border.
  ASSERT_TRUE(RunCmd(*cs, "ADD;OBJECT=ROI;VALUE=[(20;115)(20;165)(70;165)(70;115)]"));
  ASSERT_TRUE(cs->Execute(Arr(DrawDisks(180, 200, kDisks)))) << Status(*cs);
  EXPECT_EQ(R(*cs, "Count"), kDisks.size() - 1);
  EXPECT_EQ(Nearest({45.5f, 140.2f}), 0);
  EXPECT_GE(test::CountOverlayItems(*cs, "ROIHoles"), 1);
}

TEST_F(CircleSegmentorTest, WithoutTheOpenCvBindingEveryRunFails) {
  // The tool must be created between Unbind and Bind. It runs after the binding is restored and
  // still fails, so what counts is the state at its creation. Bind comes straight after, because
  // the binding is shared and other tests need it.
  opencvwrap::Unbind();
  auto* other = Add<TCircleSegmentor>("TCircleSegmentor", "CS2");
  opencvwrap::Bind();
  other->P.Set("WholePicture", 1);
  EXPECT_FALSE(other->Execute(Arr(DrawDisks(80, 80, {{40, 40, 15}}))));
  EXPECT_EQ(Status(*other), "OpenCV DLL not loaded");
}

// Bad settings must end in a false return, one reported error and an "EXCEPTION: " status that
// names the setting, with no exception leaving Execute.
TEST_F(CircleSegmentorTest, DivisionsByBadSettingsAreReportedNotRaised) {
  void* image = Arr(DrawDisks(80, 80, {{40, 40, 15}}));
  struct {
    std::vector<std::pair<const char*, double>> set;
    const char* text;
  } cases[] = {
      {{{"Diameter", 0}, {"DiameterRange", 0}}, "radius"},
      {{{"UseDiameterStep", 1}, {"StepDiameter", 0}}, "StepDiameter"},
      {{{"CannyActive", 0}, {"SobelSmoothCount", 40}}, "SobelSmoothCount"},
      {{{"MaxRANSAC", 2000000000}}, "MaxRANSAC"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new tool per case, so the bad values of one case cannot cause the failure expected of the
    // next.
    auto* t = Add<TCircleSegmentor>("TCircleSegmentor", std::string("D") + c.text);
    t->P.Set("WholePicture", 1);
    for (auto& [k, v] : c.set) t->P.Set(k, v);
    errors.clear();
    EXPECT_FALSE(t->Execute(image));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Status(*t).rfind("EXCEPTION: ", 0), 0u) << Status(*t);
    EXPECT_NE(Status(*t).find(c.text), std::string::npos) << Status(*t);
    EXPECT_EQ(errors.size(), 1u);
  }
}

TEST_F(CircleSegmentorTest, AZeroRotationStepOfTheModelMatchIsReported) {
  TCircleModel m;
  m.Name = "ring";
  m.Polygons->SetPolygonText(m.Polygons->Add(), "[(15;0)(0;15)(-15;0)(0;-15)]");
  // The list takes over the model and its polygons; `m` is not to be used after the move.
  cs->Models.push_back(std::move(m));
  cs->P.Set("PolygonMatch2", 1);
  cs->P.Set("AngleStep2", 0);
  EXPECT_FALSE(cs->Execute(Arr(DrawDisks(80, 80, {{40, 40, 15}}))));
  EXPECT_NE(Status(*cs).find("EXCEPTION: Division by zero: \"AngleStep2\""), std::string::npos) << Status(*cs);
}

// With the circle match off, the raw candidates become the result: Count equals OriginalCount, the
// intermediate stage counts 0 and no diameter is measured. A disk may yield several candidates, so
// the number is only bounded from below.
TEST_F(CircleSegmentorTest, WithoutTheCircleMatchTheCentresAreTheCandidates) {
  cs->P.Set("PolygonMatch", 0);
  ASSERT_TRUE(cs->Execute(Arr(DrawDisks(180, 200, kDisks))));
  const std::vector<XYf> centers = Points(*cs, "Centers");
  EXPECT_EQ(centers.size(), R(*cs, "OriginalCount"));
  EXPECT_EQ(R(*cs, "Count"), centers.size());
  EXPECT_EQ(R(*cs, "IntermediateCount"), 0);
  EXPECT_GE(centers.size(), kDisks.size());
  // Starts as true so that the check passes only if the call itself marks the value as not valid.
  bool valid = true;
  double v;
  cs->GetFloatValue("Diameter[1]", v, valid);
  EXPECT_FALSE(valid);
  for (const TDisk& d : kDisks) {
    bool near = false;
    for (const XYf& c : centers) near = near || std::hypot(c.x - d.x, c.y - d.y) < 2;
    EXPECT_TRUE(near) << d.x << ", " << d.y;
  }
}

TEST_F(CircleSegmentorTest, OnlyTheFirst96CirclesGetIndexedResults) {
  std::vector<TDisk> disks;
  // A 10 x 10 grid with a 40 px pitch and radius 15 leaves 10 px between neighbours. The last
  // centre is at 385 and its rim at 400, inside the 410 px picture.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) disks.push_back({25.0 + 40 * i, 25.0 + 40 * j, 15});
  cs->P.Set("MaxRANSAC", 20000);
  ASSERT_TRUE(cs->Execute(Arr(DrawDisks(410, 410, disks))));
  EXPECT_EQ(R(*cs, "Count"), 100);
  EXPECT_EQ(Points(*cs, "Centers").size(), 100u);
  XYf p;
  bool valid = false;
  EXPECT_TRUE(cs->GetPointValue("Center[96]", p, valid) && valid);
  // The limit applies to the numbered results alone; Count and Centers above still report all 100
  // circles.
  EXPECT_FALSE(cs->Results().FindItem("Center[97]"));
}

// In kDisks, ascending x gives 0, 1, 2, 3 and ascending y gives 0, 2, 1, 3. Orders 3 and 5 are
// expected to match the first, 4 and 6 the second.
TEST_F(CircleSegmentorTest, SortOrders) {
  void* image = Arr(DrawDisks(180, 200, kDisks));
  struct {
    int order;
    bool reverse;
    std::vector<int> expected;  // indices into kDisks
  } cases[] = {{3, false, {0, 1, 2, 3}}, {3, true, {3, 2, 1, 0}}, {4, false, {0, 2, 1, 3}}, {6, false, {0, 2, 1, 3}},
               {5, false, {0, 1, 2, 3}}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.order);
    cs->P.Set("SortOrder", c.order);
    // Set in every case, since the tool keeps its settings and the reversal of the second case
    // would otherwise carry over to the third.
    cs->P.Set("ReverseSort", c.reverse);
    cs->P.Set("DistThresholdX", 20);
    cs->P.Set("DistThresholdY", 20);
    ASSERT_TRUE(cs->Execute(image));
    for (size_t k = 0; k < c.expected.size(); ++k) {
      const TDisk& d = kDisks[static_cast<size_t>(c.expected[k])];
      EXPECT_LT(std::hypot(Center(static_cast<int>(k) + 1).x - d.x, Center(static_cast<int>(k) + 1).y - d.y), 1.5) << k;
    }
  }
}

// An order the tool does not know leaves the circles as found, yet ReverseSort still applies to
// them.
TEST_F(CircleSegmentorTest, AnUnknownSortOrderKeepsTheOrderTheCirclesWereFound) {
  void* image = Arr(DrawDisks(180, 200, kDisks));
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    cs->P.Set("SortOrder", 9);
    cs->P.Set("ReverseSort", reverse);
    ASSERT_TRUE(cs->Execute(image));
    // one match per candidate, in the candidates' order (drawn as one item)
    TOverlayPolygon* raw = test::OverlayPolygon(*cs, "RawCenter");
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->vertices.size(), kDisks.size());
    ASSERT_EQ(R(*cs, "Count"), kDisks.size());
    const size_t n = kDisks.size();
    for (size_t k = 0; k < n; ++k) {
      // When reversed, circle 1 (k = 0) belongs to the last raw centre, index n - 1 = 3, and
      // circle 4 to index 0.
      const XYf found = raw->vertices[reverse ? n - 1 - k : k].point;
      EXPECT_LT(std::hypot(Center(static_cast<int>(k) + 1).x - found.x, Center(static_cast<int>(k) + 1).y - found.y), 3)
          << k;
    }
  }
}

// The second match acts as a filter: a circle survives only if a model fits it, and it then
// carries that model's number, name and angle.
TEST_F(CircleSegmentorTest, TheAdditionalMatchKeepsTheCirclesThatMatchAModel) {
  void* image = Arr(DrawDisks(180, 200, kDisks));
  TCircleModel ring;
  ring.Name = "ring";
  ring.Closed = true;
  std::vector<XYf> pts;
  // Points every 10 degrees (pi / 18) on a circle of radius 15 about the origin, the same radius
  // as the drawn disks.
  for (int i = 0; i < 36; ++i) pts.push_back({static_cast<float>(15 * std::cos(i * kPi / 18)), static_cast<float>(15 * std::sin(i * kPi / 18))});
  ring.Polygons->SetPoints(ring.Polygons->Add(), pts);
  cs->Models.push_back(std::move(ring));
  cs->P.Set("PolygonMatch2", 1);
  ASSERT_TRUE(cs->Execute(image)) << Status(*cs);
  ASSERT_EQ(R(*cs, "Count"), kDisks.size());
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(Value("MatchIndex", k), 1);
    std::string name;
    bool valid = false;
    cs->GetStringValue(TCustomCheckerTool::IndexedName("Name", k), name, valid);
    EXPECT_EQ(name, "ring");
    // A ring fits equally well at any rotation, so only the range is checked: above -180, up to
    // and including 180.
    EXPECT_GT(Value("Angle", k), -180);
    EXPECT_LE(Value("Angle", k), 180);
  }
  // a model that fits nothing removes every circle
  cs->Models[0].Polygons->SetPoints(0, {{-40, -40}, {-40, 40}, {40, 40}, {40, -40}});
  ASSERT_TRUE(cs->Execute(image));
  // Losing every circle is a valid result: Execute returned true, and the count and the centres
  // are both empty rather than left from the run before.
  EXPECT_EQ(R(*cs, "Count"), 0);
  EXPECT_TRUE(Points(*cs, "Centers").empty());
}

TEST_F(CircleSegmentorTest, TheOwnSystemSitsAtTheFirstCentre) {
  // Sorting fixes which circle is number 1, and with it the origin expected below.
  cs->P.Set("SortOrder", 3);
  ASSERT_TRUE(cs->Execute(Arr(DrawDisks(180, 200, kDisks))));
  EXPECT_TRUE(test::NearXY(test::OwnOrigin(*cs), Center(1), 1e-3));
}

// ---- commands ----

TEST_F(CircleSegmentorTest, RoiCommands) {
  std::string answer;
  EXPECT_FALSE(RunCmd(*cs, "GET;OBJECT=ROI;NUMBER=0"));
  // Calling back() on an empty vector is undefined, so the first failed command must be seen to
  // have reported something.
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("ERROR: ExecuteCmd index \"0\" out of range"), std::string::npos) << errors.back();
  EXPECT_FALSE(RunCmd(*cs, "GET;OBJECT=ROI;NUMBER=one"));
  EXPECT_NE(errors.back().find("ERROR: ExecuteCmd index \"one\" not valid"), std::string::npos) << errors.back();
  // an empty list has no first polygon to answer or clear
  for (const char* c : {"GET;OBJECT=ROI;NUMBER=1", "GET;OBJECT=TUPLE;NUMBER=1", "CLEAR;OBJECT=ROI;NUMBER=1"}) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(RunCmd(*cs, c));
    EXPECT_NE(errors.back().find("ERROR: ExecuteCmd index \"1\" out of range"), std::string::npos) << errors.back();
  }
  // a polygon placed as the third appends two empty ones first
  ASSERT_TRUE(RunCmd(*cs, "SET;OBJECT=ROI;VALUE=[(1;2)(3;4)(5;7)];NUMBER=3"));
  ASSERT_TRUE(RunCmd(*cs, "GET;OBJECT=COUNT", &answer));
  EXPECT_EQ(answer, "3");
  ASSERT_TRUE(RunCmd(*cs, "GET;OBJECT=ROI;NUMBER=1", &answer));
  EXPECT_EQ(answer, "[]");
  ASSERT_TRUE(RunCmd(*cs, "GET;OBJECT=TUPLE;NUMBER=3", &answer));
  // The tuple form writes five decimals and a comma after every point, the last included.
  EXPECT_EQ(answer, "((1.00000,2.00000),(3.00000,4.00000),(5.00000,7.00000),)");
  // a number below 1 is refused and leaves the list
  EXPECT_FALSE(RunCmd(*cs, "SET;OBJECT=ROI;VALUE=[(1;2)(3;4)(5;7)];NUMBER=0"));
  ASSERT_TRUE(RunCmd(*cs, "GET;OBJECT=COUNT", &answer));
  EXPECT_EQ(answer, "3");
  ASSERT_TRUE(RunCmd(*cs, "CLEAR;OBJECT=ROI;NUMBER=3"));
  // Clearing empties a polygon but keeps its place, so number 3 still answers while number 4 is
  // out of range.
  ASSERT_TRUE(RunCmd(*cs, "GET;OBJECT=ROI;NUMBER=3", &answer));
  EXPECT_EQ(answer, "[]");
  EXPECT_FALSE(RunCmd(*cs, "CLEAR;OBJECT=ROI;NUMBER=4"));
  ASSERT_TRUE(RunCmd(*cs, "DELETEALL"));
  ASSERT_TRUE(RunCmd(*cs, "GET;OBJECT=COUNT", &answer));
  EXPECT_EQ(answer, "0");
  // ADD keeps VALUE as given: its brackets, or the name of a result the polygon follows
  auto* later = Add<TCircleSegmentor>("TCircleSegmentor", "CS2");
  ASSERT_TRUE(RunCmd(*later, "ADD;OBJECT=ROI;VALUE={(1;2)(30;4)(5;70)}"));
  EXPECT_EQ(later->Polygons.Item(0).Text, "{(1;2)(30;4)(5;70)}");
  ASSERT_TRUE(RunCmd(*later, "ADD;OBJECT=ROI;VALUE=CS.Centers"));
  EXPECT_EQ(later->Polygons.Item(1).LinkName, "CS.Centers");
  // a centre moves all polygons: the first polygon's origin (its centre of gravity) lands there
  ASSERT_TRUE(RunCmd(*cs, "SET;OBJECT=ROI;VALUE=[(0;0)(0;10)(10;10)(10;0)]"));
  ASSERT_TRUE(RunCmd(*cs, "SET;OBJECT=CENTER;VALUE=((50,60),0)"));
  // The square's centre of gravity is (5, 5), so the move shifts it by (45, 55). Only the position
  // is compared below; the angle that follows is left open.
  ASSERT_TRUE(RunCmd(*cs, "GET;OBJECT=CENTER", &answer));
  EXPECT_EQ(answer.rfind("((50,60),", 0), 0u) << answer;
}

// ---- settings ----

class CircleSettingsTest : public CircleSegmentorTest {
 protected:
  // The tool's section after it was written, changed by `edit`, and read into a new tool.
  TCircleSegmentor* Reload(const std::function<void(TVrkXXInifile&, const std::string&)>& edit) {
    // This store lives only during the call. The sequence matters: write the section, let `edit`
    // turn it into what older settings looked like, then read it.
    TVrkXXInifile store("Tools");
    cs->WriteConfig(store, "CS");
    edit(store, "CS");
    auto* t = Add<TCircleSegmentor>("TCircleSegmentor", "R" + std::to_string(list.Count()));
    t->ReadConfig(store, "CS");
    // Copied after ReadConfig, because reading itself converts old keys and removes them; a copy
    // taken earlier would still hold them.
    written = std::make_unique<TVrkXXInifile>("Tools");
    written->SetXml(store.GetXml());
    return t;
  }
  // The store as the last Reload left it, for checking which keys remain. Null until Reload is
  // called.
  std::unique_ptr<TVrkXXInifile> written;
};

TEST_F(CircleSettingsTest, SettingsAndModelsReadBackUnchanged) {
  cs->P.Set("Diameter", 42.5);
  cs->P.Set("SortOrder", 5);
  cs->P.Set("PickSize.X", 60);
  cs->P.Set("IncludeStd", 1);
  RunCmd(*cs, "ADD;OBJECT=ROI;VALUE=[(1;2)(30;4)(5;70)]");
  TCircleModel m;
  m.Name = "notched";
  m.Closed = true;
  m.PixSize = 0.5f;
  m.Offset = {30, 20};
  m.Polygons->SetPolygonText(m.Polygons->Add(), "[(1;1)(2;8)(9;4)]");
  cv::Mat picture(40, 60, CV_8U);
  // Random pixels in a 40 x 60 picture: swapped sides, shifted rows or lossy storage would all
  // break the exact comparison at the end.
  cv::randu(picture, 0, 255);
  m.Image.Reset(GlobalArrState, kravik::matToArr(GlobalArrState, picture, kravik::t::uint8));
  cs->Models.push_back(std::move(m));
  TCircleSegmentor* t = Reload([](TVrkXXInifile&, const std::string&) {});
  EXPECT_FLOAT_EQ(t->F("Diameter"), 42.5f);
  EXPECT_EQ(t->I("SortOrder"), 5);
  EXPECT_FLOAT_EQ(t->F("PickSize.X"), 60);
  EXPECT_TRUE(t->B("IncludeStd"));
  EXPECT_EQ(t->Polygons.Count(), 1);
  ASSERT_EQ(t->Models.size(), 1u);
  EXPECT_EQ(t->I("Count2"), 1);
  const TCircleModel& r = t->Models[0];
  EXPECT_EQ(r.Name, "notched");
  EXPECT_TRUE(r.Closed);
  EXPECT_FLOAT_EQ(r.PixSize, 0.5f);
  EXPECT_TRUE(test::NearXY(r.Offset, {30, 20}));
  EXPECT_EQ(r.Polygons->GetPolygonText(0), cs->Models[0].Polygons->GetPolygonText(0));
  ASSERT_TRUE(r.Image);
  EXPECT_EQ(cv::norm(kravik::matView(r.Image.Get()), picture, cv::NORM_INF), 0);
}

// The expected percentages agree with 100 / (ImageDec² · GradientDec), ImageDec counting as 1
// while its reduction is off: 2 and 2 give 100 / 8 = 12.5, and 4 with the reduction off gives 100
// / 4 = 25. Both 1 would keep everything, so pruning stays off and the stored 25 is untouched.
TEST_F(CircleSettingsTest, OlderImageReductionKeysAreConvertedOnce) {
  struct {
    const char* what;
    bool pruneActive;
    double imageDec, gradientDec;
    bool decActive;
    double prune;
    bool active;
  } cases[] = {{"2 and 2", false, 2, 2, true, 12.5, true},
               {"both 1", false, 1, 1, true, 25, false},
               {"reduction off", false, 2, 4, false, 25, true},
               {"pruning on", true, 2, 2, true, 12.5, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    cs->P.Set("ImagePrune", 25);
    cs->P.Set("ImagePruneActive", c.pruneActive);
    TCircleSegmentor* t = Reload([&](TVrkXXInifile& s, const std::string& sec) {
      s.WriteFloat(sec, "ImageDec", c.imageDec);
      s.WriteFloat(sec, "GradientDec", c.gradientDec);
      s.WriteBool(sec, "ImageDecActive", c.decActive);
    });
    EXPECT_DOUBLE_EQ(t->F("ImagePrune"), c.prune);
    EXPECT_EQ(t->B("ImagePruneActive"), c.active);
    // The old keys must be gone after reading, or the next read would convert them again over
    // newer settings.
    for (const char* k : {"ImageDec", "ImageDecActive", "GradientDec"}) EXPECT_FALSE(written->ValueExists("CS", k)) << k;
  }
}

// MinDistance cannot become a percentage of a zero Diameter, and a GradientDec of 0 cannot be
// divided by. Each failure is reported once and leaves its target as it was, and neither stops the
// rest of the section from being read.
TEST_F(CircleSettingsTest, ConversionsByZeroAreReportedAndLeaveTheValue) {
  cs->P.Set("Diameter", 0);
  cs->P.Set("MinDistancePercent", 33);
  errors.clear();
  TCircleSegmentor* t = Reload([](TVrkXXInifile& s, const std::string& sec) {
    s.WriteFloat(sec, "MinDistance", 12);
    s.WriteFloat(sec, "ImageDec", 2);
    s.WriteFloat(sec, "GradientDec", 0);
  });
  EXPECT_FLOAT_EQ(t->F("MinDistancePercent"), 33);
  EXPECT_FLOAT_EQ(t->F("ImagePrune"), 25);
  EXPECT_EQ(errors.size(), 2u);
  for (const std::string& e : errors) EXPECT_NE(e.find("EXCEPTION: "), std::string::npos) << e;
  // The old key goes even though its conversion failed, so the error does not return at each load.
  EXPECT_FALSE(written->ValueExists("CS", "MinDistance"));
}

TEST_F(CircleSettingsTest, AbsoluteDistancesBecomePercentagesOfTheDiameter) {
  cs->P.Set("Diameter", 40);
  TCircleSegmentor* t = Reload([](TVrkXXInifile& s, const std::string& sec) {
    s.WriteFloat(sec, "MinDistance", 10);
    s.WriteFloat(sec, "PMMinDistance", 30);
  });
  // 10 of a diameter of 40 is 25 percent, and 30 of 40 is 75 percent.
  EXPECT_FLOAT_EQ(t->F("MinDistancePercent"), 25);
  EXPECT_FLOAT_EQ(t->F("PMMinDistancePercent"), 75);
  for (const char* k : {"MinDistance", "MinDistanceVI", "PMMinDistance", "PMMinDistanceVI"})
    EXPECT_FALSE(written->ValueExists("CS", k)) << k;
}

TEST_F(CircleSettingsTest, TheSingleModelOfOlderSettingsBecomesModelList0) {
  cv::Mat picture(20, 30, CV_8U, cv::Scalar(77));
  void* a = kravik::matToArr(GlobalArrState, picture, kravik::t::uint8);
  const std::string imageText = ModelImageToText(GlobalArrState, a);
  // The text is a copy of its own, so the array can be released here; the lambda below uses only
  // the text.
  kravik::_delArr(GlobalArrState, a);
  TXPolygonList models;
  models.SetPolygonText(models.Add(), "[(1;1)(2;8)(9;4)]");
  TCircleSegmentor* t = Reload([&](TVrkXXInifile& s, const std::string& sec) {
    // Without Count2 the section looks like one from before the model list, which is what makes
    // the single-model keys count.
    s.DeleteKey(sec, "Count2");
    s.WriteString(sec, "PolygonImage2", imageText);
    s.WriteString(sec, "PolygonList2", models.SaveToText());
    s.WriteBool(sec, "ClosedPolygons2", true);
    s.WriteFloat(sec, "PM2PixSize", 0.25);
    s.WriteFloat(sec + ".PM2Offset", "X", 15);
    s.WriteFloat(sec + ".PM2Offset", "Y", 10);
  });
  ASSERT_EQ(t->Models.size(), 1u);
  EXPECT_TRUE(t->Models[0].Active);
  EXPECT_TRUE(t->Models[0].Closed);
  EXPECT_FLOAT_EQ(t->Models[0].PixSize, 0.25f);
  EXPECT_TRUE(test::NearXY(t->Models[0].Offset, {15, 10}));
  EXPECT_EQ(t->Models[0].Polygons->Count(), 1);
  ASSERT_TRUE(t->Models[0].Image);
  EXPECT_EQ(kravik::matView(t->Models[0].Image.Get()).at<uint8_t>(3, 3), 77);
  // The default of -1 tells a missing key from a stored 0. With Count2 written back, the next read
  // takes the list and does not convert again.
  EXPECT_EQ(written->ReadInteger("CS", "Count2", -1), 1);
  for (const char* k : {"PolygonImage2", "PolygonList2", "ClosedPolygons2", "PM2PixSize"})
    EXPECT_FALSE(written->ValueExists("CS", k)) << k;
  EXPECT_FALSE(written->ValueExists("CS.PM2Offset", "X"));
}

TEST_F(CircleSettingsTest, ModelPicturesThatAreNoGreyImagesAreRefused) {
  void* notImage = NewXYfVec(GlobalArrState, {{1, 2}, {3, 4}});
  const std::string points = ModelImageToText(GlobalArrState, nullptr);
  EXPECT_TRUE(points.empty());
  std::string why;
  // a packed point vector in the picture's place
  TXVrk2 doc("PolygonImage2");
  void* bytes = kravik::_packArr(GlobalArrState, notImage);
  ASSERT_TRUE(bytes);
  // `b` points into the buffer of `bytes` and is used again for the damaged copy, so `bytes` must
  // stay alive until both copies are made.
  const uint8_t* b = kravik::vecData<uint8_t>(bytes);
  doc.Vrk().WriteBinary("", "PolygonImage2", TVrkBytes(b, b + kravik::vecLen(bytes)));
  EXPECT_EQ(ModelImageFromText(GlobalArrState, doc.GetXml(), why), nullptr);
  EXPECT_FALSE(why.empty());
  // damaged bytes
  TVrkBytes damaged(b, b + kravik::vecLen(bytes));
  damaged.resize(20);
  doc.Vrk().WriteBinary("", "PolygonImage2", damaged);
  EXPECT_EQ(ModelImageFromText(GlobalArrState, doc.GetXml(), why), nullptr);
  EXPECT_FALSE(why.empty());
  kravik::_delArr(GlobalArrState, bytes);
  kravik::_delArr(GlobalArrState, notImage);
  // A refused picture must leave no pending error in the shared state, where a later, unrelated
  // call would find it.
  EXPECT_EQ(kravik::_errStr(GlobalArrState), nullptr);
}

// Two tools must build the same mask for the same percentage, so pruning cannot make results
// differ between tools or runs.
TEST_F(CircleSettingsTest, PruneMasksDependOnlyOnThePercentage) {
  auto* other = Add<TCircleSegmentor>("TCircleSegmentor", "CS2");
  for (double percent : {10.0, 25.0, 80.0}) {
    cs->BuildPruneMask(percent);
    other->BuildPruneMask(percent);
    EXPECT_EQ(cs->PruneMask(), other->PruneMask());
    int kept = 0;
    for (uint8_t v : cs->PruneMask()) kept += v;
    // The mask has 64 x 64 = 4096 entries of 0 or 1, so their sum is the number kept. At 25
    // percent about 1024 are expected, give or take 123.
    EXPECT_NEAR(kept / 4096.0, percent / 100, 0.03);
    // The mask repeats every 64 pixels both ways, so (3, 5) and (67, 133) must get the same
    // answer.
    EXPECT_EQ(cs->PruneMaskKeeps(3, 5), cs->PruneMaskKeeps(3 + 64, 5 + 128));
  }
}

// Pair numbers of the RANSAC draw: k counts the pairs (i1 < i2) row by row.
TEST(PairNumbers, EveryNumberIsItsPairInRowOrder) {
  for (const int n : {2, 3, 7, 64}) {
    // `k` runs on across rows. For n = 3 the numbers 0, 1, 2 are the pairs (0,1), (0,2), (1,2).
    int64_t k = 0;
    for (int a = 0; a < n; ++a)
      for (int b = a + 1; b < n; ++b, ++k) {
        int i1 = -1, i2 = -1;
        segment::PairFromNumber(k, n, i1, i2);
        ASSERT_EQ(std::make_pair(i1, i2), std::make_pair(a, b)) << "n " << n << ", k " << k;
      }
  }
  // large sets, where the row comes from a square root: the first and last pairs of rows
  struct {
    int n;
    int row;
  } cases[] = {{100000, 0}, {100000, 1}, {100000, 50000}, {100000, 99997}, {100000, 99998}, {3000000, 1234567}, {3000000, 2999998}};
  for (const auto& c : cases) {
    // Row i holds n - 1 - i pairs, so row·(2n - row - 1) / 2 pairs come before a row: for n = 7
    // and row 2 that is 6 + 5 = 11. The products exceed 32 bits for these sizes, hence int64_t.
    const int64_t m = c.n, before = static_cast<int64_t>(c.row) * (2 * m - c.row - 1) / 2;
    int i1 = -1, i2 = -1;
    segment::PairFromNumber(before, c.n, i1, i2);
    EXPECT_EQ(std::make_pair(i1, i2), std::make_pair(c.row, c.row + 1)) << c.n << " first of row " << c.row;
    // The last of the row's n - 1 - row pairs. With n = 7 and row 2, numbers 11 to 14 belong to
    // the row and 14 is (2, 6). In the last row, first and last are the same pair.
    segment::PairFromNumber(before + (m - 1 - c.row) - 1, c.n, i1, i2);
    EXPECT_EQ(std::make_pair(i1, i2), std::make_pair(c.row, c.n - 1)) << c.n << " last of row " << c.row;
  }
}

}  // namespace
}  // namespace zyl::segtest
