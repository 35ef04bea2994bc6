// Line finder 2: every straight edge line inside a rotated rectangle, found along one comb of
// parallel trace lines or two perpendicular ones, by peaks, threshold crossings or correlation
// with a model edge curve; merged, filtered, classified by a taught feature classifier, ranked
// and published, with a reference system at the best line.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "checker/FeatureList.h"
#include "tools/edge/BoxLineTool.h"

namespace zyl {

class TLineFinder2 : public TBoxLineTool {
 public:
  static constexpr const char* ToolClassName = "TLineFinder2";
  static constexpr const char* ConfigFrameClass = "TLineFinder2Config";
  static constexpr int MaxIndexed = 15;
  static constexpr int FeatureCount = 10;
  using TFeatures = std::array<float, FeatureCount>;

  TLineFinder2(TChecker& checker, const std::string& name);
  ~TLineFinder2() override;
  std::string ClassName() const override { return ToolClassName; }
  static bool ClassSupportsTemplates() { return true; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  // Line number `number` (from 1) drawn wide, the others thin.
  void HighlightLine(int number);
  // The feature vector the last run classified line `number` (from 1) with, in the incoming
  // system the classifier works in; false when there is no such line.
  bool LineFeatures(int number, TFeatures& out) const;
  // Teaches the classifier: line `number`'s features become a new reference of the class.
  bool AddReferenceFromLine(const std::string& className, int number);
  // Ranked lines of the last run (for teaching; at most the published ones).
  int LastLineCount() const { return static_cast<int>(lastFeatures_.size()); }

  TFeatureList& Features() { return *features_; }

  // ---- its own settings (dynamic parameters; the shared ones are the base's) ----
  TDynBool* DualComb = nullptr;
  TDynInt* SortBy = nullptr;
  TDynBool* InvSort = nullptr;
  TDynBool* ShowPerpTrace = nullptr;
  TDynBool* MaxCountActive = nullptr;
  TDynInt* MaxCount = nullptr;
  TDynBool* ActiveAdditional = nullptr;
  TDynBool* ActiveLimitAdditional = nullptr;
  TDynInt* LimitAdditional = nullptr;
  TDynBool* ShowIndex = nullptr;
  TDynBool* ShowName = nullptr;
  TDynBool* ShowDistance = nullptr;
  TDynBool* ShowSeparation = nullptr;
  TDynBool* Val0Active = nullptr;
  TDynFloat* Val0Min = nullptr;
  TDynFloat* Val0Max = nullptr;

  // Not stored: the classification keeps the lines the classifier rejects instead.
  bool ShowUnclassified = false;

 private:
  struct TCandidate;
  edge::TEdgeOutcome FindLines(void* image) override;

  std::unique_ptr<TFeatureList> features_;
  std::vector<TFeatures> lastFeatures_;
};

}  // namespace zyl
