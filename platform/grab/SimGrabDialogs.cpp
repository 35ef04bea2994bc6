/*
 * Builds a modal dialog from a TSimSettings and copies the widget values back into the caller's
 * struct only after the user confirms. RunSettingsDialog is the blocking path: it checks for a
 * widget application and the right thread, runs the dialog through ExecModal, then calls Read. The
 * folder picker and the error box also go through ExecModal, so a host's prompt bridge can answer
 * these nested prompts too. NewSettingsDialog returns the same dialog without running it.
 */
#include "platform/grab/SimGrabDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <algorithm>
#include <QThread>
#include <QVBoxLayout>

namespace zylsim {

namespace {

// Runs a modal dialog through the host's prompt bridge when the host offers one (so the
// host's prompt, or a test's scripted one, answers it); else its own modal loop.
int ExecModal(QDialog& dialog) {
  if (QCoreApplication* app = QCoreApplication::instance())
    if (QObject* bridge = app->findChild<QObject*>("ZylPromptBridge", Qt::FindDirectChildrenOnly)) {
      // Starts as Rejected, so a bridge method that hands back no value counts as a cancel.
      int result = QDialog::Rejected;
      // The direct connection runs the bridge's method before this call returns, so the references
      // to the local result and the dialog stay valid. invokeMethod yields false when the bridge
      // has no matching method, and control then falls through to the dialog's own loop.
      if (QMetaObject::invokeMethod(bridge, "ExecDialog", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                                    Q_ARG(QDialog*, &dialog)))
        return result;
    }
  return dialog.exec();
}

class TSimSettingsDlg : public QDialog {
 public:
  TSimSettingsDlg(const QString& title, const TSimSettings& s, QWidget* parent) : QDialog(parent) {
    setObjectName("TSimGrabSettingsDlg");
    setWindowTitle(title);
    auto* form = new QFormLayout;
    width_ = Spin("eWidth", 1, 16384, s.Width);
    height_ = Spin("eHeight", 1, 16384, s.Height);
    depth_ = new QComboBox;
    depth_->setObjectName("cbPixelSize");
    for (int d : {8, 15, 16, 24, 32, 96, 160}) depth_->addItem(QString::number(d), d);
    // findData gives -1 for a depth not in the list, and the max turns that into the first entry:
    // a PixelSize of 12 shows as 8, and 8 is what Read then returns.
    depth_->setCurrentIndex(std::max(0, depth_->findData(s.PixelSize)));
    delay_ = Spin("eDelay", 0, 600000, s.DelayMs);
    sync_ = new QCheckBox("Complete within the grab call");
    sync_->setObjectName("cbSyncComplete");
    sync_->setChecked(s.SyncComplete);
    folder_ = new QLineEdit(QString::fromStdString(s.Folder));
    folder_->setObjectName("eFolder");
    folder_->setPlaceholderText("test pattern");
    auto* browse = new QPushButton("...");
    browse->setObjectName("bFolder");
    browse->setFixedWidth(28);
    browse->setToolTip("browse for folder");
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    form->addRow("Width", width_);
    form->addRow("Height", height_);
    form->addRow("Bits per pixel", depth_);
    form->addRow("Delay [ms]", delay_);
    form->addRow("", sync_);
    form->addRow("Image folder", folderRow);
    // These four widgets are created whether or not they are shown, because Read takes a value
    // from each of them unconditionally.
    exposure_ = Real("eExposure", 0.000001, 100.0, s.Exposure, 6);
    contrast_ = Real("eContrast", 0.0, 100.0, s.Contrast, 4);
    brightness_ = Real("eBrightness", 0.0, 100.0, s.Brightness, 4);
    trigger_ = new QCheckBox("HW trigger");
    trigger_->setObjectName("cbHWTrigger");
    trigger_->setChecked(s.HWTrigger);
    if (s.PortParameters) {
      form->addRow("Exposure [s]", exposure_);
      form->addRow("Contrast", contrast_);
      form->addRow("Brightness", brightness_);
      form->addRow("", trigger_);
    } else {
      for (QWidget* w : std::initializer_list<QWidget*>{exposure_, contrast_, brightness_, trigger_}) w->hide();
    }
    auto* note = new QLabel(s.Open ? "The port is open: size and depth change at its next opening." : "");
    note->setObjectName("lNote");
    note->setWordWrap(true);
    note->setVisible(s.Open);
    // Plain OK and Cancel, as in the control's dialogs (standard buttons would carry icons).
    auto* buttons = new QDialogButtonBox;
    buttons->setObjectName("Buttons");
    buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setObjectName("bOK");
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("bCancel");
    // Goes to the override below, so OK closes the dialog only if the folder check passes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TSimSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
      QFileDialog pick(this, "Image folder", folder_->text());
      pick.setObjectName("SimGrabFolderDlg");
      pick.setFileMode(QFileDialog::Directory);
      pick.setOption(QFileDialog::ShowDirsOnly);
      // Leaving the picker without a choice keeps the folder text as it was.
      if (ExecModal(pick) != QDialog::Accepted || pick.selectedFiles().isEmpty()) return;
      folder_->setText(pick.selectedFiles().first());
    });
    // Installing this layout on the dialog makes it the parent of the widgets laid out in it,
    // which are then deleted with it.
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(note);
    l->addWidget(buttons);
  }

