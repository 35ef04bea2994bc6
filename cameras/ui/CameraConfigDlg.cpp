/*
 * Builds the settings window for one camera and moves the camera's values into its widgets and
 * back. The constructor creates the four tabs and the button row first, then calls LoadFromCamera,
 * which writes to those widgets. Most edits stay in the widgets until EditCamera sees OK and calls
 * ApplyToCamera, but ChooseDriver switches the driver at once, and Reset and Flush act on the
 * camera directly. Paths are shown relative to a folder and expanded against that same folder when
 * read back. Numeric settings pass through SetupText and ApplySetupText, so one edit can hold a
 * number or a tag.
 */
#include "cameras/ui/CameraConfigDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "cameras/GrabDriver.h"
#include "cameras/ui/CameraListPick.h"
#include "foundation/Paths.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

const char* const kDriverFilter = "Driver (*.so);;All files (*)";

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Returns the widget it was given, so creating, naming and storing it fits in one expression. A
// null hint leaves the tooltip unset, as for eOpenRetries.
template <class T>
T* Named(T* w, const char* name, const char* hint = nullptr) {
  w->setObjectName(name);
  if (hint) w->setToolTip(hint);
  return w;
}

QLineEdit* ReadOnlyEdit(const char* name, const char* hint) {
  auto* e = Named(new QLineEdit, name, hint);
  e->setReadOnly(true);
  e->setMaximumWidth(90);
  return e;
}

// The base for showing and expanding driver paths. LoadFromCamera, ChooseDriver and DriverPath
// must all use it, or a relative path would expand to a different file than the one shown. A
// camera without a list, or a list without a driver folder, falls back to the program folder.
std::string DriverFolderOf(const TCamera* camera) {
  if (camera->List() && !camera->List()->DriverFolder.empty()) return camera->List()->DriverFolder;
  return ProgramFolder();
}

// The base for the error, timeout and FIFO image files. Unlike the driver folder it has no
// fallback: a camera without a list gives an empty base.
std::string BaseFolderOf(const TCamera* camera) {
  return camera->List() ? camera->List()->BaseFolder : std::string();
}

}  // namespace

// A tag hides the value: with Value 5 and Tag "Width" the edit shows "Width", and with an empty
// tag it shows "5".
QString SetupText(const TSetupInt& s) { return s.Tag.empty() ? QString::number(s.Value) : Q(s.Tag); }

// The text counts as a number only if all of it parses as an int after trimming: " 12 " sets Value
// to 12, while "12px" becomes the tag. Empty text does not parse either, so it clears the tag and
// leaves the value alone.
void ApplySetupText(TSetupInt& s, const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (ok)
    s.Value = v;
  else
    s.Tag = text.trimmed().toStdString();
}

// The camera must not be null, since the page builders and LoadFromCamera dereference it. Both
// handlers may be empty. Widgets are created without a parent; the layouts and the tab widget
// reparent them into the dialog, which then deletes them.
TCameraConfigDlg::TCameraConfigDlg(QWidget* owner, THelpHandler help, TCalibrationHandler calibration, TCamera* camera)
    : QDialog(owner), camera_(camera), help_(std::move(help)), calibration_(std::move(calibration)) {
  setObjectName("TCameraConfigDlg");
  setWindowTitle("Camera Settings");
  Pages = Named(new QTabWidget, "PageControl");
  Pages->addTab(BuildCameraPage(), "Camera");
  Pages->addTab(BuildErrorsPage(), "Errors");
  Pages->addTab(BuildTimeoutPage(), "Timeout");
  Pages->addTab(BuildFifoPage(), "FIFO");
  Pages->setCurrentIndex(0);

  bOK = Named(new QPushButton("OK"), "bOK");
  bCancel = Named(new QPushButton("Cancel"), "bCancel");
  bProperties = Named(new QPushButton("Properties"), "bProperties", "camera properties");
  bHelp = Named(new QPushButton("Help"), "bHelp", "load help");
  bCalibration = Named(new QPushButton("Calibration"), "bCalibration", "camera calibration setup");
  bOK->setDefault(true);
  // QDialog::accept is virtual, so this connection runs the override in this class, and the driver
  // check happens before the dialog closes.
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(bProperties, &QPushButton::clicked, this, &TCameraConfigDlg::Properties);
  connect(bHelp, &QPushButton::clicked, this, [this] {
    if (help_) help_("Default");
  });
  connect(bCalibration, &QPushButton::clicked, this, [this] {
    if (calibration_) calibration_(camera_, this);
  });
  // Without a help handler the button disappears, and without a calibration handler its button
  // stays visible but disabled. Both lambdas test their handler again before calling it.
  bHelp->setVisible(static_cast<bool>(help_));
  bCalibration->setEnabled(static_cast<bool>(calibration_));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bProperties);
  buttons->addWidget(bCalibration);
  buttons->addStretch();
  buttons->addWidget(bOK);
  buttons->addWidget(bCancel);
  buttons->addWidget(bHelp);
  auto* l = new QVBoxLayout(this);
  l->addWidget(Pages);
  l->addLayout(buttons);
  // Comes last because loading writes to the pages and also sets the state of bProperties, all of
  // which must have been created by then.
  LoadFromCamera();
}

