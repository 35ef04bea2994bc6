/*
 * Finds taught templates in a grey image and publishes the ranked matches as results and overlays.
 * The templates live as text in VrkXML and as records in Templates; ReadTemplates rebuilds the
 * records from the text and prepares them for the current decimation factor, and WriteTemplates
 * goes the other way. Execute reads them again when that factor has changed, then Search scores
 * the active templates, pools the candidates, thins them by distance and splits them at the accept
 * limit. Settings may be linked to results of earlier tools, and a linked value then replaces the
 * stored one.
 */
#include "tools/template/TemplateFinder.h"

#include <algorithm>
#include <cmath>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/NamedValues.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

std::string FullNameOf(const TVectorItem* item) { return item ? item->GetFullName() : std::string(); }

bool LinkIsTool(const TVectorItem* item, const TCustomCheckerTool* tool) {
  return item && TCustomCheckerTool::ToolOfItem(item) == tool;
}

}  // namespace

float TTemplateFinder::TLimit::Effective() const { return Link ? static_cast<float>(Link->Value()) : Value; }

TTemplateFinder::TTemplateFinder(TChecker& checker, const std::string& name)
    : TVisualCheckerTool(checker, name), document_(std::make_unique<TVrkXXInifile>(TemplateDocumentName)) {}

TTemplateFinder::~TTemplateFinder() { ClearTemplates(); }

void TTemplateFinder::DefineItems() {
  TVisualCheckerTool::DefineItems();
  AddFloatResult("Count", "Number of matches", 0, "");
  AddFloatResult("NonAcceptCount", "No of matches below accept limit", 0, "");
  AddFloatResult("NonAcceptMin", "Minimum score below accept limit", 1, "");
  AddFloatResult("NonAcceptMax", "Maximum score below accept limit", 1, "");
  AddFloatResult("NonAcceptMean", "Mean score below accept limit", 1, "");
  AddFloatResult("RawCount", "No of matches raw", 0, "");
  AddFloatResult("MaxScore", "Best score", 0, "");
  // One set of results per match slot; Search never fills a slot beyond MaxMatches, so the names
  // it sets exist here.
  for (int i = 1; i <= MaxMatches; ++i) {
    AddPointResult(IndexedName("MatchCenter", i), IndexedName("Match center", i), 2, "");
    AddFloatResult(IndexedName("Score", i), IndexedName("Score", i), 0, "");
    AddFloatResult(IndexedName("SubScore", i), IndexedName("Subimage score", i), 0, "");
    AddFloatResult(IndexedName("TemplateNumber", i), IndexedName("Template number", i), 0, "");
    AddTextResult(IndexedName("Name", i), IndexedName("Template name", i));
    AddFloatResult(IndexedName("Intensity", i), IndexedName("Intensity", i), 1, "");
    AddFloatResult(IndexedName("STD", i), IndexedName("Standard deviation", i), 1, "");
  }
  SetDefaultOverlayColor(0x00FFFF);
  // The default must be set before it is read here, as the plain matches take their colour from
  // it.
  const TItemColor def = DefaultOverlayColor();
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("BestMatchRect", true, 0x00FF00);
  OverlayItems().AddItem("BestMatchCenter", true, 0x00FF00);
  OverlayItems().AddItem("MatchRects", true, def);
  OverlayItems().AddItem("MatchCenters", true, def);
  OverlayItems().AddItem("LowMatchRects", true, 0x808000);
  OverlayItems().AddItem("LowMatchCenters", true, 0x808000);
  OverlayItems().AddItem("Error", true, 0x0000FF);
  // No effective factor is 0, so the first Execute is bound to read and prepare the templates.
  preparedFactor_ = 0;
}

TVectorItem* TTemplateFinder::FindLink(const std::string& name) {
  if (name.empty()) return nullptr;
  TVectorItem* item = Checker().FindResultItem(name);
  // only results of earlier tools can feed a setting
  return item && IsResultBefore(item) ? item : nullptr;
}

