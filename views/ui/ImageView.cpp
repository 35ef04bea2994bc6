/*
 * Shows image views in a frame with tabs: each view has a single-image entry with its own tab
 * sheet, and overviews arrange several views in a sequence or matrix. entries_ owns the entries
 * and, through them, sheets, panels and views; views_ holds bare pointers. A view is one widget,
 * so ApplyLayout first sends every view home and then moves those of the chosen entry into their
 * cells. Resizes, tab changes, menu commands and ReadConfig lead there. In entries_ the
 * single-image entries come first, in view order; among the tabs the overviews do.
 */
#include "views/ui/ImageView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

#include "foundation/AsciiCase.h"
#include "foundation/OrderedSections.h"
#include "foundation/StrUtils.h"
#include "foundation/XInifile.h"
#include "foundation/ui/Prompt.h"
#include "views/ui/ListBoxDlg.h"
#include "views/ui/OverviewSetupDlg.h"
#include "views/ui/SceneView.h"

namespace zyl {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The menu shows captions as given: "&" is no mnemonic here.
QString MenuText(const std::string& s) { return Q(s).replace('&', "&&"); }

struct TGrid {
  int cols, rows;
};

// Standard matrix grid for a number of views (vertical direction); 0 columns when too many.
TGrid MatrixGrid(int n, bool vertical) {
  // Sorted by capacity, so the first row that holds n wins. Five views take the row for six: 2
  // columns by 3 rows when vertical, 3 by 2 otherwise. Zero views still get one cell; 49 or more
  // run off the table.
  static const struct {
    int upTo, cols, rows;
  } kTable[] = {{1, 1, 1},   {2, 1, 2},   {3, 1, 3},   {4, 2, 2},   {6, 2, 3},
                {8, 2, 4},   {9, 3, 3},   {12, 3, 4},  {16, 4, 4},  {20, 4, 5},
                {25, 5, 5},  {30, 5, 6},  {36, 6, 6},  {42, 7, 6},  {48, 6, 8}};
  for (const auto& e : kTable)
    if (n <= e.upTo) {
      if (e.upTo == 42) return {7, 6};  // the same grid in both directions
      return vertical ? TGrid{e.cols, e.rows} : TGrid{e.rows, e.cols};
    }
  return {0, 0};
}

// The sides are 1 top, 2 bottom, 3 left and 4 right, as ApplyLayout docks the panel; any other
// code becomes right.
int AlignOf(int code) { return code >= 1 && code <= 4 ? code : 4; }

}  // namespace

// ---- TViewList ----

int TViewList::IndexOf(const std::string& caption) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Caption() == caption) return static_cast<int>(i);
  return -1;
}

int TViewList::IndexOf(const TOverlayImageView* view) const {
  auto it = std::find(items_.begin(), items_.end(), view);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Drops the pointer alone; the view itself belongs to its entry's ownView_.
void TViewList::Remove(const TOverlayImageView* view) {
  items_.erase(std::remove(items_.begin(), items_.end(), view), items_.end());
}

// ---- TOverviewList ----

int TOverviewList::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Name() == name) return static_cast<int>(i);
  return -1;
}

int TOverviewList::IndexOf(const TOverview* entry) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == entry) return static_cast<int>(i);
  return -1;
}

TOverview* TOverviewList::Find(const std::string& name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : Get(i);
}

int TOverviewList::OverviewCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](auto& e) { return e->IsOverview; }));
}

int TOverviewList::VisibleCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](auto& e) { return e->TabVisible(); }));
}

TOverview* TOverviewList::FirstVisible() const {
  for (auto& e : items_)
    if (e->TabVisible()) return e.get();
  return nullptr;
}

// A position outside the list is clamped, so a too large index appends.
void TOverviewList::Insert(int i, std::unique_ptr<TOverview> entry) {
  i = std::clamp(i, 0, Count());
  items_.insert(items_.begin() + i, std::move(entry));
}

// Unlike in Insert, i must be a valid index. The entry leaves the list before the caller can
// destroy it, so tab signals fired by its dying sheet no longer find it through ActiveOverview.
std::unique_ptr<TOverview> TOverviewList::Extract(int i) {
  auto e = std::move(items_[static_cast<size_t>(i)]);
  items_.erase(items_.begin() + i);
  return e;
}

// Destroys from the back, so the overviews go before the single-image entries whose views they may
// be showing.
void TOverviewList::Clear() {
  while (!items_.empty()) items_.pop_back();
}

// ---- TXPanel ----

TXPanel::TXPanel(TOverview& entry, QWidget* parent) : QFrame(parent), entry_(&entry) {
  setObjectName("CustomPanel");
  setFrameShape(QFrame::NoFrame);
  // An explicit hide; without it Qt would show the panel together with its parent.
  QFrame::setVisible(false);
  // The starting thickness, whichever side the panel is docked to.
  resize(83, 83);
}

// Showing a hidden panel in mode 1 or 2 also switches to the mode that fits the frame's present
// image mode; otherwise the next ApplyLayout could hide it again. Modes 0 and 3 are left alone.
void TXPanel::setVisible(bool visible) {
  if (visible && isHidden() && (entry_->PanelMode == 1 || entry_->PanelMode == 2))
    entry_->SetPanelMode(entry_->Frame().ImageMode() ? 1 : 2);
  QFrame::setVisible(visible);
}

void TXPanel::mousePressEvent(QMouseEvent* event) {
  TImageView& f = entry_->Frame();
  // buttons() being just the right button means that no other button is held down at the same
  // time.
  if (f.ServiceMode() && event->button() == Qt::RightButton && event->buttons() == Qt::RightButton &&
      event->modifiers() == Qt::NoModifier) {
    f.PopupLayoutMenu(event->globalPosition().toPoint());
    return;
  }
  QFrame::mousePressEvent(event);
}

// ---- TOverview ----

TOverview::TOverview(TImageView& frame, const std::string& name, bool isOverview)
    : IsOverview(isOverview), frame_(&frame), name_(name) {
  // Created without a parent. The tab widget adopts the sheet later, but this entry still deletes
  // it.
  sheet_ = std::make_unique<QWidget>();
  sheet_->setObjectName(Q(frame.NewSheetName()));
  sheet_->installEventFilter(&frame);
  panel_ = std::make_unique<TXPanel>(*this, sheet_.get());
}

