/*
 * Lets the user manage the classes and references of a classification model and shows which
 * reference fits best. The view is itself the model behind the TClassRefLists widget, answering
 * its questions about rows and carrying out its changes on the bound TClassification. Adding
 * references and editing their values are handled here. Changes to the data end in Changed, which
 * updates the actions and informs the owner, while Update only redraws the best match, the icons
 * and, if wanted, the selection.
 */
#include "tools/colour/ui/ClassificationView.h"

#include <QAction>
#include <QVBoxLayout>

#include "foundation/ui/FmtGrid.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "tools/colour/ColorStatistics.h"

namespace zyl {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
TRowIcon StateIcon(int state) { return state == 1 ? TRowIcon::Good : state == 2 ? TRowIcon::Bad : TRowIcon::None; }
}  // namespace

TClassificationView::TClassificationView(QWidget* parent) : QWidget(parent) {
  setObjectName("ClassificationView");
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  Lists = new TClassRefLists(this, "lvClasses", {"Name", "Code"}, "lvReferences", {"Reference", "Created"});
  // The lists read and change the data through the model functions further down, so they need this
  // link before they are refreshed.
  Lists->SetModel(this);
  Lists->ValidName = [](const std::string& n) { return IsValidClassName(n); };
  l->addWidget(Lists);
  aAddClass = Lists->NewAction("aAddClass", "Add class", "Ctrl+Ins");
  aDelClass = Lists->NewAction("aDelClass", "Delete class", "Ctrl+Del");
  aAddRef = Lists->NewAction("aAddRef", "Add reference", "Ins");
  aDelRef = Lists->NewAction("aDelRef", "Delete reference", "Del");
  aShowBestRef = Lists->NewAction("aShowBestRef", "Show best", {}, "show best reference");
  // The checked state is the setting itself: Update reads it to decide whether the selection
  // follows the best match.
  aShowBestRef->setCheckable(true);
  aRenClass = Lists->NewAction("aRenClass", "Rename class");
  aRenRef = Lists->NewAction("aRenRef", "Rename reference");
  aDelAllRef = Lists->NewAction("aDelAllRef", "Delete all references", "Shift+Del");
  aSetCode = Lists->NewAction("aSetCode", "Set code");
  aEditClassRefs = Lists->NewAction("aEditClassRefs", "Edit references");
  Lists->AddToToolBar({aAddClass, aDelClass, aAddRef, aDelRef, aShowBestRef});
  Lists->SetClassMenu("pmClasses", {aAddClass, aSetCode, aRenClass, aDelClass, aEditClassRefs, aDelAllRef});
  Lists->SetReferenceMenu("pmReferences", {aAddRef, aRenRef, aDelRef, aEditClassRefs, aDelAllRef});
  Lists->AddStatusBar("SBar");
  // These commands belong to the lists, which get at the data through the model functions; the
  // three connected to this view follow below.
  connect(aAddClass, &QAction::triggered, Lists, &TClassRefLists::AddClassCmd);
  connect(aDelClass, &QAction::triggered, Lists, &TClassRefLists::DeleteClassCmd);
  connect(aSetCode, &QAction::triggered, Lists, &TClassRefLists::SetCodeCmd);
  connect(aRenClass, &QAction::triggered, Lists, &TClassRefLists::RenameClassCmd);
  connect(aRenRef, &QAction::triggered, Lists, &TClassRefLists::RenameReferenceCmd);
  connect(aDelRef, &QAction::triggered, Lists, &TClassRefLists::DeleteReferenceCmd);
  connect(aDelAllRef, &QAction::triggered, Lists, &TClassRefLists::DeleteAllReferencesCmd);
  connect(aAddRef, &QAction::triggered, this, &TClassificationView::AddReference);
  connect(aEditClassRefs, &QAction::triggered, this, &TClassificationView::EditReferences);
  connect(aShowBestRef, &QAction::triggered, this, &TClassificationView::ShowBest);
  connect(Lists, &TClassRefLists::ClassActivated, this, &TClassificationView::EditReferences);
  connect(Lists, &TClassRefLists::ReferenceActivated, this, &TClassificationView::EditReferences);
  connect(Lists, &TClassRefLists::ClassSelected, this, &TClassificationView::EnableActions);
  connect(Lists, &TClassRefLists::ReferenceSelected, this, &TClassificationView::EnableActions);
  connect(Lists, &TClassRefLists::Changed, this, &TClassificationView::Changed);
  EnableActions();
}

