/*
 * Turns a table of bindings into the pages, groups and controls of a polygon tool's frame and
 * carries values both ways between them and the tool. ToolToControls installs the tool's callbacks
 * and fills the controls, while ControlsToTool checks the numbers and then writes everything back.
 * Controls find each other by name: label, suffix and "..." button names are derived from the
 * edit's name, so a rename must keep the pattern. The clipboard is a second input, feeding the
 * preview of a new polygon or the automatic fit, depending on the page in front.
 */
#include "tools/polygon/ui/PolygonFrameBase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "checker/ui/SampleChartProvider.h"
#include "foundation/RegionShapes.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "platform/kravik/KravikPolygons.h"
#include "tools/polygon/PolygonToolBase.h"
#include "views/Overlay.h"

namespace zyl {

namespace polygonui {
// BuildBindings splits these texts at '|' into the entries of a combo box, so the order here is
// the order in the box and an entry must not contain '|' itself.
const char* const kPolarityItems = "All transitions|Light to dark|Dark to light";
const char* const kEdgeModeItems = "Peak|Threshold";
const char* const kEdgeSelectItems = "First|Largest|Last|Nearest|First then nearest|Largest then nearest";
// The same first three entries, in the same order, as kEdgeSelectItems, so an index means the same
// edge in either list.
const char* const kThreeEdgeSelectItems = "First|Largest|Last";
const char* const kMatchTypeItems =
    "Translation, rotation|Translation, scale|Translation, rotation, scale, skew|Translation, rotation, "
    "perspective|Translation, rotation, scale";
}  // namespace polygonui

namespace {

constexpr double kRadToDeg = 57.295779513082320877;

// Drops the blanks and puts "ts" in front: "Add polygon" becomes "tsAddpolygon". Callers cut the
// two letters off again with substr(2) to build "pc" names for tab widgets and "gb" names for
// group boxes, so the prefix must stay two letters long.
std::string PageObjectName(const std::string& caption) {
  std::string n = "ts";
  for (char c : caption)
    if (c != ' ') n += c;
  return n;
}

// The engine's view of the frame's chart.
class TChartAdapter : public IPolygonSampleChart {
 public:
  // Does not own the chart. The frame holds it in sample_, which has to live as long as this
  // adapter is in use.
  explicit TChartAdapter(ISampleChart* chart) : chart_(chart) {}
  void ClearSeries() override { chart_->ClearSeries(); }
  void SetCaption(const std::string& caption) override { chart_->Dialog()->setWindowTitle(ToQ(caption)); }
  void SetMode(int mode) override { chart_->SetMode(mode); }
  void AddProfile(const std::vector<float>& values, const std::string& title, double scale) override {
    chart_->AddProfile(values, ToQ(title), scale);
  }
  void SetThreshold(int mode, double level) override { chart_->SetThreshold(mode, level); }
  void SetThresholds(int mode, double level, double maximum) override { chart_->SetThresholds(mode, level, maximum); }