TOverview::~TOverview() {
  // The own view goes first, on whatever parent it sits at the time, and the sheet goes last,
  // because a QWidget deletes the children that are still on it.
  ownView_.reset();
  // Views of other entries shown here are theirs: take them off the sheet before it goes.
  const QObjectList children = sheet_->children();
  // The loop runs over a copy of the list, since setParent(nullptr) takes the view out of the
  // sheet's own list.
  for (QObject* child : children)
    if (auto* v = qobject_cast<TOverlayImageView*>(child)) {
      v->hide();
      v->setParent(nullptr);
    }
  panel_.reset();
  layoutItem_.reset();
  delete menuItem_;
  sheet_.reset();
}

// Tab and menu text follow the name. The tab is looked up by its sheet, because tabs and entries
// are ordered differently; an overview has no menu item.
void TOverview::SetName(const std::string& name) {
  name_ = name;
  const int i = frame_->pc_->indexOf(sheet_.get());
  if (i >= 0) frame_->pc_->setTabText(i, MenuText(name));
  if (menuItem_) menuItem_->setText(MenuText(name));
}

// A service layout has a tab only in service mode, even when it is not hidden.
bool TOverview::TabVisible() const { return !Hidden && !(ServiceLayout && !frame_->ServiceMode()); }

// An overview cannot be hidden; the request leaves it shown. The call also works out the tab's
// visibility anew, so passing the present value refreshes the tab.
void TOverview::SetHidden(bool hidden) {
  Hidden = hidden && !IsOverview;
  if (menuItem_) menuItem_->setChecked(!Hidden);
  const int i = frame_->pc_->indexOf(sheet_.get());
  if (i >= 0) frame_->pc_->setTabVisible(i, TabVisible());
}

// One bit per flag, in the order SetOptions reads them: 5 (1 + 4) stands for captions and path
// without status bars or service layout, and 15 for all four.
int TOverview::GetOptions() const { return PackBits({ShowCaptions, ShowStatusbars, ShowPath, ServiceLayout}); }

void TOverview::SetOptions(int options) {
  ShowCaptions = BitIsSet(options, 0);
  ShowStatusbars = BitIsSet(options, 1);
  ShowPath = BitIsSet(options, 2);
  ServiceLayout = BitIsSet(options, 3);
}

// The size is the thickness across the docked side: the height at top or bottom, the width at left
// or right.
int TOverview::GetPanelSize() const {
  return panel_->AlignCode == 1 || panel_->AlignCode == 2 ? panel_->height() : panel_->width();
}

// Which dimension changes depends on AlignCode, so the side has to be set before the size.
// Negative sizes count as 0.
void TOverview::SetPanelSize(int size) {
  if (size < 0) size = 0;
  if (panel_->AlignCode == 1 || panel_->AlignCode == 2)
    panel_->resize(panel_->width(), size);
  else
    panel_->resize(size, panel_->height());
}

// Only the entry on display asks for a new layout; the others are laid out when they are selected.
void TOverview::SetPanelMode(int mode) {
  PanelMode = static_cast<uint8_t>(mode);
  if (frame_->ActiveOverview() == this) frame_->RequestRelayout();
}

// ---- TImageView ----

TImageView::TImageView(QWidget* owner) : QFrame(owner) {
  setObjectName("ImageView");
  pc_ = new QTabWidget(this);
  pc_->setObjectName("pc");
  pc_->setUsesScrollButtons(false);
  pc_->tabBar()->setExpanding(false);
  // Lets eventFilter see right-clicks on the tab bar, which open the layout menu in service mode.
  pc_->tabBar()->installEventFilter(this);
  pc_->installEventFilter(this);
  // Entries share the view widgets, so each tab change has to move them onto the new page.
  connect(pc_, &QTabWidget::currentChanged, this, [this] { Relayout(); });

  pm_ = new QMenu(this);
  pm_->setObjectName("pm");
  miNew = pm_->addAction("New");
  miNew->setObjectName("miNew");
  miSetup = pm_->addAction("Setup");
  miSetup->setObjectName("miSetup");
  miArrange = pm_->addAction("Arrange");
  miArrange->setObjectName("miArrange");
  miDelete = pm_->addAction("Delete");
  miDelete->setObjectName("miDelete");
  pm_->addSeparator();
  miSingleImages = pm_->addMenu("Single images");
  miSingleImages->setObjectName("miSingleImages");
  miSingleImages->menuAction()->setObjectName("miSingleImagesItem");
  miAll = miSingleImages->addAction("All");
  miAll->setObjectName("miAll");
  miNone = miSingleImages->addAction("None");
  miNone->setObjectName("miNone");
  miSingleImages->addSeparator();
  connect(miNew, &QAction::triggered, this, [this] { miNewClick(); });
  connect(miSetup, &QAction::triggered, this, [this] { miSetupClick(); });
  connect(miArrange, &QAction::triggered, this, [this] { miArrangeClick(); });
  connect(miDelete, &QAction::triggered, this, [this] { miDeleteClick(); });
  connect(miAll, &QAction::triggered, this, [this] { miShowHideClick(true); });
  connect(miNone, &QAction::triggered, this, [this] { miShowHideClick(false); });
  connect(pm_, &QMenu::aboutToShow, this, [this] { pmPopup(); });

  SetToolboxCaption(false);
  SetServiceMode(false);
}

TImageView::~TImageView() {
  // Destroying the sheets changes the current tab; the flag and the disconnect keep that from
  // starting a layout over entries that are half gone.
  updating_ = true;
  disconnect(pc_, nullptr, this, nullptr);
  pc_->tabBar()->removeEventFilter(this);
  // The entries delete their views here, so after this line the pointers in views_ must not be
  // followed; Clear just drops them.
  entries_.Clear();
  views_.Clear();
}

std::string TImageView::NewSheetName() const {
  // Takes the lowest number free among both the entries and the pages of the tab widget: with
  // tsTabSheet1 and tsTabSheet3 present the result is tsTabSheet2.
  for (int n = 1;; ++n) {
    const std::string name = "tsTabSheet" + std::to_string(n);
    bool taken = false;
    for (int i = 0; i < entries_.Count() && !taken; ++i)
      taken = SameText(S(entries_.Get(i)->TabSheet()->objectName()), name);
    for (int i = 0; i < pc_->count() && !taken; ++i)
      taken = SameText(S(pc_->widget(i)->objectName()), name);
    if (!taken) return name;
  }
}

