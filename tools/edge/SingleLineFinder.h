// Single line finder: the one best straight edge line inside a rotated rectangle, found along a
// comb of parallel trace lines by peaks, threshold crossings or correlation with a model edge
// curve, optionally in a second pass turned to the first pass's line; it also publishes the
// fitted points and their distances from the line, and a reference system at the line.
#pragma once

#include <string>

#include "tools/edge/BoxLineTool.h"

namespace zyl {

class TSingleLineFinder : public TBoxLineTool {
 public:
  static constexpr const char* ToolClassName = "TSingleLineFinder";
  static constexpr const char* ConfigFrameClass = "TSingleLineFinderConfig";

  using TBoxLineTool::TBoxLineTool;
  std::string ClassName() const override { return ToolClassName; }
  static bool ClassSupportsTemplates() { return true; }

  void DefineItems() override;
  // "LOCALS", then the base's commands.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  // its own settings (dynamic parameters; the shared ones are the base's)
  TDynBool* TwoPass = nullptr;
  TDynInt* SelectBy = nullptr;
  TDynBool* InvSelect = nullptr;
  TDynBool* ShowSecond = nullptr;
  TDynBool* CreatePlgStr = nullptr;
  TDynBool* CreateFitStr = nullptr;
  TDynBool* InterpolateStr = nullptr;

 private:
  edge::TEdgeOutcome FindLines(void* image) override;
  bool SetLocals(const std::string& xml);
  std::string GetLocals();
};

}  // namespace zyl
