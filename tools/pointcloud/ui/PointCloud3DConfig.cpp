/*
 * Supplies the parts that point-cloud tool frames are built from: region, decimation and contrast
 * groups, a template page, combos and text edits. The builders name their widgets from a fixed
 * stem plus a suffix and bind them to the tool through accessor functions, which take the tool
 * anew on each load or apply. Enabling works by those names, so a name is part of the contract
 * between a builder and its frame. Groups added after a region group on the same page are lined up
 * with its columns, and roiFollowers_ remembers them so that later additions realign them all.
 */
#include "tools/pointcloud/ui/PointCloud3DConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "tools/geometry3d/ui/Reference3DConfigs.h"
#include "views/ui/SceneView.h"

namespace zyl {

using namespace frameui;

namespace {
// Lets one frame hold a builder's controls twice: "eDecimation" with the suffix "2" becomes
// "eDecimation2". Where c_str() is taken from the result, the temporary lives until the end of
// that call.
std::string Named(const char* base, const std::string& suffix) { return base + suffix; }

// A region page's fields stand under the region group's: once a page is laid out, its first
// column takes up what the page control's frame and margins shift it by.
class TRoiPageAligner : public QObject {
 public:
  // The page is the parent and deletes the aligner with itself, so nobody needs to keep the
  // pointer.
  TRoiPageAligner(QGroupBox* group, QWidget* page) : QObject(page), group_(group), page_(page) {
    group->installEventFilter(this);
    page->installEventFilter(this);
  }
  // Only watches and returns false, so the events still reach the widgets. One layout change sends
  // several events; pending_ folds them into a single Align, and the zero timer delays it until
  // the current events are done, when positions are settled.
  bool eventFilter(QObject*, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (!pending_ && (t == QEvent::Show || t == QEvent::Resize || t == QEvent::Move || t == QEvent::LayoutRequest)) {
      pending_ = true;
      QTimer::singleShot(0, this, [this] { Align(); });
    }
    return false;
  }

 private:
  void Align() {
    // Cleared first, so that the layout change made below can schedule another pass. The passes
    // end once the offset is 0.
    pending_ = false;
    auto* gg = qobject_cast<QGridLayout*>(group_->layout());
    auto* pg = qobject_cast<QGridLayout*>(page_->layout());
    // A hidden page has no settled positions to measure; its Show event brings another pass.
    if (!gg || !pg || !page_->isVisible()) return;
    QLayoutItem* a = gg->itemAtPosition(0, 1);
    QLayoutItem* b = pg->itemAtPosition(0, 1);
    if (!a || !b || !a->widget() || !b->widget()) return;
    // Compares the first field of the group and of the page, both in the group's coordinates. With
    // the group's field at x = 120 and the page's at 110, delta is 10 and a first column 80 wide
    // gets a minimum of 90. A negative delta lowers the minimum, down to 0 at the least.
    const int delta = a->widget()->mapTo(group_, QPoint(0, 0)).x() - b->widget()->mapTo(group_, QPoint(0, 0)).x();
    if (delta == 0) return;
    pg->setColumnMinimumWidth(0, std::max(0, pg->cellRect(0, 0).width() + delta));
  }
  QGroupBox* group_;
  QWidget* page_;
  bool pending_ = false;
};

// The widest field of the grids' field columns.
int FieldWidth(const std::vector<QGridLayout*>& grids) {
  // Measures size hints, so it works before anything is shown. Null grids are skipped, and grids
  // without line edits give 0.
  int w = 0;
  for (QGridLayout* g : grids)
    for (int i = 0; g && i < g->count(); ++i)
      if (auto* e = qobject_cast<QLineEdit*>(g->itemAt(i)->widget())) w = std::max(w, e->sizeHint().width());
  return w;
}

// Gives the field columns one width and all spare room to the column after the last. With 6
// columns the fields stand in 1 and 4 and column 6 stretches; with 3 or fewer only column 1 is
// set.
void FieldColumns(QGridLayout* g, int width, int columns) {
  for (int c = 0; c < columns; ++c) g->setColumnStretch(c, 0);
  g->setColumnMinimumWidth(1, width);
  if (columns > 3) g->setColumnMinimumWidth(4, width);
  g->setColumnStretch(columns, 1);
}
}  // namespace

void TPointCloud3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometry3DConfig::ToolToControls(tool);
  // Runs after the values are loaded, since enabling depends on them. The call is virtual, so a
  // frame's own rules apply here as well.
  UpdateEnabling();
}

