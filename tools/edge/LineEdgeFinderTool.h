// Line edge finder: the first straight edge line of the wanted polarity that the edge tool
// library fits through a comb's edge points; the own system moves to the line's centre.
#pragma once

#include "tools/edge/EdgeLibraryTool.h"

namespace zyl {

class TLineEdgeFinderTool : public TLineFitTool {
 public:
  static constexpr const char* ToolClassName = "TLineEdgeFinderTool";
  static constexpr const char* ConfigFrameClass = "TLineEdgeFinderToolConfig";

  using TLineFitTool::TLineFitTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  bool DarkToLight = true;

 private:
  bool Measure(void* image) override;
};

}  // namespace zyl
