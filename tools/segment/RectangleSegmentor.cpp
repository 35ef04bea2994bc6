/*
 * Connects the rectangle detection to the checker: it declares the settings and results, stores
 * them and starts a run. The table of settings is registered in DefineItems, which also creates
 * the OpenCV access that the gradient step uses, so it has to come before the first run.
 * ReadConfig and WriteConfig carry the settings and the region polygons to and from a section, and
 * Execute wraps the detection in the shared frame for segment tools. Setting and result names are
 * plain strings shared with the detection code, so a rename must be made in both places.
 */
#include "tools/segment/RectangleSegmentor.h"

#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"

namespace zyl {

namespace {

using segment::TParamDef;

// Every setting, in the order the parameter list reads and writes them.
const TParamDef kParams[] = {
    {"WholePicture", 'b', 0, false},      {"GradientMin", 'f', 30, true},
    {"UseGradientMax", 'b', 0, false},    {"GradientMax", 'f', 510, true},
    {"GradientDec", 'i', 2, true},        {"CannyThreshold1", 'f', 100, true},
    {"CannyThreshold2", 'f', 200, true},  {"CannyAperture", 'i', 3, true},
    {"Length", 'f', 30, true},            {"LengthRange", 'f', 10, true},
    {"Width", 'f', 30, true},             {"WidthRange", 'f', 10, true},
    {"MinDistance", 'f', 15, true},       {"MaxRANSAC", 'i', 1000, true},
    {"MaxAngle", 'f', 10, true},          {"MinQuality", 'f', 30, true},
    {"VisFactor", 'f', 30, true},         {"PolygonMatch", 'b', 1, false},
    {"EdgeMatchType", 'i', 0, true},      {"UseTraceLineCount", 'b', 1, false},
    {"TraceLines", 'i', 11, true},        {"StepLength", 'f', 10, true},
    {"PixStep", 'b', 1, false},           {"TraceStart", 'f', -10, true},
    {"TraceStop", 'f', 10, true},         {"TraceStep", 'f', 1, true},
    {"TraceWidth", 'i', 0, true},         {"SmoothBase", 'i', 3, true},
    {"SmoothCount", 'i', 1, true},        {"Differentiation", 'i', 1, true},
    {"PThresholdActive", 'b', 0, false},  {"PThreshold", 'f', 50, true},
    {"EdgeThreshold", 'f', 10, true},     {"Polarity", 'i', 0, false},
    {"EdgeMode", 'i', 0, false},          {"EdgeSelect", 'i', 1, false},
    {"EdgeMatchCount", 'i', 2, true},     {"KeepPercent", 'f', 90, true},
    {"StopPercent", 'f', 50, true},       {"StopPercentActive", 'b', 0, false},
    {"StopIfWorseActive", 'b', 0, false}, {"MatchSelect", 'i', 0, false},
    {"RMSFactor", 'f', 50, true},         {"Hysteresis", 'f', 5, true},
    {"FinalFitActive", 'b', 1, false},    {"FinalFitDistance", 'f', 3, true},
    {"FinalFitPixels", 'b', 1, false},    {"SortOrder", 'i', 0, true},
    {"ReverseSort", 'b', 0, false},       {"DistThresholdX", 'f', 10, true},
    {"DistThresholdY", 'f', 10, true},    {"AscendingX", 'b', 1, false},
    {"AscendingY", 'b', 1, false},        {"ReportStrings", 'b', 0, false},
    {"PMMinDistance", 'f', 15, true},     {"UseScaleStep", 'b', 0, false},
    {"MinScale", 'f', 95, true},          {"MaxScale", 'f', 105, true},
    {"StepScale", 'f', 5, true},          {"MaxCountActive", 'b', 0, false},
    {"MaxCount", 'i', 32, true},          {"MinPercentActive", 'b', 0, false},
    {"MinPercent", 'f', 60, true},        {"MaxRMSActive", 'b', 0, false},
    {"MaxRMS", 'f', 2, true},             {"MaxMovementActive", 'b', 0, false},
    {"MaxMovement", 'f', 7, true},        {"MaxOffsetXActive", 'b', 0, false},
    {"MaxOffsetX", 'f', 5, true},         {"MaxOffsetYActive", 'b', 0, false},
    {"MinOffsetY", 'f', 5, true},         {"MinIntensityActive", 'b', 0, false},
    {"MinIntensity", 'f', 50, true},      {"MaxIntensityActive", 'b', 0, false},
    {"MaxIntensity", 'f', 150, true},     {"IncludeOrder", 'b', 1, false},
    {"IncludePosition", 'b', 1, false},   {"IncludeLenWid", 'b', 1, false},
    {"IncludeRMS", 'b', 0, false},        {"IncludePercent", 'b', 0, false},
};

}  // namespace

TRectangleSegmentor::TRectangleSegmentor(TChecker& checker, const std::string& name)
    : TSegmentTool(checker, name) {}

TRectangleSegmentor::~TRectangleSegmentor() = default;

// Base items come first, then the settings and then the results. The detection writes its results
// by these names, so each one it sets needs its declaration here.
void TRectangleSegmentor::DefineItems() {
  TVisualCheckerTool::DefineItems();
  opencv_ = std::make_unique<TTessarinOpenCVCApi>();
  ProvidedReferenceKinds.Kind2D = true;
  NeededReferenceKinds.Kind2D = true;
  // The detection reads these entries by name and by type, so an entry's type letter has to suit
  // the way it is read there.
  P.Add(*this, kParams);
  AddFloatResult("Count", "Count", 0, "");
  AddXYCenterArrayResult("Centers", "Centers", 2, "");
  AddFloatResult("Gradients", "Gradients", 0, "");
  // Declares a fixed set of numbered slots in advance, before the number of finds is known. With
  // more finds than MaxIndexed, the rest appear only in Centers and Count.
  for (int i = 1; i <= MaxIndexed; ++i) {
    AddPointResult(IndexedName("Center", i), IndexedName("Center", i), 2, "");
    for (const char* n : {"Length", "Width", "Angle", "RMS", "Percent", "Movement"})
      AddFloatResult(IndexedName(n, i), IndexedName(n, i), 2, "");
    AddFloatResult(IndexedName("OffsetX", i), IndexedName("Offset X", i), 2, "");
    AddFloatResult(IndexedName("OffsetY", i), IndexedName("Offset Y", i), 2, "");
    AddFloatResult(IndexedName("Intensity", i), IndexedName("Intensity", i), 2, "");
    AddFloatResult(IndexedName("Std", i), IndexedName("Std", i), 2, "");
    // This slot is filled only when ReportStrings is on; the other numbered values do not depend
    // on that setting.
    AddXYArrayResult(IndexedName("Rectangle", i), IndexedName("Rectangle", i), 2, "");
  }
  segment::AddSearchOverlayItems(*this);
  // The search draws the three gradients behind each added or replaced candidate under this name.
  OverlayItems().AddItem("Anchor", true, 0x0000FF);
}

void TRectangleSegmentor::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  // The region polygons are not part of the settings table, so they are read separately, as one
  // text. The key must be the one WriteConfig uses.
  Polygons.LoadFromText(store.ReadString(section, "PolygonList", ""));
}

// Mirrors ReadConfig step by step; something added to one of them has to be added to the other, or
// it is lost on the next load.
void TRectangleSegmentor::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  store.WriteString(section, "PolygonList", Polygons.SaveToText());
}

bool TRectangleSegmentor::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  // Commands are handed to the handler shared by tools with a region, which works on this tool's
  // own polygons and frame.
  return segment::RoiToolCommand(*this, Polygons, Frame, cmd, answer);
}

bool TRectangleSegmentor::Execute(void* image) {
  // The detection is passed as a callback, so the shared frame decides when it runs.
  // FindRectangles does not catch the exceptions thrown for bad settings, such as a MaxAngle of 0;
  // they leave through this callback.
  return segment::RunExecuteFrame(*this, [&] { return FindRectangles(image); });
}

}  // namespace zyl
