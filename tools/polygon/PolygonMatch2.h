// PolygonMatch2: one or more polygon models found by the edges across their outlines, first
// by a pre-search that places the model at a grid of scales, rotations and positions and
// counts the trace lines showing an edge, then by an iterative fit of 3, 4, 6 or 8
// parameters from the best candidate, with acceptance limits.  An accepted match moves the
// tool's own reference system onto the object.
#pragma once

#include <string>

#include "tools/polygon/PolygonToolBase.h"

namespace zyl {

class TPolygonMatch2 : public TPolygonToolBase {
 public:
  static constexpr const char* ToolClassName = "TPolygonMatch2";
  static constexpr const char* ConfigFrameClass = "TPolygonMatch2Config";
  static bool ClassSupportsTemplates() { return true; }
  // Beyond these the search would only run without end.
  static constexpr int kMaxCandidates = 100000;
  static constexpr int kMaxTraceLines = 100000;

  using TPolygonToolBase::TPolygonToolBase;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The whole run: trace lines, pre-search and fit (PolygonMatch2Search.cpp and
  // PolygonMatch2Fit.cpp); the tool's execution result.
  bool RunMatch(void* image);
  // Polygon `index` as a vector kept in the current scope; none with the status text
  // "Path/polygon description error" when it has fewer points than the tool's
  // "ClosedPolygons" asks (2 open, 3 closed), none without text beyond the list.
  void* GetModelPolygon(int index);
};

}  // namespace zyl
