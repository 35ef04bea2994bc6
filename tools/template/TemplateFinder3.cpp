/*
 * Holds the configuration side of a template finder tool: its parameters and results, the template
 * set, the preparation of the templates and the commands that change them. The set exists twice,
 * as Templates in memory and as XML text in the VrkXML parameter; WriteTemplates goes from the
 * first to the second, ReadTemplates goes back and ends by preparing the templates for the search.
 * Changes to the pictures or geometry therefore pass through TemplatesChanged, which does both.
 * Loading a file replaces the text and rereads it, and falls back to the previous text when that
 * fails.
 */
#include "tools/template/TemplateFinder3.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/AsciiCase.h"
#include "foundation/NamedValues.h"
#include "foundation/OutsideInput.h"
#include "foundation/Paths.h"
#include "foundation/RegionShapes.h"
#include "foundation/TextForms.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/FinderResampling.h"
#include "tools/template/TemplateSet.h"
#include "tools/template/TemplateTeaching.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

std::string FullNameOf(const TVectorItem* item) { return item ? item->GetFullName() : std::string(); }

// The code below reaches these parameters by name through F, B, I, S, Param and SetText, so a
// renamed key must be changed there as well. VrkXML is an ordinary text parameter of this table,
// which is how the template document gets stored with the configuration.
const TKeyDef kKeysAfterCenter[] = {
    {"DY", 'f', 100, true}, {"DX", 'f', 100, true}, {"WholePicture", 'b', 0, false}, {"UsePitch", 'b', 0, false},
    {"ResamplePercent", 'f', 100, true}, {"ResamplePitch", 'f', 1, true}, {"Decimate", 'b', 1, false},
    {"AutoDecimate", 'b', 1, false}, {"DecimateFactor", 'i', 4, true}, {"RematchPercent", 'i', 100, true},
    {"Threshold", 'f', 100, true}, {"RawPercent", 'f', 80, true}, {"RawThreshold", 'f', 60, true},
    {"RawType", 'i', 0, true}, {"MinStdRatioActive", 'b', 1, false}, {"MinStdRatio", 'f', 0.25, true},
    {"MaxCountActive", 'b', 0, false}, {"MaxCount", 'i', 32, true}, {"KeepStrongest", 'b', 1, false},
    {"MinDistActive", 'b', 0, false}, {"MinDist", 'f', 10, true}, {"MinDistPix", 'b', 0, false},
    {"MinIntensActive", 'b', 0, false}, {"MaxIntensActive", 'b', 0, false}, {"MinIntens", 'f', 50, true},
    {"MaxIntens", 'f', 150, true}, {"MinSTDActive", 'b', 0, false}, {"MaxSTDActive", 'b', 0, false},
    {"MinSTD", 'f', 10, true}, {"MaxSTD", 'f', 20, true}, {"MinCenterXActive", 'b', 0, false},
    {"MinCenterX", 'f', 100, true}, {"MaxCenterXActive", 'b', 0, false}, {"MaxCenterX", 'f', 200, true},
    {"MinCenterYActive", 'b', 0, false}, {"MinCenterY", 'f', 100, true}, {"MaxCenterYActive", 'b', 0, false},
    {"MaxCenterY", 'f', 200, true}, {"VrkXML", 's', 0, false, ""}, {"Proportional", 'b', 1, false},
    {"EnableRotate", 'b', 0, false}, {"MinAngle", 'f', 0, true}, {"MaxAngle", 'f', 359, true},
    {"AngleStep", 'f', 10, true}, {"EnableSize", 'b', 0, false}, {"MinSize", 'f', 90, true},
    {"MaxSize", 'f', 110, true}, {"SizeStep", 'f', 10, true}, {"IncludeOrderStr", 'b', 0, false},
    {"IncludeIndexStr", 'b', 0, false}, {"IncludeNameStr", 'b', 0, false}, {"IncludeScoreStr", 'b', 1, false},
    {"IncludeSubScoreStr", 'b', 0, false}, {"IncludePositionStr", 'b', 0, false},
    {"IncludeAngleStr", 'b', 0, false}, {"IncludeSizeStr", 'b', 0, false}, {"IncludeScaleStr", 'b', 0, false},
    {"IncludePercentStr", 'b', 0, false}, {"PolygonWeight", 'f', 75, true}, {"SortOrder", 'i', 0, false},
    {"AscendingScore", 'b', 0, false}, {"AscendingX", 'b', 1, false}, {"AscendingY", 'b', 1, false},
    {"DistThreshold", 'f', 10, true}, {"DistThresholdY", 'f', 10, true}, {"SquarePaste", 'b', 0, false},
    {"TrueMask", 'b', 1, false}, {"CentersResult", 'b', 1, false}, {"NamesResult", 'b', 0, false},
    {"NamesSeparator", 's', 0, false, ""}, {"AngleCHSActive", 'b', 0, false}, {"AngleAddActive", 'b', 0, false},
    {"AngleAdd", 'f', 180, true}, {"AngleStartActive", 'b', 0, false}, {"AngleStart", 'f', -180, true},
    {"SampleMode", 'i', 0, true}, {"Selection", 's', 0, false, "1"}, {"PolygonNumber", 'i', 1, false},
    {"UseTemplateFile", 'b', 0, false}, {"TemplateFile", 's', 0, true, ""}, {"ClosedPolygons", 'b', 0, false},
    {"UseTraceLineCount", 'b', 0, false}, {"TraceLines", 'i', 21, true}, {"StepLength", 'f', 2, true},
    {"TraceStart", 'f', -10, true}, {"TraceStop", 'f', 10, true}, {"TraceStep", 'f', 1, true},
    {"TraceWidth", 'i', 0, true}, {"SmoothBase", 'i', 3, true}, {"SmoothCount", 'i', 1, true},
    {"Differentiation", 'i', 1, true}, {"PThreshold", 'f', 50, true}, {"PThresholdActive", 'b', 0, false},
    {"EdgeThreshold", 'f', 10, true}, {"MaxThreshold", 'f', 150, true}, {"MaxThresholdActive", 'b', 0, false},
    {"Polarity", 'i', 0, false}, {"EdgeMode", 'i', 0, false}, {"EdgeSelect", 'i', 1, false},
    {"PPMinMatchActive", 'b', 0, false}, {"PPMinMatch", 'f', 50, true}, {"EdgeMatchType", 'i', 0, false},
    {"EdgeMatchCount", 'i', 2, true}, {"KeepPercentDynamic", 'b', 0, false}, {"KeepPercent", 'f', 80, true},
    {"StopPercentActive", 'b', 0, false}, {"StopPercent", 'f', 50, true}, {"MaxDDAngleActive", 'b', 0, false},
    {"MaxDDAngle", 'f', 5, false}, {"MaxDDXActive", 'b', 0, false}, {"MaxDDX", 'f', 3, false},
    {"MaxDDYActive", 'b', 0, false}, {"MaxDDY", 'f', 3, false}, {"FinalFitActive", 'b', 1, false},
    {"FinalFitDist", 'f', 1, true}, {"MinPercentActive", 'b', 0, false}, {"MinPercent", 'f', 95, true},
    {"MaxRMSActive", 'b', 0, false}, {"MaxRMS", 'f', 0.5, true}, {"MaxDAngleActive", 'b', 0, false},
    {"MaxDAngle", 'f', 5, true}, {"MaxDDistActive", 'b', 0, false}, {"MaxDDist", 'f', 5, true},
    {"MaxDXActive", 'b', 0, false}, {"MaxDX", 'f', 3, true}, {"MaxDYActive", 'b', 0, false},
    {"MaxDY", 'f', 3, true}, {"MustMatch", 'b', 1, false}, {"IncludeXlat", 'b', 1, false},
    {"IncludeRot", 'b', 1, false}, {"IncludeScale", 'b', 0, false}, {"IncludeAll", 'b', 0, false},
    {"FailIfNone", 'b', 1, false}, {"ActiveAdditional", 'b', 0, false}, {"ActiveLimitAdditional", 'b', 0, false},
    {"LimitAdditional", 'i', 64, true}, {"AutoFit", 'b', 0, false}, {"WStepLength", 'f', 5, false},
    {"WTraceStart", 'f', -5, false}, {"WTraceStop", 'f', 5, false}, {"StopIfWorseActive", 'b', 0, false},
    {"StopIfRMSWorseActive", 'b', 0, false}, {"StopOnFitActive", 'b', 0, false}, {"StopOnFit", 'f', 80, true},
    {"TraceOrigPixels", 'b', 1, false},
};

}  // namespace

