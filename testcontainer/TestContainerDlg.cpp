/*
 * Hosts the image control in a dialog, passes the user's commands to it and lists the events it
 * sends. CZYLImage wraps the control's IDispatch: a failed call becomes an exception, which Guard
 * turns into a message. Events come the other way, from the control's connection point through
 * TEventSink into the event list. InitDialog creates the control, embeds its widget and connects
 * the sink before it sets the config file. On destruction the sink is disconnected before it loses
 * its dialog.
 */
#include "testcontainer/TestContainerDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QGuiApplication>
#include <QScreen>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "control/ZylOstrelTypeLib.h"
#include "foundation/ui/Prompt.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComRegistry.h"

namespace zyl {

using namespace com;
using namespace ostrel;

namespace {

// The container's event sink: IZYLImageEvents by dispatch id.
class TEventSink final : public IDispatch {
 public:
  // The dialog is borrowed, not owned. The sink is reference counted and may outlive the dialog,
  // so Detach clears the pointer and later events are ignored.
  explicit TEventSink(CTestContainerDlg* dlg) : dlg_(dlg) {}
  void Detach() { dlg_ = nullptr; }

  HRESULT QueryInterface(const IID& iid, IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IUnknown::Iid() || iid == IDispatch::Iid() || iid == DIID_IZYLImageEvents()) {
      *out = this;
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return refs_.Add(); }
  uint32_t Release() override {
    // The count is kept in a local variable, because the members are gone after delete. The
    // destructor is private, so the object ends through Release.
    uint32_t n = refs_.Drop();
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetIDsOfNames(const std::vector<std::string>&, std::vector<DISPID>&) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, uint16_t, const TDispArgs& args, TVariant*) override {
    if (!dlg_) return S_OK;
    // Exceptions must not pass through the interface to the control, so they are turned into a
    // failed result that carries their message.
    try {
      QString text = args.empty() ? QString() : QString::fromStdString(args[0].ToText());
      switch (id) {
        case DISPID_OnChange: dlg_->AddEventLine("CHANGED", ""); break;
        case DISPID_OnInfo: dlg_->AddEventLine("INFO", text); break;
        case DISPID_OnError: dlg_->AddEventLine("ERROR", text); break;
        case DISPID_OnCommand: dlg_->AddEventLine("COMMAND", text); break;
        default: break;  // OnActivate has no handler
      }
      return S_OK;
    } catch (const std::exception& e) {
      return ReportError(E_FAIL, e.what());
    }
  }

 private:
  ~TEventSink() override = default;
  TRefCount refs_;
  CTestContainerDlg* dlg_;
};

}  // namespace

// ---- CZYLImage ----

CZYLImage::~CZYLImage() { Unadvise(); }

// On failure error holds the detailed text from GetErrorInfo, or the text of the result code when
// there is none.
bool CZYLImage::Create(QString& error) {
  IUnknown* unk = nullptr;
  HRESULT hr = CreateInstance(CLSID_ZYLImage(), IID_IZYLImage(), &unk);
  if (FAILED(hr)) {
    std::string info;
    GetErrorInfo(info);
    error = QString::fromStdString(info.empty() ? HResultText(hr) : info);
    return false;
  }
  control_ = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(unk));
  return true;
}

QWidget* CZYLImage::Widget(QWidget* parent) {
  ComPtr<IWidgetEmbedding> embed;
  QWidget* w = nullptr;
  if (control_ && SUCCEEDED(QueryInterfaceAs(control_.Get(), embed))) embed->GetWidget(parent, &w);
  return w;
}

bool CZYLImage::Advise(IDispatch* sink) {
  ComPtr<IConnectionPointContainer> container;
  if (!control_ || FAILED(QueryInterfaceAs(control_.Get(), container))) return false;
  IConnectionPoint* point = nullptr;
  if (FAILED(container->FindConnectionPoint(DIID_IZYLImageEvents(), &point))) return false;
  point_ = ComPtr<IConnectionPoint>::Attach(point);
  return SUCCEEDED(point_->Advise(sink, &cookie_));
}

