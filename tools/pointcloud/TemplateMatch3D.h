// A taught 3D point set, the template, found in the points of a point cloud inside a 3D
// region: a grid search over translations and rotations, then a refinement by iterative
// closest points, by the 3D geometry library.  The tool publishes the found translation and
// rotation and the match quality, and places its 3D reference on the template's principal
// axes where it was found.  The template comes from ".xyz" or ".arr" files or from the
// points of an import region.
#pragma once

#include "tools/pointcloud/PointCloudTool.h"

namespace zyl {

class TDynString;

class TTemplateMatch3D : public TPointCloud3DTool {
 public:
  static constexpr const char* ToolClassName = "TTemplateMatch3D";
  static constexpr const char* ConfigFrameClass = "TTemplateMatch3DConfig";
  using TPointCloud3DTool::TPointCloud3DTool;
  ~TTemplateMatch3D() override;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  // The visual tool's keys, the settings, then "TemplatePoints" and "TemplateRef".
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  TRoi3DSettings Roi, ImportRoi;
  TDynBool* TMActive = nullptr;
  TDynBool* Active[6] = {};  // X, Y, Z, A (about x), B (about y), G (about z)
  TDynFloat* Start[6] = {};
  TDynFloat* End[6] = {};
  TDynFloat* Step[6] = {};
  TDynInt* NoPoints = nullptr;
  TDynBool* ICPActive = nullptr;
  TDynInt* MaxIterations = nullptr;
  TDynInt* MaxLandmarks = nullptr;
  TDynFloat* MaxMeanDist = nullptr;
  TDynBool* ActiveMaxTMDist = nullptr;
  TDynBool* ActiveMaxICPErr = nullptr;
  TDynFloat* MaxTMDist = nullptr;
  TDynFloat* MaxICPErr = nullptr;
  TDynString* ViewConfigXML = nullptr;
  TDynString* ImportFileName = nullptr;

  // The template: a one-row "XYZWVf" matrix in template coordinates, owned (none when
  // empty); SetTemplate takes a copy.
  const void* Template() const { return template_; }
  void SetTemplate(const void* points);
  // Template points x map to (x − c)·E in their principal axes.
  M44f TemplateRef;
  // Set by the frame around one run that takes the import region's points as ImportPoints.
  bool ImportMode = false;
  const void* ImportPoints() const { return importPoints_; }

  // The grid's positions per axis: Round((end − start)/step) + 1 for an active axis, 1 for
  // an inactive one; 0 when the range and step give none.
  int GridCount(int axis) const;
  // The largest refinement settings a run takes.
  static constexpr int kMaxIterations = 100000;
  static constexpr int kMaxLandmarks = 10000000;

 protected:
  bool Core() override;

 private:
  void* template_ = nullptr;
  void* importPoints_ = nullptr;
};

namespace pc3d {
// Template files.  ".xyz": one point per non-empty line, x y z separated by white space ("."
// decimal point), the rest of the line skipped; written with 6 decimals right-aligned in 8
// characters.  ".arr": an "XYZWVf" or "XYZf" matrix or vector.  Readers answer a one-row
// "XYZWVf" matrix owned by the caller (fourth and fifth values 0 where the file has none),
// null when the file gives no template.
void* ReadXyzTemplate(ArrState state, const std::string& path);
// A one-row "XYZWVf" copy of an "XYZWVf" or "XYZf" matrix or vector, owned by the caller;
// null for no points.
void* TemplateRowCopy(ArrState state, const void* points);
void* ReadArrTemplate(ArrState state, const std::string& path);
bool WriteXyzTemplate(const void* points, const std::string& path, std::string* why = nullptr);
bool WriteArrTemplate(ArrState state, void* points, const std::string& path, std::string* why = nullptr);
}  // namespace pc3d

}  // namespace zyl