// The current value is the default of each read, so a missing key leaves its setting as it was.
// The decimation settings and VrkXML must be read before ReadTemplates, which parses the text and
// prepares the templates with the factor then in force.
void TTemplateFinder::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  auto f = [&](const char* key, float cur) { return static_cast<float>(store.ReadFloat(section, key, cur)); };
  auto b = [&](const char* key, bool cur) { return store.ReadBool(section, key, cur); };
  auto link = [&](const char* key, TVectorItem* cur) { return FindLink(store.ReadString(section, key, FullNameOf(cur))); };
  RoiShape = static_cast<uint8_t>(store.ReadInteger(section, "RoiShape", RoiShape));
  Radius = f("Radius", Radius);
  if (auto* typed = dynamic_cast<IXXInifile*>(&store)) Center = typed->ReadXYf(section, "Center", Center);
  Angle = f("Angle", Angle);
  Length = f("Length", Length);
  Width = f("Width", Width);
  MaxCount.Active = b("MaxCountActive", MaxCount.Active);
  MaxCount.Value = static_cast<float>(store.ReadInteger(section, "MaxCount", static_cast<int>(MaxCount.Value)));
  MaxCount.Link = link("MaxCountVID", MaxCount.Link);
  MinAccept.Active = b("MinAcceptActive", MinAccept.Active);
  MinAccept.Value = f("MinAccept", MinAccept.Value);
  MinAccept.Link = link("MinAcceptVID", MinAccept.Link);
  MinDist.Active = b("MinDistActive", MinDist.Active);
  MinDist.Value = f("MinDist", MinDist.Value);
  MinDist.Link = link("MinDistVID", MinDist.Link);
  MinDistPix = b("MinDistPix", MinDistPix);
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
  ReadTemplates();
}

void TTemplateFinder::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  // Comes before VrkXML is stored, so the text saved holds the present Templates.
  WriteTemplates();
  store.WriteInteger(section, "RoiShape", RoiShape);
  store.WriteFloat(section, "Radius", Radius);
  if (auto* typed = dynamic_cast<IXXInifile*>(&store)) typed->WriteXYf(section, "Center", Center);
  store.WriteFloat(section, "Angle", Angle);
  store.WriteFloat(section, "Length", Length);
  store.WriteFloat(section, "Width", Width);
  auto limit = [&](const char* active, const char* value, const char* vid, const TLimit& l, bool integer) {
    store.WriteBool(section, active, l.Active);
    if (integer)
      store.WriteInteger(section, value, static_cast<int32_t>(l.Value));
    else
      store.WriteFloat(section, value, l.Value);
    store.WriteString(section, vid, FullNameOf(l.Link));
  };
  limit("MaxCountActive", "MaxCount", "MaxCountVID", MaxCount, true);
  limit("MinAcceptActive", "MinAccept", "MinAcceptVID", MinAccept, false);
  limit("MinDistActive", "MinDist", "MinDistVID", MinDist, false);
  limit("MinIntensActive", "MinIntens", "MinIntensVID", MinIntens, false);
  limit("MaxIntensActive", "MaxIntens", "MaxIntensVID", MaxIntens, false);
  limit("MinSTDActive", "MinSTD", "MinSTDVID", MinSTD, false);
  limit("MaxSTDActive", "MaxSTD", "MaxSTDVID", MaxSTD, false);
  store.WriteBool(section, "MinDistPix", MinDistPix);
  store.WriteBool(section, "Decimate", Decimate);
  store.WriteInteger(section, "DecimateFactor", DecimateFactor);
  store.WriteString(section, "DecimateFactorParam", FullNameOf(DecimateFactorLink));
  store.WriteInteger(section, "DecimateKind", DecimateKind);
  store.WriteString(section, "VrkXML", VrkXML);
}

bool TTemplateFinder::DependsOn(const TCustomCheckerTool* tool) const {
  if (TVisualCheckerTool::DependsOn(tool)) return true;
  if (!tool) return false;
  // Links count even while their limit is inactive. A new link setting belongs in this list and in
  // the one in ForgetItems, otherwise the dependency is missed or the pointer outlives its item.
  for (const TVectorItem* l : {DecimateFactorLink, MaxCount.Link, MinAccept.Link, MinDist.Link, MinIntens.Link,
                               MaxIntens.Link, MinSTD.Link, MaxSTD.Link})
    if (LinkIsTool(l, tool)) return true;
  for (const TTemplateRecord& t : Templates)
    if (LinkIsTool(t.ThresholdLink, tool)) return true;
  for (const TTemplateRecord& t : Templates)
    if (LinkIsTool(t.SubThresholdLink, tool)) return true;
  return false;
}

