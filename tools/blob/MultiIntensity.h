// MultiIntensity: grey-level statistics and histogram shape of every polygon of a list, each
// judged OK or Error by limits on its mean, extreme pixels, contrast, line fit and peaks.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/blob/PolygonBlobTool.h"

namespace zyl {

class TMultiIntensity : public TPolygonBlobTool {
 public:
  static constexpr const char* ToolClassName = "TMultiIntensity";
  static constexpr const char* ConfigFrameClass = "TMultiIntensityConfig";

  using TPolygonBlobTool::TPolygonBlobTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  // With the frame open, a "SET" with OBJECT=ROI always goes to its editor.
  bool FramePastesRoi(const TZylCmd& cmd) const override;

  struct TRange {
    bool ActiveMin = false, ActiveMax = false;
    double Min = 0, Max = 0;
    bool Holds(double v) const { return !(ActiveMin && v < Min) && !(ActiveMax && v > Max); }
  };
  TRange Intensity{false, false, 50, 150};
  TRange PixVal{false, false, 50, 150};
  TRange Contrast{false, false, 50, 150};
  int32_t ContrastLow = 25, ContrastHigh = 75;
  int32_t SmoothLength = 5, MedianLength = 7;
  int32_t ShapeCurve = 1;
  TRange Slope{false, false, -1, 1};
  TRange Std{false, false, 0, 10};
  int32_t PeaksCurve = 1;
  float PeakHeight = 1;
  TRange PeakPosition{false, false, 50, 150};
  TRange PeakHeights{false, false, 1, 5};
  TRange PeakWidth{false, false, 10, 20};
  TRange PeakSeparation{false, false, 0.1, 0.5};
  TRange PeakCount{false, false, 1, 2};

  // What the last pass kept for the chart: per polygon the raw, smoothed and median profiles
  // (empty for a ROI that was not measured).
  int KeptCount() const { return static_cast<int>(kept_[0].size()); }
  const std::vector<float>& KeptProfile(int kind, int roi) const { return kept_[kind][static_cast<size_t>(roi)]; }

 private:
  bool Pass(void* image);
  std::array<std::vector<std::vector<float>>, 3> kept_;
};

// The histogram curves and their measures.
namespace profile {
std::vector<float> Normalize(const std::vector<float>& histogram);
std::vector<float> Smooth(const std::vector<float>& v, int length);
std::vector<float> Median(const std::vector<float>& v, int length);
// Least-squares line y = slope x + intercept; deviation = root of the summed squared
// residuals.  False for vectors of different length or a degenerate x.
bool FitLine(const std::vector<float>& x, const std::vector<float>& y, float& intercept, float& slope,
             float& deviation);
struct TPeak {
  float Position, Height, Width;
};
std::vector<TPeak> FindPeaks(const std::vector<float>& v, float difference);
}  // namespace profile

}  // namespace zyl
