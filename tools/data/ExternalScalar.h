// A number set from outside the inspection (scripts, the host, the configuration frame);
// its execution only confirms the value.
#pragma once

#include <string>

#include "checker/CustomCheckerTool.h"

namespace zyl {

class TExternalScalar : public TCustomCheckerTool {
 public:
  static constexpr const char* ConfigFrameClass = "TExternalScalarConfig";

  using TCustomCheckerTool::TCustomCheckerTool;
  static constexpr const char* ToolClassName = "TExternalScalar";
  std::string ClassName() const override { return ToolClassName; }

  // Results kept over Reset; the list's reset handler restores the initial value when
  // InitValueOnReset is set.
  void DefineItems() override;
  // With Persistant the stored "Value" is restored, else the initial value is taken.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  // The current value and its valid flag (0, false when unset).
  double Value(bool* valid = nullptr) const;
  void SetValue(double value) { SetFloatValue("Value", value, true); }

  bool InitValueOnReset = false;
  bool Persistant = true;
  double InitialValue = 0;
};

}  // namespace zyl