 private:
  ISampleChart* chart_;
};

}  // namespace

// The order matters: BuildBindings looks its pages up in pages_, BuildPolygonsPage searches for
// edits that the bindings created, and the switches can be connected only when they exist. The
// page names "Polygons" and "Visualisation" bring extra content with them; other pages hold just
// what the bindings or a derived frame put there.
TPolygonFrameBase::TPolygonFrameBase(QWidget* parent, const char* objectName, const std::vector<std::string>& pages,
                                     std::vector<TPolygonBinding> bindings, TPolygonFrameOptions options)
    : TCustomCheckerToolConfig(parent), bindings_(std::move(bindings)), options_(options) {
  setObjectName(objectName);
  for (const std::string& p : pages) {
    QWidget* page = AddPage(ToQ(PageObjectName(p)), ToQ(p));
    pages_[p] = page;
  }
  BuildBindings();
  if (pages_.count("Polygons")) BuildPolygonsPage();
  if (QWidget* visual = pages_.count("Visualisation") ? pages_["Visualisation"] : nullptr) {
    auto* vl = new QVBoxLayout(visual);
    OverlayColorSelector = new TOverlayColorSelector(visual);
    OverlayColorSelector->setObjectName("OverlayColorSelector");
    vl->addWidget(OverlayColorSelector);
  }
  // the trace-line samples chart
  sample_ = NewSampleChart(this, "Trace line samples");
  // Without a chart both pointers stay null: the tool then gets a null SampleChart, SampleDlg
  // returns null and ShowTraceClick does nothing.
  if (sample_) {
    sample_->Dialog()->setObjectName("SampleDlg");
    chart_ = std::make_unique<TChartAdapter>(sample_.get());
  }
  // Found by caption alone, through the second entry GroupLayout makes for a group. A frame
  // without this group gets no button.
  if (QGridLayout* g = groups_.count("Trace line samples dialog") ? groups_["Trace line samples dialog"] : nullptr) {
    bShowTrace = new QPushButton("Show trace line popup", g->parentWidget());
    bShowTrace->setObjectName("bShowTrace");
    g->addWidget(bShowTrace, g->rowCount(), 0, 1, 3);
    connect(bShowTrace, &QPushButton::clicked, this, [this] { ShowTraceClick(); });
  }
  // every switch runs the enabling
  for (auto& [name, w] : controls_) {
    // controls_ holds labels and edits as well, which the casts pass over. toggled also fires when
    // code sets the state, which is why EnableAll has to return early while a tool is being
    // loaded.
    if (auto* c = qobject_cast<QCheckBox*>(w)) connect(c, &QCheckBox::toggled, this, [this] { EnableAll(); });
    if (auto* r = qobject_cast<QRadioButton*>(w)) connect(r, &QRadioButton::toggled, this, [this] { EnableAll(); });
  }
  if (QClipboard* clip = QGuiApplication::clipboard())
    connect(clip, &QClipboard::dataChanged, this, [this] { ClipboardChanged(); });
  // Points copied while another page was in front brought no preview or fit at that time. Reading
  // the clipboard on a page change picks them up.
  if (options_.PageChangeReadsClipboard) {
    connect(PageControl(), &QTabWidget::currentChanged, this, [this] { ClipboardChanged(); });
    if (pcPolygons) connect(pcPolygons, &QTabWidget::currentChanged, this, [this] { ClipboardChanged(); });
  }
}

// The callbacks in the tool's FrameLink capture this frame and SampleChart points to its adapter,
// so a tool that lives on would otherwise call into a destroyed frame.
TPolygonFrameBase::~TPolygonFrameBase() { RemoveHooks(); }

// Null without a tool and also for a tool of another class; the handlers below return early in
// both cases.
TPolygonToolBase* TPolygonFrameBase::PolygonTool() const { return dynamic_cast<TPolygonToolBase*>(Tool()); }

// ---- building -------------------------------------------------------------------------------

QWidget* TPolygonFrameBase::Page(const std::string& page) {
  // A plain name must have been created by the constructor, otherwise the result is null. A name
  // with a slash is an inner page made on first request: "Polygons/Add polygon" takes the page
  // "Polygons", gives it a tab widget "pcPolygons" if it has none, and adds the tab "Add polygon".
  // Inner tabs therefore stand in the order in which they are first asked for.
  auto it = pages_.find(page);
  if (it != pages_.end()) return it->second;
  const size_t slash = page.find('/');
  if (slash == std::string::npos) return nullptr;
  const std::string outer = page.substr(0, slash), inner = page.substr(slash + 1);
  QWidget* host = Page(outer);
  if (!host) return nullptr;
  const QString tabsName = ToQ("pc" + PageObjectName(outer).substr(2));
  auto* tabs = host->findChild<QTabWidget*>(tabsName, Qt::FindDirectChildrenOnly);
  if (!tabs) {
    tabs = new QTabWidget(host);
    tabs->setObjectName(tabsName);
    // The cast is unchecked, so a page that is to take inner tabs must have a box layout or none
    // at all.
    auto* l = host->layout() ? static_cast<QBoxLayout*>(host->layout()) : new QVBoxLayout(host);
    l->addWidget(tabs, 1);
  }
  auto* w = new QWidget(tabs);
  // For "Polygons/Polygons" the plain name would be "tsPolygons" again, the same as the outer
  // page's. The suffix makes it "tsPolygonsList", which keeps a search by name unambiguous.
  w->setObjectName(ToQ(PageObjectName(inner == outer ? inner + "List" : inner)));
  tabs->addTab(w, ToQ(inner));
  pages_[page] = w;
  return w;
}

namespace {
// The group whose controls always stand in one row.
constexpr const char* kRowGroup = "Autofit";
}  // namespace

// The polygon pages keep their groups in a row above the editor; the other pages scroll.
bool TPolygonFrameBase::IsRowGroup(const std::string& group) const {
  return group == kRowGroup ||
         std::find(options_.RowGroups.begin(), options_.RowGroups.end(), group) != options_.RowGroups.end();
}

bool TPolygonFrameBase::IsRowPage(const std::string& page) const {
  // rfind with position 0 is a test for the prefix, so "Polygons/Add polygon" counts as a row
  // page, while a page called "Polygons2" would not.
  return page == "Polygons" || page.rfind("Polygons/", 0) == 0 ||
         std::find(options_.RowPages.begin(), options_.RowPages.end(), page) != options_.RowPages.end();
}

QGridLayout* TPolygonFrameBase::GroupLayout(const std::string& page, const std::string& group) {
  // The key joins page and caption, so two pages can have groups of the same caption. A group is
  // created on its first request, and null comes back only when the page does not exist;
  // BuildBindings then leaves the control out.
  const std::string key = page + "\n" + group;
  auto it = groups_.find(key);
  if (it != groups_.end()) return it->second;
  QWidget* p = Page(page);
  if (!p) return nullptr;
  // A reference into the map: assigning pl below also records the page as laid out, so the outer
  // layout is set up once per page and later groups just join it.
  QVBoxLayout*& pl = pageLayouts_[page];
  if (!pl) {
    auto* outer = p->layout() ? static_cast<QBoxLayout*>(p->layout()) : new QVBoxLayout(p);
    if (IsRowPage(page)) {
      pl = new QVBoxLayout;  // unused column: groups go to the row
      rows_[page] = new QHBoxLayout;
      outer->addLayout(rows_[page]);
    } else {
      // the page as large as its groups: the dialog, not the page, scrolls on a small screen
      auto* inner = new QWidget(p);
      inner->setObjectName(p->objectName() + "Area");
      outer->setContentsMargins(0, 0, 0, 0);
      outer->addWidget(inner);
      auto* cols = new QHBoxLayout(inner);
      pl = new QVBoxLayout;
      cols->addLayout(pl, 1);
      // The second column stays empty at first. BuildBindings expects it at index 1 when it
      // spreads the groups.
      cols->addLayout(new QVBoxLayout, 1);
    }
  }
  auto* box = new QGroupBox(ToQ(group), p);
  box->setObjectName(ToQ("gb" + PageObjectName(group).substr(2)));
  auto* g = new QGridLayout(box);
  g->setColumnStretch(1, 1);
  // This cast needs the page layout that the block above has made sure of. The row layout was
  // added to it first, which is why such a box ends up below the row.
  if (IsRowGroup(group))  // across the page, under the row
    static_cast<QBoxLayout*>(p->layout())->addWidget(box);
  else if (IsRowPage(page))
    rows_[page]->addWidget(box, 1);
  else
    pl->addWidget(box);
  groups_[key] = g;
  groups_.emplace(group, g);  // also by caption alone (the first of that caption)
  return g;
}

// Creates the controls in table order, then corrects the layout in three passes that need the
// finished groups: stretch of the row groups, width of lone check boxes, and spread of the groups
// over columns. The order of the table is thus the order on the page.
void TPolygonFrameBase::BuildBindings() {
  const TPolygonBinding* previous = nullptr;
  for (const TPolygonBinding& b : bindings_) {
    QGridLayout* g = GroupLayout(b.Page, b.Group);
    if (!g) continue;
    QWidget* w = nullptr;
    QWidget* parent = g->parentWidget();
    // An edit without a caption that directly follows a check box of the same page and group
    // shares its row, the box acting as its label. With the box in row 1, rowCount is 2 and the
    // edit gets 2 - 1 = 1. Another binding put between the two would break the pair.
    const bool afterCheck = previous && previous->Kind == 'c' && std::string(previous->Group) == b.Group &&
                            std::string(previous->Page) == b.Page && !*b.Caption &&
                            (b.Kind == 'f' || b.Kind == 'i' || b.Kind == 't');
    int r = afterCheck ? g->rowCount() - 1 : g->rowCount();
    // Every item of such a group takes one column of row 0, so the number of items is also the
    // next free column: a captioned edit in an empty group puts its label in column 0 and itself
    // in column 1.
    if (IsRowGroup(b.Group)) {
      // one row: each control and its label after the last
      const int c = g->count();
      w = b.Kind == 'c' ? static_cast<QWidget*>(new QCheckBox(b.Caption, parent)) : new QLineEdit(parent);
      if (b.Kind != 'c' && *b.Caption) {
        auto* l = new QLabel(b.Caption, parent);
        // The name without its first letter, behind an "l": "eGapMax" gets the label "lGapMax".
        // LabelOf rebuilds the name in the same way.
        l->setObjectName(ToQ("l" + std::string(b.Name + 1)));
        controls_[ToStd(l->objectName())] = l;
        g->addWidget(l, 0, c);
        g->addWidget(w, 0, c + 1);
        qobject_cast<QLineEdit*>(w)->setMaximumWidth(80);
      } else {
        g->addWidget(w, 0, c);
      }
      // Takes back the stretch GroupLayout gave column 1, which here is just one control among
      // several.
      g->setColumnStretch(1, 0);
      w->setObjectName(b.Name);
      controls_[b.Name] = w;
      previous = &b;
      continue;
    }
    switch (b.Kind) {
      case 'c': {
        auto* c = new QCheckBox(b.Caption, parent);
        g->addWidget(c, r, 0, 1, 1);
        w = c;
        break;
      }
      case 'r': {
        auto* c = new QRadioButton(b.Caption, parent);
        c->setProperty("Tag", b.Tag);
        // One button group per key, so the buttons of one key exclude each other while those of
        // another key in the same box stay independent. Without it Qt would treat all radio
        // buttons of one parent as a single choice.
        QButtonGroup*& bg = radioGroups_[b.Key];
        if (!bg) bg = new QButtonGroup(this);
        bg->addButton(c, b.Tag);
        g->addWidget(c, r, 0, 1, 3);
        w = c;
        break;
      }
      case 'x': {
        auto* c = new QComboBox(parent);
        for (const QString& item : QString(b.Items).split('|')) c->addItem(item);
        auto* l = new QLabel(b.Caption, parent);
        // A combo box drops the two letters "cb". This label is not entered in controls_, so
        // Control finds it by searching the children.
        l->setObjectName(ToQ("l" + std::string(b.Name + 2)));
        g->addWidget(l, r, 0);
        g->addWidget(c, r, 1, 1, 2);
        w = c;
        break;
      }
      case 'R': {
        cbReference = new QComboBox(parent);
        g->addWidget(cbReference, r, 0, 1, 3);
        w = cbReference;
        break;
      }
      case 'm': {
        auto* m = new QPlainTextEdit(parent);
        m->setMinimumHeight(60);
        g->addWidget(m, r, 0, 1, 3);
        w = m;
        break;
      }
      // The text and number kinds share this branch: label in column 0, edit in column 1, suffix
      // in column 3. Column 2 stays free because Bind may put a "..." button there later.
      default: {
        auto* e = new QLineEdit(parent);
        e->setMinimumWidth(60);
        if (*b.Caption) {
          auto* l = new QLabel(b.Caption, parent);
          l->setObjectName(ToQ("l" + std::string(b.Name + 1)));
          g->addWidget(l, r, 0);
          controls_[ToStd(l->objectName())] = l;
        }
        g->addWidget(e, r, 1);
        if (b.Suffix) {
          auto* l = new QLabel(b.Suffix, parent);
          l->setObjectName(ToQ("l" + std::string(b.Name + 1) + "2"));
          g->addWidget(l, r, 3);
          controls_[ToStd(l->objectName())] = l;
        }
        w = e;
        break;
      }
    }
    w->setObjectName(b.Name);
    controls_[b.Name] = w;
    previous = &b;
  }
  // the rows of the row groups keep their controls to the left
  for (const std::string& group : options_.RowGroups) {
    auto it = groups_.find(group);
    if (it == groups_.end()) continue;
    // All present columns lose their stretch and a new empty one behind them takes the spare
    // width. columnCount is read again after the loop, so it names the first unused column.
    for (int c = 0; c < it->second->columnCount(); ++c) it->second->setColumnStretch(c, 0);
    it->second->setColumnStretch(it->second->columnCount(), 1);
  }
  // a check box without an edit beside it takes the whole row
  for (const TPolygonBinding& b : bindings_) {
    // Done after the first loop because only then is it known whether an edit has joined the row.
    // Where column 1 is empty the box is added again across three columns, so that a long caption
    // does not widen the label column for the whole group.
    auto* c = qobject_cast<QCheckBox*>(Control(b.Name));
    auto* g = c ? qobject_cast<QGridLayout*>(c->parentWidget()->layout()) : nullptr;
    if (!g || IsRowGroup(b.Group)) continue;
    int row = 0, col = 0, rs = 0, cs = 0;
    g->getItemPosition(g->indexOf(c), &row, &col, &rs, &cs);
    if (!g->itemAtPosition(row, 1)) {
      g->removeWidget(c);
      g->addWidget(c, row, 0, 1, 3);
    }
  }
  // on the other pages the groups go, in their order, to the column that is shorter so far:
  // two columns, three where two would be taller than a page of the dialog should be
  constexpr int kTallest = 600;
  // pageLayouts_ holds the left column of each page. Its parent is the horizontal layout from
  // GroupLayout, and the second column is that layout's item 1.
  for (auto& [page, left] : pageLayouts_) {
    if (IsRowPage(page)) continue;
    auto* cols = qobject_cast<QBoxLayout*>(left->parent());
    auto* other = cols ? qobject_cast<QVBoxLayout*>(cols->itemAt(1)->layout()) : nullptr;
    if (!other) continue;
    // Only the layout items are taken out. The boxes remain children of the page and are placed
    // again by the last call of flow.
    std::vector<QWidget*> boxes;
    while (left->count()) boxes.push_back(left->takeAt(0)->widget());
    // Deals the boxes out in order, each to the column that is lowest at that moment, the leftmost
    // on a tie, and returns the height of the tallest. Ignoring the spacing, boxes of 300, 250 and
    // 200 on two columns give 300 and 250 + 200 = 450, so the result is 450. With place false
    // nothing is moved; measuring and placing must use the same rule for the choice below to hold.
    auto flow = [&](size_t n, bool place) {
      std::vector<QVBoxLayout*> columns{left, other};
      while (place && static_cast<size_t>(cols->count()) < n) cols->addLayout(new QVBoxLayout, 1);
      for (size_t c = 2; place && c < n; ++c) columns.push_back(qobject_cast<QVBoxLayout*>(cols->itemAt(static_cast<int>(c))->layout()));
      std::vector<int> heights(n, 0);
      for (QWidget* box : boxes) {
        const size_t c = static_cast<size_t>(std::min_element(heights.begin(), heights.end()) - heights.begin());
        if (place) columns[c]->addWidget(box);
        heights[c] += box->sizeHint().height() + left->spacing();
      }
      // The stretch at the end keeps the boxes of a shorter column at the top instead of spreading
      // them over the height.
      for (size_t c = 0; place && c < n; ++c) columns[c]->addStretch();
      return *std::max_element(heights.begin(), heights.end());
    };
    // The inner call only measures two columns. A third is used when they exceed kTallest and
    // there are more than two boxes, as with two boxes it would stay empty.
    flow(flow(2, false) > kTallest && boxes.size() > 2 ? 3 : 2, true);
  }
}

// "eThreshold" leads to "bBrowseThreshold". Null means the edit has no such button, which is how
// Bind knows that it may still have to make one.
QAbstractButton* TPolygonFrameBase::BrowseOf(const std::string& name) const {
  return qobject_cast<QAbstractButton*>(Control("bBrowse" + name.substr(1)));
}

void TPolygonFrameBase::BuildPolygonsPage() {
  // the file and the properties
  QGridLayout* file = GroupLayout("Polygons", "Line definition file");
  // The path edit comes from the bindings; without it the browse, load and save buttons are not
  // created. The loop looks for its row by position, because the row depends on what the table put
  // in the group before it.
  if (QLineEdit* path = EditOf(options_.PathEdit)) {
    QWidget* parent = file->parentWidget();
    int row = 0;
    for (int r = 0; r < file->rowCount(); ++r)
      if (file->itemAtPosition(r, 1) && file->itemAtPosition(r, 1)->widget() == path) row = r;
    bBrowsePath = new QPushButton("...", parent);
    bBrowsePath->setObjectName(options_.PathBrowse);
    bBrowsePath->setFixedWidth(28);
    file->addWidget(bBrowsePath, row, 2);
    bLoad = new QPushButton("Load", parent);
    bLoad->setObjectName("bLoad");
    bSave = new QPushButton("Save", parent);
    bSave->setObjectName("bSave");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bLoad);
    buttons->addWidget(bSave);
    buttons->addStretch();
    file->addLayout(buttons, file->rowCount(), 0, 1, 3);
    connect(bBrowsePath, &QPushButton::clicked, this, [this] { BrowsePathClick(); });
    connect(bLoad, &QPushButton::clicked, this, [this] { LoadClick(); });
    connect(bSave, &QPushButton::clicked, this, [this] { SaveClick(); });
  }
  // the editor, alone or on the first of two inner pages
  QWidget* page = Page("Polygons");
  QWidget* editorPage = page;
  if (options_.PolygonSubPages) {
    editorPage = Page("Polygons/Polygons");
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
    // grandparent.
    pcPolygons = qobject_cast<QTabWidget*>(editorPage->parentWidget()->parentWidget());
  }
  auto* el = editorPage->layout() ? static_cast<QBoxLayout*>(editorPage->layout()) : new QVBoxLayout(editorPage);
  if (options_.SnapToModel) {
    bSnapToModel = new QPushButton("Snap to model (replace polygons with best match)", editorPage);
    bSnapToModel->setObjectName("bSnapToModel");
    el->addWidget(bSnapToModel);
    connect(bSnapToModel, &QPushButton::clicked, this, [this] { SnapToModelClick(); });
  }
  if (options_.AutoFit) {
    QGridLayout* g = GroupLayout(options_.PolygonSubPages ? "Polygons/Polygons" : "Polygons", "Autofit");
    bDefaultTrace = new QPushButton("Get default", g->parentWidget());
    bDefaultTrace->setObjectName("bDefaultTrace");
    // Autofit is a row group, so the item count is again the next free column and the button lands
    // right of the last control.
    g->addWidget(bDefaultTrace, 0, g->count());
    g->setColumnStretch(g->columnCount(), 1);
    connect(bDefaultTrace, &QPushButton::clicked, this, [this] { DefaultTraceClick(); });
  }
  StrArrEdit = new TStrArrEdit4(editorPage);
  StrArrEdit->setObjectName("StrArrEdit");
  el->addWidget(StrArrEdit, 1);
  StrArrEdit->OnApply = [this](TStrArrEdit4*) { Changed(); };
  StrArrEdit->OnChange = [this](TStrArrEdit4*) { PolygonsChanged(); };
  // The dialog gets the tool's own values as the default record. DefaultTraceRecord is virtual, so
  // a derived frame decides which of them count. Without a tool the result is left as it came in.
  StrArrEdit->OnCustomTrace = [this](TStrArrEdit4*, const std::string& current, std::string& result) {
    TPolygonToolBase* t = PolygonTool();
    if (!t) return;
    EditCustomTrace(this, current, PolygonFloatsToText(DefaultTraceRecord(*t)), result, options_.CustomTraceOptions);
  };
  StrArrEdit->OnCustomMatch = [this](TStrArrEdit4*, const std::string& current, std::string& result) {
    TPolygonToolBase* t = PolygonTool();
    if (!t) return;
    EditCustomMatch(this, current, PolygonFloatsToText(DefaultMatchRecord(*t)), result);
  };
  // The group is normally there already from the bindings, and the buttons go below its last row.
  if (options_.AddPolygonPage) {
    QGridLayout* g = GroupLayout("Polygons/Add polygon", "Polygon kind to add");
    QWidget* parent = g->parentWidget();
    bCopyPolygon = new QPushButton("Copy", parent);
    bCopyPolygon->setObjectName("bCopyPolygon");
    bAddPolygon = new QPushButton("Add polygon", parent);
    bAddPolygon->setObjectName("bAddPolygon");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bCopyPolygon);
    buttons->addWidget(bAddPolygon);
    buttons->addStretch();
    g->addLayout(buttons, g->rowCount(), 0, 1, 3);
    static_cast<QBoxLayout*>(Page("Polygons/Add polygon")->layout())->addStretch(1);
    connect(bCopyPolygon, &QPushButton::clicked, this, [this] { CopyPolygonClick(); });
    connect(bAddPolygon, &QPushButton::clicked, this, [this] { AddPolygonClick(); });
    // clicked, unlike toggled, does not fire when ToolToControls sets the rectangle button. A
    // user's click reads the clipboard again, because the same points mean something else for the
    // other shape.
    for (const char* n : {"rbRectangle", "rbCircle"})
      if (QRadioButton* r = RadioOf(n))
        connect(r, &QRadioButton::clicked, this, [this] {
          EnableAll();
          ClipboardChanged();
        });
  }
  // Closed polygons are written in brackets, open ones in braces. Only the default kind for the
  // editor changes here; the tool's value follows with ControlsToTool.
  if (QCheckBox* closed = CheckOf("cbClosedPolygons"))
    connect(closed, &QCheckBox::clicked, this, [this](bool on) { StrArrEdit->SetDefaultKind(on ? lkBracket : lkBrace); });
  // the base point's paste button
  if (QWidget* originX = Control(OriginXEdit)) {
    if (auto* g = qobject_cast<QGridLayout*>(originX->parentWidget()->layout())) {
      bPasteXYA = new QPushButton("Paste", originX->parentWidget());
      bPasteXYA->setObjectName("bPasteXYA");
      bPasteXYA->setToolTip("Paste position/angle from clipboard");
      g->addWidget(bPasteXYA, g->rowCount(), 0, 1, 3);
      connect(bPasteXYA, &QPushButton::clicked, this, [this] { PasteXYAClick(); });
    }
  }
}

