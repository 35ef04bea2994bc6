/*
 * Builds the Qt controls that edit a 3D tool's settings and stores, for each control, closures
 * that move its value to and from the tool. The builders append these closures to `bindings_`, and
 * `ToolToControls`, `ValidateControls` and `ControlsToTool` walk that list in build order, so a
 * closure can rely on controls built earlier. Tool and result combo pairs are also listed in
 * `pickers_`, so one pair can be refilled without a full pass. Layout is settled later: the first
 * show narrows the number edits, and an event-driven aligner lines up the fields of separate
 * groups.
 */
#include "tools/geometry3d/ui/Geometry3DConfig.h"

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
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <cstdlib>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

using namespace frameui;

// The Setup page is made while `tsVisualisation` is still null, so `AddColumnPage` leaves it where
// it was added. A derived constructor body runs after this one, so its builders find both pages in
// place.
TGeometry3DConfig::TGeometry3DConfig(QWidget* parent, const char* className, bool resultReference,
                                     bool visualisation)
    : TCustomCheckerToolConfig(parent), resultReference_(resultReference) {
  setObjectName(className);
  // a tall Setup page beside short ones takes two columns: about 1100 px still fit a
  // 1366 x 768 screen beside the dialog's buttons
  BalancedPageWidth = 1100;
  tsSetup = AddColumnPage("tsSetup", "Setup");
  if (visualisation) {
    tsVisualisation = AddPage("tsVisualisation", "Visualisation");
    OverlayColorSelector = AddOverlayColorSelector(tsVisualisation);
  }
}

// The stretch stays the last item of the column and takes the spare height, which keeps the groups
// packed at the top; `AddGroup` counts on it being there.
QWidget* TGeometry3DConfig::AddColumnPage(const char* name, const QString& caption) {
  QWidget* page = AddPage(name, caption);
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  // Pages added after "Visualisation" go before it.
  if (tsVisualisation) {
    QTabWidget* tabs = PageControl();
    // `removeTab` detaches the page without deleting it. The index of "Visualisation" is looked up
    // only after the removal: with Setup at 0, Visualisation at 1 and the new page at 2, the page
    // is taken out and put in at 1, moving Visualisation to 2.
    tabs->removeTab(tabs->indexOf(page));
    tabs->insertTab(tabs->indexOf(tsVisualisation), page, caption);
  }
  return page;
}

QGroupBox* TGeometry3DConfig::AddGroup(const char* name, const QString& caption, QWidget* page) {
  if (!page) page = tsSetup;
  QGroupBox* g = Group(page, name, caption);
  auto* column = qobject_cast<QVBoxLayout*>(page->layout());
  // `count() - 1` is the place of the closing stretch. The first group goes in at 0 (one item, the
  // stretch), the second at 1, below the first. On a page without a vertical box layout the group
  // is created but not inserted here.
  if (column) column->insertWidget(column->count() - 1, g);
  return g;
}

// The group must have either no layout or a grid, as Qt does not let a widget take a second
// layout. The stretch on column 1 makes the fields fill the width until `NarrowNumberGrids` takes
// it back for groups of number edits.
QGridLayout* TGeometry3DConfig::GridOf(QWidget* group) {
  auto* grid = qobject_cast<QGridLayout*>(group->layout());
  if (!grid) {
    grid = new QGridLayout(group);
    grid->setColumnMinimumWidth(0, kLabelWidth);
    grid->setColumnStretch(1, 1);
  }
  return grid;
}

namespace {
// A negative row means the row below the last one: with rows 0 and 1 filled, `rowCount` is 2 and
// so is the result. Callers that add several rows ask once and count on from there, because the
// answer changes as soon as a widget is added.
int RowOf(QGridLayout* grid, int row) {
  if (row >= 0) return row;
  // rowCount is 1 for an empty grid.
  return grid->count() == 0 ? 0 : grid->rowCount();
}
}  // namespace

