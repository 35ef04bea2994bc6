/*
 * Searches an image region for a list of templates and publishes the best-scoring match, with
 * statistics on the candidates below the accept limit. Execute gives RunTemplateFinder two steps:
 * one that reloads the templates when the effective decimation factor has changed, and Search,
 * which scores them and ranks the merged candidates. The templates are stored as text in VrkXML,
 * so WriteTemplates has to refresh that text before it is saved and ReadTemplates has to follow
 * its loading. Limits, thresholds and the decimation factor can each follow a result item through
 * a pointer that ForgetItems resets.
 */
#include "tools/template/DovrelTemplateFinder.h"

#include <algorithm>
#include <cmath>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/NamedValues.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/XVrk2.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

namespace {

// An unset link is stored as an empty name, which FindLink turns back into null, so links survive
// a write and a read.
std::string FullNameOf(const TVectorItem* item) { return item ? item->GetFullName() : std::string(); }

bool LinkIsTool(const TVectorItem* item, const TCustomCheckerTool* tool) {
  return item && TCustomCheckerTool::ToolOfItem(item) == tool;
}

}  // namespace

TDovrelTemplateFinder::TDovrelTemplateFinder(TChecker& checker, const std::string& name)
    : TVisualCheckerTool(checker, name), document_(std::make_unique<TXVrk2>(TemplateDocumentName)) {}

TDovrelTemplateFinder::~TDovrelTemplateFinder() { ClearTemplates(); }

void TDovrelTemplateFinder::DefineItems() {
  TVisualCheckerTool::DefineItems();
  AddFloatResult("Count", "Number of matches", 0, "");
  AddFloatResult("NonAcceptCount", "No of matches below accept limit", 0, "");
  AddFloatResult("NonAcceptMin", "Minimum score below accept limit", 1, "");
  AddFloatResult("NonAcceptMax", "Maximum score below accept limit", 1, "");
  AddFloatResult("NonAcceptMean", "Mean score below accept limit", 1, "");
  AddFloatResult("RawCount", "No of matches raw", 0, "");
  AddPointResult(IndexedName("MatchCenter", 1), IndexedName("Match center", 1), 2, "");
  AddFloatResult(IndexedName("Score", 1), IndexedName("Score", 1), 0, "");
  AddFloatResult(IndexedName("TemplateNumber", 1), IndexedName("Template number", 1), 0, "");
  AddFloatResult(IndexedName("Intensity", 1), IndexedName("Intensity", 1), 1, "");
  AddFloatResult(IndexedName("STD", 1), IndexedName("Standard deviation", 1), 1, "");
  SetDefaultOverlayColor(0x00FFFF);
  const TItemColor def = DefaultOverlayColor();
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("BestMatchRect", true, 0x00FF00);
  OverlayItems().AddItem("BestMatchCenter", true, 0x00FF00);
  OverlayItems().AddItem("MatchRects", true, def);
  OverlayItems().AddItem("MatchCenters", true, def);
  OverlayItems().AddItem("LowMatchRects", true, 0x808000);
  OverlayItems().AddItem("LowMatchCenters", true, 0x808000);
  OverlayItems().AddItem("Error", true, 0x0000FF);
  // No effective factor is below 1, so 0 matches none and makes the next Execute reload the
  // templates.
  preparedFactor_ = 0;
}

// An item that IsResultBefore rejects is treated like an unknown name: the link becomes null and
// the constant beside it applies.
TVectorItem* TDovrelTemplateFinder::FindLink(const std::string& name) {
  if (name.empty()) return nullptr;
  TVectorItem* item = Checker().FindResultItem(name);
  return item && IsResultBefore(item) ? item : nullptr;
}

