/*
 * Finds taught grey-level templates in a resampled search area of an 8-bit image, trying a grid of
 * sizes and angles for each template. ReadConfig loads the settings and the VrkXML text, from
 * which ReadTemplates rebuilds the template list and PrepareTemplates makes the scaled and turned
 * variants. Execute runs Search, which samples the area into roi_, correlates on a decimated copy,
 * refines the candidates at full resolution, filters and orders them, and hands them to Publish
 * for results and drawing. roi_ outlives the run, and TeachTemplate cuts new templates from it, so
 * a search must come before teaching. Edits to the list end in TemplatesChanged, which takes them
 * through the text and back.
 */
#include "tools/template/TemplateFinder2.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>

#include "checker/Checker.h"
#include "checker/CheckerUtils.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/NamedValues.h"
#include "foundation/NumberFormat.h"
#include "foundation/OutsideInput.h"
#include "foundation/RegionShapes.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder2Search.h"
#include "tools/template/TemplateSet.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

// No link gives empty text, which FindLink turns back into no link, so an unlinked parameter
// survives saving and loading.
std::string FullNameOf(const TVectorItem* item) { return item ? item->GetFullName() : std::string(); }

bool LinkIsTool(const TVectorItem* item, const TCustomCheckerTool* tool) {
  return item && TCustomCheckerTool::ToolOfItem(item) == tool;
}

constexpr double kDeg = std::numbers::pi / 180.0;

// x is the row axis and y the column axis; a positive angle turns x towards y. (1, 0) turned by 90
// degrees becomes (0, 1).
XYf Rotated(XYf p, double degrees) {
  const double c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
  return {static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c)};
}

void* NewU8(ArrState state, int rows, int cols) { return NewMatrAlign(state, kravik::t::uint8, rows, cols); }

// The end row and column are exclusive: rows 10 to 15 give a copy of 5 rows. The box must lie
// inside m and must not be empty; callers check this before the call.
void* CopyPart(ArrState state, const void* m, int r0, int c0, int r1, int c1) {
  void* out = NewU8(state, r1 - r0, c1 - c0);
  for (int r = r0; r < r1; ++r) {
    const uint8_t* src = kravik::matrRow<uint8_t>(m, r);
    std::copy(src + c0, src + c1, kravik::matrRow<uint8_t>(out, r - r0));
  }
  return out;
}

}  // namespace

// A link wins over the constant and is read anew at each call, so two calls can differ if the
// linked result has changed in between.
float TTF2Param::Effective() const { return Link ? static_cast<float>(Link->Value()) : Value; }

TTemplateFinder2::TTemplateFinder2(TChecker& checker, const std::string& name)
    : TVisualCheckerTool(checker, name), document_(std::make_unique<TVrkXXInifile>(TemplateDocumentName)) {}

TTemplateFinder2::~TTemplateFinder2() { ClearTemplates(); }

// DependsOn and ForgetItems walk this list. A new linkable parameter has to be added here, or its
// dependency goes unnoticed and its link keeps pointing at an item that has been removed. The
// SubThreshold of a template is not in the list; both methods visit it separately.
std::vector<TTF2Param*> TTemplateFinder2::Params() {
  return {&Length,     &Width,      &Threshold,  &DecimateFactor, &MaxCount,   &MinDist,    &MinIntens,
          &MaxIntens,  &MinSTD,     &MaxSTD,     &MinCenterX,     &MaxCenterX, &MinCenterY, &MaxCenterY};
}

// The cast is harmless because the other overload just takes addresses of members, and the
// pointers are handed out as const here.
std::vector<const TTF2Param*> TTemplateFinder2::Params() const {
  std::vector<const TTF2Param*> v;
  for (TTF2Param* p : const_cast<TTemplateFinder2*>(this)->Params()) v.push_back(p);
  return v;
}

// The result and overlay names declared here are the ones Publish writes to, so a name changed in
// one place must be changed in the other. Numbered results run from 1 to MaxResults.
void TTemplateFinder2::DefineItems() {
  TVisualCheckerTool::DefineItems();
  AddFloatResult("Count", "Number of matches", 0, "");
  AddFloatResult("RawCount", "No of matches raw", 0, "");
  AddFloatResult("NonAcceptCount", "No of matches below threshold", 0, "");
  AddFloatResult("MaxScore", "Best score", 0, "");
  AddFloatResult("MinAcceptedScore", "Lowest accepted score", 0, "");
  AddFloatResult("MeanAcceptedScore", "Mean accepted score", 1, "");
  AddXYArrayResult("AllCenters", "All centers", 2, "");
  AddTextResult("AllNames", "All names");
  for (int i = 1; i <= MaxResults; ++i) {
    AddPointResult(IndexedName("MatchCenter", i), IndexedName("Match center", i), 2, "");
    AddFloatResult(IndexedName("Score", i), IndexedName("Score", i), 0, "");
    AddFloatResult(IndexedName("SubScore", i), IndexedName("Subimage score", i), 0, "");
    AddFloatResult(IndexedName("TemplateNumber", i), IndexedName("Template number", i), 0, "");
    AddTextResult(IndexedName("Name", i), IndexedName("Template name", i));
    AddFloatResult(IndexedName("Angle", i), IndexedName("Angle", i), 0, "");
    AddFloatResult(IndexedName("Size", i), IndexedName("Size", i), 0, "");
    AddFloatResult(IndexedName("Intensity", i), IndexedName("Intensity", i), 1, "");
    AddFloatResult(IndexedName("STD", i), IndexedName("Standard deviation", i), 1, "");
  }
  // Colours are written blue first: 0xFF0000 is blue, 0x0000FF red. Three groups of items follow,
  // for the best match, the other accepted ones and those below the threshold, so that a user can
  // switch them separately.
  SetDefaultOverlayColor(0x00FFFF);
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("BestMatchRect", true, 0x00FF00);
  OverlayItems().AddItem("BestMatchCenter", true, 0x00FF00);
  OverlayItems().AddItem("BestMatchAxes", false, 0x00FF00);
  OverlayItems().AddItem("BestDescription", true, 0x00FF00);
  OverlayItems().AddItem("MatchRects", true, 0x00FFFF);
  OverlayItems().AddItem("MatchCenters", true, 0x00FFFF);
  OverlayItems().AddItem("MatchAxes", false, 0x00FFFF);
  OverlayItems().AddItem("Description", false, 0x00FFFF);
  OverlayItems().AddItem("LowMatchRects", false, 0x808000);
  OverlayItems().AddItem("LowMatchCenters", false, 0x808000);
  OverlayItems().AddItem("LowMatchAxes", false, 0x808000);
  OverlayItems().AddItem("LowMatchDescription", false, 0x808000);
  OverlayItems().AddItem("Error", true, 0x0000FF);
}

// Yields null for an empty or unknown name and for a result that IsResultBefore refuses. The
// parameter then falls back on its constant, without any message.
TVectorItem* TTemplateFinder2::FindLink(const std::string& name) {
  if (name.empty()) return nullptr;
  TVectorItem* item = Checker().FindResultItem(name);
  return item && IsResultBefore(item) ? item : nullptr;
}

