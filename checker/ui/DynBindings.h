// A frame's controls bound to dynamic parameters of its tool: edits (with their "..." value
// pickers), check boxes and groups of radio buttons whose ids are the values.  The bindings
// are shown, checked and written back in the order they were made, through the binders of
// DynVarEdits.h, so the tool stays the one source of the values.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QObject;

namespace zyl {

class TCustomCheckerTool;
class TDynVar;

class TDynBindings {
 public:
  using TVar = std::function<TDynVar*(TCustomCheckerTool&)>;
  // The parameter of a tool of class T.
  template <class T, class F>
  static TVar Of(F var) {
    return [var](TCustomCheckerTool& t) -> TDynVar* { return var(static_cast<T&>(t)); };
  }

  // A float (3 decimals), integer or text parameter; `browse` (or none) picks a linked value.
  void Edit(QLineEdit* edit, QAbstractButton* browse, TVar var);
  // A logic parameter.
  void Check(QAbstractButton* box, TVar var);
  // An integer parameter: the button whose id equals it is checked (none for another value);
  // back, the checked button's id, -1 when none is checked.
  void Radios(QButtonGroup* group, TVar var);

  void ToControls(TCustomCheckerTool& tool) const;
  // Only the bindings of these controls (edits, buttons or groups), for frames that fill their
  // controls in steps with rules in between.
  void ToControls(TCustomCheckerTool& tool, std::initializer_list<const QObject*> controls) const;
  // The edits' numbers parsed as ToTool will (raises EConvertError); writes nothing.
  void Validate(TCustomCheckerTool& tool) const;
  void ToTool(TCustomCheckerTool& tool) const;

 private:
  struct TBinding {
    QLineEdit* Edit = nullptr;
    QAbstractButton* Button = nullptr;  // the browse button, or the check box
    QButtonGroup* Group = nullptr;
    TVar Var;
  };
  static void Fill(const TBinding& b, TCustomCheckerTool& tool);
  std::vector<TBinding> items_;
};

}  // namespace zyl
