// BlobTool: the plain-settings rectangle blob tool (ROI by its top-left corner, thresholds
// that may each follow a result value); it fails when no blob is found.
#pragma once

#include "tools/blob/RectBlobTool.h"

namespace zyl {

class TVectorItem;

class TBlobTool : public TRectBlobTool {
 public:
  static constexpr const char* ToolClassName = "TBlobTool";
  static constexpr const char* ConfigFrameClass = "TBlobToolConfig";

  using TRectBlobTool::TRectBlobTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;

  XYf Corner{50, 50};  // top-left: x row, y column
  float Width = 100;   // along columns
  float Height = 100;  // along rows
  float ThresholdMin = 100, ThresholdMax = 256;
  TVectorItem* MinLink = nullptr;  // not owned
  TVectorItem* MaxLink = nullptr;
  bool ActiveMin = false, ActiveMax = false;
  float RangeMin = 0, RangeMax = 1000;
  int32_t SmoothFactor = 0;
  std::string Morph;
  bool ActiveSobel = false;

  float MinValue() const;
  float MaxValue() const;

 protected:
  TScanSettings ScanSettings() const override;
  std::vector<XYf> RoiPolygon() const override;
  bool ResultFor(int count) const override { return count > 0; }
};

}  // namespace zyl
