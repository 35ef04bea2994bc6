// PolyLineEdgeFaults2: the edge along polygon paths traced across each path; missing edge
// points, gaps and faults (places where the edge lies too far from the path) reported, every
// fault measured and classified by a taught feature classifier, counts, per-fault values,
// point texts and overlays published.
#pragma once

#include <memory>
#include <string>

#include "checker/FeatureList.h"
#include "tools/polygon/PolygonToolBase.h"

namespace zyl {

class TPolyLineEdgeFaults2 : public TPolygonToolBase {
 public:
  static constexpr const char* ToolClassName = "TPolyLineEdgeFaults2";
  static constexpr const char* ConfigFrameClass = "TPolyLineEdgeFaults2Config";
  static bool ClassSupportsTemplates() { return true; }
  static constexpr int kMaxIndexed = 32;
  static constexpr int kFeatureCount = 7;

  TPolyLineEdgeFaults2(TChecker& checker, const std::string& name);
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  TFeatureList& Features() { return *features_; }
  // Offsets 0, 0 and not linked (the frame hides them then).
  bool OffsetIsZero = true;
  // While set, the faults the classifier rejects are reported instead of those it accepts.
  bool InvertAcceptance = false;
  // Pen width 5 for fault polygon `number` (1-based, as published), 1 for the others.
  void HighlightFault(int number);

 private:
  bool FindFaults(void* image);
  std::unique_ptr<TFeatureList> features_;
};

}  // namespace zyl
