// The Python script tool's frame: the script editor with a status bar of position, modified
// mark and the last error, and the overlay colours.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QStatusBar;

namespace zyl {

class TOverlayColorSelector;
class TPythonEditor;

class TPythonScriptConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TPythonScriptConfig(QWidget* parent = nullptr);
  ~TPythonScriptConfig() override;
  bool Sizeable() const override { return true; }
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  // A script error of the tool: the line (or, for 0 and less, the first line whose text the
  // message holds) becomes current, panel 3 shows the message.
  void ShowError(int line, const QString& message);
  // The double click on the status bar: panel 3's text in a message box.
  void SBDblClick();
  QString PanelText(int panel) const;

  TPythonEditor* Editor;
  QStatusBar* SB;
  TOverlayColorSelector* OverlayColorSelector;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* panels_[3];
};

}  // namespace zyl
