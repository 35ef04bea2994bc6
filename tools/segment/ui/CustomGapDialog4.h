// The "Polygon properties" dialog of the gap finder: one search line's own long and short gap
// settings, each beside a mark that tells whether it differs from the tool's.  Its text is
// the custom record of 21 numbers (version 4 first, then Step, Width, Base, Count,
// Threshold, Polarity, ShortStep, ShortWidth, ShortBase, ShortCount, ShortThreshold,
// ShortPolarity and ShortLength, then zeros).
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "checker/ui/CustomTraceDlg.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace zyl {

// Text to a number, 0 for text that is no number.
int StrToIntOrZero(const QString& text);
float StrToFloatOrZero(const QString& text);

class TCustomGapDlg4 : public QDialog {
  Q_OBJECT
 public:
  explicit TCustomGapDlg4(QWidget* parent = nullptr);
  // Shows a record of 21 numbers with the version 4; anything else leaves the controls.
  void SetValues(const std::string& text);
  std::string GetValues() const;
  void SetDefault(const std::string& text) { default_ = text; }
  const std::string& Default() const { return default_; }
  // Marks every value that differs from the default (both texts must be records).
  void ShowDifferences();
  void bSetDefaultClick();
  // The mark's image: 0 equal to the default, 1 different, -1 not shown.
  int MarkOf(const char* name) const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QLineEdit* Value(int element) const;
  std::string default_;
  bool loading_ = true;
  TRecordMarks marks_;
  std::vector<QWidget*> values_;  // elements 1 … 13
  std::vector<QLabel*> status_;
  std::vector<int> shown_;        // the image each mark shows
};

// Runs the dialog over the frame (modally, through the prompt): after OK `result` is empty
// when the values equal the default, else the values; after Cancel it is `current`.
void EditCustomGap(QWidget* frame, const std::string& current, const std::string& defaults, std::string& result);

}  // namespace zyl
