// Wafer thickness: the height profiles of six wafer profile tools (three of the top surface,
// three of the bottom) joined into a top, a bottom and a thickness profile, with the thickness
// statistics minimum, maximum, TTV, mean and standard deviation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

// Three profiles (points of height x at position y) joined, each sorted by increasing y first:
// an overlapping pair is cut halfway through its overlap; positions taken from the first
// profile's first point.
std::vector<XYd> JoinProfiles(std::vector<XYd> p0, std::vector<XYd> p1, std::vector<XYd> p2);

class TWaferThickness : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TWaferThickness";
  static constexpr const char* ConfigFrameClass = "TWaferThicknessConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  TDynString* Profile[6] = {};
  TDynBool* LP = nullptr;
  TDynInt* LPL = nullptr;
  TDynInt* LPC = nullptr;
  TDynBool* Median = nullptr;
  TDynInt* MedianL = nullptr;
  TDynFloat* BaseHeight = nullptr;
  TDynBool* Decimate = nullptr;
  TDynInt* Factor = nullptr;

 private:
  bool Measure();
};

}  // namespace zyl