void TImageView::Changed() {
  if (OnChanged) OnChanged(*this);
}

// Shrinks from the end and grows with numbered captions: going from 2 to 4 adds "Image 3" and
// "Image 4". A negative count is taken as 0. The update bracket gives one layout at the end in
// place of one per view.
void TImageView::SetViewCount(int n) {
  if (n < 0) n = 0;
  if (n == GetViewCount()) return;
  BeginUpdate();
  while (GetViewCount() > n) DeleteView(GetViewCount() - 1);
  while (GetViewCount() < n) AddView(S(QString("Image %1").arg(GetViewCount() + 1)));
  EndUpdate();
  // Each entry keeps only views that still exist, in their old order. The pointers are compared
  // and not followed.
  for (int i = 0; i < entries_.Count(); ++i) {
    TViewList& l = entries_.Get(i)->Views;
    std::vector<TOverlayImageView*> keep;
    for (TOverlayImageView* v : l.Items())
      if (views_.IndexOf(v) >= 0) keep.push_back(v);
    l.Clear();
    for (TOverlayImageView* v : keep) l.Add(v);
  }
}

void TImageView::AddView(const std::string& caption) {
  auto owned = std::make_unique<TOverview>(*this, caption, false);
  TOverview* e = owned.get();
  // If this makes the page current, Relayout finds no entry for it yet and does nothing;
  // SelectOverview at the end takes care of the layout.
  pc_->addTab(e->TabSheet(), MenuText(caption));

  e->menuItem_ = new QAction(MenuText(caption), miSingleImages);
  e->menuItem_->setCheckable(true);
  e->menuItem_->setChecked(true);
  miSingleImages->addAction(e->menuItem_);
  QAction* item = e->menuItem_;
  connect(item, &QAction::triggered, this, [this, item] { SingleImageClick(item); });

  e->ownView_ = std::make_unique<TOverlayImageView>(e->TabSheet());
  TOverlayImageView* v = e->ownView_.get();
  v->setObjectName(Q("View" + std::to_string(GetViewCount() + 1)));
  v->SetCaption(caption);
  // The frame remembers the toolbox and help settings, so a view added later gets the same ones as
  // the views before it.
  v->SetToolboxCaption(toolboxCaption_);
  v->OverlayImage()->HelpPath = helpPath_;
  v->OverlayImage()->HelpTopic = helpTopic_;
  v->OnChanged = [this](TOverlayImageView&) { Changed(); };
  v->setGeometry(e->TabSheet()->rect());
  v->show();

  QMenu* vm = v->OverlayImage()->PopupMenu();
  e->layoutItem_ = std::make_unique<QMenu>("Layout");
  e->layoutItem_->setObjectName("miLayout");
  e->layoutItem_->menuAction()->setObjectName("miLayout");
  // The Layout submenu goes in front of this entry; for a null action Qt appends it at the end of
  // the menu.
  QAction* help = v->OverlayImage()->FindMenuEntry("Help");
  if (vm) {
    vm->insertMenu(help, e->layoutItem_.get());
    connect(vm, &QMenu::aboutToShow, this, [this, e] { ViewMenuAboutToShow(e); });
  }

  e->Views.Add(v);
  views_.Add(v);
  // GetViewCount() already includes v here, so the entry goes behind the other single-image
  // entries and before the overviews. That keeps entry i and view i together, which WriteConfig
  // and ReadConfig rely on.
  entries_.Insert(GetViewCount() - 1, std::move(owned));
  SelectOverview(e);
}

void TImageView::DeleteView(int i) {
  if (i < 0 || i >= GetViewCount()) return;
  TOverlayImageView* v = views_.GetView(i);
  // Every layout has to forget v before it is destroyed. The entry owning v then goes, together
  // with its sheet and menu item.
  for (int k = 0; k < entries_.Count(); ++k) entries_.Get(k)->Views.Remove(v);
  for (int k = 0; k < entries_.Count(); ++k)
    if (entries_.Get(k)->ownView_.get() == v) {
      entries_.Extract(k).reset();
      break;
    }
  views_.Delete(i);
  Relayout();
}

void TImageView::SetViewCaption(int i, const std::string& caption) {
  if (i < 0 || i >= GetViewCount()) return;
  TOverlayImageView* v = views_.GetView(i);
  v->SetCaption(caption);
  // The owning entry uses the caption as its name, so the tab and the menu item change too.
  for (int k = 0; k < entries_.Count(); ++k)
    if (entries_.Get(k)->ownView_.get() == v) entries_.Get(k)->SetName(caption);
}

void TImageView::SetToolboxCaption(bool on) {
  toolboxCaption_ = on;
  for (TOverlayImageView* v : views_.Items()) v->SetToolboxCaption(on);
}

void TImageView::SetServiceMode(bool on) {
  serviceMode_ = on;
  // Hidden keeps its value; the call makes the tabs of service layouts appear or vanish with the
  // new mode.
  for (int i = 0; i < entries_.Count(); ++i) entries_.Get(i)->SetHidden(entries_.Get(i)->Hidden);
  ApplyLayout(ActiveOverview());
}

void TImageView::SetCameraViewsOnTabs(bool on) {
  if (cameraViewsOnTabs_ == on) return;
  cameraViewsOnTabs_ = on;
  RequestRelayout();
}

void TImageView::SetImageMode(bool on) {
  // Panels in mode 1 or 2 depend on this flag, hence the new layout.
  imageMode_ = on;
  Relayout();
}

void TImageView::SetHelpPath(const std::string& path) {
  helpPath_ = path;
  for (TOverlayImageView* v : views_.Items()) v->OverlayImage()->HelpPath = path;
}

void TImageView::SetHelpTopic(const std::string& topic) {
  helpTopic_ = topic;
  for (TOverlayImageView* v : views_.Items()) v->OverlayImage()->HelpTopic = topic;
}

void TImageView::ClearOverlays() {
  for (TOverlayImageView* v : views_.Items()) v->ClearOverlays();
}