// The polygon list exists from the start, so reading and teaching use it without a null test.
TTF3Template::TTF3Template() : Polygons(std::make_unique<TXPolygonList>()) {}

TTemplateFinder3::TTemplateFinder3(TChecker& checker, const std::string& name) : TCachedResampleTool(checker, name) {}

TTemplateFinder3::~TTemplateFinder3() {
  ClearTemplates(true);
  FreeGrids();
}

void TTemplateFinder3::AddParams() {
  params_.clear();
  params_["NThreads"] = AddDynInt(0, "NThreads", false);
  // The centre is one linked pair with four stored keys and does not fit the key table, so its two
  // halves are entered by hand; F("Center.X") finds them like any other parameter.
  TDynXYf* c = AddDynXYfLinked({100, 100}, "Center.X", "Center.Y", "Center.XVI", "Center.YVI");
  params_["Center.X"] = c->X;
  params_["Center.Y"] = c->Y;
  AddKeys(*this, kKeysAfterCenter, std::size(kKeysAfterCenter));
}

void TTemplateFinder3::DefineItems() {
  TCachedResampleTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  Version = 3;
  // The value for a newly made tool; ReadConfig replaces it and takes 0 when the configuration has
  // no Version.
  AddParams();
  document_ = std::make_unique<TVrkXXInifile>(TemplateDocumentName);
  ResampleRatio = 1.0f;
  IncludeTemplateAngle = true;
  for (const TCountResult& r : kMatchCountResults) AddFloatResult(r.Name, r.Caption, r.Digits, "");
  AddXYCenterArrayResult("AllCenters", "All centers", 2, "");
  AddTextResult("AllNames", "All names");
  // Result names carry a number from 1 to MaxResults, so each match slot has its own full group of
  // results.
  for (int i = 1; i <= MaxResults; ++i) {
    AddPointResult(IndexedName("MatchCenter", i), IndexedName("Match center", i), 2, "");
    AddFloatResult(IndexedName("Score", i), IndexedName("Score", i), 0, "");
    AddFloatResult(IndexedName("SubScore", i), IndexedName("Subimage score", i), 0, "");
    AddFloatResult(IndexedName("TemplateNumber", i), IndexedName("Template number", i), 0, "");
    AddTextResult(IndexedName("Name", i), IndexedName("Template name", i));
    AddFloatResult(IndexedName("Angle", i), IndexedName("Angle", i), 1, "");
    AddPointResult(IndexedName("Size", i), IndexedName("Size", i), 1, "");
    AddFloatResult(IndexedName("PolygonMatchOK", i), IndexedName("Polygon match OK", i), 0, "");
    AddFloatResult(IndexedName("PolygonMatchPercent", i), IndexedName("Polygon match percent", i), 1, "");
    AddFloatResult(IndexedName("PolygonMatchRMS", i), IndexedName("Polygon match RMS", i), 3, "");
    AddFloatResult(IndexedName("PolygonMatchIter", i), IndexedName("Polygon match iterations", i), 0, "");
    AddFloatResult(IndexedName("Intensity", i), IndexedName("Intensity", i), 1, "");
    AddFloatResult(IndexedName("STD", i), IndexedName("Standard deviation", i), 1, "");
  }
  struct TItem {
    const char* Name;
    bool Visible;
    TItemColor Color;
  };
  const TItem items[] = {{"ROI", true, 0xFF0000},
                         {"BestMatchRect", true, 0x00FF00},
                         {"BestMatchCenter", true, 0x00FF00},
                         {"BestMatchAxes", false, 0x00FF00},
                         {"BestDescription", true, 0x00FF00},
                         {"MatchRects", true, 0x00FFFF},
                         {"MatchCenters", true, 0x00FFFF},
                         {"MatchAxes", false, 0x00FFFF},
                         {"Description", false, 0x00FFFF},
                         {"LowMatchRects", false, 0x808000},
                         {"LowMatchCenters", false, 0x808000},
                         {"LowMatchAxes", false, 0x808000},
                         {"LowMatchDescription", false, 0x808000},
                         {"Error", true, 0x0000FF},
                         {"PolygonOrig", true, 0xFF0000},
                         {"TraceLinesOrig", false, 0x008080},
                         {"MatchedPointsOrig", false, 0x808000},
                         {"Polygon", true, 0x00FF00},
                         {"TraceLines", false, 0x00FFFF},
                         {"MatchedPoints", false, 0xFFFF00}};
  for (const TItem& i : items) OverlayItems().AddItem(i.Name, i.Visible, i.Color);
  AddAction("Set template 1 from clipboard", "set;object=template;index=1;source=clipboard", 1, "Shift+Ctrl+Z");
  DefineAxesOverlayItems(false, false, false);
}

