// Blob1: blobs in a rectangular ROI given by a dynamic centre and size, thresholds, area
// range, smoothing and morphology that can each follow a result of an earlier tool.
#pragma once

#include "checker/DynVar.h"
#include "tools/blob/RectBlobTool.h"

namespace zyl {

class TBlob1 : public TRectBlobTool {
 public:
  static constexpr const char* ToolClassName = "TBlob1";
  static constexpr const char* ConfigFrameClass = "TBlob1Config";
  static bool ClassSupportsTemplates() { return true; }

  using TRectBlobTool::TRectBlobTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  TDynXYf* Center = nullptr;
  TDynXYf* Size = nullptr;
  TDynFloat* ThresholdMin = nullptr;
  TDynFloat* ThresholdMax = nullptr;
  TDynBool* MaxInclusive = nullptr;
  TDynBool* ActiveMin = nullptr;
  TDynBool* ActiveMax = nullptr;
  TDynFloat* RangeMin = nullptr;
  TDynFloat* RangeMax = nullptr;
  TDynInt* SmoothFactor = nullptr;
  TDynString* Morph = nullptr;
  TDynBool* ActiveSobel = nullptr;
  TDynBool* FailIfNone = nullptr;

 protected:
  TScanSettings ScanSettings() const override;
  std::vector<XYf> RoiPolygon() const override;
  bool ResultFor(int count) const override { return !(FailIfNone->Value() && count == 0); }
};

}  // namespace zyl
