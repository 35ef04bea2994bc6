#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "TestTools.h"
#include "checker/Checker.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/Poses.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikSampling.h"

using namespace zyl;
using namespace zyl::testtools;

namespace {

class ToolMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTools();
    s = newArrState(0, 0, 0);
    _newArrChain(s);
    ref = list.AddTool(0, "TRefTool", "Ref");
    user = list.AddTool(1, "TShapeTool", "User");
    ASSERT_TRUE(ref && user);
  }
  void TearDown() override {
    SetToolCalibration(*ref, nullptr);
    _deleteUnkept(s, 1);
    delArrState(s, nullptr);
  }
  void Calibrate() {
    const float dist[5] = {240, 320, -0.06f, 0.005f, 400};
    calib = _newCalibration(s, ScalingM33f(0.1f, 0.1f), IdentityM33f, dist);
    SetToolCalibration(*ref, calib);
  }
  void* u8(int rows, int cols) {
    void* m = NewMatrAlign(s, t::uint8, rows, cols);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) matrRow<uint8_t>(m, i)[j] = static_cast<uint8_t>((3 * i + 5 * j) & 0xFF);
    return m;
  }
  TChecker list;
  ArrState s = nullptr;
  TCustomCheckerTool* ref = nullptr;
  TCustomCheckerTool* user = nullptr;
  void* calib = nullptr;
};