// Switches controls together with their browse button and label. Unknown names are passed over, so
// a list may name controls that a given frame does not have.
void TPointCloud3DConfig::EnableNamed(const std::vector<std::string>& names, bool on) {
  for (const std::string& n : names) {
    QWidget* w = findChild<QWidget*>(QString::fromStdString(n));
    if (!w) continue;
    w->setEnabled(on);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (QPushButton* b = BrowseOf(e)) b->setEnabled(on);
    }
    // A row's label is named after its control ("eSize" → "lSize", "cbMethod" → "lbMethod").
    if (n.size() > 1)
      if (QWidget* l = findChild<QLabel*>(QString::fromStdString("l" + n.substr(1)))) l->setEnabled(on);
  }
}

void TPointCloud3DConfig::EnableNamed(std::initializer_list<const char*> names, bool on) {
  EnableNamed(std::vector<std::string>(names.begin(), names.end()), on);
}

// A missing button counts as unchecked.
bool TPointCloud3DConfig::IsChecked(const char* name) const {
  auto* b = findChild<QAbstractButton*>(name);
  return b && b->isChecked();
}

// Connects the check boxes and radio buttons that exist now, so a frame calls it once, after
// building its controls: later ones would be missed, and a second call would connect the first
// ones twice.
void TPointCloud3DConfig::EnableOnToggles() {
  for (QAbstractButton* b : findChildren<QAbstractButton*>())
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
      connect(b, &QAbstractButton::toggled, this, [this] { UpdateEnabling(); });
}

