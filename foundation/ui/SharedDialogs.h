// Small shared dialogs: number input boxes, a Yes/No/Cancel confirmation, file and folder
// dialogs that keep the process's current directory, an edit dialog with a browse button, a
// check-list selection dialog, a find-and-replace pair dialog and the configuration text editor.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>

class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class QAction;

namespace zyl {

// ---- input queries ----
// The box starts with the value's text; true only when OK was pressed and the text converts
// (the value is then stored, otherwise left as it was).
bool InputInteger(const QString& title, const QString& prompt, int32_t& value, QWidget* parent = nullptr);
bool InputFloatValue(const QString& title, const QString& prompt, double& value, QWidget* parent = nullptr);

// Yes, No and Cancel for the text, two line breaks and the question; Yes is the default when
// `answer` is true, else No.  Cancel (or closing) gives false and leaves the answer.
bool ConfirmYesNoCancel(const QString& text, const QString& question, bool& answer,
                        QWidget* parent = nullptr);

// ---- dialogs that leave the current directory as they found it ----
class TCurrentDirKeeper {
 public:
  TCurrentDirKeeper();
  ~TCurrentDirKeeper();
  TCurrentDirKeeper(const TCurrentDirKeeper&) = delete;
  TCurrentDirKeeper& operator=(const TCurrentDirKeeper&) = delete;

 private:
  std::filesystem::path saved_;
};

class TOpenDialogEx {
 public:
  virtual ~TOpenDialogEx() = default;
  QString Title;
  QString InitialDir;
  QString Filter;    // Qt's "Text (*.txt);;All files (*)" form
  QString FileName;  // the chosen file after Execute
  // True when a file was chosen.
  virtual bool Execute(QWidget* parent = nullptr);
};

class TSaveDialogEx : public TOpenDialogEx {
 public:
  bool Execute(QWidget* parent = nullptr) override;
};

// The same with a preview of the picture and the filter of the picture formats.
class TOpenPictureDialogEx : public TOpenDialogEx {
 public:
  TOpenPictureDialogEx();
  bool Execute(QWidget* parent = nullptr) override;
};
class TSavePictureDialogEx : public TSaveDialogEx {
 public:
  TSavePictureDialogEx();
  bool Execute(QWidget* parent = nullptr) override;
};
QString PictureFilter();

// The folder browser, starting at `folder` when it exists; true when one was chosen (then in
// `folder`).  The current directory is kept.
bool BrowseForDirectory(const QString& title, QString& folder, QWidget* parent = nullptr);

// ---- edit dialog with a browse button ----
class TTextEditBrowseDlg : public QDialog {
  Q_OBJECT
 public:
  // (sender, in-out text) → true when the text was replaced.
  using TBrowseHandler = std::function<bool(TTextEditBrowseDlg* sender, QString& text)>;
  using TValidateHandler = std::function<bool(TTextEditBrowseDlg* sender, const QString& text)>;

  explicit TTextEditBrowseDlg(QWidget* parent = nullptr);

  void SetBrowseHandler(TBrowseHandler handler);
  QString GetEditText() const;
  void SetEditText(const QString& text);
  // Set by derived dialogs: OK is enabled exactly while it answers true.
  void SetValidateHandler(TValidateHandler handler);

  QLineEdit* eText;
  QToolButton* bBrowse;
  QPushButton* bOK;
  QPushButton* bCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Validate();
  TBrowseHandler browse_;
  TValidateHandler validate_;
  bool placed_ = false;
};

// ---- check-list selection dialog ----
class TCheckListboxDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCheckListboxDlg(QWidget* parent = nullptr);

  void SetItems(const QStringList& items);
  QStringList Items() const;
  bool ItemState(int i) const;
  void SetItemState(int i, bool checked);
  int CountWithState(bool checked) const;
  // Enables the menu entries for the current list and selection.
  void UpdateActions();

  QListWidget* lb;
  QPushButton* bOK;
  QPushButton* bCancel;
  QMenu* pmList;
  QAction* aCheck;
  QAction* aUncheck;
  QAction* aCheckAll;
  QAction* aUncheckAll;

 private:
  void SetSelected(bool checked);
  void SetAll(bool checked);
};

// ---- find and replace texts ----
class TSimpleReplaceDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSimpleReplaceDlg(QWidget* parent = nullptr);
  QString GetFindText() const;
  void SetFindText(const QString& text);
  QString GetReplaceText() const;
  void SetReplaceText(const QString& text);

  QLineEdit* eFindText;
  QLineEdit* eReplaceText;
  QPushButton* bOK;
  QPushButton* bCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool placed_ = false;
};

// ---- configuration text editor ----
// The editor of a property-bag document: the whole document as XML text in its one text
// property "VrkXml".
class TVrkEdit : public QPlainTextEdit {
  Q_OBJECT
  Q_PROPERTY(QString VrkXml READ VrkXml WRITE SetVrkXml)
 public:
  explicit TVrkEdit(QWidget* parent = nullptr);
  QString VrkXml() const { return toPlainText(); }
  void SetVrkXml(const QString& xml) { setPlainText(xml); }
};

class TVrkEditDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TVrkEditDlg(QWidget* parent = nullptr);
  QString GetText() const;
  void SetText(const QString& text);

  TVrkEdit* VrkEdit;
  QPushButton* bOK;
  QPushButton* bCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool placed_ = false;
};

}  // namespace zyl
