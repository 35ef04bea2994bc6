// Blob3: blobs in a polygon-list ROI or the whole image, optionally decimated, on the
// gradient, without the blobs that touch the ROI border; hole filters, ten feature limits,
// five sort orders and results for 32 blobs (indexed from 1), measured in result coordinates.
#pragma once

#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "checker/PolygonList.h"
#include "checker/VisualCheckerTool.h"
#include "tools/blob/Blob2.h"

namespace zyl {

class TVectorItem;

class TBlob3 : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TBlob3";
  static constexpr const char* ConfigFrameClass = "TBlob3Config";
  static bool ClassSupportsTemplates() { return true; }
  static constexpr int kIndexedBlobs = 32;

  using TLimit = TBlob2::TLimit;
  enum TLimitGroup { lgContourArea, lgBlobArea, lgHoleCount, lgHoleArea, lgIntensity, lgCircularity,
                     lgAxisRatio, lgAngle, lgBoxLength, lgBoxWidth, lgCount };
  static const char* LimitGroupKey(int group);

  TBlob3(TChecker& checker, const std::string& name);
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;

  bool LoadPolygonFile(const std::string& fileName);
  bool SavePolygonFile(const std::string& fileName);

  bool WholePicture = false;
  TXPolygonList Polygons;
  std::string PathFile;
  bool ReadFileAtStartup = false;
  float ThresholdMin = 100, ThresholdMax = 255;
  bool InvertThreshold = false;
  bool MaxInclusive = true;
  TVectorItem* MinLink = nullptr;  // not owned
  TVectorItem* MaxLink = nullptr;
  TLimit Limits[lgCount];
  bool ActiveBorderBlobs = false;
  int32_t SmoothFactor = 0;
  std::string Morph;
  bool ActiveSobel = false;
  bool RotateChildRef = false;
  uint8_t SortOrder = 0;  // 0 contour area, 1 by X, 2 by Y, 3 grid X then Y, 4 grid Y then X
  bool AscendingContourArea = false, AscendingX = true, AscendingY = true;
  float DistThreshold = 10;
  bool ActiveSmallHoleFilter = false;
  float SmallHoleFilterArea = 10;
  bool ActiveLargeHoleFilter = false;
  float LargeHoleFilterArea = 1000;
  float DlgNumbers[6] = {100, 100, 100, 100, 0, 50};
  std::string GridString = "[(2;2)(0;0)(100;100)(-10;-10)]";
  bool FailIfNone = false;
  TDynBool* ActiveDecimation = nullptr;
  TDynInt* Decimation = nullptr;

 private:
  bool Pass(void* image);
};

// The order of points by their first coordinate, and within each group of consecutive points
// whose first coordinate lies less than `tolerance` from the group's first one, by the second.
std::vector<int> SortPointIndicesXY(const std::vector<XYf>& points, float tolerance);

}  // namespace zyl