// Most reads pass the current value as the default, so a missing key leaves that setting as it
// was; KeepStrongest and AutoDecimate fall back to false instead. The order matters in places:
// Length before HeightPixels, DistThreshold before DistThresholdY, and the templates last.
void TTemplateFinder2::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  auto f = [&](const char* key, float cur) { return static_cast<float>(store.ReadFloat(section, key, cur)); };
  auto b = [&](const char* key, bool cur) { return store.ReadBool(section, key, cur); };
  // The default is the full name of the present link, so a missing key looks the same result up
  // again, while a stored empty name removes the link.
  auto link = [&](const char* key, TVectorItem* cur) { return FindLink(store.ReadString(section, key, FullNameOf(cur))); };
  auto has = [&](const char* key) { return store.ValueExists(section, key); };
  if (auto* typed = dynamic_cast<IXXInifile*>(&store)) Center = typed->ReadXYf(section, "Center", Center);
  Length.Value = f("Length", Length.Value);
  Width.Value = f("Width", Width.Value);
  Length.Link = link("LengthVID", Length.Link);
  Width.Link = link("WidthVID", Width.Link);
  // An older form gives the height of the search area in pixels, turned here into a percentage: 80
  // pixels for a Length of 40 make 200 percent. It needs the Length just read, and a Length of 0
  // leaves the percentage alone. When the key exists, ResamplePercent is not read.
  if (has("HeightPixels")) {
    const int pixels = store.ReadInteger(section, "HeightPixels", static_cast<int>(std::nearbyint(Length.Value)));
    if (Length.Value != 0) ResamplePercent = static_cast<float>(pixels) * 100.0f / Length.Value;
  } else {
    ResamplePercent = f("ResamplePercent", ResamplePercent);
  }
  // While this stays true, the first template section of the XML may supply the threshold, see
  // ReadTemplates. A limit taken from the MinAccept keys turns it off, so that the XML cannot
  // replace it.
  bool import = true;
  TVectorItem* obsoleteLink = nullptr;
  // The three keys must be present and the limit switched on; a limit that was off says nothing
  // about the threshold.
  if (has("MinAcceptActive") && has("MinAccept") && has("MinAcceptVID") && b("MinAcceptActive", false)) {
    Threshold.Value = f("MinAccept", Threshold.Value);
    obsoleteLink = link("MinAcceptVID", nullptr);
    Threshold.Link = obsoleteLink;
    import = false;
  }
  // A stored "Threshold" replaces the value just taken from "MinAccept", which stays in force if
  // the key is missing.
  Threshold.Value = f("Threshold", Threshold.Value);
  // an older configuration without "ThresholdVID" keeps the link it had under "MinAcceptVID"
  Threshold.Link = has("ThresholdVID") ? link("ThresholdVID", nullptr) : (import ? Threshold.Link : obsoleteLink);
  RawPercent = f("RawPercent", RawPercent);
  MaxCountActive = b("MaxCountActive", MaxCountActive);
  MaxCount.Value = static_cast<float>(store.ReadInteger(section, "MaxCount", static_cast<int>(MaxCount.Value)));
  MaxCount.Link = link("MaxCountVID", MaxCount.Link);
  KeepStrongest = b("KeepStrongest", false);
  MinDistActive = b("MinDistActive", MinDistActive);
  MinDist.Value = f("MinDist", MinDist.Value);
  MinDist.Link = link("MinDistVID", MinDist.Link);
  struct TLim {
    const char *active, *value, *vid;
    bool* on;
    TTF2Param* p;
  };
  const TLim lims[] = {{"MinIntensActive", "MinIntens", "MinIntensVID", &MinIntensActive, &MinIntens},
                       {"MaxIntensActive", "MaxIntens", "MaxIntensVID", &MaxIntensActive, &MaxIntens},
                       {"MinSTDActive", "MinSTD", "MinSTDVID", &MinSTDActive, &MinSTD},
                       {"MaxSTDActive", "MaxSTD", "MaxSTDVID", &MaxSTDActive, &MaxSTD},
                       {"MinCenterXActive", "MinCenterX", "MinCenterXVID", &MinCenterXActive, &MinCenterX},
                       {"MaxCenterXActive", "MaxCenterX", "MaxCenterXVID", &MaxCenterXActive, &MaxCenterX},
                       {"MinCenterYActive", "MinCenterY", "MinCenterYVID", &MinCenterYActive, &MinCenterY},
                       {"MaxCenterYActive", "MaxCenterY", "MaxCenterYVID", &MaxCenterYActive, &MaxCenterY}};
  // The limits share one pattern of switch, constant and link, so the table above pairs each key
  // with its member. A row with the wrong member would load one limit into another without any
  // error.
  for (const TLim& l : lims) {
    *l.on = b(l.active, *l.on);
    l.p->Value = f(l.value, l.p->Value);
    l.p->Link = link(l.vid, l.p->Link);
  }
  MinDistPix = b("MinDistPix", MinDistPix);
  Decimate = b("Decimate", Decimate);
  AutoDecimate = b("AutoDecimate", false);
  DecimateFactor.Value =
      static_cast<float>(store.ReadInteger(section, "DecimateFactor", static_cast<int>(DecimateFactor.Value)));
  DecimateFactor.Link = link("DecimateFactorParam", DecimateFactor.Link);
  EnableRotate = b("EnableRotate", EnableRotate);
  MinAngle = f("MinAngle", MinAngle);
  MaxAngle = f("MaxAngle", MaxAngle);
  AngleStep = f("AngleStep", AngleStep);
  EnableSize = b("EnableSize", EnableSize);
  MinSize = f("MinSize", MinSize);
  MaxSize = f("MaxSize", MaxSize);
  SizeStep = f("SizeStep", SizeStep);
  IncludeOrder = b("IncludeOrder", IncludeOrder);
  IncludeIndex = b("IncludeIndex", IncludeIndex);
  IncludeName = b("IncludeName", IncludeName);
  IncludeScore = b("IncludeScore", IncludeScore);
  IncludePosition = b("IncludePosition", IncludePosition);
  IncludeAngle = b("IncludeAngle", IncludeAngle);
  IncludeSize = b("IncludeSize", IncludeSize);
  SortOrder = store.ReadInteger(section, "SortOrder", SortOrder);
  AscendingScore = b("AscendingScore", AscendingScore);
  AscendingX = b("AscendingX", AscendingX);
  AscendingY = b("AscendingY", AscendingY);
  DistThreshold = f("DistThreshold", DistThreshold);
  // The default is the DistThreshold read one line earlier, so a configuration with a single
  // distance uses it for both directions.
  DistThresholdY = f("DistThresholdY", DistThreshold);
  VrkXML = store.ReadString(section, "VrkXML", VrkXML);
  SquarePaste = b("SquarePaste", SquarePaste);
  TrueMask = b("TrueMask", TrueMask);
  NamesResult = b("NamesResult", NamesResult);
  NamesSeparator = store.ReadString(section, "NamesSeparator", NamesSeparator);
  // A configuration without this key is treated as one of the old kind: normalisation on and
  // square pasting off. That overrides the SquarePaste read above, so this block must stay behind
  // it. With the key present, UseNorm can be true just for an old tool.
  if (!has("OldTool")) {
    OldTool = true, UseNorm = true, SquarePaste = false;
  } else {
    OldTool = b("OldTool", OldTool);
    UseNorm = OldTool ? b("UseNorm", UseNorm) : false;
  }
  // This comes last because preparing the templates uses the size, angle and decimation settings
  // read above, and because the first template may still replace the threshold.
  ReadTemplates(import);
}

