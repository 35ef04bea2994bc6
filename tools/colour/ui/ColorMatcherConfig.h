// The colour matcher's configuration frame: the region, colours taught from the current patch
// or a box on the clipboard, the patch and the selected reference side by side, the distance
// settings and prefilters, and every reference with its distance and features after each run.
// Colours and references are edited in place.
#pragma once

#include "tools/colour/ColorMatcher.h"
#include "tools/colour/ui/ColourFramePages.h"
#include "tools/colour/ui/MatcherFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace zyl {

class TOverlayColorSelector;

class TColorMatcherConfig : public TMatcherFrame<TColorMatcher, colormatcher::TCMColorList> {
  Q_OBJECT

 public:
  explicit TColorMatcherConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  void FillFeatures() override;

  colormatcher::TCMColorList& EditedColors() { return *classes_; }

  TColorMeasureGroup Measure;
  TLimitGroup Limits;
  QCheckBox* cbPrefilter[kColorFeatureCount];
  QLineEdit* ePrefilter[kColorFeatureCount];

 protected:
  colormatcher::TCMColorList& ToolClasses(TColorMatcher& t) override { return t.Colors(); }
  bool GreyPatches() const override { return false; }
  void MeasureReference(TColorMatcher& t, colormatcher::TCMColorReference& ref) override { ref.ComputeFeatures(t.ArrState); }
  void UpdateToolFeatures(TColorMatcher& t) override { t.UpdateReferenceFeatures(); }

};

}  // namespace zyl
