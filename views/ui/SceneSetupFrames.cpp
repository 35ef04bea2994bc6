/*
 * Edits saved views and point filters in place: both frames work on lists they do not own and
 * share a pattern. Update refills the name list, Show copies the selected entry into the fields,
 * and Store copies the fields back. Selection is by row, so the rows must stand in the same order
 * as the list entries. Changing the selection runs Show, which overwrites the fields, so edits
 * last only if Store ran before. The dialog decides from the active tab which frame to store and,
 * on Apply, whether the camera follows.
 */
#include "views/ui/SceneSetupFrames.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/ui/Prompt.h"
#include "views/ui/SceneFilters.h"
#include "views/ui/SceneView.h"

namespace zyl {

namespace {

// Fifteen significant digits show what the float really holds: 0.1 typed in comes back as
// 0.100000001490116, which parses to the same float.
QString Num(double v) { return QLocale().toString(v, 'g', 15); }

// The edit's number in the user's locale; a text that is no number keeps the old value.
float ReadNum(const QLineEdit* e, float old) {
  bool ok = false;
  const double v = QLocale().toDouble(e->text().trimmed(), &ok);
  return ok ? static_cast<float>(v) : old;
}

QTreeWidget* NameList(QWidget* parent, const QString& header, const char* name) {
  auto* lv = new QTreeWidget(parent);
  lv->setObjectName(name);
  lv->setColumnCount(1);
  lv->setHeaderLabels({header});
  lv->setRootIsDecorated(false);
  lv->setSelectionBehavior(QAbstractItemView::SelectRows);
  return lv;
}

// The index is the row in the filter group; the order must agree with the labels X, Y, Z,
// Param[4], Param[5].
TFilterRange& RangeAt(TViewFilter& f, int i) {
  TFilterRange* r[] = {&f.X, &f.Y, &f.Z, &f.P4, &f.P5};
  return *r[i];
}

}  // namespace

// ---- filters ----

TSceneFilterSetupFrame::TSceneFilterSetupFrame(QWidget* owner) : QFrame(owner) {
  setObjectName("SceneFilterSetupFrame");
  auto* lay = new QHBoxLayout(this);
  lvFilters = NameList(this, "Filter", "lvFilters");
  // With this policy Qt builds the right-click menu from the actions added to the widget.
  lvFilters->setContextMenuPolicy(Qt::ActionsContextMenu);
  aNew = new QAction("New", lvFilters);
  aNew->setObjectName("aNew");
  aDelete = new QAction("Delete", lvFilters);
  aDelete->setObjectName("aDelete");
  lvFilters->addAction(aNew);
  lvFilters->addAction(aDelete);
  connect(aNew, &QAction::triggered, this, [this] { NewFilter(); });
  connect(aDelete, &QAction::triggered, this, [this] { DeleteFilter(); });
  lay->addWidget(lvFilters, 1);
  auto* g = new QGroupBox("Filter", this);
  g->setObjectName("gbFilter");
  // Set before the first Show, which enables or disables it.
  group_ = g;
  auto* grid = new QGridLayout(g);
  const char* labels[] = {"X", "Y", "Z", "Param[4]", "Param[5]"};
  for (int i = 0; i < 5; ++i) {
    grid->addWidget(new QLabel(labels[i], g), i, 0);
    cbMin[i] = new QCheckBox("Min", g);
    cbMin[i]->setObjectName(QString("cbMin%1").arg(i));
    eMin[i] = new QLineEdit(g);
    eMin[i]->setObjectName(QString("eMin%1").arg(i));
    eMax[i] = new QLineEdit(g);
    eMax[i]->setObjectName(QString("eMax%1").arg(i));
    cbMax[i] = new QCheckBox("Max", g);
    cbMax[i]->setObjectName(QString("cbMax%1").arg(i));
    grid->addWidget(cbMin[i], i, 1);
    grid->addWidget(eMin[i], i, 2);
    grid->addWidget(eMax[i], i, 3);
    grid->addWidget(cbMax[i], i, 4);
  }
  lay->addWidget(g);
  connect(lvFilters, &QTreeWidget::currentItemChanged, this, [this] { Show(); });
  // No list is set yet, so this disables the group and fills it with zeros.
  Show();
}

void TSceneFilterSetupFrame::SetList(TViewFilterList* filters, TSceneSetupList* views) {
  filters_ = filters;
  views_ = views;
  Update();
  // Update reselects a kept filter but picks none by itself, so a fresh list starts at its first
  // row.
  if (!Selected()) Select(0);
}

void TSceneFilterSetupFrame::Update() {
  // Taken before the rows are cleared, as Selected reads the current row. The pointer is only
  // compared afterwards.
  TViewFilter* keep = Selected();
  // Keeps currentItemChanged quiet while rows come and go, so Show runs once, on the complete
  // list.
  const QSignalBlocker b(lvFilters);
  lvFilters->clear();
  if (filters_)
    for (int i = 0; i < filters_->Count(); ++i) {
      auto* it = new QTreeWidgetItem(lvFilters, {QString::fromStdString(filters_->Get(i)->Name)});
      if (filters_->Get(i) == keep) lvFilters->setCurrentItem(it);
    }
  Show();
}

TViewFilter* TSceneFilterSetupFrame::Selected() const {
  if (!filters_ || !lvFilters->currentItem()) return nullptr;
  const int i = lvFilters->indexOfTopLevelItem(lvFilters->currentItem());
  // The row can lie past the end when an entry was just deleted from the list but the rows are not
  // refilled yet.
  return i >= 0 && i < filters_->Count() ? filters_->Get(i) : nullptr;
}

void TSceneFilterSetupFrame::Select(int index) {
  // An index out of range, such as -1 for an empty list, leaves the selection as it is and just
  // refreshes the fields.
  if (index >= 0 && index < lvFilters->topLevelItemCount()) lvFilters->setCurrentItem(lvFilters->topLevelItem(index));
  Show();
}

void TSceneFilterSetupFrame::Show() {
  TViewFilter* f = Selected();
  group_->setEnabled(f != nullptr);
  for (int i = 0; i < 5; ++i) {
    const TFilterRange r = f ? RangeAt(*f, i) : TFilterRange{};
    cbMin[i]->setChecked(r.UseMin);
    cbMax[i]->setChecked(r.UseMax);
    eMin[i]->setText(Num(r.Min));
    eMax[i]->setText(Num(r.Max));
  }
}

void TSceneFilterSetupFrame::Store() {
  TViewFilter* f = Selected();
  if (!f) return;
  for (int i = 0; i < 5; ++i) {
    TFilterRange& r = RangeAt(*f, i);
    r.UseMin = cbMin[i]->isChecked();
    r.UseMax = cbMax[i]->isChecked();
    r.Min = ReadNum(eMin[i], r.Min);
    r.Max = ReadNum(eMax[i], r.Max);
  }
}

void TSceneFilterSetupFrame::NewFilter() {
  if (!filters_) return;
  QString name = QString("Filter%1").arg(filters_->Count() + 1);
  if (!ZylPrompt().InputQuery("New", "Name", name, this)) return;
  // A name in use, in whatever letter case, ends the action without adding anything.
  if (filters_->IndexOf(name.toStdString()) >= 0) return;
  filters_->Add(name.toStdString());
  Update();
  Select(filters_->Count() - 1);
}

void TSceneFilterSetupFrame::DeleteFilter() {
  TViewFilter* f = Selected();
  if (!f) return;
  if (!AskYesNo(aDelete->text() + " " + QString::fromStdString(f->Name), this)) return;
  const int i = filters_->IndexOf(f);
  // The view list's version also clears the pointers of views that use this filter.
  if (views_)
    views_->DeleteFilter(i);
  else
    filters_->Delete(i);
  Update();
  // Selects the filter that moved into the freed row, or the new last one: deleting row 2 of three
  // (rows count from 0) gives min(2, 1) = 1; after the sole filter it is -1.
  Select(std::min(i, filters_->Count() - 1));
}

// ---- saved views ----

TSceneSetupFrame::TSceneSetupFrame(QWidget* owner) : QFrame(owner) {
  setObjectName("SceneSetupFrame");
  auto* lay = new QHBoxLayout(this);
  lvViews = NameList(this, "View", "lvViews");
  lay->addWidget(lvViews, 1);
  auto* g = new QGroupBox("Scene", this);
  g->setObjectName("gbScene");
  group_ = g;
  auto* grid = new QGridLayout(g);
  auto edit = [&](const char* label, const char* name, int row) {
    grid->addWidget(new QLabel(label, g), row, 0);
    auto* e = new QLineEdit(g);
    e->setObjectName(name);
    grid->addWidget(e, row, 1);
    return e;
  };
  eCenterX = edit("Center X", "eCenterX", 0);
  eCenterY = edit("Center Y", "eCenterY", 1);
  eCenterZ = edit("Center Z", "eCenterZ", 2);
  eFocalLength = edit("Focal length", "eFocalLength", 3);
  eRadius = edit("Radius", "eRadius", 4);
  eAlpha = edit("Alpha", "eAlpha", 5);
  eBeta = edit("Beta", "eBeta", 6);
  grid->addWidget(new QLabel("Filter", g), 7, 0);
  cbFilter = new QComboBox(g);
  cbFilter->setObjectName("cbFilter");
  grid->addWidget(cbFilter, 7, 1);
  ePointSize = edit("Point size", "ePointSize", 8);
  lay->addWidget(g);
  connect(lvViews, &QTreeWidget::currentItemChanged, this, [this] { Show(); });
  Show();
}

void TSceneSetupFrame::SetList(TSceneSetupList* views) {
  views_ = views;
  Update();
  Select(0);
}

void TSceneSetupFrame::Update() {
  TSceneSetup* keep = Selected();
  cbFilter->clear();
  // The fixed first entry shifts the filters by one: filter i sits at combo index i + 1. Show and
  // Store rely on this.
  cbFilter->addItem("None");
  if (views_)
    for (int i = 0; i < views_->Filters().Count(); ++i)
      cbFilter->addItem(QString::fromStdString(views_->Filters().Get(i)->Name));
  cbFilter->setCurrentIndex(0);
  const QSignalBlocker b(lvViews);
  lvViews->clear();
  if (views_)
    for (int i = 0; i < views_->Count(); ++i) {
      auto* it = new QTreeWidgetItem(lvViews, {QString::fromStdString(views_->Get(i)->Name)});
      if (views_->Get(i) == keep) lvViews->setCurrentItem(it);
    }
  // Must follow the refill of the combo, since Show picks the view's filter in it.
  Show();
}

TSceneSetup* TSceneSetupFrame::Selected() const {
  if (!views_ || !lvViews->currentItem()) return nullptr;
  const int i = lvViews->indexOfTopLevelItem(lvViews->currentItem());
  return i >= 0 && i < views_->Count() ? views_->Get(i) : nullptr;
}

void TSceneSetupFrame::Select(int index) {
  if (index >= 0 && index < lvViews->topLevelItemCount()) lvViews->setCurrentItem(lvViews->topLevelItem(index));
  Show();
}

void TSceneSetupFrame::Show() {
  TSceneSetup* v = Selected();
  group_->setEnabled(v != nullptr);
  // Without a view the old texts stay, but the group is disabled.
  if (!v) return;
  eCenterX->setText(Num(v->CenterX));
  eCenterY->setText(Num(v->CenterY));
  eCenterZ->setText(Num(v->CenterZ));
  eFocalLength->setText(Num(v->FocalLength));
  eRadius->setText(Num(v->Radius));
  eAlpha->setText(Num(v->Alpha));
  eBeta->setText(Num(v->Beta));
  ePointSize->setText(Num(v->PointSize));
  // A filter missing from the list has index -1, which turns into 0, "None".
  cbFilter->setCurrentIndex(v->Filter ? views_->Filters().IndexOf(v->Filter) + 1 : 0);
}

void TSceneSetupFrame::Store() {
  TSceneSetup* v = Selected();
  if (!v) return;
  v->CenterX = ReadNum(eCenterX, v->CenterX);
  v->CenterY = ReadNum(eCenterY, v->CenterY);
  v->CenterZ = ReadNum(eCenterZ, v->CenterZ);
  v->FocalLength = ReadNum(eFocalLength, v->FocalLength);
  v->Radius = ReadNum(eRadius, v->Radius);
  v->Alpha = ReadNum(eAlpha, v->Alpha);
  v->Beta = ReadNum(eBeta, v->Beta);
  v->PointSize = ReadNum(ePointSize, v->PointSize);
  const int k = cbFilter->currentIndex();
  // Combo index 2 is filter 1; 0, or -1 for no choice, means no filter.
  v->Filter = k <= 0 || k > views_->Filters().Count() ? nullptr : views_->Filters().Get(k - 1);
}

// ---- property dialog ----

TSceneViewPropertyDialog::TSceneViewPropertyDialog(TSceneView& scene) : QDialog(&scene), scene_(&scene) {
  setObjectName("SceneViewPropertyDialog");
  setWindowTitle(QString("Simple GLX  %1").arg("Properties"));
  auto* lay = new QHBoxLayout(this);
  pc = new QTabWidget(this);
  pc->setObjectName("pc");
  Views = new TSceneSetupFrame(pc);
  Filters = new TSceneFilterSetupFrame(pc);
  pc->addTab(Views, "Views");
  pc->addTab(Filters, "Filters");
  lay->addWidget(pc, 1);
  auto* buttons = new QVBoxLayout;
  bClose = new QPushButton("Close", this);
  bClose->setObjectName("bClose");
  bApply = new QPushButton("Apply", this);
  bApply->setObjectName("bApply");
  bApply->setDefault(true);
  bRevert = new QPushButton("Revert", this);
  bRevert->setObjectName("bRevert");
  buttons->addSpacing(19);
  buttons->addWidget(bClose);
  buttons->addWidget(bApply);
  buttons->addWidget(bRevert);
  buttons->addStretch();
  lay->addLayout(buttons);
  connect(bClose, &QPushButton::clicked, this, [this] { CloseClick(); });
  connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
  connect(bRevert, &QPushButton::clicked, this, [this] { RevertClick(); });
  Views->SetList(&scene.Setups());
  Filters->SetList(&scene.Filters(), &scene.Setups());
  // SetList has selected the first view; the scene's current one replaces it.
  Views->Select(scene.CurrentView());
}

// Any case other than a selected view on the Views tab stores the filter page. The Views page is
// then refreshed, so its filter box matches the list.
bool TSceneViewPropertyDialog::StoreActive() {
  if (pc->currentWidget() == Views && Views->Selected()) {
    Views->Store();
    return true;
  }
  Filters->Store();
  Views->Update();
  return false;
}

void TSceneViewPropertyDialog::CloseClick() {
  // Stores the edits but leaves the camera alone; moving it is left to Apply.
  StoreActive();
  close();
}

void TSceneViewPropertyDialog::ApplyClick() {
  if (StoreActive()) {
    TSceneSetup* v = Views->Selected();
    const int cur = scene_->CurrentView();
    // The camera moves only when the edited view is the scene's current one; another view is just
    // stored.
    if (cur < scene_->Setups().Count() && scene_->Setups().Get(cur) == v) scene_->ApplySetup(*v);
  }
}

// Takes the scene's present camera into the selected view, replacing its stored camera values; its
// filter and point size stay, as CaptureSetup does not touch them.
void TSceneViewPropertyDialog::RevertClick() {
  if (TSceneSetup* v = Views->Selected()) {
    scene_->CaptureSetup(*v);
    Views->Update();
  }
}

}  // namespace zyl