// The label's name is the buddy's with its first letter replaced by "l": "eAxisX" gives "lAxisX".
// The buddy therefore needs its object name before this call.
QLabel* TGeometry3DConfig::AddLabel(QWidget* group, const QString& text, int row, int column, QWidget* buddy) {
  QLabel* l = Label(group, buddy ? "l" + buddy->objectName().mid(1) : QString(), text);
  if (buddy) l->setBuddy(buddy);
  GridOf(group)->addWidget(l, row, column);
  return l;
}

// The walkers skip an empty function, so a binding may leave out its check. The closures keep
// plain pointers to controls, which must live as long as the frame.
void TGeometry3DConfig::Bind(std::function<void(TCustomCheckerTool&)> show, std::function<void(TCustomCheckerTool&)> apply,
                             std::function<void(TCustomCheckerTool&)> check) {
  bindings_.push_back({std::move(show), std::move(apply), std::move(check)});
}

QComboBox* TGeometry3DConfig::AddReferenceGroup(const QString& caption, const char* combo, const QString& label,
                                                const char* group) {
  QGroupBox* g = AddGroup(group, caption);
  auto* c = new QComboBox(g);
  c->setObjectName(combo);
  c->setMinimumWidth(160);
  AddLabel(g, label, 0, 0, c);
  GridOf(g)->addWidget(c, 0, 1);
  // One field for the whole frame: a second reference group would replace the first here, though
  // both stay bound.
  cbReference = c;
  Bind([this, c](TCustomCheckerTool& t) { FillToolReferenceCombo(t, c); },
       [this, c](TCustomCheckerTool& t) { ApplyReferenceCombo(t, c); });
  return c;
}

// `kind` and `enabled` are asked at every pass, not once, so a picker can follow radio buttons or
// other controls of the frame. An empty `enabled` means the picker is in use at all times. The two
// rows are `row` and `row + 1`, from a single `RowOf` call made before anything is added.
void TGeometry3DConfig::AddPicker(QWidget* group, const char* toolName, const char* resultName, TRefAccess ref,
                                  std::function<TPickKind()> kind, bool is3D, std::function<bool()> enabled) {
  QGridLayout* grid = GridOf(group);
  const int row = RowOf(grid, -1);
  auto* t = new QComboBox(group);
  t->setObjectName(toolName);
  t->setMinimumWidth(160);
  auto* i = new QComboBox(group);
  i->setObjectName(resultName);
  i->setMinimumWidth(160);
  AddLabel(group, "Tool", row, 0, nullptr);
  grid->addWidget(t, row, 1, 1, 2);
  AddLabel(group, "Result", row + 1, 0, nullptr);
  grid->addWidget(i, row + 1, 1, 1, 2);
  const int extra = is3D ? 1 : 0;
  pickers_.push_back({t, i, ref, kind, extra, enabled});
  // `activated` comes only from a choice by the user, so filling the combo from code does not
  // start a refresh in the middle of the setup.
  connect(t, &QComboBox::activated, this, [this, t] { RefreshPicker(t); });
  Bind([this, t, i, ref, kind, extra, enabled](TCustomCheckerTool& tool) {
         SetupPicker(kind(), t, i, ref(tool), extra, !enabled || enabled());
       },
       [this, t, i, ref, kind, extra](TCustomCheckerTool& tool) { ref(tool) = GetPicked(kind(), t, i, extra); });
}

