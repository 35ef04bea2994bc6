// The camera pose tools: exact pairs give the pose back and agree with cv::solvePnP, noisy
// ones stay within the noise of it; the plane case, the reported object pose, manual mode,
// the limits against the initial pose with the fallback to the last good pose, the solver's
// refusals, and the stored configuration.
#include "MultiCameraFixture.h"
#include "tools/geometry3d/CameraPose3D.h"

namespace zyl::geo3dtest {
namespace {

using geo3d::PoseOrigin;
using geo3d::PoseRotation;

// A camera that starts a reference chain: its "T" and "R" (degrees) are its pose.
class TCameraOrigin : public TSource3D {
 public:
  static constexpr const char* ToolClassName = "TGeo3DTestCameraOrigin";
  using TSource3D::TSource3D;
  std::string ClassName() const override { return ToolClassName; }
  // Being an origin is what lets a chain end here. The last step of
  // TooFewPairsOrNoCameraOriginLeaveTheToolInvalid refers to a tool that is none, and the pose is
  // then refused.
  bool Is3DReferenceOrigin() const override { return true; }
  void DefineItems() override {
    TSource3D::DefineItems();
    AddPoint3DResult("T", "T", 2, "");
    AddPoint3DResult("R", "R", 2, "");
  }
  // Publishes the pose as two 3D points, since the result items hold points and no matrices. The
  // Euler angles come in radians and leave in degrees.
  bool Execute(void* image) override {
    TSource3D::Execute(image);
    SetPoint3DValue("T", PoseOrigin(Pose));
    SetPoint3DValue("R", RadToDegXYZf(EulerAnglesFromM33f(PoseRotation(Pose), false)));
    return true;
  }
};

class CameraPose3DTest : public MultiCameraFixture {
 protected:
  void SetUp() override {
    MultiCameraFixture::SetUp();
    // A function static, so the tool class is registered once per process although SetUp runs
    // before every test.
    static const bool once = RegisterCheckerTool(9954, ToolClassOf<TCameraOrigin>(), 0);
    (void)once;
    // Both sources must exist before AddPose, which refers to the camera and looks up the items of
    // "Points" by name.
    camera = Add<TCameraOrigin>("Camera");
    camera->Pose = PoseOf({10, -5, 3}, {5, -5, 1000});
    points = Add<TPoints2DSource>("Points");
  }
  // The object points seen by the camera with the object at `pose` (object to camera).
  void See(const std::vector<XYZf>& object, const M43f& pose, double noise = 0) {
    // The seed is fixed, so each call with the same arguments gives the same pixels and the
    // tolerances meet the same noise on every run.
    std::mt19937 rng(11);
    // A normal distribution needs a deviation above zero. Noise 0 therefore builds it with 1, and
    // the conditions below then never draw from it.
    std::normal_distribution<double> e(0, noise > 0 ? noise : 1);
    for (size_t i = 0; i < object.size(); ++i) {
      // Pinhole projection with focal length 500 and centre (320, 240). With `truth` the object's
      // origin lies at (15, -10, 600) in the camera, so its pixel is 320 + 500 · 15 / 600 = 332.5
      // and 240 - 500 · 10 / 600 = 231.67.
      const XYZf c = TransformXYZfM43f(object[i], pose);
      points->Q[i] = {static_cast<float>(320 + 500 * c.x / c.z + (noise > 0 ? e(rng) : 0)),
                      static_cast<float>(240 + 500 * c.y / c.z + (noise > 0 ? e(rng) : 0))};
    }
  }
  // Builds the pose tool under the fixed name "Pose", with one active pair for each object point.
  // A test that wants a second tool has to delete the first one before calling this again.
  template <class T>
  T* AddPose(const std::vector<XYZf>& object) {
    auto* t = Add<T>("Pose");
    t->SetReference(camera);
    for (size_t i = 0; i < object.size(); ++i) {
      t->PointActive[i]->Constant = true;
      t->ObjectPoint[i]->X->Constant = object[i].x;
      t->ObjectPoint[i]->Y->Constant = object[i].y;
      t->ObjectPoint[i]->Z->Constant = object[i].z;
      // The item names count from 1 and the slots from 0: slot 0 is linked to "Q1", slot 7 to
      // "Q8".
      t->ImagePoint[i] = list.FindPointItem("Points", "Q" + std::to_string(i + 1), false);
    }
    return t;
  }
  // solvePnP on the same normalised points.
  void SolvePnP(const std::vector<XYZf>& object, cv::Matx33d& R, cv::Vec3d& t) const {
    std::vector<cv::Point3d> o;
    std::vector<cv::Point2d> q;
    for (size_t i = 0; i < object.size(); ++i) {
      o.push_back({object[i].x, object[i].y, object[i].z});
      // Undoes the projection of See with the same numbers, 332.5 giving 12.5 / 500 = 0.025. That
      // is why solvePnP below gets the identity as camera matrix and no distortion.
      q.push_back({(points->Q[i].x - 320) / 500.0, (points->Q[i].y - 240) / 500.0});
    }
    cv::Vec3d rvec;
    cv::solvePnP(o, q, cv::Matx33d::eye(), cv::noArray(), rvec, t, false, cv::SOLVEPNP_ITERATIVE);
    cv::Rodrigues(rvec, R);
  }
  // Our rows form of OpenCV's rotation, and its angles in degrees.
  static XYZf Degrees(const cv::Matx33d& R) {
    // R is read column by column, so m is its transpose: OpenCV multiplies column vectors, our
    // matrices row vectors. Copied row by row, it would describe the inverse rotation.
    const M33f m{{float(R(0, 0)), float(R(1, 0)), float(R(2, 0)), float(R(0, 1)), float(R(1, 1)), float(R(2, 1)),
                  float(R(0, 2)), float(R(1, 2)), float(R(2, 2))}};
    return RadToDegXYZf(EulerAnglesFromM33f(m, false));
  }
  TCameraOrigin* camera = nullptr;
  TPoints2DSource* points = nullptr;
  // Eight points that do not share a plane, so the tests expect "Points" 8 and "Coplanar" 0. None
  // is farther than 72 from the origin, which keeps every depth under `truth` above 528 and the
  // division in See away from zero.
  const std::vector<XYZf> solid{{0, 0, 0}, {60, 0, 0}, {0, 50, 0}, {0, 0, 40}, {55, 45, 10},
                                {-30, 20, 35}, {25, -40, -20}, {-45, -35, 15}};
  // Angles in degrees first, then the translation. Tests compare against these numbers directly,
  // so changing them means changing the literal (12, -8, 25) and the initial poses in the limit
  // cases too.
  const M43f truth = PoseOf({12, -8, 25}, {15, -10, 600});
};

TEST_F(CameraPose3DTest, ExactPairsGiveThePoseBackAsSolvePnPDoes) {
  struct Case {
    const char* tool;
    // The allowed distance from solvePnP's answer, in translation and in angle. It is wider with
    // noise, where two solvers may settle at slightly different minima.
    double noise, mm, degrees;  // against solvePnP
  } cases[] = {{"TMonoPose3D", 0, 0.01, 0.01}, {"TCameraPose3D", 0, 0.05, 0.01},
               {"TMonoPose3D", 0.3, 0.5, 0.1}, {"TCameraPose3D", 0.3, 0.5, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::to_string(c.noise));
    // The tool of the previous case still holds the name "Pose" and must go before AddPose creates
    // the next one.
    if (TCustomCheckerTool* old = list.FindTool("Pose")) list.DeleteTool(list.IndexOf(old));
    See(solid, truth, c.noise);
    TCameraPose3D* t = std::string(c.tool) == "TMonoPose3D" ? AddPose<TMonoPose3D>(solid) : AddPose<TCameraPose3D>(solid);
    // The mono tool reports the inverse pose unless this is 0. Left alone, "T" and "R" would be
    // compared with the wrong direction of the transform.
    if (auto* m = dynamic_cast<TMonoPose3D*>(t)) m->ReportedPose->Constant = 0;
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    EXPECT_EQ(Float(*t, "Points"), 8);
    EXPECT_EQ(Float(*t, "PoseOK"), 1);
    EXPECT_EQ(Float(*t, "Coplanar"), 0);
    cv::Matx33d R;
    cv::Vec3d tv;
    // Reads the same pixels that See stored, noise and float rounding included, so both solvers
    // answer the same question.
    SolvePnP(solid, R, tv);
    const XYZf T = Point(*t, "T"), A = Point(*t, "R");
    EXPECT_TRUE(Near3(T, {float(tv[0]), float(tv[1]), float(tv[2])}, c.mm));
    EXPECT_TRUE(Near3(A, Degrees(R), c.degrees));
    // Only exact pixels lead back to `truth`. With noise the best fit moves away from it, and
    // solvePnP is the only fair measure.
    if (c.noise == 0) {
      EXPECT_TRUE(Near3(T, PoseOrigin(truth), c.mm));
      EXPECT_TRUE(Near3(A, {12, -8, 25}, c.degrees));
      EXPECT_LT(Float(*t, "RMS"), 1e-5);
    } else {
      std::printf("%s, noise %.1f px: ours − solvePnP %.4f mm\n", c.tool, c.noise,
                  DistXYZf(T, {float(tv[0]), float(tv[1]), float(tv[2])}));
    }
    // The own reference is the pose: object points land on their pixels.
    EXPECT_TRUE(Near3(TransformXYZfM43f(solid[4], t->ChildReference3D), TransformXYZfM43f(solid[4], truth),
                      c.noise > 0 ? 2 : 0.05));
    // Items are numbered from 01 for the pairs in use: eight pairs give a "Point01" but no
    // "Point12".
    EXPECT_EQ(CountItems(*t, "Point01"), 1);
    EXPECT_EQ(CountItems(*t, "Point12"), 0);
    // "Tref" repeats the translation that SetUp gave the camera.
    EXPECT_TRUE(Near3(Point(*t, "Tref"), {5, -5, 1000}, 1e-3));
  }
}

TEST_F(CameraPose3DTest, FourCoplanarPairsAreFoundCoplanarAndReproject) {
  // All four points have z = 0, which the tool has to notice by itself, as the test sets no
  // coplanar mode.
  const std::vector<XYZf> plane{{0, 0, 0}, {80, 0, 0}, {80, 60, 0}, {-10, 70, 0}};
  See(plane, truth);
  auto* t = AddPose<TMonoPose3D>(plane);
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_EQ(Float(*t, "Coplanar"), 1);
  for (size_t i = 0; i < plane.size(); ++i) {
    // The check is made in the image: each point goes through the solved pose and the projection
    // of See, and must land within 0.01 px of its pixel.
    const XYZf c = TransformXYZfM43f(plane[i], t->ChildReference3D);
    EXPECT_NEAR(320 + 500 * c.x / c.z, points->Q[i].x, 0.01);
    EXPECT_NEAR(240 + 500 * c.y / c.z, points->Q[i].y, 0.01);
  }
}

TEST_F(CameraPose3DTest, TheObjectPoseIsTheInverse) {
  See(solid, truth);
  auto* t = AddPose<TMonoPose3D>(solid);
  // Guards the default the test relies on: 1 reports the object pose, while the reference keeps
  // the solved one.
  ASSERT_EQ(t->ReportedPose->Value(), 1);
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  // With row vectors c = p · R + T, hence p = c · R⁻¹ - T · R⁻¹. The inverse pose has the rotation
  // R⁻¹ and the origin -T · R⁻¹, which the next two lines expect.
  const M33f inv = InvertMatrix33(PoseRotation(truth));
  EXPECT_TRUE(Near3(Point(*t, "T"), NegXYZf(XYZfMulM33f(PoseOrigin(truth), inv)), 0.01));
  EXPECT_TRUE(Near3(Point(*t, "R"), RadToDegXYZf(EulerAnglesFromM33f(inv, false)), 0.01));
  // The reference stays the solved pose.
  EXPECT_TRUE(Near3(PoseOrigin(t->ChildReference3D), PoseOrigin(truth), 0.01));
}

TEST_F(CameraPose3DTest, ManualModeTakesTheInitialPose) {
  auto* t = AddPose<TCameraPose3D>(solid);
  // Mode 1 takes the pose from the two Initial fields. See is not called here, and the translation
  // (1, 2, 3) has nothing to do with any pixels, so a solved pose could not pass.
  t->ToolMode->Constant = 1;
  t->InitialRotation = PoseRotation(truth);
  t->InitialTranslation = {1, 2, 3};
  Run();
  ASSERT_TRUE(t->ReferenceValid);
  EXPECT_EQ(Float(*t, "PoseOK"), 1);
  EXPECT_TRUE(Near3(Point(*t, "T"), {1, 2, 3}, 1e-5));
  EXPECT_TRUE(Near3(Point(*t, "R"), {12, -8, 25}, 1e-3));
}

TEST_F(CameraPose3DTest, LimitsAgainstTheInitialPoseAndTheFallback) {
  See(solid, truth);
  auto* t = AddPose<TCameraPose3D>(solid);
  // This run must come before any limit is switched on: it leaves the good pose that the fallback
  // below returns to.
  Run();
  ASSERT_TRUE(t->ReferenceValid);  // a good pose to fall back on
  t->HaveInitialPose->Constant = true;
  struct Case {
    const char* name;
    XYZf initialT;
    XYZf initialDegrees;
    // One number selects one of six switches: 0 turns on MaxDTActive[0], 3 turns on
    // MaxDRActive[0]. The limits' values are not set here; the cases count on the defaults their
    // names quote.
    int axis;  // the limit switched on: 0..2 translation, 3..5 rotation
    bool accepted;
  } cases[] = {
      {"3 off in x, limit 2", {18, -10, 600}, {12, -8, 25}, 0, false},
      {"1 off in x, limit 2", {16, -10, 600}, {12, -8, 25}, 0, true},
      {"2 degrees off about x, limit 1 degree", {15, -10, 600}, {14, -8, 25}, 3, false},
      {"0.5 degrees off about x, limit 1 degree", {15, -10, 600}, {12.5f, -8, 25}, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t->InitialTranslation = c.initialT;
    t->InitialRotation = RotationM33fXYZ(DegToRadXYZf(c.initialDegrees), false);
    for (int i = 0; i < 3; ++i) {
      t->MaxDTActive[i]->Constant = c.axis == i;
      t->MaxDRActive[i]->Constant = c.axis == 3 + i;
    }
    // Off first, since a fallback pose would make the reference valid and hide the refusal.
    t->UsePreviousIfFail->Constant = false;
    Run(*t);
    EXPECT_EQ(t->ReferenceValid, c.accepted);
    EXPECT_EQ(Float(*t, "PoseOK"), c.accepted ? 1 : 0);
    // The difference is initial minus solved, 18 - 15 = 3 in the first case, and it is published
    // for a refused pose too.
    EXPECT_TRUE(Near3(Point(*t, "dT"), SubXYZf(c.initialT, PoseOrigin(truth)), 0.01));
    EXPECT_TRUE(Near3(Point(*t, "Tinit"), c.initialT, 1e-4));
    if (!c.accepted) {
      // With the fallback on, the same refusal leaves a valid reference at the last good pose,
      // while "PoseOK" stays 0. That result is how a user tells the two apart.
      t->UsePreviousIfFail->Constant = true;
      Run(*t);
      EXPECT_TRUE(t->ReferenceValid);
      EXPECT_EQ(Float(*t, "PoseOK"), 0);
      EXPECT_TRUE(Near3(Point(*t, "T"), PoseOrigin(truth), 0.05));
    }
  }
  // An RMS limit below the noise, and too few pairs for the minimum.
  See(solid, truth, 0.5);
  // Clears all six switches. The last case left the x rotation limit on, and the refusals below
  // must come from the RMS and the point count alone.
  for (int i = 0; i < 6; ++i) t->MaxDTActive[i % 3]->Constant = t->MaxDRActive[i % 3]->Constant = false;
  t->MaxRMSActive->Constant = true;
  t->MaxRMS->Constant = 1e-5f;
  t->UsePreviousIfFail->Constant = false;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  t->MaxRMSActive->Constant = false;
  t->MinValidPointsActive->Constant = true;
  // Eight pairs are active: 9 refuses them and 8 accepts them, so the minimum itself is enough.
  t->MinValidPoints->Constant = 9;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  t->MinValidPoints->Constant = 8;
  Run();
  EXPECT_TRUE(t->ReferenceValid);
}

// The same rotation limit is degrees for the camera pose and radians for the mono pose.
TEST_F(CameraPose3DTest, RotationLimitsAreDegreesOrRadiansByTool) {
  See(solid, truth);
  struct Case {
    bool mono;
    float initialX, limit;
    bool accepted;
  } cases[] = {
      {false, 14, 1, false},     // 2 degrees over a limit of 1 degree
      {true, 14, 1, true},       // 2 degrees (0.035 rad) under a limit of 1 rad
      {true, 14, 0.03f, false},  // 0.035 rad over 0.03 rad
      {true, 13.5f, 0.03f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mono ? "mono " : "camera ") + std::to_string(c.limit));
    if (TCustomCheckerTool* old = list.FindTool("Pose")) list.DeleteTool(list.IndexOf(old));
    TCameraPose3D* t = c.mono ? AddPose<TMonoPose3D>(solid) : AddPose<TCameraPose3D>(solid);
    if (auto* m = dynamic_cast<TMonoPose3D*>(t)) m->ReportedPose->Constant = 0;
    t->HaveInitialPose->Constant = true;
    t->InitialTranslation = PoseOrigin(truth);
    t->InitialRotation = RotationM33fXYZ(DegToRadXYZf({c.initialX, -8, 25}), false);
    t->MaxDRActive[0]->Constant = true;
    t->MaxDR[0]->Constant = c.limit;
    Run();
    // 14 - 12 = 2 whichever tool runs; only the comparison with the limit changes its unit. In the
    // last case 1.5 degrees are 0.026 rad, just under 0.03.
    EXPECT_NEAR(Point(*t, "dR").x, c.initialX - 12, 0.05);  // degrees in both
    EXPECT_EQ(t->ReferenceValid, c.accepted);
    EXPECT_EQ(Float(*t, "PoseOK"), c.accepted ? 1 : 0);
  }
}

TEST_F(CameraPose3DTest, TooFewPairsOrNoCameraOriginLeaveTheToolInvalid) {
  See(solid, truth);
  auto* t = AddPose<TCameraPose3D>(solid);
  // Leaves pairs 0 to 2. Three are too few for a pose, yet they are still counted in "Points".
  for (int i = 3; i < 8; ++i) t->PointActive[i]->Constant = false;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Float(*t, "Points"), 3);
  for (int i = 0; i < 3; ++i) t->PointActive[i]->Constant = false;
  Run();
  EXPECT_EQ(Float(*t, "Points"), 0);
  t->SetReference(src);  // no origin in the chain
  // All pairs are back, so the missing origin is the only reason left for the refusal.
  for (int i = 0; i < 8; ++i) t->PointActive[i]->Constant = true;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  // The list is not cleared between the three runs, so this covers them all: these refusals are
  // quiet.
  EXPECT_TRUE(errors.empty());
}

TEST_F(CameraPose3DTest, ColinearPointsAreReportedByEitherTool) {
  std::vector<XYZf> line;
  // Multiples of (10, 5, 2), all on one line through the origin, which leaves the turn about that
  // line undetermined.
  for (int i = 0; i < 6; ++i) line.push_back({10.f * i, 5.f * i, 2.f * i});
  See(line, truth);
  struct Case {
    const char* tool;
    const char* error;
  } cases[] = {{"TMonoPose3D", "Error: Ill conditioned DLT. Colinear object points maybe?"},
               {"TCameraPose3D", "EXCEPTION: AttributeError"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    if (TCustomCheckerTool* old = list.FindTool("Pose")) list.DeleteTool(list.IndexOf(old));
    TCameraPose3D* t = std::string(c.tool) == "TMonoPose3D" ? AddPose<TMonoPose3D>(line) : AddPose<TCameraPose3D>(line);
    t->CoplanarMode->Constant = 1;
    // Emptied for each case, so that the single error expected below belongs to this tool's run.
    errors.clear();
    Run();
    EXPECT_FALSE(t->ReferenceValid);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_EQ(Float(*t, "PoseOK"), 0);
  }
  errors.clear();
}

TEST_F(CameraPose3DTest, StoredConfigurationKeepsPairsLimitsAndTheInitialPose) {
  auto* t = AddPose<TMonoPose3D>(solid);
  t->InitialRotation = PoseRotation(truth);
  t->InitialTranslation = {1, 2, 3};
  t->HaveInitialPose->Constant = true;
  t->MaxDR[1]->Constant = 0.25f;
  t->MaxDRActive[1]->Constant = true;
  // Not the default, which is 1, so a setting lost in storage would show.
  t->ReportedPose->Constant = 0;
  t->CoplanarMode->Constant = 2;
  // The tools are looked up by name again afterwards, because loading builds the list anew and `t`
  // belongs to the old one.
  Load(Save());
  auto* u = dynamic_cast<TMonoPose3D*>(list.FindTool("Pose"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->Reference(), list.FindTool("Camera"));
  EXPECT_TRUE(Near3(u->InitialTranslation, {1, 2, 3}, 1e-6));
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(u->InitialRotation.m[i], PoseRotation(truth).m[i], 1e-6);
  EXPECT_TRUE(u->HaveInitialPose->Value());
  // An exact comparison works because 0.25 has an exact binary form.
  EXPECT_EQ(u->MaxDR[1]->Value(), 0.25f);
  EXPECT_TRUE(u->MaxDRActive[1]->Value());
  EXPECT_EQ(u->ReportedPose->Value(), 0);
  EXPECT_EQ(u->CoplanarMode->Value(), 2);
  EXPECT_EQ(u->ImagePoint[7].Name, "Q8");
  EXPECT_TRUE(Near3(u->ObjectPoint[4]->Value(), solid[4], 1e-6));
  EXPECT_TRUE(u->DependsOn(list.FindTool("Points")));
}

}  // namespace
}  // namespace zyl::geo3dtest
