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

QString LibFolder() { return QCoreApplication::applicationDirPath() + "/../lib"; }

// The control registered in a registration file of the shot's own.
bool RegisterControl() {
  QString reg = zyl::shots::TempDir() + "/ComRegistry.ini";
  setenv("ZYL_COM_REGISTRY", reg.toLocal8Bit().constData(), 1);
  QString cmd = QCoreApplication::applicationDirPath() + "/zylregsvr " + LibFolder() + "/libZylOstrel.so > /dev/null";
  return std::system(cmd.toLocal8Bit().constData()) == 0;
}

void Wait(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

ZYL_SCREENSHOT("TZYLAboutDlg", [] {
  zyl::SetAboutFile((LibFolder() + "/libZylOstrel.so").toStdString());
  return static_cast<QWidget*>(zyl::CreateAboutDlg(nullptr).release());
});

ZYL_SCREENSHOT("CTestContainerDlg", []() -> QWidget* {
  if (!RegisterControl()) {
    fprintf(stderr, "CTestContainerDlg: the control could not be registered\n");
    return nullptr;
  }
  namespace fs = std::filesystem;
  fs::path work = fs::path(zyl::shots::TempDir().toStdString()) / "ostrel";
  fs::remove_all(work);
  fs::copy(fs::path(zyl::shots::SampleDir().toStdString()) / "ZYLImage", work, fs::copy_options::recursive);
  auto* dlg = new zyl::CTestContainerDlg(QString::fromStdString((work / "ZYLImage.vrk").string()));
  dlg->show();
  auto* snapshot = dlg->findChild<QAction*>("aSnapshot");
  if (snapshot) {
    dlg->OnSnapshot();
    Wait([&] { return snapshot->isEnabled(); }, 5000);
  }
  if (auto* e = dlg->findChild<QLineEdit*>("eCommand")) e->setText("Info");
  if (auto* e = dlg->findChild<QLineEdit*>("eParams")) e->setText("hello from the container");
  dlg->OnExecute();
  return dlg;
});

#include "control/ui/ZYLImagePropertyPage.h"

ZYL_SCREENSHOT("TZYLImagePropertyPage", [] {
  auto* page = new zyl::TZYLImagePropertyPage;
  if (auto* e = page->findChild<QLineEdit*>("eConfigFile")) e->setText("/home/user/ZylOstrel/ZYLImage.vrk");
  if (auto* c = page->findChild<QWidget*>("cbImage")) static_cast<QAbstractButton*>(c)->setChecked(true);
  if (auto* c = page->findChild<QWidget*>("cbCamera")) static_cast<QAbstractButton*>(c)->setChecked(true);
  return static_cast<QWidget*>(page);
});