// Unlike the other builders, this one hands `row` to the grid unchanged, so −1 does not append;
// the pair takes `column` and `column + 1`. The kind is fixed and is wrapped in a function only to
// fit `TPicker`.
void TGeometry3DConfig::AddPickerAt(QWidget* group, int row, int column, const char* toolName, const char* resultName,
                                    TRefAccess ref, TPickKind kind, std::function<bool()> enabled, bool is3D) {
  auto* t = new QComboBox(group);
  t->setObjectName(toolName);
  t->setMinimumWidth(140);
  auto* i = new QComboBox(group);
  i->setObjectName(resultName);
  i->setMinimumWidth(140);
  GridOf(group)->addWidget(t, row, column);
  GridOf(group)->addWidget(i, row, column + 1);
  auto k = [kind] { return kind; };
  const int extra = is3D ? 1 : 0;
  pickers_.push_back({t, i, ref, k, extra, enabled});
  connect(t, &QComboBox::activated, this, [this, t] { RefreshPicker(t); });
  Bind([this, t, i, ref, kind, enabled, extra](TCustomCheckerTool& tool) {
         SetupPicker(kind, t, i, ref(tool), extra, !enabled || enabled());
       },
       [this, t, i, ref, kind, extra](TCustomCheckerTool& tool) { ref(tool) = GetPicked(kind, t, i, extra); });
}

// Reads the link from the tool, so a choice made in the combos but not yet applied is replaced.
// `RefreshPicker` is the one that works from the combos alone. Without a tool nothing happens.
void TGeometry3DConfig::SetupPickerOf(QComboBox* toolCombo) {
  if (!Tool()) return;
  for (const TPicker& p : pickers_)
    if (p.Tool == toolCombo) SetupPicker(p.Kind(), p.Tool, p.Item, p.Ref(*Tool()), p.Extra, !p.Enabled || p.Enabled());
}

// The stored tool is matched by its name. With entries "None", "A", "B" and "B" stored, index 2 is
// shown; a tool that is not listed, or none, shows index 0, and the next apply writes what index 0
// stands for. An empty list gives index −1, which is written as null.
QComboBox* TGeometry3DConfig::AddToolChoice(QWidget* group, const QString& label, const char* name,
                                            std::function<std::vector<std::string>(TCustomCheckerTool&)> entries,
                                            std::function<TCustomCheckerTool*&(TCustomCheckerTool&)> field,
                                            bool firstIsNone, int row) {
  QGridLayout* grid = GridOf(group);
  row = RowOf(grid, row);
  auto* c = new QComboBox(group);
  c->setObjectName(name);
  c->setMinimumWidth(160);
  AddLabel(group, label, row, 0, c);
  grid->addWidget(c, row, 1, 1, 2);
  Bind(
      [c, entries, field](TCustomCheckerTool& t) {
        c->clear();
        for (const std::string& e : entries(t)) c->addItem(ToQ(e));
        const TCustomCheckerTool* chosen = field(t);
        const int i = chosen ? c->findText(ToQ(chosen->GetName())) : -1;
        c->setCurrentIndex(i >= 0 ? i : (c->count() ? 0 : -1));
      },
      [c, field, firstIsNone](TCustomCheckerTool& t) {
        // With `firstIsNone` the first entry is never looked up by name, so its text can be
        // anything.
        field(t) = c->currentIndex() < 0 || (firstIsNone && c->currentIndex() == 0)
                       ? nullptr
                       : t.Checker().FindTool(ToStd(c->currentText()));
      });
  return c;
}

void TGeometry3DConfig::RefreshPicker(QComboBox* toolCombo) {
  for (const TPicker& p : pickers_)
    if (p.Tool == toolCombo) RefreshItems(p.Kind(), p.Tool, p.Item, p.Extra);
}

// Runs the narrowing once only: it adds a stretch column to each grid it changes, and a second run
// would count that column as one of the grid's own and add another.
void TGeometry3DConfig::showEvent(QShowEvent* event) {
  // before the frame's first show measures its pages
  if (!narrowed_) {
    narrowed_ = true;
    NarrowNumberGrids();
  }
  TCustomCheckerToolConfig::showEvent(event);
}

