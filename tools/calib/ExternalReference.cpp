/*
 * Fits a projective mapping between up to six pairs of local and external points and appends it to
 * the reference system. Compute does the work: it refreshes linked coordinates, fits the active
 * pairs, and publishes deviations, pixel size and ChildSystem. It runs after ReadConfig and on
 * each Execute. Coordinates may be typed in, linked to results of other tools or imported, and
 * DependsOn, ForgetItems and ForgetTool look after those ties.
 */
#include "tools/calib/ExternalReference.h"

#include <cmath>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/AsciiCase.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikDlt.h"

namespace zyl {

namespace {

const XYf kDefaults[TExternalReference::PairCount] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
// The order matches the index k in Coordinate and in TPointPair's Links: local x, local y,
// external x, external y.
const char* const kLinkKeys[4] = {"LocalVIDx", "LocalVIDy", "ExternalVIDx", "ExternalVIDy"};

// Keys count from one, so Key("Local", 0) is "Local1".
std::string Key(const char* base, int i) { return std::string(base) + std::to_string(i + 1); }

float& Coordinate(TExternalReference::TPointPair& p, int k) {
  return k == 0 ? p.Local.x : k == 1 ? p.Local.y : k == 2 ? p.External.x : p.External.y;
}

}  // namespace

void TExternalReference::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  AddPointResult("PixelSize", "Pixel size", 4, "");
  AddFloatResult("Count", "Number of points", 0, "");
  AddFloatResult("RMS", "RMS error", 2, "");
  AddFloatResult("MeanDev", "Mean deviation", 2, "");
  AddFloatResult("MaxDev", "Max deviation", 2, "");
  for (int i = 0; i < PairCount; ++i)
    AddFloatResult("Dev[" + std::to_string(i + 1) + "]", "Deviation[" + std::to_string(i + 1) + "]", 2, "");
  OverlayItems().AddItem("axes", true, 0xFFFF00);
  OverlayItems().AddItem("inpoint", false, 0xFF);
  OverlayItems().AddItem("outpoint", false, 0xFF00);
  // Four pairs start active, the fewest Compute can fit.
  for (int i = 0; i < PairCount; ++i) {
    Pairs[i].Active = i < 4;
    Pairs[i].Local = Pairs[i].External = kDefaults[i];
  }
}

void TExternalReference::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  const std::string& s = section;
  // A stored Count switches on the fifth and sixth pair: 5 enables the fifth, 6 both. It is
  // evaluated before the loop because the flags set here serve as defaults for the "Active" keys,
  // and then deleted so it acts once.
  if (store.ValueExists(s, "Count")) {
    const int count = store.ReadInteger(s, "Count", 4);
    if (count > 4) Pairs[4].Active = true;
    if (count > 5) Pairs[5].Active = true;
    store.DeleteKey(s, "Count");
  }
  auto* typed = dynamic_cast<IXXInifile*>(&store);
  for (int i = 0; i < PairCount; ++i) {
    TPointPair& p = Pairs[i];
    p.Active = store.ReadBool(s, Key("Active", i), p.Active);
    if (typed) p.Local = typed->ReadXYf(s, Key("Local", i), p.Local);
    for (int k = 0; k < 4; ++k) {
      // The external point sits between the local and the external link keys, the same key order
      // WriteConfig uses.
      if (k == 2 && typed) p.External = typed->ReadXYf(s, Key("External", i), p.External);
      const std::string name = store.ReadString(s, Key(kLinkKeys[k], i), "");
      p.Links[k] = name.empty() ? nullptr : Checker().FindResultItem(name);
      // A link is kept only if its result comes before this tool, since Compute needs it to be
      // ready.
      if (p.Links[k] && !IsResultBefore(p.Links[k])) p.Links[k] = nullptr;
    }
    p.ImportActive = store.ReadBool(s, Key("ImportActive", i), p.ImportActive);
    ReadPointRef(store, s, Key("Tool", i), Key("Result", i), p.Import, false);
  }
  // All pairs must be read first, as the fit uses them together.
  Compute();
}

