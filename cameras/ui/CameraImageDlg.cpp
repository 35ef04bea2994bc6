/*
 * Builds the settings window for one camera image: name, camera, rotation, simulation from files,
 * history link and exposure values. The constructor fills the camera list and sets start values
 * for a new image; LoadFromImage replaces them with those of an existing one, and ApplyToImage
 * writes the widgets back. Neither OK nor Cancel touches an image, so the caller must call
 * ApplyToImage itself. SetHistoryItems has to run before LoadFromImage, or a linked history image
 * is not found in the combo. Two tabs come and go: Advanced through SetEnableHistory, and
 * Properties through SetCamera according to the selected camera's driver.
 */
#include "cameras/ui/CameraImageDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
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

#include <cstdlib>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/ui/CameraListPick.h"
#include "foundation/AsciiCase.h"
#include "foundation/Paths.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/SharedDialogs.h"

namespace zyl {

// The first item of cbHistoryImage. While it is selected, ApplyToImage leaves HistoryImage null.
const char* const kHistoryThis = "--This--";

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

template <class T>
T* Named(T* w, const char* name, const char* hint = nullptr) {
  w->setObjectName(name);
  if (hint) w->setToolTip(hint);
  return w;
}

// The position in this list is the number stored in Rotation and FileRotation, so "-90" is 3.
// Reordering entries would change the meaning of stored values, and a new entry also needs the
// upper limit of 5 in LoadFromImage raised.
const QStringList kRotations = {"None", "90", "180", "-90", "Vertical flip", "Horizontal flip"};

QString G(double v) { return QString::asprintf("%g", v); }

// "." or "," as decimal separator; false for no number.
bool ReadNumber(const QString& text, double& v) {
  // "0,5" and "0.5" both give 0.5. A thousands separator is not understood: "1,234.5" becomes
  // "1.234.5" and is refused. On failure v keeps its value.
  QString t = text.trimmed();
  t.replace(',', '.');
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (ok) v = d;
  return ok;
}

// Only s is lowered, so part must be given in lower case to match.
bool ContainsText(const std::string& s, const char* part) {
  return LowerCase(s).find(part) != std::string::npos;
}

}  // namespace