void TClassificationView::SetClasses(TClassification* classes) {
  classes_ = classes;
  // The class list has to match the new model before Update selects in it and reads the selected
  // index.
  Lists->RefreshClasses();
  Update();
}

void TClassificationView::Changed() {
  EnableActions();
  if (OnChanged) OnChanged(this);
}

void TClassificationView::Reclassify() {
  // Runs again on the values and states the model already holds, so distances and the best match
  // follow a change of the references without a new measurement.
  if (classes_) classes_->Classify(classes_->Values, classes_->GetStates());
}

// ---- the model as the lists see it ----

int TClassificationView::ClassCount() const { return classes_ ? classes_->Count() : 0; }

// Needs a bound model and a valid index. ClassCount returns 0 without a model, so there is no row
// to ask for in that case.
TClassRefRow TClassificationView::ClassRow(int c) const {
  const TClassificationClass* k = classes_->GetClass(c);
  return {k->Name, {QString::number(k->Code)}, StateIcon(k->BestState())};
}

int TClassificationView::ReferenceCount(int c) const { return classes_ ? classes_->GetClass(c)->Count() : 0; }

TClassRefRow TClassificationView::ReferenceRow(int c, int r) const {
  const TClassReference* ref = classes_->GetClass(c)->GetReference(r);
  return {ref->Name, {DateTimeText(ref->Created)}, StateIcon(ref->State)};
}

// Without a model the result is false, the same as when the model refuses the name.
bool TClassificationView::AddClass(const std::string& name) { return classes_ && classes_->AddClass(name); }
void TClassificationView::DeleteClass(int c) { classes_->DeleteClass(c); }
void TClassificationView::RenameClass(int c, const std::string& name) { classes_->GetClass(c)->Name = name; }
int32_t TClassificationView::ClassCode(int c) const { return classes_->GetClass(c)->Code; }
void TClassificationView::SetClassCode(int c, int32_t code) { classes_->GetClass(c)->Code = code; }

void TClassificationView::DeleteReference(int c, int r) {
  classes_->GetClass(c)->DeleteReference(r);
  // The removed reference may have been the best match, so the result is worked out again.
  Reclassify();
}

void TClassificationView::RenameReference(int c, int r, const std::string& name) {
  classes_->GetClass(c)->GetReference(r)->Name = name;
}

void TClassificationView::DeleteAllReferences(int c) { classes_->GetClass(c)->Clear(); }

// ---- commands ----

void TClassificationView::AddReference() {
  const int c = Lists->SelectedClass();
  if (!classes_ || c < 0) return;
  TClassificationClass* k = classes_->GetClass(c);
  // The count alone does not prove a name free once references have been deleted, hence the extra
  // test for names in use.
  const std::string name = NextReferenceName(k->Count(), [k](const std::string& n) { return k->IndexOfReference(n) >= 0; });
  auto ref = std::make_unique<TClassReference>(k, name);
  ref->Acquire();
  // Ownership passes to the class here and ref is empty afterwards, which is why the lists below
  // are given the separate name.
  k->AddReference(std::move(ref));
  // Comes before the refreshes, so that the lists are filled with the new states.
  Reclassify();
  Lists->RefreshClasses();
  Lists->RefreshReferences(name);
  Changed();
}

