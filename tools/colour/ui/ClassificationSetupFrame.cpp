/*
 * Edits the parameter setup of a classification model through a parameter list, constraint fields
 * and weight options. Commands act on the selected rows, change the model directly and finish in
 * SetupChanged, which informs the model, rebuilds the list and calls OnChanged. Update copies the
 * setup into the controls and ControlsToSetup copies the constraint and weight controls back, with
 * result names translated between display and storage form on the way. Row numbers serve as
 * parameter indices throughout, so the list has to be rebuilt after any change to the parameters'
 * number or order.
 */
#include "tools/colour/ui/ClassificationSetupFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/ui/ClassRefLists.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/SharedDialogs.h"

namespace zyl {

using namespace frameui;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

TRowIcon ParameterIcon(TParameterState s) {
  // A state not listed here falls through to the bad icon, so it stands out instead of passing for
  // valid.
  switch (s) {
    case psDisabled: return TRowIcon::Inactive;
    case psValid: return TRowIcon::Good;
    case psInvalid: return TRowIcon::Warning;
    default: return TRowIcon::Bad;
  }
}

}  // namespace

TClassificatonSetupView::TClassificatonSetupView(QWidget* parent) : QWidget(parent) {
  setObjectName("ClassificatonSetupView");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  lv = new QTreeWidget(this);
  lv->setObjectName("lv");
  // The column order is repeated as bare indices in the alignments and widths below and in Update;
  // all have to change together.
  lv->setHeaderLabels({"Name", "Parameter", "Required", "Included", "Weight", "Conversion"});
  lv->setRootIsDecorated(false);
  lv->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lv->setSelectionBehavior(QAbstractItemView::SelectRows);
  lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lv->setContextMenuPolicy(Qt::CustomContextMenu);
  lv->headerItem()->setTextAlignment(2, Qt::AlignHCenter);
  lv->headerItem()->setTextAlignment(3, Qt::AlignHCenter);
  lv->headerItem()->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
  const int widths[] = {90, 150, 60, 60, 55, 90};
  for (int i = 0; i < 6; ++i) lv->setColumnWidth(i, widths[i]);
  lv->header()->setStretchLastSection(false);
  top->addWidget(lv, 1);
  tb = new QToolBar(this);
  tb->setObjectName("tb");
  tb->setOrientation(Qt::Vertical);
  tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
  top->addWidget(tb);
  outer->addLayout(top, 1);
  // Adding the action to the widget as well as to the toolbar or menu lets it work as an action of
  // the view itself.
  auto act = [this](const char* name, const QString& caption, const QString& hint, void (TClassificatonSetupView::*run)()) {
    QAction* a = Action(this, name, caption, hint);
    addAction(a);
    connect(a, &QAction::triggered, this, run);
    return a;
  };
  aAdd = act("aAdd", "Add", "add parameter", &TClassificatonSetupView::Add);
  aEdit = act("aEdit", "Edit", "edit parameter", &TClassificatonSetupView::Edit);
  aUp = act("aUp", "Up", "move up", &TClassificatonSetupView::MoveUp);
  aDown = act("aDown", "Down", "move down", &TClassificatonSetupView::MoveDown);
  aDel = act("aDel", "Delete", "delete parameter", &TClassificatonSetupView::Delete);
  aActive = act("aActive", "Active", {}, &TClassificatonSetupView::ToggleActive);
  aRequired = act("aRequired", "Required", {}, &TClassificatonSetupView::ToggleRequired);
  aAlwaysIncluded = act("aAlwaysIncluded", "Always Included", {}, &TClassificatonSetupView::ToggleAlwaysIncluded);
  aParameterWeight = act("aParameterWeight", "Parameter weight", "set parameter weight",
                         &TClassificatonSetupView::SetParameterWeight);
  aConversion = act("aConversion", "Conversion", {}, &TClassificatonSetupView::SetConversion);
  aNormWeight = act("aNormWeight", "Normalize", "normalize parameters", &TClassificatonSetupView::Normalize);
  for (QAction* a : {aAdd, aEdit, aUp, aDown, aDel, aActive, aRequired, aAlwaysIncluded, aParameterWeight, aConversion,
                     aNormWeight}) {
    // Button names swap the leading "a" of the action name for "tb", so "aUp" gives "tbUp";
    // aAlwaysIncluded is the exception.
    AddFramedToolButton(tb, a, a == aAlwaysIncluded ? QString("tbIncluded") : "tb" + a->objectName().mid(1));
  }
  pm = new QMenu(this);
  pm->setObjectName("pm");
  for (QAction* a : {aAdd, aEdit, aUp, aDown, aDel}) pm->addAction(a);
  pm->addSeparator();
  for (QAction* a : {aActive, aRequired, aAlwaysIncluded, aParameterWeight}) pm->addAction(a);
  pm->addSeparator();
  pm->addAction(aNormWeight);

  auto* bottom = new QHBoxLayout;
  QGroupBox* gc = Group(this, "gbConstraints", "Constraints");
  auto* cl = new QGridLayout(gc);
  // Holds the addresses of the member pointers, so that one loop can create the widgets and assign
  // the fields.
  struct TRow {
    QCheckBox** check;
    const char* checkName;
    const char* caption;
    QLineEdit** edit;
    const char* editName;
    QPushButton** browse;
    const char* browseName;
  };
  const TRow rows[] = {
      {&cbUseMaxDistance, "cbUseMaxDistance", "Maximum distance", &eMaxDistance, "eMaxDistance", &bBrowseDistance,
       "bBrowseDistance"},
      {&cbUseMinSeparation, "cbUseMinSeparation", "Minimum separation (dB)", &eMinSeparation, "eMinSeparation",
       &bBrowseSeparation, "bBrowseSeparation"},
      {&cbUseMinQuality, "cbUseMinQuality", "Minimum quality", &eMinQuality, "eMinQuality", &bBrowseMinQuality,
       "bBrowseMinQuality"},
  };
  int r = 0;
  // The frameui:: prefix is needed for Edit and Browse, because the class has methods of those
  // names that hide the free functions.
  for (const TRow& row : rows) {
    *row.check = Check(gc, row.checkName, row.caption);
    *row.edit = frameui::Edit(gc, row.editName);
    *row.browse = frameui::Browse(gc, row.browseName);
    cl->addWidget(*row.check, r, 0);
    cl->addWidget(*row.edit, r, 1);
    cl->addWidget(*row.browse, r++, 2);
    // The widget pointer is copied out because the lambda runs long after the local rows table is
    // gone.
    QLineEdit* e = *row.edit;
    connect(*row.browse, &QPushButton::clicked, this, [this, e] { Browse(e); });
  }
  bottom->addWidget(gc, 2);
  QGroupBox* gw = Group(this, "gbWeights", "Weights");
  auto* wl = new QGridLayout(gw);
  cbAutoNormalize = Check(gw, "cbAutoNormalize", "Automatic weight calculation");
  cbNormMeth = new QComboBox(gw);
  cbNormMeth->setObjectName("cbNormMeth");
  // Entries are added in method order, so the combo index is the NormMeth value itself;
  // ControlsToSetup and Update depend on that.
  for (int i = 0; i < kNormMethCount; ++i) cbNormMeth->addItem(NormMethName(i));
  bNormalize = Button(gw, "bNormalize", "A");
  bNormalize->setMaximumWidth(28);
  wl->addWidget(cbAutoNormalize, 0, 0, 1, 2);
  wl->addWidget(cbNormMeth, 1, 0);
  wl->addWidget(bNormalize, 1, 1);
  wl->setRowStretch(2, 1);
  bottom->addWidget(gw, 1);
  outer->addLayout(bottom);

  connect(bNormalize, &QPushButton::clicked, this, &TClassificatonSetupView::Normalize);
  // Update and the move commands set rebuilding_ while they alter rows or selection, which keeps
  // this handler from running on half-built lists.
  connect(lv, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!rebuilding_) EnableActions();
  });
  connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] { Edit(); });
  connect(lv, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu(*pm, lv->viewport()->mapToGlobal(p)); });
  EnableActions();
}