// ---- the controls -----------------------------------------------------------------------------

QWidget* TPolygonFrameBase::Control(const std::string& name) const {
  // The map covers the bound controls and most of their labels. The search by object name also
  // reaches buttons and edits that were made elsewhere in the frame. Null when neither knows the
  // name.
  auto it = controls_.find(name);
  if (it != controls_.end()) return it->second;
  return findChild<QWidget*>(ToQ(name));
}
// This and the next getters return null for a missing control and for one of another class alike,
// so the same code can serve frames with different tables.
QLineEdit* TPolygonFrameBase::EditOf(const std::string& name) const { return qobject_cast<QLineEdit*>(Control(name)); }
QCheckBox* TPolygonFrameBase::CheckOf(const std::string& name) const { return qobject_cast<QCheckBox*>(Control(name)); }
QRadioButton* TPolygonFrameBase::RadioOf(const std::string& name) const {
  return qobject_cast<QRadioButton*>(Control(name));
}
QComboBox* TPolygonFrameBase::ComboOf(const std::string& name) const { return qobject_cast<QComboBox*>(Control(name)); }
QLabel* TPolygonFrameBase::LabelOf(const std::string& name) const {
  // a combo box's label drops its "cb"
  const bool combo = name.rfind("cb", 0) == 0 && qobject_cast<QComboBox*>(Control(name));
  return qobject_cast<QLabel*>(Control("l" + name.substr(combo ? 2 : 1)));
}
QLabel* TPolygonFrameBase::SuffixOf(const std::string& name) const {
  return qobject_cast<QLabel*>(Control("l" + name.substr(1) + "2"));
}

