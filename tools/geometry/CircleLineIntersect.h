// The crossings of a circle and a line of earlier tools.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

// Keeps a circle and a line reference to earlier tools and, on each run, publishes their crossings
// as results.
class TCircleLineIntersect : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TCircleLineIntersect";
  static constexpr const char* ConfigFrameClass = "TCircleLineIntersectConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  // DefineItems registers the addresses of both members for tracking, so the base class can reset
  // them when a referenced result goes away.
  TVectorPointItem Circle, Line;
};

}  // namespace zyl
