// The frames of the 3D references: from points, from lines, on a plane, the global position
// and the moved reference, the difference of two references, the point and line references
// and the normalised pinhole reference.
#pragma once

#include <vector>

#include "tools/geometry3d/ui/ConstructionConfigs.h"

class QCheckBox;
class QTabWidget;

namespace zyl {

ZYL_3D_FRAME(TReferenceFromLines3DConfig)
ZYL_3D_FRAME(TReferenceDiff3DConfig)
ZYL_3D_FRAME(TChangePointReference3DConfig)
ZYL_3D_FRAME(TChangeLineReference3DConfig)
ZYL_3D_FRAME(TNormalizedPinholeReferenceConfig)

// Limits with their check boxes, the explicit origin points in use only for that choice, and
// twelve point slots whose pickers are in use while their boxes are checked.
class TReferenceFromPoints3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TReferenceFromPoints3DConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ChoiceClick();
  void SlotClick(int slot);

  QWidget* ts3DPoints;

 private:
  std::vector<QRadioButton*> choice_;
  std::vector<QCheckBox*> limits_;
  std::vector<QCheckBox*> slots_;
};

// The item projected onto the plane is the active page of "pcProjectee".
class TReferenceOnPlane3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TReferenceOnPlane3DConfig(QWidget* parent = nullptr);
  QTabWidget* pcProjectee;

 private:
  void MarkActivePage();
};

// The results follow every edit.
class TGlobalPosition3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TGlobalPosition3DConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
};

// The kind of move is the active page of "pcMoveType".
class TMoveReference3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TMoveReference3DConfig(QWidget* parent = nullptr);
  QTabWidget* pcMoveType;
};

// The active page of a page control marked by its tab's icon.
void MarkActiveTab(QTabWidget* tabs);

}  // namespace zyl