// The template text is renewed first, so that the VrkXML stored further down matches the present
// list.
void TTemplateFinder2::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteTemplates();
  // Obsolete keys have to go, as ReadConfig would still act on some of them: a leftover
  // HeightPixels would win over the ResamplePercent written below, and a complete, active
  // MinAccept set would keep the XML from supplying a threshold.
  for (const char* key : {"DecimateKind", "MinAcceptActive", "MinAccept", "MinAcceptVID", "PeakSearch", "HeightPixels",
                          "WidthPixels", "Proportional"})
    if (store.ValueExists(section, key)) store.DeleteKey(section, key);
  auto wf = [&](const char* key, float v) { store.WriteFloat(section, key, v); };
  auto wb = [&](const char* key, bool v) { store.WriteBool(section, key, v); };
  auto wl = [&](const char* key, const TVectorItem* v) { store.WriteString(section, key, FullNameOf(v)); };
  if (auto* typed = dynamic_cast<IXXInifile*>(&store)) typed->WriteXYf(section, "Center", Center);
  wf("Length", Length.Value);
  wf("Width", Width.Value);
  wl("LengthVID", Length.Link);
  wl("WidthVID", Width.Link);
  wf("ResamplePercent", ResamplePercent);
  wl("ThresholdVID", Threshold.Link);
  wf("Threshold", Threshold.Value);
  wf("RawPercent", RawPercent);
  wb("MaxCountActive", MaxCountActive);
  // Stored as a whole number, cut towards zero: 15.7 is saved as 15.
  store.WriteInteger(section, "MaxCount", static_cast<int32_t>(MaxCount.Value));
  wl("MaxCountVID", MaxCount.Link);
  wb("KeepStrongest", KeepStrongest);
  wb("MinDistActive", MinDistActive);
  wf("MinDist", MinDist.Value);
  wl("MinDistVID", MinDist.Link);
  auto lim = [&](const char* a, const char* v, const char* vid, bool on, const TTF2Param& p) {
    wb(a, on), wf(v, p.Value), wl(vid, p.Link);
  };
  lim("MinIntensActive", "MinIntens", "MinIntensVID", MinIntensActive, MinIntens);
  lim("MaxIntensActive", "MaxIntens", "MaxIntensVID", MaxIntensActive, MaxIntens);
  lim("MinSTDActive", "MinSTD", "MinSTDVID", MinSTDActive, MinSTD);
  lim("MaxSTDActive", "MaxSTD", "MaxSTDVID", MaxSTDActive, MaxSTD);
  lim("MinCenterXActive", "MinCenterX", "MinCenterXVID", MinCenterXActive, MinCenterX);
  lim("MaxCenterXActive", "MaxCenterX", "MaxCenterXVID", MaxCenterXActive, MaxCenterX);
  lim("MinCenterYActive", "MinCenterY", "MinCenterYVID", MinCenterYActive, MinCenterY);
  lim("MaxCenterYActive", "MaxCenterY", "MaxCenterYVID", MaxCenterYActive, MaxCenterY);
  wb("MinDistPix", MinDistPix);
  wb("Decimate", Decimate);
  wb("AutoDecimate", AutoDecimate);
  store.WriteInteger(section, "DecimateFactor", static_cast<int32_t>(DecimateFactor.Value));
  wl("DecimateFactorParam", DecimateFactor.Link);
  wb("EnableRotate", EnableRotate);
  wf("MinAngle", MinAngle);
  wf("MaxAngle", MaxAngle);
  wf("AngleStep", AngleStep);
  wb("EnableSize", EnableSize);
  wf("MinSize", MinSize);
  wf("MaxSize", MaxSize);
  wf("SizeStep", SizeStep);
  wb("IncludeOrder", IncludeOrder);
  wb("IncludeIndex", IncludeIndex);
  wb("IncludeName", IncludeName);
  wb("IncludeScore", IncludeScore);
  wb("IncludePosition", IncludePosition);
  wb("IncludeAngle", IncludeAngle);
  wb("IncludeSize", IncludeSize);
  store.WriteInteger(section, "SortOrder", SortOrder);
  wb("AscendingScore", AscendingScore);
  wb("AscendingX", AscendingX);
  wb("AscendingY", AscendingY);
  wf("DistThreshold", DistThreshold);
  wf("DistThresholdY", DistThresholdY);
  store.WriteString(section, "VrkXML", VrkXML);
  wb("SquarePaste", SquarePaste);
  wb("TrueMask", TrueMask);
  wb("NamesResult", NamesResult);
  store.WriteString(section, "NamesSeparator", NamesSeparator);
  wb("OldTool", OldTool);
  wb("UseNorm", UseNorm);
}

// A link to a result of the tool counts as a dependency, in the parameters as well as in the
// sub-image threshold of a template, active or not.
bool TTemplateFinder2::DependsOn(const TCustomCheckerTool* tool) const {
  if (TVisualCheckerTool::DependsOn(tool)) return true;
  if (!tool) return false;
  for (const TTF2Param* p : Params())
    if (LinkIsTool(p->Link, tool)) return true;
  for (const TTF2Template& t : Templates)
    if (LinkIsTool(t.SubThreshold.Link, tool)) return true;
  return false;
}

// Links are plain pointers to items owned elsewhere. Those about to vanish are set to null here,
// after which Effective returns the constant; a link left behind would be read through in the next
// search.
void TTemplateFinder2::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TVisualCheckerTool::ForgetItems(items);
  for (const TVectorItem* i : items) {
    for (TTF2Param* p : Params())
      if (p->Link == i) p->Link = nullptr;
    for (TTF2Template& t : Templates)
      if (t.SubThreshold.Link == i) t.SubThreshold.Link = nullptr;
  }
}

// A linked factor is rounded down, 3.9 to 3. Values below 1, from 1e6 up, or not a number give 1.
// PrepareTemplates and Execute both take the factor from here, never from the member itself.
int TTemplateFinder2::DecimationInUse() const {
  if (!Decimate) return 1;
  const double v = DecimateFactor.Link ? std::floor(DecimateFactor.Link->Value()) : DecimateFactor.Value;
  // a factor below 1 has no meaning: undecimated
  return v >= 1 && v < 1e6 ? static_cast<int>(v) : 1;
}

// Limits the value before the cast, because converting a double outside the int range is
// undefined. Not a number and anything down from -1e9 become 0, and large values stop at
// 1000000000.
int TTemplateFinder2::EffectiveMaxCount() const {
  const double v = MaxCount.Link ? std::floor(MaxCount.Link->Value()) : MaxCount.Value;
  if (!(v > -1e9)) return 0;
  return v < 1e9 ? static_cast<int>(v) : 1000000000;
}

// Sizes are percentages: Search divides by 100 to get the scale, so the 100 passed here is the
// taught size. bad is set for a step that cannot be used, which PrepareTemplates reports.
std::vector<float> TTemplateFinder2::SizeSteps(bool* bad) const {
  return StepValues(EnableSize, MinSize, MaxSize, SizeStep, 100, bad);
}

// Angles are in degrees, and the 0 passed here is the template as it was taught.
std::vector<float> TTemplateFinder2::AngleSteps(bool* bad) const {
  return StepValues(EnableRotate, MinAngle, MaxAngle, AngleStep, 0, bad);
}

// Drops just the derived variants; the taught images, masks and settings stay.
void TTemplateFinder2::ClearPrepared() {
  for (TTF2Template& t : Templates) t.Prepared.clear();
}

// Builds the variants that Search walks through, one for each pair of size and angle: 3 sizes and
// 5 angles make 15 per template, and search time grows with them. Inactive templates are prepared
// too. A change to the size, angle or decimation settings, to an image or to a sub box takes
// effect once this has run again.
void TTemplateFinder2::PrepareTemplates() {
  ClearPrepared();
  // The tool's own array state is used when it has one, otherwise the global one. The other
  // methods choose the same way, so that arrays and errors end up in one state.
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  const int f = DecimationInUse();
  bool badSize = false, badAngle = false;
  const std::vector<float> sizes = SizeSteps(&badSize), angles = AngleSteps(&badAngle);
  if (badSize) ReportError("Size step must not be zero");
  if (badAngle) ReportError("Angle step must not be zero");
  for (TTF2Template& t : Templates)
    t.Prepared = PrepareTF2Template(state, t.Image.Get(), t.Mask.Get(), sizes, angles, f, t.SubActive, t.SubBox);
}

void TTemplateFinder2::ClearTemplates() {
  ClearPrepared();
  Templates.clear();
}

