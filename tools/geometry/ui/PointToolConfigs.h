// The frames of the point construction tools: intersection of two lines, nearest point on a
// line, point on a line and the distance between two points.
#pragma once

#include "tools/geometry/ui/GeometryConfig.h"

namespace zyl {

class TPointFromLinesConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TPointFromLinesConfig(QWidget* parent = nullptr);
  QComboBox *cbTool1, *cbLine1, *cbTool2, *cbLine2;
};

class TNearestPointOnLineConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TNearestPointOnLineConfig(QWidget* parent = nullptr);
  QComboBox *cbTool1, *cbPoint, *cbTool2, *cbLine;
};

class TPointOnLineConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TPointOnLineConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  // cbPoint1 lists the line results of the chosen tool.
  QComboBox *cbTool1, *cbPoint1;
  QLineEdit* ePosition;
  QPushButton* bBrowsePosition;
  QRadioButton *rbRelative, *rbReference;
};

class TPointDistanceToolConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TPointDistanceToolConfig(QWidget* parent = nullptr);
  QComboBox *cbTool1, *cbPoint1, *cbTool2, *cbPoint2;
};

}  // namespace zyl