// Makes an edit for a TSetupInt with a "..." button beside it and returns the container for the
// caller's grid. The edit itself comes back through the reference, which is how the page builders
// fill the public member pointers.
QWidget* TCameraConfigDlg::TagEdit(QLineEdit*& edit, const char* name, const char* hint, const char* browseName) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  edit = Named(new QLineEdit, name, hint);
  edit->setMaximumWidth(120);
  auto* b = Named(new QPushButton("..."), browseName, "browse for parameter");
  b->setFixedWidth(28);
  // Decided once, while the page is built: a browse handler set on the list later does not enable
  // the button of an open dialog.
  b->setEnabled(camera_->List() && camera_->List()->OnBrowseTag);
  // The lambda keeps this copy of the widget pointer. It is taken after the edit has been created,
  // so it points to the new widget and not to the member's earlier, unset value.
  QLineEdit* e = edit;
  connect(b, &QPushButton::clicked, this, [this, e] { BrowseTag(e); });
  l->addWidget(edit);
  l->addWidget(b);
  l->addStretch();
  return w;
}

// Same pattern as TagEdit, but the edit takes the spare width because paths are long, and its
// button is enabled without any condition since file browsing needs no handler from the list.
QWidget* TCameraConfigDlg::FileEdit(QLineEdit*& edit, const char* name, const char* browseName) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  edit = Named(new QLineEdit, name);
  auto* b = Named(new QPushButton("..."), browseName, "browse for file");
  b->setFixedWidth(28);
  QLineEdit* e = edit;
  connect(b, &QPushButton::clicked, this, [this, e] { BrowseFile(e); });
  l->addWidget(edit, 1);
  l->addWidget(b);
  return w;
}

