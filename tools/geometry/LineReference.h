// A reference system laid along a line of an earlier tool, with the line as result.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TLineReference : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TLineReference";
  static constexpr const char* ConfigFrameClass = "TLineReferenceConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TVectorPointItem Line;
};

}  // namespace zyl
