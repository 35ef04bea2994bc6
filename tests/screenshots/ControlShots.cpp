// The control's dialogs and the test container hosting the control on the sample.
#include "Screenshots.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "control/ui/AboutDlg.h"
#include "testcontainer/TestContainerDlg.h"

namespace {

// Resolved from the executable's own folder, not the working directory, so it still holds after
// TFrameHolder has changed the current directory.
QString LibFolder() { return QCoreApplication::applicationDirPath() + "/../lib"; }

// The control registered in a registration file of the shot's own.
bool RegisterControl() {
  // The variable is set before the command runs because the child process inherits the environment
  // of this one. It also stays set in this process afterwards, and the 1 overwrites a value that
  // is already there.
  QString reg = zyl::shots::TempDir() + "/ComRegistry.ini";
  setenv("ZYL_COM_REGISTRY", reg.toLocal8Bit().constData(), 1);
  QString cmd = QCoreApplication::applicationDirPath() + "/zylregsvr " + LibFolder() + "/libZylOstrel.so > /dev/null";
  // std::system blocks until the command ends. Zero counts as success; a missing program or a
  // non-zero exit gives false. Standard output is dropped, while error messages still reach the
  // console.
  return std::system(cmd.toLocal8Bit().constData()) == 0;
}

// Polls `done` between short runs of the event loop. A condition that already holds returns at
// once without processing events, and a timeout returns just as quietly, so a caller that must
// know the outcome has to test the condition again.
void Wait(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

ZYL_SCREENSHOT("TZYLAboutDlg", [] {
  // The file is set first, so that it is in place when the dialog is created.
  zyl::SetAboutFile((LibFolder() + "/libZylOstrel.so").toStdString());
  // release() ends the smart pointer's ownership; without it the dialog would be destroyed when
  // the lambda returns.
  return static_cast<QWidget*>(zyl::CreateAboutDlg(nullptr).release());
});

ZYL_SCREENSHOT("CTestContainerDlg", []() -> QWidget* {
  // Registration comes before the container is built, and a failure gives the shot no widget at
  // all.
  if (!RegisterControl()) {
    fprintf(stderr, "CTestContainerDlg: the control could not be registered\n");
    return nullptr;
  }
  namespace fs = std::filesystem;
  fs::path work = fs::path(zyl::shots::TempDir().toStdString()) / "ostrel";
  // The shot works on a fresh copy, so changes left by an earlier run don't show and the sample
  // itself isn't written to. remove_all accepts a folder that does not exist yet.
  fs::remove_all(work);
  fs::copy(fs::path(zyl::shots::SampleDir().toStdString()) / "ZYLImage", work, fs::copy_options::recursive);
  auto* dlg = new zyl::CTestContainerDlg(QString::fromStdString((work / "ZYLImage.vrk").string()));
  dlg->show();
  auto* snapshot = dlg->findChild<QAction*>("aSnapshot");
  // An enabled action is taken as the sign that the snapshot is over. If it hasn't come back after
  // 5 seconds the shot goes on regardless, and if no action has that name the snapshot is left
  // out.
  if (snapshot) {
    dlg->OnSnapshot();
    Wait([&] { return snapshot->isEnabled(); }, 5000);
  }
  if (auto* e = dlg->findChild<QLineEdit*>("eCommand")) e->setText("Info");
  if (auto* e = dlg->findChild<QLineEdit*>("eParams")) e->setText("hello from the container");
  // Runs once both fields are filled, so the command and its parameters are there to be used.
  dlg->OnExecute();
  return dlg;
});

#include <QFileDialog>
#include <QTreeView>

// The container's "Open" dialog on the sample's folder, its columns fitted once it is read.
ZYL_SCREENSHOT("OpenConfigDialog", []() -> QWidget* {
  namespace fs = std::filesystem;
  fs::path work = fs::path(zyl::shots::TempDir().toStdString()) / "ostrel_open";
  fs::remove_all(work);
  fs::copy(fs::path(zyl::shots::SampleDir().toStdString()) / "ZYLImage", work, fs::copy_options::recursive);
  QFileDialog* dlg = zyl::MakeOpenConfigDialog(QString::fromStdString((work / "ZYLImage.vrk").string()), nullptr).release();
  dlg->show();
  auto* tree = dlg->findChild<QTreeView*>("treeView");
  // The file dialog's model reads folders in the background, so rows appear only while events are
  // processed. Three rows end the wait. Without a tree view the condition stays false and the full
  // 5 seconds pass.
  Wait([&] { return tree && tree->model()->rowCount(tree->rootIndex()) >= 3; }, 5000);
  // Follows the wait because widths fitted to an empty list would not suit the names that arrive
  // later.
  zyl::FitFileDialogColumns(*dlg);
  return static_cast<QWidget*>(dlg);
});

#include "control/ui/ZYLImagePropertyPage.h"

ZYL_SCREENSHOT("TZYLImagePropertyPage", [] {
  auto* page = new zyl::TZYLImagePropertyPage;
  if (auto* e = page->findChild<QLineEdit*>("eConfigFile")) e->setText("/home/user/ZylOstrel/ZYLImage.vrk");
  // The check box is looked up as a plain QWidget and then cast unchecked, so the object with this
  // name must derive from QAbstractButton.
  if (auto* c = page->findChild<QWidget*>("cbImage")) static_cast<QAbstractButton*>(c)->setChecked(true);
  if (auto* c = page->findChild<QWidget*>("cbCamera")) static_cast<QAbstractButton*>(c)->setChecked(true);
  return static_cast<QWidget*>(page);
});

// ---- the main frame on the sample, one shot a page ----

#include <QTabBar>
#include <QVBoxLayout>

#include "control/ui/ImgViewQt.h"

namespace {

// Holds a main frame for the shot; the frame goes before its holder.
class TFrameHolder : public QWidget {
 public:
  TFrameHolder() {
    namespace fs = std::filesystem;
    fs::path work = fs::path(zyl::shots::TempDir().toStdString()) / "frame";
    fs::remove_all(work);
    fs::copy(fs::path(zyl::shots::SampleDir().toStdString()) / "ZYLImage", work, fs::copy_options::recursive);
    frame = std::make_unique<zyl::TImgViewQt>("ImgViewShot");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(frame->Widget(this));
    // This changes the working directory of the whole process, and it stays changed after the
    // holder is gone. It is done before the configuration is loaded.
    QDir::setCurrent(QString::fromStdString(work.string()));
    frame->SetConfigFile((work / "ZYLImage.vrk").string());
    // 15 has its four lowest bits set, in step with the four page indexes, 0 to 3, that the shots
    // below ask for.
    frame->SetTabMask(15);
    resize(900, 600);
  }
  // The frame is destroyed in the destructor body, while the holder is still a complete widget and
  // before the QWidget base deletes its remaining children.
  ~TFrameHolder() override { frame.reset(); }
  // Waits until a snapshot is possible again before running the command, so the inspection doesn't
  // start while the image is still being taken. The last call lets pending repaints and queued
  // signals through.
  void Snap() {
    frame->Snapshot();
    Wait([&] { return frame->SnapshotEnabled(); }, 5000);
    frame->ExecuteCmd("Inspect", "");
    QCoreApplication::processEvents();
  }
  void Page(int tab) { frame->FrameWidget()->TabCtrl()->setCurrentIndex(tab); }
  std::unique_ptr<zyl::TImgViewQt> frame;
};

// Each call builds a new holder, which also wipes and recopies the "frame" folder. The page is
// switched last, after the snapshot and inspection have run.
QWidget* FrameShot(int tab) {
  auto* h = new TFrameHolder;
  h->show();
  h->Snap();
  h->Page(tab);
  return h;
}

}  // namespace

ZYL_SCREENSHOT("TImgView", [] { return FrameShot(0); });
ZYL_SCREENSHOT("TImgView.Scripts", [] { return FrameShot(1); });
ZYL_SCREENSHOT("TImgView.Camera", [] { return FrameShot(2); });
ZYL_SCREENSHOT("TImgView.Misc", [] { return FrameShot(3); });
