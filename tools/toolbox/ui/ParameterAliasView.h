// Editing parameter aliases: the dialog "Parameter setup" for one alias, and the list view
// frame that edits an alias list inside a configuration frame.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>

class QAction;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zyl {

class TChecker;
class TParameterAlias;
class TParameterAliasList;

class TParameterAliasDlg : public QDialog {
  Q_OBJECT
 public:
  // Accepts a (name, type, parameter) entry in add mode; OK then adds without closing.
  using TAddEvent = std::function<void(const std::string& name, int type, const std::string& param)>;
  // The duplicate check of the owning view.
  using TCheckEvent = std::function<bool(const std::string& name, int type)>;

  TParameterAliasDlg(QWidget* parent, TAddEvent add, TChecker* tools, bool mappedOnly);
  // Edit mode: the entry shown, its type locked.
  void SetEntry(const std::string& name, int type, const std::string& param);
  std::string AliasName() const;
  int AliasType() const;
  // "tool.parameter" (display form) while mapped and a parameter is chosen, else empty.
  std::string ParamText() const;
  TCheckEvent OnCheck;

  QLineEdit* eAlias;
  QRadioButton* rbType[7];  // by type code
  QListWidget* lvTools;
  QListWidget* lvParams;
  QRadioButton* rbLocal;
  QRadioButton* rbMap;
  QPushButton* bOK;
  QPushButton* bCancel;

  void UpdateOK();

 private:
  void FillParams();
  void OkClick();
  TAddEvent add_;
  TChecker* tools_;
  bool locked_ = false;
};

class TParameterAliasView : public QWidget {
  Q_OBJECT
 public:
  explicit TParameterAliasView(QWidget* parent = nullptr);

  // Binds a list (rows made from it) and the tools offered in the dialog.
  void SetAliasList(TParameterAliasList* list);
  void SetToolList(TChecker* tools) { tools_ = tools; }
  TParameterAliasList* AliasList() const { return list_; }
  // Rebuilds the bound list from the rows (the owner's apply step).
  void RebuildList();
  int RowCount() const;
  // 0 not applied, 1 local or accepted, 2 rejected by the validation hook.
  int RowIcon(int row) const;

  std::function<bool(const std::string& param, int type)> OnValidate;
  std::function<std::string(const std::string& param, int type, int direction)> OnTranslate;
  std::function<void(const std::string& name)> OnAdded;
  std::function<void(const std::string& name)> OnDeleted;
  std::function<void(const std::string& oldName, int type, const std::string& newName)> OnRenamed;
  std::function<void(const std::string& name, int index)> OnMoved;
  std::function<void()> OnDefaults;

  // The actions as the buttons, the popup menu and the double click run them.
  void New();
  void Edit();
  void Up();
  void Down();
  void Delete();
  void Rename();
  void Defaults();
  void UpdateActions();
  // The duplicate check of the dialog and of adding.
  bool CheckName(const std::string& name, int type, const QTreeWidgetItem* own) const;
  // Adds a row (icon 0) as the dialog's add does.
  void AddRow(const std::string& name, int type, const std::string& param);

  QTreeWidget* lvAliases;
  QAction *aNew, *aEdit, *aUp, *aDown, *aDelete, *aRename, *aDefaults;
  QMenu* pmAliases;

 private:
  QTreeWidgetItem* MakeRow(const std::string& name, int type, const std::string& param, TParameterAlias* alias, int icon);
  void SetIcon(QTreeWidgetItem* row, int icon);
  int IconFor(int type, const std::string& storageParam) const;
  std::string ToStorage(const std::string& display, int type) const;
  void Move(int delta);
  TParameterAliasList* list_ = nullptr;
  TChecker* tools_ = nullptr;
};

}  // namespace zyl
