// ExternalReference: a projective reference system fitted to up to six pairs of local and
// external points; each coordinate may follow a result of an earlier tool.
#pragma once

#include <array>
#include <string>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TExternalReference : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TExternalReference";
  static constexpr const char* ConfigFrameClass = "TExternalReferenceConfig";
  static constexpr int PairCount = 6;

  struct TPointPair {
    bool Active = false;
    XYf Local{0, 0};
    XYf External{0, 0};
    // Links of local x, local y, external x, external y (none: the coordinate is a constant).
    std::array<TVectorItem*, 4> Links{nullptr, nullptr, nullptr, nullptr};
    bool ImportActive = false;
    TVectorPointItem Import;
  };

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;
  void ForgetTool(const TCustomCheckerTool* tool) override;
  bool Execute(void* image) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  // Fits the mapping and sets the own reference system and the results; true when a fit
  // was made.
  bool Compute();
  // Local := the import point, for every pair whose import is active and whose local
  // coordinates are not linked.
  void ImportPoints();

  std::array<TPointPair, PairCount> Pairs;
  // The pair with the largest deviation when more than four pairs were fitted, else -1.
  int WorstPair = -1;
  // Set by an open frame: commands that the frame answers.
  std::function<bool(const XYfArr& points)> OnSetupRoi;
  std::function<void()> OnImport;
};

}  // namespace zyl