// The camera list may be null or empty; the dialog then has no camera to choose and the Properties
// tab is hidden.
TCameraImageDlg::TCameraImageDlg(QWidget* owner, THelpHandler help, TCameraList* cameras)
    : QDialog(owner), cameras_(cameras), help_(std::move(help)) {
  setObjectName("TCameraImageDlg");
  setWindowTitle("Image Configuration");
  Pages = Named(new QTabWidget, "PageControl");

  // General
  auto* general = new QWidget;
  auto* g = new QGridLayout(general);
  eImageName = Named(new QLineEdit, "eImageName");
  cbCamera = Named(new QComboBox, "cbCamera");
  cbRotation = Named(new QComboBox, "cbRotation");
  cbRotation->addItems(kRotations);
  cbActive = Named(new QCheckBox("Active"), "cbActive");
  cbAutoClear = Named(new QCheckBox("Auto clear"), "cbAutoClear", "clear image before processing");
  rb2D = Named(new QRadioButton("2D"), "rb2D");
  rb3D = Named(new QRadioButton("3D"), "rb3D");
  g->addWidget(new QLabel("Name"), 0, 0);
  g->addWidget(eImageName, 0, 1, 1, 3);
  g->addWidget(new QLabel("Camera"), 1, 0);
  g->addWidget(cbCamera, 1, 1, 1, 3);
  g->addWidget(new QLabel("Rotation"), 2, 0);
  g->addWidget(cbRotation, 2, 1);
  auto* flags = new QHBoxLayout;
  flags->addWidget(cbActive);
  flags->addWidget(cbAutoClear);
  flags->addWidget(rb2D);
  flags->addWidget(rb3D);
  flags->addStretch();
  g->addLayout(flags, 3, 0, 1, 4);
  auto* sim = Named(new QGroupBox("Simulation"), "gbSimulation");
  auto* s = new QGridLayout(sim);
  cbFileMode = Named(new QCheckBox("Load images from file"), "cbFileMode");
  ePath = Named(new QLineEdit, "ePath");
  ePath->setMinimumWidth(280);
  bFolder = Named(new QPushButton("..."), "bFolder");
  bFolder->setFixedWidth(28);
  eFilter = Named(new QLineEdit, "eFilter", "MS-DOS standard filter (*.bmp, *_0.bmp...)");
  bTest = Named(new QPushButton("Test"), "bTest");
  cbFileRotation = Named(new QComboBox, "cbFileRotation");
  cbFileRotation->addItems(kRotations);
  s->addWidget(cbFileMode, 0, 0, 1, 3);
  s->addWidget(new QLabel("Folder"), 1, 0);
  s->addWidget(ePath, 1, 1);
  s->addWidget(bFolder, 1, 2);
  s->addWidget(new QLabel("Filter"), 2, 0);
  s->addWidget(eFilter, 2, 1);
  s->addWidget(bTest, 2, 2);
  s->addWidget(new QLabel("Rotation"), 3, 0);
  s->addWidget(cbFileRotation, 3, 1);
  g->addWidget(sim, 4, 0, 1, 4);
  g->setRowStretch(5, 1);
  Pages->addTab(general, "General");

  // Advanced
  advanced_ = new QWidget;
  auto* history = Named(new QGroupBox("History"), "gbHistory");
  auto* h = new QGridLayout(history);
  cbHistoryLink = Named(new QCheckBox("Link to history"), "cbHistoryLink", "links to images in history");
  eHistoryIndex = Named(new QLineEdit, "eHistoryIndex", "history index of linked image, 0=current, 1=previous");
  cbHistoryImage = Named(new QComboBox, "cbHistoryImage", "name of linked image");
  h->addWidget(cbHistoryLink, 0, 0, 1, 2);
  h->addWidget(new QLabel("History index [ 0...n >"), 1, 0);
  h->addWidget(eHistoryIndex, 1, 1);
  h->addWidget(new QLabel("Image"), 2, 0);
  h->addWidget(cbHistoryImage, 2, 1);
  auto* al = new QVBoxLayout(advanced_);
  al->addWidget(history);
  al->addStretch();
  Pages->addTab(advanced_, "Advanced");

  // Properties
  properties_ = new QWidget;
  auto* p = new QGridLayout(properties_);
  eExposure = Named(new QLineEdit, "eExposure");
  eContrast = Named(new QLineEdit, "eContrast");
  eBrightness = Named(new QLineEdit, "eBrightness");
  p->addWidget(new QLabel("Exposure [ms]"), 0, 0);
  p->addWidget(eExposure, 0, 1);
  p->addWidget(new QLabel("Contrast"), 1, 0);
  p->addWidget(eContrast, 1, 1);
  p->addWidget(new QLabel("Brightness"), 2, 0);
  p->addWidget(eBrightness, 2, 1);
  p->setRowStretch(3, 1);
  Pages->addTab(properties_, "Properties");
  Pages->setCurrentIndex(0);

  bOK = Named(new QPushButton("OK"), "bOK");
  bCancel = Named(new QPushButton("Cancel"), "bCancel");
  bHelp = Named(new QPushButton("Help"), "bHelp");
  bOK->setDefault(true);
  bHelp->setVisible(static_cast<bool>(help_));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(bOK);
  buttons->addWidget(bCancel);
  buttons->addWidget(bHelp);
  auto* l = new QVBoxLayout(this);
  l->addWidget(Pages);
  l->addLayout(buttons);

  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(bHelp, &QPushButton::clicked, this, [this] {
    if (help_) help_("ImageSetup");
  });
  // An image must have a name, so OK follows the text of the edit. Clearing an edit that is
  // already empty emits no signal, which is why the start values below disable OK explicitly.
  connect(eImageName, &QLineEdit::textChanged, this, [this](const QString& t) { bOK->setEnabled(!t.isEmpty()); });
  // Auto clear can only be changed while the image is inactive. Its check mark is kept when it is
  // disabled, and ApplyToImage still reads it.
  connect(cbActive, &QCheckBox::toggled, this, [this](bool on) { cbAutoClear->setEnabled(!on); });
  connect(cbCamera, &QComboBox::currentIndexChanged, this, [this](int i) { SetCamera(i); });
  connect(bFolder, &QPushButton::clicked, this, &TCameraImageDlg::BrowseFolder);
  connect(bTest, &QPushButton::clicked, this, &TCameraImageDlg::TestFilter);

  // start values
  const int n = cameras_ ? cameras_->Count() : 0;
  {
    // Adding the first item selects it and would run SetCamera before the list is complete. Items
    // are numbered from 1, such as "1 - Top", but their index equals the camera's index in the
    // list.
    QSignalBlocker b(cbCamera);
    for (int i = 0; i < n; ++i) cbCamera->addItem(QString("%1 - %2").arg(i + 1).arg(Q(cameras_->GetCamera(i)->GetName())));
    cbCamera->setEnabled(n > 1);
  }
  eImageName->clear();
  bOK->setEnabled(false);
  cbActive->setChecked(true);
  cbAutoClear->setEnabled(false);
  rb2D->setChecked(true);
  cbRotation->setCurrentIndex(0);
  cbFileMode->setChecked(false);
  ePath->setText(Q(IncludeTrailingPathDelimiter(cameras_ ? cameras_->BaseFolder : std::string())));
  eFilter->setText("*.bmp");
  cbFileRotation->setCurrentIndex(0);
  cbHistoryLink->setChecked(false);
  eHistoryIndex->setText("0");
  SetHistoryItems({});
  SetEnableHistory(false);
  if (n > 0) {
    cbCamera->setCurrentIndex(0);
    TCamera* c = cameras_->GetCamera(0);
    // The camera gives the exposure in seconds and the edit shows milliseconds: 0.02 becomes "20".
    eExposure->setText(G(c->Exposure() * 1000.0));
    eContrast->setText(G(c->Contrast()));
    eBrightness->setText(G(c->Brightness()));
  }
  // Needed because the signals were blocked while filling, and selecting index 0 again emits none.
  // With no cameras the index is -1, which hides the Properties tab.
  SetCamera(cbCamera->currentIndex());
}

