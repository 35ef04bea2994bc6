#include "tools/polygon/ui/PolygonMatchConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

#include "checker/CheckerClassList.h"
#include "checker/ui/PolygonListEdit.h"
#include "tools/polygon/PolygonMatchTool.h"

namespace zyl {

using namespace polygonui;

namespace {

const char* const kMatchTypeAndCircles =
    "Translation, rotation|Translation, scale|Translation, rotation, scale, skew|Translation, rotation, "
    "perspective|Translation, rotation, scale|Translation (circles)";

std::vector<TPolygonBinding> MatchBindings() {
  std::vector<TPolygonBinding> b = {
      {"Setup", "Reference", "cbReference", "", 'R', ""},
      {"Setup", "Edge detection", "eSmoothBase", "Base", 'i', "Smooth base"},
      {"Setup", "Edge detection", "eSmoothCount", "Count", 'i', "Smooth counter"},
      {"Setup", "Edge detection", "eDifferentiation", "Differentiation", 'i', "Differentiation"},
      {"Setup", "Edge detection", "cbPolarity", "Polarity", 'x', "Polarity", nullptr, 0, kPolarityItems},
      {"Setup", "Edge detection", "cbEdgeMode", "EdgeMode", 'x', "Mode", nullptr, 0, kEdgeModeItems},
      {"Setup", "Edge detection", "cbEdgeSelect", "EdgeSelect", 'x', "Edge choice", nullptr, 0, kEdgeSelectItems},
      {"Setup", "Edge detection", "eThreshold", "Threshold", 'f', "Threshold"},
      {"Setup", "Edge detection", "cbPThresholdActive", "PThresholdActive", 'c', "Percent threshold"},
      {"Setup", "Edge detection", "ePThreshold", "PThreshold", 'f', "", "cbPThresholdActive"},
      {"Setup", "Edge detection", "cbMaxThresholdActive", "MaxThresholdActive", 'c', "Max threshold (peak only)"},
      {"Setup", "Edge detection", "eMaxThreshold", "MaxThreshold", 'f', "", "cbMaxThresholdActive"},
      {"Setup", "Tracelines", "cbUseTraceLineCount", "UseTraceLineCount", 'c', "Use trace line count"},
      {"Setup", "Tracelines", "eTraceLines", "TraceLines", 'i', "Count", "cbUseTraceLineCount"},
      {"Setup", "Tracelines", "eStepLength", "StepLength", 'f', "Step length", "!cbUseTraceLineCount"},
      {"Setup", "Tracelines", "rbRefCoord", "PixStep", 'r', "Ref. coord.", "!cbUseTraceLineCount", 0},
      {"Setup", "Tracelines", "rbPixels", "PixStep", 'r', "Pixels", "!cbUseTraceLineCount", 1},
      {"Setup", "Tracelines", "eTraceStart", "TraceStart", 'f', "Start point"},
      {"Setup", "Tracelines", "eTraceStop", "TraceStop", 'f', "End point"},
      {"Setup", "Tracelines", "eTraceStep", "TraceStep", 'f', "Trace step (pixels)"},
      {"Setup", "Tracelines", "eTraceWidth", "TraceWidth", 'i', "Line width (pixels)"},
      {"Setup", "Individual polygons", "cbPPMinMatchActive", "PPMinMatchActive", 'c', "Min per polygon match %"},
      {"Setup", "Individual polygons", "ePPMinMatch", "PPMinMatch", 'f', "", "cbPPMinMatchActive"},
      {"Advanced", "Polygon match", "cbEdgeMatchType", "EdgeMatchType", 'x', "Parameters to adjust", nullptr, 0,
       kMatchTypeAndCircles},
      {"Advanced", "Polygon match", "eEdgeMatchCount", "EdgeMatchCount", 'i', "Max repeat count"},
      {"Advanced", "Polygon match", "eKeepPercent", "KeepPercent", 'f', "Keep best points (%)"},
      {"Advanced", "Polygon match", "cbStopPercentActive", "StopPercentActive", 'c', "Abort if fit % is less than"},
      {"Advanced", "Polygon match", "eStopPercent", "StopPercent", 'f', "", "cbStopPercentActive"},
      {"Advanced", "Polygon match", "cbStopIfWorseActive", "StopIfWorseActive", 'c', "Stop if result deteriorates"},
      {"Advanced", "Polygon match", "cbMatchSelect", "MatchSelect", 'x', "Measure", "cbStopIfWorseActive", 0,
       "Match count|RMS|RMS factor (0=Count, 100=RMS)"},
      {"Advanced", "Polygon match", "eRMSFactor", "RMSFactor", 'f', "RMS factor", "cbStopIfWorseActive"},
      {"Advanced", "Polygon match", "eHysteresis", "Hysteresis", 'f', "Hysteresis (%)", "cbStopIfWorseActive"},
      {"Advanced", "Polygon match", "cbMaxDDXActive", "MaxDDXActive", 'c', "Max step X (pixels)"},
      {"Advanced", "Polygon match", "eMaxDDX", "MaxDDX", 'f', "", "cbMaxDDXActive"},
      {"Advanced", "Polygon match", "cbMaxDDYActive", "MaxDDYActive", 'c', "Max step Y (pixels)"},
      {"Advanced", "Polygon match", "eMaxDDY", "MaxDDY", 'f', "", "cbMaxDDYActive"},
      {"Advanced", "Polygon match", "cbMaxDAngleActive", "MaxDAngleActive", 'c', "Max step angle"},
      {"Advanced", "Polygon match", "eMaxDAngle", "MaxDAngle", 'f', "", "cbMaxDAngleActive"},
      {"Advanced", "Polygon match", "cbFinalFitActive", "FinalFitActive", 'c', "Perform final fit with distance constraints"},
      {"Advanced", "Polygon match", "eFinalFitDistance", "FinalFitDistance", 'f', "Final fit max distance",
       "cbFinalFitActive"},
      {"Advanced", "Polygon match", "rbFinalFitRefCoord", "FinalFitPixels", 'r', "Result coord.", "cbFinalFitActive", 0},
      {"Advanced", "Polygon match", "rbFinalFitPixels", "FinalFitPixels", 'r', "Pixels", "cbFinalFitActive", 1},
      {"Advanced", "Child reference base", "cbBaseActive", "BaseActive", 'c', "Active"},
      {"Advanced", "Child reference base", "rbPolygonCenter", "CenterSelect", 'r', "Polygon center", "cbBaseActive", 0},
      {"Advanced", "Child reference base", "rbExplicitCenter", "CenterSelect", 'r', "Explicit center", "cbBaseActive", 1},
      {"Advanced", "Child reference base", "cbPolygonList", "CenterPolygon", 'x', "Polygon", "rbPolygonCenter", 0, ""},
      {"Advanced", "Child reference base", "eOriginX", "OriginX", 'f', "Origin X", "rbExplicitCenter"},
      {"Advanced", "Child reference base", "eOriginY", "OriginY", 'f', "Origin Y", "rbExplicitCenter"},
      {"Advanced", "Child reference base", "eRotation", "Rotation", 'f', "Rotation", "cbBaseActive"},
      {"Advanced", "Status", "cbFailIfNone", "FailIfNone", 'c', "Tool fails if nothing is found"},
  };
  const std::vector<TPolygonBinding> shared = SharedMatchBindings("Advanced 2", "Semicolon separated list");
  b.insert(b.end(), shared.begin(), shared.end());
  return b;
}

}  // namespace

std::vector<TPolygonBinding> SharedMatchBindings(const char* page, const char* selectionCaption) {
  return {
      {page, "Result acceptance (constraints)", "cbMinPercentActive", "MinPercentActive", 'c', "Min match percentage"},
      {page, "Result acceptance (constraints)", "eMinPercent", "MinPercent", 'f', "", "cbMinPercentActive"},
      {page, "Result acceptance (constraints)", "cbMaxRMSActive", "MaxRMSActive", 'c', "Max RMS value"},
      {page, "Result acceptance (constraints)", "eMaxRMS", "MaxRMS", 'f', "", "cbMaxRMSActive"},
      {page, "Result acceptance (constraints)", "cbMaxAngleActive", "StrMaxAngleActive", 'c', "Max angle (abs)"},
      {page, "Result acceptance (constraints)", "eMaxAngle", "StrMaxAngle", 'f', "", "cbMaxAngleActive"},
      {page, "Result acceptance (constraints)", "cbMaxDistanceActive", "StrMaxDistanceActive", 'c', "Max distance"},
      {page, "Result acceptance (constraints)", "eMaxDistance", "StrMaxDistance", 'f', "", "cbMaxDistanceActive"},
      {page, "Result acceptance (constraints)", "cbMaxOffsetXActive", "StrMaxOffsetXActive", 'c', "Max offset X (abs)"},
      {page, "Result acceptance (constraints)", "eMaxOffsetX", "StrMaxOffsetX", 'f', "", "cbMaxOffsetXActive"},
      {page, "Result acceptance (constraints)", "cbMaxOffsetYActive", "StrMaxOffsetYActive", 'c', "Max offset Y (abs)"},
      {page, "Result acceptance (constraints)", "eMaxOffsetY", "StrMaxOffsetY", 'f', "", "cbMaxOffsetYActive"},
      {page, "Result acceptance (constraints)", "cbHideMatchOnError", "HideMatchOnError", 'c',
       "Hide polygon match items if not accepted"},
      {page, "Trace line samples dialog", "rbMiddle", "SampleMode", 'r', "Middle", nullptr, 0},
      {page, "Trace line samples dialog", "rbEdges", "SampleMode", 'r', "Middle+edges", nullptr, 1},
      {page, "Trace line samples dialog", "rbSelection", "SampleMode", 'r', "Selection", nullptr, 2},
      {page, "Trace line samples dialog", "ePolygonNumber", "PolygonNumber", 'i', "Polygon number"},
      {page, "Trace line samples dialog", "eSelection", "Selection", 't', selectionCaption, "rbSelection"},
      {page, "Include in description", "cbShowPercent", "ShowPercent", 'c', "Percent"},
      {page, "Include in description", "cbShowOffset", "ShowOffset", 'c', "Offset"},
      {page, "Include in description", "cbShowAngle", "ShowAngle", 'c', "Angle"},
      {page, "Include in description", "cbShowScale", "ShowScale", 'c', "Scale"},
      {page, "String results", "cbFittedPointsString", "FittedPointsString", 'c', "Fitted points"},
      {page, "String results", "cbFittedModelString", "FittedModelString", 'c', "Fitted model"},
      {page, "String results", "cbContourSimplify", "ContourSimplify", 'c', "Simplify"},
      {page, "String results", "eContourTolerance", "ContourTolerance", 'f', "Tol. (pix)"},
      {"Polygons", "Line definition file", "ePathfile", "Pathfile", 't', "File"},
      {"Polygons", "Line definition file", "cbReadFileAtStartup", "ReadFileAtStartup", 'c',
       "Always read file at startup (overwrite VRK)"},
      {"Polygons", "Polygon properties", "cbClosedPolygons", "ClosedPolygons", 'c', "Closed polygons"},
      {"Polygons/Polygons", "Autofit", "cbAutoFit", "AutoFit", 'c', "Autofit polygons"},
      {"Polygons/Polygons", "Autofit", "eWStepLength", "WStepLength", 'f', "Step (pixels)", "cbAutoFit"},
      {"Polygons/Polygons", "Autofit", "eWTraceStart", "WTraceStart", 'f', "Start (pix)", "cbAutoFit"},
      {"Polygons/Polygons", "Autofit", "eWTraceStop", "WTraceStop", 'f', "End (pix)", "cbAutoFit"},
      {"Polygons/Add polygon", "Polygon kind to add", "rbRectangle", "", 'r', "Rectangle", nullptr, 0},
      {"Polygons/Add polygon", "Polygon kind to add", "rbCircle", "", 'r', "Circle", nullptr, 1},
      {"Polygons/Add polygon", "Polygon kind to add", "eX", "DlgNumbers.eX", 'f', "Center-X"},
      {"Polygons/Add polygon", "Polygon kind to add", "eY", "DlgNumbers.eY", 'f', "Center-Y"},
      {"Polygons/Add polygon", "Polygon kind to add", "eR", "DlgNumbers.eR", 'f', "Radius", "rbCircle"},
      {"Polygons/Add polygon", "Polygon kind to add", "edX", "DlgNumbers.edX", 'f', "dX", "rbRectangle"},
      {"Polygons/Add polygon", "Polygon kind to add", "edY", "DlgNumbers.edY", 'f', "dY", "rbRectangle"},
      {"Polygons/Add polygon", "Polygon kind to add", "eA", "DlgNumbers.eA", 'f', "Angle", "rbRectangle"},
  };
}

TPolygonMatchConfig::TPolygonMatchConfig(QWidget* parent)
    : TPolygonFrameBase(parent, "TPolygonMatchConfig", {"Setup", "Advanced", "Advanced 2", "Polygons", "Visualisation"},
                        MatchBindings(), [] {
                          TPolygonFrameOptions o;
                          o.SnapToModel = true;
                          o.AutoFit = true;
                          o.AddPolygonPage = true;
                          o.PolygonSubPages = true;
                          o.CustomMatch = true;
                          return o;
                        }()) {
  for (const char* n : {"cbFittedPointsString", "cbFittedModelString"})
    connect(CheckOf(n), &QCheckBox::toggled, this, [this] { EnableAll(); });
}

void TPolygonMatchConfig::FillCenterPolygonCombo() {
  QComboBox* c = ComboOf("cbPolygonList");
  if (!c || !StrArrEdit) return;
  const int n = StrArrEdit->Polygons().Count();
  const int selected = c->currentIndex();
  QSignalBlocker block(c);
  c->clear();
  for (int i = 1; i <= n; ++i) c->addItem(QString::number(i));
  if (n > 0) c->setCurrentIndex(std::clamp(selected, 0, n - 1));
}

void TPolygonMatchConfig::LoadOwn(TPolygonToolBase& t) {
  auto* pm = dynamic_cast<TPolygonMatch*>(&t);
  // tools of the first version offer the step limits of one fit
  const bool limits = pm && pm->Version <= 0;
  for (const char* n : {"cbMaxDDXActive", "eMaxDDX", "cbMaxDDYActive", "eMaxDDY", "cbMaxDAngleActive", "eMaxDAngle"})
    if (QWidget* w = Control(n)) w->setVisible(limits);
}

void TPolygonMatchConfig::StoreOwn(TPolygonToolBase& t) {
  auto* pm = dynamic_cast<TPolygonMatch*>(&t);
  if (pm && pm->Version > 0)
    for (const char* k : {"MaxDDXActive", "MaxDDYActive", "MaxDAngleActive"}) t.SetParam(k, 0);
}

void TPolygonMatchConfig::EnableOwn() {
  const bool strings = CheckOf("cbFittedPointsString")->isChecked() || CheckOf("cbFittedModelString")->isChecked();
  for (const char* n : {"cbContourSimplify", "eContourTolerance", "lContourTolerance", "bBrowseContourTolerance"})
    if (QWidget* w = Control(n)) w->setEnabled(strings);
}

namespace {
const bool registered = [] {
  RegisterConfigFrameOf<TPolygonMatchConfig>(TPolygonMatch::ConfigFrameClass);
  return true;
}();
}  // namespace

bool RegisterPolygonFrames() { return registered; }

}  // namespace zyl
