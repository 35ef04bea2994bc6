// The frames of the line construction tools: line through two points, centre line, normal
// line and polar line.
#pragma once

#include "tools/geometry/ui/GeometryConfig.h"

namespace zyl {

class TLineFromPointsConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TLineFromPointsConfig(QWidget* parent = nullptr);
  QComboBox *cbTool1, *cbPoint1, *cbTool2, *cbPoint2;
};

class TCenterLineFromLinesConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TCenterLineFromLinesConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  QComboBox *cbTool1, *cbLine1, *cbTool2, *cbLine2;
  QRadioButton *rbEnds, *rbFromLine1, *rbFromLine2;
  QLineEdit *eLength, *eStart;
  QPushButton *bBrowseLength, *bBrowseStart;
  QCheckBox* cbRelative;
};

class TNormalLineConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TNormalLineConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  // The external point's picker is in use only while "Start at external point" is checked.
  void TypeClick();
  QComboBox *cbTool, *cbLine;
  QLineEdit *eLength, *eStart;
  QPushButton *bBrowseLength, *bBrowseStart;
  QCheckBox* cbRelative;
  QRadioButton *rbStartNormal, *rbMidNormal, *rbEndNormal, *rbExternalPoint;
  QWidget* plExternalPoint;
  QComboBox *cbExternalTool, *cbExternalPoint;
};

class TPolarLineConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TPolarLineConfig(QWidget* parent = nullptr);
  QComboBox *cbTool1, *cbLine;
};

}  // namespace zyl
