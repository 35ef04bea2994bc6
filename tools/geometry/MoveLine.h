// A line of an earlier tool shifted by a translation in the incoming system, with a reference system at the moved start.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TMoveLine : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TMoveLine";
  static constexpr const char* ConfigFrameClass = "TMoveLineConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TDynXYf* Translation = nullptr;
  TVectorPointItem Line;
};

}  // namespace zyl
