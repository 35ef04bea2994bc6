// The colour analyser's configuration frame: colours taught from image picks, the region and
// grid, classification and blob settings, blob filters and the separation of the taught
// colours.  The lists edit the tool's colours and references in place: teaching takes effect at
// once, and Cancel does not undo it.
#pragma once

#include "checker/ui/ClassRefLists.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/colour/ColorAnalyzer.h"
#include "tools/colour/ui/ColourFramePages.h"
#include "tools/colour/ui/GridFramePages.h"
#include "tools/colour/ui/PatchListModel.h"
#include "tools/colour/ui/SwitchedClassPanel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace zyl {

class TOverlayColorSelector;

class TColorAnalyzerConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TColorAnalyzerConfig(QWidget* parent = nullptr);
  ~TColorAnalyzerConfig() override;

  bool Sizeable() const override { return true; }
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  void Update() override;

  // The copy the lists edit.
  // The colours the lists show and edit: the tool's.
  coloranalyzer::TCMColorList& EditedColors() { return *colors_; }

  // Commands and handlers.
  void AddReference();
  void UpdateActions();
  void BuildSeparation();
  void EnableControls();

  TSwitchedClassPanel* Panel;
  QComboBox* cbReference;
  QLineEdit *eGridSizeX, *eGridSizeY, *eGridRows, *eGridCols, *eUsePercent, *eCenterX, *eCenterY, *edX, *edY,
      *eAngle;
  QCheckBox *cbUseCount, *cbWholeImage, *cbPasteAngle;
  QWidget* plROI;
  QPushButton *bPasteROI, *bCopyROI;
  TColorMeasureGroup Measure;
  QCheckBox *cbActiveMinDistance, *cbActiveMaxDistance, *cbActiveMinSeparation;
  QLineEdit *eMinDistance, *eMaxDistance, *eMinSeparation;
  QLineEdit* eMorph;
  THoleFilterControls HoleFilter;
  TSortControls Sort;
  QCheckBox *cbCodeResult, *cbColorReport;
  QWidget* plCodeResult;
  QRadioButton *bRaw, *bAny, *bSum;
  QCheckBox *cbVisOrder, *cbVisName, *cbVisCode, *cbActiveMaxVis;
  QLabel* lMaxVis;
  QLineEdit* eMaxVis;
  TBlobFilterControls Filters;
  QLineEdit* eSmoothFactor;
  QTreeWidget* lvSeparation;
  QLineEdit *eMidSepThresh, *eCloseSepThresh;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  TColorAnalyzer* Analyzer() const;
  coloranalyzer::TCMColor* SelectedColor() const;
  coloranalyzer::TCMColorReference* SelectedRef() const;
  void ModelEdited();
  void ShowPickPreview();
  // The size of one cell in the tool's coordinates at a point, from the grid edits.
  XYf CellSize(XYf at) const;
  void ComputeFeatures();

  coloranalyzer::TCMColorList unbound_;
  // the tool's colours once bound (an empty list before)
  coloranalyzer::TCMColorList* colors_ = &unbound_;
  TSwitchedListModel<coloranalyzer::TCMColorList> rows_{unbound_};
  bool initialised_ = false;
};

}  // namespace zyl