void ExpectNear(XYf a, XYf b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

TEST_F(ToolMappingTest, WithoutReferenceCalibrationOrResultReferenceAllIsIdentity) {
  const XYf p{12.5f, -3};
  ExpectNear(LocalToPixPoint(*user, s, p), p, 0);
  ExpectNear(PixToLocalPoint(*user, s, p), p, 0);
  ExpectNear(LocalToResultPoint(*user, s, p), p, 0);
  ExpectNear(ResultToPixPoint(*user, s, p), p, 0);
  ExpectNear(PixToChildPoint(*user, s, p), p, 0);
  XYfArr a = PixToLocalXYfArr(*user, s, {p, {1, 2}});
  ASSERT_EQ(a.size(), 2u);
  ExpectNear(a[1], XYf{1, 2}, 0);
  EXPECT_EQ(_errStr(s), nullptr);
}

TEST_F(ToolMappingTest, PixelLocalAndResultRoundTripThroughACalibration) {
  Calibrate();
  ref->ChildSystem = MulM33f(ScalingM33f(0.1f, 0.1f), MulM33f(RotationM33f(0.3), TranslationM33f(-5, 7)));
  user->SetReference(ref);
  user->SetResultReference(nullptr);  // results in pixels
  ASSERT_EQ(user->Reference(), ref);
  ASSERT_EQ(user->ResultReference(), nullptr);
  EXPECT_EQ(GetCalibration(*user), calib);
  for (XYf pix : {XYf{0, 0}, XYf{240, 320}, XYf{470, 630}, XYf{31.5f, 600.25f}}) {
    XYf local = PixToLocalPoint(*user, s, pix);
    ExpectNear(LocalToPixPoint(*user, s, local), pix, 1e-4);
    // Result in pixels (no result reference), and back.
    ExpectNear(LocalToResultPoint(*user, s, local), pix, 1e-4);
    ExpectNear(ResultToLocalPoint(*user, s, pix), local, 1e-5);
    Lin2f l = PixToLocalLine(*user, s, Lin2f{pix, {10, -4}});
    Lin2f back = LocalToPixLine(*user, s, l);
    ExpectNear(back.p, pix, 1e-4);
    ExpectNear(back.d, XYf{10, -4}, 2e-4);
  }
  // Point vectors, lists and grids agree with the single points.
  XYfArr pts{{5, 5}, {100, 500}, {400, 20}};
  XYfArr loc = PixToLocalXYfArr(*user, s, pts);
  XYfArr pix = LocalToPixXYfArr(*user, s, loc);
  for (size_t i = 0; i < pts.size(); ++i) ExpectNear(pix[i], pts[i], 1e-4);
  void* grid = _gridPoints(s, 4, 5, 10);
  void* g = LocalToPixMatr(*user, s, grid);
  ASSERT_NE(g, nullptr);
  ExpectNear(matrRow<XYf>(g, 3)[4], LocalToPixPoint(*user, s, XYf{30, 40}), 1e-5);
  _delArr(s, g);
}

TEST_F(ToolMappingTest, ResultReferenceInTheSameCalibrationGoesDirectly) {
  Calibrate();
  ref->ChildSystem = TranslationM33f(-10, -20);
  auto* other = list.AddTool(1, "TRefTool", "Other");
  other->SetReference(ref);
  other->ChildSystem = MulM33f(ref->ChildSystem, RotationM33f(0.5));
  user->SetReference(ref);
  user->SetResultReference(other);
  ASSERT_EQ(user->ResultReference(), other);
  const XYf local{3, 4};
  // Direct: local · inverse(M) · C.
  XYf direct = TransformXYf(local, MulM33f(InvertMatrix33(user->GetReferenceSystem()), other->ChildSystem));
  ExpectNear(LocalToResultPoint(*user, s, local), direct, 1e-5);
  ExpectNear(ResultToLocalPoint(*user, s, direct), local, 1e-4);
  // Through pixels gives the same.
  XYf pix = LocalToPixPoint(*user, s, local);
  ExpectNear(PixToLocalPointIn(*other, s, pix, other->ChildSystem), direct, 1e-4);
  // A result reference equal to the reference leaves values unchanged.
  user->SetResultReference(ref);
  ExpectNear(LocalToResultPoint(*user, s, XYf{1e3f, -7}), XYf{1e3f, -7}, 0);
  // A foreign value of `user` (now in its local system) comes back to another tool's local.
  user->SetResultReference(other);
  auto* third = list.AddTool(3, "TShapeTool", "Third");
  third->SetReference(other);
  XYf foreign = LocalToResultPoint(*user, s, local);
  XYf mine = ForeignToLocalPoint(*third, s, foreign, *user);
  ExpectNear(LocalToPixPoint(*third, s, mine), pix, 1e-3);
}

TEST_F(ToolMappingTest, ThreeDPointsProjectAndRaysGoBackThroughThem) {
  // Camera pixels → normalised image coordinates: centre (240, 320), focal length 800.
  ref->ChildSystem = MulM33f(TranslationM33f(-240, -320), ScalingM33f(1 / 800.0f, 1 / 800.0f));
  ref->ChildReference3D = MakeM43f(RotationM33fAngles(0.1, -0.2, 0.3, false), XYZf{5, -3, 500});
  user->SetReference(ref);
  // The base answers the camera system through the reference chain only when the tool says so;
  // here the reference's own system plays that part.
  const M33f cam = user->GetCameraReferenceSystem();
  const M43f pose = user->GetReference3D();
  for (XYZf p : {XYZf{0, 0, 0}, XYZf{20, -10, 5}, XYZf{-40, 30, 0}}) {
    XYf pix = Point3DToPix(*user, s, p);
    Lin3f ray = PixToRay3D(*user, s, pix);
    // The point lies on the ray: p − start is parallel to the direction.
    XYZf d = SubXYZf(p, ray.p);
    XYZf c = CrossXYZf(d, ray.d);
    EXPECT_LT(LengthXYZf(c) / (LengthXYZf(d) * LengthXYZf(ray.d)), 1e-4);
    // By hand: camera point, normalised, to pixels.
    XYZf q = TransformXYZfM43f(p, pose);
    ExpectNear(pix, TransformXYf(XYf{q.x / q.z, q.y / q.z}, InvertMatrix33(cam)), 1e-3);
  }
  // The plane z = 0 of the child pose as the 2D child system: a plane point maps to itself.
  user->ChildReference3D = pose;
  UpdateReferenceFrom3D(*user, true);
  XYf onPlane = Child3DToChildPoint(*user, s, XYZf{12, -7, 0});
  ExpectNear(onPlane, XYf{12, -7}, 2e-3);
}

// Points mapped together land where each lands alone, to the bit: with and without a
// calibration, across the split between the two poses, at zero depth and for values that are
// not finite.
TEST_F(ToolMappingTest, PointsOfTwoPosesMapTogetherAsEachAlone) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> v(-60, 60);
  std::vector<XYZf> points;
  for (int i = 0; i < 37; ++i) points.push_back({v(rng), v(rng), v(rng)});
  points[3] = {0, 0, -500};     // in the camera's plane of the first pose: zero depth
  points[5] = {inf, 1, 2};
  points[8] = {1, nan, 2};
  points[21] = {-0.0f, -0.0f, -0.0f};
  points[30] = {1e30f, -1e30f, 1e30f};
  for (bool calibrated : {false, true}) {
    if (calibrated) Calibrate();
    ref->ChildSystem = MulM33f(TranslationM33f(-240, -320), ScalingM33f(1 / 800.0f, 1 / 800.0f));
    ref->ChildReference3D = MakeM43f(IdentityM33f, XYZf{0, 0, 500});
    user->SetReference(ref);
    user->ChildReference3D = MakeM43f(RotationM33fAngles(0.1, -0.2, 0.3, false), XYZf{5, -3, 400});
    for (int split : {0, 13, 37}) {
      std::vector<XYf> together(points.size());
      Poses3DToPixPoints(*user, s, user->GetReference3D(), split, user->ChildReference3D, points.data(),
                         static_cast<int>(points.size()), together.data());
      for (size_t i = 0; i < points.size(); ++i) {
        const XYf alone = static_cast<int>(i) < split ? Point3DToPix(*user, s, points[i])
                                                      : Child3DToPixPoint(*user, s, points[i]);
        for (int k = 0; k < 2; ++k) {
          const float a = k ? alone.y : alone.x, t = k ? together[i].y : together[i].x;
          if (std::isnan(a))
            EXPECT_TRUE(std::isnan(t)) << calibrated << " split " << split << " point " << i;
          else
            EXPECT_EQ(std::bit_cast<uint32_t>(t), std::bit_cast<uint32_t>(a))
                << calibrated << " split " << split << " point " << i << " " << t << " " << a;
        }
      }
    }
    _clearErr(s);
  }
}