// Builds a region editor: position and angle in the group, and one tab for each shape below. The
// roi function is copied into the bindings and finds the settings in the tool passed to them, so
// one builder serves several regions of a tool.
QTabWidget* TPointCloud3DConfig::AddRoiGroup(TRoiAccess roi, int pages, QWidget* page, const std::string& suffix,
                                             const QString& caption, const char* group) {
  QGroupBox* g = AddGroup(group, caption, page);
  const char* const axes[3] = {"X", "Y", "Z"};
  TDynFloat* TDynXYZf::*parts[3] = {&TDynXYZf::X, &TDynXYZf::Y, &TDynXYZf::Z};
  auto edit = [&](QWidget* on, const QString& label, const std::string& name, std::function<TDynFloat*(TRoi3DSettings&)> part,
                  int row, int column) {
    // The name "CenterX" with the suffix "2" gives "eCenterX2" and its button "bBrowseCenterX2".
    AddFloat(on, label, ("e" + name + suffix).c_str(), ("bBrowse" + name + suffix).c_str(), 3,
             [roi, part](TCustomCheckerTool& t) { return part(roi(t)); }, row, column);
  };
  for (int k = 0; k < 3; ++k) {
    auto p = parts[k];
    edit(g, QString("Position ") + axes[k], std::string("Center") + axes[k], [p](TRoi3DSettings& r) { return r.Center->*p; },
         k, 0);
    edit(g, QString("Angle ") + axes[k], std::string("Angle") + axes[k], [p](TRoi3DSettings& r) { return r.Angle->*p; }, k,
         3);
  }
  auto* tabs = new QTabWidget(g);
  tabs->setObjectName(QString::fromStdString(Named("pcROI", suffix)));
  GridOf(g)->addWidget(tabs, 3, 0, 1, 7);  // to the stretching column: its width leaves the fields' alone
  auto tab = [&](const char* name, const QString& text) {
    auto* w = new QWidget(tabs);
    w->setObjectName(QString::fromStdString(Named(name, suffix)));
    tabs->addTab(w, text);
    return w;
  };
  // The tab order is the stored region type: 0 box, 1 cylinder, 2 sphere. Moving a tab would
  // change the meaning of saved values.
  QWidget* box = tab("tsBox", "Box");
  for (int k = 0; k < 3; ++k) {
    auto p = parts[k];
    edit(box, QString("Size ") + axes[k], std::string("Size") + axes[k], [p](TRoi3DSettings& r) { return r.Size->*p; }, k, 0);
  }
  QWidget* cyl = tab("tsCylinder", "Cylinder");
  edit(cyl, "Length", "Length", [](TRoi3DSettings& r) { return r.Length; }, 0, 0);
  // The radii share one XYZ variable, inner in X and outer in Y; the sector below keeps its start
  // and end the same way.
  edit(cyl, "Inner radius", "InnerRadius", [](TRoi3DSettings& r) { return r.Radii->X; }, 1, 0);
  edit(cyl, "Outer radius", "OuterRadius", [](TRoi3DSettings& r) { return r.Radii->Y; }, 2, 0);
  GridOf(cyl)->addWidget(Label(cyl, QString::fromStdString(Named("lSector", suffix)), "Cylinder sector"), 0, 3, 1, 3);
  edit(cyl, "Start", "SectorStart", [](TRoi3DSettings& r) { return r.Sector->X; }, 1, 3);
  edit(cyl, "End", "SectorEnd", [](TRoi3DSettings& r) { return r.Sector->Y; }, 2, 3);
  // The sphere comes last, so leaving it out does not shift the indices of the other shapes.
  if (pages > 2) {
    QWidget* sphere = tab("tsSphere", "Sphere");
    edit(sphere, "Radius", "Radius", [](TRoi3DSettings& r) { return r.Radius; }, 0, 0);
    GridOf(sphere)->setRowStretch(3, 1);
  }
  // The stretching row below the fields keeps them at the top when the tab is taller than its
  // content.
  GridOf(cyl)->setRowStretch(3, 1);
  GridOf(box)->setRowStretch(3, 1);
  // One table: the pages' fields and browse buttons under the group's position and angle
  // columns, each field as wide as the widest.
  {
    // Measured after all pages are filled, because the widest field of any page sets the width for
    // the group and every page.
    std::vector<QGridLayout*> grids{GridOf(g)};
    for (int i = 0; i < tabs->count(); ++i) grids.push_back(GridOf(tabs->widget(i)));
    const int width = FieldWidth(grids);
    FieldColumns(GridOf(g), width, 6);
    for (int i = 0; i < tabs->count(); ++i) {
      QWidget* p = tabs->widget(i);
      FieldColumns(GridOf(p), width, 6);
      new TRoiPageAligner(g, p);
    }
    int angles = 0;  // the second caption column, as wide in the group as on the pages
    for (QGridLayout* grid : grids)
      for (int r = 0; r < grid->rowCount(); ++r)
        if (QLayoutItem* it = grid->itemAtPosition(r, 3); it && it->widget() && qobject_cast<QLabel*>(it->widget())) {
          // The sector heading also starts in column 3 but spans three columns. The span check
          // leaves it out, otherwise its full width would be forced on the angle captions.
          int row, column, rowSpan, columnSpan;
          grid->getItemPosition(grid->indexOf(it->widget()), &row, &column, &rowSpan, &columnSpan);
          if (columnSpan == 1) angles = std::max(angles, it->widget()->sizeHint().width());
        }
    for (QGridLayout* grid : grids) grid->setColumnMinimumWidth(3, angles);
  }
  // The shape decides which controls matter, so the frame's enabling rules run again on a change
  // of tab.
  connect(tabs, &QTabWidget::currentChanged, this, [this, tabs] {
    MarkActiveTab(tabs);
    UpdateEnabling();
  });
  Bind(
      [tabs, roi](TCustomCheckerTool& t) {
        // A stored type beyond the tabs shown falls back to the nearest: with two tabs, type 2
        // selects index 1.
        tabs->setCurrentIndex(std::clamp(roi(t).ROIType->Constant, 0, tabs->count() - 1));
        // Called here as well because currentChanged is not sent when the loaded index is already
        // the current one.
        MarkActiveTab(tabs);
      },
      [tabs, roi](TCustomCheckerTool& t) { roi(t).ROIType->Constant = tabs->currentIndex(); });
  return tabs;
}

// Gives the region group and the groups that follow it common caption and field widths. Earlier
// followers are measured again with the new ones, as one wide field changes the width for all.
void TPointCloud3DConfig::AlignWithRoiGroup(QTabWidget* roiPages, const std::vector<QWidget*>& groups) {
  // AddRoiGroup makes the page control a direct child of its group box; anything else is ignored.
  auto* roi = roiPages ? qobject_cast<QGroupBox*>(roiPages->parentWidget()) : nullptr;
  if (!roi) return;
  std::vector<QWidget*>& followers = roiFollowers_[roiPages];
  for (QWidget* g : groups)
    if (g && std::find(followers.begin(), followers.end(), g) == followers.end()) followers.push_back(g);
  // The two lists run in parallel with the region at index 0; followers without a grid are in
  // neither.
  std::vector<QGridLayout*> grids{GridOf(roi)};
  std::vector<QWidget*> all{roi};
  for (QWidget* g : followers)
    if (GridOf(g)) grids.push_back(GridOf(g)), all.push_back(g);
  // The region's own edits are not the whole story: AddRoiGroup left the widest page field as the
  // minimum of column 1. With group edits of 80, a page field of 95 and a follower of 90, the
  // result is 95.
  const int width = std::max(FieldWidth(grids), GridOf(roi)->columnMinimumWidth(1));
  AlignAcross(std::vector<QGridLayout*>(grids.begin() + 1, grids.end()));
  for (size_t k = 1; k < grids.size(); ++k) grids[k]->setColumnMinimumWidth(1, width);
  FieldColumns(GridOf(roi), width, 6);
  int captions = 0;  // the caption column keeps the frames' least width
  for (QGridLayout* g : grids) captions = std::max(captions, g->columnMinimumWidth(0));
  AlignFirstColumns(all);
  // AlignFirstColumns may set the caption column anew, so the width noted before it is put back as
  // the lower limit.
  for (QGridLayout* g : grids) g->setColumnMinimumWidth(0, std::max(captions, g->columnMinimumWidth(0)));
}

