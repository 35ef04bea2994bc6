// PolyLineEdgeFaults: the simpler polyline fault tool.  The edge along polygon paths traced
// across each path; missing edge points and gaps reported, and faults where the edge lies at
// least the minimum depth off the path, with depth, width, area, direction and centre; no
// filters, classifier, connected faults or child reference.
#pragma once

#include <string>

#include "tools/polygon/PolygonToolBase.h"

namespace zyl {

class TPolyLineEdgeFaults : public TPolygonToolBase {
 public:
  static constexpr const char* ToolClassName = "TPolyLineEdgeFaults";
  static constexpr const char* ConfigFrameClass = "TPolyLineEdgeFaultsConfig";
  static bool ClassSupportsTemplates() { return true; }
  static constexpr int kMaxIndexed = 6;

  TPolyLineEdgeFaults(TChecker& checker, const std::string& name);
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // Offsets 0, 0 (the frame hides them then).
  bool OffsetIsZero = true;

 private:
  bool FindFaults(void* image);
};

}  // namespace zyl