// Hiding keeps the page and its widgets, so the history values are still loaded and applied while
// the tab is not visible.
void TCameraImageDlg::SetEnableHistory(bool on) { Pages->setTabVisible(Pages->indexOf(advanced_), on); }

// Item 0 is reserved for kHistoryThis, so an index above 0 always means a named image.
void TCameraImageDlg::SetHistoryItems(const QStringList& names) {
  cbHistoryImage->clear();
  cbHistoryImage->addItem(kHistoryThis);
  cbHistoryImage->addItems(names);
  cbHistoryImage->setCurrentIndex(0);
}

// Relies on the combo having the same order as the camera list. It is filled once, in the
// constructor, so the list must not be reordered while the dialog is open.
TCamera* TCameraImageDlg::SelectedCamera() const {
  const int i = cbCamera->currentIndex();
  return cameras_ && i >= 0 && i < cameras_->Count() ? cameras_->GetCamera(i) : nullptr;
}

// Shows the exposure, contrast and brightness tab only for drivers whose file name contains one of
// these two texts, in upper or lower case. An invalid index gives an empty driver name and hides
// the tab.
void TCameraImageDlg::SetCamera(int index) {
  TCamera* c = cameras_ && index >= 0 && index < cameras_->Count() ? cameras_->GetCamera(index) : nullptr;
  const std::string driver = c ? c->DriverFileName() : std::string();
  const bool props = ContainsText(driver, "cvlgrab") || ContainsText(driver, "wafergrab");
  Pages->setTabVisible(Pages->indexOf(properties_), props);
}