// The items are compared by address only and not dereferenced here. A forgotten link becomes null,
// so the setting falls back to its own stored value.
void TTemplateFinder::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TVisualCheckerTool::ForgetItems(items);
  for (const TVectorItem* i : items) {
    for (TVectorItem** l : {&DecimateFactorLink, &MaxCount.Link, &MinAccept.Link, &MinDist.Link, &MinIntens.Link,
                            &MaxIntens.Link, &MinSTD.Link, &MaxSTD.Link})
      if (*l == i) *l = nullptr;
    for (TTemplateRecord& t : Templates) {
      if (t.ThresholdLink == i) t.ThresholdLink = nullptr;
      if (t.SubThresholdLink == i) t.SubThresholdLink = nullptr;
    }
  }
}

int TTemplateFinder::EffectiveDecimateFactor() const {
  if (!Decimate) return 1;
  // A linked factor is rounded down, 2.7 giving 2; the upper bound keeps the cast within int.
  const double v = DecimateFactorLink ? std::floor(DecimateFactorLink->Value()) : DecimateFactor;
  // a factor below 1 (or not a number) would divide by zero: it searches undecimated
  return v >= 1 && v < 1e6 ? static_cast<int>(v) : 1;
}

// Rounds down like the factor, but a negative, NaN or huge value gives 0, which lets no candidate
// through when MaxCount is active.
int TTemplateFinder::EffectiveMaxCount() const {
  const double v = MaxCount.Link ? std::floor(MaxCount.Link->Value()) : MaxCount.Value;
  return v >= 0 && v < 1e9 ? static_cast<int>(v) : 0;
}

void TTemplateFinder::ClearTemplates() { Templates.clear(); }

void TTemplateFinder::PrepareTemplates() {
  const int f = EffectiveDecimateFactor();
  // The zyl:: prefix reaches the free function, which the method of the same name hides.
  zyl::PrepareTemplates(ArrState ? ArrState : GlobalArrState, Templates, f, DecimateKind);
}

void TTemplateFinder::WriteTemplates() { VrkXML = WriteTemplateDocument(*document_, Templates); }

void TTemplateFinder::ReadTemplates() {
  ClearTemplates();
  std::string error;
  const bool ok = ReadTemplateDocument(*document_, VrkXML, ArrState ? ArrState : GlobalArrState,
                                       [this](const std::string& n) { return FindLink(n); }, Templates, error);
  if (!ok) {
    // Templates is empty here, so the prepare step of Execute answers false.
    ReportError("Error in configured XML string");
    return;
  }
  PrepareTemplates();
}

// Decimated corners come from integer division: rows 33 to 67 at factor 2 become 16 to 33. An
// index outside the list gives an empty box.
Box2i TTemplateFinder::DecimatedSubBox(int index) const {
  if (index < 0 || index >= static_cast<int>(Templates.size())) return {{0, 0}, {0, 0}};
  const int f = EffectiveDecimateFactor();
  const Box2i& b = Templates[static_cast<size_t>(index)].SubBox;
  return {{b.min.x / f, b.min.y / f}, {b.max.x / f, b.max.y / f}};
}

bool TTemplateFinder::Execute(void* image) {
  auto prepare = [this] {
    const int f = EffectiveDecimateFactor();
    // Templates are prepared for one factor, and a linked factor can change between runs. The new
    // read starts from VrkXML, so edits made in Templates alone are lost unless WriteTemplates has
    // run. The factor is noted even when the read fails, which keeps a bad text from being parsed
    // and reported again at each run.
    if (f != preparedFactor_) {
      ReadTemplates();
      preparedFactor_ = f;
    }
    return !Templates.empty();
  };
  return RunTemplateFinder(*this, image, prepare, [this](void* m) { return Search(m); });
}

