/*
 * Keeps the settings and the taught templates of the 3D template search, and answers the commands
 * that change them. The setting "VrkXML" is the lasting form of the templates: loading parses its
 * text into Templates, computes the decimation factor when that is automatic and prepares the pose
 * steps, while storing goes from Templates through the document back into the text. A taught
 * template takes both ways, store and then reload, so the list in memory is what a later load
 * would give. DefineItems must run before a configuration is read or written, since it makes the
 * settings and the document that the other methods use. The pose axes are turned into value lists
 * here, within one limit on their product, and SettingsError names in words what such a list
 * cannot be built from.
 */
#include "tools/geometry3d/TemplateFinder3D.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/NumberFormat.h"
#include "foundation/AsciiCase.h"
#include "foundation/NamedValues.h"
#include "foundation/OutsideInput.h"
#include "foundation/RegionShapes.h"
#include "foundation/TextForms.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/files/SafeFiles.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/FinderResampling.h"
#include "tools/template/TemplateSet.h"
#include "tools/template/TemplateTeaching.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

// The settings after "Center" and "Size", in the order written.
const TKeyDef kKeys[] = {
    {"WholePicture", 'b', 0, false}, {"UsePitch", 'b', 0, false}, {"ResamplePercent", 'f', 100, true},
    {"ResamplePitch", 'f', 1, true}, {"Decimate", 'b', 1, false}, {"AutoDecimate", 'b', 1, false},
    {"DecimateFactor", 'i', 4, true}, {"RematchPercent", 'i', 100, false}, {"RunRematch", 'b', 1, false},
    {"Threshold", 'f', 100, true}, {"RawPercent", 'f', 80, true}, {"MinStdRatioActive", 'b', 1, false},
    {"MinStdRatio", 'f', 0.25, true}, {"MaxCountActive", 'b', 0, false}, {"MaxCount", 'i', 32, true},
    {"KeepStrongest", 'b', 1, false}, {"MinDistActive", 'b', 0, false}, {"MinDist", 'f', 10, true},
    {"MinDistPix", 'b', 0, false}, {"MinIntensActive", 'b', 0, false}, {"MinIntens", 'f', 50, true},
    {"MaxIntensActive", 'b', 0, false}, {"MaxIntens", 'f', 150, true}, {"MinSTDActive", 'b', 0, false},
    {"MinSTD", 'f', 10, true}, {"MaxSTDActive", 'b', 0, false}, {"MaxSTD", 'f', 20, true},
    {"MinCenterXActive", 'b', 0, false}, {"MaxCenterXActive", 'b', 0, false}, {"MinCenterYActive", 'b', 0, false},
    {"MaxCenterYActive", 'b', 0, false}, {"MinCenterZActive", 'b', 0, false}, {"MaxCenterZActive", 'b', 0, false},
    {"MinCenterX", 'f', 100, true}, {"MinCenterY", 'f', 100, true}, {"MinCenterZ", 'f', 100, true},
    {"MaxCenterX", 'f', 200, true}, {"MaxCenterY", 'f', 200, true}, {"MaxCenterZ", 'f', 200, true},
    {"VrkXML", 's', 0, false, ""}, {"UseTemplateFile", 'b', 0, false}, {"TemplateFile", 's', 0, false, ""},
    {"SquarePaste", 'b', 0, false}, {"RotateXActive", 'b', 0, false}, {"RotateYActive", 'b', 0, false},
    {"RotateZActive", 'b', 0, false}, {"MinAngleX", 'f', -20, true}, {"MinAngleY", 'f', -20, true},
    {"MinAngleZ", 'f', -20, true}, {"MaxAngleX", 'f', 20, true}, {"MaxAngleY", 'f', 20, true},
    {"MaxAngleZ", 'f', 20, true}, {"StepAngleX", 'f', 20, true}, {"StepAngleY", 'f', 20, true},
    {"StepAngleZ", 'f', 20, true}, {"ZActive", 'b', 0, false}, {"MinZ", 'f', 0, true}, {"MaxZ", 'f', 100, true},
    {"StepZ", 'f', 50, true}, {"IncludeOrderStr", 'b', 0, false}, {"IncludeIndexStr", 'b', 0, false},
    {"IncludeNameStr", 'b', 0, false}, {"IncludeScoreStr", 'b', 1, false}, {"IncludePositionStr", 'b', 0, false},
    {"IncludeAnglesStr", 'b', 0, false}, {"IncludePercentStr", 'b', 0, false}, {"PolygonWeight", 'f', 0, true},
    {"SortOrder", 'i', 0, false}, {"AscendingScore", 'b', 0, false}, {"AscendingX", 'b', 1, false},
    {"AscendingY", 'b', 1, false}, {"AscendingZ", 'b', 1, false}, {"DistThresholdX", 'f', 10, true},
    {"DistThresholdY", 'f', 10, true}, {"CentersResult", 'b', 1, false}, {"NamesResult", 'b', 0, false},
    {"NamesSeparator", 's', 0, false, ""}, {"AngleCHSActive", 'b', 0, false}, {"AngleStartActive", 'b', 0, false},
    {"AngleStart", 'f', -180, true}, {"SampleMode", 'i', 0, true}, {"Selection", 's', 0, false, "1"},
    {"PolygonNumber", 'i', 1, false}, {"ClosedPolygons", 'b', 0, false}, {"UseTraceLineCount", 'b', 0, false},
    {"TraceLines", 'i', 21, true}, {"StepLength", 'f', 2, true}, {"TraceStart", 'f', -10, true},
    {"TraceStop", 'f', 10, true}, {"TraceStep", 'f', 1, true}, {"TraceWidth", 'i', 0, true},
    {"SmoothBase", 'i', 3, true}, {"SmoothCount", 'i', 1, true}, {"Differentiation", 'i', 1, true},
    {"PThresholdActive", 'b', 0, false}, {"PThreshold", 'f', 50, true}, {"EdgeThreshold", 'f', 10, true},
    {"Polarity", 'i', 0, false}, {"EdgeMode", 'i', 0, false}, {"EdgeSelect", 'i', 1, false},
    {"EdgeMatchType", 'i', 0, false}, {"EdgeMatchCount", 'i', 2, true}, {"KeepPercentDynamic", 'b', 0, false},
    {"KeepPercent", 'f', 80, true}, {"StopPercentActive", 'b', 0, false}, {"StopPercent", 'f', 50, true},
    {"StopIfWorseActive", 'b', 0, false}, {"StopOnFitActive", 'b', 0, false}, {"StopOnFit", 'f', 80, true},
    {"FinalFitActive", 'b', 1, false}, {"FinalFitDist", 'f', 1, true}, {"MinPercentActive", 'b', 0, false},
    {"MinPercent", 'f', 95, true}, {"MaxDAngleXActive", 'b', 0, false}, {"MaxDAngleYActive", 'b', 0, false},
    {"MaxDAngleZActive", 'b', 0, false}, {"MaxDDistActive", 'b', 0, false}, {"MaxDXActive", 'b', 0, false},
    {"MaxDYActive", 'b', 0, false}, {"MaxDZActive", 'b', 0, false}, {"MaxDAngleX", 'f', 5, true},
    {"MaxDAngleY", 'f', 5, true}, {"MaxDAngleZ", 'f', 5, true}, {"MaxDDist", 'f', 5, true}, {"MaxDX", 'f', 3, true},
    {"MaxDY", 'f', 3, true}, {"MaxDZ", 'f', 3, true}, {"MustMatch", 'b', 1, false}, {"IncludeXlat", 'b', 1, false},
    {"IncludeRot", 'b', 1, false}, {"IncludeScale", 'b', 0, false}, {"IncludeAll", 'b', 0, false},
    {"FailIfNone", 'b', 1, false}, {"AutoFit", 'b', 0, false}, {"WVisualise", 'b', 0, false},
    {"WStepLength", 'f', 5, false}, {"WTraceStart", 'f', -5, false}, {"WTraceStop", 'f', 5, false},
    {"Proportional", 'b', 1, false},
};

}  // namespace