// Does nothing if no region group stands on the page yet, so a frame adds its region before the
// groups that should line up with it.
void TPointCloud3DConfig::FollowRoiGroup(QGroupBox* group) {
  QWidget* page = group ? group->parentWidget() : nullptr;
  if (!page) return;
  // The search goes through all nested pages, so the grandparent test keeps only a region whose
  // group stands directly on this page. The first match is used.
  for (QTabWidget* tabs : page->findChildren<QTabWidget*>())
    if (tabs->objectName().startsWith("pcROI") && tabs->parentWidget() && tabs->parentWidget()->parentWidget() == page) {
      AlignWithRoiGroup(tabs, {group});
      return;
    }
}

QGroupBox* TPointCloud3DConfig::AddDecimationGroup(TRoiAccess roi, QWidget* page, const std::string& suffix) {
  // Qt shows "&&" in a caption as a single ampersand; one alone would mark a shortcut letter.
  QGroupBox* g = AddGroup(Named("gbDecimation", suffix).c_str(), "Point cloud decimation (x && y)", page);
  g->setObjectName(QString::fromStdString(Named("gbDecimation", suffix)));
  AddInt(g, "Factor", Named("eDecimation", suffix).c_str(), Named("bBrowseDecimation", suffix).c_str(),
         [roi](TCustomCheckerTool& t) { return roi(t).Decimation; });
  FollowRoiGroup(g);
  return g;
}

QGroupBox* TPointCloud3DConfig::AddContrastGroup(TRoiAccess roi, QWidget* page, const QString& caption,
                                                 const QString& check, const std::string& suffix) {
  QGroupBox* g = AddGroup(Named("gbFilter", suffix).c_str(), caption, page);
  g->setObjectName(QString::fromStdString(Named("gbFilter", suffix)));
  QCheckBox* box = AddBool(g, Named("cbActiveContrast", suffix).c_str(), check,
                           [roi](TCustomCheckerTool& t) { return roi(t).ActiveContrast; }, 0);
  box->setObjectName(QString::fromStdString(Named("cbActiveContrast", suffix)));
  const std::string min = Named("ContrastMin", suffix), max = Named("ContrastMax", suffix);
  AddFloat(g, "Min", ("e" + min).c_str(), ("bBrowse" + min).c_str(), 3,
           [roi](TCustomCheckerTool& t) { return roi(t).MinContrast; }, 1);
  AddFloat(g, "Max", ("e" + max).c_str(), ("bBrowse" + max).c_str(), 3,
           [roi](TCustomCheckerTool& t) { return roi(t).MaxContrast; }, 2);
  // Captures the names by value, because both the connection and the binding outlive this call.
  auto enable = [this, min, max](bool on) { EnableNamed({"e" + min, "e" + max}, on); };
  connect(box, &QCheckBox::toggled, this, enable);
  // Loading a tool may leave the box as it was, and then toggled is not sent; this binding sets
  // the edits' state on every load. The second function is empty because there is nothing to write
  // back.
  Bind([enable, box](TCustomCheckerTool&) { enable(box->isChecked()); }, {});
  FollowRoiGroup(g);
  return g;
}

