// Scenes for the 3D template finder's tests: a template plane seen by the pinhole camera of the
// finder's pose model (distance D above the plane, the plane turned by Rx·Ry·Rz and lifted to
// height Z), drawn by OpenCV from the homography of that camera, so that the finder's own
// warping is checked against an independent rendering.
#pragma once

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "foundation/VectorAlgebra.h"

namespace zyl::scene3d {

struct TPose {
  double ax = 0, ay = 0, az = 0;  // degrees
  double scale = 1;               // (D − Tz) / (D − Z)
};

// The image offset (row, column) from the template middle of the plane offset p under the pose.
inline cv::Point2d Project(cv::Point2d p, const TPose& pose, double D) {
  constexpr double k = 3.14159265358979323846 / 180;
  const M33f R = RotationM33fAngles(pose.ax * k, pose.ay * k, pose.az * k, false);
  const double x = pose.scale * p.x, y = pose.scale * p.y;
  const double qx = x * R.m[0] + y * R.m[3], qy = x * R.m[1] + y * R.m[4], qz = x * R.m[2] + y * R.m[5];
  return {D * qx / (D - qz), D * qy / (D - qz)};
}

// The 3 × 3 homography (OpenCV: x the column, y the row) that takes template pixel (r, c) to
// the image pixel Project((r, c) − middle) + at (at as row, column).
inline cv::Mat Homography(cv::Size templ, const TPose& pose, double D, cv::Point2d at) {
  const double mr = (templ.height - 1) / 2.0, mc = (templ.width - 1) / 2.0;
  std::vector<cv::Point2f> from, to;
  for (double r : {-mr, mr})
    for (double c : {-mc, mc}) {
      const cv::Point2d o = Project({r, c}, pose, D);
      from.push_back({static_cast<float>(c + mc), static_cast<float>(r + mr)});
      to.push_back({static_cast<float>(o.y + at.y), static_cast<float>(o.x + at.x)});
    }
  return cv::getPerspectiveTransform(from, to);
}

// The template drawn into the scene at the pose (bilinear, the scene kept outside).
inline void Place(cv::Mat& scene, const cv::Mat& templ, const TPose& pose, double D, cv::Point2d at) {
  cv::warpPerspective(templ, scene, Homography(templ.size(), pose, D, at), scene.size(), cv::INTER_LINEAR,
                      cv::BORDER_TRANSPARENT);
}

// A filled polygon of real (row, column) corners drawn with its area coverage: grey `fg` on
// the scene, edges where the outline runs.
inline void FillExact(cv::Mat& scene, const std::vector<cv::Point2d>& corners, int fg) {
  constexpr int k = 8, shift = 4;
  cv::Mat big;
  cv::resize(scene, big, {scene.cols * k, scene.rows * k}, 0, 0, cv::INTER_NEAREST);
  std::vector<cv::Point> pts;
  for (const cv::Point2d& p : corners)
    pts.push_back({static_cast<int>(std::lround((p.y + 0.5) * k * (1 << shift) - (1 << shift) / 2.0)),
                   static_cast<int>(std::lround((p.x + 0.5) * k * (1 << shift) - (1 << shift) / 2.0))});
  cv::fillPoly(big, std::vector<std::vector<cv::Point>>{pts}, cv::Scalar(fg), cv::LINE_8, shift);
  cv::resize(big, scene, scene.size(), 0, 0, cv::INTER_AREA);
}

}  // namespace zyl::scene3d
