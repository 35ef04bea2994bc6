// The foot of the perpendicular from a point onto a line, both of earlier tools.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TNearestPointOnLine : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TNearestPointOnLine";
  static constexpr const char* ConfigFrameClass = "TNearestPointOnLineConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TVectorPointItem Point, Line;
};

}  // namespace zyl