void TClassificationView::EditReferences() {
  const int c = Lists->SelectedClass();
  if (!classes_ || c < 0 || classes_->GetClass(c)->Count() == 0) return;
  TClassificationClass* k = classes_->GetClass(c);
  const int params = classes_->Setup.Count();
  // One extra row and column hold the captions: row 0 the parameter names, column 0 the reference
  // names. Cell column 2, row 3 is therefore Values[1] of reference 2.
  TGridForm form(this, k->Count() + 1, params + 1);
  form.setObjectName("GridForm");
  form.setWindowTitle(Q(k->Name));
  bool changed = false;
  TFmtGrid* grid = form.GridFrame;
  grid->SetEditable(true);
  grid->OnGetCellText = [this, k](TFmtGrid*, int col, int row, QString& text) {
    if (row == 0 && col == 0) return false;
    if (row == 0) text = Q(classes_->Setup.GetParameter(col - 1)->Name);
    else if (col == 0) text = Q(k->GetReference(row - 1)->Name);
    else text = FloatToStrRounded(3, k->GetReference(row - 1)->Values[static_cast<size_t>(col - 1)]);
    return true;
  };
  grid->OnCellFormat = [](TFmtGrid*, int col, int, int& flags) {
    flags = (col == 0 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextSingleLine;
  };
  // Writes straight into the reference while the form is open. The caption cells are left alone,
  // and text that is not a number or contains a comma is ignored: "2.5" is stored, "2,5" leaves
  // the old value.
  grid->OnSetCellText = [k, &changed](TFmtGrid*, int col, int row, const QString& text) {
    if (row < 1 || col < 1) return;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);  // "." as separator, as typed
    if (!ok || text.contains(',')) return;
    k->GetReference(row - 1)->Values[static_cast<size_t>(col - 1)] = v;
    changed = true;
  };
  grid->Refresh();
  // The dialog result is not used, because accepted entries are already in the references; only
  // the changed flag counts.
  ExecDialog(form);
  if (!changed) return;
  // Only the raw values were written above, so the conversion has to be repeated before the lists
  // and the owner react.
  k->ConvertAll();
  Lists->RefreshIcons();
  Changed();
}

// A checkable action has already switched its state when triggered arrives, so Update sees the new
// setting.
void TClassificationView::ShowBest() { Update(); }

void TClassificationView::Update() {
  // Stays null without a model or a best class, and the best-match display is then cleared.
  // Otherwise reference 0 of the class is shown as the best one, so the class must not be empty.
  TClassificationClass* best = classes_ ? classes_->GetBestClass() : nullptr;
  if (best)
    Lists->ShowBest(QString("%1.%2").arg(Q(best->Name), Q(best->GetReference(0)->Name)),
                    QString::asprintf("%.3f", classes_->GetBestDistance()), QString::asprintf("%.1f", classes_->GetSeparation()));
  else
    Lists->ShowBest({}, {}, {});
  Lists->RefreshIcons();
  if (aShowBestRef->isChecked()) {
    // The order is needed because the reference list belongs to the selected class: choose the
    // class, fill its references, then select among them.
    Lists->SelectClass(best ? best->Name : std::string());
    Lists->RefreshReferences();
    Lists->SelectReference(best ? best->GetReference(0)->Name : std::string());
  }
  EnableActions();
}

void TClassificationView::EnableActions() {
  const int c = Lists->SelectedClass();
  const bool cls = classes_ && c >= 0;
  // Evaluated only when a class is selected, which keeps GetClass from being called with -1. A
  // class without references can still be renamed or deleted, but there is nothing in it to edit
  // or clear.
  const bool withRefs = cls && classes_->GetClass(c)->Count() > 0;
  const bool ref = cls && Lists->SelectedReference() >= 0;
  aDelClass->setEnabled(cls);
  aRenClass->setEnabled(cls);
  aDelRef->setEnabled(ref);
  aRenRef->setEnabled(ref);
  aEditClassRefs->setEnabled(withRefs);
  aDelAllRef->setEnabled(withRefs);
}

}  // namespace zyl
