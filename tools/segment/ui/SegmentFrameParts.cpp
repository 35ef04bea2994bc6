/*
 * Turns tables of TKeyBinding rows into the controls of a settings frame and moves values between
 * those controls and a tool's keyed settings. The table functions produce the rows, Build creates
 * and lays out a control for each row, and controls_ then finds controls, labels and browse
 * buttons by name. Frames call Build first, FillColumn next if a group should stretch, and Finish
 * last, because each step reads what the one before recorded. ToControls, Validate and ToTool walk
 * the same table in the same order, so a setting is described in one row. EnableAll works out the
 * enabled state afresh from the check marks.
 */
#include "tools/segment/ui/SegmentFrameParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <deque>
#include <utility>

#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/PolygonListEdit.h"
#include "tools/segment/SegmentParams.h"

namespace zyl::segmentui {

// The item's position is the value of the setting, so Polarity 1 shows "Light to dark"; inserting
// or reordering items changes what existing settings mean. The lists are filled by dynamic
// initialisation, so a table built during the static initialisation of another source file could
// copy them while they are still empty.
const std::vector<const char*> kPolarityItems = {"All transitions", "Light to dark", "Dark to light"};
const std::vector<const char*> kEdgeModeItems = {"Peak", "Threshold"};
const std::vector<const char*> kEdgeSelectItems = {"First",   "Largest",           "Last",
                                                   "Nearest", "First then nearest", "Largest then nearest"};
const std::vector<const char*> kMatchSelectItems = {"Match count", "RMS", "RMS factor (0=Count, 100=RMS)"};

namespace {

// "l" and the name without its lower-case prefix: eTraceLines → lTraceLines; a combo box's
// label keeps the prefix (lcbPolarity), so that "lPolarity" stays free for the frames.
std::string DefaultLabelName(const char* name, char kind = 0) {
  // A combo box named cbPolarity gives lcbPolarity, while an edit named eStepLength gives
  // lStepLength.
  if (kind == 'x') return std::string("l") + name;
  size_t i = 0;
  while (name[i] && std::islower(static_cast<unsigned char>(name[i]))) ++i;
  return std::string("l") + (name + i);
}

// Swaps the lower-case prefix for "bBrowse": eTraceLines gives bBrowseTraceLines. Names that
// differ only in that prefix give the same result, so a control must not share the rest of its
// name with an edit that has a picker, or EnableAll would switch that edit's button too.
std::string BrowseName(const char* name) {
  size_t i = 0;
  while (name[i] && std::islower(static_cast<unsigned char>(name[i]))) ++i;
  return std::string("bBrowse") + (name + i);
}

// The lower-case edit kinds have a picker button; their capitals are the same edits without one.
bool HasBrowse(char kind) { return kind == 'f' || kind == 'i' || kind == 't'; }
bool IsEdit(char kind) { return std::string("fFiItT").find(kind) != std::string::npos; }

}  // namespace

// The trace-line and edge controls of one match; `s` is "" or "2".
std::vector<TKeyBinding> TraceBindings(const char* page, const std::string& s, bool maxThreshold, bool refFirst) {
  // A row stores bare char pointers, so the text must outlive this call. A deque keeps its
  // elements in place when it grows at the end; a vector would move the strings and leave earlier
  // c_str() pointers dangling. Every call adds its names again and none are removed.
  static std::deque<std::string> names;  // the names live as long as the tables
  auto n = [&](const std::string& v) {
    names.push_back(v + s);
    return names.back().c_str();
  };
  const char* use = n("cbUseTraceLineCount");
  // With s = "2" this is "!cbUseTraceLineCount2", the rule that enables the step length just while
  // the count box is unchecked. Count and step length therefore exclude each other.
  const std::string notUse = std::string("!") + use;
  names.push_back(notUse);
  const char* notUseName = names.back().c_str();
  const char* pth = n("cbPThresholdActive");
  const char* maxth = n("cbMaxThresholdActive");
  std::vector<TKeyBinding> t = {
      {page, "gbTraceLines:Tracelines#0", use, n("UseTraceLineCount"), 'c', "Use trace line count"},
      {page, "gbTraceLines:Tracelines#0", n("eTraceLines"), n("TraceLines"), 'i', "Count", use},
      {page, "gbTraceLines:Tracelines#0", n("eStepLength"), n("StepLength"), 'f', "Step length", notUseName},
      {page, "gbTraceLines:Tracelines#0", n("rbPixels"), n("PixStep"), 'r', "Pixels", notUseName, 1},
      {page, "gbTraceLines:Tracelines#0", n("rbRefCoord"), n("PixStep"), 'r', "Ref. coord.", notUseName, 0},
      {page, "gbTraceLines:Tracelines#0", n("eTraceStart"), n("TraceStart"), 'f', "Start point"},
      {page, "gbTraceLines:Tracelines#0", n("eTraceStop"), n("TraceStop"), 'f', "End point"},
      {page, "gbTraceLines:Tracelines#0", n("eTraceStep"), n("TraceStep"), 'f', "Trace step (pixels)"},
      {page, "gbTraceLines:Tracelines#0", n("eTraceWidth"), n("TraceWidth"), 'i', "Line width (pixels)"},
      {page, "gbDetection:Edge detection#1", n("eSmoothBase"), n("SmoothBase"), 'i', "Smooth base"},
      {page, "gbDetection:Edge detection#1", n("eSmoothCount"), n("SmoothCount"), 'i', "Smooth counter"},
      {page, "gbDetection:Edge detection#1", n("eDifferentiation"), n("Differentiation"), 'i', "Differentiation"},
      {page, "gbDetection:Edge detection#1", pth, n("PThresholdActive"), 'c', "Percent threshold"},
      {page, "gbDetection:Edge detection#1", n("ePThreshold"), n("PThreshold"), 'f', "", pth},
      {page, "gbDetection:Edge detection#1", n("eEdgeThreshold"), n("EdgeThreshold"), 'f', "Threshold", nullptr, 0, {}, n("lThreshold")},
      {page, "gbDetection:Edge detection#1", n("cbPolarity"), n("Polarity"), 'x', "Polarity", nullptr, 0, kPolarityItems},
      {page, "gbDetection:Edge detection#1", n("cbEdgeMode"), n("EdgeMode"), 'x', "Mode", nullptr, 0, kEdgeModeItems},
      {page, "gbDetection:Edge detection#1", n("cbEdgeSelect"), n("EdgeSelect"), 'x', "Edge choice", nullptr, 0, kEdgeSelectItems},
  };
  // The indexes are the two PixStep radio rows, after the count box, the count and the step
  // length; a row inserted before them shifts these numbers. Only the order on screen changes,
  // since each row carries its own Tag.
  if (refFirst) std::swap(t[3], t[4]);  // "Ref. coord." then "Pixels"
  // The box goes in directly before its edit, because an edit without a caption joins the row of
  // the entry before it.
  if (maxThreshold) {
    t.push_back({page, "gbDetection:Edge detection#1", maxth, n("MaxThresholdActive"), 'c', "Max threshold (peak only)"});
    t.push_back({page, "gbDetection:Edge detection#1", n("eMaxThreshold"), n("MaxThreshold"), 'f', "", maxth});
  }
  return t;
}

// The fit controls of one match.
std::vector<TKeyBinding> FitBindings(const char* page, const std::string& s, const std::vector<const char*>& fits,
                                     bool refFirst) {
  // Kept for the life of the program for the same reason as in TraceBindings: the rows point into
  // these strings.
  static std::deque<std::string> names;
  auto n = [&](const std::string& v) {
    names.push_back(v + s);
    return names.back().c_str();
  };
  // These three switches are both controls of their own and the EnabledBy rule of the rows after
  // them, so one pointer serves for both and the names can't drift apart.
  const char* worse = n("cbStopIfWorseActive");
  const char* stop = n("cbStopPercentActive");
  const char* final = n("cbFinalFitActive");
  std::vector<TKeyBinding> t = {
      {page, "gbPolygonMatch:Polygon match#0", n("cbEdgeMatchType"), n("EdgeMatchType"), 'x', "Parameters to adjust", nullptr, 0, fits},
      {page, "gbPolygonMatch:Polygon match#0", n("eEdgeMatchCount"), n("EdgeMatchCount"), 'i', "Max repeat count"},
      {page, "gbPolygonMatch:Polygon match#0", worse, n("StopIfWorseActive"), 'c', "Stop if result deteriorates"},
      {page, "gbPolygonMatch:Polygon match#0", n("cbMatchSelect"), n("MatchSelect"), 'x', "", worse, 0, kMatchSelectItems},
      {page, "gbPolygonMatch:Polygon match#0", n("eRMSFactor"), n("RMSFactor"), 'f', "RMS factor", worse},
      {page, "gbPolygonMatch:Polygon match#0", n("eHysteresis"), n("Hysteresis"), 'f', "Hysteresis (%)", worse},
      {page, "gbPolygonMatch:Polygon match#0", stop, n("StopPercentActive"), 'c', "Abort if fit % is less than"},
      {page, "gbPolygonMatch:Polygon match#0", n("eStopPercent"), n("StopPercent"), 'f', "", stop},
      {page, "gbPolygonMatch:Polygon match#0", n("eKeepPercent"), n("KeepPercent"), 'f', "Keep best points (%)"},
      {page, "gbPolygonMatch:Polygon match#0", final, n("FinalFitActive"), 'c', "Perform final fit with distance constraints"},
      {page, "gbPolygonMatch:Polygon match#0", n("eFinalFitDistance"), n("FinalFitDistance"), 'f', "Final fit max distance", final, 0,
       {}, nullptr, true},
      {page, "gbPolygonMatch:Polygon match#0", n("rbFinalFitPixels"), n("FinalFitPixels"), 'r', "Pixels", final, 1},
      {page, "gbPolygonMatch:Polygon match#0", n("rbFinalFitRefCoord"), n("FinalFitPixels"), 'r', "Result coord.", final, 0},
  };
  // Relies on the two FinalFitPixels radio rows being the last of the table; rows added later
  // belong before them or after this swap.
  if (refFirst) std::swap(t[t.size() - 2], t[t.size() - 1]);  // "Result coord." then "Pixels"
  return t;
}

const std::vector<TLimitBinding> kMatchLimits = {
    {"cbMinPercentActive", "MinPercentActive", "Min fit percentage", "eMinPercent", "MinPercent"},
    {"cbMaxRMSActive", "MaxRMSActive", "Max RMS", "eMaxRMS", "MaxRMS"},
    {"cbMaxMovementActive", "MaxMovementActive", "Max movement", "eMaxMovement", "MaxMovement"},
    {"cbMaxOffsetXActive", "MaxOffsetXActive", "Max offset X (abs)", "eMaxOffsetX", "MaxOffsetX"},
    {"cbMaxOffsetYActive", "MaxOffsetYActive", "Max offset Y (abs)", "eMaxOffsetY", "MinOffsetY"},
    {"cbMinIntensityActive", "MinIntensityActive", "Min intensity", "eMinIntensity", "MinIntensity"},
    {"cbMaxIntensityActive", "MaxIntensityActive", "Max intensity", "eMaxIntensity", "MaxIntensity"}};

// Each limit becomes two neighbouring rows, a check box and an uncaptioned edit, which Build puts
// on one line. The limit's box name is also the edit's EnabledBy rule. Pointers are copied, not
// text, so the strings of the limits must outlive the table.
void AddLimitBindings(std::vector<TKeyBinding>& table, const char* page, const char* group,
                      const std::vector<TLimitBinding>& limits) {
  for (const TLimitBinding& l : limits) {
    table.push_back({page, group, l.Box, l.Key, 'c', l.Caption});
    table.push_back({page, group, l.Edit, l.Value, l.Kind, "", l.Box});
  }
}

std::vector<TKeyBinding> SortBindings(const char* group, const std::vector<const char*>& sortItems) {
  return {
      {"Advanced", group, "cbSortOrder", "SortOrder", 'x', "Sort output by", nullptr, 0, sortItems},
      {"Advanced", group, "cbReverseSort", "ReverseSort", 'c', "Rev"},
      {"Advanced", group, "eDistThresholdX", "DistThresholdX", 'f', "Grid threshold X"},
      {"Advanced", group, "cbAscendingX", "AscendingX", 'c', "Asc"},
      {"Advanced", group, "eDistThresholdY", "DistThresholdY", 'f', "Grid threshold Y"},
      {"Advanced", group, "cbAscendingY", "AscendingY", 'c', "Asc"},
  };
}

// These controls have no EnabledBy rule in SortBindings, so EnableAll leaves them alone and the
// state set here lasts until the next call. The names are not checked for null: the SortBindings
// rows must have been through Build, which also makes the labels and browse buttons listed here.
void EnableGridSort(const TKeyControls& controls, bool grid) {
  for (const char* n : {"lDistThresholdX", "cbAscendingX", "eDistThresholdX", "bBrowseDistThresholdX", "lDistThresholdY",
                        "cbAscendingY", "eDistThresholdY", "bBrowseDistThresholdY"})
    controls.Control(n)->setEnabled(grid);
}

// If tabs is not a QTabWidget, the page is still created as its child and returned, but no tab is
// added.
QWidget* SubPage(QWidget* tabs, const char* name, const char* caption) {
  auto* t = qobject_cast<QTabWidget*>(tabs);
  auto* w = new QWidget(tabs);
  w->setObjectName(name);
  new QVBoxLayout(w);
  if (t) t->addTab(w, caption);
  return w;
}

// The page must already have a layout, as the group is appended to it. The combo comes back empty
// for the caller to fill, and belongs to the group box.
QComboBox* AddReferenceGroup(QWidget* page) {
  QGroupBox* group = frameui::Group(page, "gbReference", "Coordinate system");
  auto* grid = new QGridLayout(group);
  grid->addWidget(frameui::Label(group, "lReference", "Reference"), 0, 0);
  auto* combo = new QComboBox(group);
  combo->setObjectName("cbReference");
  combo->setToolTip("reference for baseline");
  grid->addWidget(combo, 0, 1);
  grid->setColumnStretch(1, 1);
  page->layout()->addWidget(group);
  return combo;
}

// The grid must already be installed on a widget, which becomes the editor's parent. The editor
// takes the row after the last one, across all three columns of label, field and browse button.
TStrArrEdit4* AddRoiEditor(QGridLayout* roi) {
  auto* edit = new TStrArrEdit4(roi->parentWidget());
  edit->setObjectName("StrArrEdit");
  edit->SetAllowBrowse(true);
  edit->SetDecimals(1);
  edit->SetGridEnabled(false);
  edit->SetDefaultTraceEnabled(false);
  edit->SetCustomTraceEnabled(false);
  edit->SetDefaultMatchEnabled(false);
  edit->SetCustomMatchEnabled(false);
  roi->addWidget(edit, roi->rowCount(), 0, 1, 3);
  return edit;
}

// Columns come into being when Build places a group on the page, so before that, or for an unknown
// page or column, the result is null.
QVBoxLayout* TKeyControls::PageColumn(const std::string& page, int column) const {
  auto it = columns_.find(page);
  if (it == columns_.end() || column < 0 || column >= static_cast<int>(it->second.size())) return nullptr;
  return it->second[static_cast<size_t>(column)];
}

// Finds or creates the grid a row belongs to. "gbDetection:Edge detection#1" splits into column 1,
// object name gbDetection and caption "Edge detection". Without '#' the column is 0, and without
// ':' the object name is empty.
QGridLayout* TKeyControls::Group(TCustomCheckerToolConfig& frame, const std::string& page, const char* group) {
  std::string groupText = group ? group : "";
  int column = 0;
  if (const size_t hash = groupText.rfind('#'); hash != std::string::npos) {
    // Digits must follow the last '#', otherwise std::stoi throws; a caption therefore can't
    // contain a '#' of its own unless a column number ends the text.
    column = std::stoi(groupText.substr(hash + 1));
    groupText.resize(hash);
  }
  std::string name, caption = groupText;
  if (const size_t colon = groupText.find(':'); colon != std::string::npos)
    name = groupText.substr(0, colon), caption = groupText.substr(colon + 1);
  // Page and caption alone identify a group. Two groups with the same caption on a page, including
  // two "-" panels, share one grid, and the first row to mention it decides its column and object
  // name.
  const std::string key = page + "/" + caption;
  if (auto it = groups_.find(key); it != groups_.end()) return it->second;
  // Throws std::out_of_range when a row names a page that was not handed to Build.
  QWidget* container = pages_.at(page);
  std::vector<QVBoxLayout*>& cols = columns_[page];
  if (cols.empty()) {
    auto* outer = qobject_cast<QVBoxLayout*>(container->layout());
    if (!outer) outer = new QVBoxLayout(container);
    auto* row = new QHBoxLayout;
    outer->addLayout(row);
    cols.push_back(new QVBoxLayout);
    row->addLayout(cols[0]);
  }
  // Creates every column up to the one asked for, so a page whose first group is in column 1 also
  // gets an empty column 0. The horizontal row is not stored; it is reached as the parent layout
  // of the first column.
  while (static_cast<int>(cols.size()) <= column) {
    auto* row = qobject_cast<QHBoxLayout*>(cols[0]->parent());
    cols.push_back(new QVBoxLayout);
    if (row) row->addLayout(cols.back());
  }
  // "-": a plain panel instead of a group box
  QWidget* box = caption == "-" ? new QWidget(container) : frameui::Group(container, {}, QString::fromStdString(caption));
  box->setObjectName(QString::fromStdString(name));
  auto* grid = new QGridLayout(box);
  if (caption == "-") grid->setContentsMargins(0, 0, 0, 0);
  grid->setColumnStretch(1, 1);
  cols[static_cast<size_t>(column)]->addWidget(box);
  groups_[key] = grid;
  (void)frame;
  return grid;
}

// Works in two passes: the first creates and places the controls in table order, the second
// connects their signals. Row order matters, since radio buttons pair with, and uncaptioned edits
// join, the row directly before them. The handlers capture this object, so it must stay at its
// address as long as the frame's controls can send signals.
void TKeyControls::Build(TCustomCheckerToolConfig& frame, std::vector<TKeyBinding> table,
                         const std::map<std::string, QWidget*>& pages) {
  table_ = std::move(table);
  pages_ = pages;
  const TKeyBinding* previous = nullptr;
  QHBoxLayout* radioRow = nullptr;  // the buttons of the last captioned radio row
  for (const TKeyBinding& b : table_) {
    QGridLayout* g = Group(frame, b.Page, b.Group);
    QWidget* parent = g->parentWidget();
    // Compares text, not pointers, and the whole Group string: "Tracelines" and "Tracelines#0"
    // share a grid but do not count as the same group here, so rows meant to join must spell it
    // alike.
    const bool sameGroup = previous && std::string(previous->Page) == b.Page && std::string(previous->Group ? previous->Group : "") == (b.Group ? b.Group : "");
    int row = g->count() == 0 ? 0 : g->rowCount();  // an empty grid counts one row
    QWidget* w = nullptr;
    const std::string labelName = b.LabelName ? b.LabelName : DefaultLabelName(b.Name, b.Kind);
    if (b.Kind == 'c') {
      auto* c = frameui::Check(parent, b.Name, b.Caption);
      g->addWidget(c, row, 0, 1, 3);
      w = c;
    } else if (b.Kind == 'r') {
      auto* r = frameui::Radio(parent, b.Name, b.Caption);
      // Qt would otherwise treat all radio buttons of one parent as a single set, mixing the
      // buttons of different keys, and would refuse to uncheck the checked one. Exclusion is done
      // per key in the toggled handler below.
      r->setAutoExclusive(false);
      const bool pairs = sameGroup && previous->Kind == 'r' && std::string(previous->Key) == b.Key;
      if (pairs && radioRow) {
        // The last item is the stretch, so the button goes in before it: with one button and the
        // stretch the count is 2 and the new button gets index 1.
        radioRow->insertWidget(radioRow->count() - 1, r);
      } else if (pairs) {
        // The row count is now one past the first button. In "Tracelines" the first PixStep button
        // is in row 3, the count is 4, and the second lands in row 3, column 1. A third button
        // without a row caption would land on the same cells.
        g->addWidget(r, row - 1, 1, 1, 2);
      } else if (!b.Items.empty()) {
        // a row caption before the radio buttons, which stand side by side in the field and
        // browse columns: the browse column stays as narrow as its buttons
        QLabel* l = frameui::Label(parent, QString::fromStdString(labelName), b.Items[0]);
        controls_[labelName] = l;
        g->addWidget(l, row, 0);
        radioRow = new QHBoxLayout;
        radioRow->addWidget(r);
        radioRow->addStretch();
        g->addLayout(radioRow, row, 1, 1, 2);
      } else {
        // Forgets an earlier captioned row, so that this button's partner is placed beside it and
        // not in that row.
        radioRow = nullptr;
        g->addWidget(r, row, 0);
      }
      w = r;
    } else if (b.Kind == 'x') {
      auto* c = new QComboBox(parent);
      c->setObjectName(b.Name);
      for (const char* item : b.Items) c->addItem(item);
      if (*b.Caption) {
        QLabel* l = frameui::Label(parent, QString::fromStdString(labelName), b.Caption);
        controls_[labelName] = l;
        g->addWidget(l, row, 0);
        g->addWidget(c, row, 1, 1, 2);
      } else {
        g->addWidget(c, row, 0, 1, 3);
      }
      w = c;
    } else {
      auto* e = frameui::Edit(parent, b.Name);
      // The kind of the previous row is read only when sameGroup holds, which also guarantees that
      // previous is not null.
      const bool joins = !*b.Caption && sameGroup && (previous->Kind == 'c' || previous->Kind == 'r');
      if (joins) {
        // Goes back to the row of the box. In "Edge detection" the percent threshold box is in row
        // 3 and the count is 4, so its edit goes to row 3, column 1, with the browse button in
        // column 2.
        --row;
        if (QLayoutItem* item = g->itemAtPosition(row, 0)) {
          // the check box gives up the columns of the edit
          QWidget* first = item->widget();
          // The widget was fetched beforehand because removing it deletes its layout item. Without
          // the removal the box would keep spanning the columns where the edit and its button go.
          g->removeWidget(first);
          g->addWidget(first, row, 0);
        }
      } else if (*b.Caption) {
        QLabel* l = frameui::Label(parent, QString::fromStdString(labelName), b.Caption);
        controls_[labelName] = l;
        g->addWidget(l, row, 0);
      }
      if (!*b.Caption && !joins)
        g->addWidget(e, row, 0, 1, 2);
      else
        g->addWidget(e, row, 1);
      if (HasBrowse(b.Kind)) {
        QPushButton* browse = frameui::Browse(parent, QString::fromStdString(BrowseName(b.Name)));
        controls_[BrowseName(b.Name)] = browse;
        g->addWidget(browse, row, 2);
        QObject::connect(browse, &QPushButton::clicked, &frame, [&frame, e] { frame.BrowseValueEdit(e); });
      }
      w = e;
    }
    controls_[b.Name] = w;
    previous = &b;
  }
  // The rules are applied before the callback, so a frame's OnSwitch sees the new states and can
  // override them.
  auto changed = [this] {
    EnableAll();
    if (OnSwitch) OnSwitch();
  };
  // Connecting only now keeps the handlers quiet while combo boxes are filled, when the first item
  // added already changes the index. EnableAll needs every control registered, and a rule may name
  // a switch that comes later in the table.
  for (const TKeyBinding& b : table_) {
    QWidget* w = Control(b.Name);
    if (b.Kind == 'c') QObject::connect(qobject_cast<QCheckBox*>(w), &QCheckBox::toggled, &frame, changed);
    if (b.Kind == 'x') QObject::connect(qobject_cast<QComboBox*>(w), &QComboBox::currentIndexChanged, &frame, changed);
    if (b.Kind == 'r') {
      auto* rb = qobject_cast<QRadioButton*>(w);
      const std::string key = b.Key, name = b.Name;
      QObject::connect(rb, &QRadioButton::toggled, &frame, [this, key, name, changed](bool on) {
        // Unchecking a partner emits its own toggled signal, so changed runs for the partner first
        // and then for this button. The partner's call arrives with on false and unchecks nothing
        // further, which ends the chain.
        if (on)
          for (const TKeyBinding& o : table_)
            if (o.Kind == 'r' && o.Key == key && o.Name != name) qobject_cast<QRadioButton*>(Control(o.Name))->setChecked(false);
        changed();
      });
    }
  }
}

// Meant to run once, after all groups are placed: a second call would add another stretch, and a
// widget appended afterwards would sit below the stretch.
void TKeyControls::Finish() {
  for (auto& [page, cols] : columns_)
    for (QVBoxLayout* c : cols) {
      // the column's groups put their fields at one x
      std::vector<QWidget*> groups;
      for (int i = 0; i < c->count(); ++i)
        if (QWidget* w = c->itemAt(i)->widget())
          for (const auto& [key, grid] : groups_)
            if (grid->parentWidget() == w) groups.push_back(w);
      frameui::AlignFirstColumns(groups);
      // A column with a filling group gets no stretch, as the two would divide the free height
      // between them.
      if (std::find(filled_.begin(), filled_.end(), c) == filled_.end()) c->addStretch(1);
    }
}

// Needs the column that Build creates and has to come before Finish, which reads filled_. For a
// page without columns it does nothing.
void TKeyControls::FillColumn(const std::string& page, QWidget* group) {
  QVBoxLayout* column = PageColumn(page);
  if (!column) return;
  column->setStretchFactor(group, 1);
  filled_.push_back(column);
}

// Looks up labels and browse buttons as well as the controls themselves; an unknown name gives
// null. The typed variants also give null when the name belongs to another type of widget.
QWidget* TKeyControls::Control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}
QLineEdit* TKeyControls::Edit(const std::string& name) const { return qobject_cast<QLineEdit*>(Control(name)); }
QCheckBox* TKeyControls::Check(const std::string& name) const { return qobject_cast<QCheckBox*>(Control(name)); }
QComboBox* TKeyControls::Combo(const std::string& name) const { return qobject_cast<QComboBox*>(Control(name)); }
QLabel* TKeyControls::Label(const std::string& name) const { return qobject_cast<QLabel*>(Control(name)); }
// Takes the name of the edit, not of the button: "eStepLength" finds bBrowseStepLength. Kinds
// without a picker give null.
QWidget* TKeyControls::Browse(const std::string& name) const { return Control(BrowseName(name.c_str())); }

