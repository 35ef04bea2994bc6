// What the edge tools' frames share: the profile chart over the frame's sample dialog, and
// small builders and number binders of their edits.
#pragma once

#include <QString>

#include <memory>
#include <string>

#include "tools/edge/EdgeUnit.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace zyl {

class ISampleChart;

// The engine's profile chart drawn into a frame's sample chart (not owned).
class TProfileChartAdapter : public edge::IProfileChart {
 public:
  explicit TProfileChartAdapter(ISampleChart* chart) : dialog_(chart) {}
  void ClearSeries() override;
  void SetMode(int mode) override;
  void AddProfile(const std::vector<float>& values, const std::string& title, double scale) override;
  void SetThreshold(int mode, double threshold) override;

 private:
  ISampleChart* dialog_;
};

namespace edgeui {

QLineEdit* Edit(QWidget* parent, const char* name);
QPushButton* Button(QWidget* parent, const char* name, const QString& caption);
QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption, int tag);
QGroupBox* Group(QWidget* parent, const char* name, const QString& caption);
QLabel* Label(QWidget* parent, const char* name, const QString& caption);
// A number shown with `decimals` decimals ("." separator); an integer as is.
void SetEditFloat(QLineEdit* e, double v, int decimals = 3);
void SetEditInt(QLineEdit* e, int v);
// Read with "." or ","; raise EConvertError naming the edit for a text that is no number.
float GetEditFloat(const QLineEdit* e);
int GetEditInt(const QLineEdit* e);

}  // namespace edgeui
}  // namespace zyl
