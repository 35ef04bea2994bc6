/*
 * Wraps the configuration frame of one tool in a non-modal dialog with a tool bar, buttons and a
 * status bar. The frame holds the edited values: ToolToControls loads them once in the
 * constructor, and ApplyChanges is the one path by which the dialog writes them back, shared by
 * OK, Apply, Execute and the template buttons. The tool bar toggles only mirror the frame's check
 * boxes. On the first show the frame is fitted to the screen before the stored position is
 * restored. The dialog keeps a reference to the tool, which must outlive it.
 */
#include "toolui/CheckerToolConfigDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolResultDialog.h"
#include "checker/ToolTemplates.h"
#include "checker/VisualCheckerTool.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/ToolResultWindow.h"
#include "foundation/NamedValues.h"
#include "foundation/Paths.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/ui/ResultView.h"
#include "scripting/Console.h"
#include "scripting/ui/ScriptView.h"
#include "toolui/ToolTemplateView.h"

namespace zyl {

// The frame's area of the dialog: it asks for the frame's whole size up to Bound (none: no
// bound), and past it shows the frame's part that fits with scroll bars.
class TFrameScroller : public QScrollArea {
 public:
  explicit TFrameScroller(QWidget* parent) : QScrollArea(parent) {
    setObjectName("sbFrame");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
  }
  // A default QSize is invalid and means no bound; FitFrameToScreen resets it to that while it
  // measures the frame's natural size.
  QSize Bound;
  QSize sizeHint() const override { return Bounded(widget() ? widget()->sizeHint() : QSize()); }
  // Takes the frame's whole minimum, not the small one of a plain scroll area, so the layout
  // cannot squeeze the frame into scrolling before Bound is reached.
  QSize minimumSizeHint() const override {
    return Bounded(widget() ? widget()->minimumSizeHint().expandedTo(widget()->minimumSize()) : QSize());
  }

 private:
  // Cuts the wanted size to Bound and adds room for the scroll bar that a cut causes. With Bound
  // 1000 x 800, a bar of 16 and a wish of 900 x 1200, the height is cut to 800 and the width grows
  // to 916, so the vertical bar does not cover the frame and force a horizontal one. The last
  // boundedTo keeps the added bar inside Bound as well.
  QSize Bounded(QSize want) const {
    if (!Bound.isValid()) return want;
    const QSize cut = want.boundedTo(Bound);
    // a cut side brings the other side's scroll bar
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The sides are crossed on purpose: a cut height widens the result, a cut width heightens it.
    return QSize(cut.width() + (cut.height() < want.height() ? bar : 0),
                 cut.height() + (cut.width() < want.width() ? bar : 0)).boundedTo(Bound);
  }
};

namespace {

// The toolbar pictures 0..8: execute, image, scripts, console, results, active down, manual,
// threaded, active up.
QIcon ToolIcon(int index) {
  QStyle* st = QApplication::style();
  switch (index) {
    case 0: return st->standardIcon(QStyle::SP_MediaPlay);
    case 1: return st->standardIcon(QStyle::SP_DesktopIcon);
    case 2: return st->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 3: return st->standardIcon(QStyle::SP_ComputerIcon);
    case 4: return st->standardIcon(QStyle::SP_FileDialogInfoView);
    case 5: return st->standardIcon(QStyle::SP_DialogApplyButton);
    case 6: return st->standardIcon(QStyle::SP_ArrowRight);
    case 7: return st->standardIcon(QStyle::SP_BrowserReload);
    // Also the answer for 8, the picture of an inactive tool.
    default: return st->standardIcon(QStyle::SP_DialogCancelButton);
  }
}

// Builds a checkable button. Qt flips its checked state before clicked is emitted, and
// UpdateToggles then sets it from the linked check box.
QToolButton* Toggle(QToolBar* bar, const char* name, const QString& text, const QString& hint,
                    int image) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(true);
  b->setIcon(ToolIcon(image));
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->addWidget(b);
  return b;
}

}  // namespace