// Brings every enabled state in line with the switches, from the table first and then for the
// special cases. It can be called at any time, since it reads only the controls and stores
// nothing.
void TPolygonFrameBase::EnableAll() {
  if (loading_) return;
  // twice, so that a switch enabled by another switch settles
  for (int pass = 0; pass < 2; ++pass)
    for (const TPolygonBinding& b : bindings_) {
      if (!b.EnabledBy) continue;
      // A leading '!' turns the condition round: with "!cbX" the control is enabled while cbX is
      // not checked. The pointer is moved past the sign before the name is looked up.
      const bool invert = b.EnabledBy[0] == '!';
      auto* sw = qobject_cast<QAbstractButton*>(Control(b.EnabledBy + (invert ? 1 : 0)));
      if (!sw) continue;
      // A switch that is itself disabled disables its dependants in either sense, even an inverted
      // one that is unchecked.
      const bool on = sw->isChecked() != invert && sw->isEnabled();
      QWidget* w = Control(b.Name);
      if (!w) continue;
      w->setEnabled(on);
      // With LabelsWithGroup the label goes grey only if the switch itself is disabled, not when
      // it is merely off.
      const bool labels = b.LabelsWithGroup ? sw->isEnabled() : on;
      if (QLabel* l = LabelOf(b.Name)) l->setEnabled(labels);
      if (QLabel* l = SuffixOf(b.Name)) l->setEnabled(labels);
      // the final fit's distance keeps its "..." as it is
      if (QAbstractButton* br = BrowseOf(b.Name); br && std::string_view(b.Name) != "eFinalFitDistance") br->setEnabled(on);
    }
  if (QLabel* l = LabelOf("eThreshold"))
    if (QCheckBox* p = CheckOf("cbPThresholdActive")) l->setText(p->isChecked() ? "Min threshold" : "Threshold");
  if (bDefaultTrace)
    if (QCheckBox* a = CheckOf("cbAutoFit")) bDefaultTrace->setEnabled(a->isChecked());
  if (bPasteXYA)
    if (QWidget* x = Control(OriginXEdit)) bPasteXYA->setEnabled(x->isEnabled());
  // the search page's buttons follow their groups' switches
  QCheckBox* positions = CheckOf("cbEnablePositions") ? CheckOf("cbEnablePositions") : CheckOf("cbEnablePosition");
  // Frames name this switch in the plural or the singular; the first one found counts. The buttons
  // are null in a frame that did not call BuildSearchButtons.
  if (positions) {
    const bool on = positions->isChecked() && positions->isEnabled();
    for (QPushButton* b : {bPastePositions, bCopyPositions, bMakeGrid})
      if (b) b->setEnabled(on);
  }
  if (QCheckBox* automatic = CheckOf("cbAutoCenter")) {
    // "Get current" belongs to the automatic centre, paste and copy to the one typed by hand, so
    // the two sets are never enabled together.
    const bool on = automatic->isEnabled();
    if (bGetCenter) bGetCenter->setEnabled(on && automatic->isChecked());
    for (QPushButton* b : {bPasteCenter, bCopyCenter})
      if (b) b->setEnabled(on && !automatic->isChecked());
  }
  // the simplification serves either string result
  if (CheckOf("cbContourSimplify")) {
    // Both boxes are used without a test for null: a frame that has cbContourSimplify must have
    // these two as well.
    const bool strings = CheckOf("cbFittedPointsString")->isChecked() || CheckOf("cbFittedModelString")->isChecked();
    for (const char* n : {"cbContourSimplify", "eContourTolerance", "lContourTolerance", "bBrowseContourTolerance"})
      if (QWidget* w = Control(n)) w->setEnabled(strings);
  }
  // Last, so that a derived frame can override what the table and the cases above have set.
  EnableOwn();
}