void TImageView::Invalidate() {
  // The pictures change, not the frame around them: only the views repaint (at their pace).
  for (TOverlayImageView* v : views_.Items()) v->Invalidate();
}

// updating_ is a flag and no counter: the first EndUpdate lifts the hold, and one layout makes up
// for those skipped meanwhile.
void TImageView::EndUpdate() {
  updating_ = false;
  Relayout();
}

void TImageView::Relayout() {
  if (TOverview* e = ActiveOverview()) ApplyLayout(e);
}

// Joins several requests into one layout, run from the event loop. The flag is cleared before
// Relayout, so a request made during it is scheduled again. With `this` as context the call is
// dropped when the frame is destroyed first.
void TImageView::RequestRelayout() {
  if (relayoutPending_) return;
  relayoutPending_ = true;
  QTimer::singleShot(0, this, [this] {
    relayoutPending_ = false;
    Relayout();
  });
}

// Maps the current page back to its entry. The result is null without pages, and also while a new
// sheet is in the tab widget but its entry is not in the list yet.
TOverview* TImageView::ActiveOverview() const {
  QWidget* page = pc_->currentWidget();
  if (!page) return nullptr;
  for (int i = 0; i < entries_.Count(); ++i)
    if (entries_.Get(i)->TabSheet() == page) return entries_.Get(i);
  return nullptr;
}

// A null or unknown entry selects the first tab. Relayout runs in any case, because Qt signals no
// change when the page is already the current one.
void TImageView::SelectOverview(TOverview* entry) {
  if (entries_.IndexOf(entry) >= 0)
    pc_->setCurrentWidget(entry->TabSheet());
  else if (pc_->count() > 0)
    pc_->setCurrentIndex(0);
  Relayout();
}

std::unique_ptr<TOverview> TImageView::MakeEntry(const std::string& name, bool isOverview) {
  return std::make_unique<TOverview>(*this, name, isOverview);
}

// A name that an entry already has, single images included, gives null. The tab goes behind the
// other overviews and before the single images, while the entry goes to the end of the list.
// ApplyLayout then makes the new sheet the current page, unless an update is in progress.
TOverview* TImageView::AddOverview(const std::string& name) {
  if (entries_.Find(name)) return nullptr;
  auto owned = MakeEntry(name, true);
  TOverview* e = owned.get();
  const int pos = entries_.OverviewCount();
  pc_->insertTab(pos, e->TabSheet(), MenuText(name));
  entries_.Insert(entries_.Count(), std::move(owned));
  e->SetHidden(false);
  ApplyLayout(e);
  return e;
}

bool TImageView::DeleteOverview(const std::string& name) {
  const int i = entries_.IndexOf(name);
  if (i < 0 || !entries_.Get(i)->IsOverview) return false;
  TOverview* e = entries_.Get(i);
  // The views it shows go back onto their own tab sheets before its sheet goes.
  for (int k = 0; k < entries_.Count(); ++k) {
    TOverview* own = entries_.Get(k);
    if (own->ownView_ && own->ownView_->parentWidget() != own->TabSheet())
      PlaceView(own->ownView_.get(), own->TabSheet(), own->TabSheet()->rect());
  }
  // While no tabs are shown the panel sits on the frame itself, so it is brought home as well.
  if (e->panel_->parentWidget() != e->TabSheet()) e->panel_->setParent(e->TabSheet());
  entries_.Extract(i).reset();
  return true;
}

void TImageView::DeleteAllOverviews() {
  // Runs backwards, because each deletion shifts the entries behind it.
  for (int i = entries_.Count() - 1; i >= 0; --i)
    if (entries_.Get(i)->IsOverview) DeleteOverview(entries_.Get(i)->Name());
}

void TImageView::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  pc_->setGeometry(rect());
  Relayout();
}

// The right-click that opens the menu is swallowed, so the tab bar does not act on it. A resized
// tab sheet is laid out again, except while ApplyLayout is at work and may be causing the resize
// itself.
bool TImageView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pc_->tabBar() && event->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(event);
    if (serviceMode_ && m->button() == Qt::RightButton && m->buttons() == Qt::RightButton &&
        m->modifiers() == Qt::NoModifier) {
      PopupLayoutMenu(m->globalPosition().toPoint());
      return true;
    }
  }
  if (event->type() == QEvent::Resize && !laying_) {
    for (int i = 0; i < entries_.Count(); ++i)
      if (watched == entries_.Get(i)->TabSheet()) {
        Relayout();
        break;
      }
  }
  return QFrame::eventFilter(watched, event);
}

void TImageView::PopupLayoutMenu(const QPoint& globalPos) {
  pmPopup();
  zyl::PopupMenu(*pm_, globalPos);
}

void TImageView::PlaceView(TOverlayImageView* view, QWidget* parent, const QRect& bounds) {
  // Qt hides a widget whose parent changes, so show() has to follow. A view already on the right
  // parent is only moved.
  if (view->parentWidget() != parent) view->setParent(parent);
  view->setGeometry(bounds);
  view->show();
}

// Cells are (column, row) pairs, listed row by row, and view j goes into cell j. ApplyLayout reads
// the size of the grid from the last cell, so that one must stay at the bottom right.
TViewPosMatrix TImageView::ComputeCells(const TOverview& e, int views, int areaWidth, int areaHeight) {
  TViewPosMatrix cells;
  if (e.Layout == TOverview::loCustomMatrix) {
    const int cols = std::max(1, e.Cols), rows = std::max(1, e.Rows);
    const int n = std::min(cols * rows, 256 * 256);
    // With 3 columns cell 5 is column 2, row 1 (5 % 3 and 5 / 3). The grid does not depend on the
    // number of views: spare cells stay empty, and of several views those without a cell are not
    // placed.
    for (int k = 0; k < n; ++k)
      cells.emplace_back(static_cast<uint8_t>(k % cols), static_cast<uint8_t>(k / cols));
    return cells;
  }
  bool vertical;
  // With AutoAlign the area decides: taller than wide is vertical, and a square counts as
  // horizontal.
  if (e.AutoAlign)
    vertical = areaWidth < areaHeight;
  else
    vertical = e.Layout == TOverview::loVerticalSequence || e.Layout == TOverview::loVerticalMatrix;
  if (e.Layout == TOverview::loVerticalSequence || e.Layout == TOverview::loHorizontalSequence) {
    for (int i = 0; i < views && i < 256; ++i)
      cells.push_back(vertical ? TViewPos{0, static_cast<uint8_t>(i)} : TViewPos{static_cast<uint8_t>(i), 0});
    return cells;
  }
  // Beyond the table the grid is 0 by 0, so no cells result and ApplyLayout leaves the views on
  // their own sheets.
  const TGrid g = MatrixGrid(views, vertical);
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.cols; ++c) cells.emplace_back(static_cast<uint8_t>(c), static_cast<uint8_t>(r));
  return cells;
}

