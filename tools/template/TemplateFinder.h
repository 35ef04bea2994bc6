// TemplateFinder: finds taught grey-level templates in a rectangular or circular region by
// normalised correlation, with decimation, masks, a sub-image check, window limits, a
// minimum distance and a maximum count; up to 15 matches, the best one the origin of the
// tool's own reference system.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"
#include "tools/template/TemplateDocument.h"
#include "tools/template/TemplateSearch.h"

namespace zyl {

class TVectorItem;
class TVrkXXInifile;

class TTemplateFinder : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TTemplateFinder";
  static constexpr const char* ConfigFrameClass = "TTemplateFinderConfig";
  static constexpr int MaxMatches = 15;
  static bool ClassSupportsTemplates() { return true; }

  TTemplateFinder(TChecker& checker, const std::string& name);
  ~TTemplateFinder() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;
  bool Execute(void* image) override;

  // A linkable number: the linked result's value when linked, else the constant.
  struct TLimit {
    bool Active = false;
    float Value = 0;
    TVectorItem* Link = nullptr;  // not owned
    float Effective() const;
  };

  uint8_t RoiShape = 0;  // 0 rectangle, 1 circle
  float Radius = 50;
  XYf Center{100, 100};
  float Angle = 0;    // degrees
  float Length = 40;  // along x (rows)
  float Width = 40;   // along y (columns)
  bool Decimate = true;
  int32_t DecimateFactor = 4;
  TVectorItem* DecimateFactorLink = nullptr;
  uint8_t DecimateKind = dkSmoothing;
  TLimit MaxCount{false, 15}, MinAccept{false, 150}, MinDist{false, 10};
  bool MinDistPix = false;
  TLimit MinIntens{false, 50}, MaxIntens{false, 150}, MinSTD{false, 10}, MaxSTD{false, 20};

  // The templates and their document.
  TTemplateList Templates;
  std::string VrkXML;
  TVrkXXInifile& Document() { return *document_; }

  // The effective decimation factor (1 when Decimate is off; at least 1).
  int EffectiveDecimateFactor() const;
  // The effective maximum count (linked values rounded down).
  int EffectiveMaxCount() const;
  // Writes the templates into the document and takes its text.
  void WriteTemplates();
  // Rebuilds the templates from the text and prepares them; "Error in configured XML string"
  // for a text that cannot be loaded.
  void ReadTemplates();
  void ClearTemplates();
  void PrepareTemplates();
  // The sub box of a template divided by the factor.
  Box2i DecimatedSubBox(int index) const;
  // The whole search on an 8-bit image; true when a match was reported.
  bool Search(void* image);
  int PreparedFactor() const { return preparedFactor_; }
  // Set by the open configuration frame: "SET;OBJECT=ROI" then pastes the clipboard's region
  // into the frame instead.
  std::function<void()> OnPasteRoi;

 private:
  TVectorItem* FindLink(const std::string& name);
  std::unique_ptr<TVrkXXInifile> document_;
  int preparedFactor_ = 0;
};

}  // namespace zyl
