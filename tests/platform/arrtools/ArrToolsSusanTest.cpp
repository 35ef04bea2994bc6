/*
 * Checks an edge detector and a chain tracer on small synthetic images whose right answer follows
 * from how they were drawn. The fixture holds one ArrState; images enter it through Arr, and
 * results leave as cloned cv::Mat maps or, through Lines, as plain vectors of points. Edge maps
 * are compared with Canny's result or with the drawing itself, chains with the drawn figures and
 * with OpenCV's own contour. Points from findChains hold the row in x and the column in y, the
 * reverse of OpenCV, so they are swapped before an OpenCV function gets them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/arrtools/ArrToolsSusan.h"
#include "platform/arrtools/ArrToolsTree.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"

using namespace kravik;
using arrtools::findChains;
using arrtools::susan;

namespace {

class ArrToolsSusanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = newArrState(0, 0, 0);
    _newArrChain(s);
  }
  void TearDown() override {
    // This step still needs a valid s, so it has to come before the state is deleted.
    _deleteUnkept(s, 1);
    delArrState(s, nullptr);
  }
  void* Arr(const cv::Mat& m) { return matToArr(s, m, t::uint8); }
  // The clone owns its pixels, so the map stays usable whatever later happens to the array behind
  // the view.
  static cv::Mat Mat(const void* a) { return matView(a).clone(); }
  // The polylines of one child of a chain tree.
  static std::vector<std::vector<XYf>> Lines(const void* tree, const char* name) {
    std::vector<std::vector<XYf>> out;
    const void* c = arrtools::ParamChild(tree, name);
    // A missing child counts as no lines, so callers can compare sizes without a null check.
    if (!c) return out;
    for (int i = 0; i < vecLen(c); ++i) {
      // The child is a vector of pointers, and each one leads to a vector of XYf with a length of
      // its own.
      const void* v = vecData<void*>(c)[i];
      out.emplace_back(vecData<XYf>(v), vecData<XYf>(v) + vecLen(v));
    }
    return out;
  }
  // The edge pixels of a map (non-zero) that lie farther than `tol` from every set pixel of
  // the other map.
  static int Unmatched(const cv::Mat& edges, const cv::Mat& other, double tol) {
    // distanceTransform measures the way to the nearest zero pixel, so the map is inverted first:
    // set pixels become 0 and everything else 255. With the 3x3 mask a diagonal neighbour is about
    // 1.37 away and two straight steps about 1.91, so a tolerance of 1.5 accepts the eight
    // neighbours and nothing farther.
    cv::Mat inv = other == 0, dist;
    cv::distanceTransform(inv, dist, cv::DIST_L2, 3);
    int n = 0;
    for (int r = 0; r < edges.rows; ++r)
      for (int c = 0; c < edges.cols; ++c)
        if (edges.at<uint8_t>(r, c) && dist.at<float>(r, c) > tol) ++n;
    return n;
  }
  ArrState s = nullptr;
};

// A disc and a rectangle on a dark ground, slightly blurred.
cv::Mat Shapes() {
  // The constructor takes rows before columns, so this is 140 wide and 100 high, while the points
  // and rectangles below give x first.
  cv::Mat m(100, 140, CV_8U, cv::Scalar(40));
  cv::circle(m, {40, 50}, 22, cv::Scalar(210), cv::FILLED, cv::LINE_AA);
  cv::rectangle(m, cv::Rect(80, 20, 45, 60), cv::Scalar(190), cv::FILLED);
  cv::GaussianBlur(m, m, {0, 0}, 0.8);
  return m;
}

TEST_F(ArrToolsSusanTest, EdgesLieWhereCannyFindsThem) {
  const cv::Mat img = Shapes();
  void* e = susan(s, Arr(img), "e", 80, 4.0f);
  ASSERT_TRUE(e) << _errStr(s);
  const cv::Mat ours = Mat(e);
  cv::Mat canny;
  cv::Canny(img, canny, 50, 150);
  // A minimum count is needed because an empty map would pass the next check without matching
  // anything.
  ASSERT_GT(cv::countNonZero(ours), 250);
  // every edge of ours near one of Canny's and the other way round
  EXPECT_EQ(Unmatched(ours, canny, 1.5), 0);
  // This direction is looser: up to 2 % of Canny's pixels, rounded down, may have no partner.
  EXPECT_LE(Unmatched(canny, ours, 1.5), cv::countNonZero(canny) / 50);
  // and only 255 or 0
  EXPECT_EQ(cv::countNonZero(ours == 255) + cv::countNonZero(ours == 0), ours.rows * ours.cols);
}

TEST_F(ArrToolsSusanTest, AStepGivesOnePixelPerRowAtTheStep) {
  cv::Mat img(60, 80, CV_8U, cv::Scalar(50));
  // Columns 40 to 79 become 200, so the step of 150 grey levels lies between columns 39 and 40.
  // Either of the two is accepted as the edge pixel.
  img(cv::Rect(40, 0, 40, 60)).setTo(200);
  const cv::Mat ours = Mat(susan(s, Arr(img), "e", 80, 4.0f));
  // Five rows at the top and the bottom are left out, so the image border has no say in the
  // result.
  for (int r = 5; r < 55; ++r) {
    std::vector<int> cols;
    for (int c = 0; c < 80; ++c)
      if (ours.at<uint8_t>(r, c)) cols.push_back(c);
    ASSERT_EQ(cols.size(), 1u) << "row " << r;
    EXPECT_TRUE(cols[0] == 39 || cols[0] == 40) << cols[0];
  }
}

TEST_F(ArrToolsSusanTest, NoiseBelowTheThresholdHasNoEdges) {
  cv::Mat img(60, 60, CV_8U);
  // The fixed seed gives the same noise on every run. With a deviation of 8, two pixels differ by
  // about 11 typically, far less than the threshold of 80.
  cv::RNG(3).fill(img, cv::RNG::NORMAL, 128, 8);
  EXPECT_EQ(cv::countNonZero(Mat(susan(s, Arr(img), "e", 80, 4.0f))), 0);
}

TEST_F(ArrToolsSusanTest, BlackMarksTheEdgesOnACopy) {
  cv::Mat img = Shapes();
  // A zero in the marked image can stand for an edge only if the source has no zeros of its own,
  // hence they are raised to 1 first.
  img.setTo(1, img == 0);
  const cv::Mat map = Mat(susan(s, Arr(img), "e", 80, 4.0f));
  const cv::Mat marked = Mat(susan(s, Arr(img), "eb", 80, 4.0f));
  for (int r = 0; r < img.rows; ++r)
    for (int c = 0; c < img.cols; ++c) {
      if (map.at<uint8_t>(r, c))
        ASSERT_EQ(marked.at<uint8_t>(r, c), 0);
      else
        ASSERT_EQ(marked.at<uint8_t>(r, c), img.at<uint8_t>(r, c));
    }
}

TEST_F(ArrToolsSusanTest, BadArgumentsFail) {
  void* grey = Arr(cv::Mat(20, 20, CV_8U, cv::Scalar(9)));
  // A float matrix of valid size, so the pixel type is what gets refused, here and in findChains
  // below.
  void* real = _newMatrAlign(s, t::Float, 20, 20, 0);
  struct TCase {
    const void* image;
    const char* mode;
    int threshold;
    float distance;
  } cases[] = {{real, "e", 80, 4}, {grey, "b", 80, 4}, {grey, nullptr, 80, 4}, {grey, "e", 0, 4},
               {grey, "e", 80, 0.5f}, {grey, "e", 80, 11}, {grey, "e", 80, NAN}};
  // The list covers a wrong pixel type, a mode without "e", a null mode, a zero threshold, and
  // distances too small, too large and not a number. NAN needs its own case because every ordered
  // comparison with it is false, so a plain range test could let it through.
  for (const TCase& c : cases) {
    EXPECT_EQ(susan(s, c.image, c.mode, c.threshold, c.distance), nullptr);
    EXPECT_NE(_errStr(s), nullptr);
    // Without clearing, the message of one case would satisfy the check of the next.
    _clearErr(s);
  }
  EXPECT_EQ(findChains(s, real), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
}

// Draw paints the figure on a black 80 by 80 image; Chains and Loops are the numbers of open and
// closed polylines expected from it.
struct TChainCase {
  const char* Name;
  std::function<void(cv::Mat&)> Draw;
  int Chains, Loops;
};

TEST_F(ArrToolsSusanTest, ChainsAndLoopsOfDrawnFigures) {
  const TChainCase cases[] = {
      {"straight line", [](cv::Mat& m) { cv::line(m, {10, 10}, {50, 10}, 255, 1, cv::LINE_8); }, 1, 0},
      {"slanted line", [](cv::Mat& m) { cv::line(m, {5, 5}, {60, 31}, 255, 1, cv::LINE_8); }, 1, 0},
      {"ring", [](cv::Mat& m) { cv::circle(m, {40, 40}, 15, 255, 1, cv::LINE_8); }, 0, 1},
      {"two rings and a line",
       [](cv::Mat& m) {
         cv::circle(m, {20, 20}, 8, 255, 1, cv::LINE_8);
         cv::rectangle(m, cv::Rect(40, 40, 20, 15), 255, 1, cv::LINE_8);
         cv::line(m, {5, 70}, {70, 70}, 255, 1, cv::LINE_8);
       },
       1, 2},
      {"T", [](cv::Mat& m) {
         cv::line(m, {10, 20}, {60, 20}, 255, 1, cv::LINE_8);
         // The stem starts at row 21, directly under the bar at row 20. Left arm, right arm and
         // stem meet there, which makes three chains rather than one.
         cv::line(m, {35, 21}, {35, 60}, 255, 1, cv::LINE_8);
       },
       3, 0},
      {"single pixel", [](cv::Mat& m) { m.at<uint8_t>(30, 30) = 255; }, 0, 0},
      {"nothing", [](cv::Mat&) {}, 0, 0},
  };
  for (const TChainCase& c : cases) {
    cv::Mat m(80, 80, CV_8U, cv::Scalar(0));
    c.Draw(m);
    void* tree = findChains(s, Arr(m));
    ASSERT_TRUE(tree) << c.Name;
    const auto chains = Lines(tree, "chains"), loops = Lines(tree, "loops");
    EXPECT_EQ(static_cast<int>(chains.size()), c.Chains) << c.Name;
    EXPECT_EQ(static_cast<int>(loops.size()), c.Loops) << c.Name;
    // every set pixel lies on some polyline, and every polyline point is a set pixel
    cv::Mat covered(m.size(), CV_8U, cv::Scalar(0));
    for (const auto* group : {&chains, &loops})
      for (const auto& line : *group)
        for (const XYf& p : line) {
          // Here x is used as the row and y as the column. The check also catches points that the
          // tracer might invent in a gap.
          ASSERT_TRUE(m.at<uint8_t>(static_cast<int>(p.x), static_cast<int>(p.y))) << c.Name;
          covered.at<uint8_t>(static_cast<int>(p.x), static_cast<int>(p.y)) = 255;
        }
    // A lone pixel gives neither a chain nor a loop, so nothing covers it and the coverage check
    // cannot hold.
    if (std::string(c.Name) != "single pixel") {
      EXPECT_EQ(cv::countNonZero(m != covered), 0) << c.Name;
    }
    // neighbouring points of a polyline are neighbouring pixels
    for (const auto* group : {&chains, &loops})
      for (const auto& line : *group)
        for (size_t k = 1; k < line.size(); ++k)
          EXPECT_LE(std::max(std::fabs(line[k].x - line[k - 1].x), std::fabs(line[k].y - line[k - 1].y)), 1.0f) << c.Name;
  }
}

TEST_F(ArrToolsSusanTest, ChainEndsAndRingsAreWhereTheyWereDrawn) {
  cv::Mat m(80, 80, CV_8U, cv::Scalar(0));
  cv::line(m, {10, 12}, {50, 12}, 255, 1, cv::LINE_8);  // (x, y) = (column, row)
  cv::circle(m, {40, 50}, 15, 255, 1, cv::LINE_8);
  void* tree = findChains(s, Arr(m));
  const auto chains = Lines(tree, "chains"), loops = Lines(tree, "loops");
  ASSERT_EQ(chains.size(), 1u);
  // Both ends are drawn, so columns 10 to 50 give 41 points.
  ASSERT_EQ(chains[0].size(), 41u);
  EXPECT_EQ(chains[0].front().x, 12);
  EXPECT_EQ(chains[0].front().y, 10);  // raster order: the left end first
  EXPECT_EQ(chains[0].back().y, 50);
  ASSERT_EQ(loops.size(), 1u);
  // the ring as OpenCV traces the same pixels
  std::vector<std::vector<cv::Point>> contours;
  cv::Mat ring = m.clone();
  // Clears rows 0 to 19 and with them the line at row 12. The ring starts at about row 35 and
  // stays whole, so OpenCV finds a single contour.
  ring(cv::Rect(0, 0, 80, 20)).setTo(0);
  cv::findContours(ring, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  ASSERT_EQ(contours.size(), 1u);
  std::vector<cv::Point2f> ours;
  // The circle was drawn at x 40, y 50, which is row 50 and column 40 in these points.
  for (const XYf& p : loops[0]) {
    // the drawn ring's pixels lie within a pixel of its radius
    EXPECT_NEAR(std::hypot(p.x - 50, p.y - 40), 15, 1.0);
    ours.push_back({p.y, p.x});
  }
  EXPECT_NEAR(std::fabs(cv::contourArea(ours)), cv::contourArea(contours[0]), 0.02 * cv::contourArea(contours[0]));
}

TEST_F(ArrToolsSusanTest, EdgesOfAFilledShapeCloseIntoOneLoop) {
  // the template finder's route: no zero pixels, black edges, inverted, chained
  cv::Mat img(70, 90, CV_8U, cv::Scalar(30));
  cv::rectangle(img, cv::Rect(20, 15, 50, 35), cv::Scalar(220), cv::FILLED);
  img.setTo(1, img == 0);
  const cv::Mat marked = Mat(susan(s, Arr(img), "eb", 80, 4.0f));
  const cv::Mat binary = marked == 0;
  cv::Mat ones;
  // The comparison yields 255 for true, which is scaled to 1 here. The other tests pass 255, so
  // findChains has to take both values as set.
  binary.convertTo(ones, CV_8U, 1.0 / 255);
  void* tree = findChains(s, Arr(ones));
  ASSERT_TRUE(tree);
  std::vector<std::vector<XYf>> all = Lines(tree, "loops");
  ASSERT_EQ(all.size(), 1u);
  std::vector<cv::Point2f> outline;
  for (const XYf& p : all[0]) {
    // on the rectangle's border, inside or outside by at most a pixel
    const double dr = std::min(std::fabs(p.x - 14.5), std::fabs(p.x - 49.5));
    const double dc = std::min(std::fabs(p.y - 19.5), std::fabs(p.y - 69.5));
    EXPECT_LE(std::min(dr, dc), 1.0) << p.x << ", " << p.y;
    outline.push_back({p.y, p.x});
  }
  // The filled area is 1750 pixels, and 8 % lets the outline's area differ by 140 because it may
  // run just inside or just outside the border.
  EXPECT_NEAR(std::fabs(cv::contourArea(outline)), 50.0 * 35.0, 0.08 * 50 * 35);
}

}  // namespace
