// Drawn cameras for the multi-camera object position: pinhole camera tools looking at a
// scene of known geometry, and the scene that renders their images: a textured plateau on a
// textured floor, or bright discs on a dark floor.  Plain arithmetic only, so that the
// screenshot program can draw them too.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ImageCache.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/BitmapList.h"
#include "foundation/Poses.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/Kravik.h"
#include "tests/tools/geometry3d/PinholeScene.h"

namespace zyl::geo3dtest {

struct TV3 {
  double x = 0, y = 0, z = 0;
  TV3 operator+(const TV3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  TV3 operator-(const TV3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  TV3 operator*(double s) const { return {x * s, y * s, z * s}; }
  double Dot(const TV3& o) const { return x * o.x + y * o.y + z * o.z; }
  TV3 Cross(const TV3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  double Norm() const { return std::sqrt(Dot(*this)); }
  TV3 Unit() const { return *this * (1 / Norm()); }
  XYZf F() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }
};

// A pinhole camera at C looking at a point: pixels (row, column) = (150, 150) +
// 1000·(x/z, y/z) of the camera coordinates along its axes X, Y, Z.
class TDrawnCamera : public pinholetest::TPinholeCamera<150, 1000> {
 public:
  static constexpr const char* ToolClassName = "TObjPos3dTestCamera";
  using TPinholeCamera::TPinholeCamera;
  std::string ClassName() const override { return ToolClassName; }
  void LookFrom(const TV3& c, const TV3& at) {
    Z = (at - c).Unit();
    X = TV3{0, 1, 0}.Cross(Z).Unit();
    Y = Z.Cross(X);
    C = c;
    Pose = MakeM43fRotatedOffset(M33fFromColumns(X.F(), Y.F(), Z.F()), (C * -1).F());
  }
  // Where the camera shows a world point (row, column).
  XYf Pixel(const TV3& p) const {
    const TV3 q{X.Dot(p - C), Y.Dot(p - C), Z.Dot(p - C)};
    return {static_cast<float>(150 + 1000 * q.x / q.z), static_cast<float>(150 + 1000 * q.y / q.z)};
  }
  // The world direction of the ray through a pixel.
  TV3 Ray(double row, double col) const {
    return (X * ((row - 150) / 1000.0) + Y * ((col - 150) / 1000.0) + Z).Unit();
  }
  TV3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1}, C;
};

// The scene: a floor z = 0 with a square plateau of half-width 12 at height 30 around
// (5, -4), both with a smooth random texture; or (Disc) a dark floor with a bright disc of
// radius 4 lying at height 10 around (-6, 8).
struct TScene {
  bool Disc = false;
  TV3 Plateau{5, -4, 30};
  double Half = 12;
  TV3 DiscAt{-6, 8, 10};
  double Radius = 4;
  bool SecondDisc = false;  // a disc of radius 2 beside the first, 7 along x
  TV3 Object() const { return Disc ? DiscAt : Plateau; }
  static double Texture(const TV3& p) {
    const TV3 q = p * (1 / 1.5);
    return pinholetest::ValueNoise(q.x, q.y, q.z);
  }
  double Grey(const TV3& o, const TV3& d) const {
    if (Disc) {
      const TV3 h = o + d * ((DiscAt.z - o.z) / d.z);
      const bool second = SecondDisc && (h - DiscAt - TV3{7, 0, 0}).Norm() <= 2;
      return (h - DiscAt).Norm() <= Radius || second ? 230 : 40;
    }
    const TV3 h = o + d * ((Plateau.z - o.z) / d.z);
    if (std::fabs(h.x - Plateau.x) <= Half && std::fabs(h.y - Plateau.y) <= Half) return Texture(h);
    return Texture(o - d * (o.z / d.z));
  }
  void* Render(const TDrawnCamera& cam) const {
    void* m = NewMatrAlign(GlobalArrState, kravik::t::uint8, 300, 300);
    for (int r = 0; r < 300; ++r)
      for (int c = 0; c < 300; ++c) matrRow<uint8_t>(m, r)[c] = uint8_t(std::clamp(Grey(cam.C, cam.Ray(r, c)), 0.0, 255.0));
    return m;
  }
};

// n drawn cameras 300 above the floor around the scene's object, on image indices 0 … n − 1,
// added to the list with their images in the cache.
inline void AddDrawnCameras(TChecker& list, TBitmapList& images, TImageCache& cache, const TScene& scene, int n,
                            TDrawnCamera** cams) {
  static const bool once = RegisterCheckerTool(9956, ToolClassOf<TDrawnCamera>(), 0);
  (void)once;
  const TV3 from[4] = {{-90, 0, 300}, {90, 0, 300}, {0, 90, 300}, {0, -90, 300}};
  const TV3 at = scene.Object();
  for (int i = 0; i < n; ++i) {
    cams[i] = static_cast<TDrawnCamera*>(list.AddTool(list.Count(), TDrawnCamera::ToolClassName, "Cam" + std::to_string(i + 1)));
    cams[i]->LookFrom(from[i], {at.x, at.y, 0});
    cams[i]->ImageIndex = i;
    void* m = scene.Render(*cams[i]);
    images.Add(ArrayToBitmap(m));
    kravik::_delArr(GlobalArrState, m);
  }
  cache.SetCount(images.Count());
  list.SetImageCache(&cache);
}

}  // namespace zyl::geo3dtest