TCheckerToolConfigDlg::TCheckerToolConfigDlg(QWidget* owner, TCustomCheckerTool& tool)
    : QDialog(owner), tool_(tool) {
  setObjectName("TCheckerToolConfigDlg");
  setWindowTitle("Edit Configuration");
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  setModal(false);

  // The frame of the tool's frame class, the base frame when none is registered.
  TCustomCheckerToolConfig* frame = nullptr;
  // The factory may return a frame of another type; the cast then gives null and the base frame is
  // used, so frame_ is set in every case.
  if (TConfigFrameFactory make = CheckerClassList().FindConfigFrameFor(tool))
    frame = qobject_cast<TCustomCheckerToolConfig*>(make(tool, this));
  frame_ = frame ? frame : new TCustomCheckerToolConfig(this);
  frame_->setParent(this);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  ToolBar = new QToolBar(this);
  ToolBar->setObjectName("ToolBar");
  ToolBar->setIconSize(QSize(16, 16));
  aExecute = ToolBar->addAction(ToolIcon(0), "Execute");
  aExecute->setObjectName("aExecute");
  aExecute->setToolTip("execute current tool");
  aShowImage = ToolBar->addAction(ToolIcon(1), "Image");
  aShowImage->setObjectName("aShowImage");
  aShowImage->setToolTip("show connected image");
  aScripts = ToolBar->addAction(ToolIcon(2), "Scripts");
  aScripts->setObjectName("aScripts");
  aScripts->setToolTip("goto scripts");
  aConsoleWindow = ToolBar->addAction(ToolIcon(3), "Console window");
  aConsoleWindow->setObjectName("aConsoleWindow");
  aConsoleWindow->setToolTip("show console window");
  aResultDialog = ToolBar->addAction(ToolIcon(4), "Results");
  aResultDialog->setObjectName("aResultDialog");
  aResultDialog->setToolTip("show result dialog");
  aResultDialog->setCheckable(true);
  for (QAction* a : {aExecute, aShowImage, aScripts, aConsoleWindow, aResultDialog})
    if (auto* w = qobject_cast<QToolButton*>(ToolBar->widgetForAction(a)))
      w->setObjectName(QString("tb") + a->objectName().mid(1));
  ToolBar->addSeparator();
  tbActive = Toggle(ToolBar, "tbActive", "Active", "set active/inactive", 5);
  tbManualExecute = Toggle(ToolBar, "tbManualExecute", "Manual", "set manual execution", 6);
  tbThreaded = Toggle(ToolBar, "tbThreaded", "Multicore Threaded", "set multicore threaded", 7);
  outer->addWidget(ToolBar);

  // The outer layout has no spacing (tool bar and status bar sit flush): the body and its
  // button column take the platform's spacing and margins of their own.
  auto metric = [this](QStyle::PixelMetric m) {
    const int v = style()->pixelMetric(m, nullptr, this);
    return v >= 0 ? v : 6;
  };
  auto* body = new QHBoxLayout;
  body->setContentsMargins(metric(QStyle::PM_LayoutLeftMargin), metric(QStyle::PM_LayoutTopMargin),
                           metric(QStyle::PM_LayoutRightMargin), metric(QStyle::PM_LayoutBottomMargin));
  body->setSpacing(metric(QStyle::PM_LayoutHorizontalSpacing));
  scroller_ = new TFrameScroller(this);
  // setWidget moves the frame under the scroll area's viewport, so from here on the scroll area is
  // its owner.
  scroller_->setWidget(frame_);
  body->addWidget(scroller_, 1);
  auto* right = new QVBoxLayout;
  buttonColumn_ = right;
  right->setSpacing(metric(QStyle::PM_LayoutVerticalSpacing));
  bOK = new QPushButton("&OK", this);
  bOK->setObjectName("bOK");
  bClose = new QPushButton("&Cancel", this);
  bClose->setObjectName("bClose");
  bApply = new QPushButton("&Apply", this);
  bApply->setObjectName("bApply");
  // Return in the dialog triggers Apply; the other buttons give up autoDefault so that focus on
  // them does not take the default role away.
  bApply->setDefault(true);
  bApply->setAutoDefault(true);
  bOK->setAutoDefault(false);
  bClose->setAutoDefault(false);
  bHelp = new QPushButton("Help", this);
  bHelp->setObjectName("bHelp");
  bHelp->setAutoDefault(false);
  for (QPushButton* b : {bOK, bClose, bApply, bHelp}) right->addWidget(b);
  gbTemplate = new QGroupBox("Template", this);
  gbTemplate->setObjectName("gbTemplate");
  auto* tl = new QVBoxLayout(gbTemplate);
  bSaveTemplate = new QPushButton("Save", gbTemplate);
  bSaveTemplate->setObjectName("bSaveTemplate");
  bSaveTemplate->setToolTip("save and synchronize template");
  bSaveAsTemplate = new QPushButton("Save As", gbTemplate);
  bSaveAsTemplate->setObjectName("bSaveAsTemplate");
  bSaveAsTemplate->setToolTip("save configuration as template");
  for (QPushButton* b : {bSaveTemplate, bSaveAsTemplate}) {
    b->setAutoDefault(false);
    tl->addWidget(b);
  }
  right->addWidget(gbTemplate);
  lTemplateBased = new QLabel("Template based", this);
  lTemplateBased->setObjectName("lTemplateBased");
  lTemplateBased->setAlignment(Qt::AlignCenter);
  lTemplateBased->setAutoFillBackground(true);
  lTemplateBased->setVisible(false);
  right->addWidget(lTemplateBased);
  // The order of the captions is the overlay mode: SetVisualization hands the item index to
  // ShowOverlays unchanged.
  rgVisibility = new TRadioGroup("Visualisation", {"all tools", "this only", "this + ref", "none"}, this);
  rgVisibility->setObjectName("rgVisibility");
  right->addWidget(rgVisibility);
  right->addStretch();
  body->addLayout(right);
  outer->addLayout(body, 1);

  SBar = new QStatusBar(this);
  SBar->setObjectName("SBar");
  SBar->setSizeGripEnabled(false);
  const int widths[3] = {65, 65, 50};
  for (int i = 0; i < 3; ++i) {
    SBarPanels[i] = new QLabel(SBar);
    SBarPanels[i]->setObjectName(QString("SBarPanel%1").arg(i));
    SBarPanels[i]->setMinimumWidth(widths[i]);
    // Only the last panel stretches, so the status text gets the width the state and time panels
    // leave.
    SBar->addWidget(SBarPanels[i], i == 2 ? 1 : 0);
  }
  outer->addWidget(SBar);

  if (frame_->Sizeable()) {
    setSizeGripEnabled(true);
  } else {
    // A frame that is not sizeable ties the dialog to its size hint: the user cannot resize it,
    // and it follows when the frame's hint or Bound changes.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
  }
  frame_->OnTemplateMarked = [this](const QColor& c) {
    // isVisible is false as long as the dialog itself is hidden, so before the first show each
    // call sets the colour and the last one stays; once the label is on screen its colour is kept.
    if (lTemplateBased->isVisible()) return;
    QPalette p = lTemplateBased->palette();
    p.setColor(QPalette::Window, c);
    lTemplateBased->setPalette(p);
    lTemplateBased->setVisible(true);
  };
  // A change reported by the frame is applied at once, as if Apply had been pressed.
  connect(frame_, &TCustomCheckerToolConfig::OnChange, this, [this] { ApplyChanges(true); });
  frame_->PageControl()->setCurrentIndex(1);
  frame_->ToolToControls(tool);

  // Multicore execution needs the consent of both the tool and its checker.
  tbThreaded->setEnabled(tool.ThreadingAllowed && tool.Checker().ThreadingAllowed);
  bSaveTemplate->setEnabled(tool.Template() != nullptr);
  // Each toolbar toggle and its frame check box refer to each other.
  const std::pair<QToolButton*, QCheckBox*> links[] = {{tbActive, frame_->cbActive},
                                                       {tbManualExecute, frame_->cbManualExecute},
                                                       {tbThreaded, frame_->cbThreaded}};
  // The button finds its box through the property. Both sides listen to clicked, which setChecked
  // does not emit, so changing one from code cannot bounce back from the other.
  for (auto [button, box] : links) {
    button->setProperty("linkedBox", QVariant::fromValue(static_cast<QObject*>(box)));
    connect(button, &QToolButton::clicked, this, [this, button] { ToggleClick(button); });
    connect(box, &QCheckBox::clicked, this, [this, box] { ToggleClick(box); });
  }
  // Must ask for the same topic path as bHelpClick, otherwise the button could be enabled for a
  // topic it does not open.
  bHelp->setEnabled(HelpTopicExistsIn({"Tools", ToolGroupOfClass(tool.ClassName())},
                                      ToolTypeName(tool.ClassName())));
  // Visual tools start with "this only" (1). Others have the choice disabled and stay at "all
  // tools" (0).
  const bool visual = dynamic_cast<TVisualCheckerTool*>(&tool) != nullptr;
  rgVisibility->SetItemIndex(visual ? 1 : 0);
  SetVisualization(visual ? 1 : 0);
  rgVisibility->setEnabled(visual);
  RegisterToolResultDialogs();
  aResultDialog->setChecked(tool.ResultsVisible());

  connect(aExecute, &QAction::triggered, this, [this] { aExecuteExecute(); });
  connect(aShowImage, &QAction::triggered, this, [this] { aShowImageExecute(); });
  connect(aScripts, &QAction::triggered, this, [this] { aScriptsExecute(); });
  connect(aConsoleWindow, &QAction::triggered, this, [this] { aConsoleWindowExecute(); });
  connect(aResultDialog, &QAction::triggered, this, [this] { aResultDialogExecute(); });
  connect(bApply, &QPushButton::clicked, this, [this] { bApplyClick(); });
  connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
  connect(bClose, &QPushButton::clicked, this, [this] { bCloseClick(); });
  connect(bHelp, &QPushButton::clicked, this, [this] { bHelpClick(); });
  connect(bSaveTemplate, &QPushButton::clicked, this, [this] { bSaveTemplateClick(); });
  connect(bSaveAsTemplate, &QPushButton::clicked, this, [this] { bSaveAsTemplateClick(); });
  connect(rgVisibility, &TRadioGroup::Clicked, this, [this](int i) { SetVisualization(i); });

  UpdateCaption();
  UpdateToggles();
  UpdateStatusBar();
  // Comes last so that the handler receives a dialog whose frame, caption and toggles are filled
  // in; the destructor makes the matching call with false.
  if (tool.Checker().OnConfigDialog) tool.Checker().OnConfigDialog(this, tool, true);
}