// The caption is passed bare, for example "Edge detection", without the object name before ':' or
// the column after '#'.
QGridLayout* TKeyControls::GroupLayout(const std::string& page, const std::string& caption) const {
  auto it = groups_.find(page + "/" + caption);
  return it == groups_.end() ? nullptr : it->second;
}

// The row's Kind decides the cast, and static_cast does not check it: 'c' needs a logic setting,
// 'x' and 'i' an integer, 't' a text and 'f' a float. Only radio buttons look at the setting's
// actual kind.
void TKeyControls::ToControls(segment::TKeyedParams& p) const {
  for (const TKeyBinding& b : table_) {
    TDynVar& v = p.At(b.Key);
    QWidget* w = Control(b.Name);
    auto* browse = qobject_cast<QAbstractButton*>(Browse(b.Name));
    // Holds back the change handlers while values are loaded, so that rules and OnSwitch don't run
    // on a half-filled frame. They run once after the loop instead.
    QSignalBlocker block(w);
    switch (b.Kind) {
      case 'c': DynBoolToCheckBox(qobject_cast<QAbstractButton*>(w), static_cast<TDynBool&>(v)); break;
      case 'r': {
        const int value = v.GetKind() == TDynVar::kBool ? (static_cast<TDynBool&>(v).Value() ? 1 : 0)
                                                        : static_cast<TDynInt&>(v).Constant;
        // Each button is set from the value itself, because with signals blocked the handler that
        // unchecks its partners does not run. A PixStep of true counts as 1 and checks "Pixels"
        // (Tag 1) and unchecks "Ref. coord." (Tag 0).
        qobject_cast<QRadioButton*>(w)->setChecked(value == b.Tag);
        break;
      }
      case 'x': DynIntToComboBox(qobject_cast<QComboBox*>(w), static_cast<TDynInt&>(v)); break;
      case 't':
      case 'T': DynStringToEdit(qobject_cast<QLineEdit*>(w), browse, static_cast<TDynString&>(v)); break;
      case 'i':
      case 'I': DynIntToEdit(qobject_cast<QLineEdit*>(w), browse, static_cast<TDynInt&>(v)); break;
      default: DynFloatToEdit(qobject_cast<QLineEdit*>(w), browse, static_cast<TDynFloat&>(v), 3); break;
    }
  }
  EnableAll();
  if (OnSwitch) OnSwitch();
}

