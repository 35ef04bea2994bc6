// A line at right angles to a base line of an earlier tool, with a reference system along it.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TNormalLine : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TNormalLine";
  static constexpr const char* ConfigFrameClass = "TNormalLineConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // The external point's tool counts only while "Type" is 3.
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  bool Execute(void* image) override;

  TVectorPointItem BaseLine;
  TDynFloat* Start = nullptr;
  TDynFloat* LengthValue = nullptr;
  bool Relative = true;
  // Where the normal stands: 0 base start, 1 midpoint, 2 end, 3 external point.
  int Type = 0;
  TVectorPointItem ExternalPoint;
};

}  // namespace zyl
