/*
 * Builds the setup and visualisation pages that geometry tool frames share, and moves values
 * between their widgets and the tool. Derived constructors add groups, pickers and value edits;
 * each picker and edit is stored with an accessor that finds its field in whatever tool is passed
 * in. Loading, checking and applying then walk these two lists, so a derived frame handles only
 * the controls that are not in them.
 */
#include "tools/geometry/ui/GeometryConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/OverlayColorSelector.h"

namespace zyl {

namespace geoui {

QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMinimumWidth(80);
  return e;
}

QPushButton* Browse(QWidget* parent, const char* name) {
  auto* b = new QPushButton("...", parent);
  b->setObjectName(name);
  b->setFixedWidth(28);
  return b;
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption) {
  auto* r = new QRadioButton(caption, parent);
  r->setObjectName(name);
  return r;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  return c;
}

QComboBox* Combo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setMinimumWidth(160);
  return c;
}

QComboBox* ChildCombo(QWidget* w, const char* name) { return w->findChild<QComboBox*>(name); }

}  // namespace geoui

using namespace geoui;

TGeometryConfig::TGeometryConfig(QWidget* parent, const char* className, bool showResultReference)
    : TCustomCheckerToolConfig(parent), showResultReference_(showResultReference) {
  setObjectName(className);
  tsSetup = AddPage("tsSetup", "Setup");
  column_ = new QVBoxLayout(tsSetup);
  // The stretch stays the last item of the column and keeps the groups packed at the top.
  column_->addStretch(1);
  tsVisualisation = AddPage("tsVisualisation", "Visualisation");
  OverlayColorSelector = new TOverlayColorSelector(tsVisualisation);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(tsVisualisation))->addWidget(OverlayColorSelector);
}

QGroupBox* TGeometryConfig::AddGroup(const char* name, const QString& caption) {
  auto* g = new QGroupBox(caption, tsSetup);
  g->setObjectName(name);
  // Index count() - 1 is the place just before the trailing stretch: with two groups present,
  // count() is 3 and the new group goes to index 2.
  column_->insertWidget(column_->count() - 1, g);
  return g;
}

QComboBox* TGeometryConfig::AddReferenceGroup(const QString& caption) {
  QGroupBox* g = AddGroup("gbCoordinateSystem", caption);
  auto* l = new QGridLayout(g);
  cbReference = Combo(g, "cbReference");
  l->addWidget(new QLabel("Reference", g), 0, 0);
  l->addWidget(cbReference, 0, 1);
  l->setColumnStretch(1, 1);
  l->setColumnMinimumWidth(0, kLabelWidth);
  return cbReference;
}