// An item that does not come before this tool is refused as if it were not found; the template
// then falls back to its constant sub-image threshold.
TVectorItem* TTemplateFinder3::FindLink(const std::string& name) {
  if (name.empty()) return nullptr;
  TVectorItem* item = Checker().FindResultItem(name);
  return item && IsResultBefore(item) ? item : nullptr;
}

void TTemplateFinder3::FreeGrids() { FreeFinderGrids(*this, rowGrid_, colGrid_); }

void TTemplateFinder3::ReadConfig(IXInifile& store, const std::string& section) {
  TCachedResampleTool::ReadConfig(store, section);
  // Forgets which template file was loaded, since the set is about to be replaced by the one in
  // the configuration.
  LoadedTemplateFile.clear();
  Version = store.ReadInteger(section, "Version", 0);
  // A configuration without this entry gets false, although DefineItems starts a new tool with
  // true.
  IncludeTemplateAngle = store.ReadBool(section, "IncludeTemplateAngle", false);
  auto* dist = static_cast<TDynFloat*>(Param("DistThreshold"));
  auto* distY = static_cast<TDynFloat*>(Param("DistThresholdY"));
  dist->Constant = static_cast<float>(store.ReadFloat(section, "DistThreshold", dist->Constant));
  // Takes the value just read for DistThreshold as its default, so a configuration with only that
  // key uses one distance for both directions. The order of the two lines matters.
  distY->Constant = static_cast<float>(store.ReadFloat(section, "DistThresholdY", dist->Constant));
  // A missing key gives false here, while the table entry starts a new tool with 1. This has to be
  // set before ReadDynParams runs.
  static_cast<TDynBool*>(Param("TraceOrigPixels"))->Constant = store.ReadBool(section, "TraceOrigPixels", false);
  ReadDynParams(store, section);
  // the grids for the image size recorded with the configuration
  MakeConfiguredFinderGrids(*this, *this, {F("DY"), F("DX")}, rowGrid_, colGrid_);
  // Comes last because it parses VrkXML and prepares the templates with the size, angle and
  // decimation parameters read above.
  ReadTemplates(true);
}