// Runs from the dialog's destructor and again from this class's own. Clearing cookie and point
// makes the second run do nothing.
void CZYLImage::Unadvise() {
  if (point_ && cookie_) point_->Unadvise(cookie_);
  cookie_ = 0;
  point_.Reset();
}

// Methods and properties of the control both go through here. It throws when there is no control
// or the call fails, so callers have to catch, as the dialog does in Guard and UpdateTitle.
TVariant CZYLImage::Call(DISPID id, uint16_t flags, const TDispArgs& args) {
  if (!control_) throw std::runtime_error("No control");
  TVariant result;
  HRESULT hr = control_->Invoke(id, flags, args, &result);
  if (FAILED(hr)) {
    std::string info;
    GetErrorInfo(info);
    throw std::runtime_error(info.empty() ? HResultText(hr) : info);
  }
  return result;
}

void CZYLImage::Snapshot() { Call(DISPID_Snapshot, DISPATCH_METHOD); }
void CZYLImage::SetLiveVideo(bool on) { Call(DISPID_LiveVideo, DISPATCH_PROPERTYPUT, {TVariant(on)}); }
QString CZYLImage::GetConfigFile() {
  return QString::fromStdString(Call(DISPID_ConfigFile, DISPATCH_PROPERTYGET).ToText());
}
void CZYLImage::SetConfigFile(const QString& name) {
  Call(DISPID_ConfigFile, DISPATCH_PROPERTYPUT, {TVariant(name.toStdString())});
}
void CZYLImage::ExecuteCmd(const QString& command, const QString& params) {
  Call(DISPID_ExecuteCmd, DISPATCH_METHOD, {TVariant(command.toStdString()), TVariant(params.toStdString())});
}
int CZYLImage::GetTabMask() { return Call(DISPID_TabMask, DISPATCH_PROPERTYGET).ToInt(); }
void CZYLImage::SetTabMask(int mask) { Call(DISPID_TabMask, DISPATCH_PROPERTYPUT, {TVariant(int32_t{mask})}); }

// ---- the dialog ----

