/*
 * Moves values between a frame's controls and the parameters of a tool through one ordered list of
 * bindings. Each binding looks its parameter up anew in the tool passed in, and the parameter's
 * dynamic type selects the conversion. Fill and ToTool test the kinds in the same order, so a
 * value goes back by the route it came.
 */
#include "checker/ui/DynBindings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>

#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"

namespace zyl {

void TDynBindings::Edit(QLineEdit* edit, QAbstractButton* browse, TVar var) {
  items_.push_back({edit, browse, nullptr, std::move(var)});
}

void TDynBindings::Check(QAbstractButton* box, TVar var) { items_.push_back({nullptr, box, nullptr, std::move(var)}); }

void TDynBindings::Radios(QButtonGroup* group, TVar var) {
  items_.push_back({nullptr, nullptr, group, std::move(var)});
}

// A group is tested first, then a missing edit marks a check box, and the rest are edits. A
// parameter that is null or of an unsuitable type matches no cast and leaves the control alone.
void TDynBindings::Fill(const TBinding& b, TCustomCheckerTool& tool) {
  TDynVar* v = b.Var(tool);
  if (b.Group) {
    auto* i = dynamic_cast<TDynInt*>(v);
    if (!i) return;
    if (QAbstractButton* on = b.Group->button(i->Constant)) {
      on->setChecked(true);
    } else {
      // a value no button stands for: none is checked
      b.Group->setExclusive(false);
      // Works only with exclusivity off, as an exclusive group refuses to uncheck its checked
      // button.
      for (QAbstractButton* r : b.Group->buttons()) r->setChecked(false);
      b.Group->setExclusive(true);
    }
  } else if (!b.Edit) {
    if (auto* f = dynamic_cast<TDynBool*>(v)) DynBoolToCheckBox(b.Button, *f);
  } else if (auto* f = dynamic_cast<TDynFloat*>(v)) {
    DynFloatToEdit(b.Edit, b.Button, *f, 3);
  } else if (auto* i = dynamic_cast<TDynInt*>(v)) {
    DynIntToEdit(b.Edit, b.Button, *i);
  } else if (auto* s = dynamic_cast<TDynString*>(v)) {
    DynStringToEdit(b.Edit, b.Button, *s);
  }
}

void TDynBindings::ToControls(TCustomCheckerTool& tool) const {
  for (const TBinding& b : items_) Fill(b, tool);
}

// Fills in binding order, not in the order of the list.
void TDynBindings::ToControls(TCustomCheckerTool& tool, std::initializer_list<const QObject*> controls) const {
  for (const TBinding& b : items_)
    for (const QObject* c : controls)
      if (c && (c == b.Edit || c == b.Button || c == b.Group)) {
        Fill(b, tool);
        // One fill is enough when both an edit and its browse button are listed.
        break;
      }
}

// Run before ToTool, it lets a bad number raise before any parameter has been changed.
void TDynBindings::Validate(TCustomCheckerTool& tool) const {
  for (const TBinding& b : items_) {
    if (!b.Edit) continue;
    TDynVar* v = b.Var(tool);
    if (dynamic_cast<TDynFloat*>(v))
      CheckDynFloatEdit(b.Edit, *v);
    else if (dynamic_cast<TDynInt*>(v))
      CheckDynIntEdit(b.Edit, *v);
  }
}

void TDynBindings::ToTool(TCustomCheckerTool& tool) const {
  for (const TBinding& b : items_) {
    TDynVar* v = b.Var(tool);
    if (b.Group) {
      if (auto* i = dynamic_cast<TDynInt*>(v)) i->Constant = b.Group->checkedId();
    } else if (!b.Edit) {
      if (auto* f = dynamic_cast<TDynBool*>(v)) CheckBoxToDynBool(b.Button, *f);
    } else if (auto* f = dynamic_cast<TDynFloat*>(v)) {
      EditToDynFloat(b.Edit, b.Button, *f);
    } else if (auto* i = dynamic_cast<TDynInt*>(v)) {
      EditToDynInt(b.Edit, b.Button, *i);
    } else if (auto* s = dynamic_cast<TDynString*>(v)) {
      EditToDynString(b.Edit, b.Button, *s);
    }
  }
}

}  // namespace zyl