// Each setting's present value is passed as the default, so a key absent from the store leaves
// that setting as it was.
void TDovrelTemplateFinder::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  auto f = [&](const char* key, float cur) { return static_cast<float>(store.ReadFloat(section, key, cur)); };
  auto b = [&](const char* key, bool cur) { return store.ReadBool(section, key, cur); };
  // The default here is the present link's name, not its pointer, so even an unchanged link is
  // looked up again and is lost if FindLink no longer accepts it.
  auto link = [&](const char* key, TVectorItem* cur) { return FindLink(store.ReadString(section, key, FullNameOf(cur))); };
  RoiShape = static_cast<uint8_t>(store.ReadInteger(section, "RoiShape", RoiShape));
  Radius = f("Radius", Radius);
  // The centre needs the extended store interface; with a plain store it keeps its present value.
  if (auto* typed = dynamic_cast<IXXInifile*>(&store)) Center = typed->ReadXYf(section, "Center", Center);
  Angle = f("Angle", Angle);
  Length = f("Length", Length);
  Width = f("Width", Width);
  MinAccept.Active = b("MinAcceptActive", MinAccept.Active);
  MinAccept.Value = f("MinAccept", MinAccept.Value);
  MinAccept.Link = link("MinAcceptVID", MinAccept.Link);
  MinIntens.Active = b("MinIntensActive", MinIntens.Active);
  MaxIntens.Active = b("MaxIntensActive", MaxIntens.Active);
  MinIntens.Value = f("MinIntens", MinIntens.Value);
  MinIntens.Link = link("MinIntensVID", MinIntens.Link);
  MaxIntens.Value = f("MaxIntens", MaxIntens.Value);
  MaxIntens.Link = link("MaxIntensVID", MaxIntens.Link);
  MinSTD.Active = b("MinSTDActive", MinSTD.Active);
  MaxSTD.Active = b("MaxSTDActive", MaxSTD.Active);
  MinSTD.Value = f("MinSTD", MinSTD.Value);
  MinSTD.Link = link("MinSTDVID", MinSTD.Link);
  MaxSTD.Value = f("MaxSTD", MaxSTD.Value);
  MaxSTD.Link = link("MaxSTDVID", MaxSTD.Link);
  Decimate = b("Decimate", Decimate);
  DecimateFactor = store.ReadInteger(section, "DecimateFactor", DecimateFactor);
  DecimateFactorLink = link("DecimateFactorParam", DecimateFactorLink);
  DecimateKind = static_cast<uint8_t>(store.ReadInteger(section, "DecimateKind", DecimateKind));
  VrkXML = store.ReadString(section, "VrkXML", VrkXML);
  // Has to come last: it parses VrkXML and prepares the templates with the decimation settings
  // read above.
  ReadTemplates();
}

void TDovrelTemplateFinder::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  // Rebuilds VrkXML from the Templates list; without it the WriteString at the end would save the
  // text of an earlier state.
  WriteTemplates();
  store.WriteInteger(section, "RoiShape", RoiShape);
  store.WriteFloat(section, "Radius", Radius);
  if (auto* typed = dynamic_cast<IXXInifile*>(&store)) typed->WriteXYf(section, "Center", Center);
  store.WriteFloat(section, "Angle", Angle);
  store.WriteFloat(section, "Length", Length);
  store.WriteFloat(section, "Width", Width);
  // Writes a limit as three keys: switch, constant and link name. The key names have to match
  // those in ReadConfig.
  auto limit = [&](const char* active, const char* value, const char* vid, const TLimit& l) {
    store.WriteBool(section, active, l.Active);
    store.WriteFloat(section, value, l.Value);
    store.WriteString(section, vid, FullNameOf(l.Link));
  };
  limit("MinAcceptActive", "MinAccept", "MinAcceptVID", MinAccept);
  limit("MinIntensActive", "MinIntens", "MinIntensVID", MinIntens);
  limit("MaxIntensActive", "MaxIntens", "MaxIntensVID", MaxIntens);
  limit("MinSTDActive", "MinSTD", "MinSTDVID", MinSTD);
  limit("MaxSTDActive", "MaxSTD", "MaxSTDVID", MaxSTD);
  store.WriteBool(section, "Decimate", Decimate);
  store.WriteInteger(section, "DecimateFactor", DecimateFactor);
  store.WriteString(section, "DecimateFactorParam", FullNameOf(DecimateFactorLink));
  store.WriteInteger(section, "DecimateKind", DecimateKind);
  store.WriteString(section, "VrkXML", VrkXML);
}

// Covers the same links as ForgetItems: the six of the finder and one threshold link per template.
// A new link has to be entered in both methods, and in ReadConfig and WriteConfig if it is to be
// stored.
bool TDovrelTemplateFinder::DependsOn(const TCustomCheckerTool* tool) const {
  if (TVisualCheckerTool::DependsOn(tool)) return true;
  if (!tool) return false;
  for (const TVectorItem* l : {DecimateFactorLink, MinAccept.Link, MinIntens.Link, MaxIntens.Link, MinSTD.Link, MaxSTD.Link})
    if (LinkIsTool(l, tool)) return true;
  for (const TTemplateRecord& t : Templates)
    if (LinkIsTool(t.ThresholdLink, tool)) return true;
  return false;
}

// The loops below compare addresses without reading the items, and reset a matching link to null
// so that its constant takes over.
void TDovrelTemplateFinder::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TVisualCheckerTool::ForgetItems(items);
  for (const TVectorItem* i : items) {
    for (TVectorItem** l : {&DecimateFactorLink, &MinAccept.Link, &MinIntens.Link, &MaxIntens.Link, &MinSTD.Link,
                            &MaxSTD.Link})
      if (*l == i) *l = nullptr;
    for (TTemplateRecord& t : Templates)
      if (t.ThresholdLink == i) t.ThresholdLink = nullptr;
  }
}

