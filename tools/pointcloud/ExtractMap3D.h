// Height maps and mapping back to 3D.  TExtractMap3D cuts an oriented box out of a point
// cloud, renders its points along a view line into an 8-bit height map (the nearest surface
// brightest, or darkest), stores it as a named image, publishes the map's metric 2D system,
// and answers "MAPTO3D" requests that turn a map point with its grey value back into a 3D
// point.  TMapTo3D is the client: it samples the map under a point, a line or a polygon
// found there by an earlier tool and publishes the 3D results.
#pragma once

#include "tools/pointcloud/PointCloudTool.h"

namespace zyl {

class TDynString;
struct TDynXYi;

class TExtractMap3D : public TPointCloud3DTool {
 public:
  static constexpr const char* ToolClassName = "TExtractMap3D";
  static constexpr const char* ConfigFrameClass = "TExtractMap3DConfig";
  using TPointCloud3DTool::TPointCloud3DTool;
  std::string ClassName() const override { return ToolClassName; }
  bool IsMap3DTool() const override { return true; }
  void DefineItems() override;
  // Older documents hold "FilterSize" as one number (with its link "FilterSizeVI").
  void ReadConfig(IXInifile& store, const std::string& section) override;
  // "MAPTO3D;Value=(x;y;v)": the 3D point of the map point (x, y) of the own 2D system with
  // grey value v, answered as "(X;Y;Z)" (6 significant digits).
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  TDynInt* ViewLineType = nullptr;  // 0 a line result, 1 explicit, 2 an axis
  TDynInt* LineEnd = nullptr;
  TDynInt* LineDirection = nullptr;
  TDynXYZf* Start = nullptr;
  TDynXYZf* Dir = nullptr;
  TDynInt* ParallelAxis = nullptr;
  TDynInt* ViewDirection = nullptr;
  TDynXYZf* Center = nullptr;
  TDynXYZf* Size = nullptr;
  TDynInt* Decimation = nullptr;
  TDynBool* ActiveContrast = nullptr;
  TDynXYf* Contrast = nullptr;
  TDynString* Destination = nullptr;
  TDynXYi* OutSize = nullptr;  // rows, columns
  TDynBool* DynamicFilter = nullptr;
  TDynBool* SeparateFilter = nullptr;
  TDynXYi* FilterSize = nullptr;
  TDynInt* AcceptType = nullptr;
  TDynInt* MinAcceptPercent = nullptr;
  TDynInt* MinAcceptCount = nullptr;
  TDynInt* OutputValues = nullptr;
  TVectorPointItem Line;  // "Tool1" / "Result1"

  // The geometry of the last map.
  bool InvertValues = false;
  bool Mirrored = false;  // looked towards +z: rows run bottom to top
  int MapRows = 0;        // rows of the last map
  M44f MapTransform{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};  // box → (row, column, value)
  M43f MapPose = IdentityPoseM43f;                                     // box → cloud

  // The largest map side and filter half size a run takes.
  static constexpr int kMaxOutSize = 16384;
  static constexpr int kMaxFilter = 1000;

 protected:
  bool Core() override;
};

class TMapTo3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TMapTo3D";
  static constexpr const char* ConfigFrameClass = "TMapTo3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  // Visual keys, the settings, "MapTool", then the point, line and polygon references.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetTool(const TCustomCheckerTool* tool) override;

  TDynInt* Type = nullptr;  // 0 point, 1 line, 2 polygon
  TCustomCheckerTool* MapTool = nullptr;
  TVectorPointItem PointRef, LineRef, PolygonRef;

 protected:
  bool Core() override;

 private:
  // The map's answer for a pixel of the map image: false when the map tool declines.
  bool Exchange(const void* map, XYf pixel, XYZf& out);
};

namespace pc3d {
// The inverse of an affine M44f (row form, last column (0, 0, 0, 1)).
M44f InvertAffineM44f(const M44f& m);
// Bilinear grey value of an 8-bit matrix at (row, column) inside it; 0 outside.
float BilinearGrey(const void* image, float row, float col);
}  // namespace pc3d

}  // namespace zyl
