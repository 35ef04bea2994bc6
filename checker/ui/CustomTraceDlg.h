// Dialogs for a polygon's own edge-trace and match settings.  They hold no defaults of their
// own: the tool's default record is given, and a result equal to it comes back empty (the
// polygon keeps no record).
#pragma once

#include <QDialog>
#include <QPixmap>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace zyl {

// Marks beside each setting: image 0 equals the default, image 1 differs.
class TRecordMarks {
 public:
  TRecordMarks();
  const QPixmap& Image(int i) const { return images_[i]; }

 private:
  QPixmap images_[2];
};

class TCustomTraceDlg4 : public QDialog {
  Q_OBJECT
 public:
  explicit TCustomTraceDlg4(QWidget* parent = nullptr);
  void SetDefault(const std::string& text);
  void SetValues(const std::string& text);
  std::string GetValues() const;
  bool UnitChoice() const { return unitChoice_; }
  void SetHideMaxThreshold(bool hide);
  void SetHidePercentThreshold(bool hide);
  // Leaves only "First", "Largest" and "Last".
  void LimitEdgeChoices();
  // Image index shown by the mark named (0 same as default, 1 differs), -1 for none.
  int MarkOf(const char* name) const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void UseTraceLineCountChanged();
  void PercentThresholdChanged();
  void MaxThresholdChanged();
  void UpdateMarks();

  std::string default_;
  bool loading_ = true;
  bool unitChoice_ = true;
  bool hideMax_ = false, hidePercent_ = false;
  TRecordMarks marks_;
  struct TMark {
    QLabel* label;
    std::vector<int> entries;
  };
  std::vector<TMark> markRows_;
  QCheckBox *cbClosedPolygons_, *cbUseTraceLineCount_, *cbPThresholdActive_, *cbMaxThresholdActive_;
  QLineEdit *eTraceLines_, *eStepLength_, *eTraceStart_, *eTraceStop_, *eTraceStep_, *eTraceWidth_,
      *eSmoothBase_, *eSmoothCount_, *eDifferentiation_, *ePThreshold_, *eEdgeThreshold_, *eMaxThreshold_;
  QLabel *lTraceLines_, *lStepLength_, *lEdgeThreshold_;
  QRadioButton *rbPixels_, *rbRefCoord_;
  QComboBox *cbPolarity_, *cbEdgeMode_, *cbEdgeSelect_;
};

class TCustomMatchDlg4 : public QDialog {
  Q_OBJECT
 public:
  explicit TCustomMatchDlg4(QWidget* parent = nullptr);
  void SetDefault(const std::string& text);
  void SetValues(const std::string& text);
  std::string GetValues() const;
  int MarkOf(const char* name) const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void UpdateMarks();

  std::string default_;
  bool loading_ = true;
  TRecordMarks marks_;
  QCheckBox *cbMinMatchActive_, *cbExcludeFromMatchActive_;
  QLineEdit* eMinMatch_;
  QLabel *iMinMatch_, *iExcludeFromMatch_;
};

// Options of EditCustomTrace.
constexpr int kHideMaxThreshold = 1;
constexpr int kHidePercentThreshold = 2;
constexpr int kThreeEdgeChoices = 4;

// Run the dialogs modally (through the prompt) over the frame; after OK `result` is empty when
// the record equals the default, else the record; after Cancel it is `current`.
void EditCustomTrace(QWidget* frame, const std::string& current, const std::string& defaults,
                     std::string& result, int options = 0);
void EditCustomMatch(QWidget* frame, const std::string& current, const std::string& defaults,
                     std::string& result);

}  // namespace zyl