// Puts the overlays back to mode 0 with no tool selected and tells the checker that the dialog
// closes while the frame still exists. Deleting the frame here takes it out of its parent's child
// list, so the scroll area does not delete it a second time.
TCheckerToolConfigDlg::~TCheckerToolConfigDlg() {
  tool_.Checker().ShowOverlays(nullptr, 0);
  if (tool_.Checker().OnConfigDialog) tool_.Checker().OnConfigDialog(this, tool_, false);
  delete frame_;  // before the tool reference goes: the frame unbinds itself
  frame_ = nullptr;
}

int TCheckerToolConfigDlg::Visualization() const { return rgVisibility->ItemIndex(); }

// Sets the radio group as well as the overlays, so a call from code leaves the shown choice and
// the real mode equal.
void TCheckerToolConfigDlg::SetVisualization(int mode) {
  rgVisibility->SetItemIndex(mode);
  tool_.Checker().ShowOverlays(&tool_, mode);
}

// Refreshes from the tool without applying anything. The frame goes before the toggles because
// those read its check boxes.
void TCheckerToolConfigDlg::Update() {
  QDialog::update();
  frame_->Update();
  UpdateToggles();
  UpdateStatusBar();
}

// Builds the title from name, class id, type, template and variant. A tool "A" with id 19, type
// "B" and template "T" gives "Change A [ 19 - T - B ]", and a current variant "V" adds " - V".
void TCheckerToolConfigDlg::UpdateCaption() {
  std::string type = ToolTypeName(tool_.ClassName());
  if (TToolTemplate* t = tool_.Template()) type = t->GetName() + " - " + type;
  int id = 0;
  try {
    id = CheckerClassList().GetId(tool_.ClassName());
  } catch (const std::exception&) {
  }
  QString caption = QString("Change %1 [ %2 - %3 ]").arg(ToQ(tool_.GetFullName())).arg(id).arg(ToQ(type));
  if (TConfigVariantTool* v = tool_.ConfigVariant())
    caption = QString("%1 - %2").arg(caption, ToQ(v->CurrentVariant()));
  setWindowTitle(caption);
}