QWidget* TCameraConfigDlg::BuildCameraPage() {
  auto* page = new QWidget;
  auto* group = Named(new QGroupBox("Camera"), "gbCamera");
  auto* g = new QGridLayout(group);
  lGrabber = Named(new QLabel("Grabber"), "lGrabber");
  cbGrabber = Named(new QComboBox, "cbGrabber", "virtual grabber number (if supported)");
  cbPort = Named(new QComboBox, "cbPort", "virtual portnumber for camera");
  auto* ports = new QHBoxLayout;
  ports->addWidget(lGrabber);
  ports->addWidget(cbGrabber, 1);
  ports->addWidget(new QLabel("Port"));
  ports->addWidget(cbPort, 1);
  g->addLayout(ports, 0, 0, 1, 3);

  eCamera = Named(new QLineEdit, "eCamera", "camera name");
  bCamera = Named(new QPushButton("..."), "bCamera", "select camera");
  bCamera->setFixedWidth(28);
  g->addWidget(new QLabel("Camera"), 1, 0);
  g->addWidget(eCamera, 1, 1);
  g->addWidget(bCamera, 1, 2);
  eDriver = Named(new QLineEdit, "eDriver");
  bDriver = Named(new QPushButton("..."), "bDriver", "browse for file");
  bDriver->setFixedWidth(28);
  g->addWidget(new QLabel("Driver"), 2, 0);
  g->addWidget(eDriver, 2, 1);
  g->addWidget(bDriver, 2, 2);
  LabelInfo = Named(new QLabel, "LabelInfo");
  g->addWidget(new QLabel("Format"), 3, 0);
  g->addWidget(LabelInfo, 3, 1, 1, 2);
  cbOpenOnReset = Named(new QCheckBox("Auto open"), "cbOpenOnReset", "initially opens camera on start and reset");
  cbHWTrigger = Named(new QCheckBox("HW trigger"), "cbHWTrigger", "activate hwtrigging (if supported)");
  cbCalibrated = Named(new QCheckBox("Calibrated"), "cbCalibrated", "activate camera calibration");
  auto* ops = new QHBoxLayout;
  ops->addWidget(cbOpenOnReset);
  ops->addWidget(cbHWTrigger);
  ops->addWidget(cbCalibrated);
  ops->addStretch();
  g->addWidget(new QLabel("Operation"), 4, 0);
  g->addLayout(ops, 4, 1, 1, 2);
  connect(bCamera, &QPushButton::clicked, this, &TCameraConfigDlg::BrowseCamera);
  connect(bDriver, &QPushButton::clicked, this, &TCameraConfigDlg::BrowseDriver);
  // Refills the port list whenever the grabber changes, because the number of ports depends on the
  // grabber. Anything that selects a grabber in code must therefore set the port afterwards.
  connect(cbGrabber, &QComboBox::currentIndexChanged, this, [this](int) {
    const int port = cbPort->currentIndex();
    const int m = cbGrabber->currentIndex() >= 0 ? camera_->Driver()->MaxPorts(cbGrabber->currentIndex()) : 1;
    // Clearing and refilling would otherwise emit index changes for a half-filled port list.
    QSignalBlocker b(cbPort);
    cbPort->clear();
    for (int i = 1; i <= m; ++i) cbPort->addItem(QString::number(i));
    // Keeps the chosen port if the new grabber has it. With port index 3 and a grabber of two
    // ports the choice falls back to index 0, shown as "1".
    cbPort->setCurrentIndex(port >= 0 && port < m ? port : 0);
    cbPort->setEnabled(m > 1);
  });

  auto* stats = Named(new QGroupBox("Statistics"), "gbStatistics");
  auto* s = new QGridLayout(stats);
  eCount = ReadOnlyEdit("eCount", "no of received images");
  eMinDuration = ReadOnlyEdit("eMinDuration", "minimum grab delay");
  eMaxDuration = ReadOnlyEdit("eMaxDuration", "maximum grab delay, ignoring timeout");
  eTimeoutCnt = ReadOnlyEdit("eTimeoutCnt", "no of image timeouts detected");
  eDelayCnt = ReadOnlyEdit("eDelayCnt", "no of images received after timeout");
  eErrorCnt = ReadOnlyEdit("eErrorCnt", "no of grab errors");
  s->addWidget(new QLabel("Images"), 0, 0);
  s->addWidget(eCount, 0, 1);
  s->addWidget(new QLabel("Min delay (ms)"), 1, 0);
  s->addWidget(eMinDuration, 1, 1);
  s->addWidget(new QLabel("Max delay (ms)"), 2, 0);
  s->addWidget(eMaxDuration, 2, 1);
  s->addWidget(new QLabel("Timeouts"), 0, 2);
  s->addWidget(eTimeoutCnt, 0, 3);
  s->addWidget(new QLabel("Delayed images"), 1, 2);
  s->addWidget(eDelayCnt, 1, 3);
  s->addWidget(new QLabel("Errors"), 2, 2);
  s->addWidget(eErrorCnt, 2, 3);
  bResetStatistics = Named(new QPushButton("Reset"), "bResetStatistics", "reset statistics");
  s->addWidget(bResetStatistics, 3, 3);
  connect(bResetStatistics, &QPushButton::clicked, this, [this] {
    camera_->ResetStatistics();
    ShowStatistics();
  });

  auto* l = new QVBoxLayout(page);
  l->addWidget(group);
  l->addWidget(stats);
  l->addStretch();
  return page;
}

