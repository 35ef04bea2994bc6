// The colour matcher's configuration frame: the region, colours taught from the current patch
// or a box on the clipboard, the patch and the selected reference side by side, the distance
// settings and prefilters, and every reference with its distance and features after each run.
// Colours and references are edited as a copy that reaches the tool on Apply and OK.
#pragma once

#include "checker/ui/ClassRefLists.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/colour/ColorMatcher.h"
#include "tools/colour/ui/ColourFramePages.h"
#include "tools/colour/ui/MatcherPages.h"
#include "tools/colour/ui/PatchListModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace zyl {

class TOverlayColorSelector;

class TColorMatcherConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TColorMatcherConfig(QWidget* parent = nullptr);
  ~TColorMatcherConfig() override;

  bool Sizeable() const override { return true; }
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  void Update() override;

  colormatcher::TCMColorList& EditedColors() { return colors_; }
  bool Edited() const { return edited_; }

  void AddReference();
  void UpdateActions();
  void FillFeatures();

  TClassRefLists* Lists;
  QComboBox* cbReference;
  QLineEdit *eCenterX, *eCenterY, *edX, *edY;
  QPushButton *bPasteROI, *bCopyROI;
  QCheckBox *cbRotate, *cbShowBestRef;
  QLabel* lPaste;
  TMatcherRegion Region;
  TColorMeasureGroup Measure;
  TLimitGroup Limits;
  QCheckBox* cbPrefilter[kColorFeatureCount];
  QLineEdit* ePrefilter[kColorFeatureCount];
  QTreeWidget* lvFeatures;
  QMenu* pmFeatures;
  TOverlayColorSelector* OverlayColorSelector;
  QAction *aAddColor, *aDelColor, *aAddRef, *aDelRef, *aRenColor, *aRenRef, *aDelAllRef, *aSetCode, *aShowDeviation,
      *aShowAll;

 private:
  TColorMatcher* Matcher() const;
  colormatcher::TCMColor* SelectedColor() const;
  colormatcher::TCMColorReference* SelectedRef() const;
  void ShowPatches();
  // The status panels of the best colour, distance and separation.
  void ShowBest();
  bool ClipboardBox(TPixelBox& box);

  // The rows of the copy.
  class TRows : public TPatchListModel<colormatcher::TCMColorList> {
   public:
    using TPatchListModel::TPatchListModel;
    TClassRefRow ClassRow(int c) const override;
    TClassRefRow ReferenceRow(int c, int r) const override;
    bool AddClass(const std::string& name) override;
  };
  colormatcher::TCMColorList colors_;
  TRows rows_{colors_};
  bool edited_ = false;
};

}  // namespace zyl