// Copies the state of the boxes to the buttons, never the other way round, and swaps the picture
// of the active button between 5 and 8.
void TCheckerToolConfigDlg::UpdateToggles() {
  const std::pair<QToolButton*, QCheckBox*> links[] = {{tbActive, frame_->cbActive},
                                                       {tbManualExecute, frame_->cbManualExecute},
                                                       {tbThreaded, frame_->cbThreaded}};
  for (auto [button, box] : links) button->setChecked(box->isChecked());
  tbActive->setIcon(ToolIcon(tbActive->isChecked() ? 5 : 8));
}

// A clicked button flips its box and then takes over the box's state; a clicked box has changed
// already and only needs the copy. With the box off, a click on the button turns the box on and
// UpdateToggles leaves the button checked. Should the two ever disagree, the box decides.
void TCheckerToolConfigDlg::ToggleClick(QObject* sender) {
  if (auto* b = qobject_cast<QToolButton*>(sender)) {
    if (auto* box = qobject_cast<QCheckBox*>(b->property("linkedBox").value<QObject*>()))
      box->setChecked(!box->isChecked());
  }
  UpdateToggles();
}

// The state is shown in every case; a tool without a time or status item leaves that panel's text
// as it was.
void TCheckerToolConfigDlg::UpdateStatusBar() {
  SBarPanels[0]->setText(ToQ(ToolStateCaption(tool_.State())));
  if (TVectorItem* t = tool_.AnalyzeTimeItem())
    SBarPanels[1]->setText(QString("%1 %2").arg(ToQ(t->GetAsText()), ToQ(t->MeasurementUnit())));
  if (TVectorItem* s = tool_.StatusTextItem()) SBarPanels[2]->setText(ToQ(s->GetAsText()));
}