void TExternalReference::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  const std::string& s = section;
  auto* typed = dynamic_cast<IXXInifile*>(&store);
  for (int i = 0; i < PairCount; ++i) {
    const TPointPair& p = Pairs[i];
    store.WriteBool(s, Key("Active", i), p.Active);
    if (typed) typed->WriteXYf(s, Key("Local", i), p.Local);
    for (int k = 0; k < 4; ++k) {
      if (k == 2 && typed) typed->WriteXYf(s, Key("External", i), p.External);
      // An unlinked coordinate is stored as an empty name, which ReadConfig turns back into a null
      // link.
      store.WriteString(s, Key(kLinkKeys[k], i), p.Links[k] ? p.Links[k]->GetFullName() : "");
    }
    store.WriteBool(s, Key("ImportActive", i), p.ImportActive);
    WritePointRef(store, s, Key("Tool", i), Key("Result", i), p.Import);
  }
}

// Counts links and import sources of inactive pairs as well.
bool TExternalReference::DependsOn(const TCustomCheckerTool* tool) const {
  if (TVisualCheckerTool::DependsOn(tool)) return true;
  if (!tool) return false;
  for (const TPointPair& p : Pairs) {
    for (TVectorItem* l : p.Links)
      if (l && ToolOfItem(l) == tool) return true;
    if (p.Import.Tool == tool) return true;
  }
  return false;
}

// Clears links to the given items so that Compute does not follow them later. The coordinates keep
// their last values.
void TExternalReference::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TVisualCheckerTool::ForgetItems(items);
  for (TPointPair& p : Pairs)
    for (TVectorItem*& l : p.Links)
      for (const TVectorItem* it : items)
        if (l == it) l = nullptr;
}

void TExternalReference::ForgetTool(const TCustomCheckerTool* tool) {
  TVisualCheckerTool::ForgetTool(tool);
  for (TPointPair& p : Pairs)
    if (p.Import.Tool == tool) p.Import = TVectorPointItem{};
}

