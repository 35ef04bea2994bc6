// The camera list view, the camera settings dialog, the image list view and the image
// dialog over cameras of the simulated driver, and the driver's own set-up dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QUrl>
#include <QDir>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <fstream>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/CameraTestUtil.h"
#include "cameras/GrabDriver.h"
#include "cameras/ui/CameraConfigDlg.h"
#include "cameras/ui/CameraImageDlg.h"
#include "cameras/ui/CameraImageListView.h"
#include "views/ui/ListBoxDlg.h"
#include "cameras/ui/CameraListView.h"
#include "foundation/Paths.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/ScriptedPrompt.h"

namespace zyl {
namespace {

using camtest::MinDriver;
using camtest::PrivateNamespace;
using camtest::SimDriver;

// Passes back just the text that the command wrote; the result of ExecCmd itself is dropped, so a
// failed command shows up as an unexpected reply.
std::string Reply(TCamera* c, const char* cmd) {
  std::string r;
  c->ExecCmd(cmd, "", r);
  return r;
}

// Gives each test a camera list view with its own counter namespace and its own temporary folder.
// The field changed counts the OnChanged calls of the view, which the tests use to tell user
// actions from changes made in code.
struct CameraViewFixture : ::testing::Test {
  PrivateNamespace ns{"CamUi"};
  TCameraListView view;
  int changed = 0;
  // The process id and the test name both go into the folder name, so tests running at the same
  // time in separate processes do not delete each other's files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("zylcamui" + std::to_string(::getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    std::filesystem::create_directories(dir);
    // The counter name is set before a test adds a camera, because AddSim opens its port at once.
    view.List().SetCounterName(ns.name);
    view.List().BaseFolder = dir.string();
    view.OnChanged = [this](TCameraListView*) { ++changed; };
  }
  void TearDown() override {
    // Cameras are closed before the folder goes. The error_code overload keeps a failed removal
    // from throwing out of the teardown.
    view.List().SetOpen(false);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Adds a camera of the simulated driver and opens it. Driver, name, grabber and port are set
  // before SetOpen, since opening needs them. The port counts from 0 while the grabber here is 1,
  // and the driver calls in the tests below use the same pair, for example (1, 0) for port 0.
  TCamera* AddSim(const std::string& name, int port) {
    TCamera* c = view.List().AddNew();
    c->SetDriver(SimDriver());
    c->SetName(name);
    c->Grabber = 1;
    c->Port = port;
    c->SetOpen(true);
    // The list was changed directly, so the view is refreshed by hand. This does not raise
    // changed: tests expect exactly 1 after a single action.
    view.Update();
    return c;
  }
};

TEST_F(CameraViewFixture, RowsShowNumberNameDriverParametersAndState) {
  TCamera* a = AddSim("SimCamera", 0);
  TCamera* b = view.List().AddNew();
  b->SetName("Undefined1");
  view.Update();
  QTreeWidget* lv = view.ListView();
  ASSERT_EQ(lv->topLevelItemCount(), 2);
  EXPECT_EQ(lv->topLevelItem(0)->text(0), "1");
  EXPECT_EQ(lv->topLevelItem(0)->text(1), "SimCamera");
  EXPECT_EQ(lv->topLevelItem(0)->text(3), QString::fromStdString(a->Description()));
  EXPECT_EQ(lv->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 1);  // open
  EXPECT_EQ(lv->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 0);  // undefined
  a->SetOpen(false);
  // There is no view.Update() before this check, so the change of the open state has to refresh
  // the row by itself.
  EXPECT_EQ(lv->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 3);  // the view follows the open state
  // actions follow the selection
  view.SelectCamera(a);
  // The selected camera is in the first of two rows, so it can move down but not up.
  EXPECT_FALSE(view.Action("aUp")->isEnabled());
  EXPECT_TRUE(view.Action("aDown")->isEnabled());
  EXPECT_TRUE(view.Action("aProperties")->isEnabled());  // the simulated driver has configureCamera
  view.Action("aDown")->trigger();
  EXPECT_EQ(view.List().GetCamera(1), a);
  EXPECT_EQ(view.SelectedCamera(), a);
  // Adding, opening and closing cameras in code were not reported; only the move by the action
  // was.
  EXPECT_EQ(changed, 1);
}

TEST_F(CameraViewFixture, SettingsDialogAppliesToALiveCamera) {
  TCamera* c = AddSim("SimCamera", 0);
  view.SelectCamera(c);
  TScopedPrompt p;
  // The scripted prompt calls this in place of a modal run, and the value returned stands for the
  // result of the dialog. Checks and edits therefore happen while the dialog is alive, and the
  // camera is examined after the action has returned.
  p->OnExec = [](QDialog& d) {
    auto& dlg = static_cast<TCameraConfigDlg&>(d);
    EXPECT_EQ(dlg.windowTitle(), "Camera Settings");
    EXPECT_EQ(dlg.Pages->currentIndex(), 0);
    EXPECT_TRUE(dlg.cbGrabber->isVisibleTo(&dlg));  // two grabbers
    EXPECT_EQ(dlg.cbPort->count(), 4);
    EXPECT_EQ(dlg.LabelInfo->text(), "640 x 480 - 8 bit");
    dlg.cbPort->setCurrentIndex(2);
    dlg.cbHWTrigger->setChecked(true);
    dlg.cbTimeout->setChecked(true);
    dlg.eTimeoutDelay->setText("250");
    dlg.eErrorWidth->setText("WidthTag");  // a name links the setting
    dlg.cbFifo->setChecked(true);
    dlg.eFifoSize->setText("3");
    // Clicking the button, rather than calling accept, also covers the connection from the button
    // to the dialog.
    QTest::mouseClick(dlg.bOK, Qt::LeftButton);
    return dlg.result();
  };
  view.Action("aEdit")->trigger();
  EXPECT_EQ(c->Port, 2);
  EXPECT_TRUE(c->IsOpen());
  EXPECT_TRUE(c->HWTrigger);
  // The field and the driver property are checked separately: the tick has to reach the open port,
  // not just the camera object.
  int32_t trig = 0;
  EXPECT_TRUE(c->GetProperty("HWTrigger", trig));
  EXPECT_EQ(trig, 1);
  EXPECT_TRUE(c->Timeout);
  EXPECT_EQ(c->Delay.Value, 250);
  EXPECT_EQ(c->ErrorWidth.Tag, "WidthTag");
  int fifo = 0;
  // The fifo is only reachable inside the callback, so its count is copied out to be checked
  // afterwards.
  c->WithBitmapFifo([&](TBitmapFifo& f) { fifo = f.Count(); });
  EXPECT_EQ(fifo, 3);
  EXPECT_EQ(changed, 1);
  // typing a number keeps the link
  p->OnExec = [](QDialog& d) {
    auto& dlg = static_cast<TCameraConfigDlg&>(d);
    EXPECT_EQ(dlg.eErrorWidth->text(), "WidthTag");
    // A number replaces the value and leaves the tag in place. Value becomes 50 while Tag is still
    // WidthTag, so a later edit must not be read as removing the link.
    dlg.eErrorWidth->setText("50");
    dlg.accept();
    return dlg.result();
  };
  view.Action("aEdit")->trigger();
  EXPECT_EQ(c->ErrorWidth.Value, 50);
  EXPECT_EQ(c->ErrorWidth.Tag, "WidthTag");
}

TEST_F(CameraViewFixture, RenamingToAnotherCamerasNameChangesNothing) {
  TCamera* a = AddSim("SimCamera", 0);
  AddSim("SimCamera2", 1);
  view.SelectCamera(a);
  TScopedPrompt p;
  p->OnExec = [](QDialog& d) {
    auto& dlg = static_cast<TCameraConfigDlg&>(d);
    dlg.eCamera->setText("SimCamera2");
    // A second, valid change goes along with the refused name. That OpenOnReset is still true
    // afterwards shows that the edit is dropped as a whole and not setting by setting.
    dlg.cbOpenOnReset->setChecked(false);
    dlg.accept();
    return dlg.result();
  };
  view.Action("aEdit")->trigger();
  EXPECT_EQ(a->GetName(), "SimCamera");
  EXPECT_TRUE(a->OpenOnReset);
  // "Undefined" gives the first free undefined name
  p->OnExec = [](QDialog& d) {
    auto& dlg = static_cast<TCameraConfigDlg&>(d);
    dlg.eCamera->setText("Undefined");
    dlg.accept();
    return dlg.result();
  };
  view.Action("aEdit")->trigger();
  EXPECT_TRUE(TCameraList::StartsWithUndefined(a->GetName()));
}

TEST_F(CameraViewFixture, ADriverChangeClosesThePortThroughTheOldDriver) {
  TCamera* c = AddSim("SimCamera", 3);
  // The old driver is remembered here because c->Driver() gives another one after the change, and
  // the old one is needed to look at its port.
  TDLLInterface* sim = c->Driver();
  TScopedPrompt p;
  // FileNames is the scripted answer to the file dialog that the driver button opens.
  p->FileNames = {QString::fromStdString(MinDriver())};
  TCameraConfigDlg dlg(nullptr, {}, {}, c);
  QTest::mouseClick(dlg.bDriver, Qt::LeftButton);
  // the simulated port is closed: it opens again through the simulated driver
  int32_t size[2] = {0, 0};
  // A non-zero answer means that the port could be opened, which shows that the camera gave it up
  // through the driver that had opened it.
  EXPECT_NE(sim->OpenPort(1, 3, "SimCamera", size), 0);
  // Closes the port opened by the check itself, so that it does not stay taken.
  sim->ClosePort(1, 3);
  EXPECT_NE(c->Driver(), sim);
  EXPECT_FALSE(dlg.cbGrabber->isVisibleTo(&dlg));  // one grabber: the list and its label hide
  EXPECT_FALSE(dlg.bProperties->isEnabled());      // neither configure export
  EXPECT_TRUE(dlg.eDriver->text().endsWith("libzylmingrab.so"));
}

TEST_F(CameraViewFixture, AFileThatIsNotADriverIsRefusedAndTheOldDriverStays) {
  TCamera* c = AddSim("SimCamera", 0);
  const std::string bogus = (dir / "notadriver.so").string();
  // The file exists and has the usual extension, so the refusal must come from its content and not
  // from a missing file.
  std::ofstream(bogus) << "not a library";
  TScopedPrompt p;
  p->FileNames = {QString::fromStdString(bogus)};
  TCameraConfigDlg dlg(nullptr, {}, {}, c);
  QTest::mouseClick(dlg.bDriver, Qt::LeftButton);
  ASSERT_EQ(p->Messages().size(), 1);
  EXPECT_TRUE(p->LastMessage().contains("is not a camera driver"));
  EXPECT_EQ(c->DriverFileName(), SimDriver());
  // A failed choice must not cost the working camera its port: the old driver is kept and the
  // camera is still open.
  EXPECT_TRUE(c->IsOpen());
  // typed into the edit, OK is refused as well
  dlg.eDriver->setText(QString::fromStdString(bogus));
  dlg.accept();
  // Messages add up over the life of the prompt, so 2 means one more message than after the button
  // click.
  EXPECT_EQ(p->Messages().size(), 2);
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  // the view's driver action refuses it too
  view.SelectCamera(c);
  p->FileNames = {QString::fromStdString(bogus)};
  view.Action("aDriver")->trigger();
  EXPECT_EQ(c->DriverFileName(), SimDriver());
}

TEST_F(CameraViewFixture, NewCameraWithATakenNameIsDiscarded) {
  AddSim("SimCamera", 0);
  TScopedPrompt p;
  p->OnExec = [](QDialog& d) {
    auto& dlg = static_cast<TCameraConfigDlg&>(d);
    dlg.eCamera->setText("SimCamera");
    dlg.accept();
    return dlg.result();
  };
  view.Action("aNew")->trigger();
  // The dialog was accepted, yet the count is still 1: the camera made for the dialog is removed
  // again when its name is taken.
  EXPECT_EQ(view.Count(), 1);
  p->OnExec = [](QDialog& d) {
    auto& dlg = static_cast<TCameraConfigDlg&>(d);
    dlg.eCamera->setText("SimCamera2");
    dlg.eDriver->setText(QString::fromStdString(SimDriver()));
    dlg.cbPort->setCurrentIndex(1);
    dlg.accept();
    return dlg.result();
  };
  view.Action("aNew")->trigger();
  ASSERT_EQ(view.Count(), 2);
  EXPECT_EQ(view.List().GetCamera(1)->GetName(), "SimCamera2");
  // Nothing here calls SetOpen; accepting the dialog with a valid driver and port opens the new
  // camera.
  EXPECT_TRUE(view.List().GetCamera(1)->IsOpen());
}

TEST_F(CameraViewFixture, ExportAndImportAndABadFileKeepsTheList) {
  AddSim("SimCamera", 0);
  TScopedPrompt p;
  const QString file = QString::fromStdString((dir / "Cams.vrk").string());
  p->FileNames = {file};
  view.Action("aExport")->trigger();
  ASSERT_TRUE(std::filesystem::exists(file.toStdString()));
  // The list is emptied first, so the camera found after the import can only come from the file.
  view.List().Delete(0);
  view.Update();
  p->FileNames = {file};
  view.Action("aImport")->trigger();
  ASSERT_EQ(view.Count(), 1);
  EXPECT_EQ(view.List().GetCamera(0)->GetName(), "SimCamera");
  // The import restores the open state as well as the settings, without a call to SetOpen.
  EXPECT_TRUE(view.List().GetCamera(0)->IsOpen());
  const std::string junk = (dir / "junk.vrk").string();
  std::ofstream(junk) << "\x01\x02 no document";
  p->FileNames = {QString::fromStdString(junk)};
  view.Action("aImport")->trigger();
  // The count of 1 shows that an unreadable file is detected before the present cameras are given
  // up.
  EXPECT_EQ(view.Count(), 1);
  EXPECT_TRUE(p->LastMessage().contains("not a camera configuration file"));
}

// The driver's own modal dialog reaches the host's prompt through the prompt bridge: the
// scripted prompt fills it and answers what the dialog's own buttons made of it.
void DriveDriverDialog(TScopedPrompt& p, std::function<void(QDialog&)> fill) {
  // The function is captured by value because the handler is called after DriveDriverDialog has
  // returned.
  p->OnExec = [fill](QDialog& d) {
    // Any other dialog is rejected unfilled, so a lookup by child name cannot hit a dialog that
    // lacks those children.
    if (d.objectName() != "TSimGrabSettingsDlg") return int(QDialog::Rejected);
    fill(d);
    // The result is read from the dialog and not assumed: if accept is refused by the dialog, the
    // caller sees it as rejected.
    return d.result();
  };
}

TEST_F(CameraViewFixture, TheDriversPortDialogSetsExposureContrastBrightnessAndTrigger) {
  TCamera* c = AddSim("SimCamera", 0);
  TCameraConfigDlg dlg(nullptr, {}, {}, c);
  TScopedPrompt p;
  DriveDriverDialog(p, [](QDialog& d) {
    d.findChild<QDoubleSpinBox*>("eExposure")->setValue(0.02);
    d.findChild<QDoubleSpinBox*>("eContrast")->setValue(0.5);
    d.findChild<QDoubleSpinBox*>("eBrightness")->setValue(2.0);
    d.findChild<QCheckBox*>("cbHWTrigger")->setChecked(true);
    d.accept();
  });
  // the camera dialog's Properties opens configureCamera; the port dialog is configure
  EXPECT_TRUE(c->Driver()->Configure(static_cast<QWidget*>(&dlg), 1, 0));
  // The reply lists exposure, contrast and brightness in that order, separated by semicolons, so
  // the three values set above come back as 0.02;0.5;2.
  EXPECT_EQ(Reply(c, "GetParams"), "0.02;0.5;2");
  int32_t trig = 0;
  c->GetProperty("HWTrigger", trig);
  EXPECT_EQ(trig, 1);
  // cancelled: nothing changes, the answer is "not done"
  DriveDriverDialog(p, [](QDialog& d) {
    d.findChild<QDoubleSpinBox*>("eExposure")->setValue(0.5);
    d.reject();
  });
  EXPECT_FALSE(c->Driver()->Configure(nullptr, 1, 0));
  // The comparison is with the values accepted earlier, not with the defaults, so a cancel is
  // shown to keep the last settings.
  EXPECT_EQ(Reply(c, "GetParams"), "0.02;0.5;2");
}

TEST_F(CameraViewFixture, TheDriversDialogRefusesAMissingFolderThroughThePrompt) {
  TCamera* c = AddSim("SimCamera", 0);
  TScopedPrompt p;
  QStringList shown;
  QString error;
  // This handler is entered twice, the second time from within the first: accept raises the error
  // box while the settings dialog is still being handled. The names in shown record that order.
  p->OnExec = [&](QDialog& d) {
    shown << d.objectName();
    if (auto* box = qobject_cast<QMessageBox*>(&d)) {
      error = box->text();
      return int(QMessageBox::Ok);
    }
    // The exposure itself is valid. It is changed so that the last check can tell whether a
    // refused folder also holds back the other fields.
    d.findChild<QDoubleSpinBox*>("eExposure")->setValue(0.25);
    d.findChild<QLineEdit*>("eFolder")->setText(QString::fromStdString((dir / "no such folder").string()));
    d.accept();  // refused: the dialog stays open, so its result is still "rejected"
    return d.result();
  };
  EXPECT_FALSE(c->Driver()->Configure(nullptr, 1, 0));
  EXPECT_EQ(shown, (QStringList{"TSimGrabSettingsDlg", "SimGrabError"}));
  EXPECT_TRUE(error.contains("does not exist")) << error.toStdString();
  // These are the values of a camera that was not set up in this test; 0.25 must not appear as the
  // exposure.
  EXPECT_EQ(Reply(c, "GetParams"), "0.01;0.35;1");
}

TEST_F(CameraViewFixture, TheDriversFolderButtonAsksThroughThePrompt) {
  TCamera* c = AddSim("SimCamera", 0);
  const std::filesystem::path pictures = dir / "pictures";
  std::filesystem::create_directories(pictures);
  TScopedPrompt p;
  QString folderShown;
  p->OnExec = [&](QDialog& d) {
    // The click on the folder button below comes back into this same handler with the folder
    // dialog, so that case is sorted out first.
    if (auto* pick = qobject_cast<QFileDialog*>(&d)) {
      EXPECT_EQ(pick->objectName(), "SimGrabFolderDlg");
      EXPECT_EQ(pick->fileMode(), QFileDialog::Directory);
      pick->setDirectory(QString::fromStdString(pictures.string()));  // the user went there
      return int(QDialog::Accepted);
    }
    // The handler replaces the modal run that would show the dialog, so it is shown here to give
    // the click a visible button.
    d.show();
    QTest::mouseClick(d.findChild<QPushButton*>("bFolder"), Qt::LeftButton);
    // The click returns only after the nested folder dialog has been answered, so the edit already
    // holds the chosen folder.
    folderShown = d.findChild<QLineEdit*>("eFolder")->text();
    // The settings dialog is rejected after the folder was picked, which is why Configure answers
    // false although the folder dialog was accepted.
    d.reject();
    return d.result();
  };
  EXPECT_FALSE(c->Driver()->Configure(nullptr, 1, 0));
  // Compared as QDir objects, so that differences in spelling such as a trailing slash do not
  // matter.
  EXPECT_EQ(QDir(folderShown), QDir(QString::fromStdString(pictures.string()))) << folderShown.toStdString();
}

TEST_F(CameraViewFixture, TheDriversCameraDialogChangesTheCameraAtItsNextOpening) {
  TCamera* c = AddSim("SimCamera3", 3);
  TScopedPrompt p;
  DriveDriverDialog(p, [](QDialog& d) {
    d.findChild<QSpinBox*>("eWidth")->setValue(320);
    d.findChild<QSpinBox*>("eHeight")->setValue(200);
    d.accept();
  });
  view.SelectCamera(c);
  view.Action("aProperties")->trigger();
  // The action has to leave the camera open again with the new size, since the driver uses the
  // size only when a port is opened. Width and height are read from the camera, not from the
  // dialog.
  EXPECT_TRUE(c->IsOpen());
  EXPECT_EQ(c->ImageWidth(), 320);
  EXPECT_EQ(c->ImageHeight(), 200);
  EXPECT_EQ(changed, 1);
}

// Adds an image list view on top of the camera view. Images point at cameras of view.List(), which
// sets the order of setting up and tearing down.
struct ImageViewFixture : CameraViewFixture {
  TCameraImageListView images;
  int imageChanges = 0;
  void SetUp() override {
    // The base comes first, so the camera list has its counter name and folder before the image
    // view is linked to it.
    CameraViewFixture::SetUp();
    images.SetCameraList(&view.List());
    images.SetMaxCount(12);
    images.OnChanged = [this](TCameraImageListView*) { ++imageChanges; };
  }
  void TearDown() override {
    // Images are cleared before the cameras are closed, because each one may still hold a pointer
    // to a camera.
    images.List().Clear();
    CameraViewFixture::TearDown();
  }
  // Appends an image at the end and binds it to the camera at the zero-based index cam. The camera
  // has to be in the list already. As with AddSim, this is not counted in imageChanges.
  TCameraImage* AddImage(const std::string& name, const std::string& filter, int cam = 0) {
    TCameraImage* im = images.List().InsertImage(images.Count());
    im->Name = name;
    im->Filter = filter;
    im->Camera = view.List().GetCamera(cam);
    images.Update();
    return im;
  }
};

TEST_F(ImageViewFixture, NewProposesTheNextPatternAfterTheBaseImage) {
  AddSim("SimCamera", 0);
  AddImage("Image0", "*_0.bmp");
  TCameraImage* one = AddImage("Image1", "*_1.bmp");
  // The selected image is the base for the proposal: from *_1.bmp the number goes up by one and
  // the extension is kept, giving *_2.bmp.
  images.Select(one);
  TScopedPrompt p;
  QString proposed;
  p->OnExec = [&](QDialog& d) {
    auto& dlg = static_cast<TCameraImageDlg&>(d);
    proposed = dlg.eFilter->text();
    EXPECT_FALSE(dlg.bOK->isEnabled());  // no name yet
    dlg.eImageName->setText("Image2");
    EXPECT_TRUE(dlg.bOK->isEnabled());
    dlg.accept();
    return dlg.result();
  };
  images.Action("aNew")->trigger();
  EXPECT_EQ(proposed, "*_2.bmp");
  ASSERT_EQ(images.Count(), 3);
  EXPECT_EQ(images.GetImage(2)->Name, "Image2");
  EXPECT_EQ(images.SelectedImage(), images.GetImage(2));
  EXPECT_EQ(imageChanges, 1);
}

TEST_F(ImageViewFixture, RowIconsFollowActivityCameraAndSimulation) {
  TCamera* opened = AddSim("SimCamera", 0);
  TCamera* never = view.List().AddNew();  // no open requested yet
  never->SetName("Idle");
  TCamera* undefined = view.List().AddNew();
  undefined->SetName("Undefined1");
  // Each row pairs an image state with the icon expected for it. The camera field is the index in
  // the list: 0 is open, 1 was never opened, 2 is undefined. Icon 2 wins whenever the image is
  // inactive or its camera was never opened or is undefined, even in file mode; otherwise file
  // mode gives 1 and an open camera 0.
  struct TCase {
    const char* name;
    int camera;
    bool active, fileMode;
    int icon;
  } cases[] = {
      {"Inactive", 0, false, false, 2},          {"InactiveSim", 0, false, true, 2},
      {"NeverOpened", 1, true, false, 2},        {"NeverOpenedSim", 1, true, true, 2},
      {"UndefinedSim", 2, true, true, 2},        {"Simulated", 0, true, true, 1},
      {"Open", 0, true, false, 0},
  };
  for (const TCase& k : cases) {
    TCameraImage* im = AddImage(k.name, "*.bmp", k.camera);
    im->Active = k.active;
    im->FileMode = k.fileMode;
  }
  images.Update();
  QTreeWidget* lv = images.ListView();
  ASSERT_NE(lv, nullptr);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    EXPECT_EQ(lv->topLevelItem(i)->data(0, Qt::UserRole).toInt(), cases[i].icon) << cases[i].name;
  // Row 6 is the case named Open. Its camera was open before, so it now gets icon 3 and not the 2
  // of a camera that was never opened.
  opened->SetOpen(false);  // requested once, closed now
  images.Update();
  EXPECT_EQ(lv->topLevelItem(6)->data(0, Qt::UserRole).toInt(), 3);
}

TEST_F(ImageViewFixture, ShowFilenameTellsTheActiveFileAtTheRow) {
  AddSim("SimCamera", 0);
  AddImage("A", "*.bmp");
  TCameraImage* b = AddImage("B", "*.bmp");
  b->FileMode = true;
  // The name is set directly, so no image has to be grabbed from a real file.
  b->FileName = "b_3.bmp";
  images.Update();
  images.Select(b);
  ASSERT_TRUE(images.Action("aShowFilename")->isEnabled());
  TScopedPrompt p;
  images.Action("aShowFilename")->trigger();
  ASSERT_EQ(p->Records.size(), 1u);
  EXPECT_EQ(p->Records[0].Text, "Active image: b_3.bmp");
  EXPECT_EQ(p->Records[0].Type, TMsgDlgType::mtInformation);
  EXPECT_EQ(p->Records[0].Buttons, mbOK);
  QTreeWidget* lv = images.ListView();
  ASSERT_TRUE(p->Records[0].TopLeft.has_value());
  // The row rectangle is relative to the viewport, so it is mapped from there to screen
  // coordinates. Mapping from the tree widget itself would be off by its header and frame.
  EXPECT_EQ(*p->Records[0].TopLeft, lv->viewport()->mapToGlobal(lv->visualItemRect(lv->topLevelItem(1)).topLeft()));
}

TEST_F(ImageViewFixture, NewWithoutImagesProposesTheImagesFolderOfTheRoot) {
  AddSim("SimCamera", 0);
  images.SetFileRoot(dir.string());
  images.Update();
  TScopedPrompt p;
  QString path, filter;
  p->OnExec = [&](QDialog& d) {
    auto& dlg = static_cast<TCameraImageDlg&>(d);
    path = dlg.ePath->text();
    filter = dlg.eFilter->text();
    // Rejecting the dialog lets the test read the proposal alone; the count of 0 below shows that
    // the image prepared for it is not kept.
    return int(QDialog::Rejected);
  };
  images.Action("aNew")->trigger();
  EXPECT_EQ(path.toStdString(), (dir / "Images").string());
  // Without an image to start from, the numbering begins at 0.
  EXPECT_EQ(filter, "*_0.jpg");
  EXPECT_EQ(images.Count(), 0);
}

TEST_F(ImageViewFixture, FilterTypeChangesEveryPatternWithoutASelection) {
  AddSim("SimCamera", 0);
  AddImage("A", "*_0.jpg");
  AddImage("B", "*_1.jpg");
  TScopedPrompt p;
  p->OnExec = [](QDialog& d) {
    auto* dlg = static_cast<TListBoxDlg*>(&d);
    EXPECT_EQ(dlg->windowTitle(), "Image type");
    EXPECT_EQ(dlg->GetItems(), (QStringList{".bmp", ".jpg", ".arr", ".*"}));
    dlg->SetSelected(".arr");
    dlg->accept();
    return dlg->result();
  };
  // No image is selected here, so the chosen type applies to both. Only the extension is replaced:
  // *_0.jpg becomes *_0.arr and keeps its number.
  images.Action("aFilter")->trigger();
  EXPECT_EQ(images.GetImage(0)->Filter, "*_0.arr");
  EXPECT_EQ(images.GetImage(1)->Filter, "*_1.arr");
}

TEST_F(ImageViewFixture, DuplicatedNamesAreRefusedWhateverTheirCase) {
  AddSim("SimCamera", 0);
  TCameraImage* a = AddImage("Left", "*.bmp");
  AddImage("Right", "*.bmp");
  images.Select(a);
  TScopedPrompt p;
  // RIGHT collides with the other image. LEFT differs from the image's own name in case alone and
  // is refused too, so the comparison does not leave out the image being edited.
  for (const char* name : {"RIGHT", "LEFT"}) {
    p->OnExec = [name](QDialog& d) {
      auto& dlg = static_cast<TCameraImageDlg&>(d);
      dlg.eImageName->setText(name);
      dlg.accept();
      return dlg.result();
    };
    images.Action("aEdit")->trigger();
    EXPECT_EQ(a->Name, "Left") << name;
    EXPECT_EQ(p->LastMessage(), "Duplicated name");
  }
}

TEST_F(ImageViewFixture, EditedCameraAndRotationReachTheEngine) {
  AddSim("SimCamera", 0);
  TCamera* second = AddSim("SimCamera2", 1);
  TCameraImage* im = AddImage("Part", "*.bmp");
  {
    TXBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetPalette(CreateGrayPalette());
    // Width and height differ on purpose: a quarter turn of 6 x 2 gives 2 x 6, which the size
    // checks after the grab can see.
    b.SetSize(6, 2);
    b.SaveToFile((dir / "a.bmp").string());
  }
  images.Select(im);
  TScopedPrompt p;
  const QString folder = QString::fromStdString(dir.string());
  p->OnExec = [folder](QDialog& d) {
    auto& dlg = static_cast<TCameraImageDlg&>(d);
    EXPECT_TRUE(dlg.cbCamera->isEnabled());
    // The entries show numbers from 1 while the index counts from 0, so index 1 is the camera
    // listed as 2.
    EXPECT_EQ(dlg.cbCamera->itemText(1), "2 - SimCamera2");
    dlg.cbCamera->setCurrentIndex(1);
    dlg.cbRotation->setCurrentIndex(2);
    dlg.cbFileMode->setChecked(true);
    dlg.ePath->setText(folder);
    dlg.cbFileRotation->setCurrentIndex(1);
    // the test button lists the matching files
    EXPECT_EQ(dlg.MatchingFiles(), QStringList{"a.bmp"});
    dlg.accept();
    return dlg.result();
  };
  images.Action("aEdit")->trigger();
  EXPECT_EQ(im->Camera, second);
  EXPECT_EQ(im->Rotation, 2);
  ASSERT_TRUE(im->Grab());
  // The bitmap is handed over as a unique_ptr, so the test owns it and frees it.
  std::unique_ptr<TXBitmap> b = im->TakeBitmap();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Width(), 2);  // turned by the file rotation
  EXPECT_EQ(b->Height(), 6);
  EXPECT_EQ(images.ListView()->topLevelItem(0)->text(3), "90");
  EXPECT_TRUE(images.ListView()->topLevelItem(0)->text(2).endsWith("*.bmp"));
  // reset empties the file name so the sequence starts again
  EXPECT_EQ(im->FileName, "a.bmp");
  EXPECT_TRUE(images.Action("aReset")->isEnabled());
  images.Action("aReset")->trigger();
  EXPECT_EQ(im->FileName, "");
}

// Setting the property moves the tick of the box but leaves the list's FileMode alone; triggering
// the action switches FileMode and reports one change.
TEST_F(ImageViewFixture, SimulatePropertyTicksOnlyTheActionToggles) {
  images.SetSimulate(true);
  EXPECT_TRUE(images.SimulateBox()->isChecked());
  EXPECT_FALSE(images.List().FileMode);
  images.Action("aFileMode")->trigger();
  EXPECT_TRUE(images.List().FileMode);
  EXPECT_EQ(imageChanges, 1);
}

// Qt calls the handler slot by its name, so the class needs Q_OBJECT, and the moc output is
// included at the end for a class declared in a source file.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void Open(const QUrl& url) { urls << url; }
};

