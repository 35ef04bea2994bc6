// The logic pack tool: the outcomes of several logic tools packed into one bit mask, with
// the count of those that produced a valid result.
#pragma once

#include <string>
#include <vector>

#include "checker/CustomCheckerTool.h"

namespace zyl {

class TLogicTool;

struct TLogicPackItem {
  TLogicTool* Tool = nullptr;  // not owned
  bool Inverted = false;
};

using TLogicPackItemList = std::vector<TLogicPackItem>;

class TLogicPackTool : public TCustomCheckerTool {
 public:
  static constexpr const char* ConfigFrameClass = "TLogicPackToolConfig";

  using TCustomCheckerTool::TCustomCheckerTool;
  static constexpr const char* ToolClassName = "TLogicPackTool";
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  // Item 0 gives bit 0; item 31 makes the mask negative, later items are shifted out.
  bool Execute(void* image) override;
  // Items on a tool leaving the list are dropped.
  void ForgetTool(const TCustomCheckerTool* tool) override;

  TLogicPackItemList Items;
};

}  // namespace zyl
