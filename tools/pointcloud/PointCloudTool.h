// What the point-cloud tools share on top of the 3D tool pattern: the 3D region of interest
// (a box, a cylinder sector around its x axis or a sphere, placed by a centre and three
// angles in the incoming 3D frame) with its settings, poses, drawing and point collection;
// the binding of the 3D geometry library; checks of the input cloud and of the numbers a loop
// or an allocation depends on.
//
//   class TMyCloudTool : public TPointCloud3DTool {
//     void DefineItems() override {
//       TPointCloud3DTool::DefineItems();        // the library binding, Is3DTool
//       DeclareRoi(Roi);                         // "ROIType" … "MaxContrast"
//       OverlayItems().AddItem("ROI", true, geo3d::kBlue);
//     }
//     bool Core() override {
//       if (!LibraryAvailable()) return false;   // "Plenumo DLL not found or too old"
//       if (!DynParamsValid() || !RoiValid(Roi)) return InvalidInput();
//       TImageAccess in = AccessImage(InputImage());
//       if (!IsPointCloud(in.Matrix())) return false;
//       const TRoiPoses poses = RoiPoses(Roi);
//       DrawRoi(Roi, poses);
//       std::vector<XYZWVf> pts = CollectRoi(in.Matrix(), Roi, poses);  // ROI coordinates
//       Check(Plenumo->FindPrincipalComponents(ArrState, …));           // raises its error
//     }
//   };
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "checker/RoiExtraction.h"
#include "platform/plenumo/PlenumoBinding.h"
#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynBool;
class TDynInt;

// The twelve settings of a 3D region (stored under the keys with a suffix: "" for the tool
// region, "2" for an import region).  Decimation is absent where a tool has none.
struct TRoi3DSettings {
  TDynInt* ROIType = nullptr;  // 0 box, 1 cylinder sector, otherwise sphere
  TDynXYZf* Center = nullptr;
  TDynXYZf* Size = nullptr;
  TDynXYZf* Angle = nullptr;  // degrees about x, y, z
  TDynFloat* Length = nullptr;
  TDynXYf* Radii = nullptr;   // inner, outer
  TDynXYf* Sector = nullptr;  // start, end in degrees
  TDynFloat* Radius = nullptr;
  TDynInt* Decimation = nullptr;
  TDynBool* ActiveContrast = nullptr;
  TDynFloat* MinContrast = nullptr;
  TDynFloat* MaxContrast = nullptr;
  // The kind drawn and collected: 0 box, 1 sector, 2 sphere.
  int Kind() const;
};

// The poses of a region: incoming frame → ROI, cloud (global) → ROI and back.
struct TRoiPoses {
  M43f RefToRoi, GlobalToRoi, RoiToGlobal;
};

class TPointCloud3DTool : public TGeometry3DTool {
 public:
  using TGeometry3DTool::TGeometry3DTool;
  ~TPointCloud3DTool() override;
  // The visual tool's items and a new binding of the 3D geometry library.
  void DefineItems() override;

  std::unique_ptr<TPlenumoCApi> Plenumo;

 protected:
  // The order in which a tool stores its region's settings.
  enum class TRoiOrder { SectorThenRadius, RadiusThenSector };
  void DeclareRoi(TRoi3DSettings& roi, const std::string& suffix = "", TRoiOrder order = TRoiOrder::SectorThenRadius,
                  bool decimation = true, int type = 0);

  // False (with "Plenumo DLL not found or too old" reported as an error) when the library is
  // not bound.
  bool LibraryAvailable();
  // Raises a library's error text (nothing for null).
  static void Check(const char* error);
  // An array of points ("XYZWVf", or "XYZf" unless fiveOnly; a matrix when ordered).
  static bool IsPointCloud(const void* a, bool ordered = false, bool fiveOnly = false);

  // The numbers of a region that a loop or an allocation depends on: a decimation of 1 or
  // more; false with the status text `invalidText` + ": " + what is wrong.
  bool RoiValid(const TRoi3DSettings& roi, const std::string& invalidText = "Invalid input parameter");
  // Status text `invalidText` + ": " + why; false.
  bool InvalidSetting(const std::string& why, const std::string& invalidText = "Invalid input parameter");

  // T(ref→ROI) maps p to (p − Center)·R(−Angle); T(global→ROI) is the inverse incoming 3D
  // reference followed by it.
  TRoiPoses RoiPoses(const TRoi3DSettings& roi);
  // The region as the item (box, sector or sphere) through T(ROI→global).
  void DrawRoi(const TRoi3DSettings& roi, const TRoiPoses& poses, const std::string& item = "ROI");
  // The collection parameters of the region (cloud → ROI pose).
  TRoi3DParams RoiParams(const TRoi3DSettings& roi, const TRoiPoses& poses, bool contrast = true) const;
  // The sampled points of the cloud inside the region, in ROI coordinates with their fourth
  // and fifth values.
  std::vector<XYZWVf> CollectRoi(const void* cloud, const TRoi3DSettings& roi, const TRoiPoses& poses,
                                 bool contrast = true);
  // A one-row "XYZWVf" matrix of the points in the tool's state (the run's scope); null for
  // none.
  void* PointsRow(const std::vector<XYZWVf>& points);
  // Points of ROI coordinates in the scene, through T(ROI→global).
  void SceneRoiPoints(const std::vector<XYZWVf>& points, const TRoiPoses& poses, const std::string& item);
  void SceneRoiPoints(const std::vector<XYZf>& points, const TRoiPoses& poses, const std::string& item);

  // Results from ROI coordinates, published in the result frame.
  void PublishRoiPoint(const std::string& name, XYZf p, const TRoiPoses& poses, bool valid = true);
  void PublishRoiLine(const std::string& name, const Lin3f& l, const TRoiPoses& poses, bool valid = true);
};

namespace pc3d {
// An array as stored in a setting: the XML text of a property-bag document of that name whose
// root holds one binary value "bytes", the array in the array library's packed form; empty
// text for none.
std::string PackedArrayText(ArrState state, void* array, const std::string& docName);
// The array of such a text, owned by the caller (detached from every scope of the state);
// null for an empty or damaged text.
void* UnpackArrayText(ArrState state, const std::string& text, const std::string& docName);
// Euler angles of a rotation in degrees.
XYZf AnglesDeg(const M33f& r, bool zyx);
// The rotation block and translation row as a pose.
M43f PoseOfM44f(const M44f& m);
M44f M44fOfPose(const M43f& p);
}  // namespace pc3d

}  // namespace zyl
