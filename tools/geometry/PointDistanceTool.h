// Distance and folded angle from one point of an earlier tool to another.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TPointDistanceTool : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TPointDistanceTool";
  static constexpr const char* ConfigFrameClass = "TPointDistanceToolConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TVectorPointItem Point1, Point2;
};

}  // namespace zyl
