/*
 * Shows the camera images of an owned list as table rows and turns menu, button and double-click
 * commands into changes of that list. Row i stands for image i, and selection, moving and deleting
 * rely on this, so a command that alters the list must be followed by Update, which refills the
 * rows, restores the selection and ends in UpdateActions. Commands that change the settings then
 * also call Changed to tell the owner. Buttons and popup menu share the same named actions, so a
 * command's enabled state is set in one place. The dialog edits a copy of the values in its
 * controls; an image is written only after OK and a check for a duplicate name.
 */
#include "foundation/ui/FormUtils.h"
#include "cameras/ui/CameraImageListView.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/ui/CameraImageDlg.h"
#include "cameras/ui/CameraListPick.h"
#include "foundation/AsciiCase.h"
#include "foundation/OrderedSections.h"
#include "foundation/Paths.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/SharedDialogs.h"

namespace zyl {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Serves both the camera rotation and the file rotation of an image. Code 3 reads "-90", a quarter
// turn back; 0 and unknown codes give an empty cell.
QString RotationCaption(int code) {
  switch (code) {
    case 1: return "90";
    case 2: return "180";
    case 3: return "-90";
    case 4: return "Vflip";
    case 5: return "Hflip";
    default: return QString();
  }
}

// 0 open, 1 simulation, 2 inactive or no camera, 3 closed.
QIcon ImageIcon(int kind) {
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(60, 60, 60));
  static const QColor colors[4] = {QColor(0, 170, 0), QColor(240, 190, 0), QColor(170, 170, 170), QColor(210, 0, 0)};
  // Clamping keeps the index inside the four colours: a kind of 7 would be drawn like 3, and -1
  // like 0.
  p.setBrush(colors[std::clamp(kind, 0, 3)]);
  p.drawRect(2, 2, 10, 10);
  return QIcon(pm);
}

// The extension of a file pattern, with its dot ("" when none).
std::string ExtensionOf(const std::string& pattern) {
  const size_t dot = pattern.rfind('.');
  const size_t slash = pattern.find_last_of("/\\");
  // A dot counts only after the last slash: "*_1.jpg" gives ".jpg", while "shots.old/cam" gives
  // nothing because its dot belongs to the folder. The slash needs its own npos test, since npos
  // is the largest size_t and every dot position would compare below it.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return pattern.substr(dot);
}

// Cuts the old extension off by length and appends the new one: "*_2.jpg" has 7 characters, less 4
// leaves "*_2", and ".bmp" makes "*_2.bmp". A pattern without an extension loses nothing and just
// gets the new one added.
std::string ReplaceExtension(const std::string& pattern, const std::string& ext) {
  const std::string old = ExtensionOf(pattern);
  return pattern.substr(0, pattern.size() - old.size()) + ext;
}

}  // namespace

