/*
 * Checks MatchPolygonEdges, which moves polygon outlines onto the edges of an image, against
 * scenes whose true pose is known. A test draws a moved outline, passes the unmoved one as the
 * model and compares the result tree with the movement. The fixture's array state owns the images
 * and point arrays, so every helper that makes one needs SetUp to have run. Results are read from
 * the tree by tag, and an absent child is an answer of its own. Points are (row, column)
 * throughout, and matrices act on row vectors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/kravik/KravikInternal.h"
#include "tools/template/PolygonMatch.h"

namespace zyl {
namespace {

constexpr double kPi = 3.14159265358979323846;

M33f Identity() { return M33f{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

// Row vector times matrix: the shift sits in m[6] and m[7], the perspective terms in m[2] and
// m[5]. The division by w matters only for perspective, as w is 1 for the other poses. The caller
// has to keep w away from zero. The sums run in double and are narrowed once at the end.
XYf Mul(const XYf& p, const M33f& m) {
  const double u = p.x * m.m[0] + p.y * m.m[3] + m.m[6];
  const double v = p.x * m.m[1] + p.y * m.m[4] + m.m[7];
  const double w = p.x * m.m[2] + p.y * m.m[5] + m.m[8];
  return XYf{static_cast<float>(u / w), static_cast<float>(v / w)};
}

std::vector<XYf> Mul(const std::vector<XYf>& v, const M33f& m) {
  std::vector<XYf> r;
  for (const XYf& p : v) r.push_back(Mul(p, m));
  return r;
}

// Rotation by `deg` and uniform `scale` about `c`, then a shift.
M33f Pose(double deg, double scale, XYf c, XYf shift) {
  // co and si already carry the scale, so the shift terms built from them keep c in place. With 0
  // degrees, scale 1.03 and c.x = 80, tx is 80 - 82.4 + shift.x, which is -2.4 + shift.x.
  const double a = deg * kPi / 180, co = std::cos(a) * scale, si = std::sin(a) * scale;
  // p' = (p − c)·R + c + shift
  const double tx = c.x - (c.x * co - c.y * si) + shift.x, ty = c.y - (c.x * si + c.y * co) + shift.y;
  return M33f{{static_cast<float>(co), static_cast<float>(si), 0, static_cast<float>(-si), static_cast<float>(co), 0,
               static_cast<float>(tx), static_cast<float>(ty), 1}};
}

// Gives each test its own array state and the helpers to draw a scene, wrap points and run a
// match. The void pointers the helpers return belong to that state and must not be used after
// TearDown.
class PolygonMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = newArrState(0, 0, 0);
    // Has to come before the first Draw or Points, whose arrays TearDown releases again through
    // the same state.
    _newArrChain(s);
  }
  void TearDown() override {
    // The arrays are released through s, so this must happen before the state itself goes.
    _deleteUnkept(s, 1);
    delArrState(s, nullptr);
  }

  // A dark image (50) with bright (200) polygons, each point (row, column), drawn at 8 times
  // the resolution and reduced by area, then blurred a little.  `holes` are drawn dark over.
  void* Draw(int rows, int cols, const std::vector<std::vector<XYf>>& fills,
             const std::vector<std::vector<XYf>>& holes = {}) {
    const int k = 8;
    cv::Mat hi(rows * k, cols * k, CV_8U, cv::Scalar(50));
    // Pixel p has its centre at (p + 0.5) * 8 - 0.5 on the fine grid, and the factor 16 matches
    // the 4 fractional bits given to fillPoly. Coordinate 40 becomes 323.5 * 16 = 5176. Scaling by
    // 8 alone would move the outline by 3.5 fine pixels, 0.44 of a pixel, well beyond the
    // tolerances of the tests. cv::Point takes the column first, hence p.y before p.x.
    auto poly = [&](const std::vector<XYf>& v) {
      std::vector<cv::Point> pts;
      for (const XYf& p : v)
        pts.emplace_back(static_cast<int>(std::lround(((p.y + 0.5) * k - 0.5) * 16)),
                         static_cast<int>(std::lround(((p.x + 0.5) * k - 0.5) * 16)));
      return pts;
    };
    // One call per polygon makes overlapping fills add up; several outlines in one call would
    // cancel where they overlap. Holes come second, since they must paint over the fills.
    for (const auto& f : fills) cv::fillPoly(hi, std::vector<std::vector<cv::Point>>{poly(f)}, cv::Scalar(200), cv::LINE_8, 4);
    for (const auto& h : holes) cv::fillPoly(hi, std::vector<std::vector<cv::Point>>{poly(h)}, cv::Scalar(50), cv::LINE_8, 4);
    cv::Mat lo;
    // Averaging blocks of 8 by 8 turns the position within a pixel into a grey value: a pixel
    // covered to 3/8 becomes about 50 + 150 * 3 / 8 = 106. The matcher needs this to find edges to
    // a fraction of a pixel.
    cv::resize(hi, lo, cv::Size(cols, rows), 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(lo, lo, cv::Size(0, 0), 0.7);
    return Wrap(lo);
  }
  void* Wrap(const cv::Mat& m) {
    void* a = _newMatrAlign(s, t::uint8, m.rows, m.cols, 0);
    // Copied row by row, because the rows of the two matrices need not have the same stride.
    for (int i = 0; i < m.rows; ++i) std::memcpy(matrRow<uint8_t>(a, i), m.ptr<uint8_t>(i), static_cast<size_t>(m.cols));
    return a;
  }
  void* Points(const std::vector<XYf>& v) {
    void* a = _newVecAlign(s, t::XYf, static_cast<int>(v.size()), static_cast<int>(v.size()), 0);
    std::copy(v.begin(), v.end(), vecData<XYf>(a));
    return a;
  }
  // A null array reads as an empty list, so a child that is absent and one without points look
  // alike here. Tests that need the difference compare MatchResult with nullptr.
  static std::vector<XYf> Read(const void* a) {
    if (!a) return {};
    return std::vector<XYf>(vecData<XYf>(a), vecData<XYf>(a) + vecLen(a));
  }

  // Settings that suit the drawn scenes: trace lines ±5 across the outline every 3 units.
  TPolygonMatchParams Params(void* image, std::vector<const void*> polygons) {
    TPolygonMatchParams p;
    // Gives the fields not named below their start values, so it has to stay ahead of the
    // assignments.
    ClearMatchParams(p);
    p.RefSys = Identity();
    p.Image = image;
    p.Polygons = polygons;
    // Runs parallel to Polygons: one flag for each entry, and 1 means that the polygon takes part.
    p.PolygonActive.assign(polygons.size(), 1);
    p.ClosedPolygons = true;
    p.StepLength = 3;
    p.TraceStart = -5;
    p.TraceStop = 5;
    p.TraceStep = 1;
    p.TraceWidth = 3;
    p.Base = 1;
    p.Count = 0;
    p.Differentiation = 2;
    p.Threshold = 8;
    p.EdgeSelect = 3;
    p.KeepPercent = 90;
    p.EdgeMatchCount = 8;
    return p;
  }

  // Runs the match; the tree is freed at the end of the test.
  void* Run(const TPolygonMatchParams& p) {
    void* tree = MatchPolygonEdges(s, p);
    // Null is a valid answer of the matcher and is not recorded, so FreeTrees gets real trees
    // only.
    if (tree) trees.push_back(tree);
    return tree;
  }
  // Lets a loop over many cases drop its trees early. The list is cleared with them, so a second
  // call cannot free a tree twice. Images and point arrays are not in the list and stay until
  // TearDown.
  void FreeTrees() {
    for (void* t : trees) _delArrTree(s, t);
    trees.clear();
  }
  ~PolygonMatchTest() override = default;

  ArrState s = nullptr;
  std::vector<void*> trees;
};

// An irregular hexagon round (80, 80), so every pose is fixed by its outline.
const std::vector<XYf> kHexagon = {{45, 70}, {50, 112}, {88, 122}, {118, 95}, {110, 52}, {70, 40}};

// The n points start at (c.x + r, c.y) and the first is not repeated at the end, so the outline
// relies on being closed by its user. The sides cut slightly inside the true circle: 0.064 for r =
// 30 and n = 48.
std::vector<XYf> Circle(XYf c, float r, int n) {
  std::vector<XYf> v;
  for (int i = 0; i < n; ++i)
    v.push_back(XYf{static_cast<float>(c.x + r * std::cos(2 * kPi * i / n)), static_cast<float>(c.y + r * std::sin(2 * kPi * i / n))});
  return v;
}

// One row of the table of poses. The circle flag selects the model, 48 points round the centre or
// the hexagon, and truth applied to that model gives both the scene and the expected vertices.
struct PoseCase {
  const char* name;
  uint8_t type;
  M33f truth;      // moves the model onto the drawn outline
  bool circle;
  double tolerance;  // pixels, on every vertex
};

TEST_F(PolygonMatchTest, RefinesKnownPosesFromAPerturbedStart) {
  const XYf c{80, 80};
  M33f affine = Pose(1.5, 1.0, c, XYf{1.2f, -0.8f});
  affine.m[0] *= 1.02f;  // a little stretch along x and shear
  affine.m[3] += 0.015f;
  // Takes back what stretch and shear add at the centre, 80 * 0.02 + 80 * 0.015 = 2.8, so the
  // outline is deformed about (80, 80) and stays within reach of the trace lines.
  affine.m[6] -= 80 * 0.02f + 80 * 0.015f;
  M33f persp = Pose(1, 1.0, c, XYf{1, 1});
  // Makes w depend on the row: at 80 it is about 1.008, so the point (81, 81) is drawn near (80.4,
  // 80.4).
  persp.m[2] = 1e-4f;
  const PoseCase cases[] = {
      {"translation, rotation", emtTranslationRotation, Pose(3, 1.0, c, XYf{2.4f, -1.7f}), false, 0.1},
      {"translation, scale", emtTranslationScale, Pose(0, 1.03, c, XYf{-1.3f, 0.9f}), false, 0.1},
      {"affine", emtAffine, affine, false, 0.15},
      {"perspective", emtPerspective, persp, false, 0.15},
      {"translation, rotation, scale", emtTranslationRotationScale, Pose(-2.5, 0.97, c, XYf{1.1f, 2.0f}), false, 0.1},
      {"circles", emtCircles, Pose(0, 1.0, c, XYf{2.2f, -1.6f}), true, 0.1},
  };
  for (const PoseCase& pc : cases) {
    SCOPED_TRACE(pc.name);
    const std::vector<XYf> model = pc.circle ? Circle(c, 30, 48) : kHexagon;
    const std::vector<XYf> drawn = Mul(model, pc.truth);
    void* img = Draw(160, 160, {drawn});
    TPolygonMatchParams p = Params(img, {Points(model)});
    p.EdgeMatchType = pc.type;
    p.EdgeMatchCount = 12;
    void* tree = Run(p);
    ASSERT_NE(tree, nullptr) << (_errStr(s) ? _errStr(s) : "");
    EXPECT_EQ(MatchResultInt(tree, "fitOK"), 1);
    const std::vector<XYf> matched = Read(MatchResult(tree, "matchedPolygon1"));
    // Must stop the test on a mismatch, since the loop below uses one index for both lists. Vertex
    // i of the result belongs to vertex i of the model.
    ASSERT_EQ(matched.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_NEAR(matched[i].x, drawn[i].x, pc.tolerance) << i;
      EXPECT_NEAR(matched[i].y, drawn[i].y, pc.tolerance) << i;
    }
    EXPECT_GT(MatchResultFloat(tree, "percent"), 80.0f);
    EXPECT_LT(MatchResultFloat(tree, "RMS"), 0.15f);
    EXPECT_GE(MatchResultInt(tree, "nIterations"), 2);
    if (pc.type == emtTranslationRotation) {
      // The start values differ from the expected ones, skew 1 against 0 and the scales 0 against
      // 1, so an output left unwritten is noticed.
      float angle = 0, sx = 0, sy = 0, skew = 1;
      DecomposeMatchMatrix(MatchResultM33(tree, "M33"), nullptr, nullptr, &sx, &sy, &angle, &skew);
      EXPECT_NEAR(angle * 180 / kPi, 3.0, 0.1);
      EXPECT_NEAR(sx, 1.0, 1e-4);
      EXPECT_NEAR(sy, 1.0, 1e-4);
      EXPECT_NEAR(skew, 0.0, 1e-4);
    }
    if (pc.circle) {
      // Turning a circle about its centre does not change it, so this type has to answer a pure
      // shift, which can be read straight from m[6] and m[7].
      const M33f m = MatchResultM33(tree, "M33");
      EXPECT_NEAR(m.m[6], 2.2, 0.1);
      EXPECT_NEAR(m.m[7], -1.6, 0.1);
      EXPECT_FLOAT_EQ(m.m[0], 1.0f);  // a translation only
      EXPECT_FLOAT_EQ(m.m[1], 0.0f);
    }
    FreeTrees();
  }
}

// Local units of a tenth of a pixel with an offset: the transform is found on local
// coordinates and the matched outline reported in pixels.
TEST_F(PolygonMatchTest, WorksInTheLocalCoordinatesOfTheReferenceSystem) {
  // Local is a tenth of the pixel value plus the offset: pixel (80, 80) becomes (8 - 5, 8 - 3) =
  // (3, 5).
  const M33f refSys{{0.1f, 0, 0, 0, 0.1f, 0, -5, -3, 1}};  // pixels to local
  const M33f truth = Pose(2, 1.0, XYf{80, 80}, XYf{1.5f, -2.0f});
  const std::vector<XYf> drawn = Mul(kHexagon, truth);
  void* img = Draw(160, 160, {drawn});
  TPolygonMatchParams p = Params(img, {Points(Mul(kHexagon, refSys))});
  p.RefSys = refSys;
  // Trace limits are in local units: 0.5 reaches 5 pixels, as in the other tests.
  p.TraceStart = -0.5f;
  p.TraceStop = 0.5f;
  p.StepLength = 3;  // pixels along the first edge
  // Without this the step of 3 would be local as well, which is 30 pixels, and far fewer trace
  // lines would be laid.
  p.PixStep = true;
  void* tree = Run(p);
  ASSERT_NE(tree, nullptr);
  // The expected number is the closed perimeter in pixels over the step, rounded down. The modulo
  // adds the side from the last vertex to the first: about 246.5 / 3 gives 82.
  EXPECT_EQ(MatchResultInt(tree, "nTraceLines"), static_cast<int>(std::floor(
                                                       [] {
                                                         double l = 0;
                                                         for (size_t i = 0; i < kHexagon.size(); ++i) {
                                                           const XYf& a = kHexagon[i];
                                                           const XYf& b = kHexagon[(i + 1) % kHexagon.size()];
                                                           l += std::hypot(b.x - a.x, b.y - a.y);
                                                         }
                                                         return l / 3;
                                                       }())));
  const std::vector<XYf> matched = Read(MatchResult(tree, "matchedPolygon1"));
  ASSERT_EQ(matched.size(), drawn.size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_NEAR(matched[i].x, drawn[i].x, 0.1);
    EXPECT_NEAR(matched[i].y, drawn[i].y, 0.1);
  }
  float angle = 0;
  DecomposeMatchMatrix(MatchResultM33(tree, "M33"), nullptr, nullptr, nullptr, nullptr, &angle, nullptr);
  // An equal scale on both axes and an offset leave angles alone, so the local matrix shows the
  // same 2 degrees as the pixel pose.
  EXPECT_NEAR(angle * 180 / kPi, 2.0, 0.1);
  // Equal to the 0.15 pixels allowed in the test of the poses.
  EXPECT_LT(MatchResultFloat(tree, "RMS"), 0.015f);  // local units
  // The polygon as placed, in pixels.
  const std::vector<XYf> orig = Read(MatchResult(tree, "polygonOrig1"));
  ASSERT_EQ(orig.size(), kHexagon.size());
  EXPECT_NEAR(orig[2].x, kHexagon[2].x, 1e-3);
  EXPECT_NEAR(orig[2].y, kHexagon[2].y, 1e-3);
}

TEST_F(PolygonMatchTest, ResultTreeHoldsItsChildrenInOrder) {
  const std::vector<XYf> square = {{40, 40}, {40, 120}, {120, 120}, {120, 40}};
  void* img = Draw(160, 160, {square, {{10, 10}, {10, 30}, {30, 30}}});
  // Three entries, of which one is used: the second is switched off below by its flag, and the
  // third is null although its flag is 1. The tags therefore carry the number 1 only.
  TPolygonMatchParams p = Params(img, {Points(square), Points({{10, 10}, {10, 30}, {30, 30}}), nullptr});
  p.PolygonActive = {1, 1, 1};
  p.PolygonActive[1] = 2;  // only exactly 1 counts
  p.PolygonNumber = 1;
  p.EdgeMatchCount = 2;
  // Taken after the image and the points were made, so the difference further down counts the
  // arrays of the match alone.
  const long before = kravik::detail::liveArrays();
  // Called directly and not through Run, as the tree is freed by hand below and must not be listed
  // in trees.
  void* tree = MatchPolygonEdges(s, p);
  ASSERT_NE(tree, nullptr);
  std::vector<std::string> names;
  // The tree is a vector of pointers to its children, and each child carries its name as a tag.
  for (int i = 0; i < vecLen(tree); ++i) names.push_back(arrTag(static_cast<void**>(tree)[i]));
  const std::vector<std::string> expected = {
      "centerRefSys", "polygonOrig1", "traceLinesOrig", "edgePointsOrig", "fittedPointsOrig1", "missingPointsOrig",
      "outlierPointsOrig", "traceLines", "edgePoints", "fittedPoints1", "matchedPolygon1", "missingPoints",
      "outlierPoints", "fitOK", "percent", "RMS", "M33", "nIterations", "nTraceLines", "detailFirst", "detailLast"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(MatchResultInt(tree, "nTraceLines"), 106);  // floor(320 / 3)
  EXPECT_EQ(MatchResultInt(tree, "detailFirst"), 0);
  EXPECT_EQ(MatchResultInt(tree, "detailLast"), 106);
  EXPECT_EQ(vecLen(MatchResult(tree, "centerRefSys")), 3);
  // At the first point with x along the first edge (0, 80): local (0, 0) is pixel (40, 40).
  const M33f crs = vecData<M33f>(MatchResult(tree, "centerRefSys"))[0];
  // (40, 120) lies 80 along the first edge from (40, 40), so it has to land on the local x axis at
  // 80.
  const XYf q = Mul(XYf{40, 120}, crs);
  EXPECT_NEAR(q.x, 80, 1e-3);
  EXPECT_NEAR(q.y, 0, 1e-3);
  // Every working array is gone; the tree is all that is left and goes whole.
  EXPECT_EQ(kravik::detail::liveArrays() - before, vecLen(tree) + 1);
  _delArrTree(s, tree);
  EXPECT_EQ(kravik::detail::liveArrays(), before);
}

TEST_F(PolygonMatchTest, FewestTraceLinesAndAFinalPassOnly) {
  const std::vector<XYf> square = {{40, 40}, {40, 120}, {120, 120}, {120, 40}};
  void* img = Draw(160, 160, {square});
  for (bool closed : {true, false}) {
    TPolygonMatchParams p = Params(img, {Points(square)});
    p.ClosedPolygons = closed;
    // 320 / 1000, or 240 / 1000 for the open outline, rounds down to no line at all; the matcher
    // still lays two.
    p.StepLength = 1000;  // longer than the outline
    p.EdgeMatchCount = 1;
    void* tree = Run(p);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(MatchResultInt(tree, "nTraceLines"), 2) << closed;
  }
  // Here the model is shifted and the scene is not, so the fit has to answer the opposite shift,
  // (-1.5, -0.5).
  TPolygonMatchParams p = Params(img, {Points(Mul(square, Pose(0, 1, XYf{}, XYf{1.5f, 0.5f})))});
  p.EdgeMatchCount = 0;
  p.FinalFitActive = true;
  p.FinalFitDistance = 4;
  void* tree = Run(p);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(MatchResultInt(tree, "nIterations"), 1);
  EXPECT_EQ(MatchResultInt(tree, "fitOK"), 1);
  const M33f m = MatchResultM33(tree, "M33");
  EXPECT_NEAR(m.m[6], -1.5, 0.2);  // one pass, corners included
  EXPECT_NEAR(m.m[7], -0.5, 0.2);
  // Without a final fit no pass at all is asked for.
  p.FinalFitActive = false;
  // Null without an error means that there was nothing to do. The checks of bad input below rely
  // on the same distinction.
  EXPECT_EQ(MatchPolygonEdges(s, p), nullptr);
  EXPECT_EQ(_errStr(s), nullptr);
}

TEST_F(PolygonMatchTest, KeepsThePercentOfFoundEdgesAndCountsMissingOnes) {
  const std::vector<XYf> square = {{40, 40}, {40, 120}, {120, 120}, {120, 40}};
  // Ten trace lines, 32 apart; the one at (40, 72) sees a flat patch and finds nothing.
  void* img = Draw(160, 160, {square}, {Circle(XYf{40, 72}, 7, 24)});
  // The patch reaches about 7 from (40, 72) and the trace line only 5 to either side, so that line
  // stays inside the dark area from end to end.
  TPolygonMatchParams p = Params(img, {Points(square)});
  p.UseTraceLineCount = true;
  p.TraceLines = 10;
  p.EdgeMatchCount = 1;
  p.KeepPercent = 90;
  void* tree = Run(p);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(Read(MatchResult(tree, "fittedPoints1")).size(), 8u);  // round(9 × 0.9)
  EXPECT_EQ(Read(MatchResult(tree, "outlierPoints")).size(), 1u);
  const std::vector<XYf> missing = Read(MatchResult(tree, "missingPoints"));
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_NEAR(missing[0].x, 40, 1e-3);  // the expected point of that trace line
  EXPECT_NEAR(missing[0].y, 72, 1e-3);
  // The total includes the line without an edge: 8 kept of 10 laid, not 8 of 9.
  EXPECT_FLOAT_EQ(MatchResultFloat(tree, "percent"), 80.0f);
  // More than every found edge keeps only the found ones.
  p.KeepPercent = 150;
  tree = Run(p);
  ASSERT_NE(tree, nullptr);
  // 150 percent of 9 would be 13.5, so the number kept is limited to the 9 edges there are.
  EXPECT_EQ(Read(MatchResult(tree, "fittedPoints1")).size(), 9u);
  EXPECT_TRUE(Read(MatchResult(tree, "outlierPoints")).empty());
  // A polygon left out of the total and no other: percent 0.
  TCustomArr customs(1, MatchSettingsFor(p, 0));
  customs[0].ExcludeFromMatch = true;
  // p holds only the address, so customs has to outlive the runs, and the changes made to
  // customs[0] below take effect without setting it again.
  p.Customs = &customs;
  tree = Run(p);
  ASSERT_NE(tree, nullptr);
  // With its only polygon excluded the total is zero, and the answer is 0 where a plain division
  // would have no result.
  EXPECT_FLOAT_EQ(MatchResultFloat(tree, "percent"), 0.0f);
  // A minimum match above what was kept fails the match, yet the fit is there.
  customs[0].ExcludeFromMatch = false;
  customs[0].PPMinMatchActive = true;
  // All 9 found edges of 10 lines are kept, which is 90 percent and so below 95.
  customs[0].PPMinMatch = 95;
  tree = Run(p);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(MatchResultInt(tree, "fitOK"), 0);
  EXPECT_NE(MatchResult(tree, "matchedPolygon1"), nullptr);
}

TEST_F(PolygonMatchTest, TooFewEdgesForTheModelGiveNoFitButAllMeasures) {
  const std::vector<XYf> square = {{40, 40}, {40, 120}, {120, 120}, {120, 40}};
  void* img = Draw(160, 160, {square});
  TPolygonMatchParams p = Params(img, {Points(square)});
  p.UseTraceLineCount = true;
  // A perspective transform has eight free values, and seven edges that each fix one distance
  // across the outline cannot determine them.
  p.TraceLines = 7;
  p.KeepPercent = 100;
  p.EdgeMatchType = emtPerspective;
  void* tree = Run(p);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(MatchResultInt(tree, "fitOK"), 0);
  EXPECT_EQ(MatchResult(tree, "matchedPolygon1"), nullptr);
  EXPECT_NE(MatchResult(tree, "percent"), nullptr);
  // All seven lines found their edge and all were kept, so the percentage is full although there
  // is no fit. A caller has to look at fitOK and not at percent alone.
  EXPECT_FLOAT_EQ(MatchResultFloat(tree, "percent"), 100.0f);
  EXPECT_NE(MatchResult(tree, "RMS"), nullptr);
  EXPECT_EQ(MatchResultInt(tree, "nIterations"), 0);
  EXPECT_EQ(_errStr(s), nullptr);  // the failed fit leaves no error
}

TEST_F(PolygonMatchTest, PolarityAndEdgeModeChooseWhichEdgesCount) {
  const std::vector<XYf> square = {{40, 40}, {40, 120}, {120, 120}, {120, 40}};
  void* img = Draw(160, 160, {square});
  // The normals point out of this square: bright to dark along every trace line.
  struct Case {
    uint8_t polarity, mode;
    bool found;
  };
  const Case cases[] = {{0, 0, true}, {1, 0, true}, {2, 0, false}, {1, 1, true}, {0, 2, false}};
  for (const Case& c : cases) {
    // Puts both settings in one number for the failure message: polarity 1 with mode 1 shows as
    // 11, polarity 2 with mode 0 as 20.
    SCOPED_TRACE(c.polarity * 10 + c.mode);
    TPolygonMatchParams p = Params(img, {Points(square)});
    p.Polarity = c.polarity;
    p.EdgeMode = c.mode;
    p.Threshold = 20;
    p.EdgeMatchCount = 2;
    void* tree = Run(p);
    // Finding no edge on any line is still a result: a tree comes back with fitOK 0 and each line
    // listed as missing.
    ASSERT_NE(tree, nullptr);
    const int n = MatchResultInt(tree, "nTraceLines");
    EXPECT_EQ(MatchResultInt(tree, "fitOK"), c.found ? 1 : 0);
    const int missing = static_cast<int>(Read(MatchResult(tree, "missingPoints")).size());
    // 106 lines allow at most 9 without an edge.
    if (c.found) EXPECT_LT(missing, n / 10);
    else EXPECT_EQ(missing, n);
    EXPECT_EQ(Read(MatchResult(tree, "edgePoints")).empty(), !c.found);
  }
}

// A bright band 4 wide inside the outline: "First" takes its inner edge, "Nearest" the outline.
TEST_F(PolygonMatchTest, FirstThenNearestSwitchesAfterHalfThePasses) {
  const std::vector<XYf> square = {{40, 40}, {40, 120}, {120, 120}, {120, 40}};
  const std::vector<XYf> inner = {{44, 44}, {44, 116}, {116, 116}, {116, 44}};
  void* img = Draw(160, 160, {square}, {inner});
  TPolygonMatchParams p = Params(img, {Points(square)});
  // Reaches past both edges of the band, which lie at the outline and 4 inside it.
  p.TraceStart = -6;
  p.TraceStop = 6;
  p.EdgeSelect = 4;
  p.EdgeMatchCount = 5;
  p.KeepPercent = 80;
  void* tree = Run(p);
  ASSERT_NE(tree, nullptr);
  // The depth of a point is its distance to the nearest side: (44, 80) gives min(4, 76, 40, 40) =
  // 4. The median keeps a few stray points near the corners from moving the result. An empty list
  // gives -1, which fails either expectation.
  auto meanDepth = [](const std::vector<XYf>& pts) {  // median distance inside the outline
    std::vector<double> d;
    for (const XYf& q : pts) d.push_back(std::min({q.x - 40.0, 120.0 - q.x, q.y - 40.0, 120.0 - q.y}));
    if (d.empty()) return -1.0;
    std::nth_element(d.begin(), d.begin() + static_cast<long>(d.size() / 2), d.end());
    return d[d.size() / 2];
  };
  // The points tagged Orig come from the first pass, still on the inner edge; the others come from
  // the last pass, after the switch.
  EXPECT_NEAR(meanDepth(Read(MatchResult(tree, "fittedPointsOrig1"))), 4.0, 0.2);
  EXPECT_NEAR(meanDepth(Read(MatchResult(tree, "fittedPoints1"))), 0.0, 0.2);
  // "Largest then nearest" on a band of equal edges takes the first of equals, then the outline too.
  p.EdgeSelect = 5;
  tree = Run(p);
  ASSERT_NE(tree, nullptr);
  EXPECT_NEAR(meanDepth(Read(MatchResult(tree, "fittedPoints1"))), 0.0, 0.2);
}

TEST_F(PolygonMatchTest, ARestartAfterAWorsePassEqualsTheShorterRun) {
  const M33f truth = Pose(2, 1.0, XYf{80, 80}, XYf{1.5f, -1.0f});
  void* img = Draw(160, 160, {Mul(kHexagon, truth)});
  TPolygonMatchParams p = Params(img, {Points(kHexagon)});
  p.StopIfWorseActive = true;
  p.MatchSelect = 2;
  p.RMSFactor = 50;
  p.Hysteresis = -100;  // every pass after the second counts as worse
  p.EdgeMatchCount = 5;
  void* longer = Run(p);
  p.EdgeMatchCount = 2;
  void* shorter = Run(p);
  ASSERT_NE(longer, nullptr);
  ASSERT_NE(shorter, nullptr);
  // Five passes were allowed, but the ones judged worse are not counted.
  EXPECT_EQ(MatchResultInt(longer, "nIterations"), 2);
  EXPECT_EQ(MatchResultInt(shorter, "nIterations"), 2);
  const M33f a = MatchResultM33(longer, "M33"), b = MatchResultM33(shorter, "M33");
  // Compared bit for bit, without a tolerance: the longer run has to end on the very numbers of
  // the shorter one, not merely close to them.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a.m[i], b.m[i]) << i;
  EXPECT_EQ(MatchResultFloat(longer, "RMS"), MatchResultFloat(shorter, "RMS"));
  EXPECT_EQ(MatchResultFloat(longer, "percent"), MatchResultFloat(shorter, "percent"));
  EXPECT_EQ(Read(MatchResult(longer, "edgePointsOrig")).size(), Read(MatchResult(shorter, "edgePointsOrig")).size());
}

TEST_F(PolygonMatchTest, ARejectedStepIsLeftOutAndTheFinalPassStartsWhereItWas) {
  const std::vector<XYf> square = {{40, 40}, {40, 120}, {120, 120}, {120, 40}};
  void* img = Draw(160, 160, {Mul(square, Pose(0, 1, XYf{}, XYf{2.0f, 0.0f}))});
  TPolygonMatchParams p = Params(img, {Points(square)});
  p.FinalFitActive = true;
  p.FinalFitDistance = 10;
  p.MaxDDXActive = true;
  p.MaxDDX = 0.5f;  // the first step, about 2, is too long
  p.EdgeMatchCount = 5;
  void* limited = Run(p);
  ASSERT_NE(limited, nullptr);
  TPolygonMatchParams q = p;
  // A copy, so p keeps its limit for the last part of the test. Both refer to the same image and
  // points.
  q.MaxDDXActive = false;
  q.EdgeMatchCount = 0;  // the final pass alone, from the start
  void* finalOnly = Run(q);
  ASSERT_NE(finalOnly, nullptr);
  // Only the final pass counts; the rejected step left neither a movement nor an iteration behind.
  EXPECT_EQ(MatchResultInt(limited, "nIterations"), 1);
  const M33f a = MatchResultM33(limited, "M33"), b = MatchResultM33(finalOnly, "M33");
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a.m[i], b.m[i]) << i;
  // The shift of 2 is four times MaxDDX, so the limit on the step does not hold for the final
  // pass.
  EXPECT_NEAR(a.m[6], 2.0, 0.1);
  EXPECT_EQ(MatchResultInt(limited, "fitOK"), 1);
  // Without a final fit the rejected step ends the match without a fit.
  p.FinalFitActive = false;
  void* none = Run(p);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(MatchResultInt(none, "fitOK"), 0);
  EXPECT_EQ(MatchResult(none, "matchedPolygon1"), nullptr);
  EXPECT_EQ(MatchResultInt(none, "nIterations"), 0);
}

TEST_F(PolygonMatchTest, StopPercentAbortsWhenTooFewTraceLinesHaveAnEdge) {
  const std::vector<XYf> square = {{40, 40}, {40, 120}, {120, 120}, {120, 40}};
  void* img = Draw(160, 160, {{{40, 40}, {40, 120}, {80, 120}, {80, 40}}});  // half of it drawn
  TPolygonMatchParams p = Params(img, {Points(square)});
  // The drawn half offers one full side and two half sides, 160 of the 320 units of outline. About
  // 50 percent of the lines can find an edge, which is below the 80 asked for.
  p.StopPercentActive = true;
  p.StopPercent = 80;
  p.FinalFitActive = true;
  p.FinalFitDistance = 10;
  void* tree = Run(p);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(MatchResultInt(tree, "fitOK"), 0);
  EXPECT_EQ(MatchResultInt(tree, "nIterations"), 0);  // no final pass after an abort
}

TEST_F(PolygonMatchTest, OutlinesPartlyOutsideTheImageUseTheLinesInside) {
  const M33f truth = Pose(0, 1, XYf{}, XYf{1.0f, -1.5f});
  const std::vector<XYf> circle = Circle(XYf{20, 80}, 40, 60);  // its top third off the image
  void* img = Draw(100, 160, {Mul(circle, truth)});
  TPolygonMatchParams p = Params(img, {Points(circle)});
  p.EdgeMatchType = emtTranslationRotation;
  void* tree = Run(p);
  ASSERT_NE(tree, nullptr) << (_errStr(s) ? _errStr(s) : "");
  EXPECT_EQ(MatchResultInt(tree, "fitOK"), 1);
  const M33f m = MatchResultM33(tree, "M33");
  // A circle leaves its own rotation open, and a small turn about the origin would change m[6] and
  // m[7]. The mapped centre does not depend on that, so it is compared instead: (20 + 1, 80 -
  // 1.5).
  const XYf centre = Mul(XYf{20, 80}, m);
  EXPECT_NEAR(centre.x, 21.0, 0.1);
  EXPECT_NEAR(centre.y, 78.5, 0.1);
  // Lines without an edge are reported as missing and do not fail the match.
  EXPECT_FALSE(Read(MatchResult(tree, "missingPoints")).empty());
}

TEST_F(PolygonMatchTest, BadInputAnswersNullWithOrWithoutAnError) {
  const std::vector<XYf> square = {{40, 40}, {40, 120}, {120, 120}, {120, 40}};
  void* img = Draw(160, 160, {square});
  // Nothing to match: no error.
  TPolygonMatchParams p = Params(img, {});
  EXPECT_EQ(MatchPolygonEdges(s, p), nullptr);
  p = Params(img, {Points(square)});
  p.PolygonActive = {0};
  EXPECT_EQ(MatchPolygonEdges(s, p), nullptr);
  EXPECT_EQ(_errStr(s), nullptr);
  // A library error stays in the state for the caller to report.
  p = Params(nullptr, {Points(square)});
  EXPECT_EQ(MatchPolygonEdges(s, p), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
  // An error stays in the state until it is cleared. Without this the next check for an error
  // would pass on the old one.
  _clearErr(s);
  // A single point has no side to lay trace lines on.
  p = Params(img, {Points({{3, 3}})});
  EXPECT_EQ(MatchPolygonEdges(s, p), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  p = Params(img, {Points(square)});
  p.TraceStep = 0;
  EXPECT_EQ(MatchPolygonEdges(s, p), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  // A step length of zero lays the fewest trace lines, not an endless number.
  p = Params(img, {Points(square)});
  p.StepLength = 0;
  void* tree = Run(p);
  ASSERT_NE(tree, nullptr);
  // The same minimum of two lines as for a step longer than the outline.
  EXPECT_EQ(MatchResultInt(tree, "nTraceLines"), 2);
  // Trace lines of no length: no fit, the passes end.
  p = Params(img, {Points(square)});
  // Unlike a step of zero this is not an error: a tree comes back, but without a fit or a counted
  // pass.
  p.TraceStart = p.TraceStop = 2;
  tree = Run(p);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(MatchResultInt(tree, "fitOK"), 0);
  EXPECT_EQ(MatchResultInt(tree, "nIterations"), 0);
}

// Needs no fixture, as the split works on plain numbers without an array state. The angle is in
// radians, and rows are laid out as in Pose, with cosine and sine first and the offsets in the
// last row.
TEST(PolygonMatchDecompose, SplitsOffsetsScalesRotationAndSkew) {
  const double a = 0.3;
  const M33f rot{{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0,
                  static_cast<float>(-std::sin(a)), static_cast<float>(std::cos(a)), 0, 7, -4, 1}};
  float ox = 0, oy = 0, sx = 0, sy = 0, an = 0, sk = 1;
  EXPECT_TRUE(DecomposeMatchMatrix(rot, &ox, &oy, &sx, &sy, &an, &sk));
  EXPECT_FLOAT_EQ(ox, 7);
  EXPECT_FLOAT_EQ(oy, -4);
  EXPECT_NEAR(sx, 1, 1e-6);
  EXPECT_NEAR(sy, 1, 1e-6);
  EXPECT_NEAR(an, a, 1e-6);
  EXPECT_NEAR(sk, 0, 1e-6);
  const M33f scale{{2, 0, 0, 0, 3, 0, 0, 0, 1}};
  // Outputs that are not wanted may be null. The first row gives the scale along x, the second the
  // one along y.
  EXPECT_TRUE(DecomposeMatchMatrix(scale, nullptr, nullptr, &sx, &sy, nullptr, nullptr));
  EXPECT_FLOAT_EQ(sx, 2);
  EXPECT_FLOAT_EQ(sy, 3);
  const M33f zero{};
  // A matrix of zeros has no direction to measure. The call still answers true, and the skew is a
  // plain 0.
  EXPECT_TRUE(DecomposeMatchMatrix(zero, nullptr, nullptr, &sx, nullptr, nullptr, &sk));
  EXPECT_EQ(sk, 0);
}

}  // namespace
}  // namespace zyl
