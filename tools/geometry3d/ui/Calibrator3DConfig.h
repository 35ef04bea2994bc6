// The frame of the 3D calibration tool: the calibration images with their picked corners,
// the grid counted and its corners located in each, the reference image and its origin
// corner, and the calibration run over all images.  The frame works on copies of the tool's
// image list and calibration; a calibration changes the tool only when the frame is applied.
#pragma once

#include <memory>
#include <vector>

#include "tools/geometry3d/CalibrationGrid.h"
#include "tools/geometry3d/ui/Geometry3DConfig.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTabWidget;

namespace zyl {

class TArrOverlay;
class TBitmap;
class TOverlayImageWidget;

class TCalibrator3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TCalibrator3DConfig(QWidget* parent = nullptr);
  ~TCalibrator3DConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;

  // ---- commands ----
  void NewClick();
  void DeleteClick();
  void GetCurrentClick();
  void LoadClick();
  void SaveClick();
  void PickPointsClick();
  void UnpickPointsClick();
  void ComputeClick();
  void ComputeAllClick();
  void SetOriginClick();
  void CalibrateClick();
  void ReferenceClick();
  void ActiveClick();
  // The enabled and shown state of every control, after any change.
  void UpdateControls();
  void Redraw();
  // Removes the grid search's trace lines, edge points, lines and predicted corners.
  void ClearDetails();

  // The working copies.
  TSaveDataList& WorkingImages() { return images_; }
  const void* WorkingCalibration() const { return calib_; }
  int ReferenceIndex() const { return reference_; }
  int Selected() const;
  void SelectImage(int index);

  QWidget* tsAdvanced = nullptr;
  QWidget* tsTracelines = nullptr;
  QTabWidget* pcViews = nullptr;
  QTabBar* tcImages = nullptr;
  TOverlayImageWidget* pbCalibration = nullptr;
  TOverlayImageWidget* pbLens = nullptr;

 private:
  // The trace settings both tracing groups end with.
  struct TTraceVars {
    TDynInt* TCalibrator3D::*LineWidth;
    TDynFloat* TCalibrator3D::*SampleStep;
    TDynInt* TCalibrator3D::*SmoothBase;
    TDynInt* TCalibrator3D::*SmoothCount;
    TDynFloat* TCalibrator3D::*Threshold;
    TDynBool* TCalibrator3D::*PThresholdActive;
    TDynFloat* TCalibrator3D::*PThreshold;
    TDynFloat* TCalibrator3D::*FitTolerance;
    TDynInt* TCalibrator3D::*GoodCount;
  };
  // "Line width" … "Minimum number of points", their names led by the group's letter; the
  // "Percent threshold" box.
  QCheckBox* AddTraceSettings(QGroupBox* group, char letter, const TTraceVars& vars);
  geo3d::TCalibSettings ReadEdits() const;
  void ClearCalibration();
  void RebuildTabs(int select);
  void ShowEntryImage();
  // The view image shown as the entry's new one: its corners and the calibration dropped.
  void ShowNewView(TSaveData& e);
  void StoreViewImage();
  void ComputeEntry(TSaveData& e, bool draw);
  void SetStatus(const QString& text, bool error);
  TSaveData* Entry();
  TCalibrator3D* CalTool() const;

  TSaveDataList images_;
  void* calib_ = nullptr;
  int reference_ = -1;
  // Values a calibration run gives the tool when the frame is applied.
  bool calibrated_ = false;
  geo3d::TCalibrationRun run_;
  std::unique_ptr<TBitmap> view_, lens_;
  std::unique_ptr<TArrOverlay> overlay_, lensOverlay_;
  QPushButton* buttons_[13] = {};
  QRadioButton* rbReference_ = nullptr;
  QCheckBox* cbActive_ = nullptr;
  QLabel* rows_ = nullptr;
  QLabel* cols_ = nullptr;
  QLabel* found_ = nullptr;
  QLabel* stateImage_ = nullptr;
  QLabel* state_ = nullptr;
  QLabel* imageStatus_ = nullptr;
  QLabel* status_ = nullptr;
  bool updating_ = false;
};

}  // namespace zyl
