// Line edge caliper: the two opposite edge lines on either side of a base line, their width,
// parallelity, middle line and centre, measured by the edge tool library; the own system moves
// to the centre.
#pragma once

#include "tools/edge/EdgeLibraryTool.h"

namespace zyl {

class TLineEdgeCaliperTool : public TLineFitTool {
 public:
  static constexpr const char* ToolClassName = "TLineEdgeCaliperTool";
  static constexpr const char* ConfigFrameClass = "TLineEdgeCaliperToolConfig";

  using TLineFitTool::TLineFitTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  // 0 all transitions, 1 light to dark, 2 dark to light (stored as TraceLine/Polarity).
  int Polarity = 0;

 private:
  bool Measure(void* image) override;
};

}  // namespace zyl