int TDovrelTemplateFinder::EffectiveDecimateFactor() const {
  if (!Decimate) return 1;
  const double v = DecimateFactorLink ? std::floor(DecimateFactorLink->Value()) : DecimateFactor;
  // Gives a whole factor of at least 1. A linked 3.7 is floored to 3, while 0.5 becomes 0 and so
  // yields 1. NaN fails both comparisons and also yields 1, and the upper bound keeps the cast
  // within int.
  return v >= 1 && v < 1e6 ? static_cast<int>(v) : 1;
}

void TDovrelTemplateFinder::PrepareTemplates() {
  for (TTemplateRecord& t : Templates) t.SubActive = false;  // this finder has no sub-image
  // The qualifier is needed because the member function of the same name hides the free one. The
  // global array state stands in when the tool has none of its own.
  zyl::PrepareTemplates(ArrState ? ArrState : GlobalArrState, Templates, EffectiveDecimateFactor(), DecimateKind);
}

void TDovrelTemplateFinder::WriteTemplates() {
  VrkXML = WriteTemplateDocument(*document_, Templates, TTemplateKeys::Reduced);
}

// Replaces the list with what VrkXML holds, so edits to Templates that WriteTemplates has not yet
// put into the text are lost. Threshold links are resolved through FindLink and follow its rule.
// When the text cannot be read, the error is reported and nothing is prepared.
void TDovrelTemplateFinder::ReadTemplates() {
  ClearTemplates();
  std::string error;
  if (!ReadTemplateDocument(*document_, VrkXML, ArrState ? ArrState : GlobalArrState,
                            [this](const std::string& n) { return FindLink(n); }, Templates, error,
                            TTemplateKeys::Reduced)) {
    ReportError("Error in configured XML string");
    return;
  }
  PrepareTemplates();
}

bool TDovrelTemplateFinder::Execute(void* image) {
  auto prepare = [this] {
    const int f = EffectiveDecimateFactor();
    // A linked factor can change between images, and prepared templates fit just the factor they
    // were made for. The factor is noted even after a failed read, so the same text is not parsed
    // again for each image.
    if (f != preparedFactor_) {
      ReadTemplates();
      preparedFactor_ = f;
    }
    return !Templates.empty();
  };
  return RunTemplateFinder(*this, image, prepare, [this](void* m) { return Search(m); });
}

