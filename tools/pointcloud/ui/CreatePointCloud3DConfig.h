// The frame of the point-cloud creation: the camera tools, the output image, the point
// positions (a position tool or a regular grid) and the thread count on "Setup"; the height
// sweep and its blob analysis on "Z search"; the refinement, contrast stretch, constraints,
// deviation weight, outlier filter and tuple on "Advanced"; and on "Views" how the last run
// found the chosen point: the match curve over the heights and every camera's windows with
// the blobs considered.
#pragma once

#include <memory>

#include "tools/pointcloud/ui/PointCloud3DConfig.h"

class QLabel;

class QChart;
class QChartView;
class QLineSeries;

namespace zyl {

class TBitmap;
class TOverlay;
class TOverlayImageWidget;
struct TCPCDiagnostics;
struct TGrayWindow;

class TCreatePointCloud3DConfig : public TPointCloud3DConfig {
  Q_OBJECT
 public:
  explicit TCreatePointCloud3DConfig(QWidget* parent = nullptr);
  ~TCreatePointCloud3DConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  void UpdateEnabling() override;

  // The diagnostics of a run (none: cleared).
  void ShowDiagnostics(const TCPCDiagnostics* d);
  void bCopyClick();
  void bPasteClick();
  void bStretchDefaultsClick();
  // "Auto (dark)" cannot pick the brightest blob, "Auto (bright)" not the darkest.
  void ThresholdTypeClick();

  QWidget *tsZSearch, *tsAdvanced, *tsViews;
  QTabWidget *pcPositions, *pcSearchType, *pcViews;
  QLabel *lPointX, *lPointY;
  QLineSeries* Match;
  QChartView* chMatch;
  // "Z search" (0 … 3) and "Template" (4 … 7) views of camera slots 1 … 4.
  TOverlayImageWidget* Views[8] = {};

 private:
  void ShowWindow(int view, const TGrayWindow& w);
  std::unique_ptr<TBitmap> bitmaps_[8];
  std::shared_ptr<TOverlay> blobs_[8];
  TCustomCheckerTool* hooked_ = nullptr;
};

}  // namespace zyl
