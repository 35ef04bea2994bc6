// A tool list whose first tools publish the 3D points, lines and planes a test gives them and
// provide a 3D pose with a pinhole camera, the 3D tools after them, run headless through the
// list, saved and loaded; and the independent Eigen arithmetic the tests check against.
#pragma once

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <opencv2/calib3d.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/ImageCache.h"
#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/ArrBitmap.h"
#include "foundation/LinesPlanes.h"
#include "foundation/BitmapList.h"
#include "foundation/Poses.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/Kravik.h"
#include "tests/support/RecordingScene.h"
#include "tests/support/ToolChecks.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "views/Overlay.h"
#include "views/OverlayImage.h"

namespace zyl::geo3dtest {

// Publishes points "P1" … "P4", lines "L1", "L2", planes "E1", "E2", a 2D point "Q" and a
// number "N", each valid unless cleared; as a Reference it provides Pose and, for the image,
// the pinhole camera: pixels = (320, 240) + 500 · (x/z, y/z).
class TSource3D : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TGeo3DTestSource";
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override {
    TVisualCheckerTool::DefineItems();
    ProvidedReferenceKinds = {true, true};
    for (const char* n : {"P1", "P2", "P3", "P4"}) AddPoint3DResult(n, n, 2, "");
    AddLineEx3DResult("L1", "L1", 2, "");
    AddLine3DResult("L2", "L2", 2, "");
    AddPlane3DResult("E1", "E1", 2, "");
    AddPlane3DResult("E2", "E2", 2, "");
    AddPointResult("Q", "Q", 2, "");
    AddFloatResult("N", "N", 2, "");
  }
  bool Execute(void*) override {
    for (int i = 0; i < 4; ++i) SetPoint3DValue("P" + std::to_string(i + 1), P[i], Valid);
    SetLineEx3DValue("L1", L1, Valid);
    SetLine3DValue("L2", L2, Valid);
    SetPlane3DValue("E1", E1, Valid);
    SetPlane3DValue("E2", E2, Valid);
    SetPointValue("Q", Q, Valid);
    SetFloatValue("N", N, Valid);
    ChildReference3D = Pose;
    UpdateReferenceFrom3D(*this, true);
    ReferenceValid = Runs;
    return Runs;
  }
  M33f GetCameraReferenceSystem() override { return Camera; }

