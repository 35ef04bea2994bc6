#include "tools/colour/ColorMatcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "checker/ToolViews.h"
#include "foundation/NumberFormat.h"
#include "foundation/OrderedSections.h"
#include "foundation/OutsideInput.h"
#include "foundation/RegionShapes.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

namespace colormatcher {

bool TCMColor::HasAcceptedReference() const {
  for (const auto& r : refs_)
    if (r->Accepted) return true;
  return false;
}

void TCMColorList::Sort() {
  for (auto& c : classes_)
    c->SortReferences([](const TCMColorReference& a, const TCMColorReference& b) {
      if (a.Accepted != b.Accepted) return a.Accepted;
      if (a.Distance != b.Distance) return a.Distance < b.Distance;
      return ComparePatchNames(a.Name, b.Name) < 0;
    });
  SortClasses([](const TCMColor& a, const TCMColor& b) {
    const bool aa = a.HasAcceptedReference(), ba = b.HasAcceptedReference();
    if (aa != ba) return aa;
    if (aa) {
      const TCMColorReference* ra = a.GetReference(0);
      const TCMColorReference* rb = b.GetReference(0);
      if (ra->Accepted != rb->Accepted) return ra->Accepted;
      if (ra->Distance != rb->Distance) return ra->Distance < rb->Distance;
    }
    return ComparePatchNames(a.Name, b.Name) < 0;
  });
}

TCMColor* TCMColorList::Best() const {
  if (classes_.empty() || classes_.front()->Count() == 0) return nullptr;
  return classes_.front().get();
}

double TCMColorList::BestDistance() const {
  TCMColor* c = Best();
  return c ? c->GetReference(0)->Distance : kNoPatchDistance;
}

double TCMColorList::Separation() const {
  if (Count() < 2 || !Get(0)->HasAcceptedReference() || !Get(1)->HasAcceptedReference()) return 100;
  return SeparationDb(Get(1)->GetReference(0)->Distance, Get(0)->GetReference(0)->Distance);
}

void TCMColorList::Assign(const TCMColorList& o) {
  if (&o == this) return;
  Clear();
  for (int i = 0; i < o.Count(); ++i) {
    const TCMColor* s = o.Get(i);
    TCMColor* c = NewColor(s->Name, s->Code);
    for (int r = 0; r < s->Count(); ++r) {
      TCMColorReference* d = c->NewReference(s->GetReference(r)->Name);
      d->CopyPatch(*s->GetReference(r));
      d->Accepted = s->GetReference(r)->Accepted;
    }
  }
}

}  // namespace colormatcher

using namespace colormatcher;

namespace {

const char* const kRgbNames[6] = {"R", "G", "B", "Std R", "Std G", "Std B"};

// Bilinear samples of an "RGB" image at clamped positions, rounded.
kravik::RGB Bilinear(const void* image, float x, float y) {
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  const int x0 = std::clamp(static_cast<int>(std::floor(x)), 0, rows - 1);
  const int y0 = std::clamp(static_cast<int>(std::floor(y)), 0, cols - 1);
  const int x1 = std::min(x0 + 1, rows - 1), y1 = std::min(y0 + 1, cols - 1);
  const float fx = x - x0, fy = y - y0;
  const kravik::RGB* r0 = kravik::matrRow<kravik::RGB>(image, x0);
  const kravik::RGB* r1 = kravik::matrRow<kravik::RGB>(image, x1);
  auto mix = [&](uint8_t kravik::RGB::*ch) {
    const float top = r0[y0].*ch + (r0[y1].*ch - r0[y0].*ch) * fy;
    const float bottom = r1[y0].*ch + (r1[y1].*ch - r1[y0].*ch) * fy;
    return static_cast<uint8_t>(std::clamp(std::nearbyint(top + (bottom - top) * fx), 0.0f, 255.0f));
  };
  return kravik::RGB{mix(&kravik::RGB::b), mix(&kravik::RGB::g), mix(&kravik::RGB::r), 0};
}

}  // namespace

TColorMatcher::~TColorMatcher() {
  if (patch_) kravik::_delArr(ArrState, patch_);
}

