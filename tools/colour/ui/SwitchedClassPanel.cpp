/*
 * Builds a panel that edits a list of classes and their references through an ISwitchedModel, with
 * the lists, tool bar and context menus on the left and a preview of the selected reference on the
 * right. Each command reads the selection from Lists, changes model_, refreshes the lists and
 * emits Edited, so the model holds the state and the widgets only mirror it. The panel does not
 * call UpdateActions itself; its owner has to do so whenever the selection, the model or the
 * clipboard changes. The free functions convert packed colours and create the table that
 * FillSeparationList fills.
 */
#include "tools/colour/ui/SwitchedClassPanel.h"

#include <QAction>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "checker/ui/FrameWidgets.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "tools/colour/ui/MatcherPages.h"

namespace zyl {

using namespace frameui;

// Red sits in the lowest byte, so 0x00FFFF becomes red 255, green 255, blue 0, which is yellow.
// The top byte is ignored.
QColor ColorOfRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// Inverse of ColorOfRef: red 255, green 128, blue 0 gives 0x0080FF. Alpha is dropped and the top
// byte stays 0.
uint32_t RefOfColor(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

// The model is kept as a plain pointer and also handed to the lists. The panel does not delete it,
// so it must outlive the panel.
TSwitchedClassPanel::TSwitchedClassPanel(QWidget* parent, const TSwitchedPanelNames& n, ISwitchedModel* model)
    : QWidget(parent), model_(model) {
  setObjectName("pl" + n.Family + "Panel");
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  Lists = NewPatchLists(this, n.Family, {"Name", "Code", "Vis"}, model, n.ReferenceList);
  Lists->Classes->setColumnWidth(0, 90);
  Lists->Classes->setColumnWidth(1, 45);
  left->addWidget(Lists, 1);
  lPaste = Label(this, n.Paste, "Image pick");
  lPaste->setStyleSheet("color: red");
  lPaste->hide();
  left->addWidget(lPaste);
  l->addLayout(left, 4);
  // The temporary byte arrays live until the end of this statement, so these pointers are valid
  // only during the call.
  Selected = BuildPatchGroup(this, "Selected reference", n.Box.toLatin1().constData(), n.Height.toLatin1().constData(),
                             n.Width.toLatin1().constData());
  Selected.Group->setMaximumWidth(170);
  l->addWidget(Selected.Group, 1);

  const QString lower = n.Family.toLower();
  aAddClass = Lists->NewAction(n.AddClass, "Add " + lower, "Ctrl+Insert", "Add " + lower);
  aDelClass = Lists->NewAction(n.DelClass, "Delete " + lower, "Ctrl+Delete");
  aAddRef = Lists->NewAction(n.AddRef, "Add reference", "Shift+Insert");
  aDelRef = Lists->NewAction(n.DelRef, "Delete reference", "Shift+Delete");
  aRenClass = Lists->NewAction(n.RenClass, "Rename " + lower);
  aRenRef = Lists->NewAction(n.RenRef, "Rename reference");
  aDelAllRef = Lists->NewAction(n.DelAllRef, "Delete all references");
  aSetCode = Lists->NewAction(n.SetCode, "Set code");
  aSetVis = Lists->NewAction(n.SetVis, "Set display color");
  aSetActive = Lists->NewAction(n.SetActive, "Active (generates results)");
  aSetEnabled = Lists->NewAction(n.SetEnabled, "Enabled");
  aSetEnabledRef = Lists->NewAction(n.SetRefEnabled, "Enabled");
  // Qt flips the check mark of a checkable action before it emits triggered. The toggle handlers
  // therefore take the old state from the model, not from the action.
  for (QAction* a : {aSetActive, aSetEnabled, aSetEnabledRef}) a->setCheckable(true);
  Lists->AddToToolBar({aAddClass, aDelClass, aAddRef, aDelRef});
  // Named variables keep the bytes alive for the two menu calls below.
  const QByteArray classMenu = ("pm" + n.Family).toLatin1(), refMenu = n.ReferenceMenu.toLatin1();
  Lists->SetClassMenu(classMenu.constData(),
                      {aAddClass, aDelClass, nullptr, aSetEnabled, aSetActive, aSetCode, aSetVis, aRenClass, aDelAllRef});
  Lists->SetReferenceMenu(refMenu.constData(), {aSetEnabledRef, nullptr, aAddRef, aRenRef, aDelRef, aDelAllRef});
  ConnectListCommands(Lists, {aAddClass, aDelClass, aRenClass, aSetCode, aRenRef, aDelRef, aDelAllRef});
  // The panel only passes the request on; whoever handles the signal has to add the reference.
  connect(aAddRef, &QAction::triggered, this, &TSwitchedClassPanel::AddReferenceRequested);
  connect(aSetVis, &QAction::triggered, this, &TSwitchedClassPanel::SetDisplayColor);
  connect(aSetActive, &QAction::triggered, this, &TSwitchedClassPanel::ToggleActive);
  connect(aSetEnabled, &QAction::triggered, this, &TSwitchedClassPanel::ToggleEnabled);
  connect(aSetEnabledRef, &QAction::triggered, this, &TSwitchedClassPanel::ToggleEnabledRef);
  connect(Lists, &TClassRefLists::ClassActivated, this, &TSwitchedClassPanel::SetDisplayColor);
  // Both signals must keep the same signature, otherwise the braced list has no common type and
  // the loop does not compile.
  for (auto signal : {&TClassRefLists::ClassSelected, &TClassRefLists::ReferenceSelected})
    connect(Lists, signal, this, [this] {
      // The preview is updated before the signal, so listeners already find it matching the new
      // selection.
      ShowSelectedReference();
      emit SelectionChanged();
    });
  // Edits made inside the lists can remove or replace the selected reference, so the preview is
  // renewed before Edited goes out.
  connect(Lists, &TClassRefLists::Changed, this, [this] {
    ShowSelectedReference();
    emit Edited();
  });
}

// Setting a check mark here does not emit triggered, so the toggle handlers do not run and the
// model stays unchanged.
void TSwitchedClassPanel::UpdateActions(bool pick) {
  const int c = Lists->SelectedClass(), r = Lists->SelectedReference();
  // A negative index means no selection. Every model query below is guarded by one of these flags,
  // so the model is never asked about index -1.
  const bool cls = c >= 0, ref = cls && r >= 0;
  for (QAction* a : {aDelClass, aRenClass, aSetVis, aSetCode, aSetEnabled}) a->setEnabled(cls);
  aSetEnabled->setChecked(cls && model_->ClassEnabled(c));
  aAddRef->setEnabled(cls && pick);
  lPaste->setVisible(pick);
  for (QAction* a : {aDelRef, aRenRef, aSetEnabledRef}) a->setEnabled(ref);
  aSetEnabledRef->setChecked(ref && model_->ReferenceEnabled(c, r));
  aDelAllRef->setEnabled(cls && model_->ReferenceCount(c) > 0);
  aSetActive->setEnabled(cls && model_->ClassEnabled(c));
  // A disabled class shows as not active even when its active flag is set; the flag itself is kept
  // and shows again once the class is enabled.
  aSetActive->setChecked(cls && model_->ClassEnabled(c) && model_->ClassActive(c));
}

// Passes a null bitmap unless both a class and a reference are selected.
void TSwitchedClassPanel::ShowSelectedReference() {
  const int c = Lists->SelectedClass(), r = Lists->SelectedReference();
  Selected.Show(c >= 0 && r >= 0 ? model_->ReferenceBitmap(c, r) : nullptr);
}

void TSwitchedClassPanel::SetDisplayColor() {
  const int c = Lists->SelectedClass();
  if (c < 0) return;
  QColorDialog dlg(this);
  dlg.setObjectName("ColorDialog");
  dlg.setOption(QColorDialog::DontUseNativeDialog);
  dlg.setCurrentColor(ColorOfRef(model_->ClassColor(c)));
  // Cancelling leaves the model untouched and emits nothing.
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  model_->SetClassColor(c, RefOfColor(dlg.currentColor()));
  // The colour is part of the class row, so the rows are refreshed here, while the toggles below
  // refresh only the icons.
  Lists->RefreshClasses();
  emit Edited();
}

void TSwitchedClassPanel::ToggleEnabled() {
  if (const int c = Lists->SelectedClass(); c >= 0) model_->SetClassEnabled(c, !model_->ClassEnabled(c));
  Lists->RefreshIcons();
  emit Edited();
}

void TSwitchedClassPanel::ToggleActive() {
  if (const int c = Lists->SelectedClass(); c >= 0) model_->SetClassActive(c, !model_->ClassActive(c));
  Lists->RefreshIcons();
  emit Edited();
}

// Flips the reference's own switch and leaves the class's alone. With TSwitchedListModel a
// reference of a disabled class keeps the disabled icon either way.
void TSwitchedClassPanel::ToggleEnabledRef() {
  const int c = Lists->SelectedClass(), r = Lists->SelectedReference();
  if (c >= 0 && r >= 0) model_->SetReferenceEnabled(c, r, !model_->ReferenceEnabled(c, r));
  Lists->RefreshIcons();
  emit Edited();
}

// FillSeparationList writes its cells by index 0 to 5, so the order of these columns must match
// it.
QTreeWidget* NewSeparationList(QWidget* parent, const QString& objectName, const QString& nameCaption,
                               const QString& closestCaption) {
  auto* lv = new QTreeWidget(parent);
  lv->setObjectName(objectName);
  lv->setHeaderLabels({nameCaption, "Max int dist", closestCaption, "Min ext dist", "mid (dB)", "min (dB)"});
  lv->setRootIsDecorated(false);
  // FillSeparationList switches sorting off while it adds rows, because a sorted tree would move
  // them during filling, and then on again.
  lv->setSortingEnabled(true);
  lv->sortByColumn(0, Qt::AscendingOrder);
  lv->header()->setStretchLastSection(false);
  for (int i = 0; i < 6; ++i) lv->setColumnWidth(i, i == 0 || i == 2 ? 110 : 90);
  // Columns 1, 3, 4 and 5 hold numbers that are right-aligned in the rows, so their headers are
  // too.
  for (int i : {1, 3, 4, 5}) lv->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  FitColumnsToContents(lv);
  // a gap between "Max int dist" (right-aligned) and the left-aligned closest class after it
  lv->setColumnWidth(1, lv->columnWidth(1) + lv->fontMetrics().horizontalAdvance("MM"));
  return lv;
}

}  // namespace zyl
