/*
 * Shows the cameras of an owned list as table rows and runs the commands on them, from editing,
 * calibration and driver choice to import and export. Row i stands for camera i, so changes to the
 * list are followed by Update, which refills the rows and ends in UpdateActions. While updates_ is
 * above zero Update does nothing, which lets a command make several changes and refill once in
 * EndUpdate. The list also reports cameras that open or close, possibly from another thread, and
 * the view passes these reports to its own thread before touching a row. Changed tells the owner
 * about altered settings.
 */
#include "foundation/ui/FormUtils.h"
#include "cameras/ui/CameraListView.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "cameras/GrabDriver.h"
#include "cameras/ui/CameraConfigDlg.h"
#include "foundation/OrderedSections.h"
#include "foundation/Paths.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Row icons: 0 not requested / undefined, 1 open, 3 closed; 4 calibrated.
QIcon RowIcon(int kind) {
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(60, 60, 60));
  // The calibration mark is a square with a letter and sits in the Camera column, so it appears
  // beside the round open state and does not replace it.
  if (kind == 4) {
    p.setBrush(QColor(70, 120, 220));
    p.drawRect(1, 1, 11, 11);
    p.setPen(Qt::white);
    p.drawText(QRect(1, 1, 12, 12), Qt::AlignCenter, "C");
    return QIcon(pm);
  }
  p.setBrush(kind == 1 ? QColor(0, 170, 0) : kind == 3 ? QColor(210, 0, 0) : QColor(170, 170, 170));
  p.drawEllipse(2, 2, 10, 10);
  return QIcon(pm);
}

// The folder is looked up at each use, so a list whose DriverFolder is emptied later still gets
// the program folder. It is the base for the Driver column and the start of the driver dialog.
std::string DriverFolderOf(const TCameraList& l) { return l.DriverFolder.empty() ? ProgramFolder() : l.DriverFolder; }

}  // namespace

