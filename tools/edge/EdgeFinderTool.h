// Edge finder: every edge along a comb of trace lines across a base line, with the dark and
// light bands between them, measured by the edge tool library; the own system moves to the
// first edge.
#pragma once

#include "tools/edge/EdgeLibraryTool.h"

namespace zyl {

class TEdgeFinderTool : public TBaseLineTool {
 public:
  static constexpr const char* ToolClassName = "TEdgeFinderTool";
  static constexpr const char* ConfigFrameClass = "TEdgeFinderToolConfig";
  static constexpr int MaxEdges = 20;
  static constexpr int MaxBands = 10;

  using TBaseLineTool::TBaseLineTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  float Separation = 10;
  float Coverage = 0.8f;

  // The library function measuring (a test may put a stand-in here).
  void* (*EdgeFinder)(kravik::ArrState state, const void* params) = nullptr;

 private:
  bool Measure(void* image) override;
  // One kind of band ("lowBands" into "Dark…", "highBands" into "Light…"); the centres on the
  // middle normal when there is one.
  void ReadBands(const void* tree, const Lin2f* normal, const char* child, const char* kind);
};

}  // namespace zyl
