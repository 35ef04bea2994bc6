// The point-cloud tools run through a tool list on drawn clouds: ordered ("XYZWVf" matrices)
// and unordered ones, with the recording scene standing for the cloud's 3D view.
#pragma once

#include <random>

#include "cameras/CustomImageSource.h"
#include "tools/geometry3d/Geometry3DFixture.h"
#include "tools/pointcloud/PointCloudToolsRegistration.h"

namespace zyl::pc3dtest {

using namespace zyl::geo3dtest;

// Image names: "out" for the slots given, "cloud" for the others.
class TNamedSlots : public TCustomImageSource {
 public:
  explicit TNamedSlots(TBitmapList& images) : images_(images) {}
  int GetCount() override { return images_.Count(); }
  std::string GetName(int i) override {
    for (const auto& [slot, name] : named)
      if (slot == i) return name;
    return "cloud";
  }
  std::vector<std::pair<int, std::string>> named;

 private:
  TBitmapList& images_;
};

class PointCloudFixture : public Geometry3DFixture {
 protected:
  void SetUp() override {
    Geometry3DFixture::SetUp();
    ASSERT_TRUE(RegisterPointCloudTools());
    cache.ImageSource = &imageSlots;
  }
  void TearDown() override {
    cache.ImageSource = nullptr;
    Geometry3DFixture::TearDown();
  }
  // An image slot of that name (a plain bitmap, or none when empty).
  void AddSlot(const std::string& name, bool empty = false) {
    imageSlots.named.push_back({images.Count(), name});
    images.Add(empty ? std::unique_ptr<TBitmap>() : std::make_unique<TXBitmap>(name));
    cache.SetCount(images.Count());
    list.SetImageCache(&cache);
  }
  // The array of the named image (its own for an array bitmap, else its pixels as a matrix
  // of the global state), null when none.
  void* ImageArray(const std::string& name) {
    TBitmap* b = list.FindImage(name);
    if (!b) return nullptr;
    if (auto* x = dynamic_cast<TXBitmap*>(b); x && x->Arr()) return x->Arr();
    void* m = BitmapToArray(GlobalArrState, b);
    if (m) pixels.emplace_back(m, [](void* a) { kravik::_delArr(GlobalArrState, a); });
    return m;
  }
  std::vector<std::unique_ptr<void, void (*)(void*)>> pixels;
  // An ordered cloud of the function's points (fourth value 1, fifth 0).
  template <class Fn>
  void UseOrdered(int rows, int cols, Fn fn) {
    void* m = NewMatrAlign(GlobalArrState, kravik::t::XYZWVf, rows, cols);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const XYZf p = fn(r, c);
        matrRow<XYZWVf>(m, r)[c] = {p.x, p.y, p.z, 1, 0};
      }
    UseCloudArray(m);
  }
  // An unordered "XYZWVf" cloud.
  void UseFive(const std::vector<XYZf>& pts) {
    void* v = NewVecAlign(GlobalArrState, kravik::t::XYZWVf, static_cast<int>(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) vecData<XYZWVf>(v)[i] = {pts[i].x, pts[i].y, pts[i].z, 1, 0};
    UseCloudArray(v);
  }
  // The points of a scene item (all its objects).
  TNamedSlots imageSlots{images};

  std::vector<XYZf> ScenePointsOf(const std::string& name) {
    std::vector<XYZf> out;
    for (const auto* o : scene.Named(name)) out.insert(out.end(), o->points.begin(), o->points.end());
    return out;
  }
  // Errors reported by the list containing the text.
  bool Reported(const std::string& part) const {
    for (const std::string& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
  // Reports expected by a test are taken off before TearDown checks the rest.
  void Expect(const std::string& part) {
    EXPECT_TRUE(Reported(part)) << part;
    std::erase_if(errors, [&](const std::string& e) { return e.find(part) != std::string::npos; });
  }
};

// Points on a cylinder of axis p + t·d (t in 0 … len), radius r, noise along the normal.
inline std::vector<XYZf> CylinderCloud(Eigen::Vector3d p, Eigen::Vector3d d, double r, double len, int n,
                                       double noise, double outliers, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::normal_distribution<double> g(0, noise);
  d.normalize();
  const Eigen::Vector3d a = d.unitOrthogonal(), b = d.cross(a);
  std::vector<XYZf> out;
  for (int i = 0; i < n; ++i) {
    if (u(rng) < outliers) {
      out.push_back(F(p + u(rng) * len * d + (u(rng) - 0.5) * 2.5 * r * a + (u(rng) - 0.5) * 2.5 * r * b));
      continue;
    }
    const double t = u(rng) * len, phi = u(rng) * 2 * M_PI, rr = r + g(rng);
    out.push_back(F(p + t * d + rr * std::cos(phi) * a + rr * std::sin(phi) * b));
  }
  return out;
}

inline std::vector<XYZf> SphereCloud(Eigen::Vector3d c, double r, int n, double noise, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> g(0, 1), e(0, noise);
  std::vector<XYZf> out;
  for (int i = 0; i < n; ++i) {
    const Eigen::Vector3d dir = Eigen::Vector3d(g(rng), g(rng), g(rng)).normalized();
    out.push_back(F(c + (r + e(rng)) * dir));
  }
  return out;
}

}  // namespace zyl::pc3dtest