// Actions come first because menu and buttons fetch them by name; the callback of the list is set
// once the widgets it refreshes exist, and the first Update comes last.
TCameraListView::TCameraListView(QWidget* parent) : QWidget(parent), list_(std::make_unique<TCameraList>()) {
  setObjectName("TCameraListView");
  setWindowTitle("Camera Settings");
  if (list_->DriverFolder.empty()) list_->DriverFolder = ProgramFolder();

  MakeAction("aNew", "New", &TCameraListView::NewCamera);
  MakeAction("aEdit", "Edit", &TCameraListView::EditSelected);
  MakeAction("aProperties", "Properties", &TCameraListView::PropertiesSelected);
  MakeAction("aCalibration", "Calibration", &TCameraListView::CalibrateSelected);
  QAction* up = MakeAction("aUp", "Up", nullptr);
  QAction* down = MakeAction("aDown", "Down", nullptr);
  connect(up, &QAction::triggered, this, [this] { MoveSelected(-1); });
  connect(down, &QAction::triggered, this, [this] { MoveSelected(1); });
  MakeAction("aDelete", "Delete", &TCameraListView::DeleteSelected);
  QAction* flush = MakeAction("aFlush", "Flush", nullptr);
  connect(flush, &QAction::triggered, this, [this] {
    if (TCamera* c = SelectedCamera()) c->Flush();
  });
  QAction* flushAll = MakeAction("aFlushAll", "Flush all", nullptr);
  connect(flushAll, &QAction::triggered, this, [this] { list_->FlushAll(); });
  MakeAction("aReset", "Reset", &TCameraListView::ResetSelected);
  MakeAction("aResetAll", "Reset all", &TCameraListView::ResetAll);
  MakeAction("aImport", "Import", &TCameraListView::Import);
  MakeAction("aExport", "Export", &TCameraListView::Export);
  MakeAction("aDriver", "Cameradriver", &TCameraListView::ChooseDriver);
  QAction* show = MakeAction("aShowButtons", "Show Buttons", nullptr);
  show->setCheckable(true);
  connect(show, &QAction::triggered, this, [this] {
    SetShowButtons(!GetShowButtons());
    Changed();
  });
  QAction* help = MakeAction("aHelp", "Help", nullptr);
  connect(help, &QAction::triggered, this, [this] { Help(helpTopic_); });

  listView_ = new QTreeWidget(this);
  listView_->setObjectName("ListView");
  listView_->setRootIsDecorated(false);
  listView_->setSelectionMode(QAbstractItemView::SingleSelection);
  listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listView_->setHeaderLabels({"No", "Camera", "Driver", "Parameters"});
  listView_->header()->resizeSection(0, 50);
  listView_->header()->resizeSection(1, 140);
  listView_->header()->resizeSection(2, 160);
  listView_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(listView_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(listView_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { EditSelected(); });

  pm_ = new QMenu(this);
  pm_->setObjectName("PopupMenu");
  for (const char* n : {"aNew", "aEdit", "aProperties", "aCalibration", "aUp", "aDown", "aDelete", "-", "aFlush",
                        "aFlushAll", "aReset", "aResetAll", "-", "aImport", "aExport", "-", "aDriver", "-",
                        "aShowButtons", "aHelp"}) {
    if (QString(n) == "-")
      pm_->addSeparator();
    else
      pm_->addAction(Action(n));
  }
  // The flush commands depend on how many images are queued, which changes without any signal to
  // this view, so the states are recomputed as the menu opens.
  connect(listView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    UpdateActions();
    zyl::PopupMenu(*pm_, listView_->viewport()->mapToGlobal(p));
  });

  buttons_ = new QWidget(this);
  buttons_->setObjectName("PanelButtons");
  auto* bl = new QHBoxLayout(buttons_);
  bl->setContentsMargins(2, 2, 2, 2);
  for (const char* n : {"aNew", "aDelete", "aEdit", "aHelp", "aUp", "aDown"}) {
    QAction* a = Action(n);
    auto* b = new QPushButton(a->text(), buttons_);
    b->setObjectName(QString("b") + (n + 1));
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    // Keeps the button in step with its action; Help, for instance, disappears from the panel when
    // SetHelp finds no topic.
    connect(a, &QAction::changed, b, [a, b] {
      b->setEnabled(a->isEnabled());
      b->setVisible(a->isVisible());
    });
    bl->addWidget(b);
  }
  bl->addStretch();

  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(buttons_);
  l->addWidget(listView_, 1);

  // Called when a camera opens or closes. Widgets may be used only on their own thread, so a call
  // from another one is queued, and Qt drops it if the view is destroyed first.
  list_->SetOnOpenChanged([this](TCamera* c) {
    // a port may close on a driver's thread (close on grab error): the rows change here
    auto apply = [this, c] {
      // A queued call can run after the camera was deleted, so the pointer is looked up in the
      // list before anything uses it. A camera not yet added is ignored as well.
      if (list_->IndexOfCamera(c) < 0) return;
      Update();
      // Raised after the rows are current, and also during a batch, when Update itself returns at
      // once.
      if (OnCameraChange) OnCameraChange(c);
    };
    if (QThread::currentThread() == thread())
      apply();
    else
      QMetaObject::invokeMethod(this, apply, Qt::QueuedConnection);
  });
  SetShowButtons(true);
  SetHelp(helpGroup_, helpTopic_);
  Update();
}

// The callback goes first, because closing the cameras would otherwise call back into a view that
// is being taken apart. The cameras are closed while the list still exists.
TCameraListView::~TCameraListView() {
  list_->SetOnOpenChanged(nullptr);
  for (int i = 0; i < list_->Count(); ++i) list_->GetCamera(i)->SetOpen(false);
}

QAction* TCameraListView::MakeAction(const char* name, const QString& caption, void (TCameraListView::*slot)()) {
  std::function<void()> fn;
  if (slot) fn = [this, slot] { (this->*slot)(); };
  return NewNamedAction(this, actions_, name, caption, QString(), std::move(fn));
}

QAction* TCameraListView::Action(const QString& name) const { return FindNamedAction(actions_, name); }

void TCameraListView::Changed() {
  if (OnChanged) OnChanged(this);
}

bool TCameraListView::Help(const std::string& topic) { return ShowHelpTopic(helpGroup_, topic); }

int TCameraListView::Count() const { return list_->Count(); }

// Only the outermost call refills: with two open batches the count goes 2, 1, 0 and Update runs at
// 0. The decrement must come before it, as Update returns while the count is positive. A surplus
// call does nothing.
void TCameraListView::EndUpdate() {
  if (updates_ > 0 && --updates_ == 0) Update();
}

