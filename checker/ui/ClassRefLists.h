// The class and reference lists of the teaching frames (classifier, colour, texture and surface
// tools): a list of taught classes, the list of the selected class's references, a vertical
// tool bar and two popup menus of the frame's actions, the state icons, the common commands
// (add, rename and delete a class, set its code, rename and delete references) and an
// optional status bar of the best class, distance and separation.  The lists show a model
// through IClassRefModel; rows are known by name, so selections survive refills.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace zyl {

// Icons of the rows.
enum class TRowIcon { None, Good, Bad, Warning, Inactive, Disabled };
QIcon RowIcon(TRowIcon kind);

// One row: the name (first column), the further cells and the icon; a display colour, when
// valid, is drawn framed in the cell of SwatchColumn.
struct TClassRefRow {
  std::string Name;
  QStringList Cells;
  TRowIcon Icon = TRowIcon::None;
  QColor Swatch = QColor();
  int SwatchColumn = -1;
};

// What the lists show and their commands change.  Indices are the model's own.
class IClassRefModel {
 public:
  virtual ~IClassRefModel() = default;
  virtual int ClassCount() const = 0;
  virtual TClassRefRow ClassRow(int c) const = 0;
  virtual int ReferenceCount(int c) const = 0;
  virtual TClassRefRow ReferenceRow(int c, int r) const = 0;
  virtual bool AddClass(const std::string& name) = 0;
  virtual void DeleteClass(int c) = 0;
  virtual void RenameClass(int c, const std::string& name) = 0;
  virtual int32_t ClassCode(int c) const = 0;
  virtual void SetClassCode(int c, int32_t code) = 0;
  virtual void DeleteReference(int c, int r) = 0;
  virtual void RenameReference(int c, int r, const std::string& name) = 0;
  virtual void DeleteAllReferences(int c) = 0;
};

// The texts and rules that differ between frames.
struct TClassRefTexts {
  QString AddClassCaption = "Add class";
  QString RenameClassCaption = "Rename class";
  QString DeleteClassText = "Delete class \"%1\"";
  // Asked before a reference goes; "%1" stands for its name.
  QString DeleteReferenceText = "Delete reference \"%1\"";
  QString InvalidName = "Invalid name \"%1\" (may not contain .,;-'\")";
  // Renaming to the own name: nothing happens (true) or it is a duplicate (false).
  bool OwnNameUnchanged = true;
  // The rename input of a class starts empty (true) or with the current name.
  bool RenameClassStartsEmpty = true;
  // Without a kept selection a refill selects the model's first class or reference (true) or
  // the first row shown (false).
  bool FirstOfModel = false;
};

class TClassRefLists : public QWidget {
  Q_OBJECT

 public:
  // Object names of the class list and the reference list, and their column captions.
  TClassRefLists(QWidget* parent, const QString& classListName, const QStringList& classColumns,
                 const QString& referenceListName, const QStringList& referenceColumns);

  void SetModel(IClassRefModel* model) { model_ = model; }
  IClassRefModel* Model() const { return model_; }
  TClassRefTexts Texts;
  // The rule for new names (every name is taken when none is set).
  std::function<bool(const std::string& name)> ValidName;

  // ---- actions, tool bar, menus ----
  // An action of the frame, reachable by its object name; shortcuts work while the lists have
  // the focus.
  QAction* NewAction(const char* name, const QString& caption, const QString& shortcut = {}, const QString& hint = {});
  void AddToToolBar(const std::vector<QAction*>& actions);
  // Null entries are separators.
  void SetClassMenu(const char* name, const std::vector<QAction*>& actions);
  void SetReferenceMenu(const char* name, const std::vector<QAction*>& actions);
  // The status bar "Best", best name, "Dist", distance, "Sep", separation (panels 1, 3, 5).
  QStatusBar* AddStatusBar(const char* name = "SBar");
  // Empty texts clear the three panels.
  void ShowBest(const QString& best, const QString& distance, const QString& separation);

  // ---- rows ----
  // Refills the class list; the selected class is kept by name, else `prefer`, else the first.
  void RefreshClasses(const std::string& prefer = {});
  // Refills the reference list of the selected class, keeping the selection likewise.
  void RefreshReferences(const std::string& prefer = {});
  // Icons and cells only (after a run); selections stay.
  void RefreshIcons();
  // The model index of the selected class, -1 when none; the same for the reference.
  int SelectedClass() const;
  int SelectedReference() const;
  std::string SelectedClassName() const;
  std::string SelectedReferenceName() const;
  void SelectClass(const std::string& name);
  void SelectReference(const std::string& name);
  int IndexOfClass(const std::string& name) const;
  int IndexOfReference(int c, const std::string& name) const;

  // ---- the common commands (each refreshes and tells Changed when it changed anything) ----
  void AddClassCmd();
  void DeleteClassCmd();
  void SetCodeCmd();
  void RenameClassCmd();
  void RenameReferenceCmd();
  void DeleteReferenceCmd();
  void DeleteAllReferencesCmd();

  QTreeWidget* Classes;
  QTreeWidget* References;
  QToolBar* ToolBar;
  QMenu* ClassMenu = nullptr;
  QMenu* ReferenceMenu = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusPanels[6] = {};

 signals:
  void ClassSelected();
  void ReferenceSelected();
  void ClassActivated();
  void ReferenceActivated();
  // After every change a command made.
  void Changed();

 private:
  void Fill(QTreeWidget* list, const std::vector<TClassRefRow>& rows, const std::string& keep,
            const std::string& prefer);
  void PopupAt(QTreeWidget* list, QMenu* menu, const QPoint& pos);

  IClassRefModel* model_ = nullptr;
  bool filling_ = false;
};

// A stored moment (days since 30 December 1899) in the locale's short date and time.
QString DateTimeText(double dateTime);

}  // namespace zyl
