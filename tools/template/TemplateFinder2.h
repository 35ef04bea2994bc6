// TemplateFinder2: finds taught grey templates in a rectangular search area under angle and
// size steps; the search area is cut out or resampled into a ROI image, searched on a
// decimated copy and refined at full resolution; up to 32 matches are published as results.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"
#include "tools/template/TemplateDocument.h"
#include "tools/template/TemplateFinder2Filter.h"
#include "tools/template/TemplateFinder2Prep.h"

namespace zyl {

class TVectorItem;
class TVrkXXInifile;

// A number that may follow a result of an earlier tool.
struct TTF2Param {
  float Value = 0;
  TVectorItem* Link = nullptr;  // not owned
  float Effective() const;
};

// One taught template of the second-generation finder.
struct TTF2Template {
  bool Active = true;
  std::string Name;
  std::string Date = "-";
  XYf Center{0, 0};  // template pixels, x = row
  float Angle = 0;   // degrees
  bool SubActive = false;
  Box2i SubBox{{0, 0}, {0, 0}};  // ends exclusive
  TTF2Param SubThreshold{100, nullptr};
  bool InvSubThreshold = false;
  TArrOwner Image;  // uint8 matrix
  TArrOwner Mask;   // uint8 matrix, 0 = masked
  TTF2PreparedSet Prepared;
};

// The ROI image of a search: the search area cut out of the image, or resampled.
struct TTF2RoiImage {
  TArrOwner Image;         // uint8 matrix
  XYf First{0, 0};         // reference coordinates of sample (0, 0)
  XYf Last{0, 0};          // ... and of the last sample
  float PixelScale = 0;    // image pixels per ROI-image pixel
  bool CutOut = false;     // taken directly, not resampled
  int ScaleRows = 0;       // rows the match records are scaled by
};

class TTemplateFinder2 : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TTemplateFinder2";
  static constexpr const char* ConfigFrameClass = "TTemplateFinder2Config";
  static constexpr int MaxResults = 32;
  static bool ClassSupportsTemplates() { return true; }

  TTemplateFinder2(TChecker& checker, const std::string& name);
  ~TTemplateFinder2() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool SupportsTemplates() const override { return true; }
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;
  bool Execute(void* image) override;

  // ---- settings ----
  XYf Center{100, 100};
  TTF2Param Length{100, nullptr}, Width{100, nullptr};
  float ResamplePercent = 100;
  TTF2Param Threshold{100, nullptr};
  float RawPercent = 80;
  bool MaxCountActive = false;
  TTF2Param MaxCount{32, nullptr};
  bool KeepStrongest = true;
  bool MinDistActive = false;
  TTF2Param MinDist{10, nullptr};
  bool MinIntensActive = false, MaxIntensActive = false, MinSTDActive = false, MaxSTDActive = false;
  TTF2Param MinIntens{50, nullptr}, MaxIntens{150, nullptr}, MinSTD{10, nullptr}, MaxSTD{20, nullptr};
  bool MinCenterXActive = false, MaxCenterXActive = false, MinCenterYActive = false, MaxCenterYActive = false;
  TTF2Param MinCenterX{100, nullptr}, MaxCenterX{200, nullptr}, MinCenterY{100, nullptr}, MaxCenterY{200, nullptr};
  bool MinDistPix = false;
  bool Decimate = true;
  bool AutoDecimate = true;
  TTF2Param DecimateFactor{4, nullptr};
  bool EnableRotate = false;
  float MinAngle = 0, MaxAngle = 359, AngleStep = 10;
  bool EnableSize = false;
  float MinSize = 90, MaxSize = 110, SizeStep = 10;
  bool IncludeOrder = false, IncludeIndex = false, IncludeName = false, IncludeScore = true,
       IncludePosition = false, IncludeAngle = false, IncludeSize = false;
  int SortOrder = 0;
  bool AscendingScore = false, AscendingX = true, AscendingY = true;
  float DistThreshold = 10, DistThresholdY = 10;
  std::string VrkXML;
  bool SquarePaste = false;
  bool TrueMask = false;
  bool NamesResult = false;
  std::string NamesSeparator;
  bool OldTool = false;
  bool UseNorm = false;

  std::vector<TTF2Template> Templates;
  TVrkXXInifile& Document() { return *document_; }
  const TTF2RoiImage& RoiImage() const { return roi_; }

  // The decimation factor in use: the effective factor (at least 1) with Decimate on, else 1.
  int DecimationInUse() const;
  int EffectiveMaxCount() const;
  std::vector<float> SizeSteps(bool* bad = nullptr) const;
  std::vector<float> AngleSteps(bool* bad = nullptr) const;

  void ClearPrepared();
  void PrepareTemplates();
  void ClearTemplates();
  void WriteTemplates();
  // Rebuilds the templates from VrkXML; `import` takes the tool's threshold from the section
  // of template 0.
  void ReadTemplates(bool import = false);

  // A command or clipboard text read as a rectangle (centre and extents, reference
  // coordinates); false when it is none.
  static bool TextToRectangle(const std::string& text, float& cx, float& cy, float& ex, float& ey);
  // The index box (ends exclusive) that the rectangle covers in the kept ROI image; false
  // without a kept ROI image or when the box does not lie inside it.
  bool RectangleToRoiBox(float cx, float cy, float ex, float ey, Box2i& box) const;

  // The ROI image of the search area in `image` (kept as RoiImage()); false on a library error.
  bool MakeRoiImage(void* image);
  bool Search(void* image, int f);

  // Set by the open configuration frame.
  std::function<void()> OnPasteRoi;
  std::function<void()> OnTemplatesChanged;

 private:
  TVectorItem* FindLink(const std::string& name);
  std::vector<TTF2Param*> Params();
  std::vector<const TTF2Param*> Params() const;
  bool TeachTemplate(const std::string& name, const std::string& value);
  void TemplatesChanged();
  void Publish(const std::vector<TTF2MatchRecord>& records, const std::vector<TTF2Emitted>& emitted);

  std::unique_ptr<TVrkXXInifile> document_;
  TTF2RoiImage roi_;
};

}  // namespace zyl