QComboBox* TPointCloud3DConfig::AddImageCombo(QWidget* group, const QString& label, const char* name,
                                              std::function<TDynString*(TCustomCheckerTool&)> var, int row) {
  QGridLayout* grid = GridOf(group);
  // A negative row means the next free one. An empty QGridLayout still reports one row, hence the
  // separate test that gives 0 for the first entry.
  if (row < 0) row = grid->count() == 0 ? 0 : grid->rowCount();
  auto* c = new QComboBox(group);
  c->setObjectName(name);
  c->setMinimumWidth(160);
  AddLabel(group, label, row, 0, c);
  grid->addWidget(c, row, 1, 1, 2);
  // The list of images is filled anew on each load, as it depends on the tool, and the stored name
  // is passed along to be selected.
  Bind([c, var](TCustomCheckerTool& t) { FillImageNameCombo(t, var(t)->Constant, c); },
       [c, var](TCustomCheckerTool& t) { var(t)->Constant = GetComboImageName(c); });
  return c;
}

QLineEdit* TPointCloud3DConfig::AddTextEdit(QWidget* group, const QString& label, const char* edit,
                                            std::function<TDynString*(TCustomCheckerTool&)> var, int row) {
  QGridLayout* grid = GridOf(group);
  if (row < 0) row = grid->count() == 0 ? 0 : grid->rowCount();
  QLineEdit* e = Edit(group, edit);
  e->setMinimumWidth(160);
  AddLabel(group, label, row, 0, e);
  grid->addWidget(e, row, 1);
  // The text goes both ways unchanged, with no check of its content.
  Bind([e, var](TCustomCheckerTool& t) { e->setText(QString::fromStdString(var(t)->Constant)); },
       [e, var](TCustomCheckerTool& t) { var(t)->Constant = e->text().toStdString(); });
  return e;
}

// Builds the page and returns its parts; the frame that calls it connects the buttons and fills
// the import page.
TPointCloud3DConfig::TTemplatePage TPointCloud3DConfig::AddTemplatePage(
    const std::vector<std::pair<const char*, QString>>& buttons) {
  TTemplatePage t{};
  t.Page = AddPage("tsTemplate", "Template");
  QTabWidget* tabs = PageControl();
  // AddPage has already placed the tab, so it is taken out and put back right after the setup
  // page: with setup at index 0 it lands at 1. removeTab does not delete the widget.
  tabs->removeTab(tabs->indexOf(t.Page));
  tabs->insertTab(tabs->indexOf(tsSetup) + 1, t.Page, "Template");
  auto* column = new QVBoxLayout(t.Page);
  auto* row = new QHBoxLayout;
  for (const auto& [name, caption] : buttons) {
    // The order of the buttons is kept, and callers pick them by index.
    t.Buttons.push_back(Button(t.Page, name, caption));
    row->addWidget(t.Buttons.back());
  }
  row->addStretch(1);
  column->addLayout(row);
  t.Pages = new QTabWidget(t.Page);
  t.Pages->setObjectName("pcTemplate");
  column->addWidget(t.Pages, 1);
  auto* view = new QWidget(t.Pages);
  view->setObjectName("tsTemplateView");
  t.Pages->addTab(view, "Template");
  t.ViewColumn = new QVBoxLayout(view);
  t.View = new TSceneView(view);
  t.View->setObjectName("svTemplate");
  t.View->setMinimumSize(320, 240);
  // The view takes the spare height, so rows a frame adds to ViewColumn stay at their own height
  // below it.
  t.ViewColumn->addWidget(t.View, 1);
  t.ImportPage = new QWidget(t.Pages);
  t.ImportPage->setObjectName("tsImportROI");
  t.Pages->addTab(t.ImportPage, "Import ROI");
  (new QVBoxLayout(t.ImportPage))->addStretch(1);
  return t;
}

// Offers a fixed list whose position is the value stored in the tool, so the items must stay in
// the order of the values they stand for.
QComboBox* TPointCloud3DConfig::AddIndexCombo(QWidget* group, const QString& label, const char* name,
                                              const QStringList& items, std::function<TDynInt*(TCustomCheckerTool&)> var,
                                              int row) {
  QGridLayout* grid = GridOf(group);
  if (row < 0) row = grid->count() == 0 ? 0 : grid->rowCount();
  auto* c = new QComboBox(group);
  c->setObjectName(name);
  c->addItems(items);
  AddLabel(group, label, row, 0, c);
  grid->addWidget(c, row, 1, 1, 2);
  Bind([c, var](TCustomCheckerTool& t) { DynIntToComboBox(c, *var(t)); },
       [c, var](TCustomCheckerTool& t) { ComboBoxToDynInt(c, *var(t)); });
  // Connected after the items are added: filling an empty combo already changes its index, and
  // would run UpdateEnabling while the frame is still being built.
  connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabling(); });
  return c;
}

}  // namespace zyl