void TCameraImageDlg::LoadFromImage(const TCameraImage& im) {
  eImageName->setText(Q(im.Name));
  // An image without a camera, or with one that is not in the list, gives -1 and leaves the
  // current selection in place.
  const int cam = cameras_ && im.Camera ? cameras_->IndexOfCamera(im.Camera) : -1;
  if (cam >= 0) cbCamera->setCurrentIndex(cam);
  // Called directly because the combo emits no signal when the index stays the same.
  SetCamera(cbCamera->currentIndex());
  cbRotation->setCurrentIndex(std::clamp(im.Rotation, 0, 5));
  cbActive->setChecked(im.Active);
  cbAutoClear->setChecked(im.AutoClear);
  cbAutoClear->setEnabled(!im.Active);
  (im.ViewMode() == 1 ? rb3D : rb2D)->setChecked(true);
  cbFileMode->setChecked(im.FileMode);
  ePath->setText(Q(im.Path));
  eFilter->setText(Q(im.Filter));
  cbFileRotation->setCurrentIndex(std::clamp(im.FileRotation, 0, 5));
  cbHistoryLink->setChecked(im.HistoryLink);
  // The index is shown without its sign, so a stored -1 appears as "1", matching the "0=current,
  // 1=previous" hint.
  eHistoryIndex->setText(QString::number(std::abs(im.HistoryIndex)));
  cbHistoryImage->setCurrentIndex(0);
  if (im.HistoryImage) {
    // MatchFixedString compares the whole text and ignores case. A name that is not among the
    // items leaves the first item selected.
    const int i = cbHistoryImage->findText(Q(im.HistoryImage->Name), Qt::MatchFixedString);
    if (i > 0) cbHistoryImage->setCurrentIndex(i);
  }
  eExposure->setText(G(im.Exposure * 1000.0));
  eContrast->setText(G(im.Contrast));
  eBrightness->setText(G(im.Brightness));
}

// With keepAutoClear the image retains its own AutoClear and the check box is ignored.
void TCameraImageDlg::ApplyToImage(TCameraImage& im, bool keepAutoClear) const {
  im.Active = cbActive->isChecked();
  if (!keepAutoClear) im.AutoClear = cbAutoClear->isChecked();
  im.SetViewMode(rb3D->isChecked() ? 1 : 0);
  im.Name = eImageName->text().toStdString();
  // Without a valid selection the image keeps the camera it has.
  if (TCamera* c = SelectedCamera()) im.Camera = c;
  im.Rotation = std::max(0, cbRotation->currentIndex());
  im.FileMode = cbFileMode->isChecked();
  im.Path = ePath->text().toStdString();
  im.Filter = eFilter->text().toStdString();
  im.FileRotation = std::max(0, cbFileRotation->currentIndex());
  im.HistoryLink = cbHistoryLink->isChecked();
  bool ok = false;
  const int index = eHistoryIndex->text().trimmed().toInt(&ok);
  // "-2" is stored as 2, and text that is no int as 0.
  im.HistoryIndex = ok ? std::abs(index) : 0;
  im.HistoryImage = nullptr;
  // The link is reset first and then looked up by name in the image's own list, so an image
  // without a list ends up with no linked image.
  if (cbHistoryImage->currentIndex() > 0 && im.List())
    im.HistoryImage = im.List()->FindByName(cbHistoryImage->currentText().toStdString());
  double v = 0;
  // Back from milliseconds to seconds: "20" is stored as 0.02. Text that is no number leaves the
  // image's old value, for contrast and brightness as well.
  if (ReadNumber(eExposure->text(), v)) im.Exposure = v / 1000.0;
  if (ReadNumber(eContrast->text(), v)) im.Contrast = v;
  if (ReadNumber(eBrightness->text(), v)) im.Brightness = v;
}

void TCameraImageDlg::BrowseFolder() {
  // Starts in the entered folder if it exists, otherwise in the current directory. The variable
  // also receives the chosen folder, which is stored with a trailing delimiter like the start
  // value.
  QString folder = QFileInfo(ePath->text()).isDir() ? ePath->text() : QDir::currentPath();
  if (BrowseForDirectory("Image folder", folder, this))
    ePath->setText(Q(IncludeTrailingPathDelimiter(folder.toStdString())));
}

// An empty folder stands for the current directory. The whole filter text is used as one wildcard
// pattern, subfolders are not listed, and the names come in no sorted order.
QStringList TCameraImageDlg::MatchingFiles() const {
  QDir dir(QFileInfo(ePath->text().isEmpty() ? QString(".") : ePath->text()).absoluteFilePath());
  return dir.entryList(QStringList{eFilter->text()}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
}

// Works from the edits and not from an image, so a folder and filter can be tried before they are
// applied.
void TCameraImageDlg::TestFilter() {
  ShowCameraList(QString("Result for filter %1").arg(eFilter->text()), MatchingFiles(), this);
}

}  // namespace zyl
