// Intensity: grey-level statistics of a rectangle (dynamic centre and size, optional
// decimation): mean, deviation, extremes, clipped shares, in-range statistics, histograms,
// the optimum threshold and 17 percentiles.
#pragma once

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

class TIntensity : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TIntensity";
  static constexpr const char* ConfigFrameClass = "TIntensityConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  TDynFloat* X = nullptr;
  TDynFloat* Y = nullptr;
  TDynFloat* DX = nullptr;
  TDynFloat* DY = nullptr;
  TDynInt* ClipMin = nullptr;
  TDynInt* ClipMax = nullptr;
  TDynBool* ClipHist = nullptr;
  TDynBool* ActiveDecimation = nullptr;
  TDynInt* Decimation = nullptr;

 private:
  bool Measure(void* image);
};

}  // namespace zyl
