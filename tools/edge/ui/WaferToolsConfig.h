// The frames of the wafer tools with plain settings: find wafer, wafer edge faults, wafer saw
// mark (the edge tool family's frame without a base line), wafer surface faults and wafer
// separator; and the registration of every wafer tool's frame.
#pragma once

#include "tools/edge/ui/EdgeFamilyConfig.h"

class QComboBox;
class QRadioButton;

namespace zyl {

class TFindWaferToolConfig : public TEdgeFamilyConfig {
  Q_OBJECT

 public:
  explicit TFindWaferToolConfig(QWidget* parent = nullptr);
};

class TWaferEdgeFaultsToolConfig : public TEdgeFamilyConfig {
  Q_OBJECT

 public:
  explicit TWaferEdgeFaultsToolConfig(QWidget* parent = nullptr);

  QComboBox* cbMode = nullptr;

 protected:
  void LoadOwn(TCustomCheckerTool& tool) override;
  void StoreOwn(TCustomCheckerTool& tool) override;
};

class TWaferSawMarkToolConfig : public TEdgeFamilyConfig {
  Q_OBJECT

 public:
  explicit TWaferSawMarkToolConfig(QWidget* parent = nullptr);

  // Refills the result combo with the chosen tool's results, its first one selected.
  void cbSizeToolChange();

  QComboBox *cbSizeTool = nullptr, *cbSizeParam = nullptr;
  QCheckBox* cbNotchFilter = nullptr;
  QRadioButton *rbForwards = nullptr, *rbBackwards = nullptr, *rbBoth = nullptr;

 protected:
  void LoadOwn(TCustomCheckerTool& tool) override;
  void StoreOwn(TCustomCheckerTool& tool) override;
};

class TWaferSurfaceFaultsToolConfig : public TEdgeFamilyConfig {
  Q_OBJECT

 public:
  explicit TWaferSurfaceFaultsToolConfig(QWidget* parent = nullptr);

  QLineEdit* eFilename = nullptr;

 protected:
  void LoadOwn(TCustomCheckerTool& tool) override;
  // Takes the file name and loads the calibration again.
  void StoreOwn(TCustomCheckerTool& tool) override;
};

class TWaferSeparatorToolConfig : public TEdgeFamilyConfig {
  Q_OBJECT

 public:
  explicit TWaferSeparatorToolConfig(QWidget* parent = nullptr);
};

// Registers the frames of every wafer tool (done when the library loads as well).
bool RegisterWaferToolFrames();

}  // namespace zyl
