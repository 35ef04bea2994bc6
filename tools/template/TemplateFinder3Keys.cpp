#include "tools/template/TemplateFinder3Keys.h"

#include <exception>

#include "checker/CheckerUtils.h"
#include "tools/template/KeyedSettings.h"

namespace zyl {

void ReadTF3IntensityLimits(const TKeyedSettings& k, TTF3SearchSettings& s) {
  s.MinStdRatioActive = k.B("MinStdRatioActive"), s.MinStdRatio = k.F("MinStdRatio");
  s.MinIntensActive = k.B("MinIntensActive"), s.MaxIntensActive = k.B("MaxIntensActive");
  s.MinSTDActive = k.B("MinSTDActive"), s.MaxSTDActive = k.B("MaxSTDActive");
  s.MinIntens = k.F("MinIntens"), s.MaxIntens = k.F("MaxIntens"), s.MinSTD = k.F("MinSTD"), s.MaxSTD = k.F("MaxSTD");
}

void ReadTF3CommonFitKeys(const TKeyedSettings& k, bool sampleChartOpen, TTF3SearchSettings::TFit& f) {
  f.ClosedPolygons = k.B("ClosedPolygons"), f.UseTraceLineCount = k.B("UseTraceLineCount");
  f.TraceLines = k.I("TraceLines");
  f.StepLength = k.F("StepLength"), f.TraceStart = k.F("TraceStart"), f.TraceStop = k.F("TraceStop");
  f.TraceStep = k.F("TraceStep"), f.TraceWidth = k.I("TraceWidth");
  f.SmoothBase = k.I("SmoothBase"), f.SmoothCount = k.I("SmoothCount"), f.Differentiation = k.I("Differentiation");
  f.PThresholdActive = k.B("PThresholdActive"), f.PThreshold = k.F("PThreshold"), f.EdgeThreshold = k.F("EdgeThreshold");
  f.Polarity = k.I("Polarity"), f.EdgeMode = k.I("EdgeMode"), f.EdgeSelect = k.I("EdgeSelect");
  f.EdgeMatchType = k.I("EdgeMatchType"), f.EdgeMatchCount = k.I("EdgeMatchCount");
  f.KeepPercentDynamic = k.B("KeepPercentDynamic"), f.KeepPercent = k.F("KeepPercent");
  f.StopPercentActive = k.B("StopPercentActive"), f.StopPercent = k.F("StopPercent");
  f.StopIfWorseActive = k.B("StopIfWorseActive");
  f.StopOnFitActive = k.B("StopOnFitActive"), f.StopOnFit = k.F("StopOnFit");
  f.FinalFitActive = k.B("FinalFitActive"), f.FinalFitDist = k.F("FinalFitDist");
  f.MinPercentActive = k.B("MinPercentActive"), f.MinPercent = k.F("MinPercent");
  f.MaxDDistActive = k.B("MaxDDistActive"), f.MaxDDist = k.F("MaxDDist");
  f.MaxDXActive = k.B("MaxDXActive"), f.MaxDX = k.F("MaxDX"), f.MaxDYActive = k.B("MaxDYActive"), f.MaxDY = k.F("MaxDY");
  f.PolygonNumber = k.I("PolygonNumber");
  f.SampleDialogActive = sampleChartOpen;
  f.SampleMode = k.I("SampleMode");
  if (f.SampleDialogActive && f.SampleMode == 2) {
    try {
      f.Selection = ParseIndexNumbers(k.S("Selection"));
    } catch (const std::exception&) {
      f.Selection.clear();  // a list that does not parse selects no line
    }
  }
}

}  // namespace zyl