// The order of construction matters: actions first, because menu and buttons look them up by name,
// then the list view, menu and buttons, and last the calls that set states on all of them. The
// image list starts without cameras, so New stays disabled until SetCameraList supplies some.
TCameraImageListView::TCameraImageListView(QWidget* parent)
    : QWidget(parent), list_(std::make_unique<TCameraImageList>(nullptr)) {
  setObjectName("TCameraImageListView");
  caption_ = new QLabel("Image Settings", this);
  caption_->setObjectName("PanelCaption");
  caption_->setStyleSheet("QLabel { background: grey; color: white; font-weight: bold; padding: 2px; }");

  MakeAction("aNew", "New", "", &TCameraImageListView::NewImage);
  MakeAction("aEdit", "Edit", "", &TCameraImageListView::EditSelected);
  // Up and Down pass no slot because MoveSelected takes an argument and does not fit the slot
  // type; the direction is bound in the lambdas below.
  QAction* up = MakeAction("aUp", "Up", "", nullptr);
  QAction* down = MakeAction("aDown", "Down", "", nullptr);
  connect(up, &QAction::triggered, this, [this] { MoveSelected(-1); });
  connect(down, &QAction::triggered, this, [this] { MoveSelected(1); });
  MakeAction("aDelete", "Delete", "", &TCameraImageListView::DeleteSelected);
  MakeAction("aFileMode", "Simulate", "load images from file", &TCameraImageListView::ToggleFileMode)->setCheckable(true);
  MakeAction("aImageFolder", "Folder", "set image folder for simulation", &TCameraImageListView::ChooseImageFolder);
  MakeAction("aFilter", "Filter", "", &TCameraImageListView::ChooseFilter);
  MakeAction("aExplore", "Explore", "", &TCameraImageListView::Explore);
  MakeAction("aReset", "Reset", "reset imageindex in filestorage for selected image", &TCameraImageListView::ResetSelected);
  MakeAction("aResetAll", "Reset all", "reset imageindex in filestorage for all images", &TCameraImageListView::ResetAll);
  MakeAction("aShowFilename", "Show filename", "", &TCameraImageListView::ShowFilename);
  QAction* show = MakeAction("aShowButtons", "Show Buttons", "", nullptr);
  show->setCheckable(true);
  connect(show, &QAction::triggered, this, [this] {
    SetShowButtons(!ShowButtons());
    Changed();
  });
  QAction* help = MakeAction("aHelp", "Help", "", nullptr);
  connect(help, &QAction::triggered, this, [this] { Help(helpTopic_); });

  listView_ = new QTreeWidget(this);
  listView_->setObjectName("ListView");
  listView_->setRootIsDecorated(false);
  listView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listView_->setHeaderLabels({"No", "Name", "Source", "Rotation", "Linked to"});
  listView_->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
  listView_->header()->resizeSection(0, 50);
  listView_->header()->resizeSection(1, 110);
  listView_->header()->resizeSection(2, 180);
  listView_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(listView_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(listView_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { EditSelected(); });

  pm_ = new QMenu(this);
  pm_->setObjectName("PopupMenu");
  for (const char* n : {"aNew", "aEdit", "aUp", "aDown", "aDelete", "-", "aFileMode", "aImageFolder", "aFilter",
                        "aExplore", "aReset", "aResetAll", "aShowFilename", "-", "aShowButtons", "aHelp"}) {
    if (QString(n) == "-")
      pm_->addSeparator();
    else
      pm_->addAction(Action(n));
  }
  // The states are recomputed just before the menu opens, since they also depend on things that
  // change without a selection change here, such as the number of cameras.
  connect(listView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    UpdateActions();
    zyl::PopupMenu(*pm_, listView_->viewport()->mapToGlobal(p));
  });

  buttons_ = new QWidget(this);
  buttons_->setObjectName("PanelButtons");
  auto* bl = new QHBoxLayout(buttons_);
  bl->setContentsMargins(2, 2, 2, 2);
  auto button = [this, bl](const char* action) {
    QAction* a = Action(action);
    auto* b = new QPushButton(a->text(), buttons_);
    // Skipping the first character turns the action name into the button name: "aNew" becomes
    // "bNew".
    b->setObjectName(QString("b") + (action + 1));
    b->setToolTip(a->toolTip());
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    // A button copies enabled state and visibility whenever its action changes. The connection has
    // to exist before the first Update at the end of the constructor, or the button would miss the
    // states set there.
    connect(a, &QAction::changed, b, [a, b] {
      b->setEnabled(a->isEnabled());
      b->setVisible(a->isVisible());
    });
    bl->addWidget(b);
  };
  button("aNew");
  button("aUp");
  button("aDown");
  button("aDelete");
  button("aEdit");
  simulate_ = new QCheckBox("Simulate", buttons_);
  simulate_->setObjectName("cbSimulate");
  simulate_->setToolTip("load images from file");
  // The clicked signal comes from the user only, not from setChecked, so SetSimulate can tick the
  // box without toggling the mode again. The box's new state is ignored: ToggleFileMode flips the
  // list's mode, and Update then sets box and action from it.
  connect(simulate_, &QCheckBox::clicked, this, [this](bool) { ToggleFileMode(); });
  bl->addWidget(simulate_);
  for (const char* n : {"aReset", "aResetAll", "aImageFolder", "aHelp", "aExplore", "aFilter"}) button(n);
  bl->addStretch();

  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(caption_);
  l->addWidget(buttons_);
  l->addWidget(listView_, 1);
  // These calls need the finished widgets and actions: SetShowButtons ticks its action, SetHelp
  // hides the help action when the topic does not exist, and Update fills the rows and sets all
  // command states.
  SetShowButtons(true);
  SetHelp(helpGroup_, helpTopic_);
  Update();
}

// Defined here because the header only forward-declares TCameraImageList, and the unique_ptr needs
// the complete type to delete it.
TCameraImageListView::~TCameraImageListView() = default;