bool TTemplateFinder::Search(void* image) {
  // The member ArrState hides the type of that name, hence the kravik:: prefix.
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  if (!IsMatrixArray(image) || ArrElemType(image) != kravik::t::uint8) {
    SetStatusText("Bad image pointer");
    return false;
  }
  const int f = EffectiveDecimateFactor();

  const std::vector<XYf> pix =
      LocalToPixXYfArr(*this, state, TemplateRoiPolygon(RoiShape, Center, Angle, Length, Width, Radius));
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return false;
  TSearchRegion sr;
  bool outside = false;
  if (!BuildSearchRegion(*this, state, image, pix, f, DecimateKind, Templates, space, sr, outside)) {
    if (outside) SetStatusText("ROI outside image");
    return false;
  }
  void* region = sr.Region;
  void* positions = sr.Positions;
  const int x0 = sr.Origin.x, y0 = sr.Origin.y;
  const XYf regionCenter = sr.Center;

  TWindowLimits limits;
  limits.MinIntensActive = MinIntens.Active, limits.MinIntens = MinIntens.Effective();
  limits.MaxIntensActive = MaxIntens.Active, limits.MaxIntens = MaxIntens.Effective();
  limits.MinSTDActive = MinSTD.Active, limits.MinSTD = MinSTD.Effective();
  limits.MaxSTDActive = MaxSTD.Active, limits.MaxSTD = MaxSTD.Effective();

  // Candidates of all templates go into one list, so ranking, minimum distance and maximum count
  // apply across templates rather than to each one.
  std::vector<TTemplateCandidate> all;
  int maxScore = 0;
  for (size_t ti = 0; ti < Templates.size(); ++ti) {
    const TTemplateRecord& t = Templates[ti];
    // A template without a prepared image has nothing to score; the index ti still counts it, so
    // template numbers follow the list.
    if (!t.Active || !t.Prepared) continue;
    const float threshold = t.EffectiveThreshold();
    TScoreMaps maps;
    // A template that cannot be scored is passed over and the rest still run, so the search can
    // succeed with this status text set.
    if (!ScoreTemplate(state, region, positions, t, limits, threshold, maps)) {
      SetStatusText("ROI outside image");
      continue;
    }
    maxScore = std::max(maxScore, maps.MaxValue);
    std::vector<TTemplateCandidate> c =
        TemplateCandidates(state, region, maps, t, static_cast<int>(ti), threshold, f, XYi{x0, y0});
    all.insert(all.end(), c.begin(), c.end());
  }
  // Both values are taken before the distance and accept steps: MaxScore comes from the score
  // maps, even if no candidate came of them, and RawCount includes candidates that are not
  // Accepted.
  SetFloatValue("MaxScore", maxScore);
  SetFloatValue("RawCount", static_cast<double>(all.size()));

  // ranking by falling score; equal scores keep their order
  std::stable_sort(all.begin(), all.end(),
                   [](const TTemplateCandidate& a, const TTemplateCandidate& b) { return a.Score > b.Score; });
  // The count of accepted candidates must follow each removal below, since it bounds k.
  int n = static_cast<int>(std::count_if(all.begin(), all.end(), [](const auto& c) { return c.Accepted; }));
  if (MinDist.Active) {
    const float d = MinDist.Effective();
    std::vector<XYf> where(all.size());
    // Distances are measured in pixels or in local units, so the points are put into the unit of
    // MinDist once, before the pairs are compared.
    for (size_t i = 0; i < all.size(); ++i) where[i] = MinDistPix ? all[i].Center : PixToLocalPoint(*this, state, all[i].Center);
    std::vector<bool> removed(all.size(), false);
    // Strongest first: each surviving candidate removes the weaker ones nearer than d. Removed
    // ones are skipped, so they remove nothing themselves: with d = 5 and scores 200, 180 and 150
    // at x = 0, 4 and 8, 200 removes 180, and 150 stays because it is 8 away from 200. A candidate
    // at exactly d is kept.
    for (size_t i = 0; i < all.size(); ++i) {
      if (!all[i].Accepted || removed[i]) continue;
      for (size_t j = i + 1; j < all.size(); ++j) {
        if (!all[j].Accepted || removed[j]) continue;
        const float dx = where[i].x - where[j].x, dy = where[i].y - where[j].y;
        if (std::sqrt(dx * dx + dy * dy) < d) removed[j] = true, --n;
      }
    }
    for (size_t i = 0; i < all.size(); ++i)
      if (removed[i]) all[i].Accepted = false;
  }
  int k = std::min(n, MaxMatches);
  if (MaxCount.Active) k = std::min(k, EffectiveMaxCount());
  const float accept = MinAccept.Active ? MinAccept.Effective() : 0.0f;

  int matches = 0, low = 0, taken = 0;
  float lowMin = 100000, lowMax = 0, lowSum = 0;
  // Slots are used up by low scores too. With k = 3, an accept limit of 150 and scores 200, 160,
  // 140 and 120, two become matches, 140 counts as low and 120 is not looked at. The falling order
  // means that no match can follow a low score.
  for (const TTemplateCandidate& c : all) {
    if (taken >= k) break;
    if (!c.Accepted) continue;
    ++taken;
    if (c.Score >= accept) {
      ++matches;
      SetPointValue(IndexedName("MatchCenter", matches), PixToLocalPoint(*this, state, c.Center));
      SetFloatValue(IndexedName("Score", matches), c.Score);
      SetFloatValue(IndexedName("SubScore", matches), c.SubScore);
      SetFloatValue(IndexedName("TemplateNumber", matches), c.TemplateNumber);
      // TemplateNumber counts from 1, the list from 0.
      SetStringValue(IndexedName("Name", matches), Templates[static_cast<size_t>(c.TemplateNumber - 1)].TemplateName);
      SetFloatValue(IndexedName("Intensity", matches), c.Intensity);
      SetFloatValue(IndexedName("STD", matches), c.STD);
      const bool best = matches == 1;
      DrawCandidate(*this, c, best ? "BestMatchRect" : "MatchRects", best ? "BestMatchCenter" : "MatchCenters");
    } else {
      ++low;
      lowMin = std::min(lowMin, c.Score);
      lowMax = std::max(lowMax, c.Score);
      lowSum += c.Score;
      DrawCandidate(*this, c, "LowMatchRects", "LowMatchCenters");
    }
  }
  SetFloatValue("Count", matches);
  SetFloatValue("NonAcceptCount", low);
  // Without low scores the mean would divide by zero, and lowMin would show its start value.
  if (low > 0) {
    SetFloatValue("NonAcceptMin", lowMin);
    SetFloatValue("NonAcceptMax", lowMax);
    SetFloatValue("NonAcceptMean", lowSum / static_cast<float>(low));
  }
  // The marker is for finding nothing at all; low scores alone leave it out, yet still make the
  // search answer false.
  if (matches == 0 && low == 0) DrawFailureMarker(*this, regionCenter);
  return matches > 0;
}

