// The texture matcher's configuration frame: the region, textures taught from the current patch
// or a box on the clipboard, references switched on and off, the patch and the selected
// reference side by side, decimation, the measure's modes, the active bands and limits, and
// every enabled reference with its distance and ten band values after each run.  Textures and
// references are edited in place.
#pragma once

#include "tools/colour/TextureMatcher.h"
#include "tools/colour/ui/MatcherFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace zyl {

class TOverlayColorSelector;

// The texture settings' controls: group "Image decimation" (cbUseDecimation, eHorizDecimation,
// eVertDecimation), group "Normalizing" (cbNormalizationMode), group "Features distance"
// (cbDistanceMode, the band boxes cbDC … cbHH and eTextureDCWeight).  The mode lists come from
// the texture measure's descriptions.
struct TTextureSettingsControls {
  QGroupBox *Decimation = nullptr, *Normalizing = nullptr, *Distance = nullptr;
  QCheckBox* cbUseDecimation = nullptr;
  QLineEdit *eHorizDecimation = nullptr, *eVertDecimation = nullptr;
  QComboBox *cbNormalizationMode = nullptr, *cbDistanceMode = nullptr;
  QCheckBox* cbBand[kTextureBands] = {};
  QLineEdit* eTextureDCWeight = nullptr;
  void ToControls(const TTextureSettings& s);
  // Raises the conversion error of an edit that is no number.
  void Validate() const;
  void ToSettings(TTextureSettings& s) const;
};
// `prefix` goes after the kind of the decimation and mode controls' names (cb<prefix>UseDecimation,
// e<prefix>HorizDecimation, cb<prefix>NormalizationMode …); `distanceTitle` titles the distance
// group.
TTextureSettingsControls BuildTextureSettings(QWidget* parent, const QString& prefix = "",
                                              const QString& distanceTitle = "Features distance");

class TTextureMatcherConfig : public TMatcherFrame<TTextureMatcher, texturematcher::TTextureList> {
  Q_OBJECT

 public:
  explicit TTextureMatcherConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  void FillFeatures() override;

  texturematcher::TTextureList& EditedTextures() { return *classes_; }

  void ToggleEnabled();

  TTextureSettingsControls Settings;
  TLimitGroup Limits;

 protected:
  texturematcher::TTextureList& ToolClasses(TTextureMatcher& t) override { return t.Textures(); }
  bool GreyPatches() const override { return true; }
  void MeasureReference(TTextureMatcher& t, texturematcher::TTextureReference& ref) override {
    ref.MeasureTexture(t.Texture);
  }
  void UpdateToolFeatures(TTextureMatcher& t) override { t.UpdateReferenceTextures(); }

};

}  // namespace zyl
