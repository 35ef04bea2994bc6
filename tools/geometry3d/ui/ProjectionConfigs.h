// The frames of the 2D/3D point projections and of the external 3D values.
#pragma once

#include <vector>

#include "foundation/VectorAlgebra.h"
#include "tools/geometry3d/ui/Geometry3DConfig.h"

class QFrame;
class QRadioButton;

namespace zyl {

class TRadioGroup;

// "Use values" or "Use tool result": only the chosen panel is in use.
class TPoint2DFrom3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TPoint2DFrom3DConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void SourceClick();

  QFrame* plValues;
  QFrame* plToolResult;

 private:
  std::vector<QRadioButton*> source_;
};

// The point in pixels or in a 2D system, pasted from or copied to the clipboard; while open
// it takes the tool's "SET" ROI commands.
class TPoint3DFrom2DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TPoint3DFrom2DConfig(QWidget* parent = nullptr);
  ~TPoint3DFrom2DConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;

  QComboBox* cb2DReference;
  QPushButton* bPasteROI;
  QPushButton* bCopyROI;
};

class TExternalPoint3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TExternalPoint3DConfig(QWidget* parent = nullptr);
  void TransferToResults();
  void TransferToInitial();
};

// The second triple of edits shows the direction v or the end point q = p + v, by "Mode".
class TExternalLine3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TExternalLine3DConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  void LineModeClick();
  void TransferToResults();
  void TransferToInitial();

  TRadioGroup* rgMode;

 private:
  // The line of the six edits, read in the form they show now.
  Lin3f EditsLine() const;
  void ShowLine(const Lin3f& l);
  QLineEdit* p_[3];
  QLineEdit* v_[3];
  QLabel* labels_[3];
  int shown_ = 0;  // the form the second triple shows: 0 v, 1 q
};

}  // namespace zyl
