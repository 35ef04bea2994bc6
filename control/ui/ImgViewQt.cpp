/*
 * Puts the core's frame on screen with Qt. The list views are made first, then the core that works
 * on their lists, then a frame widget that borrows the same views as tab pages. User input reaches
 * TImgViewQt through Qt signals and view callbacks and is passed on to TImgViewCore; the result
 * comes back through Refresh, which makes the widget read the frame's state again. The widget
 * belongs to a host window and can go before the frame does, so the frame holds it in a QPointer
 * and tests it. Tool dialogs and script overlays refer to the widget's images and have to be
 * released before it.
 */
#include "control/ui/ImgViewQt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/ui/CameraImageListView.h"
#include "cameras/ui/CameraListView.h"
#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolScriptDraw.h"
#include "control/ui/AboutDlg.h"
#include "control/ScriptServices.h"
#include "control/ui/CalibToolDialogs.h"
#include "control/ui/ScriptNamePicker.h"
#include "control/ui/ScriptImageView.h"
#include "control/ui/ScriptImageViewer3D.h"
#include "foundation/ArrBinding.h"
#include "foundation/DebugPrint.h"
#include "foundation/MainThread.h"
#include "foundation/Paths.h"
#include "foundation/TextForms.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "platform/kravik/Kravik.h"
#include "scripting/Console.h"
#include "scripting/ScriptList.h"
#include "scripting/ScriptOverlayTypes.h"
#include "scripting/ZylPythonEngine.h"
#include "scripting/ui/ScriptView.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "views/ui/ImageView.h"
#include "views/ui/OverlayImageView.h"
#include "views/ui/SceneView.h"
#include "views/ui/ScreenRateCall.h"

