// The script types of user-interface controls: "Font" and "Control" with its descendants
// ("WinControl", "Label", "Panel", "Edit", "Button", "CheckBox", "RadioButton", "ListBox",
// "ComboBox", "GroupBox", "ScrollBox", "PageControl", "TabSheet").  A control object holds
// the control's dotted path below the main frame's widget and finds the widget again on
// every use, so a freed control is reported ("Unknown control: %s"), never touched.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "scripting/ZylPythonModule.h"

namespace zyl {

class TScriptObjectTable;

// The control classes, in the order an object's type is chosen for a widget.
enum class TScriptControlKind {
  Form, TabSheet, PageControl, ListBox, ComboBox, GroupBox, RadioButton, CheckBox, Button, Edit, Panel,
  Label, ScrollBox, WinControl, Control
};

// The kind of a widget (first match of the order above).
TScriptControlKind ScriptControlKindOf(const QWidget* w);
// Whether the widget is of the kind's class (a Label widget is a Control, and so on).
bool IsScriptControlOf(TScriptControlKind kind, const QWidget* w);

class TPyControl : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
  // The widget of the path now, when it is of this type's class; null otherwise.
  virtual QWidget* Resolve() const;
  // The class this type stands for.
  virtual TScriptControlKind ControlClass() const { return TScriptControlKind::Control; }
  // The widget, or the script error "Unknown control: %s" with the path.
  QWidget& Control() const;
};

#define ZYL_PY_CONTROL(Name, Base, Kind)                                      \
  class Name : public Base {                                                  \
   public:                                                                    \
    using Base::Base;                                                         \
    TScriptControlKind ControlClass() const override { return TScriptControlKind::Kind; } \
  };
ZYL_PY_CONTROL(TPyWinControl, TPyControl, WinControl)
ZYL_PY_CONTROL(TPyLabel, TPyControl, Label)
ZYL_PY_CONTROL(TPyPanel, TPyWinControl, Panel)
ZYL_PY_CONTROL(TPyScrollBox, TPyWinControl, ScrollBox)
ZYL_PY_CONTROL(TPyEdit, TPyWinControl, Edit)
ZYL_PY_CONTROL(TPyButton, TPyWinControl, Button)
ZYL_PY_CONTROL(TPyCheckBox, TPyWinControl, CheckBox)
ZYL_PY_CONTROL(TPyRadioButton, TPyWinControl, RadioButton)
ZYL_PY_CONTROL(TPyListBox, TPyWinControl, ListBox)
ZYL_PY_CONTROL(TPyComboBox, TPyWinControl, ComboBox)
ZYL_PY_CONTROL(TPyGroupBox, TPyWinControl, GroupBox)
ZYL_PY_CONTROL(TPyPageControl, TPyWinControl, PageControl)
ZYL_PY_CONTROL(TPyTabSheet, TPyWinControl, TabSheet)
#undef ZYL_PY_CONTROL

// The font of a control: holds the control weakly (a freed control raises).
class TPyFont : public TZylPythonProxy {
 public:
  TPyFont(std::weak_ptr<TZylPythonType> type, QWidget* control);
  TPyFont(std::weak_ptr<TZylPythonType> type, std::string name) : TZylPythonProxy(std::move(type), std::move(name)) {}
  QPointer<QWidget> Owner;
};

// The dotted path of a widget below `root`: the names of its named ancestors below root
// and its own (widgets without a name, or Qt's own "qt_" parts, are passed through); empty
// for root itself; false when the widget is not below root.
bool ScriptControlPath(const QWidget* root, const QWidget* w, std::string& path);
// Follows a dotted path below `root` (names without regard to case; unnamed parts passed
// through); root for an empty path; null when nothing is found.
QWidget* FindScriptControl(QWidget* root, const std::string& path);

// The widget control paths start from (what a Control object of the empty path finds);
// null when there is none.
QWidget* ScriptControlRoot(const TZylPythonProxy& from);

// A control object of the type chosen for the widget (see TScriptControlKind) holding its
// path below `root`; None when that type is not registered or the widget is not below root
// (a new reference either way).
PyObject* ControlObjectFor(TZylPythonModule& module, QWidget* root, QWidget* w);

// Registers "Font" and the fourteen control types; the Control entry of the object table
// resolves paths below the widget `root` answers (the frame's widget; null while it has
// none).  Types derived from a control type (such as the image view's custom panel) add
// their own entries before calling this.
void RegisterUiControlTypes(TZylPythonModule& module, TScriptObjectTable& objects, std::function<QWidget*()> root);

// Script-created controls alive now (for tests).
int ScriptCreatedControlCount();

}  // namespace zyl
