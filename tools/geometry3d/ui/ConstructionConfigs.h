// The frames of the 3D constructions: lines, points, plane intersections, angles and moves.
#pragma once

#include <vector>

#include "tools/geometry3d/ui/Geometry3DConfig.h"

class QRadioButton;

namespace zyl {

// Frames that are their constructor alone.
#define ZYL_3D_FRAME(Name)                    \
  class Name : public TGeometry3DConfig {     \
   public:                                    \
    explicit Name(QWidget* parent = nullptr); \
  };

ZYL_3D_FRAME(TLineFromPoints3DConfig)
ZYL_3D_FRAME(TPointFromLines3DConfig)
ZYL_3D_FRAME(TNearestPointOnLine3DConfig)
ZYL_3D_FRAME(TNearestPointOnPlane3DConfig)
ZYL_3D_FRAME(TPointOnLine3DConfig)
ZYL_3D_FRAME(TPlaneLineIntersect3DConfig)
ZYL_3D_FRAME(TPlanePlaneIntersect3DConfig)
ZYL_3D_FRAME(TMoveLine3DConfig)
ZYL_3D_FRAME(TMovePoint3DConfig)

// Each input a line or a point read as a vector, by its radio buttons; the origin edits are
// in use only while both are vectors.
class TAngle3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TAngle3DConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  // A click on input i's radio buttons (0 or 1): the result combo shows that kind.
  void InputSelectorClick(int input);

 private:
  std::vector<QRadioButton*> kind_[2];
  std::vector<QWidget*> origin_;
};

}  // namespace zyl