// Records the topics asked of the help viewer.
struct TTopicRecorder : IHelpViewer {
  std::vector<std::string> topics;
  // Answers true, as if the page had been shown, without opening anything; only the topic is kept,
  // not the first argument.
  bool ShowTopic(const std::string&, const std::string& topic) override {
    topics.push_back(topic);
    return true;
  }
  void CloseAll() override {}
};

TEST_F(ImageViewFixture, ExploreOpensTheStartFolderInTheDesktopShell) {
  TUrlCatcher catcher;
  QDesktopServices::setUrlHandler("file", &catcher, "Open");
  const QString cwd = QDir::currentPath();
  images.Action("aExplore")->trigger();  // no images: the current directory
  const std::filesystem::path sub = dir / "pictures";
  std::filesystem::create_directories(sub);
  TCameraImage* a = AddImage("A", "*.bmp");
  a->Path = (dir / "gone").string();  // a folder that does not exist
  TCameraImage* b = AddImage("B", "*.bmp");
  b->Path = sub.string();
  images.Select(b);
  images.Action("aExplore")->trigger();  // the selected image's folder
  images.Select(a);
  images.Action("aExplore")->trigger();  // missing: the current directory again
  // The handler is removed before the ASSERT below, since a failing ASSERT leaves the test at once
  // and catcher is a local object.
  QDesktopServices::unsetUrlHandler("file");
  ASSERT_EQ(catcher.urls.size(), 3);
  EXPECT_EQ(QDir(catcher.urls[0].toLocalFile()), QDir(cwd));
  EXPECT_EQ(QDir(catcher.urls[1].toLocalFile()), QDir(QString::fromStdString(sub.string())));
  EXPECT_EQ(QDir(catcher.urls[2].toLocalFile()), QDir(cwd));
}