// The current item can be unselected in Qt, so both are asked. The range test covers rows that are
// out of step with the list, as when Update calls this right after a deletion.
TCamera* TCameraListView::SelectedCamera() const {
  QTreeWidgetItem* item = listView_->currentItem();
  if (!item || !item->isSelected()) return nullptr;
  const int i = listView_->indexOfTopLevelItem(item);
  return i >= 0 && i < list_->Count() ? list_->GetCamera(i) : nullptr;
}

void TCameraListView::SelectCamera(const TCamera* camera) {
  const int i = list_->IndexOfCamera(camera);
  // The camera may be missing from the list, or its row may not exist yet because a batch is still
  // open.
  if (i < 0 || i >= listView_->topLevelItemCount()) return;
  listView_->setCurrentItem(listView_->topLevelItem(i));
  listView_->topLevelItem(i)->setSelected(true);
}

void TCameraListView::FillRow(QTreeWidgetItem* item, int index) {
  TCamera* c = list_->GetCamera(index);
  item->setText(0, QString::number(index + 1));
  item->setText(1, Q(c->GetName()));
  item->setText(2, Q(MakeRelativePath(DriverFolderOf(*list_), c->DriverFileName())));
  item->setText(3, Q(c->Description()));
  int state = 3;
  // State 0 wins over the rest: an undefined camera, or one nobody has asked to open, is grey and
  // not red. Red is left for a camera that was requested and is not open.
  if (TCameraList::StartsWithUndefined(c->GetName()) || c->Statistics().OpenRequests == 0)
    state = 0;
  else if (c->IsOpen())
    state = 1;
  item->setData(0, Qt::UserRole, state);
  item->setIcon(0, RowIcon(state));
  // The value -1 and the empty icon stand for a camera without active calibration.
  item->setData(1, Qt::UserRole, c->CalibrationActive() ? 4 : -1);
  item->setIcon(1, c->CalibrationActive() ? RowIcon(4) : QIcon());
}

void TCameraListView::Update() {
  if (updates_ > 0) return;
  // Read before the rows are cleared, since the selection goes with them. It is the camera now at
  // the selected row, so after a deletion the next one takes over.
  const TCamera* selected = SelectedCamera();
  {
    // Blocks the selection signals of clearing and refilling; UpdateActions runs once below, when
    // rows and list agree again.
    QSignalBlocker block(listView_);
    listView_->clear();
    for (int i = 0; i < list_->Count(); ++i) FillRow(new QTreeWidgetItem(listView_), i);
    if (selected) SelectCamera(selected);
  }
  UpdateActions();
}

void TCameraListView::UpdateActions() {
  TCamera* c = SelectedCamera();
  const int i = c ? list_->IndexOfCamera(c) : -1;
  Action("aEdit")->setEnabled(c != nullptr);
  Action("aProperties")->setEnabled(c && c->HasConfigureCamera());
  Action("aCalibration")->setEnabled(c && c->Calibrator());
  Action("aUp")->setEnabled(c && i > 0);
  Action("aDown")->setEnabled(c && i < list_->Count() - 1);
  Action("aDelete")->setEnabled(c != nullptr);
  Action("aReset")->setEnabled(c != nullptr);
  Action("aResetAll")->setEnabled(listView_->topLevelItemCount() > 0);
  // The queue is reached only inside the callback, so its count is copied out through n and the
  // reference is not kept.
  auto fifoCount = [](TCamera* cam) {
    int n = 0;
    cam->WithBitmapFifo([&n](TBitmapFifo& f) { n = f.Count(); });
    return n;
  };
  // Flush is shown from two queued images on; with none or one the command is hidden, not just
  // disabled.
  Action("aFlush")->setVisible(c && fifoCount(c) > 1);
  bool any = false;
  // Once one camera qualifies, the short circuit spares the queues of the others.
  for (int k = 0; k < list_->Count(); ++k) any = any || fifoCount(list_->GetCamera(k)) > 1;
  Action("aFlushAll")->setVisible(any);
}