void TGeometryConfig::AddPicker(QGroupBox* group, const char* toolName, const char* itemName, TRefAccess ref,
                                std::function<TPickKind()> kind, std::function<bool()> enabled) {
  auto* grid = qobject_cast<QGridLayout*>(group->layout());
  if (!grid) grid = new QGridLayout(group);
  // An empty QGridLayout already reports one row, so the cell at (0, 0) is tested to tell it from
  // a grid with one used row. A picker takes two rows: the first gets rows 0 and 1, the next one
  // starts at row 2.
  const int row = grid->rowCount() == 1 && !grid->itemAtPosition(0, 0) ? 0 : grid->rowCount();
  QComboBox* t = Combo(group, toolName);
  QComboBox* i = Combo(group, itemName);
  grid->addWidget(new QLabel("Tool", group), row, 0);
  grid->addWidget(t, row, 1);
  grid->addWidget(new QLabel("Result", group), row + 1, 0);
  grid->addWidget(i, row + 1, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(0, kLabelWidth);
  // The callbacks are stored, not their answers, so a kind or an enabled state that depends on
  // other controls is asked for again at each use.
  pickers_.push_back({t, i, std::move(ref), std::move(kind), std::move(enabled)});
  // The activated signal comes from a user's choice only, so changing the combo from code does not
  // trigger this refresh.
  connect(t, &QComboBox::activated, this, [this, t] { RefreshPicker(t); });
}

// Compares widget pointers and returns null for a combo that no picker owns. The result points
// into pickers_, so it must not be kept across a later AddPicker, which may move the elements.
const TGeometryConfig::TPicker* TGeometryConfig::PickerOf(const QComboBox* toolCombo) const {
  for (const TPicker& p : pickers_)
    if (p.Tool == toolCombo) return &p;
  return nullptr;
}

void TGeometryConfig::RefreshPicker(QComboBox* toolCombo) {
  if (const TPicker* p = PickerOf(toolCombo)) RefreshItems(p->Kind(), p->Tool, p->Item, 0);
}

void TGeometryConfig::SetupPickerOf(QComboBox* toolCombo) {
  const TPicker* p = PickerOf(toolCombo);
  // The reference is read from the tool, so nothing can be set up while the frame has none.
  if (!p || !Tool()) return;
  SetupPicker(p->Kind(), p->Tool, p->Item, p->Ref(*Tool()), 0, !p->Enabled || p->Enabled());
}

QLineEdit* TGeometryConfig::AddValueEdit(QGridLayout* grid, int row, int column, const QString& label,
                                         const char* editName, const char* browseName, int decimals,
                                         TFloatAccess var) {
  QWidget* parent = grid->parentWidget();
  auto* l = new QLabel(label, parent);
  // Skips the first letter of the edit's name, so "eLength" gives the label name "lLength"; the
  // name must therefore not be empty.
  l->setObjectName(QString("l") + (editName + 1));
  QLineEdit* e = Edit(parent, editName);
  QPushButton* b = Browse(parent, browseName);
  l->setBuddy(e);
  grid->addWidget(l, row, column);
  grid->addWidget(e, row, column + 1);
  grid->addWidget(b, row, column + 2);
  // Only an edit that starts in column 0 has its label in the common label column.
  if (column == 0) grid->setColumnMinimumWidth(0, kLabelWidth);
  values_.push_back({e, b, decimals, std::move(var)});
  return e;
}

QPushButton* TGeometryConfig::BrowseOf(const QLineEdit* edit) const {
  for (const TValueEdit& v : values_)
    if (v.Edit == edit) return v.Browse;
  return nullptr;
}

void TGeometryConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  // The combo is null in a frame that never called AddReferenceGroup.
  if (cbReference) FillReferenceCombo(tool, 1, cbReference);
  if (showResultReference_) ShowResultReference();
  // A picker without an Enabled callback counts as in use.
  for (const TPicker& p : pickers_)
    SetupPicker(p.Kind(), p.Tool, p.Item, p.Ref(tool), 0, !p.Enabled || p.Enabled());
  for (const TValueEdit& v : values_) DynFloatToEdit(v.Edit, v.Browse, *v.Var(tool), v.Decimals);
  // Other kinds of tool have no overlay items; the cast then gives null and the visualisation page
  // is left as it is.
  if (auto* vt = dynamic_cast<TVisualCheckerTool*>(&tool)) {
    OverlayColorSelector->SetItems(&vt->OverlayItems());
    OverlayColorSelector->SetShowGraphics(vt->Visible);
  }
}

void TGeometryConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  if (!Tool()) return;
  for (const TValueEdit& v : values_) CheckDynFloatEdit(v.Edit, *v.Var(*Tool()));
}

void TGeometryConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TCustomCheckerTool* tool = Tool();
  if (!tool) return;
  if (cbReference) ApplyReferenceCombo(*tool, cbReference);
  if (showResultReference_) ApplyResultReference();
  // Ref returns a reference to the tool's own field, so each assignment below changes the tool
  // directly. Enabled is asked again here, which makes the present state of the controls decide,
  // not the state at loading.
  for (const TPicker& p : pickers_) {
    if (p.Enabled && !p.Enabled())
      p.Ref(*tool) = TVectorPointItem{};
    else
      p.Ref(*tool) = GetPicked(p.Kind(), p.Tool, p.Item, 0);
  }
  for (const TValueEdit& v : values_) EditToDynFloat(v.Edit, v.Browse, *v.Var(*tool));
  if (auto* vt = dynamic_cast<TVisualCheckerTool*>(tool)) {
    vt->Visible = OverlayColorSelector->GetShowGraphics();
    OverlayColorSelector->SetItems(&vt->OverlayItems());
  }
}

}  // namespace zyl
