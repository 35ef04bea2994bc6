// Profile sample charts for configuration frames.  The tool management UI installs the factory
// of its chart dialog when it is loaded; frames of the tool families ask for one here, so they
// need not depend on it.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QWidget;

namespace zyl {

// A chart dialog of profiles with threshold lines (modes: 0 negative, 1 positive, 2 both,
// 3 absolute).  The dialog is a child of the owner given to the factory.
class ISampleChart {
 public:
  virtual ~ISampleChart() = default;
  virtual QDialog* Dialog() const = 0;
  virtual void ClearSeries() = 0;
  virtual void SetMode(int mode) = 0;
  // The points are scale · value at X = 0, 1, 2, …
  virtual void AddProfile(const std::vector<float>& values, const QString& title, double scale) = 0;
  virtual void SetThreshold(int mode, double threshold) = 0;
  // The same with the lines of a maximum as well (a maximum below the threshold is raised
  // to it).
  virtual void SetThresholds(int mode, double threshold, double maximum) {
    (void)maximum;
    SetThreshold(mode, threshold);
  }
};

using TSampleChartFactory = std::function<std::unique_ptr<ISampleChart>(QWidget* owner, const QString& caption)>;
void SetSampleChartFactory(TSampleChartFactory factory);
// A new chart from the installed factory; none when no factory is installed.
std::unique_ptr<ISampleChart> NewSampleChart(QWidget* owner, const QString& caption);

}  // namespace zyl
