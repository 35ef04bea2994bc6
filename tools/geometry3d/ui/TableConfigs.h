// The frames of the point-pair tables: the camera reference from 2D–3D pairs and the external
// coordinates table.  Both show 18 pairs on three pages of six, each page with the pairs'
// edits and their import slots.
#pragma once

#include <vector>

#include "tools/geometry3d/ui/Geometry3DConfig.h"

class QAction;
class QCheckBox;
class QTabWidget;

namespace zyl {

class TPointTable3DTool;

class TPointTable3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  static constexpr int kSlots = 18;
  ~TPointTable3DConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // The import action of page k (0, 1, 2): the linked points of its active import slots into
  // the second point's edits.
  void ImportPage(int page);
  // Checks or unchecks the "Active" boxes of a page's pairs, or of its imports.
  void SetPageActive(int page, bool active, bool imports);

  QTabWidget* pcPoints;
  QAction* aImport[3];

 protected:
  // camera: 2D second points with copy and paste buttons (else 3D, "Local" and "External").
  TPointTable3DConfig(QWidget* parent, const char* className, bool camera);
  // The tool computes its pose or transform after the frame wrote the lists.
  virtual void Compute(TPointTable3DTool& tool) = 0;

 private:
  struct TSlot {
    QLineEdit* First[3];
    QLineEdit* Second[3];  // two used for 2D
    QCheckBox* Active;
    QLabel* MaxDeviation;
    QCheckBox* ImportActive;
    QComboBox* ImportTool;
    QComboBox* ImportResult;
  };
  void BuildPage(QWidget* page, int index);
  void ActiveClick(int slot);
  void UpdateImportActions();
  void ShowMaxDeviation(const TPointTable3DTool& tool);
  bool camera_;
  int secondCount_;
  std::vector<TSlot> slots_;
};

class TExternalReference3DConfig : public TPointTable3DConfig {
  Q_OBJECT
 public:
  explicit TExternalReference3DConfig(QWidget* parent = nullptr);

 protected:
  void Compute(TPointTable3DTool& tool) override;
};

class TExternalCoordinates3DConfig : public TPointTable3DConfig {
  Q_OBJECT
 public:
  explicit TExternalCoordinates3DConfig(QWidget* parent = nullptr);

 protected:
  void Compute(TPointTable3DTool& tool) override;
};

}  // namespace zyl