// Returns true when at least one candidate reaches the accept limit. Candidates of all usable
// templates compete in one list, so the best match may come from any of them.
bool TDovrelTemplateFinder::Search(void* image) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  // The matrix test comes first, so the element type is asked only of a matrix; element types
  // other than uint8 are refused.
  if (!IsMatrixArray(image) || ArrElemType(image) != kravik::t::uint8) {
    SetStatusText("Bad image pointer");
    return false;
  }
  const int f = EffectiveDecimateFactor();
  // The region is built in the tool's local coordinates and converted to pixels before the search
  // region is cut out.
  const std::vector<XYf> pix =
      LocalToPixXYfArr(*this, state, TemplateRoiPolygon(RoiShape, Center, Angle, Length, Width, Radius));
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return false;
  TSearchRegion sr;
  bool outside = false;
  if (!BuildSearchRegion(*this, state, image, pix, f, DecimateKind, Templates, space, sr, outside)) {
    if (outside) SetStatusText("ROI outside image or decimated ROI not large enough");
    return false;
  }
  TWindowLimits limits;
  // Effective values are fetched even for inactive limits; the Active flags decide whether they
  // count.
  limits.MinIntensActive = MinIntens.Active, limits.MinIntens = MinIntens.Effective();
  limits.MaxIntensActive = MaxIntens.Active, limits.MaxIntens = MaxIntens.Effective();
  limits.MinSTDActive = MinSTD.Active, limits.MinSTD = MinSTD.Effective();
  limits.MaxSTDActive = MaxSTD.Active, limits.MaxSTD = MaxSTD.Effective();
  std::vector<TTemplateCandidate> all;
  for (size_t ti = 0; ti < Templates.size(); ++ti) {
    const TTemplateRecord& t = Templates[ti];
    if (!t.Active || !t.Prepared) continue;
    const float threshold = t.EffectiveThreshold();
    TScoreMaps maps;
    if (!ScoreTemplate(state, sr.Region, sr.Positions, t, limits, threshold, maps)) {
      // One template that cannot be scored does not end the search: the others still compete, and
      // the run may succeed with this status text set.
      SetStatusText("ROI outside image or decimated ROI not large enough");
      continue;
    }
    std::vector<TTemplateCandidate> c =
        TemplateCandidates(state, sr.Region, maps, t, static_cast<int>(ti), threshold, f, sr.Origin);
    all.insert(all.end(), c.begin(), c.end());
  }
  // Counted before the cut to MaxCandidates: with 40 candidates RawCount is 40, while the loop
  // below looks at 15.
  SetFloatValue("RawCount", static_cast<double>(all.size()));
  // The stable sort keeps equal scores in the order they were added, so on a tie the template
  // earlier in the list wins.
  std::stable_sort(all.begin(), all.end(),
                   [](const TTemplateCandidate& a, const TTemplateCandidate& b) { return a.Score > b.Score; });
  const size_t k = std::min<size_t>(all.size(), MaxCandidates);
  // With the limit inactive, any score of 0 or more is accepted.
  const float accept = MinAccept.Active ? MinAccept.Effective() : 0.0f;
  int matches = 0, low = 0;
  // These start values give way to the first low score as long as scores lie between 0 and 100000.
  float lowMin = 100000, lowMax = 0, lowSum = 0;
  for (size_t i = 0; i < k; ++i) {
    const TTemplateCandidate& c = all[i];
    if (c.Score >= accept) {
      // Scores fall along the list, so the first accepted candidate is the best. With a limit of
      // 150 and scores 180, 160, 140 and 120, 180 is published, 160 is only drawn, and the low
      // ones give count 2, minimum 120, maximum 140 and mean 130.
      if (++matches == 1) {
        SetPointValue(IndexedName("MatchCenter", 1), PixToLocalPoint(*this, state, c.Center));
        SetFloatValue(IndexedName("Score", 1), c.Score);
        SetFloatValue(IndexedName("TemplateNumber", 1), c.TemplateNumber);
        SetFloatValue(IndexedName("Intensity", 1), c.Intensity);
        SetFloatValue(IndexedName("STD", 1), c.STD);
        DrawCandidate(*this, c, "BestMatchRect", "BestMatchCenter");
      } else {
        DrawCandidate(*this, c, "MatchRects", "MatchCenters");
      }
    } else {
      ++low;
      lowMin = std::min(lowMin, c.Score);
      lowMax = std::max(lowMax, c.Score);
      lowSum += c.Score;
      DrawCandidate(*this, c, "LowMatchRects", "LowMatchCenters");
    }
  }
  // Count is 0 or 1 however many matches were drawn.
  SetFloatValue("Count", matches > 0 ? 1 : 0);
  SetFloatValue("NonAcceptCount", low);
  // Guards the division; without low candidates this run does not set the three statistics.
  if (low > 0) {
    SetFloatValue("NonAcceptMin", lowMin);
    SetFloatValue("NonAcceptMax", lowMax);
    SetFloatValue("NonAcceptMean", lowSum / static_cast<float>(low));
  }
  // Drawn only when there was no candidate at all; low candidates already have their own overlays.
  if (matches == 0 && low == 0) DrawFailureMarker(*this, sr.Center);
  return matches > 0;
}

bool TDovrelTemplateFinder::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  // Shape 1 answers as a line whose length is Radius; other shapes answer as a rotated box.
  if (IsGetRoiCmd(cmd)) {
    if (RoiShape == 1) return ReplyRoiLine(cmd, Center.x, Center.y, Radius, Angle, answer);
    return ReplyRoiRotatedBox(cmd, Center.x, Center.y, Length, Width, Angle, answer);
  }
  if (IsSetRoiCmd(cmd)) {
    // An open configuration frame takes the whole command, so the tool's own region stays
    // unchanged here.
    if (ConfigFrameOpen && OnPasteRoi) {
      OnPasteRoi();
      return true;
    }
    float x, y, a, l, w;
    std::string value;
    // the centre form is not taken by this finder
    float cx, cy, ca;
    // Tested before the other forms, so that a centre text is refused and not tried as one of
    // them.
    if (GetSetRoiValue(cmd, value) && ParseCenterText(value, cx, cy, ca)) return false;
    // A point moves the region and leaves its size and angle alone.
    if (GetSetRoiPoint(cmd, x, y)) {
      Center = {x, y};
      return true;
    }
    if (GetSetRoiLine(cmd, x, y, l, a)) {
      if (RoiShape == 1) {
        Center = {x, y}, Angle = a, Radius = l;
      } else {
        // For a box the line sets length and angle, Width stays, and the centre is rounded to
        // whole numbers: 10.6 becomes 11.
        Center = {std::nearbyint(x), std::nearbyint(y)}, Angle = a, Length = l;
      }
      return true;
    }
    if (RoiShape != 1 && GetSetRoiRotatedBox(cmd, x, y, l, w, a)) {
      Center = {x, y}, Angle = a, Length = l, Width = w;
      return true;
    }
    return false;
  }
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