QWidget* TCameraConfigDlg::BuildErrorsPage() {
  auto* page = new QWidget;
  auto* group = Named(new QGroupBox("Error settings"), "gbErrors");
  auto* g = new QGridLayout(group);
  cbErrorImage = Named(new QCheckBox("Error images"), "cbErrorImage", "generate error image if grab fails");
  // Radio buttons with the same parent exclude each other. Each static/file pair sits in its own
  // group box, so checking one of the pair clears the other, and only the static button has to be
  // read when applying.
  rbErrorStatic = Named(new QRadioButton("Pixel value"), "rbErrorStatic");
  rbErrorFile = Named(new QRadioButton("Load from file"), "rbErrorFile");
  g->addWidget(cbErrorImage, 0, 0, 1, 2);
  g->addWidget(rbErrorStatic, 1, 0);
  g->addWidget(TagEdit(eErrorColor, "eErrorColor", "fixed pixelvalue for images", "bErrorColor"), 1, 1);
  g->addWidget(new QLabel("Width"), 2, 0);
  g->addWidget(TagEdit(eErrorWidth, "eErrorWidth", "width of image", "bErrorWidth"), 2, 1);
  g->addWidget(new QLabel("Height"), 3, 0);
  g->addWidget(TagEdit(eErrorHeight, "eErrorHeight", "height of image", "bErrorHeight"), 3, 1);
  g->addWidget(rbErrorFile, 4, 0);
  g->addWidget(FileEdit(eErrorFilename, "eErrorFilename", "bErrorFilename"), 4, 1);

  auto* grab = Named(new QGroupBox("Grab options"), "gbGrabOptions");
  auto* o = new QGridLayout(grab);
  cbCloseOnGrabError = Named(new QCheckBox("Close on grab error"), "cbCloseOnGrabError", "closes camera on grab error");
  cbOpenOnGrab = Named(new QCheckBox("Auto open on grab"), "cbOpenOnGrab", "opens camera before grab if closed");
  o->addWidget(cbCloseOnGrabError, 0, 0, 1, 2);
  o->addWidget(cbOpenOnGrab, 1, 0, 1, 2);
  o->addWidget(new QLabel("Open retries"), 2, 0);
  o->addWidget(TagEdit(eOpenRetries, "eOpenRetries", nullptr, "bOpenRetries"), 2, 1);
  auto* l = new QVBoxLayout(page);
  l->addWidget(group);
  l->addWidget(grab);
  l->addStretch();
  return page;
}

QWidget* TCameraConfigDlg::BuildTimeoutPage() {
  auto* page = new QWidget;
  auto* group = Named(new QGroupBox("Timeout settings"), "gbTimeout");
  auto* g = new QGridLayout(group);
  cbTimeout = Named(new QCheckBox("Timeout images"), "cbTimeout", "activate timeout detection");
  rbTimeoutStatic = Named(new QRadioButton("Pixel value"), "rbTimeoutStatic");
  rbTimeoutFile = Named(new QRadioButton("Load from file"), "rbTimeoutFile");
  g->addWidget(cbTimeout, 0, 0, 1, 2);
  g->addWidget(new QLabel("Delay [ms]"), 1, 0);
  g->addWidget(TagEdit(eTimeoutDelay, "eTimeoutDelay", "max delay before timeout", "bTimeoutDelay"), 1, 1);
  g->addWidget(rbTimeoutStatic, 2, 0);
  g->addWidget(TagEdit(eTimeoutColor, "eTimeoutColor", "fixed pixelvalue for images", "bTimeoutColor"), 2, 1);
  g->addWidget(rbTimeoutFile, 3, 0);
  g->addWidget(FileEdit(eTimeoutFilename, "eTimeoutFilename", "bTimeoutFilename"), 3, 1);
  auto* l = new QVBoxLayout(page);
  l->addWidget(group);
  l->addStretch();
  return page;
}