void TImageView::ApplyLayout(TOverview* entry) {
  // laying_ stops re-entry, since moving widgets and switching tabs below raise events that lead
  // back here. The lookup in the list keeps an entry that is already gone from being touched.
  if (updating_ || !entry || laying_ || entries_.IndexOf(entry) < 0) return;
  laying_ = true;
  pc_->setGeometry(rect());
  // With at most one visible entry the tab widget is hidden, and views and panel sit directly on
  // the frame.
  const bool tabs = entries_.VisibleCount() > 1;
  pc_->setVisible(tabs);

  // All views return to their own sheets first; otherwise one borrowed by the previous layout and
  // not used by this one would stay behind.
  for (int i = 0; i < entries_.Count(); ++i) {
    TOverview* own = entries_.Get(i);
    if (own->ownView_) {
      PlaceView(own->ownView_.get(), own->TabSheet(), own->TabSheet()->rect());
      own->ownView_->SetToolboxCaption(toolboxCaption_);
    }
    if (own != entry) own->panel_->hide();
  }

  QWidget* host = tabs ? entry->TabSheet() : static_cast<QWidget*>(this);
  TXPanel* panel = entry->panel_.get();
  if (panel->parentWidget() != host) panel->setParent(host);
  bool panelShown = false;
  // Mode 1 shows the panel in image mode, mode 2 outside it, mode 3 in both, and mode 0 in
  // neither.
  switch (entry->PanelMode) {
    case 1: panelShown = imageMode_; break;
    case 2: panelShown = !imageMode_; break;
    case 3: panelShown = true; break;
    default: break;
  }

  QSize size = tabs ? pc_->widget(0)->size() : this->size();
  if (tabs) {
    // The stack sizes its pages when it is laid out; use the current page's area.
    size = pc_->currentWidget() ? pc_->currentWidget()->size() : size;
    if (size.isEmpty()) size = pc_->widget(0)->size();
  }
  QRect area(0, 0, size.width(), size.height());
  int left = 0, top = 0, right = size.width(), bottom = size.height();
  // The panel takes the full length of its side and keeps its thickness; the views get the rest.
  // On an 800 by 600 page a right-hand panel 83 wide starts at x = 717 and leaves 717 by 600.
  if (panelShown) {
    switch (panel->AlignCode) {
      case 1:
        panel->setGeometry(0, 0, size.width(), panel->height());
        top = panel->height();
        break;
      case 3:
        panel->setGeometry(0, 0, panel->width(), size.height());
        left = panel->width();
        break;
      case 4:
        panel->setGeometry(size.width() - panel->width(), 0, panel->width(), size.height());
        right -= panel->width();
        break;
      default:
        panel->setGeometry(0, size.height() - panel->height(), size.width(), panel->height());
        bottom -= panel->height();
        break;
    }
  }
  // Calls the base class directly, because TXPanel::setVisible could change PanelMode and request
  // another layout.
  panel->QFrame::setVisible(panelShown);
  if (panelShown) panel->raise();
  (void)area;

  const int nViews = entry->Views.Count();
  cells_ = ComputeCells(*entry, nViews, right - left, bottom - top);
  if (!cells_.empty()) {
    // The pair holds bytes, but the sums are ints, so a last index of 255 gives 256 and does not
    // wrap to 0.
    const int cols = cells_.back().first + 1, rows = cells_.back().second + 1;
    const int n = std::min(static_cast<int>(cells_.size()), nViews);
    for (int j = 0; j < n; ++j) {
      TOverlayImageView* v = entry->Views.GetView(j);
      // A lone view fills the whole area, whatever grid the entry has, and follows the frame's
      // toolbox setting; with several views the toolbox caption is switched on for each.
      if (nViews == 1) {
        v->SetToolboxCaption(toolboxCaption_);
        PlaceView(v, host, QRect(left, top, right - left, bottom - top));
      } else {
        v->SetToolboxCaption(true);
        // Whole-pixel division: two columns in 801 pixels are 400 wide each, and one pixel stays
        // free at the right.
        const int w = (right - left) / cols, h = (bottom - top) / rows;
        PlaceView(v, host, QRect(left + cells_[static_cast<size_t>(j)].first * w,
                                 top + cells_[static_cast<size_t>(j)].second * h, w, h));
      }
      v->SetShowOptions(false);
      v->SetShowCaption(entry->ShowCaptions);
      v->SetShowStatusBar(entry->ShowStatusbars);
      v->SetShowPath(entry->ShowPath);
    }
  }
  // Views of single-image entries that this layout does not show keep their own settings.
  if (pc_->currentWidget() != entry->TabSheet()) pc_->setCurrentWidget(entry->TabSheet());
  // Cleared only after the tab switch above, whose currentChanged signal calls Relayout; that call
  // ends at the guard.
  laying_ = false;
}

// ---- menus ----

void TImageView::pmPopup() {
  const bool anyOverview = entries_.OverviewCount() > 0;
  miNew->setEnabled(serviceMode_ && GetViewCount() > 1);
  miSetup->setEnabled(serviceMode_);
  miSingleImages->menuAction()->setEnabled(serviceMode_);
  miArrange->setEnabled(serviceMode_ && anyOverview);
  miDelete->setEnabled(serviceMode_ && anyOverview);
  // Hiding all single images is offered only beside an overview, which SetHidden keeps shown.
  miNone->setEnabled(serviceMode_ && anyOverview);
}

