// A polygon given as point-list text (or linked to a value holding one) shifted by a translation.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TMovePolygon : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TMovePolygon";
  static constexpr const char* ConfigFrameClass = "TMovePolygonConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TDynString* Polygon = nullptr;
  TDynXYf* Translation = nullptr;
};

}  // namespace zyl