void TTemplateFinder3::WriteConfig(IXInifile& store, const std::string& section) {
  TCachedResampleTool::WriteConfig(store, section);
  // Must run before WriteDynParams: it refreshes the VrkXML parameter, which would otherwise be
  // stored with the text from before the latest changes.
  WriteTemplates();
  WriteDynParams(store, section);
  store.WriteInteger(section, "Version", Version);
  store.WriteBool(section, "IncludeTemplateAngle", IncludeTemplateAngle);
}

// A threshold link to another tool's result is a dependency just like those the base class knows.
bool TTemplateFinder3::DependsOn(const TCustomCheckerTool* tool) const {
  if (TCachedResampleTool::DependsOn(tool)) return true;
  if (!tool) return false;
  for (const TTF3Template& t : Templates)
    if (t.SubThresholdLink && ToolOfItem(t.SubThresholdLink) == tool) return true;
  return false;
}

// Drops links to the given items so that no template keeps a pointer to them; SubThresholdValue
// then answers the template's own constant. Items are compared by address and not read.
void TTemplateFinder3::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TCachedResampleTool::ForgetItems(items);
  for (const TVectorItem* i : items)
    for (TTF3Template& t : Templates)
      if (t.SubThresholdLink == i) t.SubThresholdLink = nullptr;
}

// A factor of 1 stands for no decimation, and values below 1 are raised to it, so callers can
// divide by the result.
int TTemplateFinder3::EffectiveDecimateFactor() const {
  if (!B("Decimate")) return 1;
  const int32_t f = I("DecimateFactor");
  return f >= 1 ? f : 1;
}

// Sizes are percentages; with EnableSize off the list is the single value 100.
std::vector<float> TTemplateFinder3::SizeSteps(bool* bad) const {
  return StepValues(B("EnableSize"), F("MinSize"), F("MaxSize"), F("SizeStep"), 100, bad);
}

