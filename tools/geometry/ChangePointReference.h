// A reference system with its origin on a point of an earlier tool.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TChangePointReference : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TChangePointReference";
  static constexpr const char* ConfigFrameClass = "TChangePointReferenceConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TVectorPointItem Point;
};

}  // namespace zyl