// The list is made with the template, so LoadTemplates and TeachTemplate can use Polygons without
// a null test.
TTF3DTemplate::TTF3DTemplate() : Polygons(std::make_unique<TXPolygonList>()) {}

TTemplateFinder3D::TTemplateFinder3D(TChecker& checker, const std::string& name) : TCachedResampleTool(checker, name) {}

TTemplateFinder3D::~TTemplateFinder3D() {
  // The grids are plain pointers that no member frees by itself, hence the explicit FreeGrids
  // after the templates.
  ClearTemplates(true);
  FreeGrids();
}

// Empties the map first, so that a second call leaves no pointers to earlier settings in it. The
// two points come before the table because the table holds what follows them in the written order.
void TTemplateFinder3D::AddParams() {
  params_.clear();
  for (const char* point : {"Center", "Size"}) {
    TDynXYf* p = AddDynXYf({100, 100}, point, true);
    // Both coordinates are also entered one by one, which gives the dotted keys such as "Size.X"
    // that the grids, the ROI drawing and the ROI commands ask for.
    params_[std::string(point) + ".X"] = p->X;
    params_[std::string(point) + ".Y"] = p->Y;
  }
  AddKeys(*this, kKeys, std::size(kKeys));
}

void TTemplateFinder3D::DefineItems() {
  TCachedResampleTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  AddParams();
  // StoreTemplates and LoadTemplates dereference document_ without a test, so it has to exist
  // before ReadConfig or WriteConfig is called.
  document_ = std::make_unique<TVrkXXInifile>(TemplateDocumentName);
  for (const TCountResult& r : kMatchCountResults) AddFloatResult(r.Name, r.Caption, r.Digits, "");
  AddTextResult("AllCenters", "All centers");
  AddTextResult("AllNames", "All names");
  // Result slots count from 1, and the full number is defined whatever "MaxCount" says: 32 slots
  // of 9 results make 288. Changing the setting therefore does not change which result names
  // exist.
  for (int i = 1; i <= MaxResults; ++i) {
    AddPoint3DResult(IndexedName("MatchCenter", i), IndexedName("Match center", i), 2, "");
    AddPoint3DResult(IndexedName("Angle", i), IndexedName("Angle", i), 1, "");
    AddFloatResult(IndexedName("Score", i), IndexedName("Score", i), 0, "");
    AddFloatResult(IndexedName("TemplateNumber", i), IndexedName("Template number", i), 0, "");
    AddTextResult(IndexedName("Name", i), IndexedName("Template name", i));
    AddFloatResult(IndexedName("PolygonMatchOK", i), IndexedName("Polygon match OK", i), 0, "");
    AddFloatResult(IndexedName("PolygonMatchPercent", i), IndexedName("Polygon match percent", i), 1, "");
    AddFloatResult(IndexedName("Intensity", i), IndexedName("Intensity", i), 1, "");
    AddFloatResult(IndexedName("STD", i), IndexedName("Standard deviation", i), 1, "");
  }
  struct TItem {
    const char* Name;
    bool Visible;
    TItemColor Color;
  };
  const TItem items[] = {{"ROI", true, 0xFF0000},          {"BestMatchRect", false, 0x00FF00},
                         {"BestMatchCenter", true, 0x00FF00}, {"BestMatchAxes", true, 0x00FF00},
                         {"BestDescription", true, 0x00FF00}, {"MatchRects", false, 0x00FFFF},
                         {"MatchCenters", true, 0x00FFFF},    {"MatchAxes", true, 0x00FFFF},
                         {"Description", false, 0x00FFFF},    {"LowMatchRects", false, 0x808000},
                         {"LowMatchCenters", false, 0x808000}, {"LowMatchAxes", false, 0x808000},
                         {"LowMatchDescription", false, 0x808000}, {"Error", true, 0x0000FF},
                         {"PolygonOrig", true, 0xFF0000},     {"TraceLinesOrig", false, 0x008080},
                         {"MatchedPointsOrig", false, 0x808000}, {"Polygon", true, 0x00FF00},
                         {"TraceLines", false, 0x00FFFF},     {"MatchedPoints", false, 0xFFFF00}};
  for (const TItem& i : items) OverlayItems().AddItem(i.Name, i.Visible, i.Color);
  AddAction("Set template 1 from clipboard", "set;object=template;index=1;source=clipboard", 1, "Shift+Ctrl+Z");
  DefineAxesOverlayItems(false, false, false);
}