TEST_F(ToolMappingTest, RoiFastPathAnswersTheBoxAndSubMatrix) {
  void* img = u8(60, 80);
  TRoiParams roi;
  roi.Center = {20, 30};
  roi.Size = {10, 6};
  TRoiGrid g;
  ASSERT_TRUE(ComputeRoiGrid(*user, s, XYi{60, 80}, roi, true, g));
  EXPECT_EQ(g.Box.min.x, 15);
  EXPECT_EQ(g.Box.min.y, 27);
  EXPECT_EQ(g.Box.max.x, 25);
  EXPECT_EQ(g.Box.max.y, 33);
  EXPECT_EQ(g.RowGrid, nullptr);
  EXPECT_TRUE(SameM33f(g.System, TranslationM33f(15, 27), 0));
  float scale = 0;
  M33f sys;
  void* sub = ExtractRoiImage(*user, s, img, ipBilinear, nullptr, nullptr, roi, scale, sys);
  ASSERT_NE(sub, nullptr);
  EXPECT_FLOAT_EQ(scale, 1);
  EXPECT_EQ(MatrRows(sub), 10);
  EXPECT_EQ(MatrCols(sub), 6);
  EXPECT_EQ(matrRow<uint8_t>(sub, 0)[0], matrRow<uint8_t>(img, 15)[27]);
  EXPECT_EQ(matrRow<uint8_t>(sub, 9)[5], matrRow<uint8_t>(img, 24)[32]);
  _delArr(s, sub);
  // The whole image as it is.
  roi.WholeImage = true;
  EXPECT_EQ(ExtractRoiImage(*user, s, img, ipBilinear, nullptr, nullptr, roi, scale, sys), img);
  // Not an image: none.
  EXPECT_EQ(ExtractRoiImage(*user, s, NewMatrAlign(s, t::Float, 4, 4), 0, nullptr, nullptr, roi, scale, sys), nullptr);
}