// Rebuilds the document from nothing. Sections are numbered from 0 without gaps, which
// ReadTemplates relies on, as it stops at the first missing number. Prepared variants are not
// stored, since they can be derived again.
void TTemplateFinder2::WriteTemplates() {
  IVrk2& v = document_->Vrk();
  v.Clear();
  document_->SetName(TemplateDocumentName);
  for (size_t n = 0; n < Templates.size(); ++n) {
    const TTF2Template& t = Templates[n];
    const std::string s = "Template" + std::to_string(n);
    v.AddSection("", s);
    v.AddBool(s, "Active", t.Active);
    v.AddText(s, "TemplateName", t.Name);
    v.AddText(s, "TemplateDate", t.Date);
    // Center.x counts rows and Center.y columns, as in SubTop and SubLeft below, whatever the two
    // key names suggest. ReadTemplates uses the same pairing, so both sides must change together
    // or stored centres would be swapped.
    v.AddFloat(s, "CenterAcross", t.Center.x);
    v.AddFloat(s, "CenterDown", t.Center.y);
    v.AddFloat(s, "Angle", t.Angle);
    v.AddBool(s, "SubActive", t.SubActive);
    v.AddText(s, "SubThresholdVID", FullNameOf(t.SubThreshold.Link));
    v.AddFloat(s, "SubThreshold", t.SubThreshold.Value);
    v.AddBool(s, "InvSubThreshold", t.InvSubThreshold);
    v.AddInteger(s, "SubTop", t.SubBox.min.x);
    v.AddInteger(s, "SubLeft", t.SubBox.min.y);
    v.AddInteger(s, "SubBottom", t.SubBox.max.x);
    v.AddInteger(s, "SubRight", t.SubBox.max.y);
    // An image without a mask, or the reverse, is not written. Height and Width are then 0, from
    // which ReadTemplates sees that the section has settings but no pictures.
    const bool images = t.Image && t.Mask && MatrCols(t.Image.Get()) > 0 && MatrCols(t.Mask.Get()) > 0 &&
                        MatrRows(t.Image.Get()) > 0 && MatrRows(t.Mask.Get()) > 0;
    v.AddInteger(s, "Height", images ? MatrRows(t.Image.Get()) : 0);
    v.AddInteger(s, "Width", images ? MatrCols(t.Image.Get()) : 0);
    // ReadTemplates accepts this code for image and mask. It must be written out, because a
    // missing key is read as 1, which is refused.
    v.AddInteger(s, "PixelFormat", 3);
    v.AddInteger(s, "MaskPixelFormat", 3);
    if (images) {
      WriteTemplateBitmap(*document_, s, "Bitmap", t.Image.Get());
      const int rows = MatrRows(t.Image.Get()), cols = MatrCols(t.Image.Get());
      if (MatrRows(t.Mask.Get()) == rows && MatrCols(t.Mask.Get()) == cols) {
        WriteTemplateBitmap(*document_, s, "MaskBitmap", t.Mask.Get());
      } else {
        // The document holds the mask at the template's size: the overlap kept, the rest unmasked.
        kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
        void* fitted = NewU8(state, rows, cols);
        const int mr = std::min(rows, MatrRows(t.Mask.Get())), mc = std::min(cols, MatrCols(t.Mask.Get()));
        for (int r = 0; r < rows; ++r) {
          uint8_t* d = kravik::matrRow<uint8_t>(fitted, r);
          // The row is filled with 255 first and the mask copied over it, so whatever the mask
          // does not reach stays unmasked. For a 10 by 10 template and a mask of 8 rows by 12
          // columns, 8 rows get their first 10 mask values and the last 2 rows stay at 255.
          std::fill_n(d, cols, uint8_t{255});
          if (r < mr) std::copy_n(kravik::matrRow<uint8_t>(t.Mask.Get(), r), mc, d);
        }
        WriteTemplateBitmap(*document_, s, "MaskBitmap", fitted);
        kravik::_delArr(state, fitted);
      }
    }
  }
  // From here on the text and the list agree again.
  VrkXML = document_->GetXml();
}

// The old list is dropped before anything is checked, so empty or unreadable text leaves the tool
// without templates. References into Templates are invalid after this call.
void TTemplateFinder2::ReadTemplates(bool import) {
  ClearTemplates();
  if (VrkXML.empty()) return;
  std::string loadError;
  // The document may report a bad text through its handler or by an exception; both end in
  // loadError. The temporary handler refers to a local variable, so the saved one must be back in
  // place before this method returns.
  auto saved = document_->OnError;
  document_->OnError = [&loadError](TXVrk2*, const std::string& msg) { loadError = msg; };
  try {
    document_->SetXml(VrkXML);
  } catch (const std::exception& e) {
    loadError = e.what();
  }
  document_->OnError = saved;
  if (!loadError.empty()) {
    ReportError("Error in configured XML string");
    return;
  }
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  IVrk2& v = document_->Vrk();
  // Shortest side among the templates, needed for the automatic factor. It drops to 0 as soon as
  // one section has no usable picture format or size, and stays there because later minimums
  // cannot raise it.
  int smallest = -1;  // none read yet
  try {
    // The first missing number ends the list, so sections after a gap would not be read.
    for (int n = 0;; ++n) {
      const std::string s = "Template" + std::to_string(n);
      if (!v.SectionExists("", s)) break;
      auto has = [&](const char* key) { return v.PropertyExists(s, key) != 0; };
      auto b = [&](const char* key, bool def) { return has(key) ? v.GetBool(s, key) : def; };
      auto i = [&](const char* key, int def) { return has(key) ? v.GetInteger(s, key) : def; };
      auto f = [&](const char* key, float def) { return has(key) ? static_cast<float>(v.GetFloat(s, key)) : def; };
      auto txt = [&](const char* key, const char* def) { return has(key) ? v.GetText(s, key) : std::string(def); };
      TTF2Template t;
      t.Active = b("Active", true);
      t.Name = txt("TemplateName", "");
      t.Date = txt("TemplateDate", "-");
      t.Center = {f("CenterAcross", 0), f("CenterDown", 0)};
      t.Angle = f("Angle", 0);
      t.SubActive = b("SubActive", false);
      t.SubThreshold.Link = FindLink(txt("SubThresholdVID", ""));
      t.SubThreshold.Value = f("SubThreshold", 100);
      t.InvSubThreshold = b("InvSubThreshold", false);
      const int height = i("Height", 0), width = i("Width", 0);
      // Without stored values the sub box covers about the middle third: a height of 30 gives rows
      // 10 to 21, the end exclusive. The divisions are whole-number ones.
      t.SubBox = {{i("SubTop", height / 3), i("SubLeft", width / 3)},
                  {i("SubBottom", 2 * height / 3 + 1), i("SubRight", 2 * width / 3 + 1)}};
      // Some documents carry the tool's threshold in their first template section, although
      // WriteTemplates does not put it there. It is taken just while loading a configuration;
      // after an edit, import is false and the user's threshold stays.
      if (n == 0 && import) {
        if (has("ThresholdVID")) Threshold.Link = FindLink(txt("ThresholdVID", ""));
        if (has("Threshold")) Threshold.Value = f("Threshold", Threshold.Value);
      }
      // A missing format counts as 1, which is not in the valid set. Such a template keeps its
      // place and settings but gets no pictures, so the numbers of those after it do not shift.
      const int pf = i("PixelFormat", 1), mpf = i("MaskPixelFormat", 1);
      auto valid = [](int code) { return code == 3 || code == 6 || code == 7; };
      if (height > 0 && width > 0 && valid(pf) && valid(mpf)) {
        t.Image.Reset(state, ReadTemplateBitmap(*document_, s, "Bitmap", pf, height, width, state));
        t.Mask.Reset(state, ReadTemplateMask(*document_, s, mpf, height, width, state));
        if (t.Image) smallest = smallest < 0 ? std::min(height, width) : std::min({smallest, height, width});
      } else {
        smallest = 0;
      }
      Templates.push_back(std::move(t));
    }
  } catch (const std::exception& e) {
    // An error halfway through discards the templates read so far, so a partial list is never
    // searched.
    ClearTemplates();
    ReportError("Error in configured XML string");
    return;
  }
  // Aims at about ten pixels for the shortest side after decimation, within 1 to 8: 42 pixels give
  // 4, while 120 would give 12 and are held to 8. This replaces the constant that WriteConfig
  // saves, but a linked factor still wins. It has to happen before the templates are prepared with
  // the factor.
  if (AutoDecimate) {
    if (smallest > 0) DecimateFactor.Value = std::max(1.0f, std::nearbyint(smallest / 10.0f));
    DecimateFactor.Value = std::min(DecimateFactor.Value, 8.0f);
  }
  PrepareTemplates();
}