void TTemplateFinder3D::FreeGrids() { FreeFinderGrids(*this, rowGrid_, colGrid_); }

// The order matters: the grids need "Size.X" and "Size.Y", and LoadTemplates needs "VrkXML" and
// "AutoDecimate", so both come after ReadDynParams. The remembered template file is forgotten
// because the templates now come from this configuration.
void TTemplateFinder3D::ReadConfig(IXInifile& store, const std::string& section) {
  TCachedResampleTool::ReadConfig(store, section);
  LoadedTemplateFile.clear();
  ReadDynParams(store, section);
  MakeConfiguredFinderGrids(*this, *this, {F("Size.X"), F("Size.Y")}, rowGrid_, colGrid_);
  LoadTemplates(true);
}

void TTemplateFinder3D::WriteConfig(IXInifile& store, const std::string& section) {
  TCachedResampleTool::WriteConfig(store, section);
  // The templates are written as the text setting "VrkXML", so they must be stored into it before
  // the settings go out; otherwise the configuration would receive the text of the last store.
  StoreTemplates();
  WriteDynParams(store, section);
}

// Never below 1, so the result can serve as a divisor and as a block size. With "Decimate" on, a
// factor of 0 or −3 gives 1 here, while SettingsError still reports it.
int TTemplateFinder3D::DecimationFactor() const {
  if (!B("Decimate")) return 1;
  return std::max(1, I("DecimateFactor"));
}

