// Width gauger: a comb across a base line (a line result of an earlier tool, or a defined line)
// with one edge searched on each side per trace line; the distances per side, the widths, their
// statistics, the narrowest and widest places and mean and median lines, and an acceptance by
// minimum counts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "tools/edge/EdgeUnit.h"
#include "tools/edge/RefTool.h"

namespace zyl {

class TWidthGauger : public TRefTool {
 public:
  static constexpr const char* ToolClassName = "TWidthGauger";
  static constexpr const char* ConfigFrameClass = "TWidthGaugerConfig";

  using TRefTool::TRefTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  bool Execute(void* image) override;

  TDynInt* BaseType = nullptr;
  TDynFloat* BaseDAngle = nullptr;
  TDynFloat* BaseX = nullptr;
  TDynFloat* BaseY = nullptr;
  TDynFloat* BaseLength = nullptr;
  TDynFloat* BaseAngle = nullptr;
  TDynInt* TraceLineCount = nullptr;
  TDynFloat* PosTraceStart = nullptr;
  TDynFloat* PosTraceStop = nullptr;
  TDynFloat* NegTraceStart = nullptr;
  TDynFloat* NegTraceStop = nullptr;
  TDynFloat* TraceStep = nullptr;
  TDynInt* TraceWidth = nullptr;
  TDynInt* SmoothBase = nullptr;
  TDynInt* SmoothCount = nullptr;
  TDynInt* Differentiation = nullptr;
  TDynInt* EdgeMode = nullptr;
  TDynInt* Polarity = nullptr;
  TDynInt* EdgeSelect = nullptr;
  TDynFloat* Threshold = nullptr;
  TDynBool* ActivePosMin = nullptr;
  TDynInt* PosMin = nullptr;
  TDynBool* ActiveNegMin = nullptr;
  TDynInt* NegMin = nullptr;
  TDynBool* ActiveWidthMin = nullptr;
  TDynInt* WidthMin = nullptr;
  TDynString* Selection = nullptr;
  TDynInt* SampleMode = nullptr;
  TDynInt* SideSelect = nullptr;
  // The external base line (BaseType 0): "LineTool", "Parameter".
  TVectorPointItem Line;

  edge::IProfileChart* ProfileChart = nullptr;
  std::function<void()> OnPasteRoi;

 private:
  bool Gauge(void* image);

  // The samples, filtered profile and edges of one trace, kept for the next trace and run.
  struct TTraceBuffers {
    std::vector<float> Samples, Profile;
    std::vector<XYf> Found;
  } buffers_;
};

}  // namespace zyl