void TColorMatcher::DefineItems() {
  TVisualCheckerTool::DefineItems();
  AddFloatResult("Match", "Match", 0, "");
  AddTextResult("Color", "Color");
  AddFloatResult("Code", "Code", 0, "");
  AddTextResult("Reference", "Reference");
  AddFloatResult("Distance", "Distance", 1, "");
  AddFloatResult("Separation", "Separation", 1, "");
  for (const char* f : ColorFeatureNames) AddFloatResult(f, f, 1, "");
  for (const char* f : kRgbNames) AddFloatResult(f, f, 1, "");
  AddTextResult("Color[]", "Color[]");
  AddTextResult("Distance[]", "Distance[]");
  AddTextResult("Feature[]", "Feature[]");
  OverlayItems().AddItem("Center", true, DefaultOverlayColor());
  OverlayItems().AddItem("ROI", true, DefaultOverlayColor());
}

void TColorMatcher::ReadConfig(IXInifile& ini, const std::string& s) {
  TVisualCheckerTool::ReadConfig(ini, s);
  colors_.Clear();
  Center = ReadXYfKey(ini, s, "Center", Center);
  Size = ReadXYfKey(ini, s, "Size", Size);
  Rotate = ini.ReadBool(s, "Rotate", Rotate);
  UseMinDistance = ini.ReadBool(s, "UseMinDistance", UseMinDistance);
  UseMaxDistance = ini.ReadBool(s, "UseMaxDistance", UseMaxDistance);
  UseMinSeparation = ini.ReadBool(s, "UseMinSeparation", UseMinSeparation);
  MinDistance = ini.ReadFloat(s, "MinDistance", MinDistance);
  MaxDistance = ini.ReadFloat(s, "MaxDistance", MaxDistance);
  MinSeparation = ini.ReadFloat(s, "MinSeparation", MinSeparation);
  for (size_t k = 0; k < kColorFeatureCount; ++k) {
    const std::string f = ColorFeatureNames[k];
    ActivePrefilter[k] = ini.ReadBool(s, "ActivePrefilter" + f, ActivePrefilter[k]);
    Prefilter[k] = ini.ReadFloat(s, "Prefilter" + f, Prefilter[k]);
    Measure.Use[k] = ini.ReadBool(s, f, Measure.Use[k]);
    Measure.Weights[k] = ini.ReadFloat(s, "Weight" + f, Measure.Weights[k]);
    Measure.HueWeighting[k] = ini.ReadBool(s, "HWeight" + f, Measure.HueWeighting[k]);
  }
  // a section written before the key existed measures without hue weighting
  Measure.MeasureType = ini.ReadInteger(s, "MeasureType", ini.ValueExists(s, "MeasureType") ? Measure.MeasureType : 2);
  const std::string cs = SubSection(s, "Color");
  std::vector<std::string> names;
  ini.ReadSections(cs, names);
  for (const std::string& name : names) {
    if (colors_.IndexOf(name) >= 0) continue;
    const std::string ks = SubSection(cs, name);
    TCMColor* c = colors_.NewColor(name, ini.ReadInteger(ks, "Code", 0));
    std::vector<std::string> refs;
    ini.ReadSections(ks, refs);
    for (const std::string& rn : refs) {
      if (c->IndexOf(rn) >= 0) continue;
      const std::string rs = SubSection(ks, rn);
      auto ref = std::make_unique<TCMColorReference>(c, rn);
      if (!ReadPatchBitmap(ini, rs, *ref)) continue;
      ref->Created = ini.ReadDateTime(rs, "Created", ref->Created);
      c->Add(std::move(ref));
    }
  }
  UpdateReferenceFeatures();
}