// ToTool writes row by row, so an edit that fails to parse there would leave the earlier settings
// already changed; checking all edits beforehand avoids that. The check follows the setting's
// kind, and text settings are not checked.
void TKeyControls::Validate(segment::TKeyedParams& p) const {
  for (const TKeyBinding& b : table_) {
    if (!IsEdit(b.Kind)) continue;
    const TDynVar& v = p.At(b.Key);
    auto* e = Edit(b.Name);
    if (v.GetKind() == TDynVar::kFloat) CheckDynFloatEdit(e, v);
    if (v.GetKind() == TDynVar::kInt) CheckDynIntEdit(e, v);
  }
}

void TKeyControls::ToTool(segment::TKeyedParams& p) const {
  for (const TKeyBinding& b : table_) {
    TDynVar& v = p.At(b.Key);
    QWidget* w = Control(b.Name);
    auto* browse = qobject_cast<QAbstractButton*>(Browse(b.Name));
    switch (b.Kind) {
      case 'c': CheckBoxToDynBool(qobject_cast<QAbstractButton*>(w), static_cast<TDynBool&>(v)); break;
      case 'r':
        // Only the checked button writes its Tag; if none of a key's buttons is checked, the
        // setting keeps its value.
        if (qobject_cast<QRadioButton*>(w)->isChecked()) p.Set(b.Key, b.Tag);
        break;
      case 'x': ComboBoxToDynInt(qobject_cast<QComboBox*>(w), static_cast<TDynInt&>(v)); break;
      case 't':
      case 'T': EditToDynString(qobject_cast<QLineEdit*>(w), browse, static_cast<TDynString&>(v)); break;
      case 'i':
      case 'I': EditToDynInt(qobject_cast<QLineEdit*>(w), browse, static_cast<TDynInt&>(v)); break;
      default: EditToDynFloat(qobject_cast<QLineEdit*>(w), browse, static_cast<TDynFloat&>(v)); break;
    }
  }
}

