// The frames of the external point and line tools: initial value, persistence, reset and
// paste switches, clipboard and transfer buttons, the line mode and the Reference.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/VectorAlgebra.h"

namespace zyl {

class TOverlayColorSelector;
class TRadioGroup;

// What both frames share: the switches, the four buttons, the Reference and the colours.
class TExternalGeomConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TExternalGeomConfig(const QString& valueGroup, QWidget* parent = nullptr);
  ~TExternalGeomConfig() override;

  virtual void bPasteROIClick() = 0;
  virtual void bCopyROIClick() = 0;
  // The result "Value" from the edits (valid), then the frame refreshes.
  virtual void bTransferClick() = 0;
  virtual void bTransferBackClick() = 0;

  QGroupBox* gbExternal;
  QGroupBox* gbValue;  // "External data" (point) or "Line" (line)
  QCheckBox* cbPersistent;
  QCheckBox* cbInitValueOnReset;
  QCheckBox* cbTransferPaste;
  QPushButton* bPasteROI;
  QPushButton* bCopyROI;
  QPushButton* bTransfer;
  QPushButton* bTransferBack;
  QGroupBox* gbReference;
  QComboBox* cbReference;
  TOverlayColorSelector* OverlayColorSelector;

 protected:
  // Places a labelled edit in the value group; answers the edit.
  QLineEdit* AddEdit(const char* name, const QString& caption, int row, QLabel** label = nullptr);
  void AddButtons(int row);
  // The common part of ToolToControls / ControlsToTool for a visual tool with these switches.
  void ShowCommon(TCustomCheckerTool& tool, bool persistant, bool initOnReset, bool transferPaste);
  void ApplyCommon(TCustomCheckerTool& tool, bool& persistant, bool& initOnReset, bool& transferPaste);
  virtual void UnhookTool() = 0;
};

class TExternalPointConfig : public TExternalGeomConfig {
  Q_OBJECT
 public:
  explicit TExternalPointConfig(QWidget* parent = nullptr);
  ~TExternalPointConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  void bPasteROIClick() override;
  void bCopyROIClick() override;
  void bTransferClick() override;
  void bTransferBackClick() override;

  QLineEdit* eInitX;
  QLineEdit* eInitY;

 protected:
  void UnhookTool() override;
};

class TExternalLineConfig : public TExternalGeomConfig {
  Q_OBJECT
 public:
  explicit TExternalLineConfig(QWidget* parent = nullptr);
  ~TExternalLineConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  void bPasteROIClick() override;
  void bCopyROIClick() override;
  void bTransferClick() override;
  void bTransferBackClick() override;
  // Shows the second pair of edits in the newly selected mode.
  void LineModeClick();
  // The line the edits hold in the mode shown.
  Lin2f EditedLine() const;

  QLineEdit* eInitPX;
  QLineEdit* eInitPY;
  QLineEdit* eInitVX;
  QLineEdit* eInitVY;
  QLabel* LabelVX;
  QLabel* LabelVY;
  TRadioGroup* rgLineMode;

 protected:
  void UnhookTool() override;

 private:
  void ShowLine(const Lin2f& line, int mode);
  int shownMode_ = 0;
};

}  // namespace zyl