// Angles are in degrees; with EnableRotate off the list is the single value 0.
std::vector<float> TTemplateFinder3::AngleSteps(bool* bad) const {
  return StepValues(B("EnableRotate"), F("MinAngle"), F("MaxAngle"), F("AngleStep"), 0, bad);
}

// The linked result is read at the moment of the call and takes precedence over the constant. An
// index outside the set gives 0.
float TTemplateFinder3::SubThresholdValue(int t) const {
  if (t < 0 || t >= static_cast<int>(Templates.size())) return 0;
  const TTF3Template& tt = Templates[static_cast<size_t>(t)];
  return tt.SubThresholdLink ? static_cast<float>(tt.SubThresholdLink->Value()) : tt.SubThreshold;
}

// Frees only the derived variants; the pictures stay, so PrepareTemplates can build them again.
void TTemplateFinder3::ClearPreparedTemplates() {
  for (TTF3Template& t : Templates) t.Levels.clear();
}

// Rebuilds the variants of the whole set from the current parameters. Since nothing is updated
// step by step, it has to run again after a change to the sizes, angles, decimation, clip or sub
// box.
void TTemplateFinder3::PrepareTemplates() {
  ClearPreparedTemplates();
  // Falls back to the global state when the tool has none of its own.
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  bool badSize = false, badAngle = false;
  const std::vector<float> sizes = SizeSteps(&badSize), angles = AngleSteps(&badAngle);
  // Preparation goes on after the report, because StepValues still answers one usable value; the
  // templates are then prepared at the minimum alone.
  if (badSize) ReportError("Size step must not be zero");
  if (badAngle) ReportError("Angle step must not be zero");
  const int f = EffectiveDecimateFactor();
  for (TTF3Template& t : Templates) {
    // Without both pictures Levels stays empty, and the template remains in the set without being
    // searched.
    if (!t.Image || !t.Mask) continue;
    const void* image = t.Image.Get();
    // The two pointers show either the full pictures or the clipped copies. The copies die with
    // this pass of the loop, which is fine because the prepared variants are matrices of their
    // own.
    const void* mask = t.Mask.Get();
    TArrOwner clipImage, clipMask;
    Box2i sub = t.Sub;
    if (t.ClipActive) {
      const Box2i& c = t.Clip;
      const bool fits = c.min.x >= 0 && c.min.y >= 0 && c.max.x <= MatrRows(image) && c.max.y <= MatrCols(image) &&
                        c.max.x <= MatrRows(mask) && c.max.y <= MatrCols(mask) && c.max.x > c.min.x &&
                        c.max.y > c.min.y;
      // a clip box that does not fit leaves the whole template in use
      if (fits) {
        clipImage.Reset(state, CopyU8Part(state, image, c.min.x, c.min.y, c.max.x, c.max.y));
        clipMask.Reset(state, CopyU8Part(state, mask, c.min.x, c.min.y, c.max.x, c.max.y));
        // Switches over only when both copies exist, so image and mask cannot end up with
        // different sizes.
        if (clipImage && clipMask) {
          image = clipImage.Get(), mask = clipMask.Get();
          // The sub box is stored relative to the full picture and has to move with the clip: a
          // corner at (30, 40) with the clip starting at (10, 10) becomes (20, 30). Parts outside
          // the clip are dropped later by RotatedSubPoints.
          sub = {{sub.min.x - c.min.x, sub.min.y - c.min.y}, {sub.max.x - c.min.x, sub.max.y - c.min.y}};
        }
      }
    }
    t.Levels = PrepareTF2Template(state, image, mask, sizes, angles, f, t.SubActive, sub, kTF3DecimateSamples);
  }
  // A failed copy or variant has already been handled as a null matrix, so the error it may have
  // left in the state is cleared.
  kravik::_clearErr(state);
}

// The flag separates giving up the set for good from rebuilding it: ReadTemplates passes false and
// keeps the inspection counters.
void TTemplateFinder3::ClearTemplates(bool resetCounters) {
  ClearPreparedTemplates();
  Templates.clear();
  if (resetCounters) InspectionCount = MatchedInspectionCount = 0;
}

TTF3Template& TTemplateFinder3::AddTemplate(const std::string& name) { return AppendTemplate(Templates, name, this); }

