// Where a second 3D reference ("To reference") lies and how it is turned, seen from the
// tool's own Reference ("From reference").
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TReferenceDiff3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TReferenceDiff3D";
  static constexpr const char* ConfigFrameClass = "TReferenceDiff3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  // The dynamic parameters, then "ToReference".
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  TCustomCheckerTool* ToReference = nullptr;

 protected:
  bool Core() override;
};

}  // namespace zyl