// The entry is found by its menu text. Qt has already toggled the check mark of the clicked item;
// SetHidden sets it again from Hidden, which is what counts.
void TImageView::SingleImageClick(QAction* item) {
  for (int i = 0; i < entries_.Count(); ++i) {
    TOverview* e = entries_.Get(i);
    if (!e->IsOverview && MenuText(e->Name()) == item->text()) {
      e->SetHidden(!e->Hidden);
      Relayout();
      Changed();
      return;
    }
  }
}

void TImageView::miShowHideClick(bool show) {
  if (entries_.OverviewCount() == 0) return;
  for (int i = 0; i < entries_.Count(); ++i)
    if (!entries_.Get(i)->IsOverview) entries_.Get(i)->SetHidden(!show);
  // Hiding may have taken the active tab away, and then the first visible entry is selected.
  // Otherwise the active one is laid out again, because the number of visible entries decides
  // whether there are tabs.
  TOverview* a = ActiveOverview();
  if (a && a->TabVisible())
    ApplyLayout(a);
  else
    SelectOverview(entries_.FirstVisible());
  Changed();
}

namespace {

// Takes the dialog's settings into the entry.
void TakeSettings(TImageView& frame, TOverview& e, const TOverviewSetupDlg& d) {
  e.SetName(S(d.Name()));
  e.Views.Clear();
  // The dialog returns captions; one that matches no view is left out.
  for (const QString& c : d.SelectedImages()) {
    const int i = frame.IndexOfView(S(c));
    if (i >= 0) e.Views.Add(frame.GetView(i));
  }
  e.Layout = static_cast<uint8_t>(std::clamp(d.Layout(), 0, 4));
  e.Rows = std::max(1, d.Rows());
  e.Cols = std::max(1, d.Cols());
  e.AutoAdd = d.AutoAdd();
  e.AutoAlign = d.AutoAlign();
  e.ShowCaptions = d.ShowCaptions();
  e.ShowStatusbars = d.ShowStatusbars();
  e.ShowPath = d.ShowPath();
  e.ServiceLayout = d.ServiceLayout();
  e.PanelMode = static_cast<uint8_t>(std::clamp(d.PanelMode(), 0, 3));
  // Set before SetPanelSize, which reads it to choose between width and height.
  e.CustomPanel()->AlignCode = AlignOf(d.PanelAlign());
  e.SetPanelSize(d.PanelSize());
}

QStringList Captions(const TViewList& l) {
  QStringList r;
  for (TOverlayImageView* v : l.Items()) r << Q(v->Caption());
  return r;
}

}  // namespace

void TImageView::miNewClick() {
  TOverviewSetupDlg d(this, CustomPanelSetup, true);
  d.SetAvailableImages(Captions(views_));
  d.UpdateControls();
  if (ExecDialog(d) != QDialog::Accepted || d.SelectedImages().isEmpty()) return;
  TOverview* e = AddOverview(S(d.Name()));
  // An entry already has this name, so everything stays as it was.
  if (!e) return;
  TakeSettings(*this, *e, d);
  // AddOverview laid the entry out while it was still empty; selecting it again brings in the
  // chosen images and settings.
  SelectOverview(e);
  Changed();
}

void TImageView::miSetupClick() {
  TOverview* e = ActiveOverview();
  if (!e) return;
  TOverviewSetupDlg d(this, CustomPanelSetup, e->IsOverview);
  d.SetName(Q(e->Name()));
  d.SetLayout(e->Layout);
  d.SetRows(e->Rows);
  d.SetCols(e->Cols);
  d.SetAutoAdd(e->AutoAdd);
  d.SetAutoAlign(e->AutoAlign);
  d.SetShowCaptions(e->ShowCaptions);
  d.SetShowStatusbars(e->ShowStatusbars);
  d.SetShowPath(e->ShowPath);
  d.SetServiceLayout(e->ServiceLayout);
  d.SetPanelMode(e->PanelMode);
  d.SetPanelAlign(e->CustomPanel()->AlignCode);
  d.SetPanelSize(e->GetPanelSize());
  d.SetAvailableImages(Captions(views_));
  d.SetSelectedImages(Captions(e->Views));
  d.UpdateControls();
  if (ExecDialog(d) != QDialog::Accepted) return;
  // The entry may have gone while the dialog was open, so its pointer is looked up in the list
  // before it is used.
  if (entries_.IndexOf(e) < 0) return;
  if (!e->IsOverview) {
    // Name, images and layout belong to the view for a single-image entry.
    const std::string name = e->Name();
    // TakeSettings overwrites name, images and layout, so they are put back from copies
    // afterwards; SetName also restores the tab and menu texts.
    const TViewList views = e->Views;
    const uint8_t layout = e->Layout;
    TakeSettings(*this, *e, d);
    e->SetName(name);
    e->Views = views;
    e->Layout = layout;
  } else {
    TakeSettings(*this, *e, d);
  }
  SelectOverview(e);
  Changed();
}

void TImageView::miArrangeClick() {
  TArrangeListDlg d(this);
  d.setWindowTitle(miArrange->text() + " " + QString("Layout").toLower());
  QStringList names;
  for (int i = 0; i < entries_.Count(); ++i)
    if (entries_.Get(i)->IsOverview) names << Q(entries_.Get(i)->Name());
  d.SetItems(names);
  if (ExecDialog(d) != QDialog::Accepted) return;
  const QStringList order = d.GetItems();
  const int n = GetViewCount();
  int k = 0;
  // Overviews start at index n in the list and at 0 among the tabs, so the k-th name goes to n + k
  // and to tab k. With 3 views and overviews A, B at 3 and 4, the order B, A first moves B to
  // index 3 and tab 0; A is then already at index 4 and tab 1.
  for (const QString& name : order) {
    const int i = entries_.IndexOf(S(name));
    if (i < 0 || !entries_.Get(i)->IsOverview) continue;
    TOverview* e = entries_.Get(i);
    const int tab = pc_->indexOf(e->TabSheet());
    if (tab >= 0 && tab != k) pc_->tabBar()->moveTab(tab, k);
    entries_.Insert(n + k, entries_.Extract(i));
    ++k;
  }
  Relayout();
  Changed();
}