// For setting the ROI, the command parsers are tried in a fixed order and the first that accepts
// the arguments decides which fields change; fields it does not deliver keep their values. False
// means that no form fitted. Commands of other kinds go to the base class.
bool TTemplateFinder::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (IsGetRoiCmd(cmd)) {
    if (RoiShape == 1) return ReplyRoiLine(cmd, Center.x, Center.y, Radius, Angle, answer);
    return ReplyRoiRotatedBox(cmd, Center.x, Center.y, Length, Width, Angle, answer);
  }
  if (IsSetRoiCmd(cmd)) {
    if (ConfigFrameOpen && OnPasteRoi) {
      OnPasteRoi();
      return true;
    }
    float x, y, a, l, w;
    if (GetSetRoiCenter(cmd, x, y, a)) {
      Center = {x, y}, Angle = a;
      return true;
    }
    if (GetSetRoiPoint(cmd, x, y)) {
      Center = {x, y};
      return true;
    }
    if (RoiShape == 1) {
      if (GetSetRoiLine(cmd, x, y, l, a)) {
        Center = {x, y}, Angle = a, Radius = l;
        return true;
      }
      return false;
    }
    // For a box the line form sets centre, angle and Length and leaves Width. The centre is
    // rounded to whole units in this form only, 10.4 giving 10.
    if (GetSetRoiLine(cmd, x, y, l, a)) {
      Center = {std::nearbyint(x), std::nearbyint(y)}, Angle = a, Length = l;
      return true;
    }
    if (GetSetRoiRotatedBox(cmd, x, y, l, w, a)) {
      Center = {x, y}, Angle = a, Length = l, Width = w;
      return true;
    }
    return false;
  }
  if (IsSetCenterCmd(cmd)) {
    float x, y, a;
    if (!GetSetCenter(cmd, x, y, a)) return false;
    Center = {x, y}, Angle = a;
    return true;
  }
  if (IsGetCenterCmd(cmd)) return ReplyCenter(cmd, Center.x, Center.y, Angle, answer);
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