namespace {

// The values min + k·step, k = 0 … floor((max − min) / step), of an active axis; none when
// that count is below 1; the one value 0 for an inactive axis.  `bad` for a zero step (or one
// that is no number) and for more than `limit` values.
std::vector<float> AxisValues(bool active, float min, float max, float step, int limit, bool& bad) {
  // One value rather than none: the number of steps is a product over the axes, and an empty list
  // would make it 0.
  if (!active) return {0.0f};
  // Counted in double from the two ends. From −20 to 20 by 20 gives floor(40 / 20) + 1 = 3 values:
  // −20, 0, 20. By 15 it gives floor(2.67) + 1 = 3 values: −20, −5, 10, so the maximum is reached
  // only when the step divides the range. A negative step works when max lies below min.
  const double n = std::floor((static_cast<double>(max) - min) / step) + 1;
  // Tested before n is cast to int, since casting a double that int cannot hold is undefined. A
  // step that is no number passes the first test but makes n no number, which the second one
  // catches. The limit also bounds the memory of the list.
  if (!(step != 0) || !std::isfinite(n) || n > limit) {
    bad = true;
    return {};
  }
  std::vector<float> v;
  // Computed from min at each k instead of adding up steps, so rounding errors do not grow along
  // the axis. A count of 0 or less skips the loop and leaves the list empty.
  for (int k = 0; k < static_cast<int>(n); ++k) v.push_back(static_cast<float>(min + static_cast<double>(k) * step));
  return v;
}

}  // namespace