void TPolygonFrameBase::FillCenterPolygonCombo() {
  QComboBox* c = ComboOf("cbPolygonList");
  if (!c || !StrArrEdit) return;
  const int n = StrArrEdit->Polygons().Count();
  // Read before clear, which would lose it. The entries count from 1 but the index from 0: with
  // the fifth of five polygons selected (index 4) and only three left, the clamp gives index 2. An
  // empty box has index -1 and moves to 0. The blocker keeps the refill from looking like a user's
  // choice.
  const int selected = c->currentIndex();
  QSignalBlocker block(c);
  c->clear();
  for (int i = 1; i <= n; ++i) c->addItem(QString::number(i));
  if (n > 0) c->setCurrentIndex(std::clamp(selected, 0, n - 1));
}

// ---- the binding cycle -----------------------------------------------------------------------

void TPolygonFrameBase::InstallHooks(TPolygonToolBase& t) {
  // Runs on every load and simply replaces the earlier callbacks. They capture this frame, so
  // RemoveHooks must clear them before it goes away.
  t.SampleChart = chart_.get();
  TPolygonFrameLink& link = t.FrameLink;
  link.PolygonsPage = [this] { return IsPolygonsPage(); };
  link.AddPolygonPage = [this] { return IsAddPolygonPage(); };
  link.PlaceActive = [this](const std::string& value) { return StrArrEdit && StrArrEdit->PlaceActive(value); };
  link.Reload = [this] {
    if (Tool()) ToolToControls(*Tool());
  };
  // Left empty in a frame without the button, so the function tests false there instead of doing
  // nothing when called.
  link.SnapToModel = bSnapToModel ? std::function<void()>([this] { SnapToModelClick(); }) : std::function<void()>();
  // as a posted message: the tool has finished before the frame copies its polygon
  link.PolygonAdjusted = [this] { QMetaObject::invokeMethod(this, [this] { AdjustedPolygonMessage(); }, Qt::QueuedConnection); };
  // Hands the fit the values as they stand in the edits, applied or not. A text that is not a
  // number gives false, and the values read before it may then already be overwritten, so the
  // caller must not use them. custom comes back empty when no polygon is active.
  if (options_.AutoFit)
    link.AdjustSettings = [this](float& step, float& start, float& stop, floatArr& custom) {
      try {
        step = static_cast<float>(TextToFloat(EditOf("eWStepLength")->text()));
        start = static_cast<float>(TextToFloat(EditOf("eWTraceStart")->text()));
        stop = static_cast<float>(TextToFloat(EditOf("eWTraceStop")->text()));
      } catch (const std::exception&) {
        return false;
      }
      custom.clear();
      const int i = StrArrEdit->GetActiveIndex();
      if (i >= 0 && i < StrArrEdit->Polygons().Count()) custom = StrArrEdit->Polygons().GetCustomTrace(i);
      return true;
    };
}

void TPolygonFrameBase::RemoveHooks() {
  TPolygonToolBase* t = PolygonTool();
  if (!t) return;
  // Cleared only if it is still this frame's chart; another frame may have set its own on the same
  // tool in the meantime.
  if (t->SampleChart == chart_.get()) t->SampleChart = nullptr;
  t->FrameLink = TPolygonFrameLink{};
  // These items were drawn for the preview and the fit, and nobody would remove them once the
  // frame has let go of the tool.
  if (TOverlay* o = t->Overlay())
    for (const char* item : {"Polygon", "tracelines", "edgepoints"}) o->DeleteItem(item);
}

void TPolygonFrameBase::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto* t = dynamic_cast<TPolygonToolBase*>(&tool);
  if (!t) return;
  // Setting the controls fires their signals, and EnableAll would then judge a half-filled frame.
  // It is held back until the flag falls and then runs once. The own part of a derived frame,
  // LoadOwn, still falls under the flag.
  loading_ = true;
  InstallHooks(*t);
  if (cbReference) FillReferenceCombo(*t, 1, cbReference);
  ShowResultReference();
  if (StrArrEdit) {
    StrArrEdit->SetTool(t);
    StrArrEdit->SetAllowBrowse(true);
    StrArrEdit->SetDefaultKind(t->B("ClosedPolygons") ? lkBracket : lkBrace);
    StrArrEdit->SetPolygons(&t->Polygons());
    PolygonsChanged();
    StrArrEdit->GridText = t->S("GridString");
    StrArrEdit->SetGridVisible(false);
    StrArrEdit->SetCustomMatchEnabled(options_.CustomMatch);
    StrArrEdit->SetDefaultMatchEnabled(options_.CustomMatch);
    StrArrEdit->UpdateLayout();
  }
  Bind(*t);
  // Each load starts the shape choice at the rectangle and the inner tabs at the first one,
  // whatever was chosen for the tool before.
  if (QRadioButton* r = RadioOf("rbRectangle")) r->setChecked(true);
  if (pcPolygons) pcPolygons->setCurrentIndex(0);
  // An inner page named here is brought to the front after the reset above, so the order of the
  // two decides which tab is seen.
  if (options_.FillPage)
    if (auto it = pages_.find(options_.FillPage); it != pages_.end())
      if (auto* tabs = qobject_cast<QTabWidget*>(it->second->parentWidget() ? it->second->parentWidget()->parentWidget() : nullptr))
        tabs->setCurrentWidget(it->second);
  if (OverlayColorSelector) {
    // the tool's own switch: a hidden toolbox around it must not switch it off on apply
    OverlayColorSelector->SetShowGraphics(t->Visible);
    OverlayColorSelector->SetItems(&t->OverlayItems());
  }
  LoadOwn(*t);
  loading_ = false;
  EnableAll();
}

void TPolygonFrameBase::Bind(TPolygonToolBase& t) {
  for (const TPolygonBinding& b : bindings_) {
    // A row with an empty key has no value in the tool, and a key the tool does not know gives
    // null. Both are passed over, here and in ControlsToTool.
    TDynVar* v = *b.Key ? t.Param(b.Key) : nullptr;
    QWidget* w = Control(b.Name);
    if (!v || !w) continue;
    // The button is made at the first load, as only the tool's value can tell whether it is
    // linkable. It is entered in controls_, so the next load finds it through BrowseOf and does
    // not add a second one.
    QAbstractButton* browse = BrowseOf(b.Name);
    // 'F': a float edit without one
    if (!browse && (b.Kind == 'f' || b.Kind == 'i' || b.Kind == 't') && v->Linkable()) {
      // a "..." browser beside every edit of a linkable key
      auto* g = qobject_cast<QGridLayout*>(w->parentWidget()->layout());
      int row = 0, col = 0, rs = 0, cs = 0;
      if (g && g->indexOf(w) >= 0) {
        // The row is asked from the grid because it was fixed in BuildBindings and not kept.
        // Column 2 lies between the edit and its suffix.
        g->getItemPosition(g->indexOf(w), &row, &col, &rs, &cs);
        auto* bb = new QPushButton("...", w->parentWidget());
        bb->setObjectName(ToQ("bBrowse" + std::string(b.Name + 1)));
        bb->setFixedWidth(28);
        g->addWidget(bb, row, 2);
        controls_[ToStd(bb->objectName())] = bb;
        auto* edit = qobject_cast<QLineEdit*>(w);
        connect(bb, &QPushButton::clicked, this, [this, edit] { BrowseValueEdit(edit); });
        browse = bb;
      }
    }
    // The casts below are unchecked: the kind in the table must fit the type of the key, 'c' a
    // TDynBool, 'i' and 'x' a TDynInt, 't' and 'm' a TDynString, 'f' and 'F' a TDynFloat. Only 'r'
    // asks for the type itself.
    switch (b.Kind) {
      case 'c': DynBoolToCheckBox(qobject_cast<QAbstractButton*>(w), *static_cast<TDynBool*>(v)); break;
      case 'r': {
        // A bool is compared as 0 or 1, so a pair of radio buttons on a bool key needs the tags 0
        // and 1; an int key can have a button for each of its values.
        const int value = v->GetKind() == TDynVar::kBool ? (static_cast<TDynBool*>(v)->Value() ? 1 : 0)
                                                         : static_cast<TDynInt*>(v)->Constant;
        qobject_cast<QRadioButton*>(w)->setChecked(value == b.Tag);
        break;
      }
      case 'x': DynIntToComboBox(qobject_cast<QComboBox*>(w), *static_cast<TDynInt*>(v)); break;
      case 't': DynStringToEdit(qobject_cast<QLineEdit*>(w), browse, *static_cast<TDynString*>(v)); break;
      case 'm': qobject_cast<QPlainTextEdit*>(w)->setPlainText(ToQ(static_cast<TDynString*>(v)->Value())); break;
      case 'i': DynIntToEdit(qobject_cast<QLineEdit*>(w), browse, *static_cast<TDynInt*>(v)); break;
      default: DynFloatToEdit(qobject_cast<QLineEdit*>(w), browse, *static_cast<TDynFloat*>(v), 3); break;
    }
  }
}

