// The custom correlation curve dialog: sample values typed as text, the edge position within
// the curve, and a plot of both; a click on the plot sets the position to the nearest half
// sample.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zyl {

class TCurvePlot;

class TCustomCurveDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TCustomCurveDlg(QWidget* parent = nullptr);

  void SetCurve(const QString& text);
  void SetCenter(double shift);
  // The text trimmed, line breaks and repeated blanks turned into single blanks.
  QString GetCurve() const;
  // The edit read as a number ("." or ","), 0 when it is none.
  double GetCenter() const;

  QPlainTextEdit* mCurve;
  QLineEdit* eCenter;
  TCurvePlot* pbCurve;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};

// The plot of the dialog's curve and centre.
class TCurvePlot : public QWidget {
  Q_OBJECT

 public:
  explicit TCurvePlot(TCustomCurveDlg* owner);
  QSize sizeHint() const override { return QSize(320, 140); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TCustomCurveDlg* owner_;
};

}  // namespace zyl