TEST_F(ImageViewFixture, HelpIsOfferedOnlyForExistingTopicsAndShowsThem) {
  const std::filesystem::path help = dir / "help";
  std::filesystem::create_directories(help / "Image");
  std::filesystem::create_directories(help / "Camera");
  for (const char* page : {"Image/Default.htm", "Image/ImageSetup.htm", "Camera/Default.htm"})
    std::ofstream(help / page) << "<html></html>";
  // The help file and the viewer are global settings. The old file name is kept to be put back at
  // the end, so that later tests are not affected.
  const std::string oldHelp = GetHelpFile();
  SetHelpFile(help.string());
  TTopicRecorder viewer;
  SetHelpViewer(&viewer);

  images.SetHelp("Image", "Missing");
  EXPECT_FALSE(images.Action("aHelp")->isVisible());
  images.SetHelp("Image", "Default");
  EXPECT_TRUE(images.Action("aHelp")->isVisible());
  images.Action("aHelp")->trigger();
  view.SetHelp("Camera", "Default");
  EXPECT_TRUE(view.Action("aHelp")->isVisible());
  view.Action("aHelp")->trigger();

  // The image dialog's Help shows "ImageSetup" of the view's group while that page exists.
  AddSim("SimCamera", 0);
  images.Update();
  TScopedPrompt p;
  p->OnExec = [](QDialog& d) {
    auto& dlg = static_cast<TCameraImageDlg&>(d);
    dlg.show();
    EXPECT_TRUE(dlg.bHelp->isVisible());  // a help handler is given
    QTest::mouseClick(dlg.bHelp, Qt::LeftButton);
    dlg.hide();
    return int(QDialog::Rejected);
  };
  images.Action("aNew")->trigger();
  // With its own page gone, the dialog has to fall back on the topic given to the view, which is
  // Image/Default.htm.
  std::filesystem::remove(help / "Image/ImageSetup.htm");
  SetHelpFile(help.string());  // the topics are read once per help file
  images.Action("aNew")->trigger();

  // viewer is a local object, so the global pointer to it is cleared before it goes out of scope.
  SetHelpViewer(nullptr);
  SetHelpFile(oldHelp);
  // Four requests in the order made: the image view, the camera view, the dialog with its page
  // present, and the dialog after that page was removed.
  EXPECT_EQ(viewer.topics, (std::vector<std::string>{"Image/Default.htm", "Camera/Default.htm",
                                                     "Image/ImageSetup.htm", "Image/Default.htm"}));
}

}  // namespace
}  // namespace zyl

#include "CameraViewsTest.moc"