  // An empty folder is valid. Otherwise the trimmed text must name an existing directory; if not,
  // the error is shown and the base accept is skipped, which keeps the dialog open with its
  // entries intact.
  void accept() override {
    const QString f = folder_->text().trimmed();
    if (!f.isEmpty() && !QFileInfo(f).isDir()) {
      error_ = QString("The folder \"%1\" does not exist.").arg(f);
      QMessageBox box(QMessageBox::Warning, windowTitle(), error_, QMessageBox::Ok, this);
      box.setObjectName("SimGrabError");
      ExecModal(box);
      return;
    }
    QDialog::accept();
  }

  // Leaves Open and PortParameters untouched, as they are inputs to the dialog only. The folder is
  // trimmed just as in accept, so the stored path is the one that was checked.
  void Read(TSimSettings& s) const {
    s.Width = width_->value();
    s.Height = height_->value();
    s.PixelSize = depth_->currentData().toInt();
    s.DelayMs = delay_->value();
    s.SyncComplete = sync_->isChecked();
    s.Folder = folder_->text().trimmed().toStdString();
    s.Exposure = exposure_->value();
    s.Contrast = contrast_->value();
    s.Brightness = brightness_->value();
    s.HWTrigger = trigger_->isChecked();
  }

 private:
  static QSpinBox* Spin(const char* name, int lo, int hi, int v) {
    auto* s = new QSpinBox;
    s->setObjectName(name);
    // The range must precede the value: a new spin box stops at 99, so a width of 640 would be cut
    // to 99.
    s->setRange(lo, hi);
    s->setValue(std::clamp(v, lo, hi));
    return s;
  }
  static QDoubleSpinBox* Real(const char* name, double lo, double hi, double v, int decimals) {
    auto* s = new QDoubleSpinBox;
    s->setObjectName(name);
    // Decimals come first because the box rounds its range and value to them. At the default of
    // two, the exposure minimum of 0.000001 would become 0.
    s->setDecimals(decimals);
    s->setRange(lo, hi);
    s->setValue(std::clamp(v, lo, hi));
    return s;
  }
  QSpinBox *width_, *height_, *delay_;
  QDoubleSpinBox *exposure_, *contrast_, *brightness_;
  QCheckBox* trigger_;
  QComboBox* depth_;
  QCheckBox* sync_;
  QLineEdit* folder_;
  QString error_;
};

}  // namespace

// The caller owns the result unless a parent is given, which then deletes it.
QDialog* NewSettingsDialog(const std::string& title, const TSimSettings& settings, QWidget* parent) {
  return new TSimSettingsDlg(QString::fromStdString(title), settings, parent);
}

// On false, settings is unchanged.
bool RunSettingsDialog(const std::string& title, TSimSettings& settings) {
  // The cast gives null both without an application object and with one that has no widget
  // support.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // a modal dialog runs only on the application's own thread
  if (!app || QThread::currentThread() != app->thread()) return false;
  TSimSettingsDlg dlg(QString::fromStdString(title), settings, QApplication::activeWindow());
  if (ExecModal(dlg) != QDialog::Accepted) return false;
  dlg.Read(settings);
  return true;
}

}  // namespace zylsim
