// The texture matcher's configuration frame: the region, textures taught from the current patch
// or a box on the clipboard, references switched on and off, the patch and the selected
// reference side by side, decimation, the measure's modes, the active bands and limits, and
// every enabled reference with its distance and ten band values after each run.  Textures and
// references are edited as a copy that reaches the tool on Apply and OK.
#pragma once

#include "checker/ui/ClassRefLists.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/colour/TextureMatcher.h"
#include "tools/colour/ui/MatcherPages.h"
#include "tools/colour/ui/PatchListModel.h"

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

class TTextureMatcherConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TTextureMatcherConfig(QWidget* parent = nullptr);
  ~TTextureMatcherConfig() override;

  bool Sizeable() const override { return true; }
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  void Update() override;

  texturematcher::TTextureList& EditedTextures() { return textures_; }
  bool Edited() const { return edited_; }

  void AddReference();
  void ToggleEnabled();
  void UpdateActions();
  void FillFeatures();

  TClassRefLists* Lists;
  TMatcherRegion Region;
  QCheckBox* cbShowBestRef;
  QLabel* lPaste;
  TTextureSettingsControls Settings;
  TLimitGroup Limits;
  QTreeWidget* lvFeatures;
  QMenu* pmFeatures;
  TOverlayColorSelector* OverlayColorSelector;
  QAction *aAddTexture, *aDelTexture, *aAddRef, *aDelRef, *aRenTexture, *aRenRef, *aDelAllRef, *aSetCode,
      *aSetEnabledRef, *aShowDeviation, *aShowAll;

 private:
  TTextureMatcher* Matcher() const;
  texturematcher::TTexture* SelectedTexture() const;
  texturematcher::TTextureReference* SelectedRef() const;
  void ShowPatches();
  void ShowBest();
  bool ClipboardBox(TPixelBox& box);

  class TRows : public TPatchListModel<texturematcher::TTextureList> {
   public:
    using TPatchListModel::TPatchListModel;
    TClassRefRow ClassRow(int c) const override;
    TClassRefRow ReferenceRow(int c, int r) const override;
    bool AddClass(const std::string& name) override;
  };
  texturematcher::TTextureList textures_;
  TRows rows_{textures_};
  bool edited_ = false;
};

}  // namespace zyl
