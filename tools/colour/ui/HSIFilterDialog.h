// "HSI Filter": edits one HSI filter of the colour segmentor (three bands and the mask), with
// result-name pickers for linked bounds.  Modeless: Apply stores and tells, OK stores and
// closes, Cancel closes.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zyl {

class THSIFilter;

class THSIFilterDlg : public QDialog {
  Q_OBJECT

 public:
  explicit THSIFilterDlg(QWidget* owner);

  void LoadFilter(THSIFilter* filter);
  THSIFilter* Filter() const { return filter_; }
  // Check boxes, then edits; raises the conversion error of an edit that is neither a result
  // name nor an integer (the fields before it are stored).
  void StoreFilter();

  std::function<void(THSIFilterDlg* sender)> OnApply;
  std::function<void(THSIFilterDlg* sender)> OnClosed;

  QLineEdit *eMinH, *eMaxH, *eMinS, *eMaxS, *eMinI, *eMaxI, *eMask;
  QPushButton *bBrowseMinH, *bBrowseMaxH, *bBrowseMinS, *bBrowseMaxS, *bBrowseMinI, *bBrowseMaxI, *bBrowseMask;
  QCheckBox *cbInvertedH, *cbActiveH, *cbInvertedS, *cbActiveS, *cbInvertedI, *cbActiveI, *cbActive, *cbInverted;
  QPushButton *bOK, *bApply, *bClose;

 public:
  // Every way of closing ends here; OnClosed follows.
  void done(int result) override;

 private:
  void Browse(QLineEdit* edit);
  bool Store();
  THSIFilter* filter_ = nullptr;
};

}  // namespace zyl
