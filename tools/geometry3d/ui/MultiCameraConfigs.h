// The frames of the multi-camera location, the object position and the object matching: cameras, point pickers per
// camera and point number or point lists per camera, the matching modes that exclude each
// other, the limits with their check boxes; the database and positions texts and the match
// criteria.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "tools/geometry3d/ui/Geometry3DConfig.h"

class QChartView;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zyl {

class TOverlayImageWidget;

// What the multi-camera frames share: the camera limits and the deviation factor, and check
// boxes that open the controls they gate.
class TMultiCameraConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  TMultiCameraConfig(QWidget* parent, const char* className);

 protected:
  void AddCameraLimits(QWidget* page);
  void AddDeviationFactor(QWidget* page);
  std::vector<QWidget*> Widgets(std::initializer_list<const char*> names) const;
  void AddGate(QCheckBox* box, std::initializer_list<const char*> names);
  // Every gated control enabled when its box is checked and enabled, and open(box) agrees.
  void UpdateGates(const std::function<bool(QCheckBox*)>& open = {});
  std::vector<std::pair<QCheckBox*, std::vector<QWidget*>>> gates_;
};

class TLocate3DConfig : public TMultiCameraConfig {
  Q_OBJECT
 public:
  explicit TLocate3DConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  // The enabled state of everything that hangs on a choice, and the pages' in-use marks.
  void UpdateControls();

  QTabWidget* pcPoints = nullptr;
  QWidget* tsAdvanced = nullptr;

 private:
  void CameraChanged(int camera);
  void ModeClicked(QCheckBox* clicked);
  QComboBox* cameras_[4] = {};
  QComboBox* pointsTools_[4] = {};
  QCheckBox* active_[8] = {};
  QCheckBox* listActive_ = nullptr;
  QCheckBox* autoMatch_ = nullptr;
  QCheckBox* samePoints_ = nullptr;
};

// The multi-camera object position: cameras, the object's ROI with its height scan and the
// clipboard, the height-scan blobs; the match settings with the correlation and the blob
// searches; the ROI images of the last run and the curves of its height scan.
class TObjectPosition3DConfig : public TMultiCameraConfig {
  Q_OBJECT
 public:
  explicit TObjectPosition3DConfig(QWidget* parent = nullptr);
  ~TObjectPosition3DConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  // Results, and the pictures and curves of the last run.
  void Update() override;
  // The enabled state of everything that hangs on a choice.
  void UpdateControls();

  QWidget* tsAdvanced = nullptr;
  QWidget* tsResampling = nullptr;
  QWidget* tsCurves = nullptr;
  QTabWidget* pcSearchType = nullptr;
  TOverlayImageWidget* pbZSearch[4] = {};
  TOverlayImageWidget* pbTemplate[4] = {};
  QChartView* chZScanMatch = nullptr;
  QChartView* chZScanDiff = nullptr;

 private:
  void PasteRoi();
  void CopyRoi();
  void ThresholdTypeClicked();
  void ShowPictures();
  QPushButton* bPasteROI = nullptr;
  QPushButton* bCopyROI = nullptr;
  std::vector<QRadioButton*> thresholdType_, blobSelect_;
  struct TBox;
  std::vector<std::unique_ptr<TBox>> boxes_;
};

class TCombine3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TCombine3DConfig(QWidget* parent = nullptr);
  QWidget* tsAdvanced = nullptr;
};

}  // namespace zyl
