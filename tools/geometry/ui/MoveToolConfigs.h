// The frames of the move tools: polygon, line and point shifted by a translation.
#pragma once

#include "tools/geometry/ui/GeometryConfig.h"

namespace zyl {

// The coordinate system and "Movement" groups the three frames share.
class TMoveToolConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  TMoveToolConfig(QWidget* parent, const char* className);
  QLineEdit *eTranslationX, *eTranslationY;
  QPushButton *bBrowseTranslationX, *bBrowseTranslationY;
};

class TMovePolygonConfig : public TMoveToolConfig {
  Q_OBJECT
 public:
  explicit TMovePolygonConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  QLineEdit* ePolygon;
  QPushButton* bBrowsePolygon;
};

class TMoveLineConfig : public TMoveToolConfig {
  Q_OBJECT
 public:
  explicit TMoveLineConfig(QWidget* parent = nullptr);
  QComboBox *cbTool1, *cbLine1;
};

class TMovePointConfig : public TMoveToolConfig {
  Q_OBJECT
 public:
  explicit TMovePointConfig(QWidget* parent = nullptr);
  QComboBox *cbTool1, *cbPoint1;
};

}  // namespace zyl