CTestContainerDlg::CTestContainerDlg(const QString& configFile, QWidget* parent)
    : QDialog(parent), configFile_(configFile) {
  setObjectName("TestContainerDlg");
  setWindowTitle(kString2);
  auto* top = new QVBoxLayout(this);
  auto* upper = new QHBoxLayout;
  top->addLayout(upper, 1);

  controlHost_ = new QWidget(this);
  controlHost_->setObjectName("Control");
  controlHost_->setMinimumSize(480, 360);
  auto* hostLayout = new QVBoxLayout(controlHost_);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  upper->addWidget(controlHost_, 1);

  auto* side = new QVBoxLayout;
  upper->addLayout(side);
  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    // Buttons in a dialog otherwise become the default when they get the focus. With this off,
    // Enter stays with Snapshot, which is made the default below.
    b->setAutoDefault(false);
    return b;
  };
  auto check = [this](const char* name, const char* caption) {
    auto* c = new QCheckBox(caption, this);
    c->setObjectName(name);
    return c;
  };

  auto* ops = new QGroupBox("Operations", this);
  auto* opsL = new QVBoxLayout(ops);
  auto* bSnapshot = button("bSnapshot", "Snapshot");
  bSnapshot->setDefault(true);
  cbLiveVideo_ = check("cbLiveVideo", "Live Video");
  opsL->addWidget(bSnapshot);
  opsL->addWidget(cbLiveVideo_);
  side->addWidget(ops);

  auto* tabs = new QGroupBox("Tabs", this);
  auto* tabsL = new QVBoxLayout(tabs);
  cbImage_ = check("cbImage", "Image");
  cbScripts_ = check("cbScripts", "Scripts");
  cbCamera_ = check("cbCamera", "Camera");
  cbMisc_ = check("cbMisc", "Misc");
  for (auto* c : {cbImage_, cbScripts_, cbCamera_, cbMisc_}) tabsL->addWidget(c);
  side->addWidget(tabs);

  auto* cfg = new QGroupBox("Config File", this);
  auto* cfgL = new QVBoxLayout(cfg);
  auto* bOpen = button("bOpen", "Open");
  cfgL->addWidget(bOpen);
  side->addWidget(cfg);

  auto* misc = new QGroupBox("Misc", this);
  auto* miscL = new QVBoxLayout(misc);
  auto* bHelp = button("bHelp", "Help");
  auto* bAbout = button("bAbout", "About X");
  miscL->addWidget(bHelp);
  miscL->addWidget(bAbout);
  side->addWidget(misc);
  side->addStretch(1);

  auto* command = new QGroupBox("COMMAND", this);
  auto* cmdL = new QGridLayout(command);
  cmdL->addWidget(new QLabel("Command", this), 0, 0);
  eCommand_ = new QLineEdit(this);
  eCommand_->setObjectName("eCommand");
  cmdL->addWidget(eCommand_, 0, 1);
  cmdL->addWidget(new QLabel("Params", this), 1, 0);
  eParams_ = new QLineEdit(this);
  eParams_->setObjectName("eParams");
  cmdL->addWidget(eParams_, 1, 1);
  auto* bExecute = button("bExecute", "Execute");
  cmdL->addWidget(bExecute, 0, 2);
  top->addWidget(command);

  auto* eventsBox = new QGroupBox("EVENTS", this);
  auto* evL = new QHBoxLayout(eventsBox);
  events_ = new QListWidget(this);
  events_->setObjectName("lbEvents");
  events_->setMinimumHeight(90);
  evL->addWidget(events_, 1);
  auto* bClear = button("bClear", "Clear");
  evL->addWidget(bClear, 0, Qt::AlignTop);
  top->addWidget(eventsBox);

  connect(bSnapshot, &QPushButton::clicked, this, [this] { OnSnapshot(); });
  // clicked fires for the user's clicks, not for setChecked. InitDialog can therefore set the tab
  // boxes from the mask without writing it back to the control.
  connect(cbLiveVideo_, &QCheckBox::clicked, this, [this] { OnLiveVideo(); });
  connect(cbImage_, &QCheckBox::clicked, this, [this] { OnTab(cbImage_, tmImage); });
  connect(cbScripts_, &QCheckBox::clicked, this, [this] { OnTab(cbScripts_, tmScripts); });
  connect(cbCamera_, &QCheckBox::clicked, this, [this] { OnTab(cbCamera_, tmCamera); });
  connect(cbMisc_, &QCheckBox::clicked, this, [this] { OnTab(cbMisc_, tmMisc); });
  connect(bExecute, &QPushButton::clicked, this, [this] { OnExecute(); });
  connect(bClear, &QPushButton::clicked, this, [this] { OnClear(); });
  connect(bOpen, &QPushButton::clicked, this, [this] { OnOpen(); });
  connect(bHelp, &QPushButton::clicked, this, [this] { OnHelp(); });
  connect(bAbout, &QPushButton::clicked, this, [this] { OnAbout(); });

  // Runs once the widgets exist: it fills the host and the tab boxes, and events may already
  // arrive in the list. The size follows afterwards, so that the hint takes in the embedded
  // control.
  InitDialog();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen) resize(ContainerOpeningSize(sizeHint(), screen->availableGeometry().size()));
}

CTestContainerDlg::~CTestContainerDlg() {
  // The connection ends first, so that the control stops sending events; Detach then covers a sink
  // that is still held elsewhere. sink_ is null when the control was not created.
  control_.Unadvise();
  if (sink_) static_cast<TEventSink*>(sink_.Get())->Detach();
}

template <class F>
void CTestContainerDlg::Guard(F&& f) {
  // An exception is shown as a message here, because it must not escape from a slot into Qt's
  // event loop.
  try {
    f();
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
  }
}