// Works in two passes: the first picks the grids that qualify and narrows them, the second evens
// out the caption columns of those sharing a page. A single item of another sort, such as a combo
// box, leaves the whole grid at full width.
void TGeometry3DConfig::NarrowNumberGrids() {
  std::map<QWidget*, std::vector<QGridLayout*>> byPage;
  for (QGridLayout* g : findChildren<QGridLayout*>()) {
    std::vector<QLineEdit*> edits;
    struct TAcross {
      QWidget* W;
      int Row, RowSpan;
    };
    std::vector<TAcross> across;  // widgets spanning every column
    const int columns = g->columnCount();
    bool plain = g->count() > 0;
    for (int i = 0; plain && i < g->count(); ++i) {
      QWidget* w = g->itemAt(i)->widget();
      int row, column, rowSpan, columnSpan;
      g->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
      // Needs more than one column, since in a one-column grid every widget would count as
      // spanning.
      const bool spans = columns > 1 && column == 0 && columnSpan == columns;
      if (!w) {
        // An item without a widget is a spacer, which is accepted, or a nested layout, which rules
        // the grid out.
        plain = g->itemAt(i)->spacerItem() != nullptr;
      } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Only edits listed in `numbers_` pass. One built by `AddString` is not among them, so it
        // keeps its grid wide unless `NarrowLikeNumbers` was called for it.
        plain = std::find(numbers_.begin(), numbers_.end(), e) != numbers_.end() && !e->isReadOnly();
        edits.push_back(e);
      } else {
        // a plain widget across the grid holds a row of groups or buttons, narrowed apart
        plain = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                (spans && w->metaObject() == &QWidget::staticMetaObject);
        // Only noted here: re-adding a widget now would shift the item indexes this loop runs on.
        if (plain && spans) across.push_back({w, row, rowSpan});
      }
    }
    if (!plain || edits.empty()) continue;
    for (QLineEdit* e : edits) NumberWide(e);
    // Clears the stretch that `GridOf` gave column 1 and moves it to a new, empty column. In a
    // grid of 3 columns (0 to 2) that is column 3, which then takes all the spare width.
    for (int c = 0; c < columns; ++c) g->setColumnStretch(c, 0);
    g->setColumnStretch(columns, 1);
    // what spans the grid takes the room after the last column too, not widening the edits' columns
    for (const TAcross& a : across) {
      g->removeWidget(a.W);
      g->addWidget(a.W, a.Row, 0, a.RowSpan, columns + 1);
    }
    // The grid's parent is its group and the group's parent is the page, so the map key is
    // whatever widget holds the groups.
    if (g->parentWidget()) byPage[g->parentWidget()->parentWidget()].push_back(g);
  }
  // such groups side by side or stacked on one page start their edits at one x
  for (auto& [page, grids] : byPage) {
    if (!page || grids.size() < 2) continue;
    // The common width is the largest of the columns' minimum widths and their widgets' size
    // hints. With the minimum at 110 and captions of 90 and 130, both grids get 130. Widgets over
    // several columns are left out, as a long heading would push the edits right.
    int widest = 0;
    for (QGridLayout* g : grids) {
      widest = std::max(widest, g->columnMinimumWidth(0));
      for (int i = 0; i < g->count(); ++i) {
        int row, column, rowSpan, columnSpan;
        g->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        if (column == 0 && columnSpan == 1 && g->itemAt(i)->widget())
          widest = std::max(widest, g->itemAt(i)->widget()->sizeHint().width());
      }
    }
    for (QGridLayout* g : grids) g->setColumnMinimumWidth(0, widest);
  }
}

// Takes effect only if called before the first show, when the list is read.
void TGeometry3DConfig::NarrowLikeNumbers(const QLineEdit* edit) { numbers_.push_back(edit); }

// The label goes to `column`, the edit to `column + 1` and the button to `column + 2`, so a second
// set in the same row starts at column 3. `button` is set to null when no browse name is given,
// and the pair is recorded even then.
QLineEdit* TGeometry3DConfig::AddEditRow(QWidget* group, const QString& label, const char* edit, const char* browse,
                                         int row, int column, QPushButton*& button) {
  QGridLayout* grid = GridOf(group);
  row = RowOf(grid, row);
  QLineEdit* e = Edit(group, edit);
  e->setMinimumWidth(80);
  button = browse ? Browse(group, browse) : nullptr;
  if (!label.isEmpty()) AddLabel(group, label, row, column, e);
  grid->addWidget(e, row, column + 1);
  if (button) grid->addWidget(button, row, column + 2);
  browses_.emplace_back(e, button);
  return e;
}