QWidget* TCameraConfigDlg::BuildFifoPage() {
  auto* page = new QWidget;
  auto* group = Named(new QGroupBox("FIFO"), "gbFifo");
  auto* g = new QGridLayout(group);
  cbFifo = Named(new QCheckBox("FIFO"), "cbFifo");
  rbFifoStatic = Named(new QRadioButton("Pixel value"), "rbFifoStatic");
  rbFifoFile = Named(new QRadioButton("Load from file"), "rbFifoFile");
  g->addWidget(cbFifo, 0, 0, 1, 2);
  g->addWidget(new QLabel("Buffer size"), 1, 0);
  g->addWidget(TagEdit(eFifoSize, "eFifoSize", "firt in first out image buffer size", "bFifoSize"), 1, 1);
  g->addWidget(rbFifoStatic, 2, 0);
  g->addWidget(TagEdit(eFifoColor, "eFifoColor", "fixed pixelvalue for images", "bFifoColor"), 2, 1);
  g->addWidget(rbFifoFile, 3, 0);
  g->addWidget(FileEdit(eFifoFilename, "eFifoFilename", "bFifoFilename"), 3, 1);
  bFlush = Named(new QPushButton("Flush"), "bFlush", "flush fifo");
  g->addWidget(bFlush, 4, 1, Qt::AlignRight);
  auto* note = new QLabel(
      "Buffer size is not a dynamic runtime parameter and should be concidered a static value at camera "
      "initialization. Any changes in a linked tagvalue will not change the buffer size at runtime.");
  note->setWordWrap(true);
  g->addWidget(note, 5, 0, 1, 2);
  // Acts on the camera at once, so Cancel does not bring flushed images back. The statistics are
  // read again afterwards to show the state after the flush.
  connect(bFlush, &QPushButton::clicked, this, [this] {
    camera_->Flush();
    ShowStatistics();
  });
  auto* l = new QVBoxLayout(page);
  l->addWidget(group);
  l->addStretch();
  return page;
}

// Used both for the first load and after a driver change. Without a driver it offers one grabber
// and one port and disables Properties and the hardware trigger. Items are labelled from 1, while
// the camera stores the zero-based index.
void TCameraConfigDlg::FillPorts() {
  TDLLInterface* d = camera_->Driver();
  const int n = d ? d->MaxGrabbers() : 1;
  // What the user has selected in the dialog wins. On the first call the combo is empty and its
  // index is -1, so the camera's own grabber is taken; the port works the same way.
  const int grabber = cbGrabber->currentIndex() >= 0 ? cbGrabber->currentIndex() : camera_->Grabber;
  const int port = cbPort->currentIndex() >= 0 ? cbPort->currentIndex() : camera_->Port;
  {
    // Keeps the grabber handler from refilling the ports while this list is being rebuilt. The old
    // port was read above, before that could matter, and the ports are filled further down.
    QSignalBlocker b(cbGrabber);
    cbGrabber->clear();
    for (int i = 1; i <= n; ++i) cbGrabber->addItem(QString::number(i));
    // A driver with fewer grabbers may lack the old one: index 2 with n = 2 falls back to 0.
    cbGrabber->setCurrentIndex(grabber >= 0 && grabber < n ? grabber : 0);
  }
  const bool many = n > 1;
  cbGrabber->setEnabled(many);
  // With a single grabber there is nothing to choose, so the combo and its label are hidden
  // altogether. The port combo stays visible and is only disabled.
  cbGrabber->setVisible(many);
  lGrabber->setVisible(many);
  const int m = d ? d->MaxPorts(cbGrabber->currentIndex() < 0 ? 0 : cbGrabber->currentIndex()) : 1;
  QSignalBlocker b(cbPort);
  cbPort->clear();
  for (int i = 1; i <= m; ++i) cbPort->addItem(QString::number(i));
  cbPort->setCurrentIndex(port >= 0 && port < m ? port : 0);
  cbPort->setEnabled(m > 1);
  // Properties calls the driver without a null check of its own and relies on the button being
  // disabled here when there is no driver.
  bProperties->setEnabled(d && (d->HasConfigureCamera() || d->HasConfigure()));
  cbHWTrigger->setEnabled(d && d->HasHWTrigger());
}

