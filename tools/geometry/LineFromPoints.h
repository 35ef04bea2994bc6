// The line through two points of earlier tools, its length and folded angle, and a reference system laid along it.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TLineFromPoints : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TLineFromPoints";
  static constexpr const char* ConfigFrameClass = "TLineFromPointsConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TVectorPointItem Point1, Point2;
};

}  // namespace zyl
