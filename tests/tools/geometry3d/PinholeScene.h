// What the drawn multi-camera scenes share: a pinhole camera tool whose pose is its 3D
// reference, and the smooth random texture (value noise) their surfaces wear.
#pragma once

#include <cmath>
#include <cstdint>

#include "checker/VisualCheckerTool.h"
#include "foundation/Poses.h"
#include "foundation/VectorAlgebra.h"

namespace zyl::pinholetest {

// Pixels (row, column) = (Centre, Centre) + Focal·(x/z, y/z) of the camera coordinates; the
// tool runs (its Reference valid) while Runs is set.
template <int Centre, int Focal>
class TPinholeCamera : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;
  void DefineItems() override {
    TVisualCheckerTool::DefineItems();
    ProvidedReferenceKinds = {true, true};
  }
  bool Execute(void*) override {
    ChildReference3D = Pose;
    UpdateReferenceFrom3D(*this, true);
    ReferenceValid = Runs;
    return Runs;
  }
  M33f GetCameraReferenceSystem() override {
    return MulM33f(TranslationM33f(-Centre, -Centre), ScalingM33f(1 / float(Focal), 1 / float(Focal)));
  }
  M43f Pose = IdentityPoseM43f;
  bool Runs = true;
};

inline double LatticeHash(int x, int y, int z) {
  uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (h & 0xFFFF) / 65535.0;
}

// Grey 30 … 230 at a point in lattice units, smoothly blended between the lattice's corners.
inline double ValueNoise(double qx, double qy, double qz) {
  const int x = int(std::floor(qx)), y = int(std::floor(qy)), z = int(std::floor(qz));
  const double fx = qx - x, fy = qy - y, fz = qz - z;
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  double v = 0;
  for (int i = 0; i < 8; ++i) {
    const int dx = i & 1, dy = (i >> 1) & 1, dz = (i >> 2) & 1;
    v += LatticeHash(x + dx, y + dy, z + dz) * (dx ? s(fx) : 1 - s(fx)) * (dy ? s(fy) : 1 - s(fy)) * (dz ? s(fz) : 1 - s(fz));
  }
  return 30 + 200 * v;
}

}  // namespace zyl::pinholetest