TTF3DPoseSteps TTemplateFinder3D::PoseSteps() const {
  TTF3DPoseSteps p;
  bool bad = false;
  const std::vector<float> z = AxisValues(B("ZActive"), F("MinZ"), F("MaxZ"), F("StepZ"), MaxPoseSteps, bad);
  // Only the number of heights is used, and the index is kept in place of the height. MinZ 0, MaxZ
  // 100 and StepZ 50 give the indices 0, 1, 2, which stand for 0, 50 and 100.
  for (size_t k = 0; k < z.size(); ++k) p.Z.push_back(static_cast<float>(k));
  p.X = AxisValues(B("RotateXActive"), F("MinAngleX"), F("MaxAngleX"), F("StepAngleX"), MaxPoseSteps, bad);
  p.Y = AxisValues(B("RotateYActive"), F("MinAngleY"), F("MaxAngleY"), F("StepAngleY"), MaxPoseSteps, bad);
  p.Rz = AxisValues(B("RotateZActive"), F("MinAngleZ"), F("MaxAngleZ"), F("StepAngleZ"), MaxPoseSteps, bad);
  // Axes that pass singly can still be too many together: 100 values on three axes are 1,000,000
  // steps. The product is formed in double, and the limit keeps the int products of RotationCount
  // and Count from overflowing. A refused set comes back with empty lists, so its Count is 0.
  if (bad || static_cast<double>(p.Z.size()) * p.X.size() * p.Y.size() * p.Rz.size() > MaxPoseSteps) p = {};
  return p;
}

// Repeats the counting of AxisValues in order to name the setting at fault, which PoseSteps cannot
// do: it only returns an empty set. The two must be changed together.
std::string TTemplateFinder3D::SettingsError() const {
  struct TAxis {
    const char *Active, *Min, *Max, *Step;
  };
  const TAxis axes[] = {{"ZActive", "MinZ", "MaxZ", "StepZ"},
                        {"RotateXActive", "MinAngleX", "MaxAngleX", "StepAngleX"},
                        {"RotateYActive", "MinAngleY", "MaxAngleY", "StepAngleY"},
                        {"RotateZActive", "MinAngleZ", "MaxAngleZ", "StepAngleZ"}};
  double total = 1;
  for (const TAxis& a : axes) {
    // The step of an inactive axis is not used, so a 0 there is no error.
    if (!B(a.Active)) continue;
    const float step = F(a.Step);
    if (!(step != 0) || !std::isfinite(step)) return std::string("TemplateFinder3D: ") + a.Step + " must not be 0";
    // A range without values counts as 1; as 0 it would wipe out the product and hide that the
    // other axes exceed the limit. An infinite bound can make the total infinite, which the test
    // after the loop refuses.
    total *= std::max(1.0, std::floor((static_cast<double>(F(a.Max)) - F(a.Min)) / step) + 1);
  }
  if (!(total <= MaxPoseSteps))
    return "TemplateFinder3D: more than " + std::to_string(MaxPoseSteps) + " pose steps";
  if (B("Decimate") && I("DecimateFactor") < 1) return "TemplateFinder3D: DecimateFactor must be at least 1";
  if (B("MaxCountActive") && I("MaxCount") < 0) return "TemplateFinder3D: MaxCount must not be negative";
  const float keep = F("KeepPercent");
  // Written as a negation so that a value that is no number, for which every comparison is false,
  // is refused too.
  if (!(keep >= 0 && keep <= 100)) return "TemplateFinder3D: KeepPercent must lie in 0 ... 100";
  return {};
}

// Only the size of the translation counts, not its sign. A translation of 0 would put the camera
// into the template plane, where the pinhole model has no image, so it takes the default, as do a
// value that is not finite and a reference tool that is not 3D.
float TTemplateFinder3D::ReferenceDistance() {
  TCustomCheckerTool* ref = GetReferenceTool();
  if (ref && ref->Is3DTool()) {
    const float z = std::fabs(ref->ChildReference3D.m[11]);
    if (z > 0 && std::isfinite(z)) return z;
  }
  return 300;
}

void TTemplateFinder3D::ClearPrepared() {
  for (TTF3DTemplate& t : Templates) t.Steps.clear();
}

// The Stats of the templates go with the list, so a caller that wants to keep them must copy them
// first, as LoadTemplates does. The flag concerns only the two run counters of the tool.
void TTemplateFinder3D::ClearTemplates(bool resetStatistics) {
  ClearPrepared();
  Templates.clear();
  if (resetStatistics) InspectionCount = MatchedInspectionCount = 0;
}

// The reference points into a vector: it is valid only until the next template is added or the
// list is cleared.
TTF3DTemplate& TTemplateFinder3D::AddTemplate(const std::string& name) { return AppendTemplate(Templates, name, this); }