// Takes the edited list through the text and back, which also prepares the variants anew. The list
// is rebuilt on the way, so callers must not use earlier references or iterators to a template.
// The open frame is told last, when the new list is complete.
void TTemplateFinder2::TemplatesChanged() {
  WriteTemplates();
  ReadTemplates(false);
  if (ConfigFrameOpen && OnTemplatesChanged) OnTemplatesChanged();
}

// Fills roi_ in one of two ways: a plain copy where the area falls on whole image pixels,
// otherwise bilinear sampling. roi_ is replaced at the very end, so after a failure the one from
// an earlier run remains.
bool TTemplateFinder2::MakeRoiImage(void* image) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  const float L = Length.Effective(), W = Width.Effective();
  // outline of the search area
  std::vector<XYf> outline;
  // Ten points per side let the drawn outline follow sides that the mapping to pixels bends. t
  // runs from -0.5 to 0.4 because the corner at 0.5 is the first point of the next side, so no
  // corner occurs twice.
  for (int side = 0; side < 4; ++side)
    for (int k = 0; k < 10; ++k) {
      const float t = -0.5f + 0.1f * static_cast<float>(k);
      XYf p = side == 0 ? XYf{t, -0.5f} : side == 1 ? XYf{0.5f, t} : side == 2 ? XYf{-t, 0.5f} : XYf{-0.5f, -t};
      outline.push_back({Center.x + p.x * L, Center.y + p.y * W});
    }
  XYfArr pix = LocalToPixXYfArr(*this, state, outline);
  // Half a pixel is taken off for drawing alone; the sampling below does its own mapping without
  // this shift.
  for (XYf& p : pix) p.x -= 0.5f, p.y -= 0.5f;
  AddOverlayPolygon(pix, "ROI", 2, 1, 0, 0, true);

  const int rows = MatrRows(image), cols = MatrCols(image);
  const M33f ref = GetReferenceSystem();
  const float tx = ref.m[6], ty = ref.m[7];
  TTF2RoiImage roi;
  // Copying avoids interpolation, but it is right just when area and image share a pixel grid: no
  // calibration, a shift by whole pixels, a whole centre and no resampling.
  if (!GetCalibration() && IsIntegerTranslation(ref) && Center.x == std::trunc(Center.x) &&
      Center.y == std::trunc(Center.y) && ResamplePercent == 100) {
    // The reference system leads from pixels to local coordinates, so its shift is subtracted to
    // get back. A centre of 100, a length of 40 and no shift give rows 80 to 120, the end
    // exclusive.
    const double x0 = std::trunc(Center.x - L / 2 - tx), y0 = std::trunc(Center.y - W / 2 - ty);
    const double x1 = std::trunc(Center.x - L / 2 - tx + L), y1 = std::trunc(Center.y - W / 2 - ty + W);
    // An area that sticks out of the image cannot be copied. CutOut then stays false and the
    // sampling below takes over, as it can deal with positions outside.
    if (x0 >= 0 && y0 >= 0 && x1 <= rows && y1 <= cols && x1 > x0 && y1 > y0) {
      roi.Image.Reset(state, CopyPart(state, image, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                                      static_cast<int>(y1)));
      roi.CutOut = true;
      roi.ScaleRows = static_cast<int>(std::trunc(L));
      roi.PixelScale = 1;
      roi.First = {Center.x - L / 2, Center.y - W / 2};
      roi.Last = {roi.First.x + L - 1, roi.First.y + W - 1};
    }
  }
  if (!roi.CutOut) {
    const double u = std::nearbyint(L * ResamplePercent / 100.0), v = std::nearbyint(W * ResamplePercent / 100.0);
    // Written as a negation so that a size that is not a number is refused too. The upper bound of
    // 67108864 pixels also keeps the casts below within int.
    if (!(u >= 1 && v >= 1 && u * v <= 64.0 * 1024 * 1024)) {
      SetStatusText("Bad ROI size");
      return false;
    }
    const int U = static_cast<int>(u), V = static_cast<int>(v);
    void* out = NewU8(state, U, V);
    roi.Image.Reset(state, out);
    // Samples start on the near edge and stop one step short of the far one. With a centre of 100,
    // a length of 40 and 20 rows, row 0 lies at 80, row 1 at 82 and row 19 at 118.
    auto at = [&](int i, int j) {
      return XYf{static_cast<float>(Center.x + (static_cast<double>(i) / U - 0.5) * L),
                 static_cast<float>(Center.y + (static_cast<double>(j) / V - 0.5) * W)};
    };
    roi.First = at(0, 0);
    roi.Last = at(U - 1, V - 1);
    for (int i = 0; i < U; ++i) {
      XYfArr row(static_cast<size_t>(V));
      for (int j = 0; j < V; ++j) row[static_cast<size_t>(j)] = at(i, j);
      const XYfArr p = LocalToPixXYfArr(*this, state, row);
      uint8_t* dst = kravik::matrRow<uint8_t>(out, i);
      for (int j = 0; j < V && j < static_cast<int>(p.size()); ++j) {
        // Positions outside the image take the nearest border pixel, so an area reaching over the
        // edge gets repeated border values rather than a read out of bounds.
        const float x = std::clamp(p[static_cast<size_t>(j)].x, 0.0f, static_cast<float>(rows - 1));
        const float y = std::clamp(p[static_cast<size_t>(j)].y, 0.0f, static_cast<float>(cols - 1));
        dst[j] = static_cast<uint8_t>(std::clamp(BilinearUint8(image, x, y), 0.0f, 255.0f));
      }
    }
    // Compares the diagonal from first to last sample in image pixels with the same diagonal in
    // area pixels. A 40 by 40 area sampled at 50 percent, without calibration, gives 2. A single
    // sample has no diagonal and gives 0.
    const XYf a = LocalToPixPoint(*this, state, roi.First), b = LocalToPixPoint(*this, state, roi.Last);
    const double d2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const double n2 = (u - 1) * (u - 1) + (v - 1) * (v - 1);
    roi.PixelScale = n2 > 0 ? static_cast<float>(std::sqrt(d2 / n2)) : 0.0f;
    roi.ScaleRows = U;
  }
  if (kravik::_errStr(state)) return false;
  roi_ = std::move(roi);
  return true;
}