// The pixel at position (r, c) of a ROI image is the one its transform names, on the fast path
// (sub-matrix: exactly) and the general path (bilinear samples of a grey ramp, which bilinear
// interpolation reproduces), for odd and even sizes, fractional centres and sizes, and
// integer and fractional translations of the reference.
TEST_F(ToolMappingTest, RoiImagePositionsMapToThePixelsTheyHold) {
  const int rows = 120, cols = 160;
  void* img = NewMatrAlign(s, t::uint8, rows, cols);
  auto ramp = [](double i, double j) { return i + 0.5 * j + 10; };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) matrRow<uint8_t>(img, i)[j] = static_cast<uint8_t>(ramp(i, j) + 0.5);
  struct Case {
    XYf centre, size, t;
  } cases[] = {
      {{60.7f, 80.2f}, {17, 9}, {0, 0}},       {{60.5f, 80.5f}, {16, 10}, {0, 0}},
      {{61.5f, 79.5f}, {15, 12}, {0, 0}},      {{60.3f, 81.8f}, {17.4f, 8.6f}, {0, 0}},
      {{60.7f, 80.2f}, {17, 9}, {3, -5}},      {{60.2f, 80.6f}, {18, 7}, {2.5f, -1.25f}},
      {{59.9f, 70.4f}, {21, 33}, {-7.75f, 4}}, {{60, 80}, {1, 2}, {0.5f, 0.5f}},
  };
  struct Path {
    const char* name;
    float angle, sp;
    bool whole;
  } paths[] = {{"fast", 0, 1, false}, {"upsampled", 0, 1.5f, false}, {"rotated", 20, 1, false}, {"whole", 0, 1, true}};
  ref->ChildSystem = IdentityM33f;
  user->SetReference(ref);
  for (const Case& k : cases)
    for (const Path& path : paths) {
      ref->ChildSystem = TranslationM33f(k.t.x, k.t.y);
      TRoiParams roi;
      roi.Center = k.centre;
      roi.Size = k.size;
      roi.Angle = path.angle;
      roi.WholeImage = path.whole;
      roi.SamplesPerPixel = {path.sp, path.sp};
      float scale = 0;
      M33f sys;
      void* sub = ExtractRoiImage(*user, s, img, ipBilinear, nullptr, nullptr, roi, scale, sys);
      ASSERT_NE(sub, nullptr);
      const bool exact = path.sp == 1 && path.angle == 0;
      const std::string what = std::string(path.name) + " centre " + std::to_string(k.centre.x) + " size " +
                               std::to_string(k.size.x) + " t " + std::to_string(k.t.x);
      if (exact && !path.whole) {
        EXPECT_EQ(MatrRows(sub), RoundHalfEven(k.size.x)) << what;
        EXPECT_EQ(MatrCols(sub), RoundHalfEven(k.size.y)) << what;
      }
      int wrong = 0;
      for (int r = 0; r < MatrRows(sub); ++r)
        for (int c = 0; c < MatrCols(sub); ++c) {
          const XYf px = LocalToPixPoint(*user, s, TransformXYf(XYf{float(r), float(c)}, sys));
          if (px.x < 0 || px.y < 0 || px.x > rows - 1 || px.y > cols - 1) continue;  // clamped samples
          const double v = matrRow<uint8_t>(sub, r)[c];
          if (exact) {
            // a whole pixel, and that pixel's grey
            if (std::fabs(px.x - std::round(px.x)) > 1e-3 || std::fabs(px.y - std::round(px.y)) > 1e-3 ||
                v != matrRow<uint8_t>(img, int(std::lround(px.x)))[std::lround(px.y)])
              ++wrong;
          } else if (std::fabs(v - ramp(px.x, px.y)) > 1.01) {
            ++wrong;
          }
        }
      EXPECT_EQ(wrong, 0) << what;
      if (sub != img) _delArr(s, sub);
    }
}

