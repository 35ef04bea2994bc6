/*
 * Builds named Qt widgets for the edge tools' frames and moves values between such widgets and a
 * tool. A frame registers parameter edits with TDynEditBindings::Add; afterwards ToControls fills
 * them from a tool, Check tests the numbers without writing, and ToTool stores them. The accessor
 * kept with an edit is called anew on each pass, so the bindings follow whichever tool is passed
 * in. Plain numbers go through the SetEdit and GetEdit helpers instead, and TProfileChartAdapter
 * forwards profile drawing to the sample chart.
 */
#include "tools/edge/ui/EdgeConfigUnit.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/SampleChartProvider.h"

namespace zyl {

void TProfileChartAdapter::ClearSeries() { dialog_->ClearSeries(); }
void TProfileChartAdapter::SetMode(int mode) { dialog_->SetMode(mode); }
void TProfileChartAdapter::AddProfile(const std::vector<float>& values, const std::string& title, double scale) {
  dialog_->AddProfile(values, QString::fromStdString(title), scale);
}
void TProfileChartAdapter::SetThreshold(int mode, double threshold) { dialog_->SetThreshold(mode, threshold); }
void TProfileChartAdapter::SetThresholds(int mode, double threshold, double maximum) {
  dialog_->SetThresholds(mode, threshold, maximum);
}
void TProfileChartAdapter::SetCaption(const std::string& caption) {
  // A chart may have no dialog behind it; the caption is then dropped.
  if (QDialog* d = dialog_->Dialog()) d->setWindowTitle(QString::fromStdString(caption));
}

namespace edgeui {

QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption, int tag) {
  auto* r = new QRadioButton(caption, parent);
  r->setObjectName(name);
  // The choice number travels with the button as a dynamic property, so a reader needs neither the
  // caption nor the button's position.
  r->setProperty("Tag", tag);
  return r;
}

QGroupBox* Group(QWidget* parent, const char* name, const QString& caption) {
  auto* g = new QGroupBox(caption, parent);
  g->setObjectName(name);
  return g;
}

QWidget* Units(QWidget* parent, const char* name, QRadioButton*& ref, const char* refName, QRadioButton*& pix,
               const char* pixName, bool stretch) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  ref = Radio(w, refName, "Ref.coord.", 0);
  pix = Radio(w, pixName, "Pixels", 1);
  l->addWidget(ref);
  l->addWidget(pix);
  if (stretch) l->addStretch();
  return w;
}

TSampleGroup SampleGroup(QWidget* parent) {
  TSampleGroup g{};
  g.Box = Group(parent, "gbSamples", "Trace line samples dialog");
  g.Grid = new QGridLayout(g.Box);
  g.ShowTrace = Button(g.Box, "bShowTrace", "Show trace line popup");
  // Tags 0 to 2 number the sample modes; the shared parent g.Box makes Qt treat the three buttons
  // as mutually exclusive.
  g.Middle = Radio(g.Box, "rbMiddle", "Middle", 0);
  g.Edges = Radio(g.Box, "rbEdges", "Middle+edges", 1);
  g.Selection = Radio(g.Box, "rbSelection", "Selection", 2);
  g.SelectionLabel = Label(g.Box, "lSelection", "Line indices");
  g.SelectionEdit = Edit(g.Box, "eSelection");
  g.Grid->addWidget(g.ShowTrace, 0, 0, 1, 2);
  g.Grid->addWidget(g.Middle, 1, 0, 1, 2);
  g.Grid->addWidget(g.Edges, 2, 0, 1, 2);
  g.Grid->addWidget(g.Selection, 3, 0, 1, 2);
  g.Grid->addWidget(g.SelectionLabel, 4, 0);
  g.Grid->addWidget(g.SelectionEdit, 4, 1);
  return g;
}

// The members point to the group built last, so a second call on the same frame would lose track
// of the first group's controls.
TSampleGroup TSampleControls::AddSampleGroup(QWidget* parent) {
  const TSampleGroup g = SampleGroup(parent);
  bShowTrace = g.ShowTrace;
  rbMiddle = g.Middle, rbEdges = g.Edges, rbSelection = g.Selection;
  lSelection = g.SelectionLabel, eSelection = g.SelectionEdit;
  return g;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  return l;
}

std::pair<QVBoxLayout*, QVBoxLayout*> Columns(QWidget* page) {
  // Installs the layout on the page itself, so the page must not have one yet; the two columns
  // then belong to it through addLayout.
  auto* cols = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  cols->addLayout(left);
  cols->addLayout(right);
  return {left, right};
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  return c;
}