// Only reads. The number kinds are checked here, and other checks belong in ValidateOwn.
// ControlsToTool relies on an exception leaving this method before the first value is written.
void TPolygonFrameBase::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  TPolygonToolBase* t = PolygonTool();
  if (!t) return;
  for (const TPolygonBinding& b : bindings_) {
    TDynVar* v = *b.Key ? t->Param(b.Key) : nullptr;
    if (!v) continue;
    if (b.Kind == 'f' || b.Kind == 'F') CheckDynFloatEdit(EditOf(b.Name), *v);
    if (b.Kind == 'i') CheckDynIntEdit(EditOf(b.Name), *v);
  }
  ValidateOwn(*t);
}

void TPolygonFrameBase::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TPolygonToolBase* t = PolygonTool();
  if (!t) return;
  ValidateControls();  // a bad text raises here, before anything is written
  if (cbReference) ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  for (const TPolygonBinding& b : bindings_) {
    TDynVar* v = *b.Key ? t->Param(b.Key) : nullptr;
    QWidget* w = Control(b.Name);
    if (!v || !w) continue;
    QAbstractButton* browse = BrowseOf(b.Name);
    switch (b.Kind) {
      case 'c': CheckBoxToDynBool(qobject_cast<QAbstractButton*>(w), *static_cast<TDynBool*>(v)); break;
      case 'r':
        // Only the checked button of a key writes its tag. The others must stay silent, or the
        // last one in the table would win.
        if (qobject_cast<QRadioButton*>(w)->isChecked()) {
          if (v->GetKind() == TDynVar::kBool)
            static_cast<TDynBool*>(v)->Constant = b.Tag != 0;
          else
            static_cast<TDynInt*>(v)->Constant = b.Tag;
        }
        break;
      case 'x': ComboBoxToDynInt(qobject_cast<QComboBox*>(w), *static_cast<TDynInt*>(v)); break;
      case 't': EditToDynString(qobject_cast<QLineEdit*>(w), browse, *static_cast<TDynString*>(v)); break;
      case 'm': static_cast<TDynString*>(v)->Constant = ToStd(qobject_cast<QPlainTextEdit*>(w)->toPlainText()); break;
      case 'i': EditToDynInt(qobject_cast<QLineEdit*>(w), browse, *static_cast<TDynInt*>(v)); break;
      default: EditToDynFloat(qobject_cast<QLineEdit*>(w), browse, *static_cast<TDynFloat*>(v)); break;
    }
  }
  if (StrArrEdit) {
    StrArrEdit->GetActiveIndex();  // commits the memo
    // The editor's list reaches the tool here, after the active entry has been committed; the
    // other way round, the text being typed would be missing.
    t->Polygons().Assign(StrArrEdit->Polygons());
    t->SetText("GridString", StrArrEdit->GridText);
    StrArrEdit->SetHighlight(false);
  }
  if (OverlayColorSelector) t->Visible = OverlayColorSelector->GetShowGraphics();
  // After the bound values, so a derived frame can rely on them or replace them.
  StoreOwn(*t);
}

// ---- pages ---------------------------------------------------------------------------------------

bool TPolygonFrameBase::IsPolygonsPage() const {
  auto it = pages_.find("Polygons");
  if (it == pages_.end() || PageControl()->currentWidget() != it->second) return false;
  // Index 0 is taken for the editor, so "Polygons/Polygons" has to be the first inner page that is
  // asked for.
  return !pcPolygons || pcPolygons->currentIndex() == 0;
}

bool TPolygonFrameBase::IsAddPolygonPage() const {
  auto it = pages_.find("Polygons");
  // Without inner tabs there is no such page, and the answer is false.
  if (it == pages_.end() || PageControl()->currentWidget() != it->second || !pcPolygons) return false;
  auto add = pages_.find("Polygons/Add polygon");
  return add != pages_.end() && pcPolygons->currentWidget() == add->second;
}

QDialog* TPolygonFrameBase::SampleDlg() const { return sample_ ? sample_->Dialog() : nullptr; }

void TPolygonFrameBase::ShowTraceClick() {
  if (sample_) sample_->Dialog()->show();
}

// ---- the polygon file ---------------------------------------------------------------------------

void TPolygonFrameBase::BrowsePathClick() {
  QLineEdit* e = EditOf(options_.PathEdit);
  const QString name = ZylPrompt().OpenFileName("Open", e->text(), "All files (*.*)", this);
  // A cancelled dialog returns an empty name, and the old text stays. Choosing a file only fills
  // the edit; reading it takes the Load button.
  if (!name.isEmpty()) e->setText(name);
}

void TPolygonFrameBase::LoadClick() {
  TPolygonToolBase* t = PolygonTool();
  if (!t) return;
  const std::string name = ToStd(EditOf(options_.PathEdit)->text());
  try {
    // Reads straight into the tool's list and then shows it, so a load takes effect without an
    // apply. An exception is shown with its own text, a plain false with the general message; in
    // neither case is the editor refreshed.
    if (t->LoadPathFile(name)) {
      StrArrEdit->SetPolygons(&t->Polygons());
      PolygonsChanged();
      return;
    }
  } catch (const std::exception& e) {
    ShowError(ToQ(std::string(e.what())), this);
    return;
  }
  ShowError(ToQ("Error reading file: " + name), this);
}

void TPolygonFrameBase::SaveClick() {
  TPolygonToolBase* t = PolygonTool();
  if (!t) return;
  const std::string name = ToStd(EditOf(options_.PathEdit)->text());
  StrArrEdit->GetActiveIndex();
  // The file is written from the tool's list, so the editor's polygons must go there first. They
  // stay in the tool even if writing fails, while the other controls remain unapplied.
  t->Polygons().Assign(StrArrEdit->Polygons());
  try {
    if (t->SavePathFile(name)) return;
  } catch (const std::exception& e) {
    ShowError(ToQ(std::string(e.what())), this);
    return;
  }
  ShowError(ToQ("Error writing file: " + name), this);
}

// ---- polygons -----------------------------------------------------------------------------------

void TPolygonFrameBase::SnapToModelClick() {
  TPolygonToolBase* t = PolygonTool();
  if (!t || !StrArrEdit) return;
  StrArrEdit->GetActiveIndex();
  // The snapping works on a copy, so the tool's own polygons stay as they are until the editor's
  // list is applied.
  TXPolygonList copy(t);
  copy.Assign(StrArrEdit->Polygons());
  t->SnapToModel(copy);
  StrArrEdit->SetPolygons(&copy);
}

