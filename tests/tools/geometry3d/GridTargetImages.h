// Synthetic views of a planar grid target of black squares on white: a known camera (focal
// plane transform and radial distortion) and known target poses, rendered with 4 × 4
// supersampling, with the target corners' true pixels.
#pragma once

#include <cmath>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/Kravik.h"

namespace zyl::geo3dtest {

struct TGridTarget {
  int SquaresX = 5, SquaresY = 6;
  float Square = 24, Gap = 24;  // the odd and the even spacing
  float Width() const { return SquaresX * Square + (SquaresX - 1) * Gap; }
  float Height() const { return SquaresY * Square + (SquaresY - 1) * Gap; }
  bool Black(double x, double y) const {
    const double p = Square + Gap;
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
    return std::fmod(x, p) < Square && std::fmod(y, p) < Square;
  }
};

struct TGridCamera {
  double F[5] = {800, 790, 0, 240, 320};  // pixels (row, column) = (f1·x + f3·y + f4, f2·y + f5)
  double D1 = -0.08;                      // radial distortion
  int Rows = 480, Columns = 640;
  // The pose of the target (target point p ↦ p·M + t) tilted by the angles (degrees) with its
  // centre `distance` in front of the camera.
  static M43f Pose(const TGridTarget& g, XYZf degrees, float distance) {
    const M33f M = RotationM33fXYZ(DegToRadXYZf(degrees), false);
    const XYZf c = XYZfMulM33f({g.Width() / 2, g.Height() / 2, 0}, M);
    return MakeM43f(M, SubXYZf({0, 0, distance}, c));
  }
  XYf Pixel(const M43f& pose, double x, double y) const {
    const XYZf c = TransformXYZfM43f({static_cast<float>(x), static_cast<float>(y), 0}, pose);
    const double u = c.x / c.z, v = c.y / c.z, t = 1 + D1 * (u * u + v * v);
    return {static_cast<float>(F[0] * t * u + F[2] * t * v + F[3]), static_cast<float>(F[1] * t * v + F[4])};
  }
  // The target point seen at a pixel (none behind the camera or off the plane).
  bool Target(const M43f& pose, double px, double py, double& x, double& y) const {
    const double yd = (py - F[4]) / F[1], xd = (px - F[2] * yd - F[3]) / F[0];
    double u = xd, v = yd;
    for (int i = 0; i < 8; ++i) {
      const double t = 1 + D1 * (u * u + v * v);
      u = xd / t;
      v = yd / t;
    }
    // x·r0 + y·r1 − s·(u, v, 1) = −t
    const float* m = pose.m;
    const double a[3][3] = {{m[0], m[3], -u}, {m[1], m[4], -v}, {m[2], m[5], -1}};
    const double b[3] = {-m[9], -m[10], -m[11]};
    const auto det3 = [](const double k[3][3]) {
      return k[0][0] * (k[1][1] * k[2][2] - k[1][2] * k[2][1]) - k[0][1] * (k[1][0] * k[2][2] - k[1][2] * k[2][0]) +
             k[0][2] * (k[1][0] * k[2][1] - k[1][1] * k[2][0]);
    };
    const double d = det3(a);
    if (std::fabs(d) < 1e-12) return false;
    double ax[3][3], ay[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) ax[r][c] = c == 0 ? b[r] : a[r][c], ay[r][c] = c == 1 ? b[r] : a[r][c];
    x = det3(ax) / d;
    y = det3(ay) / d;
    return true;
  }
  // An 8-bit image of the target in the pose (rows are image rows), in the state.
  void* Render(ArrState state, const TGridTarget& g, const M43f& pose) const {
    void* m = kravik::_newMatrAlign(state, kravik::t::uint8, Rows, Columns, 0);
    for (int r = 0; r < Rows; ++r) {
      uint8_t* row = matrRow<uint8_t>(m, r);
      for (int c = 0; c < Columns; ++c) {
        int black = 0;
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j) {
            double x = 0, y = 0;
            if (Target(pose, r + (i + 0.5) / 4 - 0.5, c + (j + 0.5) / 4 - 0.5, x, y) && g.Black(x, y)) ++black;
          }
        row[c] = static_cast<uint8_t>(220 - black * (190 / 16));
      }
    }
    return m;
  }
};

}  // namespace zyl::geo3dtest
