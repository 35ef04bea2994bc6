// Two synthetic calibrated cameras and the scene they see: a textured floor and a ball on
// it, rendered into 8-bit images (shared by the point-cloud creation tests and benches).
#pragma once

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/BitmapList.h"
#include "foundation/XBitmap.h"
#include "foundation/Poses.h"
#include "foundation/VectorAlgebra.h"
#include "tests/tools/geometry3d/PinholeScene.h"
#include "tools/geometry3d/Geometry3DTool.h"
#include "tools/pointcloud/CreatePointCloud3D.h"

namespace zyl::pc3dtest {

inline XYZf ToXYZf(const Eigen::Vector3d& v) { return {float(v.x()), float(v.y()), float(v.z())}; }

// A pinhole camera looking from C at the origin: pixels = (200, 200) + 1600·(x/z, y/z).
class TTestCamera : public pinholetest::TPinholeCamera<200, 1600> {
 public:
  static constexpr const char* ToolClassName = "TPc3dTestCamera";
  using TPinholeCamera::TPinholeCamera;
  std::string ClassName() const override { return ToolClassName; }
  void LookFrom(const Eigen::Vector3d& c) {
    const Eigen::Vector3d z = (-c).normalized(), x = Eigen::Vector3d::UnitY().cross(z).normalized(), y = z.cross(x);
    R << x, y, z;  // columns: the camera's axes in the world
    C = c;
    Pose = MakeM43fRotatedOffset(M33fFromColumns(ToXYZf(x), ToXYZf(y), ToXYZf(z)), ToXYZf(-c));
  }
  Eigen::Matrix3d R;
  Eigen::Vector3d C;
};

// The scene: the floor z = 0 and a ball of radius 20 at (0, 0, 20), with a smooth random
// texture (value noise on a 2-unit lattice).
struct TScene {
  Eigen::Vector3d ball{30, 0, -80};
  double radius = 100;
  static double Texture(const Eigen::Vector3d& p) {
    const Eigen::Vector3d q = p / 2.0;
    return pinholetest::ValueNoise(q.x(), q.y(), q.z());
  }
  // The nearest hit along the ray, or false.
  bool Hit(const Eigen::Vector3d& o, const Eigen::Vector3d& d, Eigen::Vector3d& h) const {
    double best = 1e30;
    const Eigen::Vector3d oc = o - ball;
    const double b = oc.dot(d), c = oc.squaredNorm() - radius * radius, disc = b * b - c;
    if (disc >= 0) {
      const double t = -b - std::sqrt(disc);
      if (t > 0) best = t;
    }
    if (d.z() < 0) {
      const double t = -o.z() / d.z();
      if (t > 0 && t < best) best = t;
    }
    if (best >= 1e30) return false;
    h = o + best * d;
    return true;
  }
  // Distance of a point from the nearer surface, and that surface's slope there (degrees).
  double Distance(const Eigen::Vector3d& p) const {
    return std::min(std::fabs(p.z()), std::fabs((p - ball).norm() - radius));
  }
  double Slope(const Eigen::Vector3d& p) const {
    if (std::fabs(p.z()) <= std::fabs((p - ball).norm() - radius)) return 0;
    return std::acos(std::clamp((p - ball).normalized().z(), -1.0, 1.0)) * 180 / M_PI;
  }
  void* Render(const TTestCamera& cam) const {
    void* m = NewMatrAlign(GlobalArrState, kravik::t::uint8, 400, 400);
    for (int r = 0; r < 400; ++r)
      for (int c = 0; c < 400; ++c) {
        const Eigen::Vector3d d = (cam.R * Eigen::Vector3d((r - 200) / 1600.0, (c - 200) / 1600.0, 1)).normalized();
        Eigen::Vector3d h;
        kravik::matrRow<uint8_t>(m, r)[c] = Hit(cam.C, d, h) ? uint8_t(std::clamp(Texture(h), 0.0, 255.0)) : 0;
      }
    return m;
  }
};

// Two cameras 300 apart at height 400 looking at the scene (a pixel is about 0.3 units
// across, 0.15 deep), added to the list as "Cam1" and "Cam2" with their images in slots 0
// and 1 of the cache.
inline void AddStereoCameras(TChecker& list, TBitmapList& images, TImageCache& cache, const TScene& scene,
                             TTestCamera* (&cams)[2]) {
  for (int i = 0; i < 2; ++i) {
    cams[i] = static_cast<TTestCamera*>(list.AddTool(list.Count(), TTestCamera::ToolClassName, "Cam" + std::to_string(i + 1)));
    cams[i]->LookFrom({i == 0 ? -100.0 : 100.0, 0, 400});
    cams[i]->ImageIndex = i;
    void* m = scene.Render(*cams[i]);
    images.Add(ArrayToBitmap(m));
    kravik::_delArr(GlobalArrState, m);
  }
  cache.SetCount(images.Count());
  list.SetImageCache(&cache);
}

// The creation tool over the two cameras (slots 1 and 2, the first its Reference): a grid of
// count × count positions 80 across about the origin, heights 20 ± 25 by 0.5, windows of 10
// searched over 20.
inline void SetUpStereo(TCreatePointCloud3D& t, TTestCamera& a, TTestCamera& b, int count) {
  t.Cameras[0] = &a;
  t.Cameras[1] = &b;
  t.SetReference(&a);
  t.PointPositions->Constant = 1;
  t.GridCenter->X->Constant = 0;
  t.GridCenter->Y->Constant = 0;
  t.GridSize->X->Constant = 80;
  t.GridSize->Y->Constant = 80;
  t.GridCount->X->Constant = count;
  t.GridCount->Y->Constant = count;
  t.NomZ->Constant = 20;
  t.RangeZ->Constant = 50;
  t.StepZ->Constant = 0.5f;
  t.Size->X->Constant = 10;
  t.Size->Y->Constant = 10;
  t.SearchSize->X->Constant = 20;
  t.SearchSize->Y->Constant = 20;
}

}  // namespace zyl::pc3dtest
