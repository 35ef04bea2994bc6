// PolygonMatch3: the polygon models of the tool's list fitted to the image's edges with the
// polygon edge-match engine, optionally at every candidate of a grid of scales (one factor or
// one for each axis), rotations and positions, the best accepted candidate kept; an accepted
// match moves the tool's own reference system onto the object.
#pragma once

#include <string>

#include "tools/polygon/PolygonToolBase.h"

namespace zyl {

class TPolygonMatch3 : public TPolygonToolBase {
 public:
  static constexpr const char* ToolClassName = "TPolygonMatch3";
  static constexpr const char* ConfigFrameClass = "TPolygonMatch3Config";
  static bool ClassSupportsTemplates() { return true; }
  // Beyond this the search would only run without end.
  static constexpr int kMaxCandidates = 100000;

  using TPolygonToolBase::TPolygonToolBase;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The search and the fit of one run (PolygonMatch3Search.cpp); the execution result.
  // Raises (std::runtime_error) for search settings that describe no search.
  bool SearchAndFit(void* image);
  // The centre the last run scaled and turned its candidates about (incoming coordinates).
  XYf SearchCenter{0, 0};
};

}  // namespace zyl