TEST_F(ToolMappingTest, RotatedRoiSamplesTheGridBilinearlyAndClamps) {
  void* img = u8(60, 80);
  TRoiParams roi;
  roi.Center = {20, 30};
  roi.Size = {10, 6};
  roi.Angle = 1;
  TRoiGrid g;
  ASSERT_TRUE(ComputeRoiGrid(*user, s, XYi{60, 80}, roi, true, g));
  ASSERT_NE(g.RowGrid, nullptr);
  EXPECT_EQ(MatrRows(g.RowGrid), 10);
  EXPECT_EQ(MatrCols(g.RowGrid), 6);
  EXPECT_NEAR(g.Scale.x, 1, 1e-5);
  // Sample (i, j) lies at centre + ((i/h − 0.5)·sx, (j/g − 0.5)·sy) turned by the angle.
  const double a = M_PI / 180;
  for (int i : {0, 4, 9})
    for (int j : {0, 5}) {
      double u = (i / 10.0 - 0.5) * 10, v = (j / 6.0 - 0.5) * 6;
      double x = 20 + u * std::cos(a) - v * std::sin(a), y = 30 + u * std::sin(a) + v * std::cos(a);
      EXPECT_NEAR(matrRow<float>(g.RowGrid, i)[j], x, 1e-4);
      EXPECT_NEAR(matrRow<float>(g.ColGrid, i)[j], y, 1e-4);
    }
  _delArr(s, g.RowGrid);
  _delArr(s, g.ColGrid);
  // Near the corner the grid is clamped to the image.
  roi.Center = {1, 1};
  ASSERT_TRUE(ComputeRoiGrid(*user, s, XYi{60, 80}, roi, true, g));
  EXPECT_FLOAT_EQ(matrRow<float>(g.RowGrid, 0)[0], 0);
  EXPECT_FLOAT_EQ(matrRow<float>(g.ColGrid, 0)[0], 0);
  // Twice the samples per pixel: twice the rows and columns, scale one half.
  roi.Center = {20, 30};
  roi.SamplesPerPixel = {2, 2};
  float scale = 0;
  M33f sys;
  void* r = ExtractRoiImage(*user, s, img, ipBilinear, nullptr, nullptr, roi, scale, sys);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(MatrRows(r), 20);
  EXPECT_EQ(MatrCols(r), 12);
  EXPECT_NEAR(scale, 0.5, 1e-5);
  // A degenerate region answers none.
  roi.Size = {0, 6};
  EXPECT_EQ(ExtractRoiImage(*user, s, img, ipBilinear, nullptr, nullptr, roi, scale, sys), nullptr);
}

TEST_F(ToolMappingTest, RoiThroughACalibrationSamplesAtMappedPositions) {
  Calibrate();
  ref->ChildSystem = ScalingM33f(0.1f, 0.1f);  // local in tenths of pixels' units
  user->SetReference(ref);
  TRoiParams roi;
  roi.Center = {24, 32};
  roi.Size = {4, 6};
  TRoiGrid g;
  ASSERT_TRUE(ComputeRoiGrid(*user, s, XYi{480, 640}, roi, true, g));
  const int h = MatrRows(g.RowGrid), w = MatrCols(g.RowGrid);
  EXPECT_NEAR(h, 40, 1);
  EXPECT_NEAR(w, 60, 1);
  XYf local = TransformXYf(XYf{float(h / 2), float(w / 3)}, g.System);
  XYf pix = LocalToPixPoint(*user, s, local);
  EXPECT_NEAR(matrRow<float>(g.RowGrid, h / 2)[w / 3], pix.x, 1e-3);
  EXPECT_NEAR(matrRow<float>(g.ColGrid, h / 2)[w / 3], pix.y, 1e-3);
}

// Decimation takes whole steps: rows and columns below (count div n)·n of an ordered cloud,
// (length div n²) points of an unordered one.
TEST_F(ToolMappingTest, RoiPoints3DSampleWholeSteps) {
  TRoi3DParams roi;
  roi.Pose = MakeM43f(IdentityM33f, XYZf{0, 0, 0});
  roi.BoxSize = {1000, 1000, 1000};
  struct Case {
    int rows, cols, step, points;  // rows 0: a vector of cols points
  } cases[] = {{5, 5, 2, 4}, {5, 7, 3, 2}, {6, 6, 2, 9}, {5, 5, 1, 25}, {0, 7, 2, 1}, {0, 8, 2, 2}, {0, 3, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols) + " step " + std::to_string(c.step));
    void* img = c.rows ? NewMatrAlign(s, t::XYZWVf, c.rows, c.cols) : NewVecAlign(s, t::XYZWVf, c.cols);
    for (int i = 0; i < std::max(c.rows, 1); ++i)
      for (int j = 0; j < c.cols; ++j) {
        XYZWVf& q = c.rows ? matrRow<XYZWVf>(img, i)[j] : vecData<XYZWVf>(img)[j];
        q = XYZWVf{float(i), float(j), 0, 1, 0};
      }
    roi.Step = c.step;
    void* pts = CollectRoiPoints3D(s, img, roi);
    EXPECT_EQ(pts ? MatrCols(pts) : 0, c.points);
    if (c.rows) {
      void* runs = CollectRoiRuns3D(s, img, roi);
      int covered = 0;
      for (int k = 0; runs && k < VecLength(runs); ++k) {
        const XYZi r = vecData<XYZi>(runs)[k];
        EXPECT_LT(r.x, c.rows / c.step * c.step);
        EXPECT_LE(r.y + (r.z - 1) * c.step, (c.cols / c.step - 1) * c.step);
        covered += r.z;
      }
      EXPECT_EQ(covered, c.points);
    }
  }
}