// Keys written here are read back by name in LoadTemplates, so a new value needs a line in both
// places.
void TTemplateFinder3D::StoreTemplates() {
  IVrk2& v = document_->Vrk();
  WriteTemplateSections(*document_, Templates, [&](const TTF3DTemplate& t, const std::string& s) {
    // a template is kept with its picture only as an image and a mask of one size
    const bool pair = t.Image && t.Mask && MatrRows(t.Mask.Get()) == MatrRows(t.Image.Get()) &&
                      MatrCols(t.Mask.Get()) == MatrCols(t.Image.Get());
    // Without a matching pair the picture is passed as null, yet the other values of the template
    // are still written.
    WriteTemplatePictures(*document_, s, pair ? t.Image.Get() : nullptr, t.Mask.Get());
    v.AddFloat(s, "CenterAcross", t.Center.x);
    v.AddFloat(s, "CenterDown", t.Center.y);
    v.AddFloat(s, "TemplateZ", t.TemplateZ);
    v.AddFloat(s, "AngleX", t.AngleX);
    v.AddFloat(s, "AngleY", t.AngleY);
    v.AddFloat(s, "AngleZ", t.AngleZ);
    v.AddBool(s, "PolygonFit", t.PolygonFit);
    // The polygon text is escaped here and must go through UnescapePolygonText when it is read.
    v.AddText(s, "PolygonList", EscapePolygonText(t.Polygons ? t.Polygons->SaveToText() : std::string()));
  });
  // Last, because the text is taken from the finished document; WriteConfig and SaveTemplateFile
  // pass on this setting and not the Templates.
  SetText("VrkXML", document_->GetXml());
}

// Rebuilds Templates from "VrkXML". An empty text leaves no templates and returns false without a
// report; a text that cannot be read also returns false, with a report. In both cases the old
// templates are already gone, so a caller that needs them must restore the text and load again.
bool TTemplateFinder3D::LoadTemplates(bool resetStatistics) {
  std::vector<TTF3TemplateStats> kept;
  for (const TTF3DTemplate& t : Templates) kept.push_back(t.Stats);
  ClearTemplates(false);
  const std::string xml = S("VrkXML");
  if (xml.empty()) return false;
  const std::string loadError = LoadDocumentXml(*document_, xml);
  if (!loadError.empty()) {
    ReportError("Error in configured XML string");
    return false;
  }
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  IVrk2& v = document_->Vrk();
  int smallest = 0;
  try {
    const auto add = [this]() -> TTF3DTemplate& { return AddTemplate(""); };
    ReadTemplateSections(v, kept, resetStatistics, add, [&](TTF3DTemplate& t, const TSectionValues& r, int H, int W) {
      const std::string& s = r.Section;
      const int pf = r.I("PixelFormat", 1), mpf = r.I("MaskPixelFormat", 1);
      if (H > 0 && W > 0) {
        t.Image.Reset(state, ReadTemplateBitmap(*document_, s, "Bitmap", pf, H, W, state));
        if (t.Image) {
          t.Mask.Reset(state, ReadTemplateMask(*document_, s, mpf, H, W, state));  // a longer one gives its first pixels
          // Zero means no picture so far. Pictures of 60 × 40 and then 50 × 80 give 40 and then
          // min(40, 50) = 40.
          smallest = smallest == 0 ? std::min(H, W) : std::min(smallest, std::min(H, W));
        }
        // a pixel format of none of the three codes leaves the template without either bitmap
        const auto known = [](int f) { return f == 3 || f == 6 || f == 7; };
        if (!known(pf) || !known(mpf)) t.Image.Reset(), t.Mask.Reset();
      }
      // An error left in the array state by the pictures of this section is dropped, so that later
      // calls do not meet it; the template stays in the list with its other values.
      kravik::_clearErr(state);
      t.Center = {r.F("CenterAcross", 0), r.F("CenterDown", 0)};
      t.TemplateZ = r.F("TemplateZ", 0);
      t.AngleX = r.F("AngleX", 0), t.AngleY = r.F("AngleY", 0), t.AngleZ = r.F("AngleZ", 0);
      t.PolygonFit = r.B("PolygonFit", false);
      const std::string polygons = r.Text("PolygonList", "");
      if (!polygons.empty()) t.Polygons->LoadFromText(UnescapePolygonText(polygons));
    });
  } catch (const std::exception&) {
    // A throw can come after some sections were added, so the partial list is dropped: the caller
    // gets the whole set or none.
    ClearTemplates(false);
    ReportError("Error in configured XML string");
    return false;
  }
  // The factor follows the smallest side of the pictures: 40 gives 4, 25 gives 2.5 and so 2, and 4
  // gives 0.4, so 0, which the next line raises to 1. Without a picture the configured factor
  // stays, if it is at least 1.
  if (B("AutoDecimate")) {
    if (smallest > 0) SetParam("DecimateFactor", std::nearbyint(smallest / 10.0));  // halves to the even neighbour
    if (I("DecimateFactor") < 1) SetParam("DecimateFactor", 1);
  }
  // Must come last, when the pictures, angles and decimation factor are final.
  PrepareTemplates();
  return true;
}

