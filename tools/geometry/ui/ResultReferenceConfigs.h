// The frames of the reference tools built from results: along a line, at a point, line
// reference and point/line reference.
#pragma once

#include "tools/geometry/ui/GeometryConfig.h"

namespace zyl {

class TChangeLineReferenceConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TChangeLineReferenceConfig(QWidget* parent = nullptr);
  QComboBox *cbTool1, *cbLine;
};

class TChangePointReferenceConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TChangePointReferenceConfig(QWidget* parent = nullptr);
  QComboBox *cbTool1, *cbPoint;
};

class TLineReferenceConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TLineReferenceConfig(QWidget* parent = nullptr);
  QComboBox *cbTool, *cbLine;
};

class TPointLineReferenceConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TPointLineReferenceConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  // The item's picker lists line or point results after its radio buttons.
  void rb1Change();
  void rb2Change();
  void cbRotateClick();
  QComboBox *cbTool1, *cbItem1, *cbTool2, *cbItem2;
  QRadioButton *rbPoint1, *rbLine1, *rbPoint2, *rbLine2;
  QCheckBox *cbRotate, *cbRotateResult;
  QLineEdit* eAngle;
  QPushButton* bBrowseAngleVID;

 private:
  void ItemKindChange(QComboBox* toolCombo, QComboBox* itemCombo, bool line);
};

}  // namespace zyl