// Writes the set into document_ and then copies the document's XML into VrkXML. The keys must
// match those read in ReadTemplates, or the values fall back to their defaults on the next read.
void TTemplateFinder3::WriteTemplates() {
  IVrk2& v = document_->Vrk();
  WriteTemplateSections(*document_, Templates, [&](const TTF3Template& t, const std::string& s) {
    v.AddBool(s, "SubActive", t.SubActive);
    v.AddInteger(s, "SubTop", t.Sub.min.x);
    v.AddInteger(s, "SubLeft", t.Sub.min.y);
    v.AddInteger(s, "SubBottom", t.Sub.max.x);
    v.AddInteger(s, "SubRight", t.Sub.max.y);
    // The link is stored as the item's full name, which FindLink looks up again on reading; no
    // link is stored as empty text.
    v.AddText(s, "SubThresholdVI", FullNameOf(t.SubThresholdLink));
    v.AddFloat(s, "SubThreshold", t.SubThreshold);
    v.AddBool(s, "InvSubThreshold", t.InvSubThreshold);
    // a template without a usable mask (a damaged one read from a document) is kept as it
    // is: its image stays, it gets no mask and stays unsearched
    WriteTemplatePictures(*document_, s, t.Image.Get(), t.Mask.Get());
    v.AddFloat(s, "CenterAcross", t.Center.x);
    v.AddFloat(s, "CenterDown", t.Center.y);
    v.AddInteger(s, "FromPolygon", t.FromPolygon);
    v.AddFloat(s, "Angle", t.Angle);
    v.AddBool(s, "PolygonFit", t.PolygonFit);
    v.AddText(s, "PolygonList", t.Polygons ? t.Polygons->SaveToText() : std::string());
  });
  SetText("VrkXML", document_->GetXml());
}

// Replaces the set with the contents of VrkXML. Empty or unreadable text leaves the set empty and
// answers false, so a caller who wants the old set back must restore the text and read again, as
// LoadTemplateFile does.
bool TTemplateFinder3::ReadTemplates(bool resetStatistics) {
  std::vector<TTF3TemplateStats> kept;
  // The statistics are not part of the written sections, so they are saved before clearing and
  // handed to ReadTemplateSections together with the reset flag.
  for (const TTF3Template& t : Templates) kept.push_back(t.Stats);
  ClearTemplates(false);
  const std::string xml = S("VrkXML");
  // Empty text is reported as failure by the answer alone, without an error message.
  if (xml.empty()) return false;
  const std::string loadError = LoadDocumentXml(*document_, xml);
  // XML that parses but carries another document name is refused as well.
  if (!loadError.empty() || !SameText(document_->GetName(), TemplateDocumentName)) {
    ReportError("Error in configured XML string");
    return false;
  }
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  IVrk2& v = document_->Vrk();
  try {
    const auto add = [this]() -> TTF3Template& { return AddTemplate(""); };
    ReadTemplateSections(v, kept, resetStatistics, add, [&](TTF3Template& t, const TSectionValues& r, int H, int W) {
      const std::string& s = r.Section;
      t.SubActive = r.B("SubActive", false);
      // Without stored values the sub box is about the middle third: for H = 90 it runs from row
      // 30 up to, but not including, 61.
      t.Sub = {{r.I("SubTop", H / 3), r.I("SubLeft", W / 3)},
              {r.I("SubBottom", 2 * H / 3 + 1), r.I("SubRight", 2 * W / 3 + 1)}};
      t.SubThresholdLink = FindLink(r.Text("SubThresholdVI", ""));
      t.SubThreshold = r.F("SubThreshold", 100);
      t.InvSubThreshold = r.B("InvSubThreshold", false);
      t.PolygonFit = r.B("PolygonFit", false);
      const std::string polygons = r.Text("PolygonList", "");
      if (!polygons.empty()) t.Polygons->LoadFromText(UnescapePolygonText(polygons));
      t.Center = {r.F("CenterAcross", 0), r.F("CenterDown", 0)};
      t.FromPolygon = r.I("FromPolygon", 0);
      t.Angle = r.F("Angle", 0);
      const int pf = r.I("PixelFormat", 1), mpf = r.I("MaskPixelFormat", 1);
      // With no valid size the pictures stay null, and PrepareTemplates passes the template over.
      if (H != 0 && W != 0 && H > 0 && W > 0) {
        t.Image.Reset(state, ReadTemplateBitmap(*document_, s, "Bitmap", pf, H, W, state));
        t.Mask.Reset(state, ReadTemplateBitmap(*document_, s, "MaskBitmap", mpf, H, W, state));
      }
      kravik::_clearErr(state);
    });
  } catch (const std::exception&) {
    // An exception in the middle of the sections throws away what was read so far, so a half-read
    // set is never used.
    ClearTemplates(false);
    ReportError("Error in configured XML string");
    return false;
  }
  // Clearing the set has removed the prepared variants too, so they are built again for the new
  // templates.
  PrepareTemplates();
  return true;
}

