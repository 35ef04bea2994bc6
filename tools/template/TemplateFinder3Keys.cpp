/*
 * Copies keyed settings by name into a search's settings, and builds the coordinate system that a
 * match hands on. The two readers take switches and limits as they stand and leave every field
 * they don't name untouched. TF3ChildSystem works on the result of a search instead: it takes the
 * pose, position, angle and scale found and asks the keys which of them to apply.
 */
#include "tools/template/TemplateFinder3Keys.h"

#include <exception>

#include "checker/CheckerUtils.h"
#include "foundation/VectorAlgebra.h"
#include "tools/template/KeyedSettings.h"

namespace zyl {

namespace {
constexpr double kDegToRad = 0.017453292519943295769;
}  // namespace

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
  // The list is parsed only for an open chart in sample mode 2; otherwise Selection keeps what the
  // caller had in it.
  if (f.SampleDialogActive && f.SampleMode == 2) {
    try {
      f.Selection = ParseIndexNumbers(k.S("Selection"));
    } catch (const std::exception&) {
      f.Selection.clear();  // a list that does not parse selects no line
    }
  }
}

M33f TF3ChildSystem(const TKeyedSettings& k, const M33f& reference, const M33f& pose, XYf position, float angle,
                    const XYf* scale) {
  // The finished pose is used whole here; past this line it is not read, and the system is rebuilt
  // from position, scale and angle.
  if (k.B("IncludeAll") || (k.B("IncludeXlat") && k.B("IncludeScale") && k.B("IncludeRot") && k.I("EdgeMatchType") == 4))
    return MulM33f(reference, pose);
  M33f r = reference;
  // Each factor undoes its part of the match, hence the negated offset. Matrix products do not
  // commute, so translation, scale, rotation must stay in this order.
  if (k.B("IncludeXlat")) r = MulM33f(r, TranslationM33f(-position.x, -position.y));
  // A scale of 1.25 gives the factor 0.8. A null scale or a zero component leaves the scale out,
  // which keeps the division defined.
  if (scale && k.B("IncludeScale") && scale->x != 0 && scale->y != 0)
    r = MulM33f(r, ScalingM33f(1 / scale->x, 1 / scale->y));
  if (k.B("IncludeRot")) r = MulM33f(r, RotationM33f(-angle * kDegToRad));
  return r;
}

}  // namespace zyl