// Fills the lists first, since an index can only be selected once its item exists, and then copies
// the settings one by one. It does not change the camera's settings.
void TCameraConfigDlg::LoadFromCamera() {
  TCamera* c = camera_;
  FillPorts();
  // The grabber goes before the port: selecting a different grabber runs the handler that rebuilds
  // the port list and may reset the port. An index beyond the list is shown as the first item.
  cbGrabber->setCurrentIndex(c->Grabber < cbGrabber->count() ? c->Grabber : 0);
  cbPort->setCurrentIndex(c->Port < cbPort->count() ? c->Port : 0);
  const std::string name = c->GetName();
  // Names that begin as undefined, including numbered ones, all show as the plain
  // kUndefinedCameraName. ApplyToCamera turns that back into a suitable name.
  eCamera->setText(TCameraList::StartsWithUndefined(name) ? QString(kUndefinedCameraName) : Q(name));
  eDriver->setText(Q(MakeRelativePath(DriverFolderOf(c), c->DriverFileName())));
  cbOpenOnReset->setChecked(c->OpenOnReset);
  cbHWTrigger->setChecked(c->HWTrigger);
  cbCalibrated->setChecked(c->CalibrationActive());
  // Calibration can only be switched when the camera has a calibrator. The check mark still shows
  // the camera's state.
  cbCalibrated->setEnabled(c->Calibrator() != nullptr);
  if (c->IsOpen()) {
    int w = 0, h = 0;
    // The image size is copied into locals inside the callback, so the fifo is not used outside
    // it. The label then reads, for example, "640 x 480 - 8 bit".
    c->WithBitmapFifo([&](TBitmapFifo& f) {
      w = f.First().Width();
      h = f.First().Height();
    });
    LabelInfo->setText(QString::asprintf("%d x %d - %d bit", w, h, c->PixelSize()));
  } else {
    LabelInfo->setText("Unknown");
  }
  const std::string base = BaseFolderOf(c);
  cbErrorImage->setChecked(c->Error);
  (c->ErrorStatic ? rbErrorStatic : rbErrorFile)->setChecked(true);
  eErrorColor->setText(SetupText(c->ErrorColor));
  eErrorWidth->setText(SetupText(c->ErrorWidth));
  eErrorHeight->setText(SetupText(c->ErrorHeight));
  eErrorFilename->setText(Q(MakeRelativePath(base, c->ErrorFilename)));
  cbCloseOnGrabError->setChecked(c->ReopenOnError);
  cbOpenOnGrab->setChecked(c->OpenOnGrab);
  eOpenRetries->setText(SetupText(c->OpenRetries));
  cbTimeout->setChecked(c->Timeout);
  (c->TimeoutStatic ? rbTimeoutStatic : rbTimeoutFile)->setChecked(true);
  eTimeoutDelay->setText(SetupText(c->Delay));
  eTimeoutColor->setText(SetupText(c->TimeoutColor));
  eTimeoutFilename->setText(Q(MakeRelativePath(base, c->TimeoutFilename)));
  cbFifo->setChecked(c->Fifo);
  eFifoSize->setText(SetupText(c->FifoSize));
  // Mode, colour and file name of the FIFO image belong to the fifo object and not to the camera,
  // so they are reached through the callback here and in ApplyToCamera.
  c->WithBitmapFifo([&](TBitmapFifo& f) {
    (f.Static ? rbFifoStatic : rbFifoFile)->setChecked(true);
    eFifoColor->setText(SetupText(f.Color));
    eFifoFilename->setText(Q(MakeRelativePath(base, f.Filename)));
  });
  ShowStatistics();
}

void TCameraConfigDlg::ShowStatistics() {
  const TCamera::TStatistics s = camera_->Statistics();
  eCount->setText(QString::number(s.Images));
  eErrorCnt->setText(QString::number(s.Errors));
  eTimeoutCnt->setText(QString::number(s.Timeouts));
  eDelayCnt->setText(QString::number(s.LateImages));
  // 2147483647, the largest 32-bit int, is treated as "no minimum measured yet" and shown as 0, as
  // is the case where no image has arrived.
  eMinDuration->setText(QString::number(s.Images > 0 && s.MinDelay != 2147483647 ? s.MinDelay : 0));
  eMaxDuration->setText(QString::number(s.MaxDelay));
}

// Turns the text of the driver edit into the path that is compared with DriverFileName. Empty text
// stays empty; expanding it would yield a path made from the folder alone.
std::string TCameraConfigDlg::DriverPath(const QString& text) const {
  const std::string t = text.trimmed().toStdString();
  return t.empty() ? std::string() : ExpandRelativePath(DriverFolderOf(camera_), t);
}

std::string TCameraConfigDlg::CameraName() const { return eCamera->text().trimmed().toStdString(); }