void EnableRow(QLineEdit* e, bool on) {
  // The edit must sit in a row widget of its own, as Add arranges; in a shared parent this would
  // switch the unrelated neighbours as well.
  QWidget* row = e->parentWidget();
  row->setEnabled(on);
  // Enabling a parent does not revive a child that was disabled explicitly, so the children are
  // set one by one too, the browse button included.
  for (QWidget* w : row->findChildren<QWidget*>()) w->setEnabled(on);
}

void SetEditFloat(QLineEdit* e, double v, int decimals) {
  // Rounds to the decimals shown: 1.23456 with 3 decimals becomes 1.235, and reading the edit back
  // yields that rounded value.
  e->setText(QString::fromStdString(FormatInvariant("%.*f", decimals, v)));
}

void SetEditInt(QLineEdit* e, int v) { e->setText(QString::number(v)); }

float GetEditFloat(const QLineEdit* e) {
  try {
    return static_cast<float>(StrToFloatAnySeparator(e->text().trimmed().toStdString()));
  } catch (const EConvertError&) {
    // The conversion error is replaced by one that quotes the text as typed, before trimming, so
    // the user can recognise the entry.
    throw EConvertError("'" + e->text().toStdString() + "' is not a valid floating point value");
  }
}

int GetEditInt(const QLineEdit* e) {
  bool ok = false;
  // toInt clears ok for an empty text, a fraction such as 12.5 or a number beyond the int range,
  // so these raise the error below rather than pass as 0.
  const int v = e->text().trimmed().toInt(&ok);
  if (!ok) throw EConvertError("'" + e->text().toStdString() + "' is not a valid integer value");
  return v;
}

QLineEdit* TDynEditBindings::Add(TCustomCheckerToolConfig& frame, QWidget* parent, const char* name, TVar var) {
  auto* row = new QWidget(parent);
  // name + 1 skips the first letter, so "eRadius" gives the row "pRadius" and the button
  // "bRadius"; the name must therefore not be empty.
  row->setObjectName(QString("p") + (name + 1));
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  QLineEdit* e = Edit(row, name);
  QPushButton* b = Button(row, (std::string("b") + (name + 1)).c_str(), "...");
  b->setFixedWidth(28);
  l->addWidget(e);
  l->addWidget(b);
  items_.push_back({e, b, var});
  // The lambda holds its own copy of var and so does not depend on items_, which may reallocate as
  // edits are added. With the frame as context object, the connection ends when the frame is
  // destroyed.
  QObject::connect(b, &QPushButton::clicked, &frame, [&frame, var] {
    if (TCustomCheckerTool* t = frame.Tool()) {
      // Browsing works directly on the tool's parameter, so the accessor must not return null
      // here; the frame is filled from the tool again afterwards. Without a current tool the click
      // does nothing.
      DynVarBrowseClick(*var(*t));
      frame.ToolToControls(*t);
    }
  });
  return e;
}

void TDynEditBindings::ToControls(TCustomCheckerTool& tool) const {
  for (const TBinding& b : items_) {
    TDynVar* v = b.Var(tool);
    // The parameter's runtime type picks the conversion, floats being passed 3 decimals. A null
    // parameter or one of another type fails the casts and leaves its edit untouched.
    if (auto* f = dynamic_cast<TDynFloat*>(v)) DynFloatToEdit(b.Edit, b.Browse, *f, 3);
    else if (auto* i = dynamic_cast<TDynInt*>(v)) DynIntToEdit(b.Edit, b.Browse, *i);
    else if (auto* s = dynamic_cast<TDynString*>(v)) DynStringToEdit(b.Edit, b.Browse, *s);
  }
}

// Text parameters are passed over, as there is no number to check in them.
void TDynEditBindings::Check(TCustomCheckerTool& tool) const {
  for (const TBinding& b : items_) {
    TDynVar* v = b.Var(tool);
    if (dynamic_cast<TDynFloat*>(v)) CheckDynFloatEdit(b.Edit, *v);
    else if (dynamic_cast<TDynInt*>(v)) CheckDynIntEdit(b.Edit, *v);
  }
}

// Uses the same type dispatch as ToControls, so a new parameter type has to be added to both, and
// to Check if its text can be invalid.
void TDynEditBindings::ToTool(TCustomCheckerTool& tool) const {
  for (const TBinding& b : items_) {
    TDynVar* v = b.Var(tool);
    if (auto* f = dynamic_cast<TDynFloat*>(v)) EditToDynFloat(b.Edit, b.Browse, *f);
    else if (auto* i = dynamic_cast<TDynInt*>(v)) EditToDynInt(b.Edit, b.Browse, *i);
    else if (auto* s = dynamic_cast<TDynString*>(v)) EditToDynString(b.Edit, b.Browse, *s);
  }
}

}  // namespace edgeui
}  // namespace zyl
