// The centre line between two lines of earlier tools, with a reference system along it.
#pragma once

#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TCenterLineFromLines : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TCenterLineFromLines";
  static constexpr const char* ConfigFrameClass = "TCenterLineFromLinesConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TVectorPointItem Line1, Line2;
  // 0 between the line ends, 1 projection of line 1, 2 projection of line 2.
  int EndType = 0;
  TDynFloat* Start = nullptr;
  TDynFloat* LengthValue = nullptr;
  bool Relative = true;
};

}  // namespace zyl
