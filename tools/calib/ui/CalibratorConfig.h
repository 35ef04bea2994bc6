// The configuration frame of the dot-grid calibrator: the calibration image with its dots,
// the grid and blob-search settings, the fit and how well it fits.
#pragma once

#include <memory>
#include <string>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ArrBinding.h"
#include "tools/calib/DotGridDetect.h"
#include "views/Overlay.h"

class QRadioButton;

namespace zyl {

class TArrOverlay;
class TBitmap;
class TCalibrator;
class TOverlayColorSelector;
class TOverlayImageWidget;

class TCalibratorConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TCalibratorConfig(QWidget* parent = nullptr);
  ~TCalibratorConfig() override;

  bool Sizeable() const override { return true; }
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // ---- handlers (public: tests and the tool's commands press them) ----
  void bLoadClick();
  void bGetCurrentClick();
  void bSaveClick();
  void bWholeClick();
  void bCountClick();
  void bComputeClick() { Compute(true); }
  void bPasteROIClick();
  void bCopyROIClick();
  void bRestoreDefaultsClick();
  void ClipboardPreview();
  void UpdateEnables();

  // Counts the grid of the frame's image (drawing the dots); see TGridDetection.
  TGridDetection DetectGrid();
  // The whole procedure; `pressed` when the user pressed "Compute" (sets the time stamp).
  void Compute(bool pressed);
  void ClearResults(bool keepCalibration);
  // The search box, or the message why there is none.
  bool SearchBox(Box2i& box, std::string& message);
  void SetFrameImage(std::unique_ptr<TBitmap> image);

  TBitmap* FrameImage() const { return image_.get(); }
  void* WorkingCalibration() const { return working_; }
  float DAngle() const { return dAngle_; }
  TArrOverlay* CalibrationOverlay() const { return overlay_.get(); }

  // ---- controls ----
  QWidget* tsSetup;
  QWidget* tsAdvanced;
  QWidget* tsVisualisation;
  TOverlayImageWidget* pbImage;
  QGroupBox* gbGrid;
  QLineEdit *eRows, *eCols, *eRowSpacing, *eColSpacing, *eUnit;
  QPushButton* bCount;
  QCheckBox* cbAuto;
  QGroupBox* gbImage;
  QPushButton *bLoad, *bGetCurrent, *bSave, *bCompute;
  QGroupBox* gbOrder;
  QLineEdit* eOrder;
  QCheckBox* cbLinescan;
  QGroupBox* gbDeviation;
  QLineEdit *eFitScale, *eDistScale;
  QGroupBox* gbResult;
  QLabel *lRMS, *lMaxDev, *lMissing, *lRejected, *lMaxCorrection, *lMessage;
  QGroupBox* gbROI;
  QLineEdit *eTop, *eLeft, *eBottom, *eRight;
  QLabel *lTop, *lLeft, *lBottom, *lRight;
  QCheckBox* cbROIActive;
  QPushButton *bWhole, *bPasteROI, *bCopyROI;
  QLabel *pGauging, *pRobotVision;
  // Advanced
  QGroupBox* gbBlobSearch;
  QCheckBox* cbSpecifyValues;
  QLineEdit *eThreshold, *eThreshold1, *eThreshold2, *eMorphology, *eSmoothFactor, *eCircularity;
  QLabel *lThreshold, *lThreshold1, *lThreshold2, *lMorphology, *lSmoothFactor, *lCircularity;
  QCheckBox *cbSobel, *cbSearchOutside, *cbMinDiameter, *cbMaxDiameter;
  QLineEdit *eMinDiameter, *eMaxDiameter, *eMinFoundPerc, *eMinMatchedPerc;
  QLabel *lMinFoundPerc, *lMinMatchedPerc;
  QPushButton* bRestoreDefaults;
  QGroupBox* gbAutoGrid;
  QLineEdit* eSectorAngle;
  QGroupBox* gbOrigin;
  QRadioButton* rbOrigin[4];
  QLineEdit *eSpecOriginX, *eSpecOriginY;
  QLabel *lSpecOriginX, *lSpecOriginY;
  QCheckBox* cbZeroAngle;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  void AfterNewImage();
  void ClampRoi();
  void DrawDots(void* result);
  // The search box as a dotted blue polygon.
  void DrawSearchBox(const Box2i& box);
  void ShowPanels(double rms);
  bool ComputeCalibration(void* params, bool pressed);
  TCalibrator* CalTool() const;

  std::unique_ptr<TBitmap> image_;
  std::unique_ptr<TArrOverlay> overlay_;
  void* working_ = nullptr;
  float dAngle_ = 0;
  bool clipboardRoiValid_ = false;
  XYfArr clipboardPoints_;
};

}  // namespace zyl
