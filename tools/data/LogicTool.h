// The logic tool: conditions on results of earlier tools joined by AND or OR into one
// logic result "Value".
#pragma once

#include <string>
#include <vector>

#include "checker/CustomCheckerTool.h"

namespace zyl {

class TVectorItem;

// One condition: a measured result tested for non-zero (logic results) or against a minimum
// and a maximum, each a constant or a linked result.
struct TLogicItem {
  TVectorItem* Parameter = nullptr;  // the measured value (not owned)
  bool UseMinValue = false;
  bool UseMaxValue = false;
  double MinValue = 0;
  double MaxValue = 0;
  TVectorItem* MinParam = nullptr;  // links replacing the constants, or none
  TVectorItem* MaxParam = nullptr;
  bool Inverted = false;
  bool TrueOnUndef = false;

  // True when the measured value is a logic result.
  bool IsLogic() const;
  // Both limits inclusive; a NaN fails the minimum and passes the maximum.
  bool InRange(double x) const;
  bool Evaluate() const;
};

using TLogicItemList = std::vector<TLogicItem>;

class TLogicTool : public TCustomCheckerTool {
 public:
  static constexpr const char* ConfigFrameClass = "TLogicToolConfig";

  using TCustomCheckerTool::TCustomCheckerTool;
  static constexpr const char* ToolClassName = "TLogicTool";
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  bool Execute(void* image) override;
  bool HasManualOverride() const override { return Manual; }
  // Conditions on items going away are dropped; limit links fall back to their constants.
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;

  // The outcome of the conditions, settings applied (what Execute stores in "Value").
  bool Outcome() const;

  bool AndOperator = true;
  bool Inverted = false;
  bool Manual = false;
  bool ManualTrue = true;
  TLogicItemList Items;
};

}  // namespace zyl
