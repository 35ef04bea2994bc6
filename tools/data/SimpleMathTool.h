// The simple math tool: "Value" = A op B of two constants or results of earlier tools,
// followed by two optional post-processing steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checker/CustomCheckerTool.h"

namespace zyl {

class TVectorItem;

class TSimpleMathTool : public TCustomCheckerTool {
 public:
  static constexpr const char* ConfigFrameClass = "TSimpleMathToolConfig";

  enum TOperator : int32_t { opAdd, opSub, opMul, opDiv, opPercent, opPower, opMin, opMax };
  enum TStep1 : int32_t { s1None, s1Square, s1Sqrt, s1Log10, s1Log20 };
  enum TStep2 : int32_t { s2None, s2Round, s2Frac, s2Int };

  using TCustomCheckerTool::TCustomCheckerTool;
  static constexpr const char* ToolClassName = "TSimpleMathTool";
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  bool Execute(void* image) override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;

  // Links an operand to a number result by "tool.item" storage name; false (unlinked) when
  // absent or a text.
  bool LinkA(const std::string& fullName);
  bool LinkB(const std::string& fullName);

  // The operator and both steps applied to a and b; false for an arithmetic failure
  // (division by zero, a value outside a function's domain, an overflow).
  bool Compute(double a, double b, double& result) const;

  TVectorItem* ParamA = nullptr;  // linked results, or none for the constants (not owned)
  TVectorItem* ParamB = nullptr;
  double ValueA = 0;
  double ValueB = 0;
  int32_t Operator = opAdd;
  int32_t Step1 = s1None;
  int32_t Step2 = s2None;
  bool AbsOperator = false;
  bool AbsStep1 = false;
  bool AbsStep2 = false;
  bool UseUndef = false;
  double Undef = 0;
};

}  // namespace zyl
