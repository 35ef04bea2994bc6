// The configuration frame of Blob4: the "Setup", "Threshold", "Advanced", "Constraints" and
// "Visualisation" pages over every setting of the tool, its search-area polygons and its
// feature classifier, with the rules that switch controls on and off, the autoselect of
// blobs clicked in the image and the teaching of classes from the blobs found.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/DynBindings.h"
#include "tools/blob/Blob4.h"

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zyl {

class TFeatureEdit;
class TFeatureStatistics;
class TOverlayColorSelector;
class TPolygonRoiPage;

class TBlob4Config : public TCustomCheckerToolConfig, public IBlob4Frame {
  Q_OBJECT

 public:
  explicit TBlob4Config(QWidget* parent = nullptr);
  ~TBlob4Config() override;

  bool Sizeable() const override { return true; }
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // ---- what the tool asks of its open frame ----
  bool PolygonsPageShowing() const override;
  bool AddPageShowing() const override;
  bool ConstraintsDisabled() const override;
  bool AutoselectSettings(float& lo, float& hi, std::string& morph, int& smooth) const override;
  bool PasteToActive() override;
  void AddPolygonFromPage() override;
  void PostAutoselectCopy() override;
  void ShowTool() override;

  // ---- handlers, as the controls run them ----
  void ThresholdTypeClick();
  void cbSobelClick();
  void cbTopsClick();
  void bboxModeClick();
  void cbContourStringsClick();
  void cbContourSimplifyClick();
  void cbDisableClick(int k);
  void cbClusterBlobsClick();
  void cbActiveNoiseFilterClick();
  void cbActiveProximityClick();
  void cbActiveBlobAngleClick();
  void cbActiveDecimationClick();
  void cbActiveInterpolationClick();
  void cbAdditionalClick();
  void cbActiveLimitAdditionalClick();
  void cbActiveMaxBlobTimeClick();
  void cbActiveSmallHoleFilterClick();
  void cbActiveLargeHoleFilterClick();
  void cbAutoSelectClick();
  void cbLimitVisCountClick();
  void cbLocalSearchAreaClick();
  void bAddPolygonClick();
  void bBrowseFilenameClick();
  void bLoadClick();
  void bSaveClick();

  // ---- teaching the classifier from the blobs found ----
  bool FeatureEditCanGetReferences();
  void FeatureEditGetReferences(const std::vector<std::string>& classNames, const std::string& selected);
  int SelectDlgGetCount();
  bool SelectDlgShowOpts(int mode);
  void SelectDlgSetReference(const std::string& className, int index);
  void FeatureEditFeatureListChanged();

  // ---- controls with their defined names ----
  QGroupBox* gbReference;
  QComboBox* cbReference;
  QWidget *pWholePicture, *pLocalSearchArea;
  QCheckBox *cbWholePicture, *cbLocalSearchArea;
  TPolygonRoiPage* RoiPage;
  QCheckBox* cbAutoSelect;
  QTabWidget* pcWSelect;
  QLineEdit *eWMinThreshold1, *eWMaxThreshold1, *eWSmooth1, *eWMorph1;
  QLineEdit *eWMinThreshold2, *eWMaxThreshold2, *eWSmooth2, *eWMorph2;
  QLineEdit* eROIMorph;
  QLineEdit* eFilename;
  QPushButton *bBrowse, *bLoad, *bSave;
  QCheckBox* cbReadFileAtStartup;
  QCheckBox* cbFailIfNone;
  QCheckBox *cbLimitVisCount, *cbAdditional, *cbActiveLimitAdditional;
  QLineEdit *eLimitVisCount, *eLimitAdditional;
  QRadioButton *rbSpecify, *rbAutoDark, *rbAutoBright, *rbPercentileDark, *rbPercentileBright, *rbPercentileRange;
  QLineEdit *eMinThreshold, *eMaxThreshold, *eThresholdPosition, *ePercentile, *eOffset;
  QLineEdit *ePercentileLow, *ePercentileHigh, *eMaxTops, *eHyst, *eExpand;
  QCheckBox *cbInvertThreshold, *cbMaxInclusive, *cbBimodal, *cbTops;
  QLineEdit *eMorph, *eSmoothFactor;
  QCheckBox* cbSobel;
  QRadioButton *rbSortContourArea, *rbSortX, *rbSortY, *rbSortXY, *rbSortYX;
  QCheckBox *cbAscendingContourArea, *cbAscendingX, *cbAscendingY;
  QLineEdit* eDistThreshold;
  QCheckBox *cbActiveSmallHoleFilter, *cbActiveLargeHoleFilter;
  QLineEdit *eSmallHoleFilterArea, *eLargeHoleFilterArea;
  QCheckBox *cbAllCentersString, *cbContourStrings, *cbContourSimplify, *cbConvexHullStrings, *cbBoundingBoxStrings;
  QLineEdit* eContourTolerance;
  QCheckBox* cbRotateChildRef;
  QRadioButton *rbBoundingBoxMin, *rbBoundingBoxAxes, *rbCenterCOG, *rbCenterBBox;
  QCheckBox* cbActiveNoiseFilter;
  QLineEdit* ePixelStd;
  QCheckBox* cbActiveBlobAngle;
  QLineEdit* eBlobAngle;
  QCheckBox *cbActiveDecimation, *cbActiveInterpolation;
  QLineEdit *eDecimation, *eInterpolation;
  QCheckBox* cbIntensityCalc;
  QCheckBox *cbClusterBlobs, *cbClusterByCenter, *cbEliminateByCenter, *cbActiveMaxClusterTime;
  QLineEdit *eClusterDistance, *eMaxClusterTime;
  QRadioButton *rbClustertReplace, *rbClusterAdd;
  QCheckBox* cbActiveMaxBlobTime;
  QLineEdit* eMaxBlobTime;
  QTabWidget* pcConstraints;
  QCheckBox* cbActiveProximity;
  QLineEdit* eProximity;
  QRadioButton *rbProximityKeepLargest, *rbProximityKeepSmallest;
  QCheckBox *cbActiveBorderBlobs, *cbActiveFeatureClassify, *cbActiveCFeatureClassify;
  QCheckBox* cbDisable[4];
  TFeatureEdit* FeatureEdit;
  QCheckBox *cbShowIndex, *cbShowName, *cbShowDistance, *cbShowSeparation;
  QRadioButton *rbDominantArea, *rbDominantCount;
  TFeatureStatistics* FeatureStatistics;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  TBlob4* Blob4() const;
  // An edit of a dynamic parameter beside its "..." button "bBrowse" + the edit's name without
  // its "e" (both children of the parent), or without a button.
  QLineEdit* DynEdit(QWidget* parent, const QString& name, TDynBindings::TVar var, bool browse = true);
  QCheckBox* DynCheck(QWidget* parent, const QString& name, const QString& caption, TDynBindings::TVar var);
  // A radio button of a group bound to an integer parameter; the id is its value.
  QRadioButton* DynRadio(QWidget* parent, QButtonGroup*& group, const QString& name, const QString& caption, int id);
  // A label, an edit and its button on a row of a grid, all children of the grid's widget.
  void EditRow(QGridLayout* grid, int row, int column, QLabel* label, QLineEdit* edit);
  // The group box of one limit group (its seven controls named after the group's key).
  QWidget* LimitGroup(QWidget* parent, int group, const QString& caption, const QString& minCaption,
                      const QString& maxCaption);
  QWidget* DisableGroup(QWidget* parent, int k);
  void BuildSetup();
  void BuildThreshold();
  void BuildAdvanced();
  void BuildConstraints();
  // Enables the edit and its button (and label, when given).
  void EnableRow(QLineEdit* edit, bool on, QLabel* label = nullptr);
  // The clipboard preview's part on the "Polygons" sheet: a click in the image with
  // autoselect on runs the clipboard wizard.
  void PreviewAutoselect();

  TDynBindings bindings_;
  bool filledOnce_ = false;
  QButtonGroup *thresholdType_ = nullptr, *sortOrder_ = nullptr, *boxMode_ = nullptr, *centerDefinition_ = nullptr,
               *clusterType_ = nullptr, *proximityKeep_ = nullptr, *dominantDef_ = nullptr;
  QLabel *lMinThreshold, *lMaxThreshold, *lThresholdPosition, *lOffset, *lPercentileLow, *lPercentileHigh;
  QLabel *lMaxTops, *lHyst, *lExpand, *lContourTolerance, *lBlobAngle, *lDecimation, *lInterpolation;
  QLabel *lMaxClusterTime, *lMaxBlobTime, *lLimitVisCount;
  QVBoxLayout *setupLeft_, *setupRight_;
};

}  // namespace zyl