// Only rebinds and redraws; OnChanged is not called, as the setup itself has not changed.
void TClassificatonSetupView::SetClassification(TClassification* classification) {
  classification_ = classification;
  Update();
}

// Returns the rows in ascending order. The list is filled in setup order and never sorted, so each
// row number is also the parameter's index; Delete needs the ascending order too.
std::vector<int> TClassificatonSetupView::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < lv->topLevelItemCount(); ++i)
    if (lv->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TClassificatonSetupView::Update() {
  // Has to be read before clear() drops the selection. It is remembered by row number and not by
  // parameter, so a command that reorders rows must adjust the selection before calling Update.
  const std::vector<int> keep = SelectedRows();
  rebuilding_ = true;
  lv->clear();
  if (classification_) {
    const TClassificationSetup& s = classification_->Setup;
    for (int i = 0; i < s.Count(); ++i) {
      const TClassificationParameter* p = s.GetParameter(i);
      auto* item = new QTreeWidgetItem(lv);
      item->setIcon(0, RowIcon(ParameterIcon(p->State)));
      item->setText(0, Q(p->Name));
      // The flag gives the direction: true turns a stored name into the displayed one, and
      // ControlsToSetup passes false for the way back.
      item->setText(1, ConvertResultName(OnConvertName, true, Q(p->Parameter)));
      item->setText(2, p->Required ? "*" : "");
      item->setText(3, p->AlwaysIncluded ? "*" : "");
      // The column shows Weight(), whereas SetParameterWeight edits ParamWeight.
      item->setText(4, FloatToStrRounded(3, p->Weight()));
      // With conversion switched off, the name of method 0 appears, whatever method is still
      // stored.
      item->setText(5, ConvMethName(p->Convert ? p->ConvMeth : 0));
      item->setTextAlignment(2, Qt::AlignHCenter);
      item->setTextAlignment(3, Qt::AlignHCenter);
      item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
    cbAutoNormalize->setChecked(s.AutoNormalize);
    // A stored method outside the known range shows as entry 0, and the next ControlsToSetup then
    // stores that 0.
    cbNormMeth->setCurrentIndex(s.NormMeth < kNormMethCount ? s.NormMeth : 0);
    const std::pair<QCheckBox*, QLineEdit*> limits[] = {
        {cbUseMaxDistance, eMaxDistance}, {cbUseMinSeparation, eMinSeparation}, {cbUseMinQuality, eMinQuality}};
    // Must stay in the same order as the control pairs above, since both arrays are walked with
    // one index.
    const TClassificationLimit* ls[] = {&s.MaxDistance, &s.MinSeparation, &s.MinQuality};
    for (int k = 0; k < 3; ++k) {
      limits[k].first->setChecked(ls[k]->Used);
      limits[k].second->setText(ConvertResultName(OnConvertName, true, Q(ls[k]->ValueText)));
    }
  }
  // Rows beyond the new end are dropped: with rows 1 and 4 kept and three rows left, only row 1 is
  // selected again.
  for (int r : keep)
    if (r < lv->topLevelItemCount()) lv->topLevelItem(r)->setSelected(true);
  // Released only now, so that the actions are worked out once, on the finished list.
  rebuilding_ = false;
  EnableActions();
}

void TClassificatonSetupView::EnableActions() {
  const std::vector<int> sel = SelectedRows();
  const int n = lv->topLevelItemCount();
  const bool one = sel.size() == 1, any = !sel.empty();
  aAdd->setEnabled(classification_ != nullptr);
  aEdit->setEnabled(one);
  // The test for a single selection comes first and guards sel[0] against an empty vector. With
  // three rows, row 0 cannot go up and row 2 cannot go down.
  aUp->setEnabled(one && sel[0] > 0);
  aDown->setEnabled(one && sel[0] < n - 1);
  for (QAction* a : {aDel, aActive, aRequired, aAlwaysIncluded, aParameterWeight, aConversion}) a->setEnabled(any);
  aNormWeight->setEnabled(n > 0);
}

// This class connects no signal of the constraint and weight controls to the setup, so what the
// user enters there arrives when this is called. It redraws but neither notifies the model nor
// calls OnChanged; that is left to the caller, as in Normalize.
void TClassificatonSetupView::ControlsToSetup() {
  if (!classification_) return;
  TClassificationSetup& s = classification_->Setup;
  s.AutoNormalize = cbAutoNormalize->isChecked();
  // A combo box without a current entry reports -1, which would become 255 in the unsigned byte.
  s.NormMeth = static_cast<uint8_t>(std::max(0, cbNormMeth->currentIndex()));
  const std::pair<QCheckBox*, QLineEdit*> limits[] = {
      {cbUseMaxDistance, eMaxDistance}, {cbUseMinSeparation, eMinSeparation}, {cbUseMinQuality, eMinQuality}};
  TClassificationLimit* ls[] = {&s.MaxDistance, &s.MinSeparation, &s.MinQuality};
  for (int k = 0; k < 3; ++k) {
    ls[k]->Used = limits[k].first->isChecked();
    ls[k]->ValueText = ConvertResultName(OnConvertName, false, limits[k].second->text()).toStdString();
  }
  // Runs after the method and the limits are stored, so the weights are computed from the new
  // setup.
  if (s.AutoNormalize) s.ComputeNormWeights();
  Update();
}

// The order matters: the model reacts first, then the list is drawn from its new state, and the
// owner is told last, when both are up to date.
void TClassificatonSetupView::SetupChanged() {
  if (classification_) classification_->SetupChanged();
  Update();
  if (OnChanged) OnChanged(this);
}

void TClassificatonSetupView::Add() {
  if (!classification_) return;
  // The null stands for the parameter, as none exists yet; it is created only once the dialog is
  // accepted, so cancelling leaves the model untouched.
  TClassificationParameterDlg dlg(this, nullptr, OnConvertName, OnGetResultNames, classification_, {});
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  if (TClassificationParameter* p = classification_->AddParameter(dlg.EnteredName().toStdString())) {
    try {
      // If this throws, the parameter is already in the model. The error is shown and the method
      // still goes on to SetupChanged, so that the new row appears.
      dlg.StoreParameter(*p);
    } catch (const std::exception& e) {
      ShowError(Q(e.what()), this);
    }
  }
  SetupChanged();
}

void TClassificatonSetupView::Edit() {
  const std::vector<int> sel = SelectedRows();
  if (!classification_ || sel.size() != 1) return;
  TClassificationParameter* p = classification_->Setup.GetParameter(sel[0]);
  // The callback redraws the list and informs the owner but leaves out the model's SetupChanged,
  // which runs only after the dialog is accepted and the values are stored. The pointer p is used
  // again after the dialog, so the parameter must still exist then.
  TClassificationParameterDlg dlg(this, p, OnConvertName, OnGetResultNames, classification_, [this] {
    Update();
    if (OnChanged) OnChanged(this);
  });
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  try {
    dlg.StoreParameter(*p);
  } catch (const std::exception& e) {
    ShowError(Q(e.what()), this);
    // Unlike in Add, a failed store ends the command here, without SetupChanged.
    return;
  }
  SetupChanged();
}

void TClassificatonSetupView::MoveUp() {
  const std::vector<int> sel = SelectedRows();
  if (!classification_ || sel.size() != 1 || sel[0] == 0) return;
  classification_->MoveParameter(sel[0], sel[0] - 1);
  // Update restores the selection by row number, so it has to move along first. Moving row 3 up
  // selects row 2, and after the rebuild row 2 holds the moved parameter.
  lv->clearSelection();
  rebuilding_ = true;
  lv->topLevelItem(sel[0] - 1)->setSelected(true);
  rebuilding_ = false;
  SetupChanged();
}

void TClassificatonSetupView::MoveDown() {
  const std::vector<int> sel = SelectedRows();
  // The last row cannot move: with four rows, row 3 gives 3 + 1 >= 4 and the command stops.
  if (!classification_ || sel.size() != 1 || sel[0] + 1 >= lv->topLevelItemCount()) return;
  classification_->MoveParameter(sel[0], sel[0] + 1);
  lv->clearSelection();
  rebuilding_ = true;
  // Selected ahead of the rebuild for the same reason as in MoveUp, this time one row further
  // down.
  lv->topLevelItem(sel[0] + 1)->setSelected(true);
  rebuilding_ = false;
  SetupChanged();
}

void TClassificatonSetupView::Delete() {
  std::vector<int> sel = SelectedRows();
  // The question comes last in the condition, so the user is not asked when there is nothing to
  // delete.
  if (!classification_ || sel.empty() || !AskYesNo("Delete parameters", this)) return;
  // Deletes from the highest index down, because each deletion shifts the later ones. For rows 1
  // and 3, removing 1 first would turn 3 into 2.
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) classification_->DeleteParameter(*it);
  // Otherwise Update would select whichever parameters moved into the deleted rows.
  lv->clearSelection();
  SetupChanged();
}

void TClassificatonSetupView::ToggleActive() {
  const std::vector<int> sel = SelectedRows();
  if (!classification_ || sel.empty()) return;
  TClassificationSetup& s = classification_->Setup;
  // The first selected row decides for the whole selection, so a mixed one becomes uniform: valid
  // and disabled both end up disabled. Switching on always sets psValid, whatever the state was
  // before disabling.
  const TParameterState to = s.GetParameter(sel[0])->State == psDisabled ? psValid : psDisabled;
  for (int r : sel) s.GetParameter(r)->State = to;
  SetupChanged();
}

void TClassificatonSetupView::ToggleRequired() {
  const std::vector<int> sel = SelectedRows();
  if (!classification_ || sel.empty()) return;
  TClassificationSetup& s = classification_->Setup;
  // As in ToggleActive, the inverse of the first selected row is given to all selected rows; they
  // are not flipped one by one.
  const bool to = !s.GetParameter(sel[0])->Required;
  for (int r : sel) s.GetParameter(r)->Required = to;
  SetupChanged();
}

void TClassificatonSetupView::ToggleAlwaysIncluded() {
  const std::vector<int> sel = SelectedRows();
  if (!classification_ || sel.empty()) return;
  TClassificationSetup& s = classification_->Setup;
  // Follows the same first-row rule, so a second call on the same selection sets all of its rows
  // to the opposite value.
  const bool to = !s.GetParameter(sel[0])->AlwaysIncluded;
  for (int r : sel) s.GetParameter(r)->AlwaysIncluded = to;
  SetupChanged();
}

void TClassificatonSetupView::SetParameterWeight() {
  const std::vector<int> sel = SelectedRows();
  if (!classification_ || sel.empty()) return;
  TClassificationSetup& s = classification_->Setup;
  // Starts the prompt with the weight of the first selected row; the value entered then goes to
  // the whole selection.
  double v = s.GetParameter(sel[0])->ParamWeight;
  // cancelled, or no number: the weights stay
  if (!InputFloatValue("Set parameter weight", "Value", v, this)) return;
  for (int r : sel) s.GetParameter(r)->ParamWeight = v;
  SetupChanged();
}

void TClassificatonSetupView::SetConversion() {
  const std::vector<int> sel = SelectedRows();
  if (!classification_ || sel.empty()) return;
  TClassificationSetup& s = classification_->Setup;
  QStringList names;
  // Names are listed in method order, so that the position of the picked name can be turned back
  // into the method number below.
  for (int i = 0; i < kConvMethCount; ++i) names << ConvMethName(i);
  const auto picked = PickFromList("Conversion", names, ConvMethName(s.GetParameter(sel[0])->ConvMeth), this);
  if (!picked) return;
  const int m = static_cast<int>(names.indexOf(*picked));
  if (m < 0) return;
  for (int r : sel) {
    s.GetParameter(r)->ConvMeth = static_cast<uint8_t>(m);
    // Method 0 means no conversion, so the flag follows from the number and the two fields cannot
    // disagree after this command.
    s.GetParameter(r)->Convert = m != 0;
  }
  SetupChanged();
}

void TClassificatonSetupView::Normalize() {
  if (!classification_) return;
  // Stores the controls first, so that the weights are computed with the method now chosen in the
  // combo box. With automatic calculation on, the weights are computed there already and once more
  // below.
  ControlsToSetup();
  classification_->Setup.ComputeNormWeights();
  SetupChanged();
}

void TClassificatonSetupView::Browse(QLineEdit* edit) {
  if (!OnGetResultNames) return;
  QStringList names;
  OnGetResultNames(names);
  // Cancelling keeps the old text. A picked name goes only into the field; the setup receives it
  // through ControlsToSetup.
  if (auto picked = PickTagName("Parameter", names, edit->text(), this)) edit->setText(*picked);
}

}  // namespace zyl
