// The frames of the circle intersection tools.
#pragma once

#include "tools/geometry/ui/GeometryConfig.h"

namespace zyl {

// Setup frames for intersecting a circle with another circle or with a line; the constructors set
// the combo pointers, and the transfer of values is inherited.
class TCircleCircleIntersectConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TCircleCircleIntersectConfig(QWidget* parent = nullptr);
  // These widgets belong to their Qt parents, which delete them.
  QComboBox *cbCircle1Tool, *cbCircle1Result, *cbCircle2Tool, *cbCircle2Result;
};

class TCircleLineIntersectConfig : public TGeometryConfig {
  Q_OBJECT
 public:
  explicit TCircleLineIntersectConfig(QWidget* parent = nullptr);
  QComboBox *cbCircleTool, *cbCircleResult, *cbLineTool, *cbLineResult;
};

}  // namespace zyl
