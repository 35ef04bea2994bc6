// The profile sample chart: a small always-on-top window in which a configuration frame
// shows the intensity profiles its tool sampled, with horizontal threshold lines.
#pragma once

#include <QDialog>

#include <vector>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace zyl {

class TSampleDlg : public QDialog {
  Q_OBJECT
 public:
  // Modes: 0 negative, 1 positive, 2 both, 3 absolute.
  TSampleDlg(QWidget* owner, const QString& caption);
  ~TSampleDlg() override;

  void ClearSeries();
  void SetMode(int mode) { mode_ = mode; }
  int Mode() const { return mode_; }
  // One line series; the points are scale * v (|scale * v| in mode 3) at X = 0, 1, 2, ...
  void AddProfile(const std::vector<float>& values, const QString& title, double scale);
  void SetThreshold(int mode, double t);
  void SetThresholds(int mode, double t, double tmax);

  // For hosts and tests: the series by title, none when absent.
  QLineSeries* FindSeries(const QString& title) const;
  QList<QLineSeries*> Series() const;
  double AxisMin() const;
  double AxisMax() const;
  QChart* Chart() const { return chart_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineSeries* ThresholdSeries(const QString& name, const QColor& color);
  void Draw(int mode, double t, double tmax, bool withMax);
  QChart* chart_;
  QChartView* view_;
  QValueAxis* axisX_;
  QValueAxis* axisY_;
  int mode_ = 2;
  bool placed_ = false;
};

}  // namespace zyl
