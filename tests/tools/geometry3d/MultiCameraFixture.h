// Synthetic cameras for the multi-camera and pose tools: camera tools with a known pose and
// pinhole (pixels = (320, 240) + 500 · (x/z, y/z)) on image indices of their own, a tool
// publishing measured 2D points (pixels) and a point-centre list, and OpenCV's projection and
// triangulation of the same points.
#pragma once

#include <opencv2/calib3d.hpp>

#include <random>

#include "Geometry3DFixture.h"

namespace zyl::geo3dtest {

// "Q1" … "Q12" (2D points, pixels, each valid unless cleared) and "Centers" (a point-centre
// array).
class TPoints2DSource : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TGeo3DTestPoints";
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override {
    TVisualCheckerTool::DefineItems();
    for (int i = 1; i <= 12; ++i) AddPointResult("Q" + std::to_string(i), "Q" + std::to_string(i), 2, "");
    AddXYCenterArrayResult("Centers", "Centers", 2, "");
  }
  bool Execute(void*) override {
    for (int i = 0; i < 12; ++i) SetPointValue("Q" + std::to_string(i + 1), Q[i], Valid[i]);
    SetXYArrayValue("Centers", Centers, CentersValid);
    return true;
  }
  XYf Q[12] = {};
  bool Valid[12] = {true, true, true, true, true, true, true, true, true, true, true, true};
  XYfArr Centers;
  bool CentersValid = true;
};

class MultiCameraFixture : public Geometry3DFixture {
 protected:
  void SetUp() override {
    Geometry3DFixture::SetUp();
    static const bool once = RegisterCheckerTool(9952, ToolClassOf<TPoints2DSource>(), 0);
    (void)once;
  }
  // A camera tool: world to camera p·R + t with R from the angles (degrees, Rx·Ry·Rz).
  TSource3D* AddCamera(const std::string& name, XYZf degrees, XYZf t, int imageIndex) {
    auto* c = Add<TSource3D>(name);
    c->Pose = PoseOf(degrees, t);
    c->ImageIndex = imageIndex;
    return c;
  }
  // OpenCV's view of a camera tool: rvec, tvec and the projection matrix K·[R | t].
  static void CvPose(const TSource3D& c, cv::Vec3d& rvec, cv::Vec3d& tvec) {
    const float* m = c.Pose.m;
    const cv::Matx33d R(m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]);
    cv::Rodrigues(R, rvec);
    tvec = cv::Vec3d(m[9], m[10], m[11]);
  }
  static cv::Matx34d Projection(const TSource3D& c) {
    const float* m = c.Pose.m;
    const cv::Matx34d Rt(m[0], m[3], m[6], m[9], m[1], m[4], m[7], m[10], m[2], m[5], m[8], m[11]);
    return K() * Rt;
  }
  static cv::Matx33d K() { return {500, 0, 320, 0, 500, 240, 0, 0, 1}; }
  // Where a camera sees world points, with Gaussian pixel noise of that size.
  static std::vector<XYf> Project(const TSource3D& c, const std::vector<XYZf>& world, double noise = 0,
                                  unsigned seed = 1) {
    cv::Vec3d rvec, tvec;
    CvPose(c, rvec, tvec);
    std::vector<cv::Point3d> in;
    for (XYZf p : world) in.push_back({p.x, p.y, p.z});
    std::vector<cv::Point2d> out;
    cv::projectPoints(in, rvec, tvec, K(), cv::noArray(), out);
    std::mt19937 rng(seed);
    std::normal_distribution<double> e(0, noise > 0 ? noise : 1);
    std::vector<XYf> px;
    for (const cv::Point2d& q : out)
      px.push_back({static_cast<float>(q.x + (noise > 0 ? e(rng) : 0)),
                    static_cast<float>(q.y + (noise > 0 ? e(rng) : 0))});
    return px;
  }
  // OpenCV's linear triangulation of one point seen by two cameras.
  static XYZf TriangulateCv(const TSource3D& a, const TSource3D& b, XYf qa, XYf qb) {
    cv::Mat pa = (cv::Mat_<double>(2, 1) << qa.x, qa.y), pb = (cv::Mat_<double>(2, 1) << qb.x, qb.y), X;
    cv::triangulatePoints(cv::Mat(Projection(a)), cv::Mat(Projection(b)), pa, pb, X);
    X /= X.at<double>(3);
    return {static_cast<float>(X.at<double>(0)), static_cast<float>(X.at<double>(1)),
            static_cast<float>(X.at<double>(2))};
  }
};

}  // namespace zyl::geo3dtest