void TImageView::miDeleteClick() {
  TListBoxDlg d(this, false);
  d.setWindowTitle("Delete layout");
  QStringList names;
  for (int i = 0; i < entries_.Count(); ++i)
    if (entries_.Get(i)->IsOverview) names << Q(entries_.Get(i)->Name());
  d.SetItems(names);
  if (ExecDialog(d) != QDialog::Accepted) return;
  const std::string name = S(d.GetSelected());
  TOverview* e = entries_.Find(name);
  if (!e || !e->IsOverview) return;
  // Done before the deletion, so that the successor is chosen here and not by the tab widget when
  // the page disappears.
  if (e == ActiveOverview()) {
    // Select the first visible entry other than the one going away.
    for (int i = 0; i < entries_.Count(); ++i)
      if (entries_.Get(i) != e && entries_.Get(i)->TabVisible()) {
        SelectOverview(entries_.Get(i));
        break;
      }
  }
  DeleteOverview(name);
  // DeleteOverview sent every view back to its own sheet, also those the active layout shows, so
  // that layout has to be applied again.
  ApplyLayout(ActiveOverview());
  Changed();
}

namespace {

// Gives a view's menu its own copy of the frame's menu, submenus included. Enabled states and
// check marks are those of the moment, so the copy is made anew at each opening.
void CopyMenu(const QMenu& from, QMenu& to) {
  to.clear();
  for (QAction* a : from.actions()) {
    if (a->isSeparator()) {
      to.addSeparator();
    } else if (QMenu* sub = a->menu()) {
      QMenu* copy = to.addMenu(a->text());
      copy->menuAction()->setEnabled(a->isEnabled());
      copy->menuAction()->setObjectName(a->objectName());
      CopyMenu(*sub, *copy);
    } else {
      QAction* c = to.addAction(a->text());
      c->setObjectName(a->objectName());
      c->setEnabled(a->isEnabled());
      c->setCheckable(a->isCheckable());
      c->setChecked(a->isChecked());
      c->setData(a->data());
      // A click on the copy triggers the original, whose handlers do the work. With `a` as context
      // the connection ends when the original is deleted.
      QObject::connect(c, &QAction::triggered, a, [a] { a->trigger(); });
    }
  }
}

}  // namespace

void TImageView::ViewMenuAboutToShow(TOverview* entry) {
  // The connection made in AddView carries a bare pointer, so the entry must be found in the list
  // before it is used.
  if (entries_.IndexOf(entry) < 0 || !entry->layoutItem_) return;
  // Comes before the copying, because CopyMenu takes over the enabled states set here.
  pmPopup();
  CopyMenu(*pm_, *entry->layoutItem_);
}

// ---- configuration ----

void TImageView::WriteEntry(IXInifile& ini, const std::string& s, const TOverview& e) {
  ini.WriteBool(s, "Visible", !e.Hidden);
  ini.WriteBool(s, "AutoAdd", e.AutoAdd);
  ini.WriteInteger(s, "Options", e.GetOptions());
  ini.WriteInteger(s, "Layout", e.Layout);
  ini.WriteInteger(s, "Rows", e.Rows);
  ini.WriteInteger(s, "Cols", e.Cols);
  ini.WriteBool(s, "AutoAlign", e.AutoAlign);
  const std::string p = JoinDotted({s, "CustomPanel"});
  ini.WriteInteger(p, "Mode", e.PanelMode);
  ini.WriteInteger(p, "Align", e.CustomPanel()->AlignCode);
  ini.WriteInteger(p, "Size", e.GetPanelSize());
}

void TImageView::WriteConfig(IXInifile& ini, const std::string& section) {
  // From format 2 on, the view sections are named by caption; ReadConfig takes a lower number to
  // mean names by index.
  ini.WriteInteger(section, "CfgVer", 2);
  const std::string viewsSec = JoinDotted({section, "Views"});
  std::vector<std::string> captions;
  for (int i = 0; i < GetViewCount(); ++i) {
    captions.push_back(GetView(i)->Caption());
    // Entry i belongs to view i, as the single-image entries lead the list. Its images are not
    // stored; only overviews get a Views key below.
    WriteEntry(ini, JoinDotted({viewsSec, captions.back()}), *entries_.Get(i));
  }
  DeleteUnlistedSections(ini, viewsSec, captions);
  const std::string ovSec = JoinDotted({section, "Overview"});
  std::vector<std::string> names;
  for (int i = 0; i < entries_.Count(); ++i) {
    const TOverview* e = entries_.Get(i);
    if (!e->IsOverview) continue;
    names.push_back(e->Name());
    const std::string s = JoinDotted({ovSec, e->Name()});
    WriteEntry(ini, s, *e);
    std::vector<std::string> vc;
    for (TOverlayImageView* v : e->Views.Items()) vc.push_back(v->Caption());
    // The images are stored as captions in cell order, and ReadConfig finds the views again by
    // these captions.
    ini.WriteString(s, "Views", ToCommaText(vc));
  }
  DeleteUnlistedSections(ini, ovSec, names);
  WriteSectionIndex(ini, JoinDotted({section, "[:XIndex]"}), names);
  for (TOverlayImageView* v : views_.Items())
    if (TSceneView* scene = SceneViewOf(*v->OverlayImage()))
      ini.WriteString(JoinDotted({viewsSec, v->Caption(), "CustomView"}), "Config", scene->GetConfig());
  if (TOverview* a = ActiveOverview()) ini.WriteString(section, "Active", a->Name());
}

namespace {

// A stored entry whose values lie outside their ranges is damaged.
bool EntryDamaged(IXInifile& ini, const std::string& s) {
  const std::string p = JoinDotted({s, "CustomPanel"});
  auto out = [&](const std::string& sec, const char* key, int lo, int hi) {
    // A missing key is no damage, so an absent section passes and ReadEntry then keeps the present
    // values.
    if (!ini.ValueExists(sec, key)) return false;
    const int v = ini.ReadInteger(sec, key, lo);
    return v < lo || v > hi;
  };
  // Rows and Cols of 0 or less pass, and ReadEntry raises them to 1, while 256 counts as damage:
  // cell positions are stored as bytes.
  return out(s, "Layout", 0, 4) || out(s, "Options", 0, 15) || out(p, "Mode", 0, 3) ||
         out(p, "Align", 1, 4) || out(p, "Size", 0, 100000) || out(s, "Rows", -1000000, 255) ||
         out(s, "Cols", -1000000, 255);
}

}  // namespace