// `var` is called anew at each pass and its result is dereferenced, so it must return a valid
// parameter for the tool at hand. Listing the edit in `numbers_` is what lets its grid be
// narrowed.
QLineEdit* TGeometry3DConfig::AddFloat(QWidget* group, const QString& label, const char* edit, const char* browse,
                                       int decimals, std::function<TDynFloat*(TCustomCheckerTool&)> var, int row,
                                       int column) {
  QPushButton* b = nullptr;
  QLineEdit* e = AddEditRow(group, label, edit, browse, row, column, b);
  numbers_.push_back(e);
  Bind([e, b, var, decimals](TCustomCheckerTool& t) { DynFloatToEdit(e, b, *var(t), decimals); },
       [e, b, var](TCustomCheckerTool& t) { EditToDynFloat(e, b, *var(t)); },
       [e, var](TCustomCheckerTool& t) { CheckDynFloatEdit(e, *var(t)); });
  return e;
}

QLineEdit* TGeometry3DConfig::AddInt(QWidget* group, const QString& label, const char* edit, const char* browse,
                                     std::function<TDynInt*(TCustomCheckerTool&)> var, int row, int column) {
  QPushButton* b = nullptr;
  QLineEdit* e = AddEditRow(group, label, edit, browse, row, column, b);
  numbers_.push_back(e);
  Bind([e, b, var](TCustomCheckerTool& t) { DynIntToEdit(e, b, *var(t)); },
       [e, b, var](TCustomCheckerTool& t) { EditToDynInt(e, b, *var(t)); },
       [e, var](TCustomCheckerTool& t) { CheckDynIntEdit(e, *var(t)); });
  return e;
}

// Bound without a check, and left out of `numbers_`, so the edit keeps the full width by default.
QLineEdit* TGeometry3DConfig::AddString(QWidget* group, const QString& label, const char* edit, const char* browse,
                                        std::function<TDynString*(TCustomCheckerTool&)> var, int row, int column) {
  QPushButton* b = nullptr;
  QLineEdit* e = AddEditRow(group, label, edit, browse, row, column, b);
  Bind([e, b, var](TCustomCheckerTool& t) { DynStringToEdit(e, b, *var(t)); },
       [e, b, var](TCustomCheckerTool& t) { EditToDynString(e, b, *var(t)); });
  return e;
}

void TGeometry3DConfig::AddXYZ(QWidget* group, const QString (&labels)[3], const char* const (&edits)[3],
                               const char* const (&browses)[3], int decimals,
                               std::function<TDynXYZf*(TCustomCheckerTool&)> var, int column) {
  // `X`, `Y` and `Z` are themselves pointers, so applying one of these members to the point yields
  // the `TDynFloat*` that `AddFloat` wants. Each closure copies its member pointer, as this array
  // is gone once the function returns.
  TDynFloat* TDynXYZf::*parts[3] = {&TDynXYZf::X, &TDynXYZf::Y, &TDynXYZf::Z};
  const int first = RowOf(GridOf(group), -1);
  for (int k = 0; k < 3; ++k) {
    auto part = parts[k];
    AddFloat(group, labels[k], edits[k], browses[k], decimals, [var, part](TCustomCheckerTool& t) { return var(t)->*part; },
             first + k, column);
  }
}

