// Length and angle of a line of an earlier tool.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

// Measures a line of another tool: the config methods load and store the reference, and each run
// resolves it and publishes its length and angle as float results.
class TPolarLine : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TPolarLine";
  static constexpr const char* ConfigFrameClass = "TPolarLineConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TVectorPointItem Line;
};

}  // namespace zyl
