// The list of the tool templates a tool list can use (its local folder's first, then the
// shared folder's) with copy, move, rename, delete and refresh; and the dialog that names a
// template when a tool is saved as one (TSaveToolTemplateDlg) or picks one to attach
// (TOpenToolTemplateDlg, made by CreateForOpen).
#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>
#include <string>

#include "checker/CheckerClassList.h"

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace zyl {

class TChecker;
class TCustomCheckerTool;
class TToolTemplate;
class TToolTemplateList;

class TToolTemplateView : public QWidget {
  Q_OBJECT
 public:
  // Sort columns.
  enum { colIcon, colName, colType, colDate, colDescription };

  explicit TToolTemplateView(QWidget* parent = nullptr);
  ~TToolTemplateView() override;

  void SetChecker(TChecker* list);
  TChecker* Checker() const { return checker_; }
  void Update();
  TToolTemplate* SelectedTemplate() const;
  void SelectTemplate(TToolTemplate* tmpl);
  bool IsLocal(const TToolTemplate* tmpl) const;
  std::string LocalFolder() const;
  int UseCount(const TToolTemplate* tmpl) const;
  void ShowSharedFolderCommand(bool show);
  void UpdateActions();
  // The stored comma text on one line, each line followed by a space.
  static QString DescriptionLine(const std::string& description);
  // Sorting as a header click does it.
  void SortBy(int column);
  int SortColumn() const { return sortColumn_; }
  bool SortReversed() const { return reversed_; }
  bool ListShared = true;

  std::function<void(TToolTemplateView&, TToolTemplate*)> OnSelectTemplate;
  std::function<void(TToolTemplateView&, TToolTemplate*)> OnOpenTemplate;
  std::function<void(TToolTemplateView&)> OnSharedFolderChanged;

  void aCopyExecute();
  void aMoveExecute();
  void aRenameExecute();
  void aDeleteExecute();
  void aRefreshExecute();
  void aSharedDirExecute();

  QTreeWidget* lv;
  QMenu* pm;
  QAction* aCopy;
  QAction* aMove;
  QAction* aRename;
  QAction* aDelete;
  QAction* aRefresh;
  QAction* aSharedDir;

 private:
  TToolTemplateList* LocalTemplates() const;
  std::vector<TToolTemplate*> Selected() const;
  void CopyOrMove(bool move);
  TChecker* checker_ = nullptr;
  int sortColumn_ = colIcon;
  bool reversed_ = false;
  bool updating_ = false;
};

class TSaveToolTemplateDlg : public QDialog {
  Q_OBJECT
 public:
  // Save mode: the tool's template (when it has one) selected, "Local Template" chosen.
  TSaveToolTemplateDlg(QWidget* owner, TCustomCheckerTool* tool, TChecker* list);
  // Open mode: caption "Open Tool Template", the group hidden, only local templates of the
  // tool's class accepted.
  static TSaveToolTemplateDlg* CreateForOpen(QWidget* owner, TCustomCheckerTool* tool,
                                             TChecker* list);

  QString TemplateName() const;
  void SetTemplateName(const QString& name);
  std::string Description() const;
  void SetDescription(const std::string& commaText);
  bool IsLocal() const;
  void SetLocal(bool local);
  bool OpenMode() const { return openMode_; }
  void TemplateSelected(TToolTemplate* tmpl);
  void eNameChange();

  TToolTemplateView* ToolTemplateView;
  QGroupBox* gbTemplate;
  QLineEdit* eName;
  QPlainTextEdit* mDescription;
  QRadioButton* rbLocal;
  QRadioButton* rbShared;
  QPushButton* bOK;
  QPushButton* bCancel;

 protected:
  void showEvent(QShowEvent* event) override;
  TCheckerToolClass requiredClass_ = nullptr;
  bool openMode_ = false;
  bool placed_ = false;
};

class TOpenToolTemplateDlg : public TSaveToolTemplateDlg {
  Q_OBJECT
 public:
  using TSaveToolTemplateDlg::TSaveToolTemplateDlg;
};

}  // namespace zyl
