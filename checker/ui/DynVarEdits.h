// Binders of dynamic parameters to edit controls.  An edit shows a linked parameter as the
// linked result's display name ("tool.caption"), else the constant; taking it back links
// when the text is a display name, else parses the constant ("." or ","), raising
// EConvertError for a text that is neither.  A browse button opens the frame's value picker.
#pragma once

#include <string>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace zyl {

class TDynVar;
class TDynFloat;
class TDynInt;
class TDynString;
class TDynBool;
struct TDynXYf;
struct TDynXYZf;
struct TDynXYZWf;
struct TDynXYi;
class TRadioGroup;

// The browse operation: the open frame of the parameter's tool picks a value for the bound
// edit; nothing without an open frame.
void DynVarBrowseClick(TDynVar& v);

void DynFloatToEdit(QLineEdit* edit, QAbstractButton* browse, TDynFloat& v, int decimals);
void EditToDynFloat(QLineEdit* edit, QAbstractButton* browse, TDynFloat& v);
void DynIntToEdit(QLineEdit* edit, QAbstractButton* browse, TDynInt& v);
void EditToDynInt(QLineEdit* edit, QAbstractButton* browse, TDynInt& v);
void DynStringToEdit(QLineEdit* edit, QAbstractButton* browse, TDynString& v);
void EditToDynString(QLineEdit* edit, QAbstractButton* browse, TDynString& v);
void DynXYfToEdits(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                   TDynXYf& v, int decimals);
void EditsToDynXYf(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                   TDynXYf& v);
void DynXYZfToEdits(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                    QLineEdit* ez, QAbstractButton* bz, TDynXYZf& v, int decimals);
void EditsToDynXYZf(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                    QLineEdit* ez, QAbstractButton* bz, TDynXYZf& v);
void DynXYZWfToEdits(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                     QLineEdit* ez, QAbstractButton* bz, QLineEdit* ew, QAbstractButton* bw,
                     TDynXYZWf& v, int decimals);
void EditsToDynXYZWf(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                     QLineEdit* ez, QAbstractButton* bz, QLineEdit* ew, QAbstractButton* bw,
                     TDynXYZWf& v);
void DynXYiToEdits(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                   TDynXYi& v);
void EditsToDynXYi(QLineEdit* ex, QAbstractButton* bx, QLineEdit* ey, QAbstractButton* by,
                   TDynXYi& v);
void DynBoolToCheckBox(QAbstractButton* box, TDynBool& v);
void CheckBoxToDynBool(QAbstractButton* box, TDynBool& v);
void DynBoolToRadioButtons(QRadioButton* first, QRadioButton* second, TDynBool& v);
void RadioButtonsToDynBool(QRadioButton* first, QRadioButton* second, TDynBool& v);
void DynIntToRadioGroup(TRadioGroup* group, TDynInt& v);
void RadioGroupToDynInt(TRadioGroup* group, TDynInt& v);
void DynIntToComboBox(QComboBox* combo, TDynInt& v);
void ComboBoxToDynInt(QComboBox* combo, TDynInt& v);

// The checks of EditToDynFloat / EditToDynInt without writing (for ValidateControls).
void CheckDynFloatEdit(const QLineEdit* edit, const TDynVar& v);
void CheckDynIntEdit(const QLineEdit* edit, const TDynVar& v);

}  // namespace zyl