  XYZf P[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Lin3f L1{{0, 0, 0}, {1, 0, 0}}, L2{{0, 0, 0}, {0, 1, 0}};
  XYZWf E1{0, 0, 1, 0}, E2{1, 0, 0, 0};
  XYf Q{0, 0};
  double N = 0;
  bool Valid = true;
  bool Runs = true;
  M43f Pose = IdentityPoseM43f;
  // Image to normalised coordinates (the systems of this framework map pixels inwards).
  M33f Camera = MulM33f(TranslationM33f(-320, -240), ScalingM33f(1 / 500.f, 1 / 500.f));
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

inline Eigen::Vector3d E(XYZf p) { return {p.x, p.y, p.z}; }
inline XYZf F(const Eigen::Vector3d& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}

inline ::testing::AssertionResult Near3(XYZf a, XYZf b, double tol = 1e-4) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}
inline ::testing::AssertionResult Near3(const Eigen::Vector3d& a, const Eigen::Vector3d& b, double tol = 1e-4) {
  return Near3(F(a), F(b), tol);
}

// A pose (row form: p·R + t) turned about the axes by the angles in degrees (Rx·Ry·Rz) and
// placed at t.
inline M43f PoseOf(XYZf degrees, XYZf t) {
  return MakeM43f(RotationM33fXYZ(DegToRadXYZf(degrees), false), t);
}

class Geometry3DFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterGeometry3DTools());
    static const bool once = RegisterCheckerTool(9951, ToolClassOf<TSource3D>(), 0);
    (void)once;
    Hook(list);
    image = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, 480, 640, 0);
    kravik::_unchainArr(GlobalArrState, image);
    src = Add<TSource3D>(TSource3D::ToolClassName, "Src");
  }
  void TearDown() override {
    list.Clear();
    list.SetImageCache(nullptr);
    SetToolSceneViewProvider(nullptr);
    kravik::_delArr(GlobalArrState, image);
    test::ExpectNoFaults(errors);
  }
  void Hook(TChecker& l) {
    l.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
    l.OnWarning = [this](void*, const std::string& t) { warnings.push_back(t); };
  }

  template <class T = TCustomCheckerTool>
  T* Add(const char* cls, const std::string& name) {
    auto* t = dynamic_cast<T*>(list.AddTool(list.Count(), cls, name));
    EXPECT_NE(t, nullptr) << cls;
    return t;
  }
  template <class T>
  T* Add(const std::string& name) {
    return Add<T>(T::ToolClassName, name);
  }

  TVectorPointItem PointRef(const char* n, const char* tool = "Src") { return list.FindPointItem(tool, n, true); }
  TVectorPointItem LineRef(const char* n, const char* tool = "Src") { return list.FindLineItem(tool, n, true); }
  TVectorPointItem PlaneRef(const char* n, const char* tool = "Src") { return list.FindPlaneItem(tool, n); }

  // Every tool in order through the list's execution, on the test image (the cloud once
  // UseCloud made one).
  void Run() {
    for (int i = 0; i < list.Count(); ++i) Run(*list.GetTool(i));
  }
  bool Run(TCustomCheckerTool& t) { return list.ExecuteTool(t, cloud ? cloud : image, true); }

  // The list's image 0 becomes a point cloud (an "XYZf" vector, or the array given), whose
  // 3D scene the recording scene stands for.
  void UseCloud(const std::vector<XYZf>& points) {
    void* a = NewVecAlign(GlobalArrState, kravik::t::XYZf, static_cast<int>(points.size()));
    std::copy(points.begin(), points.end(), vecData<XYZf>(a));
    UseCloudArray(a);
  }
  void UseCloudArray(void* a) {
    kravik::_unchainArr(GlobalArrState, a);
    cloud = a;
    images.Add(CreateArrBitmap("cloud", a));
    cache.SetCount(images.Count());
    list.SetImageCache(&cache);
    list.OnGetOverlayImage = [this](TChecker&, int) { return &view; };
    SetToolSceneViewProvider([this](TOverlayImage* v) -> IToolSceneView* { return v == &view ? &scene : nullptr; });
  }

  // Where the source's camera shows a point of the source's frame, by OpenCV.
  XYf ProjectCv(XYZf p) const {
    const float* m = src->Pose.m;
    // Row vectors: c = p·R + t; OpenCV turns column vectors, by Rᵀ.
    cv::Matx33d R(m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]);
    cv::Mat rvec;
    cv::Rodrigues(R, rvec);
    const cv::Matx33d K(500, 0, 320, 0, 500, 240, 0, 0, 1);
    std::vector<cv::Point3d> in{{p.x, p.y, p.z}};
    std::vector<cv::Point2d> out;
    cv::projectPoints(in, rvec, cv::Vec3d(m[9], m[10], m[11]), K, cv::noArray(), out);
    return {static_cast<float>(out[0].x), static_cast<float>(out[0].y)};
  }
  // The overlay polygons of a name.
  static std::vector<TOverlayPolygon*> Polygons(TVisualCheckerTool& t, const std::string& name) {
    std::vector<TOverlayPolygon*> out;
    TOverlay* o = t.Overlay();
    for (int i = 0; o && i < o->GetCount(); ++i)
      if (auto* p = dynamic_cast<TOverlayPolygon*>(o->GetItem(i)); p && p->name == name) out.push_back(p);
    return out;
  }
  // The vertices of the overlay polygons of a name (pixels).
  static std::vector<XYf> Vertices(TVisualCheckerTool& t, const std::string& name) {
    std::vector<XYf> out;
    for (TOverlayPolygon* p : Polygons(t, name))
      for (const TVertex& v : p->vertices) out.push_back(v.point);
    return out;
  }
  static int CountItems(TVisualCheckerTool& t, const std::string& name) { return test::CountOverlayItems(t, name); }

  static std::string Status(TCustomCheckerTool& t) { return test::StatusText(t); }
  static XYZf Point(TCustomCheckerTool& t, const std::string& name, bool* valid = nullptr) {
    XYZf p{kNaN, kNaN, kNaN};
    bool v = false;
    t.GetPoint3DValue(name, p, v);
    if (valid) *valid = v;
    return p;
  }
  static Lin3f Line(TCustomCheckerTool& t, const std::string& name, bool* valid = nullptr) {
    Lin3f l{{kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}};
    bool v = false;
    t.GetLine3DValue(name, l, v);
    if (valid) *valid = v;
    return l;
  }
  static XYZWf Plane(TCustomCheckerTool& t, const std::string& name, bool* valid = nullptr) {
    XYZWf e{kNaN, kNaN, kNaN, kNaN};
    bool v = false;
    t.GetPlane3DValue(name, e, v);
    if (valid) *valid = v;
    return e;
  }
  static double Float(TCustomCheckerTool& t, const std::string& name, bool* valid = nullptr) {
    double x = std::nan("");
    bool v = false;
    t.GetFloatValue(name, x, v);
    if (valid) *valid = v;
    return x;
  }
  // No result holds a number that is not finite, and a failed tool publishes nothing.
  static void ExpectCleanResults(TCustomCheckerTool& t) {
    const TVectorDescriptor& r = t.Results();
    for (int i = 0; i < r.Count(); ++i) {
      const TVectorItem* it = r.GetItem(i);
      if (it == t.StatusTextItem() || it == t.StatusItem() || it == t.AnalyzeTimeItem()) continue;
      if (it->Assigned()) {
        EXPECT_TRUE(std::isfinite(it->Value())) << t.GetName() << "." << it->Name();
        EXPECT_TRUE(t.ReferenceValid) << t.GetName() << "." << it->Name() << " set by a failed run";
      }
    }
  }
  // Where the tool's own reference puts a local point, in global coordinates.
  static XYZf FromOwn(const TCustomCheckerTool& t, XYZf p) { return TransformXYZfM43f(p, t.ChildReference3D); }

  std::string Save() { return test::SaveToolsXml(list); }
  void Load(const std::string& xml) {
    test::LoadToolsXml(list, xml);
    src = dynamic_cast<TSource3D*>(list.FindTool("Src"));
  }

  TChecker list;
  TSource3D* src = nullptr;
  void* image = nullptr;
  void* cloud = nullptr;  // owned by its bitmap
  TBitmapList images;
  TImageCache cache{&images};
  TOverlayImage view;
  test::TRecordingScene scene;
  std::vector<std::string> errors, warnings;
};

}  // namespace zyl::geo3dtest
