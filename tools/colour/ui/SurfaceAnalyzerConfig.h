// The surface analyser's configuration frame: the region (values stored or linked to earlier
// results) and the cell grid, colour and texture classes taught from image picks, the colour
// and texture classification settings, the separation of the taught classes and the distances
// of one watched cell, the blob settings and filters, the blob feature classifier with its
// statistics, and the visualisation.  The lists edit the tool's classes and references in
// place: teaching takes effect at once, and Cancel does not undo it.
#pragma once

#include <functional>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/colour/SurfaceAnalyzer.h"
#include "tools/colour/ui/ColourFramePages.h"
#include "tools/colour/ui/GridFramePages.h"
#include "tools/colour/ui/MatcherPages.h"
#include "tools/colour/ui/SwitchedClassPanel.h"
#include "tools/colour/ui/TextureMatcherConfig.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace zyl {

class TFeatureEdit;
class TFeatureStatistics;
class TOverlayColorSelector;

class TSurfaceAnalyzerConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TSurfaceAnalyzerConfig(QWidget* parent = nullptr);
  ~TSurfaceAnalyzerConfig() override;

  bool Sizeable() const override { return true; }
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  void Update() override;

  // The classes the lists show and edit: the tool's.
  surfaceanalyzer::TCMColorList& EditedColors() { return *colors_; }
  surfaceanalyzer::TTextureList& EditedTextures() { return *textures_; }

  void AddColorReference();
  void AddTextureReference();
  void UpdateTeachActions();
  void FillColorSeparation();
  void FillTextureSeparation();
  void ShowCurrentSeparation(const TCellSeparation& cell);
  // Whether the "Current separation" page is shown.
  bool ShowsCurrentSeparation() const;
  void EnableControls();

  // ---- Setup ----
  QComboBox* cbReference;
  QCheckBox *cbWholeImage, *cbPasteAngle, *cbUseCount;
  QWidget* plROI;
  QLineEdit *eCenterX, *eCenterY, *eSizeX, *eSizeY, *eAngle;
  QPushButton* bBrowse[5];
  QPushButton *bPasteROI, *bCopyROI;
  QLineEdit *eGridSizeX, *eGridSizeY, *eGridRows, *eGridCols, *eUsePercent;
  QTabWidget* pcSetup;
  TSwitchedClassPanel *ColorPanel, *TexturePanel;
  // ---- Classification ----
  TColorMeasureGroup Measure;
  TLimitGroup ColorLimits, TextureLimits;
  QCheckBox* cbColorUseDecimation;
  QLineEdit *eColorHorizDecimation, *eColorVertDecimation;
  QGroupBox* gbColorDecimation;
  TTextureSettingsControls Texture;
  QRadioButton* rbType[5];
  // ---- Separation ----
  QTabWidget *pcSeparation, *pcCurrentSeparation;
  QTreeWidget *lvColorSeparation, *lvTextureSeparation, *lvColorFeatures, *lvTextureFeatures;
  QLineEdit *eColorMidSepThresh, *eColorCloseSepThresh, *eTextureMidSepThresh, *eTextureCloseSepThresh;
  QLineEdit *eCurrentSepRow, *eCurrentSepCol;
  QPushButton* bUpdateCurrentSep;
  QAction *aShowColorDeviation, *aShowTextureDeviation;
  // ---- Blobs ----
  QTabWidget* pcBlobs;
  QLineEdit *eMorph, *eSmoothFactor;
  THoleFilterControls HoleFilter;
  TSortControls Sort;
  QCheckBox* cbCodeResult;
  QWidget* plCodeResult;
  QRadioButton *rbRaw, *rbFinal;
  TBlobFilterControls Filters;
  QCheckBox *cbShowOrder, *cbShowNames, *cbShowCode, *cbShowClassName, *cbShowDistance, *cbShowSeparation;
  QRadioButton *rbShowAll, *rbShowDominant, *rbShowLimit;
  QLineEdit* eShowLimit;
  QRadioButton *rbDominantArea, *rbDominantCount;
  TFeatureEdit* FeatureEdit;
  TFeatureStatistics* FeatureStatistics;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  TSurfaceAnalyzer* Analyzer() const;
  // The frame's tool; "Config error" when it is missing or of another class.
  TSurfaceAnalyzer& GetTool() const;
  // The handler as a slot: an error it raises is shown.
  std::function<void()> Guarded(std::function<void()> handler);
  void MarkEdited();
  void AddReference(bool texture);
  // The size of one cell in the tool's coordinates at a point, from the grid edits.
  XYf CellSize(XYf at) const;
  void ShowPickRect();
  void ComputeFeatures();
  void FillCurrentSeparation();
  bool FeatureEditCanGetReferences();
  void FeatureEditGetReferences(const std::vector<std::string>& classNames, const std::string& selected);
  int SelectDlgGetCount();
  void SelectDlgSetReference(const std::string& className, int index);
  void SelectDlgShowOpts(int option);

  surfaceanalyzer::TCMColorList unboundColors_;
  surfaceanalyzer::TTextureList unboundTextures_;
  // the tool's lists once bound (empty lists before)
  surfaceanalyzer::TCMColorList* colors_ = &unboundColors_;
  surfaceanalyzer::TTextureList* textures_ = &unboundTextures_;
  TSwitchedListModel<surfaceanalyzer::TCMColorList> colorRows_{unboundColors_};
  TSwitchedListModel<surfaceanalyzer::TTextureList> textureRows_{unboundTextures_};
  bool ready_ = false;
  // the watched cell of the last run (its winners as flags only)
  TCellSeparation lastCell_;
  bool haveCell_ = false, colorWon_ = false, textureWon_ = false;
};

}  // namespace zyl