QCheckBox* TGeometry3DConfig::AddBool(QWidget* group, const char* name, const QString& caption,
                                      std::function<TDynBool*(TCustomCheckerTool&)> var, int row, int span) {
  QGridLayout* grid = GridOf(group);
  QCheckBox* c = Check(group, name, caption);
  grid->addWidget(c, RowOf(grid, row), 0, 1, span);
  Bind([c, var](TCustomCheckerTool& t) { DynBoolToCheckBox(c, *var(t)); },
       [c, var](TCustomCheckerTool& t) { CheckBoxToDynBool(c, *var(t)); });
  return c;
}

QLineEdit* TGeometry3DConfig::AddFloatField(QWidget* group, const QString& label, const char* edit, int decimals,
                                            std::function<float&(TCustomCheckerTool&)> field, int row, int column) {
  QPushButton* none = nullptr;
  QLineEdit* e = AddEditRow(group, label, edit, nullptr, row, column, none);
  numbers_.push_back(e);
  // The check converts the text and drops the number: only the conversion's own response to the
  // text matters there.
  Bind([e, field, decimals](TCustomCheckerTool& t) { e->setText(FloatText(field(t), decimals)); },
       [e, field](TCustomCheckerTool& t) { field(t) = static_cast<float>(TextToFloat(e->text())); },
       [e](TCustomCheckerTool&) { (void)TextToFloat(e->text()); });
  return e;
}

QCheckBox* TGeometry3DConfig::AddCheckField(QWidget* group, const char* name, const QString& caption,
                                            std::function<bool&(TCustomCheckerTool&)> field, int row) {
  QGridLayout* grid = GridOf(group);
  QCheckBox* c = Check(group, name, caption);
  grid->addWidget(c, RowOf(grid, row), 0, 1, 3);
  Bind([c, field](TCustomCheckerTool& t) { c->setChecked(field(t)); },
       [c, field](TCustomCheckerTool& t) { field(t) = c->isChecked(); });
  return c;
}

namespace {
// A button beyond the end of `tags` gets its position as tag: three names with tags {5, 7} get 5,
// 7 and 2. There must be a caption for each name.
std::vector<QRadioButton*> MakeRadios(QWidget* group, QGridLayout* grid, const std::vector<const char*>& names,
                                      const QStringList& captions, int column, const std::vector<int>& tags = {}) {
  std::vector<QRadioButton*> radios;
  int row = RowOf(grid, -1);
  for (size_t k = 0; k < names.size(); ++k) {
    QRadioButton* r = Radio(group, names[k], captions[static_cast<int>(k)]);
    r->setProperty("Tag", k < tags.size() ? tags[k] : static_cast<int>(k));
    grid->addWidget(r, row++, column, 1, 3);
    radios.push_back(r);
  }
  return radios;
}
// The button of the value's tag, else the first.
void CheckTag(const std::vector<QRadioButton*>& radios, int value) {
  QRadioButton* chosen = radios.front();
  for (QRadioButton* r : radios)
    if (r->property("Tag").toInt() == value) chosen = r;
  chosen->setChecked(true);
}
// Gives 0 when no button is checked, whether or not a button has that tag.
int CheckedTag(const std::vector<QRadioButton*>& radios) {
  for (QRadioButton* r : radios)
    if (r->isChecked()) return r->property("Tag").toInt();
  return 0;
}
}  // namespace

std::vector<QRadioButton*> TGeometry3DConfig::AddRadios(QWidget* group, const std::vector<const char*>& names,
                                                        const QStringList& captions,
                                                        std::function<TDynInt*(TCustomCheckerTool&)> var, int column,
                                                        std::vector<int> tags) {
  std::vector<QRadioButton*> radios = MakeRadios(group, GridOf(group), names, captions, column, tags);
  // Reads and writes only the parameter's `Constant`; any of its other state is left as it was.
  Bind([radios, var](TCustomCheckerTool& t) { CheckTag(radios, var(t)->Constant); },
       [radios, var](TCustomCheckerTool& t) { var(t)->Constant = CheckedTag(radios); });
  return radios;
}