// f must be the factor the variants were prepared with, as their decimated pictures are laid over
// an area reduced by f. Returns true when at least one match is numbered; weaker ones are drawn
// but do not count as success.
bool TTemplateFinder2::Search(void* image, int f) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  if (!MakeRoiImage(image)) return false;
  const void* roiImage = roi_.Image.Get();
  TArrOwner decimated(state, TF2DecimateMatrix(state, roiImage, f, false));
  if (!decimated) return false;
  const float L = Length.Effective(), W = Width.Effective();
  const float threshold = Threshold.Effective();
  // The search works with a lower limit so that near misses can be shown and counted: a threshold
  // of 150 at 80 percent lets scores from 120 through. The full threshold is applied later, in the
  // filter settings.
  const float raw = threshold * RawPercent / 100.0f;
  TTF2CorrelationSettings cs;
  cs.TrueMask = TrueMask;
  cs.UseNorm = UseNorm;
  cs.Limits.MinIntensActive = MinIntensActive, cs.Limits.MinIntens = MinIntens.Effective();
  cs.Limits.MaxIntensActive = MaxIntensActive, cs.Limits.MaxIntens = MaxIntens.Effective();
  cs.Limits.MinSTDActive = MinSTDActive, cs.Limits.MinSTD = MinSTD.Effective();
  cs.Limits.MaxSTDActive = MaxSTDActive, cs.Limits.MaxSTD = MaxSTD.Effective();
  // Local units per row of the area image, used to turn match positions back into local
  // coordinates: a length of 40 in 20 rows gives 2. Columns use the same factor, as both
  // directions are resampled by one percentage.
  const float scale = roi_.ScaleRows > 0 ? L / static_cast<float>(roi_.ScaleRows) : 1.0f;
  const XYf origin{Center.x - L / 2, Center.y - W / 2};

  std::vector<TTF2MatchRecord> records;
  for (size_t ti = 0; ti < Templates.size(); ++ti) {
    const TTF2Template& t = Templates[ti];
    // Skipped templates keep their number, because TemplateNumber comes from the position in the
    // list and not from a count of those searched.
    if (!t.Active || t.Prepared.empty()) continue;
    for (const auto& sizeRow : t.Prepared)
      for (const TTF2Prepared& p : sizeRow) {
        const std::vector<XYf>* sub = p.HasSubPoints ? &p.SubPoints : nullptr;
        bool tooSmall = false;
        std::vector<TTF2Candidate> c =
            CorrelateTemplate(state, decimated.Get(), p.Decimated.Get(), p.DecimatedMask.Get(), p.DecimatedSpans,
                              p.DecimatedMasked, sub, raw, f, cs, tooSmall);
        // Just a status text: the remaining variants are still tried, since a smaller size may
        // fit.
        if (tooSmall) SetStatusText("Resampled image too small for template");
        // The first pass found positions on the reduced picture, so they are followed up on the
        // full one. With a factor of 1 nothing was reduced and there is nothing to refine.
        if (f != 1 && !c.empty())
          c = RefineCandidates(state, roiImage, p.Full.Get(), p.FullMask.Get(), p.FullSpans, p.FullMasked, sub, raw, f,
                               c, cs);
        if (c.empty()) continue;
        const int h = MatrRows(p.Full.Get()), w = MatrCols(p.Full.Get());
        // Distance from the first pixel to the middle of the variant; added to the candidate's
        // position, it gives the middle of the match. With 21 rows E is 10, so a candidate at row
        // 30 has its middle at row 40.
        const float E = (h - 1) / 2.0f, F = (w - 1) / 2.0f;
        // the stored centre is in unscaled template pixels: it follows the size
        const float z = p.Size / 100.0f;
        // The four corners and the taught centre, measured from the middle of the variant, so that
        // one rotation about that middle carries them all. The corners go round in order, which
        // Publish needs for drawing and for the side lengths.
        const XYf rel[5] = {{-h / 2.0f, -w / 2.0f}, {h / 2.0f, -w / 2.0f}, {h / 2.0f, w / 2.0f},
                            {-h / 2.0f, w / 2.0f}, {t.Center.x * z - E, t.Center.y * z - F}};
        XYf rot[5];
        for (int k = 0; k < 5; ++k) rot[k] = Rotated(rel[k], p.Angle);
        for (const TTF2Candidate& cand : c) {
          TTF2MatchRecord r;
          r.Score = cand.Score, r.SubScore = cand.SubScore, r.Intensity = cand.Intensity, r.Deviation = cand.Deviation;
          XYf ref[5];
          for (int k = 0; k < 5; ++k)
            ref[k] = {(rot[k].x + cand.Position.x + E) * scale + origin.x, (rot[k].y + cand.Position.y + F) * scale + origin.y};
          for (int k = 0; k < 4; ++k) r.Corners[k] = ref[k];
          r.Center = ref[4];
          r.TemplateNumber = static_cast<int>(ti) + 1;
          r.Size = p.Size;
          // The variant's angle and the template's own are added and brought into the range from 0
          // up to, but not including, 360: -10 becomes 350, and 90 with 300 becomes 30. The added
          // 360 covers sums down to -360.
          float a = p.Angle + t.Angle + 360.0f;
          while (a >= 360.0f) a -= 360.0f;
          r.Angle = a;
          // With a sub threshold of 100, a sub score of 120 is accepted, or refused when the test
          // is inverted. A refused match is still recorded; it counts in RawCount and is left to
          // FilterAndOrder.
          r.Accepted = t.SubActive ? ((r.SubScore >= t.SubThreshold.Effective()) != t.InvSubThreshold) : true;
          records.push_back(r);
        }
      }
  }
  SetFloatValue("RawCount", static_cast<double>(records.size()));

  TTF2FilterSettings fs;
  fs.MinCenterXActive = MinCenterXActive, fs.MinCenterX = MinCenterX.Effective();
  fs.MaxCenterXActive = MaxCenterXActive, fs.MaxCenterX = MaxCenterX.Effective();
  fs.MinCenterYActive = MinCenterYActive, fs.MinCenterY = MinCenterY.Effective();
  fs.MaxCenterYActive = MaxCenterYActive, fs.MaxCenterY = MaxCenterY.Effective();
  fs.MinDistActive = MinDistActive, fs.MinDist = MinDist.Effective(), fs.MinDistPix = MinDistPix;
  float smallest = 1.0e30f;
  for (const TTF2Template& t : Templates)
    if (t.Image) smallest = std::min(smallest, (MatrRows(t.Image.Get()) + MatrCols(t.Image.Get())) / 2.0f);
  // A distance derived from the template with the smallest mean side: 40 by 20 pixels have a mean
  // of 30 and give 22.5. Inactive templates count here as well.
  fs.AutoMinDist = 0.75f * smallest;
  fs.KeepStrongest = KeepStrongest, fs.MaxCountActive = MaxCountActive, fs.MaxCount = EffectiveMaxCount();
  fs.SortOrder = SortOrder, fs.AscendingScore = AscendingScore, fs.AscendingX = AscendingX, fs.AscendingY = AscendingY;
  fs.DistThreshold = DistThreshold, fs.DistThresholdY = DistThresholdY;
  fs.Threshold = threshold;
  // The function passed along maps local positions to image pixels, which the filter cannot do
  // itself because the mapping belongs to the tool.
  const std::vector<TTF2Emitted> emitted =
      FilterAndOrder(records, fs, [&](XYf p) { return LocalToPixPoint(*this, state, p); });
  Publish(records, emitted);
  return std::any_of(emitted.begin(), emitted.end(), [](const TTF2Emitted& e) { return e.Number > 0; });
}

