// The incoming frame changed by the step from one tool's system to another's.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TModifyReference : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TModifyReference";
  static constexpr const char* ConfigFrameClass = "TModifyReferenceConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  // Computes the own system right after reading.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetTool(const TCustomCheckerTool* tool) override;
  bool Execute(void* image) override;

  // Earlier tools of the same list whose own systems are used; none: the identity.
  TCustomCheckerTool* FromTool = nullptr;  // not owned
  TCustomCheckerTool* ToTool = nullptr;    // not owned

 private:
  void Compute();
  TCustomCheckerTool* ToolBefore(const std::string& name);
};

}  // namespace zyl