// Asks for the panel's own state, which stays true while the window around it is hidden;
// WriteConfig stores this value.
bool TCameraListView::GetShowButtons() const { return !buttons_->isHidden(); }

void TCameraListView::SetShowButtons(bool on) {
  buttons_->setVisible(on);
  Action("aShowButtons")->setChecked(on);
}

void TCameraListView::SetHelp(const std::string& group, const std::string& topic) {
  helpGroup_ = group;
  helpTopic_ = topic;
  Action("aHelp")->setVisible(HelpTopicExists(helpGroup_, helpTopic_));
}

void TCameraListView::SetOnError(std::function<void(TCamera*, const std::string&)> handler) {
  list_->SetOnError(std::move(handler));
}

// The batch joins the refills that adding may trigger into one.
void TCameraListView::AddDefaultCamera() {
  BeginUpdate();
  list_->AddDefaultCamera();
  EndUpdate();
}

std::string TCameraListView::CalibrationSection(const TCamera* camera) const { return list_->CalibrationSection(camera); }

// Runs as a batch, so open changes reported while the cameras are read do not refill the rows of a
// half-read list. Changed is not called, as nothing was altered by the user.
void TCameraListView::ReadConfig(IXInifile& ini, const std::string& section) {
  BeginUpdate();
  std::vector<int> widths;
  for (int i = 0; i < listView_->columnCount(); ++i) widths.push_back(listView_->columnWidth(i));
  ReadColumnWidths(ini, section, "ColumnWidths", 15, widths);
  for (int i = 0; i < static_cast<int>(widths.size()); ++i) listView_->setColumnWidth(i, widths[static_cast<size_t>(i)]);
  SetShowButtons(ini.ReadBool(section, "ShowButtons", GetShowButtons()));
  list_->ReadConfig(ini, section);
  EndUpdate();
}

void TCameraListView::WriteConfig(IXInifile& ini, const std::string& section) {
  std::vector<int> widths;
  for (int i = 0; i < listView_->columnCount(); ++i) widths.push_back(listView_->columnWidth(i));
  WriteColumnWidths(ini, section, "ColumnWidths", widths);
  ini.WriteBool(section, "ShowButtons", GetShowButtons());
  list_->WriteConfig(ini, section);
}

// The camera is edited before it joins the list. Until then the unique_ptr owns it, so cancelling
// or a name already in the list simply destroys it.
void TCameraListView::NewCamera() {
  auto camera = std::make_unique<TCamera>(list_.get());
  THelpHandler help = [this](const std::string& t) { return Help(t); };
  if (!EditCamera(camera.get(), this, help, nullptr)) return;
  if (list_->IndexOf(camera->GetName()) >= 0) return;
  BeginUpdate();
  TCamera* c = list_->Add(std::move(camera));
  // Opened after the addition, because the open callback ignores cameras that are not in the list.
  c->SetOpen(true);
  EndUpdate();
  // The row exists only after EndUpdate has refilled the view.
  SelectCamera(c);
  Changed();
}

void TCameraListView::EditSelected() {
  TCamera* c = SelectedCamera();
  if (!c) return;
  THelpHandler help = [this](const std::string& t) { return Help(t); };
  TCalibrationHandler calib;
  // Offered only for a camera with a calibrator. The handler ignores its arguments and works on
  // the selected camera, which is the one being edited; it does its own Update and Changed,
  // however the edit dialog ends.
  if (c->Calibrator()) calib = [this](TCamera*, QWidget*) { CalibrateSelected(); };
  if (EditCamera(c, this, help, calib)) {
    Update();
    Changed();
  }
}

void TCameraListView::PropertiesSelected() {
  TCamera* c = SelectedCamera();
  if (!c || !c->HasConfigureCamera()) return;
  if (c->ConfigureCameraDialog(static_cast<QWidget*>(this))) {
    Update();
    Changed();
  }
}