// Returns true only when a mapping was fitted. Otherwise M stays the identity, so ChildSystem
// equals the reference system.
bool TExternalReference::Compute() {
  kravik::ArrState state = ArrState;
  M33f M = IdentityM33f;
  double rms = 0, maxDev = 0, sum = 0;
  int count = 0;
  bool fitted = false;
  WorstPair = -1;
  // Linked coordinates: the local ones first, then the external ones.
  bool linksValid = true;
  // Pass 0 covers k = 0 and 1, pass 1 covers k = 2 and 3. A local link whose tool has not executed
  // keeps the external ones from being read, and no fit is attempted.
  for (int pass = 0; pass < 2 && linksValid; ++pass)
    for (TPointPair& p : Pairs)
      for (int k = 2 * pass; k < 2 * pass + 2; ++k) {
        TVectorItem* l = p.Links[k];
        if (!l) continue;
        TCustomCheckerTool* owner = ToolOfItem(l);
        if (!owner || owner->State() != toolstate::Executed) {
          linksValid = false;
          continue;
        }
        // The linked value overwrites the stored coordinate, so it is also what WriteConfig saves.
        Coordinate(p, k) = static_cast<float>(Checker().GetItemValue(l));
      }
  std::vector<double> devs(PairCount, 0.0);
  if (linksValid) {
    XYfArr E, L;
    std::vector<int> which;
    // Active pairs are packed together and which remembers their places: with pairs 0, 2, 3 and 5
    // active, index 1 belongs to pair 2 and its deviation goes to "Dev[3]".
    for (int i = 0; i < PairCount; ++i)
      if (Pairs[i].Active) E.push_back(Pairs[i].External), L.push_back(Pairs[i].Local), which.push_back(i);
    count = static_cast<int>(E.size());
    if (TOverlay* o = Overlay()) {
      (void)o;
      AddOverlayPolygon(LocalToPixXYfArr(*this, state, L), "inpoint", 5, 1, 3, 5, false);
    }
    XYfArr shown = E;
    // A projective mapping has eight unknowns and each pair supplies two equations, hence at least
    // four pairs.
    if (count > 3) {
      void* ev = NewVecAlign(state, t::XYf, count);
      void* lv = NewVecAlign(state, t::XYf, count);
      M33d h1, h2;
      double r = -1;
      if (ev && lv) {
        std::copy(E.begin(), E.end(), vecData<XYf>(ev));
        std::copy(L.begin(), L.end(), vecData<XYf>(lv));
        r = _dlt33(state, ev, lv, h1, h2);
      }
      _delArr(state, ev);
      _delArr(state, lv);
      // r starts at -1, so a failed allocation takes this path too.
      if (r < 0 || _errStr(state)) {
        _clearErr(state);
      } else {
        fitted = true;
        rms = r;
        for (int i = 0; i < 9; ++i) M.m[i] = static_cast<float>(h1.m[i]);
        for (int k = 0; k < count; ++k) {
          double x, y;
          // Deviations are measured in local coordinates: h2 takes the external point there for
          // comparison with the entered local one. A point that cannot be mapped is used
          // unchanged.
          if (!kravik::detail::mapPoint33(h2.m, E[k].x, E[k].y, x, y)) x = E[k].x, y = E[k].y;
          shown[k] = XYf{static_cast<float>(x), static_cast<float>(y)};
          const double d = std::hypot(x - L[k].x, y - L[k].y);
          devs[which[k]] = d;
          sum += d;
          if (d > maxDev) {
            maxDev = d;
            // Four pairs can be met exactly, so a worst pair is named only when there are more.
            if (count > 4) WorstPair = which[k];
          }
        }
      }
    }
    for (int i = 0; i < PairCount; ++i) SetFloatValue("Dev[" + std::to_string(i + 1) + "]", devs[i]);
    if (Overlay()) AddOverlayPolygon(LocalToPixXYfArr(*this, state, shown), "outpoint", 5, 1, 1, 5, false);
  } else {
    count = 0;
  }
  ChildSystem = MulM33f(GetReferenceSystem(), M);
  // Taken from the combined matrix, so the pixel size includes the scale of the reference system.
  SetPointValue("PixelSize", XYf{static_cast<float>(std::hypot(ChildSystem.m[0], ChildSystem.m[1])),
                                 static_cast<float>(std::hypot(ChildSystem.m[3], ChildSystem.m[4]))});
  SetFloatValue("RMS", fitted ? rms : 0);
  SetFloatValue("MaxDev", fitted ? maxDev : 0);
  // The guard avoids dividing by zero when no pair is active or a link was not ready.
  if (count > 0) SetFloatValue("MeanDev", sum / count);
  SetFloatValue("Count", count);
  return fitted;
}

// Pairs with a linked local coordinate are left out, as Compute would overwrite the import. If the
// point cannot be obtained, Local keeps its value. The fit is not renewed here.
void TExternalReference::ImportPoints() {
  for (TPointPair& p : Pairs) {
    if (!p.ImportActive || p.Links[0] || p.Links[1] || !p.Import.Tool) continue;
    XYf v;
    if (GetReferencedPoint(p.Import, v)) p.Local = v;
  }
}

bool TExternalReference::Execute(void*) {
  const bool valid = Compute();
  DrawAxesOf(ChildSystem, "axes", -7, 70);
  return valid;
}

bool TExternalReference::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  // An ROI command is taken only with at least four points and only if the callback accepts them;
  // otherwise it continues to the checks below.
  if (ConfigFrameOpen && OnSetupRoi) {
    XYfArr points;
    bool closed = false;
    if (IsSetRoiCmd(cmd) && GetSetRoiPoints(cmd, points, closed) && points.size() > 3 && OnSetupRoi(points))
      return true;
  }
  // With the frame open, the import goes through its callback when one is set; in other cases the
  // points are fetched directly.
  if (SameText(cmd.Name(), "IMPORT") && cmd.GetCount() == 0) {
    if (ConfigFrameOpen && OnImport) OnImport();
    else ImportPoints();
    return true;
  }
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
