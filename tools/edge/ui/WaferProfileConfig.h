// The frames of the wafer profile tool (input data, geometry, offset and gain calibration) and
// of the wafer thickness tool (six input profiles, filters, base height and decimation).
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zyl {

class TOverlayColorSelector;

class TWaferProfileConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TWaferProfileConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  // Ends by rebuilding the tool's trend and gain tables.
  void ControlsToTool() override;

  void EnableClick();
  // Writes the controls back, then runs the offset calibration and shows its results.
  void bRunCalibrationClick();

  QComboBox* cbReference;
  QLineEdit *eSawmark, *ePointAX, *ePointAY, *eDistanceA, *ePointBX, *ePointBY, *eDistanceB;
  QLineEdit *eMidX, *eHCam, *eXLamp, *eYLamp;
  QCheckBox* cbFlipWaf;
  QRadioButton *rbSetBase, *rbUseBase;
  QLineEdit *eBase, *eLPL, *eLPC, *eMedianL;
  QCheckBox *cbLP, *cbMedian;
  QPushButton* bRunCalibration;
  QLineEdit *eNHeights, *eNomHeight, *eMaxPix, *eNPos, *eHeights, *ePixPos;
  QPlainTextEdit* mCorrData;
  QCheckBox *cbFlipGain, *cbQuadratic;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  edgeui::TDynEditBindings dyn_;
  QLabel *lLPL_ = nullptr, *lLPC_ = nullptr, *lMedianL_ = nullptr;
};

class TWaferThicknessConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TWaferThicknessConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void EnableClick();

  QLineEdit* eProfile[6];
  QCheckBox *cbLP, *cbMedian, *cbDecimate;
  QLineEdit *eLPL, *eLPC, *eMedianL, *eBaseHeight, *eFactor;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  edgeui::TDynEditBindings dyn_;
  QLabel *lLPL_ = nullptr, *lLPC_ = nullptr, *lMedianL_ = nullptr, *lFactor_ = nullptr;
};

}  // namespace zyl