void CTestContainerDlg::InitDialog() {
  QString error;
  if (!control_.Create(error)) {
    ShowError("The control could not be created: " + error, this);
    return;
  }
  if (QWidget* w = control_.Widget(controlHost_)) controlHost_->layout()->addWidget(w);
  sink_ = ComPtr<IDispatch>::Attach(new TEventSink(this));
  // The sink is connected before the config file is set, so that events raised by that call are
  // listed.
  control_.Advise(sink_.Get());
  Guard([this] {
    int mask = control_.GetTabMask();
    cbImage_->setChecked(mask & tmImage);
    cbScripts_->setChecked(mask & tmScripts);
    cbCamera_->setChecked(mask & tmCamera);
    cbMisc_->setChecked(mask & tmMisc);
  });
  Guard([this] { control_.SetConfigFile(configFile_); });
  UpdateTitle();
}

void CTestContainerDlg::UpdateTitle() {
  QString file;
  if (control_.Created()) {
    try {
      file = control_.GetConfigFile();
    } catch (const std::exception&) {
    }
  }
  setWindowTitle(QString(kString1) + " - " + file);
}

// The newest line goes on top, numbered by the count before the insertion: the first is [  0], the
// next [  1]. After the list is cleared the numbers start at 0 again.
void CTestContainerDlg::AddEventLine(const QString& tag, const QString& text) {
  int n = events_->count();
  events_->insertItem(0, QString::asprintf("[%3d] ", n) + tag + " " + text);
}

void CTestContainerDlg::OnSnapshot() {
  Guard([this] { control_.Snapshot(); });
}

void CTestContainerDlg::OnLiveVideo() {
  Guard([this] { control_.SetLiveVideo(cbLiveVideo_->isChecked()); });
}

void CTestContainerDlg::OnTab(QCheckBox* box, int bit) {
  Guard([&] {
    // The mask is read afresh so that the other bits are kept. For a bit of value 2, checking
    // turns 5 into 7 and unchecking turns 7 into 5.
    int mask = control_.GetTabMask();
    if (box->isChecked()) mask |= bit;
    else mask &= ~bit;
    control_.SetTabMask(mask);
  });
}

void CTestContainerDlg::OnExecute() {
  QString command = eCommand_->text();
  QString params = eParams_->text();
  Guard([&] { control_.ExecuteCmd(command, params); });
}

void CTestContainerDlg::OnClear() { events_->clear(); }

void CTestContainerDlg::OnOpen() {
  QString current;
  Guard([&] { current = control_.GetConfigFile(); });
  std::unique_ptr<QFileDialog> dialog = MakeOpenConfigDialog(current, this);
  // An empty name stands for no choice from here on. A failed check clears it, so a missing folder
  // gives one error, and neither the question nor the call that sets the file follows.
  QString file;
  if (ZylPrompt().ExecDialog(*dialog) == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
    file = dialog->selectedFiles().front();
  dialog.reset();
  // the folder must exist; a file that does not is created only when the user agrees
  if (!file.isEmpty() && !QFileInfo(file).absoluteDir().exists()) {
    ShowError(QDir::toNativeSeparators(file) + "\nThe path does not exist.", this);
    file.clear();
  }
  if (!file.isEmpty() && !QFileInfo::exists(file) &&
      !AskYesNo(QDir::toNativeSeparators(file) + "\nThis file does not exist.\nCreate the file?", this))
    file.clear();
  if (!file.isEmpty()) Guard([&] { control_.SetConfigFile(file); });
  // The title asks the control for its file, so after a cancel or a failure it still shows what
  // the control holds.
  UpdateTitle();
}

void CTestContainerDlg::OnHelp() {
  Guard([this] { control_.ExecuteCmd("ShowHelp", ""); });
}

void CTestContainerDlg::OnAbout() {
  Guard([this] { control_.ExecuteCmd("About", ""); });
}

// An available area of 1920 by 1080 gives at least 1280 by 900. There a hint of 1400 by 700 gives
// 1400 by 900, and a hint 3000 wide is cut to 1920.
QSize ContainerOpeningSize(const QSize& hint, const QSize& available) {
  // Two thirds of the screen's width and most of its height leave room for the paths in
  // the status and event lines and the camera list's columns; never below what the
  // layout needs, never beyond the screen.
  QSize wanted(std::max(hint.width(), available.width() * 2 / 3), std::max(hint.height(), available.height() * 5 / 6));
  return wanted.boundedTo(available);
}

std::unique_ptr<QFileDialog> MakeOpenConfigDialog(const QString& current, QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, "Open");
  dialog->setObjectName("OpenConfigDialog");
  // the widget dialog on every platform, so that its columns can be fitted
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile lets the user name a file that does not exist yet, and OnOpen then asks about it. A
  // name typed without an ending gets the default suffix, so test becomes test.vrk.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setViewMode(QFileDialog::Detail);
  dialog->setNameFilters({"VRK Files (*.vrk)", "Any file (*)"});
  dialog->setDefaultSuffix("vrk");
  const QFileInfo info(current);
  if (!current.isEmpty()) {
    dialog->setDirectory(info.absolutePath());
    dialog->selectFile(info.fileName());
  }
  QFileDialog* raw = dialog.get();
  // The model reads folders in the background, so the widths are known only when directoryLoaded
  // fires, and they are fitted again for each folder loaded. With raw as context, the connection
  // ends with the dialog.
  if (auto* model = dialog->findChild<QFileSystemModel*>())
    QObject::connect(model, &QFileSystemModel::directoryLoaded, raw, [raw] { FitFileDialogColumns(*raw); });
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
  dialog->resize(dialog->sizeHint().expandedTo(QSize(available.width() / 2, available.height() / 2)).boundedTo(available));
  return dialog;
}