// Draws the emitted matches and writes the results in one pass. Number 0 marks a match below the
// threshold, number 1 the best. Record is an index into records, and TemplateNumber counts from 1,
// so Templates must be the same list that Search used.
void TTemplateFinder2::Publish(const std::vector<TTF2MatchRecord>& records, const std::vector<TTF2Emitted>& emitted) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  XYfArr centers;
  std::string names;
  int counted = 0, low = 0;
  float minScore = 0, maxScore = 0, sum = 0;
  for (const TTF2Emitted& e : emitted) {
    const TTF2MatchRecord& r = records[static_cast<size_t>(e.Record)];
    const TTF2Template& t = Templates[static_cast<size_t>(r.TemplateNumber - 1)];
    const bool isLow = e.Number == 0;
    const bool best = e.Number == 1;
    const char* rectItem = isLow ? "LowMatchRects" : best ? "BestMatchRect" : "MatchRects";
    const char* centerItem = isLow ? "LowMatchCenters" : best ? "BestMatchCenter" : "MatchCenters";
    const char* axesItem = isLow ? "LowMatchAxes" : best ? "BestMatchAxes" : "MatchAxes";
    const char* textItem = isLow ? "LowMatchDescription" : best ? "BestDescription" : "Description";
    std::vector<XYf> corners;
    for (const XYf& c : r.Corners) corners.push_back(LocalToPixPoint(*this, state, c));
    AddOverlayPolygon(corners, rectItem, 0, 1, 0, 0, true);
    const XYf pc = LocalToPixPoint(*this, state, r.Center);
    AddOverlayPolygon({pc}, centerItem, 5, 1, 3, 4, false);
    auto dist = [](XYf a, XYf b) { return std::hypot(a.x - b.x, a.y - b.y); };
    // Corner 1 adjoins both sides measured here, so this is the shorter side of the match. The
    // axes get half of it, which keeps them inside the rectangle.
    const float h = std::min(dist(r.Corners[0], r.Corners[1]), dist(r.Corners[2], r.Corners[1]));
    const XYf d{static_cast<float>(std::cos(r.Angle * kDeg)), static_cast<float>(std::sin(r.Angle * kDeg))};
    const XYf n{-d.y, d.x};
    std::vector<Lin2f> axes;
    for (XYf dir : {d, n}) {
      // Built in local coordinates and mapped afterwards, so the drawn axes follow the reference
      // system and any calibration.
      const Lin2f line{r.Center, {dir.x * h / 2, dir.y * h / 2}};
      axes.push_back(LocalToPixLine(*this, state, line));
    }
    AddOverlayLines(axes, axesItem, 5, 1, 14, 3, false);
    std::vector<std::string> parts;
    if (IncludeOrder && !isLow) parts.push_back(std::to_string(e.Number));
    if (IncludeScore) parts.push_back(FormatNumber("%.0f", r.Score));
    if (IncludeIndex && IncludeName)
      parts.push_back(std::to_string(r.TemplateNumber) + ":" + t.Name);
    else if (IncludeIndex)
      parts.push_back(std::to_string(r.TemplateNumber));
    else if (IncludeName)
      parts.push_back(t.Name);
    if (IncludePosition) parts.push_back("(" + FormatNumber("%.1f", r.Center.x) + "," + FormatNumber("%.1f", r.Center.y) + ")");
    if (IncludeAngle) parts.push_back(FormatNumber("%.0f", r.Angle) + "\u00B0");
    if (IncludeSize) parts.push_back(FormatNumber("%.0f", r.Size) + "%");
    std::string text = "  ";
    for (size_t k = 0; k < parts.size(); ++k) text += (k ? ", " : "") + parts[k];
    AddOverlayText(pc, textItem, text);
    // Weak matches end here: they are drawn and counted in low, but leave no trace in names,
    // centres, scores or numbered results.
    if (isLow) {
      ++low;
      continue;
    }
    ++counted;
    if (counted > 1) names += NamesSeparator;
    names += t.Name;
    centers.push_back(r.Center);
    // The first accepted match sets both bounds; starting from 0 would make the lowest score 0
    // whatever the matches are.
    minScore = counted == 1 ? r.Score : std::min(minScore, r.Score);
    maxScore = counted == 1 ? r.Score : std::max(maxScore, r.Score);
    sum += r.Score;
    // Just the numbered results are limited. Matches beyond MaxResults still enter the count, the
    // score figures, AllCenters and AllNames.
    if (counted <= MaxResults) {
      SetPointValue(IndexedName("MatchCenter", counted), r.Center);
      SetFloatValue(IndexedName("Score", counted), r.Score);
      SetFloatValue(IndexedName("SubScore", counted), r.SubScore);
      SetFloatValue(IndexedName("TemplateNumber", counted), r.TemplateNumber);
      SetStringValue(IndexedName("Name", counted), t.Name);
      SetFloatValue(IndexedName("Angle", counted), r.Angle);
      SetFloatValue(IndexedName("Size", counted), r.Size);
      SetFloatValue(IndexedName("Intensity", counted), r.Intensity);
      SetFloatValue(IndexedName("STD", counted), r.Deviation);
    }
  }
  SetXYArrayValue("AllCenters", centers);
  SetStringValue("AllNames", names);
  SetMatchScoreResults(*this, counted, minScore, maxScore, sum, low);
  // Marks the middle of the search area when nothing was found; a match below the threshold is
  // enough to suppress the mark.
  if (counted == 0 && low == 0)
    AddOverlayPolygon({LocalToPixPoint(*this, state, Center)}, "Error", 5, 1, 21, 4, false);
}

// Wraps Search with an input check, error reporting and the handling of temporary arrays. Anything
// but an 8-bit matrix is refused before an array is made.
bool TTemplateFinder2::Execute(void* image) {
  if (!IsMatrixArray(image) || ArrElemType(image) != kravik::t::uint8) {
    SetStatusText("Bad image pointer");
    return false;
  }
  const int f = DecimationInUse();
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  // The chain opened here is matched by DeleteUnkept at the end. The catch in between lets a run
  // that throws reach that call too, so do not add a return between the two.
  kravik::_newArrChain(state);
  bool result = false;
  try {
    result = Search(image, f);
    XYf best;
    bool valid = false;
    // The first match becomes the origin of the tool's own system: the parent system is applied
    // first, then the shift to the match, then the turn back by its angle, so the match centre
    // maps to (0, 0). Publish must have set the two results read here. Without a valid match
    // ChildSystem is not touched.
    if (result && GetPointValue(IndexedName("MatchCenter", 1), best, valid) && valid) {
      const double angle = GetResultFloat(IndexedName("Angle", 1));
      ChildSystem = MulM33f3(GetReferenceSystem(), TranslationM33f(-best.x, -best.y),
                             RotationM33f(-angle * kDeg));
    }
  } catch (const std::exception& e) {
    result = false;
    ReportError(std::string("EXCEPTION: ") + e.what());
  }
  // The error has to be cleared once reported, or MakeRoiImage would find it in the next run and
  // fail because of it.
  if (const char* err = kravik::_errStr(state)) {
    ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
  }
  DeleteUnkept(state, 1);
  return result;
}

// Gives centre and extents of the rectangle. Text that cannot be parsed and fewer than 4 points
// return false, and the outputs must not be used then.
bool TTemplateFinder2::TextToRectangle(const std::string& text, float& cx, float& cy, float& ex, float& ey) {
  int kind = 0;
  XYfArr points;
  try {
    points = StrToXYfArrWithKind(text, 0, kind);
  } catch (const std::exception&) {
    points.clear();
  }
  return points.size() >= 4 && PolygonToRectangle(points, cx, cy, ex, ey);
}

// Turns a local rectangle into rows and columns of roi_, the end exclusive. With an area from 80
// to 119 in 40 rows, a centre of 100 and an extent of 20 give rows 10 to 31.
bool TTemplateFinder2::RectangleToRoiBox(float cx, float cy, float ex, float ey, Box2i& box) const {
  if (!roi_.Image) return false;
  const void* img = roi_.Image.Get();
  const int rows = MatrRows(img), cols = MatrCols(img);
  const double dx = roi_.Last.x - roi_.First.x, dy = roi_.Last.y - roi_.First.y;
  // An area one sample wide has no span to divide by; the -1 makes the range check below refuse
  // the rectangle.
  auto rowOf = [&](double x) { return dx != 0 ? std::trunc(rows * (x - roi_.First.x) / dx) : -1.0; };
  auto colOf = [&](double y) { return dy != 0 ? std::trunc(cols * (y - roi_.First.y) / dy) : -1.0; };
  const double r0 = rowOf(cx - ex / 2), c0 = colOf(cy - ey / 2);
  const double r1 = rowOf(cx + ex / 2 + 1), c1 = colOf(cy + ey / 2 + 1);
  // Written as a negation so that values that are not numbers fail as well. An edge less than one
  // pixel before the start has been cut to 0 and passes.
  if (!(r0 >= 0 && c0 >= 0 && r1 <= rows && c1 <= cols && r1 > r0 && c1 > c0)) return false;
  box = {{static_cast<int>(r0), static_cast<int>(c0)}, {static_cast<int>(r1), static_cast<int>(c1)}};
  return true;
}

