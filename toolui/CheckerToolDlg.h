// The modeless "New Tool" dialog: a registered tool class (by group) or a tool template, the
// name, image, colour plane, guard, reference and variant of the new tool.  It creates
// nothing itself: Add and OK fire OnAdd and the tool list view creates the tools.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTreeWidget;

namespace zyl {

class TChecker;
class TCheckerClassList;
class TCustomCheckerTool;
class TToolTemplate;
class TToolTemplateView;
class TVectorItem;

class TCheckerToolDlg : public QDialog {
  Q_OBJECT

 public:
  TCheckerToolDlg(QWidget* owner, TCustomCheckerTool* insertTool, TChecker& list,
                  TCheckerClassList& registry);

  void SetInsertTool(TCustomCheckerTool* tool);
  TCustomCheckerTool* InsertTool() const { return insertTool_; }
  std::string ToolName() const;
  void SetToolName(const std::string& name);
  std::string SelectedClassName() const;
  TToolTemplate* SelectedTemplate() const;
  int ImageIndex() const;
  TVectorItem* ImageReference() const;
  int ColorPlane() const;
  std::string GuardText() const;
  bool InvGuard() const;
  TCustomCheckerTool* ReferenceTool() const;
  TCustomCheckerTool* ConfigVariantTool() const;
  bool InheritImageIndex() const;
  bool InheritColorPlane() const;
  bool UseCenterPoints() const;
  bool AttachTemplate() const;
  double TemplateAngle() const;
  int PageIndex() const;
  void SetPageIndex(int page);
  // Selects the class row of that class name (Tools page); false when it is not listed.
  bool SelectClass(const std::string& className);
  void UpdateControls();

  std::function<void(TCheckerToolDlg& sender)> OnAdd;
  // Told when the dialog closes (it is not freed: its owner frees it).
  std::function<void(TCheckerToolDlg& sender)> OnClosed;

  void bAddClick();
  void bOKClick();
  void bHelpClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void FillClasses();
  void lvToolSelectItem();
  void lvToolColumnClick(int column);
  void bImageIndexClick();
  TCustomCheckerTool* ImageTool() const;

  TChecker& list_;
  TCheckerClassList& registry_;
  TCustomCheckerTool* insertTool_ = nullptr;
  int sortColumn_ = 0;
  bool sortAscending_ = true;
  bool closedFired_ = false;

  QLineEdit* eToolName_;
  QLabel* LabelDuplicate_;
  QLineEdit* eImageIndex_;
  QPushButton* bImageIndex_;
  QCheckBox* cbInheritImageIndex_;
  QComboBox* cbColorPlane_;
  QCheckBox* cbInheritColorPlane_;
  QComboBox* cbGuard_;
  QCheckBox* cbInvGuard_;
  QComboBox* cbReference_;
  QComboBox* cbConfigVariant_;
  QTabWidget* pc_;
  QTreeWidget* lvGroup_;
  QTreeWidget* lvTool_;
  TToolTemplateView* templates_;
  QCheckBox* cbCenterPoints_;
  QCheckBox* cbAttachTemplate_;
  QLabel* LabelAngle_;
  QComboBox* cbAngle_;
  QPushButton* bAdd_;
  QPushButton* bOK_;
  QPushButton* bCancel_;
  QPushButton* bHelp_;
  QStatusBar* SBar_;
};

}  // namespace zyl