std::string TTemplateFinder3D::TemplateFilePath() const {
  std::string path;
  return ResolveInsideFolder(Checker().BasePath, S("TemplateFile"), path) ? path : std::string();
}

bool TTemplateFinder3D::LoadTemplateFile() {
  std::string path, why;
  if (!ResolveInsideFolder(Checker().BasePath, S("TemplateFile"), path, &why)) {
    ReportError("Error reading XML file: " + S("TemplateFile") + " (" + why + ")");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ReportError("Error reading XML file: " + path);
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    ReportError("Error reading XML file: " + path);
    return false;
  }
  // LoadTemplates reads only the setting, so the file's text has to replace it before it can be
  // tried. If that fails, the old text is put back and loaded again, because the attempt has
  // already emptied Templates. An empty file fails in this way too.
  const std::string previous = S("VrkXML");
  SetText("VrkXML", text);
  if (!LoadTemplates(true)) {
    ReportError("Error in configured XML string");
    SetText("VrkXML", previous);
    LoadTemplates(true);
    return false;
  }
  return true;
}

// Writes the text setting as it stands, so StoreTemplates must run first if Templates has changed.
// A failed write is told only by the result.
bool TTemplateFinder3D::SaveTemplateFile() {
  std::string path, why;
  if (!ResolveInsideFolder(Checker().BasePath, S("TemplateFile"), path, &why)) {
    ReportError("Error writing XML file: " + S("TemplateFile") + " (" + why + ")");
    return false;
  }
  return WriteFileAtomic(path, S("VrkXML"));
}

// Reloading also brings the automatic decimation factor and the prepared steps up to date.
// References and pointers into Templates are invalid afterwards.
void TTemplateFinder3D::TemplatesChanged(bool resetStatistics) {
  StoreTemplates();
  LoadTemplates(resetStatistics);
  if (ConfigFrameOpen && OnTemplatesChanged) OnTemplatesChanged();
}

void TTemplateFinder3D::DrawRoi() { DrawFinderRoi(*this, {F("Center.X"), F("Center.Y")}, {F("Size.X"), F("Size.Y")}); }

