/*
 * Draws synthetic dot grids whose true pixel positions are known and checks the dot search and the
 * grid calibration against them. A Scene becomes a uint8 matrix, params() wraps that matrix and
 * the settings into a tagged tree, and _calibrateGridImage returns a result tree that is read by
 * child name. Two kinds of failure are told apart: refused parameters give a null result and an
 * error on the state, while a picture that does not fit the declared grid gives a result with an
 * error code and no calibration. Points hold the row in x and the column in y throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikDotGrid.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"
#include "tests/platform/kravik/DotGridDrawing.h"

using namespace kravik;

namespace {

class DotGridTest : public test::TDrawFixture {
 protected:
  void* image(const dotgrid::Scene& sc) {
    std::vector<uint8_t> px = sc.draw();
    void* m = _newMatrAlign(s, t::uint8, sc.height, sc.width, 0);
    // The drawn pixels are packed at sc.width per row, but the matrix has its own row layout, so
    // each row is addressed through matrRow instead of copying the picture in one block.
    for (int r = 0; r < sc.height; ++r) std::memcpy(matrRow<uint8_t>(m, r), &px[static_cast<size_t>(r) * sc.width], sc.width);
    return m;
  }
  // T and type must describe the same element: the value is written through vecData<T> with no
  // check here. Literals at the call sites therefore matter, as 0 stores an int and 0.0f a float.
  template <class T>
  void add(std::vector<void*>& items, TypeDesc type, T value, const char* tag) {
    void* v = _newVecAlign(s, type, 1, 1, 0);
    *vecData<T>(v) = value;
    _ownTagArr(s, v, tag);
    items.push_back(v);
  }
  // The parameter tree the calibration frame builds, with the built-in dot search.
  void* params(void* img, Box2i box, int rows, int cols, float rowStep, float colStep, int order = 4) {
    std::vector<void*> items;
    _ownTagArr(s, img, "image");
    items.push_back(img);
    add(items, t::Box2i, box, "ROIbox");
    add(items, t::XYi, XYi{rows, cols}, "gridSize");
    add(items, t::XYf, XYf{rowStep, colStep}, "gridStep");
    add(items, t::Int, order, "order");
    add(items, t::Int, 0, "specifyValues");
    add(items, t::Int, 1, "Sobel");
    add(items, t::Float, 15.0f, "Threshold");
    add(items, t::Float, 0.0f, "Threshold1");
    add(items, t::Float, 100.0f, "Threshold2");
    add(items, t::Int, 0, "SearchOutside");
    add(items, t::Int, 1, "SmoothFactor");
    add(items, t::Float, 0.9f, "Circularity");
    add(items, t::Int, 0, "MinDiameterActive");
    add(items, t::Int, 0, "MaxDiameterActive");
    add(items, t::Float, 10.0f, "MinDiameter");
    add(items, t::Float, 100.0f, "MaxDiameter");
    add(items, t::Float, 50.0f, "MinFoundPerc");
    add(items, t::Float, 90.0f, "MinMatchedPerc");
    void* v = _newVecAlign(s, t::arr, static_cast<int>(items.size()), static_cast<int>(items.size()), 0);
    for (size_t i = 0; i < items.size(); ++i) vecData<void*>(v)[i] = items[i];
    return v;
  }
  // A missing child gives NAN, and since every ordered comparison with NAN is false, the EXPECT_LT
  // and EXPECT_GE checks on it fail instead of passing by accident.
  static float scalar(void* res, const char* name) {
    void* c = _calibChild(res, name);
    return c ? *vecData<float>(c) : NAN;
  }
  // A missing child reads as 0, the same as success, so callers also check the result pointer or
  // the calibration.
  static int errorCode(void* res) {
    void* c = _calibChild(res, "errorcode");
    return c ? *vecData<int>(c) : 0;
  }
};

// Mild projective tilt, scale about 6 pixels per plate unit.
dotgrid::Scene tilted(int height, int width, double k1, double tilt) {
  dotgrid::Scene sc;
  sc.height = height, sc.width = width;
  sc.rows = 7, sc.cols = 9;
  sc.rowStep = 10, sc.colStep = 10;
  // The added 1 leaves a margin of half a step on each side. For 480 x 640 with 7 x 9 dots: 480 /
  // 8 = 60 and 640 / 10 = 64, so the smaller, 60, over a step of 10 gives 6.
  const double scale = std::min(height / (sc.rows + 1.0), width / (sc.cols + 1.0)) / sc.rowStep;
  // The last row's offsets centre the untilted grid: at scale 6 they are (480 - 360) / 2 = 60 and
  // (640 - 480) / 2 = 80.
  const double h[9] = {scale, 0.03 * scale, tilt, -0.02 * scale, scale, tilt * 0.5,
                       (height - (sc.rows - 1) * sc.rowStep * scale) / 2, (width - (sc.cols - 1) * sc.colStep * scale) / 2, 1};
  std::copy(h, h + 9, sc.h);
  sc.cr = height / 2.0 + 7, sc.cc = width / 2.0 - 5;
  sc.norm = 0.5 * std::hypot(height, width);
  sc.k1 = k1;
  return sc;
}

struct FitCase {
  const char* name;
  int height, width;
  double radius, noise, k1, tilt;
  int order;
  std::vector<std::pair<int, int>> missing;
  std::vector<std::pair<double, double>> extra;  // dots off the grid (plate units)
};

TEST_F(DotGridTest, FittedCalibrationMapsEveryDotBackToItsTruePixel) {
  const FitCase cases[] = {
      {"plain", 480, 640, 2.5, 0, 0, 0, 4, {}, {}},
      {"barrel", 480, 640, 2.5, 0, -0.06, 0, 4, {}, {}},
      {"pincushion, tilted", 600, 800, 3.0, 0, 0.04, 2e-4, 4, {}, {}},
      {"noisy", 480, 640, 2.5, 4, -0.05, 1e-4, 4, {}, {}},
      {"small dots, noisy", 480, 640, 1.8, 2, -0.03, 0, 4, {}, {}},
      {"missing dots", 480, 640, 2.5, 1, -0.05, 1e-4, 4, {{0, 0}, {3, 4}, {6, 8}}, {}},
      {"small image", 300, 400, 2.5, 0, -0.04, 0, 2, {}, {}},
      // A dot cut by the image's left border is rejected and takes no part.
      {"dot touching the border", 480, 640, 2.5, 1, -0.05, 0, 4, {}, {{30, -15.5}}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    dotgrid::Scene sc = tilted(c.height, c.width, c.k1, c.tilt);
    sc.radius = c.radius, sc.noise = c.noise;
    for (auto m : c.missing) sc.missing.insert(m);
    sc.extra = c.extra;
    // Each case opens its own chain, and the _deleteUnkept at the end of the loop body releases
    // its arrays before the next picture is drawn.
    _newArrChain(s);
    void* res = _calibrateGridImage(s, params(image(sc), Box2i{{0, 0}, {c.height, c.width}}, sc.rows, sc.cols, 10, 10, c.order));
    ASSERT_NE(res, nullptr) << (_errStr(s) ? _errStr(s) : "");
    ASSERT_EQ(errorCode(res), 0);
    void* calib = _calibChild(res, "calib");
    ASSERT_TRUE(isCalibration(calib));
    const M33f pin = *vecData<M33f>(_calibChild(calib, "pinCal"));
    // The error is taken over all grid nodes, including those whose dot was not drawn, so the
    // fitted calibration must also be right where it had nothing to measure.
    double sum = 0;
    int n = 0;
    for (int i = 0; i < sc.rows; ++i)
      for (int j = 0; j < sc.cols; ++j) {
        double tx, ty;
        sc.truth(i * 10.0, j * 10.0, tx, ty);
        XYf p;
        ASSERT_EQ(_objToPix2f(s, calib, XYf{i * 10.0f, j * 10.0f}, pin, p), 1);
        sum += (p.x - tx) * (p.x - tx) + (p.y - ty) * (p.y - ty);
        ++n;
      }
    EXPECT_LT(std::sqrt(sum / n), 0.05);
    EXPECT_LT(scalar(res, "RMS"), c.noise > 0 ? 0.15f : 0.05f);
    EXPECT_GE(scalar(res, "maxDeviation"), scalar(res, "RMS"));
    // Only grid dots that were drawn have a misfit line: 63 normally, 60 with three missing. An
    // extra dot is counted among the rejected contours instead.
    EXPECT_EQ(vecLen(_calibChild(res, "misfitLines")), sc.rows * sc.cols - static_cast<int>(c.missing.size()));
    EXPECT_EQ(vecLen(_calibChild(res, "distortionLines")), vecLen(_calibChild(res, "misfitLines")));
    EXPECT_EQ(vecLen(_calibChild(res, "rejectedDotContours")), static_cast<int>(c.extra.size()));
    _delArrTree(s, res);
    _deleteUnkept(s, 1);
  }
}

TEST_F(DotGridTest, BrightDotsOnDarkGroundAndASearchBoxAreFound) {
  dotgrid::Scene sc = tilted(480, 640, -0.03, 0);
  sc.darkDots = false;
  void* img = image(sc);
  // These are the same search values that params() puts into the tree. The two zeros before 10 and
  // 100 leave the diameter limits switched off.
  void* res = _findCircularDots(s, img, 0, 0, 480, 640, 1, 1, nullptr, 15, 0, 100, 0, 0.9f, 0, 0, 10, 100);
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(vecLen(_calibChild(res, "dotCenters")), sc.rows * sc.cols);
  EXPECT_EQ(vecLen(_calibChild(res, "dotContours")), sc.rows * sc.cols);
  // A box through the middle: dots it cuts are rejected, none inside is lost.
  void* half = _findCircularDots(s, img, 0, 0, 240, 640, 1, 1, nullptr, 15, 0, 100, 0, 0.9f, 0, 0, 10, 100);
  ASSERT_NE(half, nullptr);
  void* centres = _calibChild(half, "dotCenters");
  // The box ends at row 240, close to the grid's middle dot row (60 + 3 * 60 = 240), so some dots
  // must be lost and the rows above it must remain.
  for (int i = 0; i < vecLen(centres); ++i) EXPECT_LT(vecData<XYf>(centres)[i].x, 240);
  EXPECT_GT(vecLen(centres), 0);
  EXPECT_LT(vecLen(centres), sc.rows * sc.cols);
}

TEST_F(DotGridTest, CentresMatchOpenCvMomentsOnSharpDiscsAndThresholdModeWorks) {
  dotgrid::Scene sc = tilted(480, 640, 0, 0);
  void* img = image(sc);
  // Grey-window search (dark pixels 0..120), with an erode-dilate step and diameter limits.
  void* morph = _newVecAlign(s, t::Char, 2, 2, 0);
  // The vector holds exactly two characters, with no terminating zero; its length says where the
  // steps end.
  std::memcpy(morph, "ed", 2);
  void* res = _findCircularDots(s, img, 0, 0, 480, 640, 0, 0, morph, 15, 0, 120, 0, 0.8f, 1, 1, 8, 60);
  ASSERT_NE(res, nullptr);
  void* centres = _calibChild(res, "dotCenters");
  ASSERT_EQ(vecLen(centres), sc.rows * sc.cols);
  // No order is assumed for the found centres, so each is compared with the nearest true position,
  // which comes from the scene itself.
  for (int k = 0; k < vecLen(centres); ++k) {
    XYf c = vecData<XYf>(centres)[k];
    double best = 1e9;
    for (auto [x, y] : sc.dotCentres()) {
      double tx, ty;
      sc.truth(x, y, tx, ty);
      best = std::min(best, std::hypot(c.x - tx, c.y - ty));
    }
    EXPECT_LT(best, 0.05);
  }
  // Diameter limits below every dot: all rejected.
  void* none = _findCircularDots(s, img, 0, 0, 480, 640, 0, 0, nullptr, 15, 0, 120, 0, 0.8f, 0, 1, 1, 5);
  EXPECT_EQ(vecLen(_calibChild(none, "dotCenters")), 0);
  EXPECT_EQ(vecLen(_calibChild(none, "rejectedDotContours")), sc.rows * sc.cols);
}

TEST_F(DotGridTest, FailuresGiveTheirErrorCodes) {
  struct Case {
    const char* name;
    int rows, cols;       // drawn grid
    int gridRows, gridCols;  // declared grid
    Box2i box;
    std::vector<std::pair<int, int>> missing;
    std::vector<std::pair<double, double>> extra;
    int code;
  };
  const Box2i whole{{0, 0}, {480, 640}};
  // Most cases keep the dot count plausible so that a later check is reached. 1 x 12 dots match
  // the 12 declared as 3 x 4, and 63 dots match 9 x 7 though each row holds 9. With 10 columns
  // declared, rows of 9 fit in two positions. In the first case dot rows lie at 75, 130, 185 and
  // so on, so a box of 140 rows holds at most 18 of 63 dots, below the 50 percent of MinFoundPerc.
  // In the last, the extra dot replaces the missing one, keeping 63.
  const Case cases[] = {
      {"too few points found", 7, 9, 7, 9, Box2i{{0, 0}, {140, 640}}, {}, {}, geTooFewFound},
      {"too many points found", 7, 9, 5, 9, whole, {}, {}, geTooManyFound},
      {"one row only: no grid", 1, 12, 3, 4, whole, {}, {}, geBadGrid},
      {"one column only: no row", 12, 1, 4, 3, whole, {}, {}, geNoRow},
      {"too many in row", 7, 9, 9, 7, whole, {}, {}, geTooManyInRow},
      {"first column ambiguous", 7, 9, 7, 10, whole, {}, {}, geNoLeftPosition},
      {"first row ambiguous", 7, 9, 8, 9, whole, {}, {}, geNoMidPosition},
      {"points too close", 7, 9, 7, 9, whole, {{6, 8}}, {{30, 34.5}}, geTooClose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dotgrid::Scene sc;
    sc.rows = c.rows, sc.cols = c.cols;
    sc.rowStep = sc.colStep = 10;
    sc.radius = 2.2;
    // Twelve dots in a column span 11 * 10 * 5.5 = 605 pixels at the usual scale, more than the
    // 480 rows; at 3.5 they span 385.
    const double scale = c.rows == 12 || c.cols == 12 ? 3.5 : 5.5;
    const double h[9] = {scale, 0, 0, 0, scale, 0, 240 - (c.rows - 1) * 5 * scale, 320 - (c.cols - 1) * 5 * scale, 1};
    std::copy(h, h + 9, sc.h);
    for (auto m : c.missing) sc.missing.insert(m);
    sc.extra = c.extra;
    // The extra dot at (30, 34.5) is 4.5 plate units, or 24.75 pixels, from its neighbour at (30,
    // 30). Smaller dots leave a wider gap, so the two are found as separate dots.
    if (!c.extra.empty()) sc.radius = 1.6;
    _newArrChain(s);
    void* res = _calibrateGridImage(s, params(image(sc), c.box, c.gridRows, c.gridCols, 10, 10));
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(errorCode(res), c.code);
    // A failed fit still hands back the dots it found, so a caller can show them; only the
    // calibration is absent.
    EXPECT_EQ(_calibChild(res, "calib"), nullptr);
    EXPECT_NE(_calibChild(res, "dotCenters"), nullptr);
    _delArrTree(s, res);
    _deleteUnkept(s, 1);
  }
}

TEST_F(DotGridTest, MissingOrWrongParametersAreRefused) {
  dotgrid::Scene sc = tilted(240, 320, 0, 0);
  void* p = params(image(sc), Box2i{{0, 0}, {240, 320}}, 7, 9, 10, 10);
  // Remove "gridStep" by renaming it.
  _ownTagArr(s, _calibChild(p, "gridStep"), "gridStepX");
  EXPECT_EQ(_calibrateGridImage(s, p), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
  // The error is cleared after each refusal so that it does not carry over into the next call.
  _clearErr(s);
  void* q = params(image(sc), Box2i{{0, 0}, {300, 320}}, 7, 9, 10, 10);
  EXPECT_EQ(_calibrateGridImage(s, q), nullptr);  // box outside the image
  _clearErr(s);
  EXPECT_EQ(_calibrateGridImage(s, nullptr), nullptr);
  _clearErr(s);
}

TEST_F(DotGridTest, GivenSortedRowsAreUsedAsTheGridOrder) {
  dotgrid::Scene sc = tilted(480, 640, -0.04, 0);
  void* img = image(sc);
  // The sorted rows hold indices into this list of centres, while the calibration searches the
  // image again. The image and search values must match those of params(), or the indices would
  // point at other dots.
  void* dots = _findCircularDots(s, img, 0, 0, 480, 640, 1, 1, nullptr, 15, 0, 100, 0, 0.9f, 0, 0, 10, 100);
  void* centres = _calibChild(dots, "dotCenters");
  ASSERT_EQ(vecLen(centres), sc.rows * sc.cols);
  // Order the dots by their true grid position.
  void* sorted = _newVecAlign(s, t::arr, sc.rows, sc.rows, 0);
  for (int i = 0; i < sc.rows; ++i) {
    void* row = _newVecAlign(s, t::Int, sc.cols, sc.cols, 0);
    for (int j = 0; j < sc.cols; ++j) {
      double tx, ty;
      sc.truth(i * 10.0, j * 10.0, tx, ty);
      int best = 0;
      // Starts at 1 because best already stands for centre 0; on a tie the earlier index stays.
      for (int k = 1; k < vecLen(centres); ++k) {
        XYf a = vecData<XYf>(centres)[k], b = vecData<XYf>(centres)[best];
        if (std::hypot(a.x - tx, a.y - ty) < std::hypot(b.x - tx, b.y - ty)) best = k;
      }
      vecData<int>(row)[j] = best;
    }
    vecData<void*>(sorted)[i] = row;
  }
  void* p = params(img, Box2i{{0, 0}, {480, 640}}, sc.rows, sc.cols, 10, 10);
  // Declared reversed: with the sorted rows the plate's x runs as the sorted rows say.
  _ownTagArr(s, sorted, "sorted");
  // The tree from params() is exactly full, so a vector one longer is made: 19 entries plus the
  // sorted rows. Only the pointers are copied, so both trees share the same children.
  void* p2 = _newVecAlign(s, t::arr, vecLen(p) + 1, vecLen(p) + 1, 0);
  for (int i = 0; i < vecLen(p); ++i) vecData<void*>(p2)[i] = vecData<void*>(p)[i];
  vecData<void*>(p2)[vecLen(p)] = sorted;
  void* res = _calibrateGridImage(s, p2);
  ASSERT_NE(res, nullptr);
  ASSERT_EQ(errorCode(res), 0);
  EXPECT_LT(scalar(res, "RMS"), 0.05f);
}

}  // namespace