// Wraps the member function in a closure on this view. With a null slot an empty function is
// passed on, and the caller connects the triggered signal itself.
QAction* TCameraImageListView::MakeAction(const char* name, const QString& caption, const QString& hint,
                                          void (TCameraImageListView::*slot)()) {
  std::function<void()> fn;
  if (slot) fn = [this, slot] { (this->*slot)(); };
  return NewNamedAction(this, actions_, name, caption, hint, std::move(fn));
}

// Callers in this class use the result without a null check, so a name must match one given to
// MakeAction; a renamed action has to be renamed in the menu and button lists too.
QAction* TCameraImageListView::Action(const QString& name) const { return FindNamedAction(actions_, name); }

// Raised by commands that alter the settings, after the list holds the new values. ReadConfig,
// AddDefaultImage and the setters do not raise it, so an owner that loads or sets values gets no
// callback for its own change.
void TCameraImageListView::Changed() {
  if (OnChanged) OnChanged(this);
}

bool TCameraImageListView::Help(const std::string& topic) { return ShowHelpTopic(helpGroup_, topic); }

QString TCameraImageListView::Caption() const { return caption_->text(); }
void TCameraImageListView::SetCaption(const QString& caption) { caption_->setText(caption); }
bool TCameraImageListView::ShowCaption() const { return !caption_->isHidden(); }
void TCameraImageListView::SetShowCaption(bool on) { caption_->setVisible(on); }
// isHidden tells the panel's own state. isVisible would also be false while a parent window is
// hidden, and WriteConfig would then store the buttons as switched off.
bool TCameraImageListView::ShowButtons() const { return !buttons_->isHidden(); }

void TCameraImageListView::SetShowButtons(bool on) {
  buttons_->setVisible(on);
  Action("aShowButtons")->setChecked(on);
}

std::string TCameraImageListView::FileRoot() const { return list_->FileRoot; }
// The Source column is worked out from the root when a row is filled, so the rows show a new root
// from the next Update on.
void TCameraImageListView::SetFileRoot(const std::string& root) { list_->FileRoot = root; }
bool TCameraImageListView::Simulate() const { return list_->FileMode; }
void TCameraImageListView::SetSimulate(bool on) {
  simulate_->setChecked(on);
  Action("aFileMode")->setChecked(on);
}
TCameraList* TCameraImageListView::CameraList() const { return list_->Cameras(); }

void TCameraImageListView::SetCameraList(TCameraList* cameras) {
  list_->SetCameras(cameras);
  UpdateActions();
}

int TCameraImageListView::MaxCount() const { return list_->MaxCount; }

// Lowering the limit below the present count removes no image; it only disables New.
void TCameraImageListView::SetMaxCount(int n) {
  list_->MaxCount = n;
  UpdateActions();
}

void TCameraImageListView::SetHelp(const std::string& group, const std::string& topic) {
  helpGroup_ = group;
  helpTopic_ = topic;
  Action("aHelp")->setVisible(HelpTopicExists(helpGroup_, helpTopic_));
}

void TCameraImageListView::SetOnError(std::function<void(TCameraImage*, const std::string&)> handler) {
  list_->OnError = std::move(handler);
}

int TCameraImageListView::Count() const { return list_->Count(); }
TCameraImage* TCameraImageListView::GetImage(int index) const { return list_->GetImage(index); }

// Maps selected rows to images by index. Both bounds are needed because Update calls this after
// the list has changed but before the rows are refilled, when the two counts can differ.
std::vector<TCameraImage*> TCameraImageListView::SelectedImages() const {
  std::vector<TCameraImage*> r;
  for (int i = 0; i < listView_->topLevelItemCount() && i < list_->Count(); ++i)
    if (listView_->topLevelItem(i)->isSelected()) r.push_back(list_->GetImage(i));
  return r;
}

// Null for no selection and also for several selected rows, so commands built on it act on exactly
// one image.
TCameraImage* TCameraImageListView::SelectedImage() const {
  std::vector<TCameraImage*> s = SelectedImages();
  return s.size() == 1 ? s.front() : nullptr;
}

// Signals are blocked while the selection is rebuilt, so the states are set once at the end and
// not for the steps between. An image that is not in the list leaves nothing selected.
void TCameraImageListView::Select(const TCameraImage* image) {
  QSignalBlocker block(listView_);
  listView_->clearSelection();
  for (int i = 0; i < list_->Count() && i < listView_->topLevelItemCount(); ++i)
    if (list_->GetImage(i) == image) {
      listView_->setCurrentItem(listView_->topLevelItem(i));
      listView_->topLevelItem(i)->setSelected(true);
    }
  UpdateActions();
}

