/*
 * Compares two ways of sampling a rotated, scaled region of an image: the direct extraction, and a
 * reference that builds row and column grids one library step at a time and then interpolates. A
 * fixture supplies two tools, where the reference tool's ChildSystem and calibration decide how
 * the user tool's region maps to pixels, plus a grey and a colour image of fixed noise. The
 * parameterised tests run over a table of regions, and the edge tests add large, projective,
 * singular and rounding cases. Images and grids are compared byte by byte, so a change in the
 * order of float operations can fail a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "TestTools.h"
#include "checker/Checker.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikGeometry.h"
#include "platform/kravik/KravikSampling.h"

using namespace zyl;
using namespace zyl::testtools;

namespace {

// The table below fills these members by position, so their order matters; a case that stops early
// keeps unit samples per pixel and the identity system.
struct RoiCase {
  const char* name;
  XYf center, size;
  float angle;
  XYf sp{1, 1}, su{0, 0};
  M33f system = IdentityM33f;  // the reference's child system
};

// Rotation and shift alone are affine; entries 2 and 5 make the homogeneous divisor depend on the
// point, so that leaving out the division changes the result.
M33f Homography(float p, float q) {
  M33f m = MulM33f(RotationM33f(0.3), TranslationM33f(7.5f, -3.25f));
  m.m[2] = p;
  m.m[5] = q;
  return m;
}

// x runs along rows and y along columns of the 120 by 160 images. The region around (-200, 500)
// therefore lies wholly outside, and each of its samples is clamped to row 0 and column 159.
const RoiCase kCases[] = {
    {"rotated17", {60, 80}, {50, 70}, 17},
    {"rotated90", {60, 80}, {33, 21}, 90},
    {"rotated180", {61.5f, 79.25f}, {40, 40}, 180},
    {"negativeOdd", {40.3f, 90.7f}, {25.5f, 61.25f}, -33.3f},
    {"tinyOneSample", {10, 10}, {1, 1}, 45},
    {"halfOutsideClamped", {5, 150}, {60, 60}, 30},
    {"wholeOutside", {-200, 500}, {30, 30}, 10},
    {"upsampled", {60, 80}, {20, 30}, 12, {2.5f, 2.5f}},
    {"downsampled", {60, 80}, {90, 110}, -70, {0.37f, 0.37f}},
    {"samplesPerUnit", {60, 80}, {30, 40}, 5, {0, 0}, {1.7f, 1.7f}},
    {"unrotatedScaledRef", {30, 40}, {20, 24}, 0, {1, 1}, {0, 0}, ScalingM33f(0.5f, 0.5f)},
    {"rotatedRef", {20, 30}, {35, 28}, 8, {1, 1}, {0, 0},
     MulM33f(RotationM33f(-1.1), TranslationM33f(-12.5f, 40))},
    {"projectiveRef", {20, 30}, {35, 28}, 25, {1, 1}, {0, 0}, Homography(1e-3f, -7e-4f)},
    // an affine system whose double inverse has a last entry just off 1 (it is divided by)
    {"scaledRefDivided", {20, 30}, {35, 28}, 11, {1, 1}, {0, 0},
     ScalingM33f(1.7f, 1.7f)},
};

class RoiExtractionFastTest : public ::testing::TestWithParam<RoiCase> {
 protected:
  // Runs before every test, so each one starts with an identity reference system, no calibration
  // and the same pictures.
  void SetUp() override {
    RegisterTestTools();
    s = newArrState(0, 0, 0);
    _newArrChain(s);
    ref = list.AddTool(0, "TRefTool", "Ref");
    user = list.AddTool(1, "TShapeTool", "User");
    ASSERT_TRUE(ref && user);
    // Without this link the user tool would see neither the ChildSystem nor the calibration that
    // the tests set on ref.
    user->SetReference(ref);
    grey = NewMatrAlign(s, t::uint8, 120, 160);
    colour = NewMatrAlign(s, t::RGB, 120, 160);
    // A fixed seed with 32-bit wraparound gives the same noise in every run. Neighbouring pixels
    // differ strongly, so a sample taken slightly off its place is likely to change the value.
    uint32_t x = 12345;
    for (int i = 0; i < 120; ++i)
      for (int j = 0; j < 160; ++j) {
        x = x * 1664525u + 1013904223u;
        matrRow<uint8_t>(grey, i)[j] = static_cast<uint8_t>(x >> 24);
        matrRow<RGB>(colour, i)[j] = RGB{uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24), uint8_t(x)};
      }
  }
  void TearDown() override {
    // The tool has to let go of the calibration before that array is deleted, and the array state
    // goes last because both deletions before it still use it.
    SetToolCalibration(*ref, nullptr);
    if (calib) _delArrTree(s, calib);
    _deleteUnkept(s, 1);
    delArrState(s, nullptr);
  }
  TRoiParams Params(const RoiCase& c) const {
    TRoiParams roi;
    roi.Center = c.center;
    roi.Size = c.size;
    roi.Angle = c.angle;
    roi.SamplesPerPixel = c.sp;
    roi.SamplesPerUnit = c.su;
    return roi;
  }
  // The pixel positions of an h × g ROI grid one library step after the other.
  void StepwiseGrids(const M33f& sys, int h, int g, int rows, int cols, void*& rg, void*& cg) {
    // The order is grid point, region matrix, reference system, clamp. Clamping comes last because
    // it limits pixel positions, to 0..119 and 0..159 here. The results leave through references
    // because a function using ASSERT_NE must return void.
    void* grid = _gridPoints(s, h, g, 1.0f);
    const float* m = sys.m;
    void* local = _arrMul33f(s, grid, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    void* pix = _objToPix(s, nullptr, local, ref->ChildSystem);
    ASSERT_NE(pix, nullptr);
    rg = NewMatrAlign(s, t::Float, h, g);
    cg = NewMatrAlign(s, t::Float, h, g);
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < g; ++j) {
        matrRow<float>(rg, i)[j] = std::clamp(matrRow<XYf>(pix, i)[j].x, 0.0f, float(rows - 1));
        matrRow<float>(cg, i)[j] = std::clamp(matrRow<XYf>(pix, i)[j].y, 0.0f, float(cols - 1));
      }
  }
  // Only the used columns of each row are compared, so padding behind a row cannot cause a
  // difference. Comparing bytes is stricter than comparing floats: 0.0f and -0.0f count as
  // different.
  static bool SameMatr(const void* a, const void* b) {
    if (ArrElemType(a) != ArrElemType(b) || MatrRows(a) != MatrRows(b) || MatrCols(a) != MatrCols(b))
      return false;
    const size_t bytes = static_cast<size_t>(MatrCols(a)) * elemSize(a);
    for (int i = 0; i < MatrRows(a); ++i)
      if (std::memcmp(matrRow<char>(a, i), matrRow<char>(b, i), bytes) != 0) return false;
    return true;
  }
  TChecker list;
  ArrState s = nullptr;
  // Borrowed from the list; TearDown does not delete the tools.
  TCustomCheckerTool* ref = nullptr;
  TCustomCheckerTool* user = nullptr;
  void* grey = nullptr;
  void* colour = nullptr;
  void* calib = nullptr;
};

// The direct sampling of an uncalibrated ROI equals, bit for bit, sampling the grids built
// step by step, for both image types and interpolation kinds.
TEST_P(RoiExtractionFastTest, DirectSamplesEqualTheStepwiseGrids) {
  const RoiCase& c = GetParam();
  ref->ChildSystem = c.system;
  const TRoiParams roi = Params(c);
  TRoiGrid grids;
  ASSERT_TRUE(ComputeRoiGridScaled(*user, s, XYi{120, 160}, roi, true, grids));
  ASSERT_NE(grids.RowGrid, nullptr);
  const int h = MatrRows(grids.RowGrid), g = MatrCols(grids.RowGrid);
  void *rg = nullptr, *cg = nullptr;
  // Size and system come from the computed grids, so this compares the mapping and clamping of
  // points, not how the system itself was derived.
  StepwiseGrids(grids.System, h, g, 120, 160, rg, cg);
  EXPECT_TRUE(SameMatr(grids.RowGrid, rg));
  EXPECT_TRUE(SameMatr(grids.ColGrid, cg));
  for (void* img : {grey, colour})
    for (int kind : {int(ipBilinear), int(ipNearest)}) {
      XYf scale{0, 0};
      M33f sys;
      void* direct = ExtractRoiImageScaled(*user, s, img, kind, nullptr, nullptr, roi, scale, sys);
      ASSERT_NE(direct, nullptr);
      void* stepwise = _fastBilInterpolate(s, img, rg, cg, kind);
      EXPECT_TRUE(SameMatr(direct, stepwise)) << ArrElemType(img)->name << " kind " << kind;
      EXPECT_EQ(0, std::memcmp(&sys, &grids.System, sizeof sys));
      EXPECT_EQ(scale.x, grids.Scale.x);
      EXPECT_EQ(scale.y, grids.Scale.y);
    }
}

// A calibration without distortion maps as no calibration does, but takes the general
// path: both paths answer the same images and grids.
TEST_P(RoiExtractionFastTest, GeneralPathOfAnUndistortedCalibrationAgrees) {
  const RoiCase& c = GetParam();
  ref->ChildSystem = c.system;
  const TRoiParams roi = Params(c);
  XYf scale;
  M33f sys;
  // The direct results must be taken before the calibration is attached below, since from then on
  // the same calls take the general path.
  void* fastGrey = ExtractRoiImageScaled(*user, s, grey, ipBilinear, nullptr, nullptr, roi, scale, sys);
  void* fastColour = ExtractRoiImageScaled(*user, s, colour, ipNearest, nullptr, nullptr, roi, scale, sys);
  TRoiGrid fastGrids;
  ASSERT_TRUE(ComputeRoiGridScaled(*user, s, XYi{120, 160}, roi, true, fastGrids));
  // Two identity matrices and no distortion data leave each position unchanged.
  calib = _newCalibration(s, IdentityM33f, IdentityM33f, nullptr);
  SetToolCalibration(*ref, calib);
  // Set on ref but found through user: this proves that the calls below really see the
  // calibration.
  ASSERT_EQ(GetCalibration(*user), calib);
  void* slowGrey = ExtractRoiImageScaled(*user, s, grey, ipBilinear, nullptr, nullptr, roi, scale, sys);
  void* slowColour = ExtractRoiImageScaled(*user, s, colour, ipNearest, nullptr, nullptr, roi, scale, sys);
  TRoiGrid slowGrids;
  ASSERT_TRUE(ComputeRoiGridScaled(*user, s, XYi{120, 160}, roi, true, slowGrids));
  ASSERT_TRUE(fastGrey && fastColour && slowGrey && slowColour);
  EXPECT_TRUE(SameMatr(fastGrey, slowGrey));
  EXPECT_TRUE(SameMatr(fastColour, slowColour));
  EXPECT_TRUE(SameMatr(fastGrids.RowGrid, slowGrids.RowGrid));
  EXPECT_TRUE(SameMatr(fastGrids.ColGrid, slowGrids.ColGrid));
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RoiExtractionFastTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoiCase>& i) { return std::string(i.param.name); });

// Reuses the fixture for tests that run once. They must not call GetParam, which has no value
// outside the parameterised tests.
class RoiExtractionFastEdgeTest : public RoiExtractionFastTest {};

// A large ROI is sampled in bands by several threads: still the stepwise values.
TEST_F(RoiExtractionFastEdgeTest, LargeRoiSampledInBandsIsUnchanged) {
  ref->ChildSystem = MulM33f(RotationM33f(0.2), TranslationM33f(3, 4));
  TRoiParams roi;
  roi.Center = {60, 80};
  roi.Size = {100, 140};
  roi.Angle = 21;
  roi.SamplesPerPixel = {3, 3};
  XYf scale;
  M33f sys;
  void* direct = ExtractRoiImageScaled(*user, s, colour, ipBilinear, nullptr, nullptr, roi, scale, sys);
  ASSERT_NE(direct, nullptr);
  // Three samples per pixel over 100 by 140 make about 300 by 420, or 126000 samples. The check
  // keeps the test from silently shrinking below the size it is meant for.
  ASSERT_GT(MatrRows(direct) * MatrCols(direct), 100000);
  void *rg = nullptr, *cg = nullptr;
  StepwiseGrids(sys, MatrRows(direct), MatrCols(direct), 120, 160, rg, cg);
  EXPECT_TRUE(SameMatr(direct, _fastBilInterpolate(s, colour, rg, cg, ipBilinear)));
}

// Projective grid-to-local and local-to-pixel matrices, called directly: the homogeneous
// divisions of both steps are kept.
TEST_F(RoiExtractionFastEdgeTest, ProjectiveMappingsKeepBothDivisions) {
  const M33f toLocal = Homography(2e-3f, -1.5e-3f);
  ref->ChildSystem = Homography(-8e-4f, 1.2e-3f);
  // Unequal sides, so exchanged rows and columns would fail the size comparison.
  const int h = 37, g = 53;
  void *rg = nullptr, *cg = nullptr;
  StepwiseGrids(toLocal, h, g, 120, 160, rg, cg);
  void *mr = nullptr, *mc = nullptr;
  ASSERT_EQ(_mappedGrids(s, h, g, toLocal, ref->ChildSystem, 120, 160, &mr, &mc), 1);
  EXPECT_TRUE(SameMatr(mr, rg));
  EXPECT_TRUE(SameMatr(mc, cg));
  for (void* img : {grey, colour})
    EXPECT_TRUE(SameMatr(_mappedInterpolate(s, img, h, g, toLocal, ref->ChildSystem, ipBilinear),
                         _fastBilInterpolate(s, img, rg, cg, ipBilinear)));
}

// A singular reference system answers no ROI image and no grids on either path.
TEST_F(RoiExtractionFastEdgeTest, SingularReferenceAnswersNothing) {
  // The second row is twice the first, so the determinant is 1*4 - 2*2 = 0 and there is no
  // inverse.
  ref->ChildSystem = M33f{{1, 2, 0, 2, 4, 0, 0, 0, 1}};
  TRoiParams roi;
  roi.Center = {10, 10};
  roi.Size = {8, 8};
  roi.Angle = 10;
  XYf scale;
  M33f sys;
  EXPECT_EQ(ExtractRoiImageScaled(*user, s, grey, ipBilinear, nullptr, nullptr, roi, scale, sys), nullptr);
  TRoiGrid g;
  EXPECT_FALSE(ComputeRoiGridScaled(*user, s, XYi{120, 160}, roi, true, g));
  EXPECT_EQ(_mappedInterpolate(s, grey, 4, 4, IdentityM33f, ref->ChildSystem, ipBilinear), nullptr);
  void *rg = nullptr, *cg = nullptr;
  // Failure is reported as 0, and the output pointers keep their null.
  EXPECT_EQ(_mappedGrids(s, 4, 4, IdentityM33f, ref->ChildSystem, 120, 160, &rg, &cg), 0);
  EXPECT_EQ(rg, nullptr);
  EXPECT_EQ(cg, nullptr);
  // Both systems are valid here, so the refusal can only come from the unknown interpolation kind;
  // the next call is refused for its float image.
  EXPECT_EQ(_mappedInterpolate(s, grey, 4, 4, IdentityM33f, IdentityM33f, 7), nullptr);
  EXPECT_EQ(_mappedInterpolate(s, NewMatrAlign(s, t::Float, 3, 3), 4, 4, IdentityM33f, IdentityM33f,
                               ipBilinear), nullptr);
}

// Bilinear weights are the rounded 256ths of the fractions, halves away from zero: fractions
// at and next to the halves and very small ones give the values of std::lround.
TEST_F(RoiExtractionFastEdgeTest, BilinearWeightsRoundLikeLround) {
  // Four different corner values, so that exchanged row and column weights change the result.
  void* img = NewMatrAlign(s, t::uint8, 2, 2);
  matrRow<uint8_t>(img, 0)[0] = 0, matrRow<uint8_t>(img, 0)[1] = 255;
  matrRow<uint8_t>(img, 1)[0] = 17, matrRow<uint8_t>(img, 1)[1] = 200;
  std::vector<float> fr = {0.0f, 1e-30f, 1e-7f, 0.5f / 256, 1.5f / 256, 0.25f, 0.5f, 0.75f, 255.5f / 256};
  // The count is fixed before the loop because the vector grows inside it, from 9 to 27 entries;
  // otherwise the loop would never end.
  for (size_t k = 0, n = fr.size(); k < n; ++k) {
    fr.push_back(std::nextafter(fr[k], 0.0f));
    fr.push_back(std::nextafter(fr[k], 1.0f));
  }
  const int n = static_cast<int>(fr.size());
  void* rg = NewMatrAlign(s, t::Float, n, n);
  void* cg = NewMatrAlign(s, t::Float, n, n);
  // All positions lie in [0, 1), so each sample blends the same four pixels and only the weights
  // vary.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) matrRow<float>(rg, i)[j] = fr[i], matrRow<float>(cg, i)[j] = fr[j];
  void* out = _fastBilInterpolate(s, img, rg, cg, ipBilinear);
  ASSERT_NE(out, nullptr);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Multiplying a float by 256 is exact, so lround sees the true halves: 0.5/256 gives weight
      // 1, and 255.5/256 gives 256, which leaves the nearer pixel no share.
      const int wr = int(std::lround(fr[i] * 256.0f)), wc = int(std::lround(fr[j] * 256.0f));
      const int top = 0 * (256 - wc) + 255 * wc, bottom = 17 * (256 - wc) + 200 * wc;
      // The two weights scale the sum by 65536, and 32768 is half of that for rounding. For row
      // fraction 0.5 and column fraction 0.25, top is 16320 and bottom 16064; the sum 4145152 plus
      // 32768, shifted by 16, gives 63.
      const int want = (top * (256 - wr) + bottom * wr + 32768) >> 16;
      EXPECT_EQ(matrRow<uint8_t>(out, i)[j], want) << fr[i] << ", " << fr[j];
    }
}

}  // namespace
