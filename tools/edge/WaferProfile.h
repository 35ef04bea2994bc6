// Wafer profile: a wafer's height profile from a light line: the heights at the profile's two
// ends from two points of the line and the camera and lamp geometry, the shape between them from
// a sampled profile text, less a reference trend stored by an offset calibration, optionally
// corrected by a per-position gain table; published as a text list of (height, position) points.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

// ---- profile filters and text forms shared with the wafer thickness tool ----
// The mean over a window of w (half width w div 2) shrinking at both ends, n passes; a vector
// shorter than the window, or n ≤ 0, comes back unchanged.
std::vector<double> MovingAverage(const std::vector<double>& values, int window, int passes);
// The middle of the sorted values; the mean of the two middle ones for an even count.
double MedianOfVector(std::vector<double> values);
// Each output the median of the inputs in the window (shrinking at both ends); a vector shorter
// than the window comes back unchanged.
std::vector<double> MedianFilter(const std::vector<double>& values, int window);
// The window and pass counts the filters accept (a bad one would hang or overflow).
bool FilterSizesValid(int window, int passes);
// "(" then each value in 7 significant digits and ",", then ")".
std::string ValueListText(const std::vector<double>& values);
// Read by counting commas; none without a comma; raises EConvertError for a value that is no
// number.
std::optional<std::vector<double>> ReadValueList(const std::string& text);
// "(" then one "(x,y)," per point, then ")".
std::string PointListText(const std::vector<XYd>& points, int step = 1);
// c div 2 points for c commas; none when a number cannot be read.
std::optional<std::vector<XYd>> ReadPointList(const std::string& text);
// The first n numbers of a text (runs of "+-.0123456789e"); none when there are fewer.
std::optional<std::vector<double>> ReadNumberList(const std::string& text, size_t n);

class TWaferProfile : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TWaferProfile";
  static constexpr const char* ConfigFrameClass = "TWaferProfileConfig";
  static constexpr int MaxTableSize = 100000;

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The offset calibration: the computation in calibration mode, then the tables rebuilt.
  void OffsetCalibrate();
  // The trend from "Trend" and the gain table from the gain calibration settings.
  void RebuildTables();
  bool HasGainTable() const { return !gain_.empty(); }
  const std::vector<double>& Trend() const { return trend_; }
  // The gain table's entry of a position (c0, c1, c2; or a, b, 0 in the linear model).
  std::vector<double> GainEntry(int position) const;

  TDynString* Sawmark = nullptr;
  TDynXYf* PointA = nullptr;
  TDynFloat* DistanceA = nullptr;
  TDynXYf* PointB = nullptr;
  TDynFloat* DistanceB = nullptr;
  TDynFloat* MidX = nullptr;
  TDynFloat* HCam = nullptr;
  TDynFloat* XLamp = nullptr;
  TDynFloat* YLamp = nullptr;
  TDynBool* FlipWaf = nullptr;
  TDynInt* BaseSelect = nullptr;
  TDynBool* LP = nullptr;
  TDynInt* LPL = nullptr;
  TDynInt* LPC = nullptr;
  TDynBool* Median = nullptr;
  TDynInt* MedianL = nullptr;
  TDynFloat* Base = nullptr;
  TDynFloat* Skew = nullptr;
  TDynFloat* DPos = nullptr;
  TDynString* TrendText = nullptr;
  TDynInt* NHeights = nullptr;
  TDynInt* NomHeight = nullptr;
  TDynInt* MaxPix = nullptr;
  TDynInt* NPos = nullptr;
  TDynString* PixPos = nullptr;
  TDynString* Heights = nullptr;
  TDynBool* FlipGain = nullptr;
  TDynString* CorrData = nullptr;
  TDynBool* Quadratic = nullptr;

 private:
  bool Compute(bool calibration);
  std::vector<double> trend_;
  bool hasTrend_ = false;
  std::vector<double> gain_;  // three coefficients per position
  bool quadratic_ = true;
};

}  // namespace zyl