// Validates before writing, so an exception from ValidateControls leaves the tool untouched. A
// later exception, from ControlsToTool or OnApply, also ends in the message and false, but what
// was written by then stays in the tool. The execute flag is only handed to OnApply; nothing is
// run here. The caption is rebuilt because the write may have changed the name or variant.
bool TCheckerToolConfigDlg::ApplyChanges(bool execute) {
  try {
    frame_->ValidateControls();
    frame_->ControlsToTool();
    if (OnApply) OnApply(*this, tool_, execute);
    UpdateCaption();
    frame_->Update();
    return true;
  } catch (const std::exception& e) {
    ZylPrompt().MessageDlgAt(QString("Configuration Error !\r\r%1").arg(ToQ(e.what())),
                             TMsgDlgType::mtError, mbOK, frameGeometry().topLeft() + QPoint(10, 10),
                             this);
    return false;
  }
}

void TCheckerToolConfigDlg::bApplyClick() { ApplyChanges(true); }

bool TCheckerToolConfigDlg::RestorePosition() { return RestoreFormPosition(tool_.ConfigPositions, this); }

void TCheckerToolConfigDlg::StorePosition() { StoreFormPosition(tool_.ConfigPositions, this); }

namespace {
// The most a dialog is high at its natural size: a 1920 x 1080 screen less a task bar.
constexpr int kNaturalHeight = 1000;
}  // namespace

// Runs before the first show. It measures the frame without a bound, lays tall pages out in more
// columns, then gives the scroll area what the screen leaves, so scroll bars are the last resort.
void TCheckerToolConfigDlg::FitFrameToScreen() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // the room of the frame: the screen less the window's title and borders and the dialog's
  // own parts (tool bar, button column, status bar)
  const QSize room = screen->availableGeometry().size();
  // the window's frame as the window system draws it, at least as the style would
  const int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  QMargins frame(edge, edge + style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), edge, edge);
  if (windowHandle()) {
    const QMargins drawn = windowHandle()->frameMargins();
    // The drawn margins may still be zero before the window is on screen, so the style's values
    // serve as a lower limit for each side.
    frame = QMargins(std::max(frame.left(), drawn.left()), std::max(frame.top(), drawn.top()),
                     std::max(frame.right(), drawn.right()), std::max(frame.bottom(), drawn.bottom()));
  }
  const int title = frame.top() + frame.bottom(), border = frame.left() + frame.right();
  scroller_->Bound = QSize();
  ensurePolished();  // the frame's fonts and styles are what its size hint is made of
  // Pending layout requests are delivered now; otherwise the size hints read below could still be
  // those from before the polish.
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // beside the frame the button column, above and below it the tool and status bars
  auto* body = static_cast<QBoxLayout*>(buttonColumn_->parent());
  const QMargins bm = body->contentsMargins();
  const QSize others(bm.left() + bm.right() + body->spacing() + buttonColumn_->sizeHint().width(),
                     bm.top() + bm.bottom() + ToolBar->sizeHint().height() + SBar->sizeHint().height());
  // A frame taller than a full-HD screen leaves room for (a title and a task bar): its tallest
  // pages lay their groups out side by side until it fits.
  const int tallest = kNaturalHeight - title - others.height();
  std::vector<QWidget*> pages;
  // findChildren is recursive, so pages of nested tab widgets can be rearranged too.
  for (QTabWidget* tabs : frame_->findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i) pages.push_back(tabs->widget(i));
  // Each round gives one page one more column and measures again. It ends when the frame fits,
  // when no page can change or after 12 rounds.
  for (int round = 0; round < 12 && frame_->sizeHint().height() > tallest; ++round) {
    std::stable_sort(pages.begin(), pages.end(),
                     [](QWidget* a, QWidget* b) { return a->sizeHint().height() > b->sizeHint().height(); });
    // the tallest page that is a stack of groups takes one column more
    auto flowed = std::find_if(pages.begin(), pages.end(), [](QWidget* p) {
      return frameui::FlowedColumns(p) < 3 && frameui::FlowGroupsIntoColumns(p, frameui::FlowedColumns(p) + 1);
    });
    if (flowed == pages.end()) break;
    // the new layout's size reaches the frame's size hint
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  // A room of 1920 x 1040 with other parts of 150 x 90, a border of 8 and a title of 38 leaves
  // 1762 x 912 for the frame.
  scroller_->Bound = room - others - QSize(border, title);
  scroller_->updateGeometry();
  // The layout is redone at once, so that the dialog's size hint below already counts the new
  // Bound.
  layout()->invalidate();
  layout()->activate();
  if (frame_->Sizeable()) {
    const QSize fit = sizeHint().boundedTo(room - QSize(border, title));
    // Only ever shrinks the dialog; one that fits keeps its size.
    if (width() > fit.width() || height() > fit.height()) resize(size().boundedTo(fit));
  }
}

