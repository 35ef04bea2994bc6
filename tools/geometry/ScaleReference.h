// The incoming frame with its axes scaled.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TScaleReference : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TScaleReference";
  static constexpr const char* ConfigFrameClass = "TScaleReferenceConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  // Computes the own system right after reading.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  // The size of one new unit in incoming units along each axis.
  TDynXYf* ScaleValue = nullptr;

 private:
  void Compute(bool draw);
};

}  // namespace zyl
