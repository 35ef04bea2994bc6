// The crossings of two circles of earlier tools.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TCircleCircleIntersect : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TCircleCircleIntersect";
  static constexpr const char* ConfigFrameClass = "TCircleCircleIntersectConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TVectorPointItem Circle1, Circle2;

  // The number of crossings (0, 1 or 2) and the points; touching from inside counts 2
  // with both points equal.
  static int Crossings(const Cir2f& a, const Cir2f& b, XYf& p1, XYf& p2);
};

}  // namespace zyl