void TCameraImageListView::FillRow(QTreeWidgetItem* item, int index) {
  TCameraImage* im = list_->GetImage(index);
  // The list's mode overrides the image's own: either one makes the row show the file source and
  // file rotation in place of the camera's.
  const bool sim = list_->FileMode || im->FileMode;
  item->setText(0, QString::number(index + 1));
  item->setText(1, Q(im->Name));
  QString source;
  if (sim) {
    // The filter stands alone when the image folder is the file root itself. The second comparison
    // lets the two differ by a trailing delimiter, and upper and lower case are not told apart.
    if (SameText(im->Path, list_->FileRoot) || SameText(IncludeTrailingPathDelimiter(im->Path), IncludeTrailingPathDelimiter(list_->FileRoot)))
      source = Q(im->Filter);
    else
      source = Q(PathJoin(MakeRelativePath(list_->FileRoot, im->Path), im->Filter));
  } else if (im->Camera && list_->Cameras()) {
    // The number is one-based like the No column: the second camera, named "Top", reads "2 - Top".
    // The name is inserted last, so a percent sign in it is not taken for a place marker.
    source = QString("%1 - %2").arg(list_->Cameras()->IndexOfCamera(im->Camera) + 1).arg(Q(im->Camera->GetName()));
  }
  item->setText(2, source);
  item->setText(3, RotationCaption(sim ? im->FileRotation : im->Rotation));
  item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
  item->setText(4, im->HistoryLink ? QString("%1 #%2").arg(im->HistoryImage ? Q(im->HistoryImage->Name) : QString(kHistoryThis))
                                         .arg(im->HistoryIndex)
                                   : QString());
  int kind = 3;
  // The order of the tests decides: an inactive image, or one whose camera is missing, undefined
  // or not requested by anyone, is grey even in simulation. Simulation comes next and hides
  // whether the camera is open. What remains is a requested camera, green when open and red when
  // not. The null test must stay ahead of the calls on the camera.
  if (!im->Active || !im->Camera || TCameraList::StartsWithUndefined(im->Camera->GetName()) ||
      im->Camera->Statistics().OpenRequests == 0)
    kind = 2;
  else if (sim)
    kind = 1;
  else if (im->Camera->IsOpen())
    kind = 0;
  item->setData(0, Qt::UserRole, kind);
  item->setIcon(0, ImageIcon(kind));
}

void TCameraImageListView::Update() {
  // Taken before the rows are cleared, because the selection lives in the row items. The rows are
  // matched to the list as it is now, so after a move or deletion the same row positions stay
  // selected, not the same images.
  std::vector<TCameraImage*> sel = SelectedImages();
  {
    // Without the block, clearing and reselecting would run UpdateActions on a half-filled view.
    // The scope ends it before the single call below.
    QSignalBlocker block(listView_);
    listView_->clear();
    for (int i = 0; i < list_->Count(); ++i) FillRow(new QTreeWidgetItem(listView_), i);
    for (int i = 0; i < list_->Count(); ++i)
      if (std::find(sel.begin(), sel.end(), list_->GetImage(i)) != sel.end()) listView_->topLevelItem(i)->setSelected(true);
  }
  SetSimulate(list_->FileMode);
  UpdateActions();
}

void TCameraImageListView::UpdateActions() {
  std::vector<TCameraImage*> sel = SelectedImages();
  TCameraImage* one = sel.size() == 1 ? sel.front() : nullptr;
  const int i = one ? one->Position() : -1;
  TCameraList* cams = list_->Cameras();
  // The same conditions as the guard in NewImage; change them together.
  Action("aNew")->setEnabled(cams && cams->Count() > 0 && list_->Count() < list_->MaxCount);
  Action("aEdit")->setEnabled(one != nullptr);
  Action("aUp")->setEnabled(one && i > 0);
  Action("aDown")->setEnabled(one && i < list_->Count() - 1);
  Action("aDelete")->setEnabled(one != nullptr);
  Action("aFilter")->setEnabled(list_->Count() > 0);
  // File names are remembered for simulated images, so Reset and Show filename need one selected
  // image that takes its pictures from files.
  const bool oneSim = one && (list_->FileMode || one->FileMode);
  Action("aReset")->setEnabled(oneSim);
  Action("aShowFilename")->setEnabled(oneSim);
  bool anyFile = false;
  for (int k = 0; k < list_->Count(); ++k) anyFile = anyFile || list_->GetImage(k)->FileMode;
  // One image with its own file mode is enough, even when the list as a whole is not in
  // simulation.
  Action("aResetAll")->setEnabled((list_->FileMode && list_->Count() > 0) || anyFile);
  Action("aFileMode")->setChecked(list_->FileMode);
}

