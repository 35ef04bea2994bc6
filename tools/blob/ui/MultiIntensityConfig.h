// The configuration frame of MultiIntensity: reference, polygon file, the intensity,
// contrast, histogram-shape, pixel-value and peak limits, the histogram filters, and a chart
// of one polygon's kept histogram of the last run.
#pragma once

#include <vector>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/blob/ui/Blob2Config.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zyl {

class TOverlayColorSelector;
class TPolygonRoiPage;

// A plain line chart of one curve (x = index, y = value), without legend or title.
class THistogramChart : public QWidget {
  Q_OBJECT

 public:
  explicit THistogramChart(QWidget* parent = nullptr);
  void SetValues(std::vector<float> values);
  const std::vector<float>& Values() const { return values_; }
  QSize sizeHint() const override { return {300, 180}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<float> values_;
};

class TMultiIntensityConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TMultiIntensityConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  // Also the "Histogram" page, after every execution.
  void Update() override;

  // cbROInumber holds "1" … the polygon count of the last run; the selection is kept in range.
  void FillRoiNumberList();
  // The kept curve of the selected polygon, of the kind of the checked button.
  void DrawHistogramChart();

  QComboBox* cbReference;
  TPolygonRoiPage* RoiPage;  // child of the frame
  QLineEdit* eFilename;
  QPushButton *bBrowse, *bLoad, *bSave;
  QCheckBox* cbReadFileAtStartup;
  TLimitControls Intensity, Contrast, Slope, Std, PixVal;
  QLineEdit *eLoContrastPercentile, *eHiContrastPercentile;
  QRadioButton *rbRaw2, *rbFiltered2, *rbMedian2;
  QButtonGroup* ShapeCurve;
  QLineEdit *eSmoothLength, *eMedianLength;
  QLineEdit* eHeight;
  QRadioButton *rbRaw1, *rbFiltered1, *rbMedian1;
  QButtonGroup* PeaksCurve;
  TLimitControls Peaks, PeakSep, PeakHeight, PeakWidth, PeakPos;
  QComboBox* cbROInumber;
  QRadioButton *rbRaw, *rbSmooth, *rbMedian;
  QButtonGroup* HistogramKind;
  THistogramChart* Histogram;
  TOverlayColorSelector* OverlayColorSelector;
};

}  // namespace zyl