std::vector<QRadioButton*> TGeometry3DConfig::AddRadioField(QWidget* group, const std::vector<const char*>& names,
                                                            const QStringList& captions,
                                                            std::function<int32_t&(TCustomCheckerTool&)> field,
                                                            int column) {
  std::vector<QRadioButton*> radios = MakeRadios(group, GridOf(group), names, captions, column);
  Bind([radios, field](TCustomCheckerTool& t) { CheckTag(radios, field(t)); },
       [radios, field](TCustomCheckerTool& t) { field(t) = CheckedTag(radios); });
  return radios;
}

namespace {
// Lines up a group's fields with a reference widget by measuring where both really stand and
// correcting the difference. It works in repeated passes: each correction causes a new layout,
// whose events lead to the next measurement, until nothing differs. As a child of the group it is
// deleted with it.
class TFieldAligner : public QObject {
 public:
  TFieldAligner(QWidget* reference, QWidget* group) : QObject(group), reference_(reference), group_(group) {
    group->installEventFilter(this);
    if (reference->parentWidget()) reference->parentWidget()->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    const QEvent::Type t = e->type();
    // One layout change sends a burst of these events; `pending_` folds them into one call. The
    // zero timer puts the measuring off until control is back in the event loop, and having `this`
    // as context cancels it if the aligner is deleted first. Returning false lets the events go on
    // to their widgets.
    if (!pending_ && (t == QEvent::Show || t == QEvent::Resize || t == QEvent::Move || t == QEvent::LayoutRequest)) {
      pending_ = true;
      QTimer::singleShot(0, this, [this] { Align(); });
    }
    return false;
  }

 private:
  void Align() {
    // Cleared before any change is made, so the events that change causes can schedule the next
    // pass.
    pending_ = false;
    auto* grid = qobject_cast<QGridLayout*>(group_->layout());
    if (!grid || !group_->isVisible() || !reference_->isVisible()) return;
    // Only the first row with a line edit or combo box in column 1 is measured; the other fields
    // share that column and move with it.
    for (int r = 0; r < grid->rowCount(); ++r) {
      QLayoutItem* it = grid->itemAtPosition(r, 1);
      QWidget* w = it ? it->widget() : nullptr;
      if (!w || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))) continue;
      QWidget* top = group_->window();
      // Both positions are taken in the window's coordinates, as the widgets have different
      // parents. With the reference at x 140 and the field at 125, `delta` is 15, so a caption
      // column 110 wide gets a minimum of 125. A negative `delta` lowers the minimum, but not
      // below 0.
      const int delta = reference_->mapTo(top, QPoint(0, 0)).x() - w->mapTo(top, QPoint(0, 0)).x();
      if (delta != 0) {
        grid->setColumnMinimumWidth(0, std::max(0, grid->cellRect(r, 0).width() + delta));
        return;  // the buttons follow once the fields stand
      }
      AlignButtons(grid, r);
      return;
    }
  }
  // Looks only in column 2, where a row built from column 0 has its browse button.
  static QWidget* ButtonBeside(QGridLayout* grid, int row) {
    QLayoutItem* it = grid ? grid->itemAtPosition(row, 2) : nullptr;
    return it && qobject_cast<QPushButton*>(it->widget()) ? it->widget() : nullptr;
  }
  // The browse buttons right of the fields at one x too: the grid whose button stands
  // further right gets a wider right margin (the groups keep their widths).
  void AlignButtons(QGridLayout* grid, int row) {
    auto* refGrid = reference_->parentWidget() ? qobject_cast<QGridLayout*>(reference_->parentWidget()->layout()) : nullptr;
    // The reference has to lie directly in its parent's grid; otherwise its row is unknown and the
    // buttons stay as they are.
    const int at = refGrid ? refGrid->indexOf(reference_) : -1;
    if (at < 0) return;
    int refRow = 0, col = 0, rs = 0, cs = 0;
    refGrid->getItemPosition(at, &refRow, &col, &rs, &cs);
    QWidget* refButton = ButtonBeside(refGrid, refRow);
    QWidget* button = ButtonBeside(grid, row);
    if (!refButton || !button || !refButton->isVisible() || !button->isVisible()) return;
    QWidget* top = group_->window();
    const int d = refButton->mapTo(top, QPoint(0, 0)).x() - button->mapTo(top, QPoint(0, 0)).x();
    if (d == 0) return;
    // With the reference's button at x 300 and the group's at 290, `d` is 10: the reference grid's
    // right margin grows by 10, which pulls its button left. With `d` negative the group's grid
    // gets the margin. Margins only grow here, never shrink.
    QGridLayout* shifted = d > 0 ? refGrid : grid;
    QMargins m = shifted->contentsMargins();
    m.setRight(m.right() + std::abs(d));
    shifted->setContentsMargins(m);
  }
  QWidget* reference_;
  QWidget* group_;
  bool pending_ = false;
};
}  // namespace