void TColorMatcher::WriteConfig(IXInifile& ini, const std::string& s) {
  TVisualCheckerTool::WriteConfig(ini, s);
  WriteXYfKey(ini, s, "Center", Center);
  WriteXYfKey(ini, s, "Size", Size);
  ini.WriteBool(s, "Rotate", Rotate);
  ini.WriteBool(s, "UseMinDistance", UseMinDistance);
  ini.WriteBool(s, "UseMaxDistance", UseMaxDistance);
  ini.WriteBool(s, "UseMinSeparation", UseMinSeparation);
  ini.WriteFloat(s, "MinDistance", MinDistance);
  ini.WriteFloat(s, "MaxDistance", MaxDistance);
  ini.WriteFloat(s, "MinSeparation", MinSeparation);
  for (size_t k = 0; k < kColorFeatureCount; ++k) {
    const std::string f = ColorFeatureNames[k];
    ini.WriteBool(s, "ActivePrefilter" + f, ActivePrefilter[k]);
    ini.WriteFloat(s, "Prefilter" + f, Prefilter[k]);
    ini.WriteBool(s, f, Measure.Use[k]);
    ini.WriteFloat(s, "Weight" + f, Measure.Weights[k]);
    ini.WriteBool(s, "HWeight" + f, Measure.HueWeighting[k]);
  }
  ini.WriteInteger(s, "MeasureType", Measure.MeasureType);
  const std::string cs = SubSection(s, "Color");
  for (int i = 0; i < colors_.Count(); ++i) {
    const TCMColor* c = colors_.Get(i);
    const std::string ks = SubSection(cs, c->Name);
    ini.WriteInteger(ks, "Code", c->Code);
    for (int r = 0; r < c->Count(); ++r) {
      const std::string rs = SubSection(ks, c->GetReference(r)->Name);
      ini.WriteDateTime(rs, "Created", c->GetReference(r)->Created);
      WritePatchBitmap(ini, rs, *c->GetReference(r));
    }
    DeleteUnlistedSections(ini, ks, c->ReferenceNames());
  }
  DeleteUnlistedSections(ini, cs, colors_.Names());
}

void TColorMatcher::UpdateReferenceFeatures() {
  std::string text = "{";
  for (int i = 0; i < colors_.Count(); ++i) {
    TCMColor* c = colors_.Get(i);
    text += PyStringLiteral(c->Name) + ":{";
    for (int r = 0; r < c->Count(); ++r) {
      TCMColorReference* ref = c->GetReference(r);
      ref->ComputeFeatures(ArrState);
      text += PyStringLiteral(ref->Name) + ":(" + FormatNumber("%.2f,%.2f,%.2f", ref->Features.H, ref->Features.S, ref->Features.I) + "),";
    }
    text += "},";
  }
  featureText_ = text + "}";
}

bool TColorMatcher::PassesPrefilter(const TColorFeatures& patch, const TColorFeatures& reference) const {
  for (int k = 0; k < kColorFeatureCount; ++k) {
    if (!ActivePrefilter[static_cast<size_t>(k)]) continue;
    const double d = k == 0 ? std::fabs(HueDifference(patch.H, reference.H)) : std::fabs(patch[k] - reference[k]);
    if (d > Prefilter[static_cast<size_t>(k)]) return false;
  }
  return true;
}

double TColorMatcher::RoiScale() {
  kravik::ArrState state = ArrState;
  const XYf a = LocalToPixPoint(*this, state, XYf{Center.x - Size.x / 2, Center.y - Size.y / 2});
  const XYf b = LocalToPixPoint(*this, state, XYf{Center.x + Size.x / 2, Center.y + Size.y / 2});
  if (!(Size.x > 0) || !(Size.y > 0)) return 0;
  return (std::fabs(double(b.x) - a.x) / Size.x + std::fabs(double(b.y) - a.y) / Size.y) / 2;
}

bool TColorMatcher::Execute(void* image) {
  const bool matrix = kravik::isMatr(image);
  const bool result = RunOnRgbImage(*this, image, true, [this](void* img) { return Measure_(img); });
  if (matrix && OnExecuted) OnExecuted();
  return result;
}

