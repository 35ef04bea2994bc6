// The find and replace option dialogs of the Python editor and the remembered setups
// they fill.
#pragma once

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace zyl {

// Search option bits, in the editor's order.
enum TSearchOption : uint8_t {
  soCaseSensitive = 1 << 0, soWholeWords = 1 << 1, soBackward = 1 << 2, soEntireScope = 1 << 3,
  soSelectedOnly = 1 << 4, soReplace = 1 << 5, soReplaceAll = 1 << 6, soPrompt = 1 << 7
};

struct TFindTextSetup {
  QString FindText;
  QString ReplaceText;
  QStringList FindHistory;
  QStringList ReplaceHistory;
  uint8_t Options = 0;
  bool RegularExpressions = false;
};

// The process-wide setups of the Find and the Replace dialog (histories unbounded).
TFindTextSetup& FindSetup();
TFindTextSetup& ReplaceSetup();

class TFindTextDlg : public QDialog {
  Q_OBJECT
 public:
  // The help button runs `help` and is enabled only with one.
  explicit TFindTextDlg(QWidget* parent = nullptr, std::function<void()> help = {});

  void ApplySetup(const TFindTextSetup& setup);
  void ReadSetup(TFindTextSetup& setup) const;
  bool IsReplace() const { return replace_; }
  bool ClosedWithReplaceAll() const { return replaceAllClicked_; }

  QComboBox* cbFind;
  QComboBox* cbReplace;
  QCheckBox* cbCaseSensitive;
  QCheckBox* cbWholeWords;
  QCheckBox* cbRegularExpressions;
  QCheckBox* cbPromptOnReplace;
  QRadioButton* rbForward;
  QRadioButton* rbBackward;
  QRadioButton* rbGlobal;
  QRadioButton* rbSelectedText;
  QRadioButton* gbFromCursor;
  QRadioButton* rbEntireScope;
  QPushButton* bOK;
  QPushButton* bReplaceAll;
  QPushButton* bCancel;
  QPushButton* bHelp;

 protected:
  TFindTextDlg(QWidget* parent, std::function<void()> help, bool replace);

 private:
  void Build();
  void OKClick(bool replaceAll);
  bool replace_ = false;
  bool replaceAllClicked_ = false;
  std::function<void()> help_;
  QWidget* replaceRow_ = nullptr;
};

class TReplaceTextDlg : public TFindTextDlg {
  Q_OBJECT
 public:
  explicit TReplaceTextDlg(QWidget* parent = nullptr, std::function<void()> help = {});
};

// Moves the combo box's text (when not empty) to the top of its list: an entry equal
// without regard to case is removed, the text inserted first and selected.
void PushHistory(QComboBox* box);

}  // namespace zyl