namespace zyl {

namespace {

// The index is both the bit number in the tab mask and the place in the page array of ShowPages.
// Tabs are recognised by these texts, so they must stay distinct and in the same order as that
// array.
const char* const kTabCaptions[4] = {"Image", "Scripts", "Camera", "Misc"};
// The image views' popup menu: option bits 1 to 7, 9 and 11.
constexpr uint16_t kViewMenuOptions = 2814;
// Help of the camera views: "UsersGuide", "Service" and "Camera" joined by backslashes.
const char* const kCameraHelp = "UsersGuide\\Service\\Camera";

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The flag is set only once an application object exists, so a call made too early does nothing
// and a later one can still install the poster.
void InstallQtMainThreadPoster() {
  static bool installed = false;
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  SetMainThread();
  SetMainThreadPoster([](MainThreadTask task) {
    // Queued, so the task runs from the event loop in the application's thread and not inside the
    // poster's caller. A task that arrives when the application object is gone is dropped.
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
  });
}

// ---- the views the core borrows ----

TImgViewQtViews::TImgViewQtViews()
    : scriptView_(std::make_unique<TScriptView>()),
      cameraListView_(std::make_unique<TCameraListView>()),
      cameraImageListView_(std::make_unique<TCameraImageListView>()) {
  // The image list view keeps working on the list inside the camera list view. Members are freed
  // in reverse order of declaration, so the image list view goes before the list it points to.
  cameraImageListView_->SetCameraList(&cameraListView_->List());
}

// Defined here because the header only forward-declares the view types, and a unique_ptr needs the
// complete type to delete its object.
TImgViewQtViews::~TImgViewQtViews() = default;

// Called in the constructor's initialiser list, between the two base classes. The pointers lead
// into the views, which keep the ownership.
TImgViewLists TImgViewQtViews::Lists() const {
  return {&cameraListView_->List(), &cameraImageListView_->List(), &scriptView_->List()};
}

// ---- frame widget ----

TImgViewWidget::TImgViewWidget(TImgViewQt& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  // The constructor asks the frame for its views and its state, so the frame's core and list views
  // must be complete. The frame's widget_ is still null while this runs and is assigned only
  // afterwards.
  setObjectName("ImgView");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  tb_ = new QToolBar(this);
  tb_->setObjectName("tb");
  tb_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  aSnapshot_ = new QAction("Snapshot", this);
  aSnapshot_->setObjectName("aSnapshot");
  aSnapshot_->setToolTip("acquire image");
  aLiveVideo_ = new QAction("Live Video", this);
  aLiveVideo_->setObjectName("aLiveVideo");
  aLiveVideo_->setToolTip("live video");
  aLiveVideo_->setCheckable(true);
  auto* tbSnapshot = new QToolButton(tb_);
  tbSnapshot->setObjectName("tbSnapshot");
  tbSnapshot->setDefaultAction(aSnapshot_);
  tb_->addWidget(tbSnapshot);
  auto* tbLiveVideo = new QToolButton(tb_);
  tbLiveVideo->setObjectName("tbLiveVideo");
  tbLiveVideo->setDefaultAction(aLiveVideo_);
  tb_->addWidget(tbLiveVideo);
  layout->addWidget(tb_);

  tabs_ = new QTabBar(this);
  tabs_->setObjectName("TabCtrl");
  tabs_->setExpanding(false);
  layout->addWidget(tabs_);

  pages_ = new QWidget(this);
  pages_->setObjectName("Pages");
  auto* pl = new QVBoxLayout(pages_);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->setSpacing(0);
  imageView_ = new TImageView(pages_);
  imageView_->setObjectName("ImageView");
  imageView_->SetHelpPath("UsersGuide\\General");
  imageView_->SetHelpTopic("ImageMenu");
  pl->addWidget(imageView_, 1);
  // From here on the view has two owners: the frame's unique_ptr and, as a child widget, its Qt
  // parent. The same holds for the camera and image lists below. The destructor has to undo the
  // parenting.
  TScriptView& scripts = frame_.ScriptView();
  scripts.setParent(pages_);
  pl->addWidget(&scripts, 1);
  cameraPage_ = new QWidget(pages_);
  cameraPage_->setObjectName("CameraPage");
  auto* cl = new QVBoxLayout(cameraPage_);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(2);
  TCameraListView& cameras = frame_.CameraListView();
  cameras.setParent(cameraPage_);
  cameras.setFixedHeight(145);
  cl->addWidget(&cameras);
  TCameraImageListView& images = frame_.CameraImageListView();
  images.setParent(cameraPage_);
  cl->addWidget(&images, 1);
  pl->addWidget(cameraPage_, 1);
  BuildMisc();
  pl->addWidget(panelMisc_, 1);
  layout->addWidget(pages_, 1);

  sb_ = new QStatusBar(this);
  sb_->setObjectName("sb");
  sb_->setSizeGripEnabled(false);
  layout->addWidget(sb_);

  // Connected while the tab bar is still empty. The tabs are added by UpdateFromFrame at the end
  // of the constructor.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int) { ShowPages(); });
  connect(aSnapshot_, &QAction::triggered, this, [this] { frame_.Snapshot(); });
  connect(aLiveVideo_, &QAction::triggered, this, [this](bool) {
    // The action toggled itself: the frame follows its checked state.
    frame_.SetLiveVideo(aLiveVideo_->isChecked());
  });
  UpdateFromFrame();
}

// Runs either from the frame's destructor or because a host window deletes its children. The child
// widgets are deleted by the QWidget base after this body, so the overlay images still exist while
// the dialog and the overlay lists let go of them.
TImgViewWidget::~TImgViewWidget() {
  // The overlay images go with this widget: the frame lets go of what refers to them.
  frame_.CloseToolDialog();
  frame_.overlays_ = TOverlaysList();
  for (QWidget* w : std::initializer_list<QWidget*>{&frame_.ScriptView(), &frame_.CameraListView(),
                                                    &frame_.CameraImageListView()}) {
    w->hide();
    // Left as children, the views would be deleted by Qt here and a second time by the frame's
    // unique_ptrs.
    w->setParent(nullptr);
  }
}

void TImgViewWidget::BuildMisc() {
  panelMisc_ = new QFrame(pages_);  // a panel: scripts reach it as one
  panelMisc_->setObjectName("PanelMisc");
  auto* ml = new QVBoxLayout(panelMisc_);
  ml->setContentsMargins(8, 8, 8, 8);

  auto* options = new QGroupBox("Options", panelMisc_);
  options->setObjectName("GroupBoxOptions");
  auto* ol = new QVBoxLayout(options);
  labelAbout_ = new QLabel("<a href=\"about\">About</a>", options);
  labelAbout_->setObjectName("LabelAbout");
  labelAbout_->setCursor(Qt::PointingHandCursor);
  // The whole label works as a button through eventFilter; its link signal is not connected.
  labelAbout_->installEventFilter(this);
  ol->addWidget(labelAbout_);
  cbShowToolbar_ = new QCheckBox("Show Toolbar", options);
  cbShowToolbar_->setObjectName("cbShowToolbar");
  ol->addWidget(cbShowToolbar_);
  cbShowStatusbar_ = new QCheckBox("Show Statusbar", options);
  cbShowStatusbar_->setObjectName("cbShowStatusbar");
  ol->addWidget(cbShowStatusbar_);
  ml->addWidget(options);

  auto* misc = new QGroupBox("Misc", panelMisc_);
  misc->setObjectName("GroupBoxMisc");
  auto* gl = new QGridLayout(misc);
  gl->addWidget(new QLabel("Console window", misc), 0, 0);
  bConsole_ = new QPushButton("Toggle", misc);
  bConsole_->setObjectName("bConsole");
  gl->addWidget(bConsole_, 0, 2);
  gl->addWidget(new QLabel("Live Video rate [ms]", misc), 1, 0);
  // The same number as the interval the frame gives its timer at the start. Later values arrive
  // through ShowLiveVideoInterval.
  eSimTimer_ = new QLineEdit("250", misc);
  eSimTimer_->setObjectName("eSimTimer");
  eSimTimer_->setMaximumWidth(80);
  gl->addWidget(eSimTimer_, 1, 1);
  bSetLiveVideo_ = new QPushButton("Set", misc);
  bSetLiveVideo_->setObjectName("bSetLiveVideo");
  gl->addWidget(bSetLiveVideo_, 1, 2);
  cbShowKravikMsgs_ = new QCheckBox("Show Kravik messages", misc);
  cbShowKravikMsgs_->setObjectName("cbShowKravikMsgs");
  gl->addWidget(cbShowKravikMsgs_, 2, 0, 1, 3);
  gl->setColumnStretch(3, 1);
  ml->addWidget(misc);
  ml->addStretch(1);

  // The toggled signal also comes when UpdateFromFrame calls setChecked. The updating_ flag keeps
  // such a change from returning to the frame as a user's click, which would mark the
  // configuration as changed.
  connect(cbShowToolbar_, &QCheckBox::toggled, this, [this](bool on) {
    if (!updating_) frame_.ShowToolbarClick(on);
  });
  connect(cbShowStatusbar_, &QCheckBox::toggled, this, [this](bool on) {
    if (!updating_) frame_.ShowStatusbarClick(on);
  });
  connect(bConsole_, &QPushButton::clicked, this, [this] { frame_.ConsoleClick(); });
  connect(bSetLiveVideo_, &QPushButton::clicked, this, [this] { frame_.SetLiveVideoClick(); });
  connect(cbShowKravikMsgs_, &QCheckBox::toggled, this, [this](bool on) {
    if (!updating_) frame_.ShowKravikMsgsClick(on);
  });
}

// Takes the release of the left button on the About label and returns true, so the label does not
// get that event. Other events go on to the base class.
bool TImgViewWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == labelAbout_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    frame_.ShowAbout();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The flag covers the check boxes, whose toggled handlers test it. UpdateTabs stands outside
// because it blocks the tab bar's signals itself.
void TImgViewWidget::UpdateFromFrame() {
  updating_ = true;
  tb_->setVisible(frame_.ToolbarVisible());
  sb_->setVisible(frame_.StatusbarVisible());
  cbShowToolbar_->setChecked(frame_.ToolbarVisible());
  cbShowStatusbar_->setChecked(frame_.StatusbarVisible());
  cbShowKravikMsgs_->setChecked(frame_.ShowKravikMsgs());
  bConsole_->setEnabled(frame_.ConsoleAvailable());
  UpdateActions();
  updating_ = false;
  UpdateTabs();
}

void TImgViewWidget::UpdateActions() {
  aSnapshot_->setEnabled(frame_.SnapshotEnabled());
  // setChecked emits toggled but not triggered, and only triggered is connected, so following the
  // frame's state does not call SetLiveVideo again.
  if (aLiveVideo_->isChecked() != frame_.GetLiveVideo()) aLiveVideo_->setChecked(frame_.GetLiveVideo());
}

// Turns the mask into captions and compares them with the tabs now shown. Mask 5 has bits 0 and 2
// set, which gives "Image" and "Camera".
void TImgViewWidget::UpdateTabs() {
  const int mask = frame_.GetTabMask();
  QStringList wanted;
  for (int bit = 0; bit < 4; ++bit)
    if (mask & (1 << bit)) wanted << kTabCaptions[bit];
  QStringList present;
  for (int i = 0; i < tabs_->count(); ++i) present << tabs_->tabText(i);
  // The row is rebuilt only when it differs. Its signals are blocked meanwhile, since removing and
  // adding tabs changes the current index and would switch pages at each step; ShowPages is called
  // once at the end instead.
  if (present != wanted) {
    QSignalBlocker block(tabs_);
    const QString current = tabs_->currentIndex() >= 0 ? tabs_->tabText(tabs_->currentIndex()) : QString();
    while (tabs_->count()) tabs_->removeTab(0);
    for (const auto& c : wanted) tabs_->addTab(c);
    // The selected tab is kept by its text, since its index can move. Going from all four tabs to
    // "Image" and "Camera" with "Camera" selected, the index changes from 2 to 1; with "Misc"
    // selected nothing is found and the first tab is taken. An empty row gets -1.
    const int keep = wanted.indexOf(current);
    tabs_->setCurrentIndex(keep >= 0 ? keep : (wanted.isEmpty() ? -1 : 0));
  }
  // With fewer than two tabs the pages sit on the frame itself, without the tab row.
  tabs_->setVisible(wanted.size() >= 2);
  imageView_->SetCameraViewsOnTabs(wanted.size() >= 2);
  ShowPages();
}

// Picks the page by the caption of the current tab. A single tab still counts although its row is
// hidden; with no tab the text is empty, matches no caption, and all four pages are hidden.
void TImgViewWidget::ShowPages() {
  const QString tab = tabs_->currentIndex() >= 0 ? tabs_->tabText(tabs_->currentIndex()) : QString();
  // Hide first, so the page that stays never shares the room with another.
  QWidget* pages[4] = {imageView_, &frame_.ScriptView(), cameraPage_, panelMisc_};
  for (int i = 0; i < 4; ++i)
    if (tab != kTabCaptions[i]) pages[i]->hide();
  for (int i = 0; i < 4; ++i)
    if (tab == kTabCaptions[i]) pages[i]->show();
}

void TImgViewWidget::ShowStatus(const QString& text) { sb_->showMessage(text); }

// ---- frame ----

TImgViewQt::TImgViewQt(std::string moduleName) : TImgViewQtViews(), TImgViewCore(std::move(moduleName), Lists()) {
  // The order matters: the callbacks are set before the widget is made, and the views are hooked
  // before the first Refresh, which needs both widget_ and refresh_.
  InstallQtMainThreadPoster();
  InstallCalibToolDialogs();
  simTimer_ = std::make_unique<QTimer>();
  // Single-shot, so ticks cannot pile up behind slow work: the next one comes only after
  // EnableSimTimer(true) has started the timer again.
  simTimer_->setSingleShot(true);
  simTimer_->setInterval(250);
  QObject::connect(simTimer_.get(), &QTimer::timeout, [this] {
    SimTimerFired();
    RefreshSoon();
  });
  OnConfirm = [this](const std::string& text) {
    return ZylPrompt().MessageDlg(Q(text), TMsgDlgType::mtConfirmation, mbYesNo, widget_.data()) == mrYes;
  };
  OnViewsChanged = [this] { RefreshSoon(); };
  OnShowScriptError = [this](const std::string& script, const std::string& message, int line) {
    if (scriptView_) scriptView_->ShowScriptError(script, message, line);
  };
  OnStatusText = [this](const std::string& text) {
    if (widget_) widget_->ShowStatus(Q(text));
  };

  // The script view: caption and buttons hidden, its own scripts only.
  scriptView_->SetCaptionVisible(false);
  scriptView_->SetShowButtons(false);
  scriptView_->SetShowButtonsActionVisible(false);
  scriptView_->OnChange = [this](TScriptView*) { Changed(); };
  scriptView_->OnDefineScript = [this](TScriptView*, const std::string& name) {
    if (Config().Loading()) return true;  // the load registers them all at its end
    return RegisterConfigScript(name);
  };
  scriptView_->OnUndefineScript = [this](TScriptView*, const std::string& name) {
    if (Config().Loading()) return true;
    return UnregisterConfigScript(name);
  };
  scriptView_->OnActivateScript = [this](TScriptView*, const std::string& name) {
    return ReRegisterConfigScript(name);
  };
  // Result names are picked from the tool list: in the script editor, the tool list's
  // frames and the camera dialogs.
  scriptView_->OnInsertText = [this](TPythonEditor* editor, QString& value) {
    // The pick works on a copy, so value stays as it was when nothing is chosen. The editor may be
    // null; then there is no word at the caret and no window to put the picker over.
    std::string text = value.toStdString();
    const std::string word = editor ? editor->DottedWordAtCaret().toStdString() : std::string();
    if (!ToolList() || !PickValueName(editor ? editor->window() : nullptr, *ToolList(), text, word)) return false;
    value = Q(text);
    return true;
  };
  ToolList()->OnBrowseValue = [this](QWidget* sender, std::string& text) {
    return PickValueName(sender ? sender->window() : widget_.data(), *ToolList(), text);
  };
  Cameras().OnBrowseTag = [this](void*, std::string& tag) {
    return ToolList() && PickValueName(widget_.data(), *ToolList(), tag);
  };
  scriptView_->SetOnExecuteScript([this](TScriptView*, const std::string& name, const std::string& text) {
    return ExecuteConfigScript(name, text);
  });

  // The camera views: buttons hidden, the camera help, the frame's change handling.
  cameraListView_->SetShowButtons(false);
  if (QAction* a = cameraListView_->Action("aShowButtons")) a->setVisible(false);
  cameraListView_->SetHelp(kCameraHelp, "Default");
  cameraListView_->OnChanged = [this](TCameraListView*) {
    // When the last camera is removed, the image rows that drew on the cameras are cleared with
    // it.
    if (Cameras().Count() == 0 && CameraImages().Count() > 0) {
      CameraImages().Clear();
      cameraImageListView_->Update();
    }
    // Written before Changed is called, so that the document already holds the new cameras when
    // the change is handled.
    WriteCameraSection(Config().Document(), "Camera");
    Changed();
    cameraImageListView_->Update();
  };
  cameraListView_->OnDriverChanged = [this](TCameraListView*) {
    cameraListView_->Update();
    cameraImageListView_->Update();
  };
  // The image rows show their cameras' open state too.
  cameraListView_->OnCameraChange = [this](TCamera*) { cameraImageListView_->Update(); };
  cameraImageListView_->SetShowButtons(false);
  if (QAction* a = cameraImageListView_->Action("aShowButtons")) a->setVisible(false);
  cameraImageListView_->SetHelp(kCameraHelp, "Default");
  cameraImageListView_->OnChanged = [this](TCameraImageListView*) {
    Changed(true);
    // The timer stands in for arriving images: it is started when the list is set to simulate or
    // when its first image is in file mode. Only the first image is looked at for the mode.
    if (CameraImages().Count() > 0 &&
        (cameraImageListView_->Simulate() || (CameraImages().GetImage(0) && CameraImages().GetImage(0)->FileMode)))
      EnableSimTimer(true);
  };

  // Made without a parent; Widget puts it into the host's window later. The QPointer turns null if
  // that window deletes it.
  widget_ = new TImgViewWidget(*this, nullptr);
  // Has to follow the widget directly: Refresh and RefreshSoon test only widget_ before they use
  // refresh_.
  refresh_ = std::make_unique<TScreenRateCall>(widget_.data(), [this] { Refresh(); });
  // Entered (a widget of the frame takes the focus), the frame becomes the console's target.
  QObject::connect(qApp, &QApplication::focusChanged, widget_.data(), [this](QWidget*, QWidget* now) {
    // now is null when the application loses the focus, and the console's target then stays as it
    // is. The connection ends with the widget.
    if (now && widget_ && (now == widget_ || widget_->isAncestorOf(now))) EnterConsole();
  });
  TImageView* iv = widget_->ImageView();
  iv->OnChanged = [this](TImageView&) { Changed(); };
  // One view until the first configuration with camera images.
  iv->SetViewCount(1);
  // Hooks the one view made above. RebuildViews hooks again whenever the number of views may have
  // changed.
  HookViews();
  Refresh();
}

TImgViewQt::~TImgViewQt() {
  // The core is a base class and is destroyed after this class's members, so these callbacks,
  // which use the refresh call, the script view and the widget, are taken away first.
  OnViewsChanged = nullptr;
  OnShowScriptError = nullptr;
  OnStatusText = nullptr;
  // The module goes with the frame: nothing to unregister when the script view does.
  scriptView_->OnUndefineScript = nullptr;
  scriptView_->OnActivateScript = nullptr;
  simTimer_->stop();
  CloseToolDialog();
  overlays_ = TOverlaysList();
  // The widget's destructor closes the dialog and empties the overlays again, which finds nothing
  // left to do here. If a host has already deleted the widget, the pointer is null and the delete
  // has no effect.
  delete widget_.data();
}

// Moves the widget only to a parent that is given and differs from the present one; null leaves it
// where it is. Qt hides a widget when its parent changes, so the frame's own visibility is applied
// again. The result is null once the widget has been deleted.
QWidget* TImgViewQt::Widget(QWidget* parent) {
  if (widget_ && parent && widget_->parentWidget() != parent) {
    widget_->setParent(parent);
    widget_->setVisible(GetVisible());
  }
  if (widget_) widget_->setEnabled(GetEnabled());
  return widget_;
}

TImageView* TImgViewQt::ImageView() const { return widget_ ? widget_->ImageView() : nullptr; }

// True when the window that contains the frame is the active one, even if the focus is on another
// widget of that window.
bool TImgViewQt::GetActive() { return widget_ && widget_->isActiveWindow(); }

void TImgViewQt::SetVisible(bool on) {
  TImgViewCore::SetVisible(on);
  if (widget_) widget_->setVisible(on);
}

void TImgViewQt::SetEnabled(bool on) {
  TImgViewCore::SetEnabled(on);
  if (widget_) widget_->setEnabled(on);
}

void TImgViewQt::ShowAbout() { zyl::ShowAbout(widget_.data()); }

void TImgViewQt::Snapshot() {
  TImgViewCore::Snapshot();
  if (widget_) widget_->UpdateActions();
}

void TImgViewQt::SetLiveVideo(bool on) {
  TImgViewCore::SetLiveVideo(on);
  // The action has already toggled itself when the user clicks it. The refresh sets it back if
  // GetLiveVideo reports something else after the core's call.
  Refresh();
}

void TImgViewQt::EnableSimTimer(bool on) {
  TImgViewCore::EnableSimTimer(on);
  // Starting a running timer begins its interval anew. The interval is read at each start, so a
  // changed rate takes effect with the next one.
  if (on) simTimer_->start(LiveVideoInterval());
  else simTimer_->stop();
  RefreshSoon();
}

void TImgViewQt::TabMaskChanged() { Refresh(); }

// Runs both directly and as the callback of refresh_, so it must stay usable at any time after the
// constructor has made that object.
void TImgViewQt::Refresh() {
  if (!widget_) return;
  widget_->UpdateFromFrame();
  refresh_->Done();
}

// Only disabling the snapshot action is done at once; enabling it waits for the paced refresh. The
// direct branch is taken at most once per change, because Refresh disables the action and later
// calls then only make a request.
void TImgViewQt::RefreshSoon() {
  if (!widget_) return;
  // A click must never start what the frame is not ready for.
  if (!SnapshotEnabled() && widget_->SnapshotAction()->isEnabled()) {
    Refresh();
    return;
  }
  refresh_->Request();
}

void TImgViewQt::SetToolbarVisible(bool on) {
  TImgViewCore::SetToolbarVisible(on);
  Refresh();
}

void TImgViewQt::SetStatusbarVisible(bool on) {
  TImgViewCore::SetStatusbarVisible(on);
  Refresh();
}

void TImgViewQt::ShowLiveVideoInterval(int ms) {
  if (widget_) widget_->SimTimerEdit()->setText(QString::number(ms));
}

void TImgViewQt::SetShowKravikMsgs(bool on) {
  TImgViewCore::SetShowKravikMsgs(on);
  // The process-wide array state's messages go to the console, or nowhere.
  if (on) {
    // The handlers capture nothing, so they do not depend on this frame's lifetime. Being shared
    // by the process, they follow whichever frame set them last. A null text is passed on as an
    // empty one.
    kravik::_setErrFunc(GlobalArrState, [](kravik::ArrState, const char* text) { CallConsoleSink(text ? text : ""); });
    kravik::_setLogFunc(GlobalArrState, [](const char* text) { CallConsoleSink(text ? text : ""); });
  } else {
    kravik::_setErrFunc(GlobalArrState, nullptr);
    kravik::_setLogFunc(GlobalArrState, nullptr);
  }
  Refresh();
}

void TImgViewQt::SetConsoleVisible(bool visible) {
  // The frame that shows the console is where its command line runs, as when it takes the focus.
  if (visible) EnterConsole();
  zyl::SetConsoleVisible(visible);
}

bool TImgViewQt::ConsoleAvailable() const { return Console() != nullptr; }

// ---- the Misc page ----

void TImgViewQt::ShowToolbarClick(bool on) {
  // An unchanged state returns early, so it does not mark the configuration as changed.
  if (on == ToolbarVisible()) return;
  SetToolbarVisible(on);
  Changed();
}

void TImgViewQt::ShowStatusbarClick(bool on) {
  if (on == StatusbarVisible()) return;
  SetStatusbarVisible(on);
  Changed();
}

void TImgViewQt::ConsoleClick() { SetConsoleVisible(!IsConsoleVisible()); }

// With " 100 " typed, the trimmed text gives 100, which is handed to the core. With "abc" the
// interval stays, say, at 250, the field shows 250 again, and the message still quotes "abc" from
// the copy taken before.
void TImgViewQt::SetLiveVideoClick() {
  if (!widget_) return;
  const QString text = widget_->SimTimerEdit()->text().trimmed();
  bool ok = false;
  const int ms = text.toInt(&ok);
  if (ok) SetLiveVideoInterval(ms);
  // The field is filled from the interval the core holds, not from the typed number, so it shows
  // what is in force even if the core took another value.
  ShowLiveVideoInterval(LiveVideoInterval());
  if (!ok) {
    ShowError(QString("'%1' is not a valid integer value").arg(text), widget_.data());
    return;
  }
  Changed();
}

void TImgViewQt::ShowKravikMsgsClick(bool on) {
  SetShowKravikMsgs(on);
  // Loading a configuration can set this option too, and that must not count as an edit.
  if (!Config().Loading()) Changed();
}

// ---- views ----

TOverlayImage* TImgViewQt::OverlayImageAt(int index) {
  TImageView* iv = ImageView();
  // A negative index, one past the last view or a deleted widget gives null, which callers have to
  // expect.
  if (!iv || index < 0 || index >= iv->GetViewCount()) return nullptr;
  return iv->GetView(index)->OverlayImage();
}

void TImgViewQt::ShowViewBitmap(int index) {
  TImageView* iv = ImageView();
  // Two limits are needed because the image view keeps at least one view while the core may have
  // none. With no camera images, index 0 passes the first test and fails the second.
  if (!iv || index < 0 || index >= iv->GetViewCount() || index >= ViewCount()) return;
  TOverlayImageView* v = iv->GetView(index);
  // The overlay items belong to the image shown before, so they go before the new bitmap comes in.
  // The bitmap itself remains owned by the core's view.
  v->ClearOverlayItems();
  v->SetBitmap(View(index).Bitmap.get());
  v->Invalidate();
}

void TImgViewQt::ClearAllOverlays() {
  if (TImageView* iv = ImageView())
    for (int i = 0; i < iv->GetViewCount(); ++i) iv->GetView(i)->ClearOverlayItems();
}

void TImgViewQt::RepaintImageView() {
  if (TImageView* iv = ImageView()) iv->Invalidate();
  RefreshSoon();
}

TOverlay* TImgViewQt::CreateScriptOverlay(TOverlayImage& image, const std::string& name) {
  // The lists are found by image name, so names must be distinct for each image to have its own
  // overlays. A missing list is made at the first overlay.
  TScriptOverlayList* list = overlays_.Find(image.Name);
  if (!list) list = overlays_.Add(&image);
  // The list frees it, never the image.
  TArrOverlay* o = list->Add(std::make_unique<TArrOverlay>(name));
  image.AddOverlay(o);
  return o;
}

// Assigns the callbacks instead of adding to them, so hooking the same view again replaces its
// handlers and does not double them.
void TImgViewQt::HookOverlayView(int index) {
  TOverlayImageView* v = ImageView()->GetView(index);
  TOverlayImageWidget* img = v->OverlayImage();
  if (img->Name.empty()) img->Name = v->Caption();  // what the mouse scripts are told
  v->OnChanged = [this](TOverlayImageView&) {
    RefreshReferenceSystems();
    Changed();
  };
  img->OnReferenceSystemChanged = [this](TOverlayImageWidget&) {
    RefreshReferenceSystems();
    Changed();
  };
  v->OnOverlayImageMouseMoveInfo = [this](TOverlayImageView&, const std::string& text) {
    if (widget_) widget_->ShowStatus(Q(text));
  };
  // Makes one handler for pressing and one for releasing; they differ only in the down flag given
  // to the script.
  auto mouse = [this](bool down) {
    return [this, down](TOverlayImageWidget& sender, TMouseButton button, TShiftState shift, XYf p) {
      // Keeps the lower seven bits of the shift state and adds the flag of the button concerned,
      // so a script learns the button from the same number. Any button other than left or right is
      // reported as the middle one.
      int bits = static_cast<int>(shift & 0x7F);
      bits |= button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
      // The view goes on with its own handling only when the script did not handle it.
      return !MouseEvent(down, sender.Name, bits, p.x, p.y);
    };
  };
  img->OnBeforeMouseDown = mouse(true);
  img->OnBeforeMouseUp = mouse(false);
}

void TImgViewQt::HookViews() {
  TImageView* iv = ImageView();
  if (!iv) return;
  for (int i = 0; i < iv->GetViewCount(); ++i) HookOverlayView(i);
}

void TImgViewQt::RebuildViews(IXXInifile& doc) {
  // The core goes first, since the code below reads its image list and bitmaps.
  TImgViewCore::RebuildViews(doc);
  TImageView* iv = ImageView();
  if (!iv) return;
  TCameraImageList& images = CameraImages();
  const int n = images.Count();
  // Script overlays of images that are gone go first.
  for (int k = overlays_.Count() - 1; k >= 0; --k) {
    // This needs the names of the old images and so must run before SetViewCount, which can remove
    // views. Going from the last list to the first keeps the remaining indexes valid after a
    // Delete.
    bool named = false;
    for (int i = 0; i < n && !named; ++i) named = overlays_.GetItem(k)->Image()->Name == images.GetImage(i)->Name;
    if (!named) overlays_.Delete(k);
  }
  iv->BeginUpdate();
  // One view stays even without camera images, so the Image page is not left without a view.
  iv->SetViewCount(std::max(1, n));
  iv->SetToolboxCaption(n > 1);
  // Taken from the working directory at this moment; a later change of directory reaches the views
  // only with the next rebuild.
  const std::string imageFolder = PathJoin(QDir::currentPath().toStdString(), "Images");
  for (int i = 0; i < n; ++i) {
    TCameraImage* ci = images.GetImage(i);
    TOverlayImageView* v = iv->GetView(i);
    iv->SetViewCaption(i, ci->Name);
    TOverlayImageWidget* img = v->OverlayImage();
    img->Name = ci->Name;
    UseSceneViewFor3D(*img);
    img->Set3DMode(ci->ViewMode() == 1);
    img->SaveFolder = imageFolder;
    img->SetOptions(kViewMenuOptions);
  }
  iv->EndUpdate();
  // Comes after the names are set, because HookOverlayView fills in a caption only where the name
  // is still empty. Views just added get their callbacks here.
  HookViews();
  // Read when the number of views is settled, so that the stored settings meet the views they are
  // for.
  iv->ReadConfig(doc, "ImageView");
  if (n > 0)
    for (int i = 0; i < iv->GetViewCount(); ++i) {
      TOverlayImageWidget* img = iv->GetView(i)->OverlayImage();
      // Each named image gets its list in advance, so a script can find the overlay manager by
      // name before it has created an overlay.
      if (!overlays_.Find(img->Name)) overlays_.Add(img);
    }
  for (int i = 0; i < iv->GetViewCount() && i < ViewCount(); ++i) iv->GetView(i)->SetBitmap(View(i).Bitmap.get());
  iv->Invalidate();
  Refresh();
}

void TImgViewQt::RefreshReferenceSystems() {
  TImageView* iv = ImageView();
  if (!iv) return;
  // The names come from the drawing context; it exists once the scripts run.
  TPythonToolDraw* draw = ModuleStarted() ? ToolDraw() : nullptr;
  for (int i = 0; i < iv->GetViewCount(); ++i) {
    TOverlayImageWidget* img = iv->GetView(i)->OverlayImage();
    // The hook is taken off during the rebuild, because it calls this method and a change reported
    // from below would start it again. It is put back after the selection is restored.
    auto hook = std::move(img->OnReferenceSystemChanged);
    img->OnReferenceSystemChanged = nullptr;
    const std::string checked = img->GetReferenceSystem();
    img->ClearReferenceSystems();
    // Without a drawing context the list stays empty. The two conversion functions keep a plain
    // pointer to that context, so the entries have to be renewed when it is replaced.
    if (draw)
      for (int k = 0; k < draw->ReferenceCount(); ++k) {
        const std::string name = draw->ReferenceName(k);
        img->AddReferenceSystem(
            name, [draw](TOverlayImageWidget&, const std::string& ref, XYf& p) { p = draw->PixToObj(ref, p); },
            [draw](TOverlayImageWidget&, const std::string& ref, XYf& p) { p = draw->ObjToPix(ref, p); });
      }
    img->SetReferenceSystem(checked);
    img->OnReferenceSystemChanged = std::move(hook);
  }
}

// ---- the configuration sections through the views ----

void TImgViewQt::ReadCameraSection(IXXInifile& doc, const std::string& section) { cameraListView_->ReadConfig(doc, section); }
void TImgViewQt::WriteCameraSection(IXXInifile& doc, const std::string& section) { cameraListView_->WriteConfig(doc, section); }
void TImgViewQt::ReadImageSection(IXXInifile& doc, const std::string& section) { cameraImageListView_->ReadConfig(doc, section); }
void TImgViewQt::WriteImageSection(IXXInifile& doc, const std::string& section) { cameraImageListView_->WriteConfig(doc, section); }
void TImgViewQt::ReadScriptSection(IXXInifile& doc, const std::string& section) { scriptView_->LoadFromConfig(doc, section); }
void TImgViewQt::WriteScriptSection(IXXInifile& doc, const std::string& section) { scriptView_->SaveToConfig(doc, section); }
void TImgViewQt::WriteImageViewSection(IXXInifile& doc, const std::string& section) {
  if (TImageView* iv = ImageView()) iv->WriteConfig(doc, section);
}
void TImgViewQt::AddDefaultCamera() { cameraListView_->AddDefaultCamera(); }
void TImgViewQt::AddDefaultImage() { cameraImageListView_->AddDefaultImage(); }

// Makes the three views show their lists again after the core has changed them.
void TImgViewQt::ListsChanged() {
  scriptView_->Update();
  cameraListView_->Update();
  cameraImageListView_->Update();
}

// ---- tool dialogs ----

void TImgViewQt::CloseToolDialog() {
  if (!dialog_) return;
  // dialog_ is emptied before the dialog hides, so ToolDialogOpen is already false and the
  // finished handler sees that the dialog is no longer the current one. The dialog is freed on
  // return, so this must not be called from one of its own signals.
  std::unique_ptr<TCheckerToolConfigDlg> dlg = std::move(dialog_);
  dlg->hide();
}

void TImgViewQt::EditMessage(TCustomCheckerTool* tool) {
  // An open dialog closes (a close message, or an open request while one is open).
  if (dialog_) {
    CloseToolDialog();
    return;
  }
  // Null is the request to close and has nothing to do when no dialog is open. The tool may have
  // been removed before the message arrived, so it is looked up in the list before it is used.
  if (!tool || ToolList()->IndexOf(tool) < 0) return;
  try {
    auto dlg = std::make_unique<TCheckerToolConfigDlg>(widget_.data(), *tool);
    dlg->setObjectName("CheckerToolConfigDlg");
    // The unique_ptr frees the dialog; Qt deleting it on close as well would free it twice.
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg->OnApply = [this](TCheckerToolConfigDlg&, TCustomCheckerTool& t, bool) { ToolApplied(t); };
    TCheckerToolConfigDlg* raw = dlg.get();
    QObject::connect(raw, &QDialog::finished, raw, [this, raw, tool](int) {
      // Closing: the position is kept with the tool, the dialog goes through the message.
      if (dialog_.get() != raw) return;
      // The tool can be removed while its dialog is open. Until the list confirms it, the pointer
      // is only compared and not followed.
      if (ToolList()->IndexOf(tool) >= 0) StoreFormPosition(tool->ConfigPositions, raw);
      // The dialog is still inside its own signal here and cannot be freed yet. The posted request
      // comes back to EditMessage, which closes and frees it.
      PostEditTool(nullptr);
    });
    RestoreFormPosition(tool->ConfigPositions, raw);
    dialog_ = std::move(dlg);
    dialog_->show();
  } catch (const std::exception&) {
    // Needed when show throws, as dialog_ already holds the new dialog by then and would count as
    // open.
    dialog_.reset();
    FireError(FormatInvariant("Unable to launch edit dialog for %s!", tool->GetName().c_str()));
  }
}

void TImgViewQt::EnterConsole() {
  // The console keeps the handler and may call it after the frame is gone. The frame's destructor
  // deletes the widget, so testing this pointer first tells whether the frame can still be used.
  QPointer<TImgViewWidget> alive = widget_;
  // The earlier handler is received but not kept: the frame entered last remains the target until
  // another one takes over.
  TConsoleCommandHandler previous;
  SetConsoleCommandHandler("Press any Python expression and press RETURN", previous,
                           [this, alive](const std::vector<std::string>& lines) {
                             // Failures are reported to the console by the module itself.
                             if (alive) Module()->ExecStrings("Console", lines);
                           });
}

void TImgViewQt::RegisterScriptTypes(TZylPythonModule& module, TScriptObjectTable& objects) {
  TImgViewCore::RegisterScriptTypes(module, objects);
  RegisterOverlayTypes(module);
  objects.AddTypes({"OverlayMgr", "Overlay", "OverlayItem"}, [this](TZylPythonProxy&, const std::string& name) -> std::any {
    // Looked up by image name at the time of the script's request. An unknown name gives an empty
    // value. The list found belongs to overlays_, and a rebuild that drops its image deletes it.
    if (TScriptOverlayList* l = overlays_.Find(name)) return l;
    return {};
  });
  // The views' and controls' types (the custom panel's entry before the controls' one).
  auto root = [this]() -> QWidget* { return FrameWidget(); };
  // These get functions instead of pointers, so each request asks for the present image view and
  // widget and gets null once the widget has been deleted.
  AddImageViewObjects(objects, [this] { return ImageView(); }, root);
  AddImageViewer3DObjects(objects, [this] { return ImageView(); });
  RegisterUiControlTypes(module, objects, root);
  RegisterImageViewTypes(module);
  RegisterImageViewer3DType(module);
}

}  // namespace zyl
