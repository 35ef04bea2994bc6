// The separator: structures long tool lists; no settings, no results, always valid.
#pragma once

#include <string>

#include "checker/CustomCheckerTool.h"

namespace zyl {

class TSeparator : public TCustomCheckerTool {
 public:
  static constexpr const char* ConfigFrameClass = "TSeparatorConfig";

  using TCustomCheckerTool::TCustomCheckerTool;
  static constexpr const char* ToolClassName = "TSeparator";
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override {}
  bool Execute(void* image) override;
};

}  // namespace zyl