bool TColorMatcher::Measure_(void* image) {
  kravik::ArrState state = ArrState;
  if (patch_) kravik::_delArr(state, patch_);
  patch_ = nullptr;
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  void* patch = nullptr;
  if (!Rotate) {
    const XYf c = LocalToPixPoint(*this, state, Center);
    const int r = static_cast<int>(RoundEven(c.x)), cc = static_cast<int>(RoundEven(c.y));
    AddOverlayPolygon({XYf{float(r), float(cc)}}, "Center", 5, 1, 4, 3, false);
    const double s = RoiScale();
    const int w = static_cast<int>(RoundEven(Size.x * s)), h = static_cast<int>(RoundEven(Size.y * s));
    const TPixelBox box{r - w / 2, cc - h / 2, r - w / 2 + w, cc - h / 2 + h};
    const std::vector<XYf> corners{{float(box.x0), float(box.y0)}, {float(box.x1), float(box.y0)},
                                   {float(box.x1), float(box.y1)}, {float(box.x0), float(box.y1)}};
    AddOverlayPolygon(corners, "ROI", 2, 1, 0, 0, true);
    if (box.Inside(rows, cols)) patch = kravik::_subMatr(state, image, box.x0, box.y0, box.x1, box.y1);
  } else {
    AddOverlayPolygon({LocalToPixPoint(*this, state, Center)}, "Center", 5, 1, 4, 3, false);
    DrawBoxRegion(*this, Center, Size, 0);
    const int nx = static_cast<int>(RoundEven(Size.x)), ny = static_cast<int>(RoundEven(Size.y));
    if (nx >= 1 && ny >= 1 && int64_t(nx) * ny <= kMaxReferencePixels) {
      patch = kravik::_newMatrAlign(state, kravik::t::RGB, nx, ny, 0);
      const float maxR = static_cast<float>(rows - 1), maxC = static_cast<float>(cols - 1);
      for (int u = 0; u < nx && patch; ++u) {
        XYfArr local(static_cast<size_t>(ny));
        for (int v = 0; v < ny; ++v)
          local[static_cast<size_t>(v)] = XYf{Center.x + (float(u) / nx - 0.5f) * Size.x, Center.y + (float(v) / ny - 0.5f) * Size.y};
        const XYfArr pix = LocalToPixXYfArr(*this, state, local);
        kravik::RGB* out = kravik::matrRow<kravik::RGB>(patch, u);
        for (int v = 0; v < ny && v < static_cast<int>(pix.size()); ++v)
          out[v] = Bilinear(image, std::clamp(pix[size_t(v)].x, 0.0f, maxR), std::clamp(pix[size_t(v)].y, 0.0f, maxC));
      }
    }
  }
  if (!patch) {
    SetStatusText("ROI outside image");
    return false;
  }
  patch_ = kravik::_keepArr(state, patch);
  kravik::_unchainArr(state, patch_);
  TColorFeatures f;
  HueStatistics(state, patch_, f);
  for (int k = 0; k < kColorFeatureCount; ++k) SetFloatValue(ColorFeatureNames[static_cast<size_t>(k)], f[k]);
  const auto rgb = RgbStatistics(patch_);
  for (int k = 0; k < 6; ++k) SetFloatValue(kRgbNames[k], rgb[static_cast<size_t>(k)]);
  for (int i = 0; i < colors_.Count(); ++i) {
    TCMColor* c = colors_.Get(i);
    for (int r = 0; r < c->Count(); ++r) {
      TCMColorReference* ref = c->GetReference(r);
      ref->Distance = ColorDistance(f, ref->Features, Measure);
      ref->Accepted = PassesPrefilter(f, ref->Features);
    }
  }
  colors_.Sort();
  if (TCMColor* best = colors_.Best()) {
    const TCMColorReference* ref = best->GetReference(0);
    const double d = colors_.BestDistance(), sep = colors_.Separation();
    const bool distanceOk = !(UseMaxDistance && d > MaxDistance) && (!UseMinDistance || d > MinDistance);
    const bool separationOk = !UseMinSeparation || sep > MinSeparation;
    SetStringValue("Color", best->Name);
    SetFloatValue("Code", best->Code);
    SetStringValue("Reference", ref->Name);
    SetFloatValue("Match", ref->Accepted && distanceOk && separationOk ? 1 : 0);
    SetFloatValue("Distance", d);
    SetFloatValue("Separation", sep);
  }
  std::string names, distances;
  for (int i = 0; i < colors_.Count(); ++i) {
    const TCMColor* c = colors_.Get(i);
    if (c->Count() == 0) continue;
    if (!names.empty()) names += ",", distances += ",";
    names += "(" + PyStringLiteral(c->Name) + ")";
    distances += "(" + FormatG15(c->GetReference(0)->Distance) + ")";
  }
  SetStringValue("Color[]", "(" + names + ")");
  SetStringValue("Distance[]", "(" + distances + ")");
  SetStringValue("Feature[]", featureText_);
  return true;
}