void FitFileDialogColumns(QFileDialog& dialog) {
  // The widgets are found by the object names that Qt's own file dialog gives them. Without the
  // tree nothing is changed.
  auto* tree = dialog.findChild<QTreeView*>("treeView");
  if (!tree) return;
  QHeaderView* header = tree->header();
  int need = 0;
  for (int c = 0; c < header->count(); ++c) {
    if (header->isSectionHidden(c)) continue;
    // sizeHintForColumn is protected in QTreeView but public in QAbstractItemView, hence the cast.
    const int w = std::max(header->sectionSizeHint(c), static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c));
    if (header->sectionSize(c) < w) header->resizeSection(c, w);
    need += w;
  }
  const int scrollBar = tree->verticalScrollBar()->sizeHint().width();
  // With columns of 700, a scroll bar of 16 and a viewport of 600, 116 are missing. Spare room
  // gives a negative value.
  int missing = need + scrollBar - tree->viewport()->width();
  // the places beside the list show their names whole too
  auto* side = dialog.findChild<QListView*>("sidebar");
  auto* splitter = dialog.findChild<QSplitter*>("splitter");
  if (side && splitter && splitter->count() == 2 && side->isVisible()) {
    const int want = static_cast<QAbstractItemView*>(side)->sizeHintForColumn(0) + 2 * side->frameWidth() + scrollBar;
    const QList<int> sizes = splitter->sizes();
    if (sizes.size() == 2 && sizes[0] < want) {
      splitter->setSizes({want, sizes[1]});
      // Widening the side list takes room from the tree, so the dialog grows by that much too.
      // Spare room is used up first: -80 and 50 give -30, and the dialog keeps its size.
      missing += want - sizes[0];
    }
  }
  if (missing <= 0) return;
  const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
  // Growth stops at the screen's width: 1100 plus 166 on a screen of 1200 gives 1200.
  const int room = screen ? screen->availableGeometry().width() : dialog.width() + missing;
  dialog.resize(std::min(dialog.width() + missing, room), dialog.height());
}

// The arguments are joined with blanks again, so a path that contains single blanks works without
// quotes. Without arguments the name is ZYLImage.vrk.
QString ContainerConfigFile(int argc, char** argv) {
  QStringList parts;
  for (int i = 1; i < argc; ++i) parts << QString::fromLocal8Bit(argv[i]);
  QString tail = parts.join(' ');
  return tail.isEmpty() ? QString("ZYLImage.vrk") : tail;
}

}  // namespace zyl