void TCheckerToolConfigDlg::showEvent(QShowEvent* event) {
  // Later shows skip this, so a dialog that is hidden and shown again stays where the user put it.
  // The fit comes first because the stored position is meant to have the last word.
  if (!placed_) {
    placed_ = true;
    FitFrameToScreen();
    RestorePosition();
  }
  QDialog::showEvent(event);
}

void TCheckerToolConfigDlg::hideEvent(QHideEvent* event) {
  // A spontaneous hide comes from the window system, such as minimising; only a hide by the
  // program stores the position.
  if (!event->spontaneous()) StorePosition();
  QDialog::hideEvent(event);
}

// Applies without asking for execution. When that fails the dialog stays open with the entries
// still in place.
void TCheckerToolConfigDlg::bOKClick() {
  if (ApplyChanges(false)) {
    done(QDialog::Accepted);
    hide();
  }
}

// Writes nothing and takes nothing back: values that Apply or a frame change has already written
// remain in the tool.
void TCheckerToolConfigDlg::bCloseClick() {
  done(QDialog::Rejected);
  hide();
}

void TCheckerToolConfigDlg::bHelpClick() {
  ShowHelpTopicIn({"Tools", ToolGroupOfClass(tool_.ClassName())}, ToolTypeName(tool_.ClassName()));
}

void TCheckerToolConfigDlg::aExecuteExecute() {
  // Passes false because the tool is run explicitly in the next step; true would ask OnApply for
  // an execution as well.
  ApplyChanges(false);  // what was written before a fault stays and runs
  tool_.Checker().ExecuteThisTool(tool_);
  frame_->Update();
  UpdateStatusBar();
}

void TCheckerToolConfigDlg::aShowImageExecute() {
  // A handler set on this dialog takes precedence over the checker's; with neither, the action
  // does nothing.
  if (OnShowImage)
    OnShowImage(*this, tool_.GetImageIndex());
  else if (tool_.Checker().OnShowImage)
    tool_.Checker().OnShowImage(this, tool_.GetImageIndex());
}

// Descends from the frame's current page as long as the page's only direct child widget is a tab
// widget with a current page. A page with anything beside the inner tabs ends the descent and is
// returned itself; null comes back only when the frame has no page.
QWidget* TCheckerToolConfigDlg::DeepestActivePage() const {
  QTabWidget* tabs = frame_->PageControl();
  QWidget* page = tabs->currentWidget();
  while (page) {
    const auto kids = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (kids.size() != 1) break;
    auto* inner = qobject_cast<QTabWidget*>(kids.first());
    if (!inner || !inner->currentWidget()) break;
    page = inner->currentWidget();
  }
  return page;
}