// Rows without a rule are skipped and keep whatever state the frame gave them. A rule looks at
// whether a switch is checked, not at whether it is enabled, so a checked but disabled switch
// still enables its dependants.
void TKeyControls::EnableAll() const {
  for (const TKeyBinding& b : table_) {
    if (!b.EnabledBy) continue;
    bool on = true;
    std::string rule = b.EnabledBy;
    size_t start = 0;
    // Takes the terms between '&' one by one, and all must hold. For "!cbUseTraceLineCount" there
    // is one term: the '!' is cut off, and a checked box gives true != true, so the control is
    // disabled. After the last term start is past the end and the loop stops.
    while (start <= rule.size()) {
      size_t end = rule.find('&', start);
      if (end == std::string::npos) end = rule.size();
      std::string term = rule.substr(start, end - start);
      const bool invert = !term.empty() && term[0] == '!';
      if (invert) term.erase(0, 1);
      // A term that names no button of the table is ignored and does not disable the control.
      if (auto* sw = qobject_cast<QAbstractButton*>(Control(term))) on = on && (sw->isChecked() != invert);
      start = end + 1;
    }
    Control(b.Name)->setEnabled(on);
    if (QWidget* br = Browse(b.Name); br && !b.BrowseFree) br->setEnabled(on);
    const std::string labelName = b.LabelName ? b.LabelName : DefaultLabelName(b.Name, b.Kind);
    if (QWidget* l = Control(labelName)) l->setEnabled(on);
  }
}

}  // namespace zyl::segmentui