void TImageView::ReadEntry(IXInifile& ini, const std::string& s, TOverview& e) {
  try {
    // Each read takes the present value as its default, so missing keys change nothing. A stored
    // Visible of false has no effect on an overview, as SetHidden does not accept it there.
    e.SetHidden(!ini.ReadBool(s, "Visible", !e.Hidden));
    e.AutoAdd = ini.ReadBool(s, "AutoAdd", e.AutoAdd);
    e.SetOptions(ini.ReadInteger(s, "Options", e.GetOptions()));
    e.Layout = static_cast<uint8_t>(std::clamp(ini.ReadInteger(s, "Layout", e.Layout), 0, 4));
    e.Rows = ini.ReadInteger(s, "Rows", e.Rows);
    if (e.Rows <= 0) e.Rows = 1;
    e.Cols = ini.ReadInteger(s, "Cols", e.Cols);
    if (e.Cols <= 0) e.Cols = 1;
    e.AutoAlign = ini.ReadBool(s, "AutoAlign", e.AutoAlign);
    const std::string p = JoinDotted({s, "CustomPanel"});
    e.SetPanelMode(std::clamp(ini.ReadInteger(p, "Mode", e.PanelMode), 0, 3));
    // The side comes before the size, which is a height or a width depending on it.
    e.CustomPanel()->AlignCode = AlignOf(ini.ReadInteger(p, "Align", e.CustomPanel()->AlignCode));
    e.SetPanelSize(ini.ReadInteger(p, "Size", e.GetPanelSize()));
  } catch (const std::exception&) {
    // What was read stays; the rest keeps its values.
  }
}

void TImageView::ReadConfig(IXInifile& ini, const std::string& section) {
  // Holds the layouts back while the overviews are deleted and the entries are only partly loaded;
  // EndUpdate then makes one.
  BeginUpdate();
  DeleteAllOverviews();
  std::vector<std::string> damaged;
  int version = ini.ReadInteger(section, "CfgVer", 0);
  // A missing number reads as 0 and is accepted as an old format. For an unknown one no entry is
  // read: the overviews are gone already, the single images keep their settings, and with two or
  // more views the code below builds "All".
  const bool unknown = version > 2 || version < 0;
  if (unknown) damaged.push_back(section);
  const std::string viewsSec = JoinDotted({section, "Views"});
  std::vector<std::string> L;
  if (!unknown) ini.ReadSections(viewsSec, L);
  const std::string ovSec = JoinDotted({section, "Overview"});

  if (!unknown) {
    for (int i = 0; i < GetViewCount(); ++i) {
      // Below format 2 the second view's section is named "1"; from format 2 on it has the view's
      // caption.
      const std::string s = JoinDotted({viewsSec, version >= 2 ? GetView(i)->Caption() : std::to_string(i)});
      if (EntryDamaged(ini, s)) {
        damaged.push_back(entries_.Get(i)->Name());
        continue;
      }
      ReadEntry(ini, s, *entries_.Get(i));
    }
    std::vector<std::string> names;
    ini.ReadSections(ovSec, names);
    ReadIndexedSections(ini, ovSec, JoinDotted({section, "[:XIndex]"}), names);
    for (const std::string& name : names) {
      const std::string s = JoinDotted({ovSec, name});
      TOverview* e = AddOverview(name);
      // AddOverview refuses a name already in the list, such as the caption of a view; that
      // section is passed over.
      if (!e) continue;
      // A damaged overview keeps its name and views but takes the default layout.
      if (EntryDamaged(ini, s))
        damaged.push_back(name);
      else
        ReadEntry(ini, s, *e);
      for (const std::string& c : FromCommaText(ini.ReadString(s, "Views", ""))) {
        const int i = views_.IndexOf(c);
        if (i >= 0) e->Views.Add(views_.GetView(i));
      }
    }
  }

  // Differing counts mean that views were added or removed since the layout was stored. With 2
  // stored and 3 present, the view missing from L joins each AutoAdd overview that lacks it.
  // Without any overview one named "All" gets every view, unless an entry already has that name.
  if (static_cast<int>(L.size()) != GetViewCount() && GetViewCount() >= 2) {
    if (entries_.OverviewCount() > 0) {
      for (int i = 0; i < GetViewCount(); ++i) {
        TOverlayImageView* v = GetView(i);
        if (std::find(L.begin(), L.end(), v->Caption()) != L.end()) continue;
        for (int k = 0; k < entries_.Count(); ++k) {
          TOverview* e = entries_.Get(k);
          if (e->IsOverview && e->AutoAdd && e->Views.IndexOf(v) < 0) e->Views.Add(v);
        }
      }
    } else if (TOverview* all = AddOverview("All")) {
      all->AutoAdd = true;
      for (TOverlayImageView* v : views_.Items()) all->Views.Add(v);
    }
  }

  if (!unknown)
    for (TOverlayImageView* v : views_.Items())
      if (TSceneView* scene = SceneViewOf(*v->OverlayImage())) {
        const std::string cfg = ini.ReadString(JoinDotted({viewsSec, v->Caption(), "CustomView"}), "Config",
                                               scene->GetConfig());
        try {
          // A view whose configuration makes the scene throw is noted, and loading goes on with
          // the next one.
          scene->SetConfig(cfg);
        } catch (const std::exception&) {
          damaged.push_back(v->Caption());
        }
      }
  EndUpdate();
  // ReadEntry updates a tab before it has read ServiceLayout, so setting the same mode once more
  // brings the tabs into line with the flags.
  SetServiceMode(serviceMode_);
  // A stored name that no longer exists gives null, which selects the first tab.
  SelectOverview(unknown ? nullptr : entries_.Find(ini.ReadString(section, "Active", "All")));
  if (unknown) SelectOverview(entries_.Find("All"));
  // Reported once, at the end, when the layout is already in place; the message names all damaged
  // parts together.
  if (!damaged.empty()) {
    QString list;
    for (const std::string& d : damaged) list += (list.isEmpty() ? "" : ", ") + Q(d);
    ShowError(QString("The stored image layout \"%1\" cannot be read; the default layout is used.").arg(list),
              this);
  }
}

}  // namespace zyl