std::string TTemplateFinder3::TemplateFilePath() const {
  std::string path;
  // When the name does not resolve inside the base folder, the text is answered as it was entered;
  // this function reports no error.
  return ResolveInsideFolder(Checker().BasePath, S("TemplateFile"), path) ? path : S("TemplateFile");
}

bool TTemplateFinder3::LoadTemplateFile() {
  // the stored name, like one given by command, stays inside the configuration's folder
  std::string path, why;
  if (!ResolveInsideFolder(Checker().BasePath, S("TemplateFile"), path, &why)) {
    ReportError("Error reading XML file: " + S("TemplateFile") + " (" + why + ")");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that cannot be opened leaves the stream in a failed state, and the set is still
  // untouched at this point.
  if (!in && !in.eof()) {
    ReportError("Error reading XML file: " + path);
    return false;
  }
  if (!in.good() && !in.eof()) {
    ReportError("Error reading XML file: " + path);
    return false;
  }
  // Kept because reading clears the set before it parses; the old text is what brings the previous
  // templates back.
  const std::string previous = S("VrkXML");
  SetText("VrkXML", text);
  // The test for empty text comes first so that ReadTemplates is not called for it. As that
  // function would stay silent, the error is reported below instead.
  bool ok = !text.empty() && ReadTemplates(true);
  if (!ok) {
    if (text.empty()) ReportError("Error in configured XML string");
    // the set in use stays the one before
    SetText("VrkXML", previous);
    // Rereading the old text restores the templates but resets their statistics.
    ReadTemplates(true);
    return false;
  }
  return true;
}

// Writes VrkXML as it stands, so WriteTemplates has to run first if the set in memory has changed.
bool TTemplateFinder3::SaveTemplateFile() {
  std::string path, why;
  if (!ResolveInsideFolder(Checker().BasePath, S("TemplateFile"), path, &why)) {
    ReportError("Error writing XML file: " + S("TemplateFile") + " (" + why + ")");
    return false;
  }
  // a failed write keeps the file as it was
  return WriteFileAtomic(path, S("VrkXML"));
}

// Writing and rereading brings memory, text and prepared variants back into step. It rebuilds
// Templates, so pointers and references to its elements are no longer valid after the call.
void TTemplateFinder3::TemplatesChanged(bool resetStatistics) {
  WriteTemplates();
  ReadTemplates(resetStatistics);
  if (ConfigFrameOpen && OnTemplatesChanged) OnTemplatesChanged();
}

void TTemplateFinder3::DrawRoi() { DrawFinderRoi(*this, {F("Center.X"), F("Center.Y")}, {F("DY"), F("DX")}); }

// Cuts a part out of the resampled picture and makes it a template, either a new one or in place
// of an existing one. NAME takes precedence over INDEX.
bool TTemplateFinder3::TeachTemplate(TZylCmd& cmd) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  XYf q0, q1;
  TArrOwner image(state, CutTaughtPart(*this, state, cmd.GetValue("VALUE"), resampled_.Get(), PictureOrigin, PictureEnd,
                                       q0, q1));
  if (!image) return false;
  const int r = MatrRows(image.Get()), c = MatrCols(image.Get());
  TTF3Template* t = nullptr;
  if (cmd.HasKey("NAME")) {
    const std::string name = cmd.GetValue("NAME");
    // A known name is taught again in place; only an unknown one adds a template.
    t = FindTemplateNamed(Templates, name);
    if (!t) t = &AddTemplate(name);
  } else {
    int index = 0;
    try {
      index = std::stoi(cmd.GetValue("INDEX"));
    } catch (const std::exception&) {
      index = 0;
    }
    // INDEX counts from 1, and a missing, unreadable or zero value means the first template. An
    // index past the end appends one instead of leaving a gap: 5 with two templates makes the
    // third.
    index = std::max(0, index - 1);
    t = index < static_cast<int>(Templates.size()) ? &Templates[static_cast<size_t>(index)] : &AddTemplate("");
  }
  t->Image = std::move(image);
  // A freshly taught template starts with a mask of the picture's own size, as PrepareTF2Template
  // refuses a pair of different sizes.
  t->Mask.Reset(state, NewFullMask(state, r, c));
  t->Date = TodayDate();
  // Clip, sub box, centre and polygons describe the old picture, so they are reset along with it.
  t->ClipActive = t->ClipZoom = false;
  t->Clip = t->Sub = TaughtClip(r, c);
  t->SubActive = false;
  t->SubThresholdLink = nullptr;
  // Rounds to whole pixels with halves going to even: 5 rows give 2, 7 rows give 4.
  t->Center = {std::nearbyint(r / 2.0f), std::nearbyint(c / 2.0f)};
  t->FromPolygon = 0;
  t->PolygonFit = false;
  t->Polygons->Clear();
  // Passes false to keep the statistics. From here on t points into a set that has been rebuilt
  // and must not be used.
  TemplatesChanged(false);
  DrawTaughtRectangle(*this, state, q0, q1);
  return true;
}