bool TTemplateFinder3D::TeachTemplate(TZylCmd& cmd) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  XYf q0, q1;
  TArrOwner image(state, CutTaughtPart(*this, state, cmd.GetValue("VALUE"), resampled_.Get(), PictureOrigin, PictureEnd,
                                       q0, q1));
  if (!image) return false;
  const int r = MatrRows(image.Get()), c = MatrCols(image.Get());
  // Image and mask are both made before the list is touched, so a failure up to here leaves the
  // templates as they were.
  TArrOwner mask(state, NewFullMask(state, r, c));
  if (!mask) return false;
  TTF3DTemplate* t = nullptr;
  if (cmd.HasKey("NAME")) {
    const std::string name = cmd.GetValue("NAME");
    t = FindTemplateNamed(Templates, name);
    if (!t) t = &AddTemplate(name);
  } else {
    // INDEX counts from 1; a missing or unusable one means 1, 2.7 means 2, and 0 or less means 1.
    // Past the end one template is appended, whatever the number: with 3 templates, 9 makes the
    // fourth. The comparison is in double, so the index is cast only once it is known to fit.
    const double index = NumberOrDefault(cmd.GetValue("INDEX"), 1);
    const double i = std::isfinite(index) ? std::max(1.0, std::trunc(index)) : 1.0;
    t = i <= static_cast<double>(Templates.size()) ? &Templates[static_cast<size_t>(i) - 1] : &AddTemplate("");
  }
  t->Image = std::move(image);
  t->Mask = std::move(mask);
  t->Date = TodayDate();
  t->ClipActive = t->ClipZoom = false;
  t->Clip = TaughtClip(r, c);
  // The middle as whole pixels, x being the row. Halves go to the even neighbour: 41 rows give
  // 20.5 and so 20, 43 rows give 21.5 and so 22.
  t->Center = {std::nearbyint(r / 2.0f), std::nearbyint(c / 2.0f)};
  // A polygon drawn on the former picture does not fit the new one, so a template that is taught
  // again loses it.
  t->PolygonFit = false;
  t->Polygons->Clear();
  // The list is rebuilt here, so t must not be used from this line on.
  TemplatesChanged(false);
  DrawTaughtRectangle(*this, state, q0, q1);
  return true;
}

// The handlers are asked in turn, and a helper's answer ends the search when it holds a value,
// even if that value is false: the command was then recognised but failed. What none of them takes
// goes to the base class.
bool TTemplateFinder3D::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  if (const auto done = AnswerFinderRoiCmd(*this, *this, cmd, ConfigFrameOpen, OnPasteRoi, "Size.X", "Size.Y", [this] { DrawRoi(); },
                                           answer))
    return *done;
  if (cmd.IsCommand("SET") && cmd.ValueEquals("OBJECT", "TEMPLATE")) {
    if (cmd.HasKey("VALUE") && (cmd.HasKey("NAME") || cmd.HasKey("INDEX"))) return TeachTemplate(cmd);
    if (cmd.HasKey("NAME") && cmd.HasKey("ACTIVE")) {
      // A value that cannot be read as a number counts as 0, thus as off. UNIQUE is off when it is
      // missing.
      auto number = [&](const char* key) { return NumberOrDefault(cmd.GetValue(key), 0) != 0; };
      const bool a = number("ACTIVE"), u = cmd.HasKey("UNIQUE") && number("UNIQUE");
      SetTemplateActive(Templates, cmd.GetValue("NAME"), a, u);
      // Stored without a reload: switching a template changes neither its picture nor its prepared
      // steps, and its statistics stay.
      StoreTemplates();
      if (ConfigFrameOpen && OnTemplatesChanged) OnTemplatesChanged();
      return true;
    }
    return TCachedResampleTool::ExecuteCmd(cmd, answer);
  }
  const auto changed = [this](bool resetStatistics) { TemplatesChanged(resetStatistics); };
  if (const auto done = AnswerTemplateSetCmd(*this, cmd, "Size.X", "Size.Y", changed, answer)) return *done;
  if (IsTemplateFileCmd(cmd)) {
    // a file named by a command stays inside the configuration's folder
    if (!TemplateFileCmdInside(*this, cmd)) return false;
    // Set before the branch because LoadTemplateFile and SaveTemplateFile take the name from this
    // setting, not from the command.
    SetText("TemplateFile", cmd.GetValue("NAME"));
    if (cmd.IsCommand("LOAD")) {
      LoadedTemplateFile.clear();
      if (!LoadTemplateFile()) return false;
      if (ConfigFrameOpen && OnTemplatesChanged) OnTemplatesChanged();
      return true;
    }
    LoadedTemplateFile = S("TemplateFile");
    // Brings the text up to date with Templates, as the text is what gets written to the file.
    StoreTemplates();
    return SaveTemplateFile();
  }
  return TCachedResampleTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