void TPolygonFrameBase::DefaultTraceClick() {
  // Copies the texts and not the tool's values, so defaults that were typed but not yet applied
  // are taken too. Pairs with a missing edit are skipped.
  const std::pair<const char*, const char*> pairs[] = {
      {"eStepLength", "eWStepLength"}, {"eTraceStart", "eWTraceStart"}, {"eTraceStop", "eWTraceStop"}};
  for (const auto& [from, to] : pairs)
    if (QLineEdit* a = EditOf(from))
      if (QLineEdit* b = EditOf(to)) b->setText(a->text());
}

// Builds the outline from the edits of the "Add polygon" page. It serves the copy, the adding and
// the preview, so the three agree. A text that is not a number raises, and each caller has to
// catch that.
XYfArr TPolygonFrameBase::ShapePolygon() const {
  const auto number = [this](const char* n) { return static_cast<float>(TextToFloat(EditOf(n)->text())); };
  const float x = number("eX"), y = number("eY");
  XYfArr out;
  if (RadioOf("rbCircle") && RadioOf("rbCircle")->isChecked()) {
    const float r = number("eR");
    const M33f m = MulM33f(ScalingM33f(r, r), TranslationM33f(x, y));
    // 100 points in steps of 3.6 degrees, starting at angle 0. The end is not repeated, since i =
    // 100 would be the first point again.
    for (int i = 0; i < 100; ++i) {
      const double a = 2 * 3.14159265358979323846 * i / 100;
      out.push_back(TransformXYf({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))}, m));
    }
    return out;
  }
  // Size first, then rotation, then the shift: in another order the centre would be scaled or
  // turned as well. eA is in degrees, so it is divided by kRadToDeg.
  const M33f m = MulM33f3(ScalingM33f(number("edX"), number("edY")), RotationM33f(number("eA") / kRadToDeg),
                          TranslationM33f(x, y));
  // A square of side 1 around the origin, so edX and edY are full widths: 40 and 20 around the
  // centre (100, 50) without rotation give corners from (80, 40) to (120, 60).
  for (XYf c : std::initializer_list<XYf>{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
    out.push_back(TransformXYf(c, m));
  return out;
}

void TPolygonFrameBase::CopyPolygonClick() {
  TPolygonToolBase* t = PolygonTool();
  if (!t) return;
  const bool circle = RadioOf("rbCircle") && RadioOf("rbCircle")->isChecked();
  const bool closed = CheckOf("cbClosedPolygons") && CheckOf("cbClosedPolygons")->isChecked();
  // the points text in the tool's local coordinates; an edit without a number stops here
  try {
    if (circle) {
      const float x = static_cast<float>(TextToFloat(EditOf("eX")->text()));
      const float y = static_cast<float>(TextToFloat(EditOf("eY")->text()));
      const float r = static_cast<float>(TextToFloat(EditOf("eR")->text()));
      // A circle goes out as its centre and one point on the rim, not as 100 points: centre (10,
      // 20) with radius 5 gives (10, 20) and (10, 25). ClipboardChanged takes the distance of two
      // points as the radius and so gets 5 back.
      CopyText(XYfArrToStr({{x, y}, {x, y + r}}, lkBrace, 5));
    } else {
      CopyText(XYfArrToStr(ShapePolygon(), closed ? lkBracket : lkBrace, 5));
    }
  } catch (const std::exception& e) {
    ShowError(ToQ(std::string(e.what())), this);
  }
}

void TPolygonFrameBase::AddPolygonClick() {
  TPolygonToolBase* t = PolygonTool();
  if (!t || !StrArrEdit || !IsAddPolygonPage()) return;
  const bool closed = CheckOf("cbClosedPolygons") && CheckOf("cbClosedPolygons")->isChecked();
  XYfArr shape;
  try {
    // Built before the editor is touched, so a bad number leaves the list unchanged.
    shape = ShapePolygon();
  } catch (const std::exception& e) {
    ShowError(ToQ(std::string(e.what())), this);
    return;
  }
  StrArrEdit->GetActiveIndex();
  TXPolygonList copy(t);
  copy.Assign(StrArrEdit->Polygons());
  // Add returns the index of the new entry, and the outline is set there as text, in the same form
  // the editor shows.
  copy.SetPolygonText(copy.Add(), XYfArrToStr(shape, closed ? lkBracket : lkBrace, 5));
  StrArrEdit->SetPolygons(&copy);
  PolygonsChanged();
  // The points have been used. With the clipboard empty, the next ClipboardChanged finds none and
  // takes the preview off the overlay.
  ClearClipboard();
  Changed();
}

void TPolygonFrameBase::PasteXYAClick() {
  TPolygonToolBase* t = PolygonTool();
  if (!t) return;
  XYfArr p;
  int kind = lkParen;
  // One point sets the position alone; two also give the rotation, as the direction from the first
  // to the second. More points are refused without a message and the clipboard is kept.
  if (!t->PasteRoiPoints(kind, p) || p.size() > 2) return;
  EditOf(OriginXEdit)->setText(FloatText(p[0].x, 3));
  EditOf(OriginYEdit)->setText(FloatText(p[0].y, 3));
  if (p.size() == 2)
    if (QLineEdit* r = EditOf(RotationEdit)) r->setText(FloatText(AngleXYf(SubXYf(p[1], p[0])) * kRadToDeg, 3));
  ClearClipboard();
}

// Does one of two things, depending on the page in front: on "Add polygon" it fills the shape's
// edits and draws a preview, on the editor page it may start an automatic fit. On other pages it
// just refreshes the overlay.
void TPolygonFrameBase::ClipboardChanged() {
  TPolygonToolBase* t = PolygonTool();
  if (!t) return;
  TOverlay* o = t->Overlay();
  auto refresh = [o] {
    if (o) o->Refresh();
  };
  if (IsAddPolygonPage()) {
    if (o)
      for (const char* item : {"Polygon", "tracelines", "edgepoints"}) o->DeleteItem(item);
    XYfArr p;
    int kind = lkParen;
    // The old items are already deleted at this point, so content that is not a polygon clears the
    // preview.
    if (!t->PasteRoiPoints(kind, p)) return refresh();
    bool built = false;
    if (RadioOf("rbCircle") && RadioOf("rbCircle")->isChecked()) {
      // A circle needs exactly two points, centre and rim. Anything else leaves the edits as they
      // were and draws nothing.
      if (p.size() == 2) {
        EditOf("eX")->setText(FloatText(p[0].x, 3));
        EditOf("eY")->setText(FloatText(p[0].y, 3));
        EditOf("eR")->setText(FloatText(DistXYf(p[0], p[1]), 3));
        built = true;
      }
    } else {
      float cx = 0, cy = 0, w = 0, h = 0, a = 0;
      // The edits are filled only if the points can be read as a rectangle; w, h and a hold no
      // result otherwise.
      if (PolygonToRotatedRectangle(p, cx, cy, w, h, a)) {
        EditOf("eX")->setText(FloatText(cx, 3));
        EditOf("eY")->setText(FloatText(cy, 3));
        EditOf("edX")->setText(FloatText(w, 3));
        EditOf("edY")->setText(FloatText(h, 3));
        EditOf("eA")->setText(FloatText(a, 3));
        built = true;
      }
    }
    if (built && o) {
      try {
        // ShapePolygon reads the edits that were just filled, so the preview shows the polygon
        // that "Add polygon" would add, including the rounding of the texts. The overlay needs
        // pixels, hence the conversion from the tool's local coordinates. If that raises, only the
        // preview is missing.
        const XYfArr pix = LocalToPixXYfArrIn(*t, ArrState() ? ArrState() : GlobalArrState, ShapePolygon(),
                                              t->GetReferenceSystem());
        if (TOverlayPolygon* poly = o->AddPolygon(pix)) {
          poly->name = "Polygon";
          poly->closed = true;
          poly->edgeStyle = options_.PreviewPenStyle;
          poly->edgeColor = 0xFF0000;
          poly->edgeWidth = 1;
          for (TVertex& v : poly->vertices) v.style = 0;
        }
      } catch (const std::exception&) {
      }
    }
    return refresh();
  }
  if (IsPolygonsPage() && CheckOf("cbAutoFit") && CheckOf("cbAutoFit")->isChecked()) {
    XYfArr p;
    int kind = lkParen;
    // Breaks a circle: the fitted polygon is copied to the clipboard, which reports a change and
    // leads back here. Points equal to AdjustedPolygon are the frame's own and must not be fitted
    // again.
    if (t->PasteRoiPoints(kind, p) && !SameXYfArr(p, t->AdjustedPolygon)) {
      if (o)
        for (const char* item : {"Polygon", "tracelines", "edgepoints"}) o->DeleteItem(item);
      t->AdjustClipboardPolygon();
    }
  }
  refresh();
}

void TPolygonFrameBase::AdjustedPolygonMessage() {
  TPolygonToolBase* t = PolygonTool();
  // Arrives later through the event queue, when the tool may have been taken away or its polygon
  // emptied.
  if (!t || t->AdjustedPolygon.empty()) return;
  t->CopyRoiPoints(t->AdjustedPolygon, lkBrace);
  // as the clipboard gives it back, so that its change does not start another fit
  XYfArr back;
  if (t->PasteRoi(back)) t->AdjustedPolygon = back;
}

// ---- the search page ----------------------------------------------------------------------------

void TPolygonFrameBase::BuildSearchButtons(const std::string& page, const std::string& centerXKey,
                                          const std::string& centerYKey) {
  // The two keys name the tool values that CurrentCenter reads later, so GetCenterClick depends on
  // this call. GroupLayout makes a group the table did not provide; only a missing page leaves the
  // buttons out.
  centerXKey_ = centerXKey, centerYKey_ = centerYKey;
  auto row = [](QGridLayout* g, std::initializer_list<QPushButton*> buttons) {
    auto* l = new QHBoxLayout;
    for (QPushButton* b : buttons) l->addWidget(b);
    l->addStretch();
    g->addLayout(l, g->rowCount(), 0, 1, 3);
  };
  auto button = [this](QGridLayout* g, const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(caption, g->parentWidget());
    b->setObjectName(name);
    if (*hint) b->setToolTip(hint);
    return b;
  };
  if (QGridLayout* g = GroupLayout(page, "Positions")) {
    bPastePositions = button(g, "bPastePositions", "Paste", "Paste positions from Clipboard");
    bCopyPositions = button(g, "bCopyPositions", "Copy", "Copy positions to Clipboard");
    row(g, {bPastePositions, bCopyPositions});
    connect(bPastePositions, &QPushButton::clicked, this, [this] { PastePositionsClick(); });
    connect(bCopyPositions, &QPushButton::clicked, this, [this] { CopyPositionsClick(); });
  }
  if (QGridLayout* g = GroupLayout(page, "Regular grid")) {
    // Created and placed only; its click is not connected here.
    bMakeGrid = button(g, "bMakeGrid", "Make grid", "");
    row(g, {bMakeGrid});
  }
  if (QGridLayout* g = GroupLayout(page, "Rotation/scale center")) {
    bGetCenter = button(g, "bGetCenter", "Get current", "");
    bPasteCenter = button(g, "bPasteCenter", "Paste", "Paste position from Clipboard");
    bCopyCenter = button(g, "bCopyCenter", "Copy", "Copy position to Clipboard");
    row(g, {bGetCenter, bPasteCenter, bCopyCenter});
    connect(bGetCenter, &QPushButton::clicked, this, [this] { GetCenterClick(); });
    connect(bPasteCenter, &QPushButton::clicked, this, [this] { PasteCenterClick(); });
    connect(bCopyCenter, &QPushButton::clicked, this, [this] { CopyCenterClick(); });
  }
}

void TPolygonFrameBase::WritePositions(const XYfArr& points) {
  if (auto* m = findChild<QPlainTextEdit*>("mPositions")) m->setPlainText(ToQ(XYfArrToStr(points, lkParen, 5)));
}

void TPolygonFrameBase::PastePositionsClick() {
  // The text goes in as it is, without a check for points.
  if (auto* m = findChild<QPlainTextEdit*>("mPositions")) m->setPlainText(ToQ(PasteText()));
  ClearClipboard();
}

void TPolygonFrameBase::CopyPositionsClick() {
  if (auto* m = findChild<QPlainTextEdit*>("mPositions")) CopyText(ToStd(m->toPlainText()));
}

// Comes from the tool's values, not from edits the user may be typing in.
XYf TPolygonFrameBase::CurrentCenter(const TPolygonToolBase& t) const { return {t.F(centerXKey_), t.F(centerYKey_)}; }

void TPolygonFrameBase::GetCenterClick() {
  Changed();
  TPolygonToolBase* t = PolygonTool();
  if (!t) return;
  const XYf c = CurrentCenter(*t);
  EditOf("eCenterX")->setText(FloatText(c.x, 3));
  EditOf("eCenterY")->setText(FloatText(c.y, 3));
}

void TPolygonFrameBase::PasteCenterClick() {
  TPolygonToolBase* t = PolygonTool();
  XYfArr p;
  // Exactly one point is a centre; an outline on the clipboard is ignored and stays there.
  if (!t || !t->PasteRoi(p) || p.size() != 1) return;
  EditOf("eCenterX")->setText(FloatText(p[0].x, 3));
  EditOf("eCenterY")->setText(FloatText(p[0].y, 3));
  ClearClipboard();
}

void TPolygonFrameBase::CopyCenterClick() {
  TPolygonToolBase* t = PolygonTool();
  if (!t) return;
  try {
    // Takes the edits as typed. If either is not a number, the message appears and nothing is
    // copied.
    const float x = static_cast<float>(TextToFloat(EditOf("eCenterX")->text()));
    const float y = static_cast<float>(TextToFloat(EditOf("eCenterY")->text()));
    t->CopyRoiPoints({{x, y}}, lkParen);
  } catch (const std::exception& e) {
    ShowError(ToQ(std::string(e.what())), this);
  }
}

// ---- custom records ----------------------------------------------------------------------------

floatArr TPolygonFrameBase::DefaultTraceRecord(const TPolygonToolBase& t) const {
  // The meaning of an entry is its position, with switches as 1 or 0 and whole numbers as floats.
  // Derived frames blank entries by index, for example 13 for PThresholdActive and 19 for
  // MaxThresholdActive, so inserting or moving a value here means changing them too.
  return {kCustomRecordVersion,
          t.B("ClosedPolygons") ? 1.0f : 0.0f,
          t.B("UseTraceLineCount") ? 1.0f : 0.0f,
          static_cast<float>(t.I("TraceLines")),
          t.F("StepLength"),
          t.B("PixStep") ? 1.0f : 0.0f,
          t.F("TraceStart"),
          t.F("TraceStop"),
          t.F("TraceStep"),
          static_cast<float>(t.I("TraceWidth")),
          static_cast<float>(t.I("Base")),
          static_cast<float>(t.I("Count")),
          static_cast<float>(t.I("Differentiation")),
          t.B("PThresholdActive") ? 1.0f : 0.0f,
          t.F("PThreshold"),
          t.F("Threshold"),
          static_cast<float>(t.I("Polarity")),
          static_cast<float>(t.I("EdgeMode")),
          static_cast<float>(t.I("EdgeSelect")),
          t.B("MaxThresholdActive") ? 1.0f : 0.0f,
          t.F("MaxThreshold")};
}

floatArr TPolygonFrameBase::DefaultMatchRecord(const TPolygonToolBase& t) const {
  // Begins with the same version entry as the trace record; the last of the four entries has no
  // tool value behind it and is fixed at 0.
  return {kCustomRecordVersion, t.B("PPMinMatchActive") ? 1.0f : 0.0f, t.F("PPMinMatch"), 0};
}

}  // namespace zyl