bool TColorMatcher::ParseReferenceBox(const std::string& text, TPixelBox& box) {
  int kind = 0;
  const XYfArr local = StrToXYfArrWithKind(text, 0, kind);
  if (local.empty()) return false;
  kravik::ArrState state = ArrState;
  const XYfArr pix = LocalToPixXYfArrIn(*this, state, local, GetReferenceSystem());
  int cx, cy, w, h;
  if (pix.size() == 1) {
    const double s = RoiScale();
    cx = static_cast<int>(RoundEven(pix[0].x)), cy = static_cast<int>(RoundEven(pix[0].y));
    w = static_cast<int>(RoundEven(Size.x * s)), h = static_cast<int>(RoundEven(Size.y * s));
  } else {
    float fx, fy, ex, ey;
    if (!PolygonToRectangle(pix, fx, fy, ex, ey)) return false;
    cx = static_cast<int>(RoundEven(fx)), cy = static_cast<int>(RoundEven(fy));
    w = static_cast<int>(RoundEven(ex)), h = static_cast<int>(RoundEven(ey));
  }
  box = TPixelBox{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
  return true;
}

bool TColorMatcher::CutBox(const TPixelBox& box, TPatchReference& ref) {
  TBitmap* bitmap = GetImageBitmap(*this);
  if (!bitmap) return false;
  kravik::ArrState state = ArrState;
  kravik::_newArrChain(state);
  bool done = false;
  void* image = BitmapToArray(state, bitmap);
  if (kravik::isMatr(image) && box.Inside(kravik::arrRows(image), kravik::arrCols(image)))
    if (void* cut = kravik::_subMatr(state, image, box.x0, box.y0, box.x1, box.y1)) done = ref.SetPixels(cut);
  kravik::_deleteUnkept(state, 1);
  return done;
}

void TColorMatcher::DrawPickBox(const TPixelBox& box) {
  DrawPickRect(*this, {{float(box.x0), float(box.y0)}, {float(box.x1), float(box.y0)},
                       {float(box.x1), float(box.y1)}, {float(box.x0), float(box.y1)}});
}

bool TColorMatcher::TeachFromBox(const std::string& colorName, int32_t code, const std::string& refName,
                                 const TPixelBox& box) {
  TPatchReference patch("");
  if (!CutBox(box, patch)) return false;
  TCMColor* c = colors_.Find(colorName);
  if (!c) c = colors_.NewColor(colorName, code);
  const std::string name = refName.empty() ? c->NextReferenceName() : refName;
  TCMColorReference* ref = c->Find(name);
  if (!ref) ref = c->NewReference(name);
  const double created = ref->Created;
  ref->CopyPatch(patch);
  ref->Name = name, ref->Created = created;
  DrawPickBox(box);
  UpdateReferenceFeatures();
  if (OnColorsChanged) OnColorsChanged();
  return true;
}

bool TColorMatcher::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  if (IsSetRoiCmd(cmd) && OnPasteRoi) {
    OnPasteRoi();
    return true;
  }
  if (SetBoxRegionByCommand(*this, cmd, Center, Size, true)) return true;
  if (ReplyCenterPoint(cmd, Center.x, Center.y, answer) || ReplyRoiBox(cmd, Center.x, Center.y, Size.x, Size.y, answer))
    return true;
  if (ColorListCommand(cmd, colors_, answer, OnColorsChanged)) return true;
  if (cmd.IsCommand("SET") && cmd.ValueEquals("OBJECT", "REFERENCE") && cmd.HasKey("COLOR") && cmd.HasKey("VALUE")) {
    const std::string color = cmd.GetValue("COLOR"), name = cmd.GetValue("NAME");
    // names taught by command are checked, so the name answers stay script literals
    if (!IsValidClassName(color) || (cmd.HasKey("NAME") && !IsValidClassName(name))) {
      SetStatusText("Invalid name");
    } else {
      int32_t code = 0;
      if (!TryStrToInt(cmd.GetValue("CODE"), code)) code = 0;
      TPixelBox box;
      if (ParseReferenceBox(cmd.GetValue("VALUE"), box) && TeachFromBox(color, code, name, box)) {
        if (TOverlay* o = Overlay()) o->Refresh();
        return true;
      }
    }
  }
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