// Both widgets must already be in the same window when this is called, or no aligner is made. The
// pointer is not kept, because the group owns the aligner.
void TGeometry3DConfig::KeepFieldsUnder(QWidget* reference, QWidget* group) {
  if (reference && group && reference->window() == group->window()) new TFieldAligner(reference, group);
}

QGroupBox* TGeometry3DConfig::AddAxisGroup(const QString& caption, const QString& label, const char* group) {
  QGroupBox* g = AddGroup(group, caption);
  auto* l = Label(g, "lAxisLength", label);
  // The caption fills row 0 across three columns, so `AddXYZ` appends its edits in rows 1 to 3.
  // The cast in its closure is unchecked: the frame's tool must be a `TGeometry3DTool`.
  GridOf(g)->addWidget(l, 0, 0, 1, 3);
  AddXYZ(g, {"X", "Y", "Z"}, {"eAxisX", "eAxisY", "eAxisZ"}, {"bBrowseAxisX", "bBrowseAxisY", "bBrowseAxisZ"}, 3,
         [](TCustomCheckerTool& t) { return static_cast<TGeometry3DTool&>(t).AxisLength; });
  return g;
}

// Null has two meanings: the edit was built without a button, or it is not one of this frame's
// edit rows.
QPushButton* TGeometry3DConfig::BrowseOf(const QLineEdit* edit) const {
  for (const auto& [e, b] : browses_)
    if (e == edit) return b;
  return nullptr;
}

// Runs the base class first, then the bindings in build order. A picker whose kind depends on
// radio buttons must therefore be built after them, or it would be set up from their previous
// state. The overlay part is skipped for a tool that is not visual and for a frame without the
// "Visualisation" page.
void TGeometry3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  for (const TBinding& b : bindings_)
    if (b.Show) b.Show(tool);
  if (resultReference_) ShowResultReference();
  if (auto* vt = dynamic_cast<TVisualCheckerTool*>(&tool); vt && OverlayColorSelector) {
    OverlayColorSelector->SetShowGraphics(vt->Visible);
    OverlayColorSelector->SetItems(&vt->OverlayItems());
  }
}

// Only the `Check` functions run here, on the tool the frame is showing; without a tool just the
// base class's validation is done.
void TGeometry3DConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  if (!Tool()) return;
  for (const TBinding& b : bindings_)
    if (b.Check) b.Check(*Tool());
}

// Writes in build order, so if two bindings write the same field, the one built later decides. The
// result reference and the graphics switch are written after all bindings.
void TGeometry3DConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TCustomCheckerTool* tool = Tool();
  if (!tool) return;
  for (const TBinding& b : bindings_)
    if (b.Apply) b.Apply(*tool);
  if (resultReference_) ApplyResultReference();
  if (auto* vt = dynamic_cast<TVisualCheckerTool*>(tool); vt && OverlayColorSelector) {
    vt->Visible = OverlayColorSelector->GetShowGraphics();
    OverlayColorSelector->SetItems(&vt->OverlayItems());
  }
}

}  // namespace zyl
