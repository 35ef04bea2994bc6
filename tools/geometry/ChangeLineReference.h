// A reference system laid along a line of an earlier tool (a zero direction taken as the row axis).
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TChangeLineReference : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TChangeLineReference";
  static constexpr const char* ConfigFrameClass = "TChangeLineReferenceConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TVectorPointItem Line;
};

}  // namespace zyl
