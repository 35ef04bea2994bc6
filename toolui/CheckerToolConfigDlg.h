// The one dialog in which every tool is configured: it hosts the tool's configuration frame
// (made by the frame factory registered for the tool's frame class; the base frame when none
// is registered), a toolbar, OK / Cancel / Apply / Help, the template box, the visualisation
// choice and a status bar, and moves settings between frame and tool on Apply and OK.
// Modeless; the opener sets OnApply, shows it and frees it after it closed.
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

#include "foundation/ui/ResultView.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace zyl {

class TCustomCheckerTool;
class TCustomCheckerToolConfig;
class TRadioGroup;


class TCheckerToolConfigDlg : public QDialog {
  Q_OBJECT
 public:
  using TApplyEvent = std::function<void(TCheckerToolConfigDlg& dlg, TCustomCheckerTool& tool,
                                         bool execute)>;

  TCheckerToolConfigDlg(QWidget* owner, TCustomCheckerTool& tool);
  ~TCheckerToolConfigDlg() override;

  // ValidateControls, ControlsToTool, OnApply, caption and frame update; false after an
  // error, which is shown as "Configuration Error !" and the message.
  bool ApplyChanges(bool execute);
  int Visualization() const;
  void SetVisualization(int mode);
  void Update();
  void UpdateCaption();
  void UpdateToggles();
  void UpdateStatusBar();

  // Places the dialog from the tool's remembered position for the current screen resolution
  // (its "GUI.Config" positions), kept on the screen; false, dialog untouched, without one.
  // Runs by itself when the dialog is first shown, so a remembered place wins over the
  // opener's; hiding the dialog (OK, Cancel, close) remembers its place again.
  bool RestorePosition();
  void StorePosition();

  TCustomCheckerToolConfig* Frame() const { return frame_; }
  TCustomCheckerTool& Tool() const { return tool_; }

  TApplyEvent OnApply;
  // Shows the image of an index (the opener's image view); without it the tool list's
  // OnShowImage is asked.
  std::function<void(TCheckerToolConfigDlg& dlg, int imageIndex)> OnShowImage;
  // The tool's result dialog window while it exists (the tool keeps it).
  QWidget* ResultDialog() const;

  // Handlers (public: hosts and tests drive them like the user).
  void aExecuteExecute();
  void aShowImageExecute();
  void aScriptsExecute();
  void aConsoleWindowExecute();
  void aResultDialogExecute();
  void bApplyClick();
  void bOKClick();
  void bCloseClick();
  // The help topic Tools/<group>/<type>.htm; enabled only when the help file has it.
  void bHelpClick();
  void bSaveTemplateClick();
  void bSaveAsTemplateClick();
  void ToggleClick(QObject* sender);

  QToolBar* ToolBar;
  QAction* aExecute;
  QAction* aShowImage;
  QAction* aScripts;
  QAction* aConsoleWindow;
  QAction* aResultDialog;
  QToolButton* tbActive;
  QToolButton* tbManualExecute;
  QToolButton* tbThreaded;
  QPushButton* bOK;
  QPushButton* bClose;
  QPushButton* bApply;
  QPushButton* bHelp;
  QGroupBox* gbTemplate;
  QPushButton* bSaveTemplate;
  QPushButton* bSaveAsTemplate;
  QLabel* lTemplateBased;
  TRadioGroup* rgVisibility;
  QStatusBar* SBar;
  QLabel* SBarPanels[3];

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* DeepestActivePage() const;
  // Bounds the frame's area by the screen the dialog opens on, so that a frame too big for it
  // scrolls inside a dialog that lies on the screen.
  void FitFrameToScreen();
  bool placed_ = false;
  class TFrameScroller* scroller_ = nullptr;
  QVBoxLayout* buttonColumn_ = nullptr;
  TCustomCheckerTool& tool_;
  TCustomCheckerToolConfig* frame_ = nullptr;  // set once the frame is made (its own widgets look here)
  QWidget* scriptsReturnPage_ = nullptr;
};

}  // namespace zyl
