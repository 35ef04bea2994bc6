// The camera list view and settings dialog, the image list view and image dialog, and the
// simulated driver's own set-up dialog.
#include "Screenshots.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include <memory>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/ui/CameraConfigDlg.h"
#include "cameras/ui/CameraImageDlg.h"
#include "cameras/ui/CameraImageListView.h"
#include "cameras/ui/CameraListView.h"
#include "platform/grab/SimGrabDialogs.h"

namespace {

using namespace zyl;

// The simulated driver beside the program (lib/), when it was built.
std::string SimDriverFile() {
  // The path is built from the program's own folder, not the working directory, so the shots can
  // be started from anywhere. canonicalFilePath() removes the "..". A missing driver gives an
  // empty string, and the cameras are then filled in without one.
  const QString f = QCoreApplication::applicationDirPath() + "/../lib/libzylsimgrab.so";
  return QFileInfo::exists(f) ? QFileInfo(f).canonicalFilePath().toStdString() : std::string();
}

// Adds three cameras to the list. The first two get the driver and are opened; the third has none
// and stays closed, so a list shows both kinds.
void FillCameras(TCameraList& list, int grabber) {
  const std::string driver = SimDriverFile();
  // Process number and grabber make the name unique: process 4711 with grabber 1 gives
  // "ZylShots4711_1". Two lists in one program, or two programs at once, thus do not share a
  // counter.
  list.SetCounterName("ZylShots" + std::to_string(QCoreApplication::applicationPid()) + "_" + std::to_string(grabber));
  list.BaseFolder = shots::TempDir().toStdString();
  const char* names[] = {"SimCamera", "SimCamera2", "Undefined1"};
  for (int i = 0; i < 3; ++i) {
    TCamera* c = list.AddNew();
    c->SetDriver(i < 2 ? driver : std::string());
    c->SetName(names[i]);
    c->Grabber = grabber;
    c->Port = i;
    c->Timeout = i == 0;
    // Opening comes last, after driver, grabber and port have been set.
    if (i < 2) c->SetOpen(true);
  }
}

// Keeps the cameras the dialogs of a shot edit.
TCameraList& ShotCameras() {
  // The list must be static: the clean-up lambda may not capture, since qAddPostRoutine takes a
  // plain function pointer. Qt calls it while the application object is being destroyed, earlier
  // than the destructors of statics.
  static std::unique_ptr<TCameraList> list;
  if (!list) {
    list = std::make_unique<TCameraList>();
    FillCameras(*list, 0);
    // closed before the driver goes at the program's end
    qAddPostRoutine([] { list.reset(); });
  }
  return *list;
}

// Fills the view's own list, not the shared one, and uses grabber 1 so that its cameras differ
// from those of ShotCameras(), which are on grabber 0.
ZYL_SCREENSHOT("TCameraListView", [] {
  auto* v = new TCameraListView;
  FillCameras(v->List(), 1);
  // The list was filled behind the view's back, so the view is updated before a camera is selected
  // in it.
  v->Update();
  v->SelectCamera(v->List().GetCamera(0));
  v->resize(620, 220);
  return static_cast<QWidget*>(v);
});

ZYL_SCREENSHOT("TCameraConfigDlg", [] {
  auto* d = new TCameraConfigDlg(nullptr, [](const std::string&) { return true; }, nullptr, ShotCameras().GetCamera(0));
  return static_cast<QWidget*>(d);
});

// Shows camera 1, while the plain shot above shows camera 0, the one with Timeout set.
ZYL_SCREENSHOT("TCameraConfigDlg_Errors", [] {
  auto* d = new TCameraConfigDlg(nullptr, {}, nullptr, ShotCameras().GetCamera(1));
  d->Pages->setCurrentIndex(1);
  return static_cast<QWidget*>(d);
});

ZYL_SCREENSHOT("TCameraConfigDlg_FIFO", [] {
  auto* d = new TCameraConfigDlg(nullptr, {}, nullptr, ShotCameras().GetCamera(1));
  d->Pages->setCurrentIndex(3);
  return static_cast<QWidget*>(d);
});

ZYL_SCREENSHOT("TCameraImageListView", [] {
  auto* v = new TCameraImageListView;
  v->SetCameraList(&ShotCameras());
  v->SetMaxCount(12);
  v->SetFileRoot(shots::TempDir().toStdString());
  const char* names[] = {"Top", "Side", "Label"};
  for (int i = 0; i < 3; ++i) {
    TCameraImage* im = v->List().InsertImage(i);
    im->Name = names[i];
    // The remainder shares two cameras among three images: images 0 and 2 use camera 0, image 1
    // uses camera 1.
    im->Camera = ShotCameras().GetCamera(i % 2);
    im->Rotation = i == 1 ? 1 : 0;
    im->Filter = "*_" + std::to_string(i) + ".bmp";
    im->Path = shots::TempDir().toStdString();
    im->FileMode = i == 2;
  }
  // Links the second image to the first, so one row shows a history entry. This is done before
  // Update() so that the view picks it up.
  v->List().GetImage(1)->HistoryLink = true;
  v->List().GetImage(1)->HistoryImage = v->List().GetImage(0);
  v->List().GetImage(1)->HistoryIndex = 1;
  v->Update();
  v->resize(700, 220);
  return static_cast<QWidget*>(v);
});

// No image is passed in; name, file mode and history choices are put straight into the dialog and
// its widgets.
ZYL_SCREENSHOT("TCameraImageDlg", [] {
  auto* d = new TCameraImageDlg(nullptr, [](const std::string&) { return true; }, &ShotCameras());
  d->SetEnableHistory(true);
  d->SetHistoryItems({"Top", "Side"});
  d->eImageName->setText("Label");
  d->cbFileMode->setChecked(true);
  return static_cast<QWidget*>(d);
});

// Needs no camera and no loaded driver: the dialog is built from a settings structure filled in
// here.
ZYL_SCREENSHOT("TSimGrabSettingsDlg", [] {
  zylsim::TSimSettings s;
  s.Open = true;
  s.PortParameters = true;
  s.Folder = shots::TempDir().toStdString();
  return static_cast<QWidget*>(zylsim::NewSettingsDialog("Simulated camera - grabber 1, port 1", s, nullptr));
});

}  // namespace

// The driver's dialog is compiled into the driver module; the picture builds it here.
#include "platform/grab/SimGrabDialogs.cpp"