namespace {
// Makes the pages that hold `w` current, from the outermost tab widget down.
void ShowOnActivePages(QWidget* w, QWidget* stop) {
  for (QWidget* c = w; c && c != stop; c = c->parentWidget()) {
    QWidget* p = c->parentWidget();
    // QTabWidget keeps its pages in an internal stacked widget, so the tab widget is the page's
    // grandparent. The indexOf test below drops other widgets that happen to sit two levels under
    // one.
    auto* tabs = p ? qobject_cast<QTabWidget*>(p->parentWidget()) : nullptr;
    if (tabs && tabs->indexOf(c) >= 0) tabs->setCurrentWidget(c);
  }
}
// True only if each tab widget between w and stop shows the page that holds w; one hidden level is
// enough for false.
bool OnActivePages(QWidget* w, QWidget* stop) {
  for (QWidget* c = w; c && c != stop; c = c->parentWidget()) {
    QWidget* p = c->parentWidget();
    auto* tabs = p ? qobject_cast<QTabWidget*>(p->parentWidget()) : nullptr;
    if (tabs && tabs->indexOf(c) >= 0 && tabs->currentWidget() != c) return false;
  }
  return true;
}
}  // namespace

// Works as a switch: from any other page it remembers the innermost active page and goes to the
// scripts, and from the scripts it goes back there. If the user reached the scripts by hand before
// ever using the action, nothing is remembered and the page stays.
void TCheckerToolConfigDlg::aScriptsExecute() {
  if (OnActivePages(frame_->ScriptView, frame_)) {
    if (scriptsReturnPage_) ShowOnActivePages(scriptsReturnPage_, frame_);
    return;
  }
  scriptsReturnPage_ = DeepestActivePage();
  ShowOnActivePages(frame_->ScriptView, frame_);
}

void TCheckerToolConfigDlg::aConsoleWindowExecute() { SetConsoleVisible(!IsConsoleVisible()); }

void TCheckerToolConfigDlg::aResultDialogExecute() {
  // The action is checkable, so its state has already flipped when this runs and tells what the
  // user now wants.
  if (aResultDialog->isChecked())
    tool_.ShowResults(OutermostOwnerForm(this));
  else
    tool_.CloseResults();
  // Asked for again after the call, since there may be no result dialog to raise.
  if (IToolResultDialog* d = tool_.ResultDialog()) d->BringToFront();
}

QWidget* TCheckerToolConfigDlg::ResultDialog() const {
  IToolResultDialog* d = tool_.ResultDialog();
  return d ? d->Widget() : nullptr;
}

void TCheckerToolConfigDlg::bSaveAsTemplateClick() {
  TSaveToolTemplateDlg dlg(this, &tool_, &tool_.Checker());
  if (!tool_.Template()) dlg.SetDescription(tool_.Description);
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  // Applied only after the user has confirmed the save dialog, so cancelling leaves the tool
  // unwritten, and before saving, so the template receives the values on screen.
  ApplyChanges(false);
  const std::string name = ToStd(dlg.TemplateName());
  const bool local = dlg.IsLocal();
  auto confirm = [this](const std::string&) {
    // No and Cancel both count as a refusal to replace.
    return ZylPrompt().MessageDlg("Template exists. Replace?", TMsgDlgType::mtConfirmation,
                                  mbYesNoCancel, this) == mrYes;
  };
  if (!SaveToolTemplateAs(tool_, name, dlg.Description(), local, confirm)) return;
  if (local && tool_.Checker().Templates()) {
    // Notifies the saved template found under that name; this tool is passed along only when it is
    // based on that very template.
    if (TToolTemplate* t = tool_.Checker().Templates()->FindTemplate(name))
      t->NotifyChanged(t == tool_.Template() ? &tool_ : nullptr);
  }
}

// Overwrites the tool's own template under its present file name and description. The controls are
// written first without execution, then the file is saved and the template's change announced; the
// closing ApplyChanges(true) asks OnApply to execute with the synchronised configuration.
void TCheckerToolConfigDlg::bSaveTemplateClick() {
  TToolTemplate* t = tool_.Template();
  if (!t) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ApplyChanges(false);
  SaveToolTemplate(tool_, t->FileName(), t->Description());
  t->NotifyChanged(&tool_);
  // Each override cursor is stacked by Qt, so this must match the set call above; it comes before
  // the last apply, which may show a message box.
  QApplication::restoreOverrideCursor();
  ApplyChanges(true);
}

}  // namespace zyl
