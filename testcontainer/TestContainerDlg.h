// OstrelTestContainer's dialog: hosts one ZYLImage control, created by class id through
// the registration file, and exercises it through IZYLImage (dispatch ids) and
// IZYLImageEvents (a connection point) only.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <memory>

#include "platform/com/ConnectionPoint.h"

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace zyl {

class CTestContainerDlg;

// The wrapper of the control: each member calls one dispatch id.  Failures raise
// std::runtime_error with the control's message.
class CZYLImage {
 public:
  CZYLImage() = default;
  ~CZYLImage();
  // Creates the control by class id; false with the reason in `error`.
  bool Create(QString& error);
  bool Created() const { return static_cast<bool>(control_); }
  com::IDispatch* Dispatch() const { return control_.Get(); }
  QWidget* Widget(QWidget* parent);
  bool Advise(com::IDispatch* sink);
  void Unadvise();

  void Snapshot();
  void SetLiveVideo(bool on);
  QString GetConfigFile();
  void SetConfigFile(const QString& name);
  void ExecuteCmd(const QString& command, const QString& params);
  int GetTabMask();
  void SetTabMask(int mask);

 private:
  com::TVariant Call(com::DISPID id, uint16_t flags, const com::TDispArgs& args = {});
  com::ComPtr<com::IDispatch> control_;
  com::ComPtr<com::IConnectionPoint> point_;
  uint32_t cookie_ = 0;
};

class CTestContainerDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kString1 = "Ostrel Test Container";
  static constexpr const char* kString2 = "Tarquen Test Container";

  CTestContainerDlg(const QString& configFile, QWidget* parent = nullptr);
  ~CTestContainerDlg() override;

  CZYLImage& Control() { return control_; }
  QListWidget* EventList() const { return events_; }
  void AddEventLine(const QString& tag, const QString& text);
  void UpdateTitle();

  // Handlers of the dialog's buttons and check boxes.
  void OnSnapshot();
  void OnLiveVideo();
  void OnTab(QCheckBox* box, int bit);
  void OnExecute();
  void OnClear();
  void OnOpen();
  void OnHelp();
  void OnAbout();

 private:
  void InitDialog();
  // Runs a call on the control; a failure is shown as an error through the prompt.
  template <class F>
  void Guard(F&& f);

  QString configFile_;
  CZYLImage control_;
  com::ComPtr<com::IDispatch> sink_;
  QWidget* controlHost_;
  QCheckBox* cbImage_;
  QCheckBox* cbScripts_;
  QCheckBox* cbCamera_;
  QCheckBox* cbMisc_;
  QCheckBox* cbLiveVideo_;
  QLineEdit* eCommand_;
  QLineEdit* eParams_;
  QListWidget* events_;
};

// The size the dialog opens at on a screen of that available size: room for its texts,
// at least the layout's size hint, within the screen.
QSize ContainerOpeningSize(const QSize& hint, const QSize& available);

// The "Open" dialog of a configuration file, filled: default extension "vrk", starting at
// `current`, a new name allowed; its file list's columns are fitted to their contents (and the
// dialog widened for them within the screen) whenever a folder is shown.
std::unique_ptr<QFileDialog> MakeOpenConfigDialog(const QString& current, QWidget* parent);
// Widens every column of the dialog's file list to its contents and the dialog so that they
// all show, within the screen.
void FitFileDialogColumns(QFileDialog& dialog);

// The configuration file name of the start: the command line's tail as it stands, else
// "ZYLImage.vrk".
QString ContainerConfigFile(int argc, char** argv);

}  // namespace zyl