// Writes every setting without checking it. The checks on the driver and on a duplicate name are
// made earlier, in accept and EditCamera, and EditCamera also closes the port before calling this.
void TCameraConfigDlg::ApplyToCamera() {
  TCamera* c = camera_;
  c->OpenOnReset = cbOpenOnReset->isChecked();
  c->SetHWTrigger(cbHWTrigger->isChecked());
  c->SetCalibrationActive(cbCalibrated->isChecked());
  const std::string driver = DriverPath(eDriver->text());
  // Only a changed path reaches SetDriver, so an OK that leaves the driver alone does not set it
  // again.
  if (driver != c->DriverFileName()) c->SetDriver(driver);
  const std::string name = CameraName();
  TCameraList* list = c->List();
  if (TCameraList::StartsWithUndefined(name)) {
    const bool inList = list && list->IndexOfCamera(c) >= 0;
    // A listed camera that already has an undefined name keeps it, so pressing OK does not
    // renumber it. One that is not in the list yet, or had a real name until now, gets a fresh
    // unique name. Without a list there is nothing to be unique in, and the plain name is used.
    if (list && (!inList || !TCameraList::StartsWithUndefined(c->GetName()))) c->SetName(list->UniqueUndefinedName());
    else if (!list)
      c->SetName(kUndefinedCameraName);
  } else {
    c->SetName(name);
  }
  // An empty combo has index -1, which is stored as 0.
  c->Grabber = std::max(0, cbGrabber->currentIndex());
  c->Port = std::max(0, cbPort->currentIndex());
  const std::string base = BaseFolderOf(c);
  // Mirrors the MakeRelativePath calls in LoadFromCamera with the same base. An empty edit means
  // no file and stays empty instead of becoming the base folder.
  auto file = [&base](QLineEdit* e) {
    const std::string t = e->text().trimmed().toStdString();
    return t.empty() ? std::string() : ExpandRelativePath(base, t);
  };
  c->Error = cbErrorImage->isChecked();
  c->ErrorStatic = rbErrorStatic->isChecked();
  ApplySetupText(c->ErrorColor, eErrorColor->text());
  ApplySetupText(c->ErrorWidth, eErrorWidth->text());
  ApplySetupText(c->ErrorHeight, eErrorHeight->text());
  c->ErrorFilename = file(eErrorFilename);
  c->ReopenOnError = cbCloseOnGrabError->isChecked();
  c->OpenOnGrab = cbOpenOnGrab->isChecked();
  ApplySetupText(c->OpenRetries, eOpenRetries->text());
  c->Timeout = cbTimeout->isChecked();
  c->TimeoutStatic = rbTimeoutStatic->isChecked();
  ApplySetupText(c->Delay, eTimeoutDelay->text());
  ApplySetupText(c->TimeoutColor, eTimeoutColor->text());
  c->TimeoutFilename = file(eTimeoutFilename);
  c->Fifo = cbFifo->isChecked();
  ApplySetupText(c->FifoSize, eFifoSize->text());
  // Must follow the line that applies FifoSize, since it reads the new size. With the FIFO
  // switched off the ring is set to one image, whatever size is entered: size 8 gives a count of
  // 1.
  const int count = c->Fifo ? c->FifoSize.GetValue() : 1;
  // The widget values are collected before the callback, so it only has to write them into the
  // fifo.
  const std::string fifoFile = file(eFifoFilename);
  const bool fifoStatic = rbFifoStatic->isChecked();
  const QString fifoColor = eFifoColor->text();
  c->WithBitmapFifo([&](TBitmapFifo& f) {
    f.Static = fifoStatic;
    ApplySetupText(f.Color, fifoColor);
    f.Filename = fifoFile;
    f.SetCount(count);
  });
}

void TCameraConfigDlg::accept() {
  // a typed driver file that is no grab driver is refused before anything changes
  const std::string driver = DriverPath(eDriver->text());
  // An empty field and the driver the camera already has pass without a check, so the other
  // settings can be edited even if the present driver file does not qualify. On a refusal
  // QDialog::accept is not reached and the dialog stays open with its values.
  if (!driver.empty() && driver != camera_->DriverFileName() && !GetGrabDriver(driver)->IsDriver()) {
    ShowError(QString("\"%1\" is not a camera driver.").arg(eDriver->text()), this);
    return;
  }
  QDialog::accept();
}