// Cuts the template out of the area image of the last search, not out of a new picture. A known
// name is taught again: picture, mask, date, centre and sub box are replaced, while Active, Angle
// and the sub threshold's value stay. The sub-image check is switched off and its link removed in
// either case.
bool TTemplateFinder2::TeachTemplate(const std::string& name, const std::string& value) {
  float cx = 0, cy = 0, ex = 0, ey = 0;
  if (!TextToRectangle(value, cx, cy, ex, ey)) {
    ReportError("ERROR: Invalid rectangle specified");
    return false;
  }
  if (!roi_.Image) {
    ReportError("ERROR: No resampled picture available");
    return false;
  }
  Box2i ib{{0, 0}, {0, 0}};
  if (!RectangleToRoiBox(cx, cy, ex, ey, ib)) {
    ReportError("ERROR: Rectangle outside ROI");
    return false;
  }
  const void* img = roi_.Image.Get();
  const int rows = MatrRows(img), cols = MatrCols(img);
  const double dx = roi_.Last.x - roi_.First.x, dy = roi_.Last.y - roi_.First.y;
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  const int R0 = ib.min.x, C0 = ib.min.y, R1 = ib.max.x, C1 = ib.max.y;
  const int h = R1 - R0, w = C1 - C0;
  // Turns whole rows and columns back into local positions, so that the rectangle drawn at the end
  // shows the pixels really cut and not the one asked for.
  auto xOf = [&](int r) { return static_cast<float>(roi_.First.x + dx * r / rows); };
  auto yOf = [&](int c) { return static_cast<float>(roi_.First.y + dy * c / cols); };
  const float x0 = xOf(R0), y0 = yOf(C0), x1 = xOf(R1), y1 = yOf(C1);

  auto it = std::find_if(Templates.begin(), Templates.end(), [&](const TTF2Template& t) { return t.Name == name; });
  if (it == Templates.end()) {
    TTF2Template t;
    t.Active = true;
    t.Name = name;
    t.SubThreshold = {100, nullptr};
    t.InvSubThreshold = false;
    t.Angle = 0;
    Templates.push_back(std::move(t));
    it = Templates.end() - 1;
  }
  TTF2Template& t = *it;
  t.Image.Reset(state, CopyPart(state, img, R0, C0, R1, C1));
  void* mask = NewU8(state, h, w);
  // 255 everywhere means that the whole rectangle takes part, until someone draws a mask.
  for (int r = 0; r < h; ++r) std::fill_n(kravik::matrRow<uint8_t>(mask, r), w, uint8_t{255});
  t.Mask.Reset(state, mask);
  t.Date = TodayDate();
  t.SubActive = false;
  // The sub box starts as roughly the middle 60 percent, rounded outwards: a height of 21 gives
  // rows 4 to 17. It has no effect until SubActive is set.
  t.SubBox = {{static_cast<int>(std::floor(0.2 * h)), static_cast<int>(std::floor(0.2 * w))},
              {static_cast<int>(std::ceil(0.8 * h)), static_cast<int>(std::ceil(0.8 * w))}};
  t.SubThreshold.Link = nullptr;
  // The centre lies on a whole pixel. Halves go to the even number in the default rounding mode,
  // so 21 rows give 10 and 23 give 12.
  t.Center = {std::nearbyint(h / 2.0f), std::nearbyint(w / 2.0f)};
  // This rebuilds the list, so neither t nor it may be used below; the drawing gets by with the
  // numbers computed before.
  TemplatesChanged();

  // Removes the rectangle of an earlier teaching, so that one at most is visible.
  if (TOverlay* o = Overlay()) o->DeleteItem("TemplateRect");
  const std::vector<XYf> rect = {LocalToPixPoint(*this, state, {x0, y0}), LocalToPixPoint(*this, state, {x1, y0}),
                                 LocalToPixPoint(*this, state, {x1, y1}), LocalToPixPoint(*this, state, {x0, y1})};
  // not one of the declared items: always shown, in blue
  if (TOverlay* o = Overlay()) {
    o->SetPen(1, 0xFF0000, 1);
    o->SetVertexStyle(0, 0xFF0000, 0);
    if (TOverlayPolygon* p = o->AddPolygon(rect)) {
      p->closed = true;
      p->name = "TemplateRect";
      p->SetVisible(true);
    }
    o->Refresh();
  }
  return true;
}

// Commands that change the search area run on to the drawing at the end; the others return from
// their own branch, and those not known here go to the base class. L and W are the constants, so a
// query for the area reports those even when a link is set.
bool TTemplateFinder2::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  const float L = Length.Value, W = Width.Value;
  if (IsSetRoiCmd(cmd)) {
    if (ConfigFrameOpen && OnPasteRoi) {
      OnPasteRoi();
      return true;
    }
    float x, y, l, w;
    // A box sets centre and size, a point just moves the area. The constants are changed here; a
    // linked Length or Width still decides the size in the search.
    if (GetSetRoiBox(cmd, x, y, l, w)) {
      Center = {x, y}, Length.Value = l, Width.Value = w;
    } else if (GetSetRoiPoint(cmd, x, y)) {
      Center = {x, y};
    } else {
      return false;
    }
  } else if (IsSetCenterCmd(cmd)) {
    float x, y, angle;
    // a point, or the common centre form whose angle this tool has no use for
    if (!GetSetCenterPoint(cmd, x, y) && !GetSetCenter(cmd, x, y, angle)) return false;
    Center = {x, y};
  } else if (IsGetRoiCmd(cmd)) {
    return ReplyRoiBox(cmd, Center.x, Center.y, L, W, answer);
  } else if (IsGetCenterCmd(cmd)) {
    return ReplyCenterPoint(cmd, Center.x, Center.y, answer);
  } else if (IsSetCmd(cmd, "TEMPLATE") && cmd.HasKey("NAME") && cmd.HasKey("VALUE")) {
    return TeachTemplate(cmd.GetValue("NAME"), cmd.GetValue("VALUE"));
  } else if (IsGetCmd(cmd, "TEMPLATENAMES")) {
    // each name a Python string literal, so that a script's ast.literal_eval gives the names
    std::vector<std::string> names;
    // Names come in list order, so the first one belongs to template number 1.
    for (const TTF2Template& t : Templates) names.push_back(t.Name);
    answer = PyStringTuple(names, '"');
    return true;
  } else if (IsGetCmd(cmd, "TEMPLATECOUNT")) {
    answer = std::to_string(Templates.size());
    return true;
  } else if (cmd.IsCommand("DELETE") && cmd.ValueEquals("OBJECT", "TEMPLATE") && cmd.HasKey("NAME")) {
    const std::string name = cmd.GetValue("NAME");
    auto it = std::find_if(Templates.begin(), Templates.end(), [&](const TTF2Template& t) { return t.Name == name; });
    // An unknown name is passed to the base class, which decides on the answer.
    if (it == Templates.end()) return TVisualCheckerTool::ExecuteCmd(cmd, answer);
    // Templates after the erased one move up, so their TemplateNumber in later results is one
    // lower.
    Templates.erase(it);
    TemplatesChanged();
    return true;
  } else if (cmd.IsCommand("DELETEALL")) {
    // The emptied list still has to go through TemplatesChanged, or VrkXML would keep the old
    // templates and bring them back at the next load.
    ClearTemplates();
    TemplatesChanged();
    return true;
  } else {
    return TVisualCheckerTool::ExecuteCmd(cmd, answer);
  }
  // a changed search area is shown at once
  if (TOverlay* o = Overlay()) o->Clear();
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  const float l = Length.Value, w = Width.Value;
  const XYf a{Center.x - l / 2, Center.y - w / 2}, b{Center.x + l / 2, Center.y + w / 2};
  AddOverlayPolygon({LocalToPixPoint(*this, state, a), LocalToPixPoint(*this, state, {b.x, a.y}),
                     LocalToPixPoint(*this, state, b), LocalToPixPoint(*this, state, {a.x, b.y})},
                    "ROI", 2, 1, 0, 0, true);
  if (TOverlay* o = Overlay()) o->Refresh();
  return true;
}

}  // namespace zyl