void TCameraImageListView::AddDefaultImage() {
  list_->AddDefaultImage();
  Update();
}

void TCameraImageListView::ReadConfig(IXInifile& ini, const std::string& section) {
  std::vector<int> widths;
  // The vector goes in with the present widths, and whatever it holds after the call is applied
  // column by column.
  for (int i = 0; i < listView_->columnCount(); ++i) widths.push_back(listView_->columnWidth(i));
  ReadColumnWidths(ini, section, "ColumnWidths", 15, widths);
  for (int i = 0; i < static_cast<int>(widths.size()); ++i) listView_->setColumnWidth(i, widths[static_cast<size_t>(i)]);
  SetShowButtons(ini.ReadBool(section, "ShowButtons", ShowButtons()));
  list_->ReadConfig(ini, section);
  SetSimulate(list_->FileMode);
  Update();
}

void TCameraImageListView::WriteConfig(IXInifile& ini, const std::string& section) {
  std::vector<int> widths;
  for (int i = 0; i < listView_->columnCount(); ++i) widths.push_back(listView_->columnWidth(i));
  WriteColumnWidths(ini, section, "ColumnWidths", widths);
  ini.WriteBool(section, "ShowButtons", ShowButtons());
  list_->WriteConfig(ini, section);
}

void TCameraImageListView::EditSelected() {
  TCameraImage* im = SelectedImage();
  if (!im) return;
  // The dialog may ask for a help topic that this view's group does not have; the view's default
  // topic is shown then.
  TCameraImageDlg dlg(this, [this](const std::string& t) { return Help(HelpTopicExists(helpGroup_, t) ? t : helpTopic_); },
                      list_->Cameras());
  dlg.SetEnableHistory(EnableHistory);
  QStringList names;
  // The edited image is left out of the names, since linking to itself is the separate "--This--"
  // entry.
  for (int i = 0; i < list_->Count(); ++i)
    if (list_->GetImage(i) != im) names << Q(list_->GetImage(i)->Name);
  dlg.SetHistoryItems(names);
  dlg.LoadFromImage(*im);
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  const std::string name = dlg.eImageName->text().toStdString();
  // An unchanged name must skip the search, because the list would find the image itself. A
  // duplicate ends the command with the image as it was.
  if (name != im->Name && list_->IndexOf(name) >= 0) {
    ShowError("Duplicated name", this);
    return;
  }
  dlg.ApplyToImage(*im, false);
  Update();
  Changed();
}

void TCameraImageListView::NewImage() {
  TCameraList* cams = list_->Cameras();
  if (!cams || cams->Count() == 0 || list_->Count() >= list_->MaxCount) return;
  // The new image goes behind the selected one, or behind the last when there is no single
  // selection; in an empty list it gets position 0.
  TCameraImage* base = SelectedImage();
  if (!base && list_->Count() > 0) base = list_->GetImage(list_->Count() - 1);
  const int position = base ? base->Position() + 1 : 0;
  TCameraImageDlg dlg(this, [this](const std::string& t) { return Help(HelpTopicExists(helpGroup_, t) ? t : helpTopic_); },
                      cams);
  dlg.SetEnableHistory(EnableHistory);
  QStringList names;
  for (int i = 0; i < list_->Count(); ++i) names << Q(list_->GetImage(i)->Name);
  dlg.SetHistoryItems(names);
  if (base) {
    dlg.ePath->setText(Q(base->Path));
    // Folder and file type come from the neighbour, the number from the new position: with three
    // images, none selected, and a last filter of "*_2.jpg", position is 3 and the proposal
    // "*_3.jpg". An empty list proposes "*_0.jpg" in the Images folder below.
    dlg.eFilter->setText(QString("*_%1%2").arg(position).arg(Q(ExtensionOf(base->Filter))));
  } else {
    dlg.ePath->setText(Q(PathJoin(list_->FileRoot, "Images")));
    dlg.eFilter->setText(QString("*_%1.jpg").arg(position));
  }
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  const std::string name = dlg.eImageName->text().toStdString();
  // Checked before the insertion, so a refused name leaves no half-made image in the list.
  if (list_->IndexOf(name) >= 0) {
    ShowError("Duplicated name", this);
    return;
  }
  TCameraImage* im = list_->InsertImage(position);
  if (!im) return;
  dlg.ApplyToImage(*im, true);
  Update();
  // Possible only after Update, which creates the row for the new image.
  Select(im);
  Changed();
}

