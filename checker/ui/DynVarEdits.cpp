/*
 * Moves dynamic parameters between their objects and edit controls, with one function to show a
 * value and one to take it back for each kind. The text-edit functions first bind edit and browse
 * button to the parameter, so a later browse click knows which edit to fill. Taking a text back
 * tries it as a result caption first and parses it as a constant only when no result matches. The
 * vector functions repeat the scalar ones per component, so each component links or holds a
 * constant on its own. Check boxes, radio buttons and combo boxes work on the constant alone.
 */
#include "checker/ui/DynVarEdits.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/EditValues.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/RadioGroup.h"

namespace zyl {

namespace {

// Null tells the caller to treat the text as a constant. A parameter that cannot be linked, or has
// no checker, gets null without a lookup. Blanks around the typed caption are ignored.
TVectorItem* FindByCaption(const TDynVar& v, const QString& text) {
  if (!v.Linkable() || !v.Checker()) return nullptr;
  return v.Checker()->FindResultItemByCaption(ToStd(text.trimmed()));
}

void Bind(QLineEdit* edit, QAbstractButton* browse, TDynVar& v) {
  v.BoundEdit = edit;
  if (!browse) return;
  // Binding runs on every transfer, in both directions. Without this disconnect a load followed by
  // a store would leave two connections, and one click would open the picker twice. It drops
  // everything connected to the button's clicked signal, whoever connected it.
  QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
  // The click handler keeps only this pointer, so the parameter must stay at its address for as
  // long as the button can be clicked.
  TDynVar* p = &v;
  QObject::connect(browse, &QAbstractButton::clicked, browse, [p] { DynVarBrowseClick(*p); });
}

// Needs a linked item; callers test LinkedItem() first.
QString LinkedText(const TDynVar& v) { return ToQ(v.LinkedItem()->GetFullCaption()); }

}  // namespace

void DynVarBrowseClick(TDynVar& v) {
  TCustomCheckerToolConfig* frame = TCustomCheckerToolConfig::OpenFrameOf(v.OwnerTool());
  // The cast is unchecked, and DynBoolToCheckBox stores a button in the same field, so call this
  // only for parameters bound to a line edit.
  auto* edit = static_cast<QLineEdit*>(v.BoundEdit);
  if (!frame || !edit) return;
  // A parameter whose checker is the tool box's own inner list picks from the inner values; any
  // other picks from the frame's normal ones.
  auto* box = dynamic_cast<TCustomToolBox*>(v.OwnerTool());
  if (box && v.Checker() == &box->InnerList())
    frame->BrowseInnerValueEdit(edit);
  else
    frame->BrowseValueEdit(edit);
}

void DynFloatToEdit(QLineEdit* edit, QAbstractButton* browse, TDynFloat& v, int decimals) {
  Bind(edit, browse, v);
  edit->setText(v.LinkedItem() ? LinkedText(v) : FloatText(v.Constant, decimals));
}

void EditToDynFloat(QLineEdit* edit, QAbstractButton* browse, TDynFloat& v) {
  Bind(edit, browse, v);
  // The caption lookup comes before parsing, so a caption that looks like a number still links.
  // Linking leaves the stored constant as it was.
  if (TVectorItem* item = FindByCaption(v, edit->text())) {
    v.SetLinkedItem(item);
    return;
  }
  v.SetLinkedItem(nullptr);
  v.Constant = static_cast<float>(TextToFloat(edit->text()));
}

void DynIntToEdit(QLineEdit* edit, QAbstractButton* browse, TDynInt& v) {
  Bind(edit, browse, v);
  edit->setText(v.LinkedItem() ? LinkedText(v) : QString::number(v.Constant));
}

void EditToDynInt(QLineEdit* edit, QAbstractButton* browse, TDynInt& v) {
  Bind(edit, browse, v);
  if (TVectorItem* item = FindByCaption(v, edit->text())) {
    v.SetLinkedItem(item);
    return;
  }
  v.SetLinkedItem(nullptr);
  v.Constant = TextToInt(edit->text());
}

void DynStringToEdit(QLineEdit* edit, QAbstractButton* browse, TDynString& v) {
  Bind(edit, browse, v);
  edit->setText(v.LinkedItem() ? LinkedText(v) : ToQ(v.Constant));
}

void EditToDynString(QLineEdit* edit, QAbstractButton* browse, TDynString& v) {
  Bind(edit, browse, v);
  if (TVectorItem* item = FindByCaption(v, edit->text())) {
    v.SetLinkedItem(item);
    return;
  }
  v.SetLinkedItem(nullptr);
  // A string has no invalid form: text that matches no caption is stored as typed, with its outer
  // blanks.
  v.Constant = ToStd(edit->text());
}

void DynXYfToEdits(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                   TDynXYf& v, int decimals) {
  DynFloatToEdit(ex, bx, *v.X, decimals);
  DynFloatToEdit(ey, by, *v.Y, decimals);
}

void EditsToDynXYf(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                   TDynXYf& v) {
  // The components are taken in turn, so an error in y is raised after x has been stored.
  EditToDynFloat(ex, bx, *v.X);
  EditToDynFloat(ey, by, *v.Y);
}

void DynXYZfToEdits(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                    QLineEdit* ez, QAbstractButton* bz, TDynXYZf& v, int decimals) {
  DynFloatToEdit(ex, bx, *v.X, decimals);
  DynFloatToEdit(ey, by, *v.Y, decimals);
  DynFloatToEdit(ez, bz, *v.Z, decimals);
}

void EditsToDynXYZf(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                    QLineEdit* ez, QAbstractButton* bz, TDynXYZf& v) {
  EditToDynFloat(ex, bx, *v.X);
  EditToDynFloat(ey, by, *v.Y);
  EditToDynFloat(ez, bz, *v.Z);
}

void DynXYZWfToEdits(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                     QLineEdit* ez, QAbstractButton* bz, QLineEdit* ew, QAbstractButton* bw,
                     TDynXYZWf& v, int decimals) {
  DynFloatToEdit(ex, bx, *v.X, decimals);
  DynFloatToEdit(ey, by, *v.Y, decimals);
  DynFloatToEdit(ez, bz, *v.Z, decimals);
  DynFloatToEdit(ew, bw, *v.W, decimals);
}

void EditsToDynXYZWf(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                     QLineEdit* ez, QAbstractButton* bz, QLineEdit* ew, QAbstractButton* bw,
                     TDynXYZWf& v) {
  EditToDynFloat(ex, bx, *v.X);
  EditToDynFloat(ey, by, *v.Y);
  EditToDynFloat(ez, bz, *v.Z);
  EditToDynFloat(ew, bw, *v.W);
}

void DynXYiToEdits(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                   TDynXYi& v) {
  DynIntToEdit(ex, bx, *v.X);
  DynIntToEdit(ey, by, *v.Y);
}

void EditsToDynXYi(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                   TDynXYi& v) {
  EditToDynInt(ex, bx, *v.X);
  EditToDynInt(ey, by, *v.Y);
}

void DynBoolToCheckBox(QAbstractButton* box, TDynBool& v) {
  v.BoundEdit = box;
  box->setChecked(v.Constant);
}

void CheckBoxToDynBool(QAbstractButton* box, TDynBool& v) { v.Constant = box->isChecked(); }

// The second button stands for true. Checking one is enough where Qt's automatic exclusion clears
// the other.
void DynBoolToRadioButtons(QRadioButton* first, QRadioButton* second, TDynBool& v) {
  (v.Constant ? second : first)->setChecked(true);
}

// Only the second button is read, so with neither checked the value is false.
void RadioButtonsToDynBool(QRadioButton*, QRadioButton* second, TDynBool& v) {
  v.Constant = second->isChecked();
}

void DynIntToRadioGroup(TRadioGroup* group, TDynInt& v) { group->SetItemIndex(v.Constant); }
void RadioGroupToDynInt(TRadioGroup* group, TDynInt& v) { v.Constant = group->ItemIndex(); }
void DynIntToComboBox(QComboBox* combo, TDynInt& v) { combo->setCurrentIndex(v.Constant); }
// Qt reports -1 when nothing is selected, and that is stored as the constant; setting -1 clears
// the selection again.
void ComboBoxToDynInt(QComboBox* combo, TDynInt& v) { v.Constant = combo->currentIndex(); }

// Only the possible throw matters, so the parsed number is discarded. A text that matches a
// caption passes without being parsed.
void CheckDynFloatEdit(const QLineEdit* edit, const TDynVar& v) {
  if (!FindByCaption(v, edit->text())) (void)TextToFloat(edit->text());
}

void CheckDynIntEdit(const QLineEdit* edit, const TDynVar& v) {
  if (!FindByCaption(v, edit->text())) (void)TextToInt(edit->text());
}

}  // namespace zyl
