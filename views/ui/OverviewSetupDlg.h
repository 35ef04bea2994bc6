// "Layout setup": edits one entry of the image layout frame: its name, the images it shows
// and their order, its layout and options, and its custom panel.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zyl {

class TOverviewSetupDlg : public QDialog {
  Q_OBJECT
 public:
  // Layout values (the index of cbLayout).
  enum { loVerticalSequence, loHorizontalSequence, loVerticalMatrix, loHorizontalMatrix, loCustomMatrix };

  TOverviewSetupDlg(QWidget* owner, bool showCustomPanel, bool isOverview);

  bool IsOverview() const { return isOverview_; }

  QString Name() const;
  void SetName(const QString& name);
  QStringList AvailableImages() const;
  void SetAvailableImages(const QStringList& images);
  QStringList SelectedImages() const;
  void SetSelectedImages(const QStringList& images);
  bool AutoAdd() const;
  void SetAutoAdd(bool flag);
  int Layout() const;
  void SetLayout(int layout);
  // The edit texts as integers (0 for a text that is not one).
  int Rows() const;
  void SetRows(int rows);
  int Cols() const;
  void SetCols(int cols);
  bool AutoAlign() const;
  void SetAutoAlign(bool flag);
  bool ShowCaptions() const;
  void SetShowCaptions(bool flag);
  bool ShowStatusbars() const;
  void SetShowStatusbars(bool flag);
  bool ShowPath() const;
  void SetShowPath(bool flag);
  bool ServiceLayout() const;
  void SetServiceLayout(bool flag);
  int PanelMode() const;
  void SetPanelMode(int mode);
  // Alignment codes of the layout frame: 1 top, 2 bottom, 3 left, 4 right.
  int PanelAlign() const;
  void SetPanelAlign(int code);
  int PanelSize() const;
  void SetPanelSize(int size);

  // Enables the controls for the current values.
  void UpdateControls();

  QGroupBox* gbImages;
  QTreeWidget* lvAvailable;
  QTreeWidget* lvSelected;
  QPushButton* bAdd;
  QPushButton* bRemove;
  QPushButton* bUp;
  QPushButton* bDown;
  QCheckBox* cbAutoAdd;
  QGroupBox* gbOptions;
  QComboBox* cbLayout;
  QLabel* lbRows;
  QLineEdit* eRows;
  QLabel* lbCols;
  QLineEdit* eCols;
  QCheckBox* cbShowCaptions;
  QCheckBox* cbShowStatusbars;
  QCheckBox* cbShowPath;
  QCheckBox* cbAutoAlign;
  QCheckBox* cbServiceLayout;
  QGroupBox* gbName;
  QLineEdit* eOverview;
  QGroupBox* gbPanel;
  QComboBox* cbPanelAlign;
  QLineEdit* ePanelSize;
  QComboBox* cbPanelMode;
  QLabel* lbMatrixError;
  QPushButton* bOK;
  QPushButton* bCancel;

 private:
  void AddImage();
  void RemoveImage();
  void MoveImage(int delta);

  bool isOverview_;
};

}  // namespace zyl
