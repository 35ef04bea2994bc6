// The frames of the reference tools that change the incoming system: change (translate,
// rotate, scale), move (A·value + B), scale and modify (from one system to another).
#pragma once

#include "tools/geometry/ui/GeometryConfig.h"

namespace zyl {

class TChangeReferenceConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TChangeReferenceConfig(QWidget* parent = nullptr);
  ~TChangeReferenceConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  void cbUseCenterClick();
  void cbCenteredClick();
  // One point: the translation; two points: the translation and the rotation.
  void bPasteROIClick();
  void bCopyROIClick();
  QLineEdit *eTranslationX, *eTranslationY, *eRotation, *eScale, *eCenterX, *eCenterY;
  QCheckBox *cbUseCenter, *cbCentered;
  QPushButton *bPasteROI, *bCopyROI;
};

class TMoveReferenceConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TMoveReferenceConfig(QWidget* parent = nullptr);
  ~TMoveReferenceConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void bPasteROIClick();
  void bCopyROIClick();
  QLineEdit *eOriginX, *eAX, *eBX, *eOriginY, *eAY, *eBY, *eRotation, *eAR, *eBR;
  QPushButton *bPasteROI, *bCopyROI;
};

class TScaleReferenceConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TScaleReferenceConfig(QWidget* parent = nullptr);
  QLineEdit *eScaleX, *eScaleY;
};

class TModifyReferenceConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TModifyReferenceConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  QComboBox *cbFromReference, *cbToReference;

 private:
  void FillSystemCombo(TCustomCheckerTool& tool, QComboBox* combo, const TCustomCheckerTool* selected);
  TCustomCheckerTool* SystemOf(TCustomCheckerTool& tool, const QComboBox* combo) const;
};

}  // namespace zyl
