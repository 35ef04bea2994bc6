// The crossing of two lines of earlier tools and the angles between them.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TPointFromLines : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TPointFromLines";
  static constexpr const char* ConfigFrameClass = "TPointFromLinesConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TVectorPointItem Line1, Line2;
};

}  // namespace zyl