TEST_F(ToolMappingTest, RoiPoints3DInsideBoxSectorAndSphere) {
  // A 4 × 5 point image on the plane z = 0: point (i, j) at (i − 2, j − 2, 0) with value i + j.
  void* img = NewMatrAlign(s, t::XYZWVf, 4, 5);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j)
      matrRow<XYZWVf>(img, i)[j] = XYZWVf{float(i - 2), float(j - 2), 0, float(i + j), 9};
  TRoi3DParams roi;
  roi.Pose = MakeM43f(IdentityM33f, XYZf{0, 0, 0});
  roi.BoxSize = {2, 2, 1};
  void* pts = CollectRoiPoints3D(s, img, roi);
  ASSERT_NE(pts, nullptr);
  EXPECT_EQ(MatrRows(pts), 1);
  EXPECT_EQ(MatrCols(pts), 9);  // |x| <= 1, |y| <= 1
  EXPECT_FLOAT_EQ(matrRow<XYZWVf>(pts, 0)[0].v, 9);
  roi.UseValueRange = true;
  roi.ValueMin = 4, roi.ValueMax = 4;
  EXPECT_EQ(MatrCols(CollectRoiPoints3D(s, img, roi)), 3);
  void* runs = CollectRoiRuns3D(s, img, roi);
  ASSERT_NE(runs, nullptr);
  EXPECT_EQ(VecLength(runs), 3);  // one inside point per row 1..3
  roi.UseValueRange = false;
  runs = CollectRoiRuns3D(s, img, roi);
  ASSERT_EQ(VecLength(runs), 3);
  EXPECT_EQ(vecData<XYZi>(runs)[0].x, 1);
  EXPECT_EQ(vecData<XYZi>(runs)[0].y, 1);
  EXPECT_EQ(vecData<XYZi>(runs)[0].z, 3);
  // Moving the frame by the pose shifts the box: nothing of the image is inside.
  roi.Pose = MakeM43f(IdentityM33f, XYZf{0, 0, 10});
  EXPECT_EQ(CollectRoiPoints3D(s, img, roi), nullptr);
  // A sector spanning 360 degrees tests only length and radius; a quarter limits the angle.
  roi.Pose = MakeM43f(IdentityM33f, XYZf{0, 0, 0});
  roi.Kind = 1;
  roi.Length = 10, roi.RadiusMin = 0.5f, roi.RadiusMax = 1.5f;
  roi.AngleStart = 0, roi.AngleEnd = 360;
  EXPECT_TRUE(RoiInside3D(roi, XYZf{3, 0, -1}, 0, false));
  roi.AngleEnd = 90;
  EXPECT_TRUE(RoiInside3D(roi, XYZf{3, 0.5f, 0.5f}, 0, false));
  EXPECT_FALSE(RoiInside3D(roi, XYZf{3, 0, -1}, 0, false));
  EXPECT_FALSE(RoiInside3D(roi, XYZf{3, 0.1f, 0.1f}, 0, false));  // inside the minimum radius
  roi.AngleStart = 0, roi.AngleEnd = 270;
  EXPECT_TRUE(RoiInside3D(roi, XYZf{0, -1, 0}, 0, false));
  EXPECT_FALSE(RoiInside3D(roi, XYZf{0, 0.7f, -0.7f}, 0, false));
  roi.Kind = 2, roi.SphereRadius = 1;
  EXPECT_TRUE(RoiInside3D(roi, XYZf{0.5f, 0.5f, 0.5f}, 0, false));
  EXPECT_FALSE(RoiInside3D(roi, XYZf{0.6f, 0.6f, 0.6f}, 0, false));
}

}  // namespace