// Takes effect immediately and not on OK, because the grabber, port and camera name lists come
// from the camera's current driver. The edit is updated to match, and FillPorts keeps the grabber
// and port choice where the new driver has them.
bool TCameraConfigDlg::ChooseDriver(const QString& fileName) {
  const std::string file = fileName.toStdString();
  TDLLInterface* d = GetGrabDriver(file);
  if (!d->IsDriver()) {
    ShowError(QString("\"%1\" is not a camera driver.").arg(fileName), this);
    return false;
  }
  eDriver->setText(Q(MakeRelativePath(DriverFolderOf(camera_), file)));
  // Compares driver objects, not path texts, so picking the driver already in use does not close
  // and reopen the port.
  if (d != camera_->Driver()) {
    // an open port is closed through the driver that opened it, then opened on the new one
    const bool wasOpen = camera_->IsOpen();
    camera_->SetOpen(false);
    camera_->SetDriver(file);
    if (wasOpen) camera_->SetOpen(true);
  }
  FillPorts();
  return true;
}

// Starts at the file in the edit, or in the driver folder when the edit is empty. A cancelled file
// dialog gives an empty string and changes nothing.
void TCameraConfigDlg::BrowseDriver() {
  const std::string current = DriverPath(eDriver->text());
  const QString start = current.empty() ? Q(DriverFolderOf(camera_)) : Q(current);
  const QString file = ZylPrompt().OpenFileName("Driver", start, kDriverFilter, this);
  if (!file.isEmpty()) ChooseDriver(file);
}

// Offers the undefined name first, followed by the names the driver reports. The choice only goes
// into the edit; the camera is renamed in ApplyToCamera.
void TCameraConfigDlg::BrowseCamera() {
  QStringList items{kUndefinedCameraName};
  for (const std::string& n : camera_->Driver()->CameraNames()) items << Q(n);
  QString chosen = eCamera->text();
  if (PickCameraListItem("Available cameras", items, chosen, this)) eCamera->setText(chosen);
}

// Uses the same base as LoadFromCamera and ApplyToCamera, so the relative path put in the edit
// expands to the chosen file again.
void TCameraConfigDlg::BrowseFile(QLineEdit* edit) {
  const std::string base = BaseFolderOf(camera_);
  const std::string t = edit->text().trimmed().toStdString();
  const QString start = Q(t.empty() ? base : ExpandRelativePath(base, t));
  const QString file = ZylPrompt().OpenFileName("", start, "Bitmap (*.bmp);;JPEG (*.jpg);;All (*)", this);
  if (!file.isEmpty()) edit->setText(Q(MakeRelativePath(base, file.toStdString())));
}

// The list's handler receives the current text and may replace it; the edit changes only if the
// handler returns true. List and handler are tested again here because the button state dates from
// when the page was built.
void TCameraConfigDlg::BrowseTag(QLineEdit* edit) {
  TCameraList* list = camera_->List();
  if (!list || !list->OnBrowseTag) return;
  std::string tag = edit->text().toStdString();
  if (list->OnBrowseTag(this, tag)) edit->setText(Q(tag));
}

// The per-camera page takes precedence when a driver offers both kinds. The name, grabber and port
// passed are those selected in the dialog, even if they have not been applied to the camera yet.
void TCameraConfigDlg::Properties() {
  TDLLInterface* d = camera_->Driver();
  // the window handle a driver gets is the dialog's QWidget
  if (d->HasConfigureCamera())
    d->ConfigureCamera(static_cast<QWidget*>(this), CameraName());
  else if (d->HasConfigure())
    d->Configure(static_cast<QWidget*>(this), std::max(0, cbGrabber->currentIndex()), std::max(0, cbPort->currentIndex()));
}

bool EditCamera(TCamera* camera, QWidget* owner, THelpHandler help, TCalibrationHandler calibration) {
  TCameraConfigDlg dlg(owner, std::move(help), std::move(calibration), camera);
  if (ExecDialog(dlg) != QDialog::Accepted) return false;
  const std::string name = dlg.CameraName();
  // Runs before the port is closed, so a refused name leaves the port as it was and the entered
  // values unapplied. The camera itself is excluded, so keeping its own name is no conflict.
  if (TCameraList* list = camera->List()) {
    const int other = list->IndexOf(name);
    if (other >= 0 && list->GetCamera(other) != camera && !TCameraList::StartsWithUndefined(name)) return false;
  }
  // The port closes while the camera still has the driver, grabber and port settings from before
  // ApplyToCamera, which may change all three. Failed opens are cleared before the new attempt. A
  // true result says that the settings were applied, not that the port opened.
  camera->SetOpen(false);
  dlg.ApplyToCamera();
  camera->ResetFailedOpens();
  camera->SetOpen(true);
  return true;
}

}  // namespace zyl
