// Blob3: blobs in a polygon-list ROI or the whole image, optionally decimated, on the
// gradient, without the blobs that touch the ROI border; hole filters, ten feature limits,
// five sort orders and results for 32 blobs (indexed from 1), measured in result coordinates.
#pragma once

#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "tools/blob/PolygonBlobTool.h"

namespace zyl {

class TBlob3 : public TPolygonBlobTool {
 public:
  static constexpr const char* ToolClassName = "TBlob3";
  static constexpr const char* ConfigFrameClass = "TBlob3Config";
  static bool ClassSupportsTemplates() { return true; }
  static constexpr int kIndexedBlobs = 32;

  TBlob3(TChecker& checker, const std::string& name);
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  // On the frame's "Polygons" sheet, any "SET" with OBJECT=ROI goes to its editor.
  bool FramePastesRoi(const TZylCmd& cmd) const override;

  bool WholePicture = false;
  bool ActiveBorderBlobs = false;
  uint8_t SortOrder = 0;  // 0 contour area, 1 by X, 2 by Y, 3 grid X then Y, 4 grid Y then X
  bool AscendingContourArea = false, AscendingX = true, AscendingY = true;
  float DistThreshold = 10;
  bool ActiveSmallHoleFilter = false;
  float SmallHoleFilterArea = 10;
  bool ActiveLargeHoleFilter = false;
  float LargeHoleFilterArea = 1000;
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