void TCameraListView::CalibrateSelected() {
  TCamera* c = SelectedCamera();
  if (!c || !c->Calibrator()) return;
  // The bitmap stays owned here while the calibrator's dialog works on the bare pointer, and is
  // released once the dialog has closed.
  std::unique_ptr<TXBitmap> image = c->GetBitmap(false);
  const std::string previous = helpTopic_;
  // The help action reads helpTopic_ when it is triggered, so the topic is swapped for the time of
  // the dialog and put back afterwards.
  if (HelpTopicExists(helpGroup_, "CameraCalib")) helpTopic_ = "CameraCalib";
  THelpHandler help = [this](const std::string& t) { return Help(t); };
  if (c->Calibrator()->Edit(this, image.get(), help)) Changed();
  image.reset();
  helpTopic_ = previous;
  // Also runs after a cancelled dialog, so the calibration mark and the command states match the
  // camera in any case.
  Update();
}

void TCameraListView::MoveSelected(int delta) {
  TCamera* c = SelectedCamera();
  if (!c) return;
  const int i = list_->IndexOfCamera(c), j = i + delta;
  if (j < 0 || j >= list_->Count()) return;
  list_->Exchange(i, j);
  Update();
  // Update keeps the row position, where the neighbour now stands; the moved camera is selected
  // again so that a further Up or Down moves the same one.
  SelectCamera(c);
  Changed();
}

void TCameraListView::DeleteSelected() {
  TCamera* c = SelectedCamera();
  if (!c) return;
  // The pointer is not to be used after this call; Update works from the row position alone.
  list_->Delete(list_->IndexOfCamera(c));
  Update();
  Changed();
}

// Closes and reopens the camera. The batch turns the two open changes into a single refill, while
// OnCameraChange can still be raised for both.
void TCameraListView::ResetSelected() {
  TCamera* c = SelectedCamera();
  if (!c) return;
  BeginUpdate();
  c->SetOpen(false);
  c->SetOpen(true);
  EndUpdate();
}

void TCameraListView::ResetAll() {
  BeginUpdate();
  list_->ResetAll();
  EndUpdate();
}

void TCameraListView::ChooseDriver() {
  TCamera* c = SelectedCamera();
  if (c) {
    // The dialog starts at the present driver file, or in the driver folder when the camera has
    // none.
    const QString start = Q(c->DriverFileName().empty() ? DriverFolderOf(*list_) : c->DriverFileName());
    const QString file = ZylPrompt().OpenFileName("Select cameradriver", start,
                                                  "Application Extensions (*.so);;All files (*)", this);
    if (!file.isEmpty()) {
      // The file is tested before the camera is touched, so a wrong choice leaves the running
      // driver in place.
      if (!GetGrabDriver(file.toStdString())->IsDriver()) {
        ShowError(QString("\"%1\" is not a camera driver.").arg(file), this);
      } else {
        // The camera is closed under its old driver before the switch and opened under the new
        // one. The owner hears of it through OnDriverChanged, not through Changed.
        c->SetOpen(false);
        c->SetDriver(file.toStdString());
        c->SetOpen(true);
        if (OnDriverChanged) OnDriverChanged(this);
      }
    }
  }
  Update();
}

void TCameraListView::Export() {
  const QString file = ZylPrompt().SaveFileName("Select camera configuration file", Q(list_->DefaultExportFile()),
                                                "Vrk files (*.vrk);;All files (*)", this);
  if (file.isEmpty()) return;
  if (!list_->ExportToFile(file.toStdString()))
    ShowError(QString("The cameras could not be written to \"%1\".").arg(file), this);
}

void TCameraListView::Import() {
  const QString file = ZylPrompt().OpenFileName("Select camera configuration file", Q(list_->DefaultExportFile()),
                                                "Vrk files (*.vrk);;All files (*)", this);
  if (file.isEmpty()) return;
  // a file that is no camera document is refused before the list is touched
  TVrkXXInifile probe("Cameras");
  // The tests run from cheap to costly and stop at the first failure: the file must exist, parse,
  // and hold a Cameras section. The probe is a separate document, so the list keeps its cameras
  // when any of them fails.
  if (!QFileInfo(file).isFile() || !probe.LoadFromFile(file.toStdString()) || !probe.SectionExists("Cameras")) {
    ShowError(QString("\"%1\" is not a camera configuration file.").arg(file), this);
    return;
  }
  BeginUpdate();
  list_->ImportFromFile(file.toStdString());
  EndUpdate();
  Changed();
  // Opening comes after the batch has ended and the rows exist, so cameras that open now show
  // their new state as it is reported.
  list_->SetOpen(true);
}

}  // namespace zyl
