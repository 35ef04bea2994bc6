// DovrelTemplateFinder: the reduced first-generation finder that reports the single best
// match; templates without name or sub-image, no minimum distance and no maximum count.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"
#include "tools/template/TemplateFinder.h"

namespace zyl {

class TDovrelTemplateFinder : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TDovrelTemplateFinder";
  static constexpr const char* ConfigFrameClass = "TDovrelTemplateFinderConfig";
  static constexpr int MaxCandidates = 15;
  using TLimit = TTemplateFinder::TLimit;

  TDovrelTemplateFinder(TChecker& checker, const std::string& name);
  ~TDovrelTemplateFinder() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;
  bool Execute(void* image) override;

  uint8_t RoiShape = 0;
  float Radius = 50;
  XYf Center{100, 100};
  float Angle = 0;
  float Length = 40;
  float Width = 40;
  bool Decimate = true;
  int32_t DecimateFactor = 4;
  TVectorItem* DecimateFactorLink = nullptr;
  uint8_t DecimateKind = dkSmoothing;
  TLimit MinAccept{false, 150}, MinIntens{false, 50}, MaxIntens{false, 150}, MinSTD{false, 10}, MaxSTD{false, 20};

  TTemplateList Templates;  // names and sub-images unused
  std::string VrkXML;
  TXVrk2& Document() { return *document_; }

  int EffectiveDecimateFactor() const;
  void WriteTemplates();
  void ReadTemplates();
  void ClearTemplates() { Templates.clear(); }
  void PrepareTemplates();
  bool Search(void* image);
  int PreparedFactor() const { return preparedFactor_; }
  // Set by the open configuration frame: "SET;OBJECT=ROI" then pastes the clipboard's region
  // into the frame instead.
  std::function<void()> OnPasteRoi;

 private:
  TVectorItem* FindLink(const std::string& name);
  std::unique_ptr<TXVrk2> document_;
  int preparedFactor_ = 0;
};

}  // namespace zyl
