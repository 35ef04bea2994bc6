// The frames of the external polygon tools: the polygon editor over the tool's list, the
// Reference and, for the second tool, its switches and the transfers between the edited
// polygons and the result polygons.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

namespace zyl {

class TOverlayColorSelector;
class TStrArrEdit4;

class TExternalPolygonConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TExternalPolygonConfig(QWidget* parent = nullptr);
  ~TExternalPolygonConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;

  QGroupBox* gbPolygons;  // "Initial values" for the second tool
  TStrArrEdit4* StrArrEdit;
  QGroupBox* gbReference;
  QComboBox* cbReference;
  TOverlayColorSelector* OverlayColorSelector;

 protected:
  QWidget* setup_;
};

class TExternalPolygon2Config : public TExternalPolygonConfig {
  Q_OBJECT
 public:
  explicit TExternalPolygon2Config(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  // Result polygon i from the editor's polygon i (selected one or all); "Count" unchanged.
  void Transfer(bool all);
  // The editor's polygon i from a valid result polygon i.
  void TransferBack(bool all);

  QGroupBox* gbBehaviour;
  QCheckBox* cbInitValueOnReset;
  QCheckBox* cbPersistent;
  QPushButton* bTransfer;
  QPushButton* bTransferBack;
  QPushButton* bTransferAll;
  QPushButton* bTransferBackAll;
};

}  // namespace zyl
