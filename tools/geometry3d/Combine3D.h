// Objects recognised in a set of detected 3D points: every assignment of detected points to
// the model points of each object of a database that keeps all model distances within a
// tolerance is fitted with a rigid transform, and the best assignments that share no point
// (most points first, then lowest RMS) are the recognised objects, published with their pick
// point, pick angles, point count and RMS as one Python literal.  Both texts are Python
// literals read by literal evaluation only; the first object's pose is the tool's own 3D
// reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynBool;
class TDynFloat;
class TDynInt;

namespace geo3d {

// A rigid transform (row form, p·R + t) taking the source points onto the target points in
// the least-squares sense, and the RMS distance left.
M43f LandmarkTransform(const std::vector<XYZf>& source, const std::vector<XYZf>& target, float& rms);

}  // namespace geo3d

class TCombine3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TCombine3D";
  static constexpr const char* ConfigFrameClass = "TCombine3DConfig";
  // The most model points of one object, and the most search steps of one execution.
  static constexpr int kMaxModelPoints = 64;
  // The bounds of one whole search (all models together): steps of the assignment walk and
  // candidates kept.
  static constexpr uint64_t kMaxSearchSteps = 1000000;
  static constexpr size_t kMaxCandidates = 100000;
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetTool(const TCustomCheckerTool* tool) override;

  TDynBool* Quick = nullptr;
  TDynInt* MinPointCount = nullptr;
  TDynFloat* MaxRMS = nullptr;
  TDynInt* SortType = nullptr;
  TDynBool* InvSort = nullptr;
  TVectorPointItem Database, Positions;

 protected:
  bool Core() override;
};

}  // namespace zyl