// Tries the handlers in turn: region commands, template teaching and activation, commands on the
// set, file commands, then the base class. A shared handler answers an empty optional for a
// command that is not its own, which lets the next one try.
bool TTemplateFinder3::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  if (const auto done = AnswerFinderRoiCmd(*this, *this, cmd, ConfigFrameOpen, OnPasteRoi, "DY", "DX", [this] { DrawRoi(); },
                                           answer))
    return *done;
  if (cmd.IsCommand("SET") && cmd.ValueEquals("OBJECT", "TEMPLATE")) {
    if (cmd.HasKey("VALUE") && (cmd.HasKey("NAME") || cmd.HasKey("INDEX"))) return TeachTemplate(cmd);
    if (cmd.HasKey("NAME") && cmd.HasKey("ACTIVE")) {
      auto number = [&](const char* key) {
        try {
          // Any number other than 0 switches on; text that is not a number counts as off.
          return std::stod(cmd.GetValue(key)) != 0;
        } catch (const std::exception&) {
          return false;
        }
      };
      const bool a = number("ACTIVE"), u = cmd.HasKey("UNIQUE") && number("UNIQUE");
      // Only the active flags change, so the templates are neither reread nor prepared again, and
      // VrkXML keeps its text until the next WriteTemplates.
      SetTemplateActive(Templates, cmd.GetValue("NAME"), a, u);
      if (ConfigFrameOpen && OnTemplatesChanged) OnTemplatesChanged();
      return true;
    }
    return TCachedResampleTool::ExecuteCmd(cmd, answer);
  }
  const auto changed = [this](bool resetStatistics) { TemplatesChanged(resetStatistics); };
  if (const auto done = AnswerTemplateSetCmd(*this, cmd, "DY", "DX", changed, answer)) return *done;
  const bool fileCmd = IsTemplateFileCmd(cmd);
  // a file named by a command stays inside the configuration's folder
  if (fileCmd && !TemplateFileCmdInside(*this, cmd)) return false;
  if (fileCmd && cmd.IsCommand("LOAD")) {
    // The parameter is set before loading because LoadTemplateFile takes the name from there; it
    // keeps the new name even if loading fails.
    SetText("TemplateFile", cmd.GetValue("NAME"));
    LoadedTemplateFile.clear();
    if (LoadTemplateFile()) {
      if (ConfigFrameOpen && OnTemplatesChanged) OnTemplatesChanged();
      return true;
    }
    return TCachedResampleTool::ExecuteCmd(cmd, answer);
  }
  if (fileCmd) {
    // File commands other than LOAD end up here and save the set.
    SetText("TemplateFile", cmd.GetValue("NAME"));
    LoadedTemplateFile = S("TemplateFile");
    // Refreshes VrkXML, the text that SaveTemplateFile writes out, so that changed active flags
    // reach the file too.
    WriteTemplates();
    if (SaveTemplateFile()) return true;
    return TCachedResampleTool::ExecuteCmd(cmd, answer);
  }
  return TCachedResampleTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
