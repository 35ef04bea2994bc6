// A point at a relative or absolute position along a line of an earlier tool.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TPointOnLine : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TPointOnLine";
  static constexpr const char* ConfigFrameClass = "TPointOnLineConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TVectorPointItem Line;
  TDynFloat* Position = nullptr;
  // 1: Position is a distance along the line; anything else: relative (0 start, 1 end).
  TDynInt* Unit = nullptr;
};

}  // namespace zyl
