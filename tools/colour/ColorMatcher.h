// The colour matcher: measures the HSI and RGB statistics of one rectangular region of the
// colour image, measures the weighted colour distance of the patch to every taught reference,
// ranks references that fail a per-feature prefilter last, and reports the best colour with
// its code and reference, the distance, the separation from the runner-up and a match verdict.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "checker/VisualCheckerTool.h"
#include "tools/colour/ColorStatistics.h"
#include "tools/colour/PatchModel.h"
#include "tools/colour/RegionPatch.h"

namespace zyl {

namespace colormatcher {

class TCMColor;

class TCMColorReference : public TPatchReference {
 public:
  TCMColorReference(TCMColor* owner, std::string name) : TPatchReference(std::move(name)), Owner(owner) {}
  TCMColor* Owner;
  bool Accepted = true;  // the prefilter's verdict of the last run
};

class TCMColor : public TPatchClass<TCMColorReference> {
 public:
  using TPatchClass::TPatchClass;
  TCMColorReference* NewReference(const std::string& name) {
    return Add(std::make_unique<TCMColorReference>(this, name));
  }
  bool HasAcceptedReference() const;
};

class TCMColorList : public TMatcherClassList<TCMColor> {
 public:
  TCMColor* NewColor(const std::string& name, int32_t code) {
    auto c = std::make_unique<TCMColor>(name);
    c->Code = code;
    return Add(std::move(c));
  }
  // Of the first two colours; 100 when either has no accepted reference.
  double Separation() const;
  void Assign(const TCMColorList& other);
};

}  // namespace colormatcher

class TColorMatcher : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TColorMatcher";
  static constexpr const char* ConfigFrameClass = "TColorMatcherConfig";
  static bool ClassUsesColorImage() { return true; }
  static bool ClassSupportsTemplates() { return true; }

  using TVisualCheckerTool::TVisualCheckerTool;
  ~TColorMatcher() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // Every reference's features from its pixels, and the "Feature[]" text.
  void UpdateReferenceFeatures();
  const std::string& FeatureText() const { return featureText_; }
  // The pixel box a clipboard or command text names: one point is the centre of a box of the
  // ROI's size, more points their bounding box.  False when the text names none.
  bool ParseReferenceBox(const std::string& text, TPixelBox& box) { return zyl::ParseReferenceBox(*this, text, Size, box); }
  // Teaches a reference of a colour from the box of the tool's image view; false when the box
  // is not inside it.
  bool TeachFromBox(const std::string& colorName, int32_t code, const std::string& refName, const TPixelBox& box);
  bool PassesPrefilter(const TColorFeatures& patch, const TColorFeatures& reference) const;

  // ---- settings ----
  XYf Center{100, 100};
  XYf Size{100, 100};
  bool Rotate = false;
  TDistanceLimits Limits;
  TColorFlags ActivePrefilter{};
  TColorWeights Prefilter{10, 10, 10, 10, 10, 10};
  TColorMeasure Measure;

  colormatcher::TCMColorList& Colors() { return colors_; }
  // The patch of the last run ("RGB" matrix of the tool's state), none before.
  const void* Patch() const { return patch_; }

  // Set by the open frame: told after every run; a ROI set command pastes there; a command
  // that changed the colours refreshes it.
  std::function<void()> OnExecuted;
  std::function<void()> OnPasteRoi;
  std::function<void()> OnColorsChanged;

 private:
  bool Measure_(void* image);

  colormatcher::TCMColorList colors_;
  void* patch_ = nullptr;
  std::string featureText_;
};

}  // namespace zyl
