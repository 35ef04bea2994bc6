// A reference system from two items of earlier tools, each a point or a line, optionally turned.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TPointLineReference : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TPointLineReference";
  static constexpr const char* ConfigFrameClass = "TPointLineReferenceConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  bool Line1IsLine = true;
  bool Line2IsLine = true;
  TVectorPointItem Item1, Item2;
  bool Rotate = false;
  // The extra angle in degrees; linked under "ThresholdVID".
  TDynFloat* Angle = nullptr;
  bool RotateResult = true;
};

}  // namespace zyl
