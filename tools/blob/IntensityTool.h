// IntensityTool: mean, extremes, clipped shares and 17 percentiles of the grey levels in a
// rectangle given by its corner and extents.
#pragma once

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TIntensityTool : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TIntensityTool";
  static constexpr const char* ConfigFrameClass = "TIntensityToolConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  XYf Corner{50, 50};
  float Width = 100;   // along columns
  float Height = 100;  // along rows
  int32_t ClipMin = 0, ClipMax = 255;

 private:
  bool Measure(void* image, int lo, int hi);
};

}  // namespace zyl
