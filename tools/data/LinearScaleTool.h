// The linear scale tool: "Value" = Coefficient * X + Offset, X a number result of the
// tool's Reference tool.
#pragma once

#include <string>
#include <vector>

#include "checker/CustomCheckerTool.h"

namespace zyl {

class TVectorItem;

class TLinearScaleTool : public TCustomCheckerTool {
 public:
  static constexpr const char* ConfigFrameClass = "TLinearScaleToolConfig";

  using TCustomCheckerTool::TCustomCheckerTool;
  static constexpr const char* ToolClassName = "TLinearScaleTool";
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  // The Reference is read by the tool list before; "Parameter" names a result in it.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // Valid exactly when an input is set.
  bool Execute(void* image) override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;

  // The input by storage name in the Reference tool's results; false (unset) when absent.
  bool SetInput(const std::string& name);

  TVectorItem* Input = nullptr;  // not owned
  TDynFloat* Coefficient = nullptr;
  TDynFloat* Offset = nullptr;
};

}  // namespace zyl