void TCameraImageListView::MoveSelected(int delta) {
  TCameraImage* im = SelectedImage();
  if (!im) return;
  const int i = im->Position(), j = i + delta;
  // The first image moved up gives j = -1 and the last moved down gives j = Count; both leave the
  // list alone.
  if (j < 0 || j >= list_->Count()) return;
  list_->Exchange(i, j);
  Update();
  // Update keeps the selected row position, which now holds the neighbour, so the moved image has
  // to be selected again for repeated Up or Down to carry it further.
  Select(im);
  Changed();
}

void TCameraImageListView::DeleteSelected() {
  TCameraImage* im = SelectedImage();
  if (!im) return;
  // The pointer must not be used after this call. Update then selects the image that moved up into
  // the row, or none when the last one was deleted.
  list_->Delete(im->Position());
  Update();
  Changed();
}

void TCameraImageListView::ToggleFileMode() {
  list_->FileMode = !list_->FileMode;
  Update();
  Changed();
}

QString TCameraImageListView::StartFolder() const {
  QString folder;
  if (TCameraImage* im = SelectedImage())
    folder = Q(im->Path);
  else if (list_->Count() == 0)
    folder = QDir::currentPath();
  else
    folder = Q(list_->GetImage(0)->Path);
  // An empty path, a file or a folder that no longer exists falls back to the current directory.
  if (!QFileInfo(folder).isDir()) folder = QDir::currentPath();
  return folder;
}

// Sets one folder for every image, whatever is selected. The start folder goes into the dialog and
// the choice comes back in the same string; cancelling leaves the paths as they are.
void TCameraImageListView::ChooseImageFolder() {
  QString chosen = StartFolder();
  if (BrowseForDirectory(Action("aImageFolder")->toolTip(), chosen, this)) {
    const std::string folder = chosen.toStdString();
    for (int i = 0; i < list_->Count(); ++i) list_->GetImage(i)->Path = folder;
    Changed();
  }
  Update();
}

void TCameraImageListView::ChooseFilter() {
  QStringList items{".bmp", ".jpg", ".arr", ".*"};
  if (!items.contains(filterChoice_)) items << filterChoice_;
  QString chosen = filterChoice_;
  if (!PickCameraListItem("Image type", items, chosen, this)) return;
  filterChoice_ = chosen;
  std::vector<TCameraImage*> targets = SelectedImages();
  // With no row selected the new file type goes to all images. Only the extension changes, so the
  // numbered part of each pattern survives: "*_1.jpg" with ".*" becomes "*_1.*".
  if (targets.empty())
    for (int i = 0; i < list_->Count(); ++i) targets.push_back(list_->GetImage(i));
  for (TCameraImage* im : targets) im->Filter = ReplaceExtension(im->Filter, chosen.toStdString());
  Update();
  Changed();
}

void TCameraImageListView::Explore() { QDesktopServices::openUrl(QUrl::fromLocalFile(StartFolder())); }

// Forgets the file last used, without Update or Changed, since no column shows it. ShowFilename
// gives an empty name until one is set again.
void TCameraImageListView::ResetSelected() {
  if (TCameraImage* im = SelectedImage()) im->FileName.clear();
}

void TCameraImageListView::ResetAll() {
  for (int i = 0; i < list_->Count(); ++i) list_->GetImage(i)->FileName.clear();
}

void TCameraImageListView::ShowFilename() {
  TCameraImage* im = SelectedImage();
  if (!im) return;
  // At the row's place on the screen.
  QPoint at = listView_->viewport()->mapToGlobal(QPoint(0, 0));
  // Row and image position are the same number. Should the row not exist, the message appears at
  // the corner of the list.
  if (QTreeWidgetItem* row = listView_->topLevelItem(im->Position()))
    at = listView_->viewport()->mapToGlobal(listView_->visualItemRect(row).topLeft());
  ZylPrompt().MessageDlgAt(QString("Active image: %1").arg(Q(im->FileName)), TMsgDlgType::mtInformation, mbOK, at,
                           this);
}

}  // namespace zyl
