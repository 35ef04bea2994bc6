/*
 * Ranks taught colours by how near their reference patches come to a patch cut from the image, and
 * stores them in the configuration. ReadConfig and TeachFromBox both end in
 * UpdateReferenceFeatures, which turns reference pixels into the features and text that Measure_
 * uses but does not refresh. Execute wraps Measure_, which writes a distance and a prefilter
 * verdict into every reference, sorts the list and reports from its front. Order and verdicts stay
 * in colors_ after the run.
 */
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

bool TCMColor::HasAcceptedReference() const { return zyl::HasAcceptedReference(*this); }

double TCMColorList::Separation() const {
  // Only the first references of the first two colours are compared, so the figure is meaningful
  // once Sort has ranked the list. A single taught colour has no runner-up and gets 100.
  if (Count() < 2 || !Get(0)->HasAcceptedReference() || !Get(1)->HasAcceptedReference()) return 100;
  return SeparationDb(Get(1)->GetReference(0)->Distance, Get(0)->GetReference(0)->Distance);
}

void TCMColorList::Assign(const TCMColorList& o) {
  // Clear would otherwise empty the source too.
  if (&o == this) return;
  Clear();
  for (int i = 0; i < o.Count(); ++i) {
    const TCMColor* s = o.Get(i);
    TCMColor* c = NewColor(s->Name, s->Code);
    for (int r = 0; r < s->Count(); ++r) {
      // Each reference is made anew through the new colour, so Owner points into this list and not
      // into the source.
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
  ReadDistanceLimits(ini, s, "Use", Limits);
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
      // The reference joins the colour only after its bitmap was read, so an unreadable one leaves
      // no entry without pixels.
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
  WriteDistanceLimits(ini, s, "Use", Limits);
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
    // ReadConfig loads every section it finds, so sections of references deleted since the last
    // save must go or they would come back. The same holds for colours below.
    DeleteUnlistedSections(ini, ks, c->ReferenceNames());
  }
  DeleteUnlistedSections(ini, cs, colors_.Names());
}

// Must run after reference pixels change, since Measure_ takes features and text as they stand.
// The text has the form of a Python dictionary: colour Red with reference A at 12, 80.5 and 90
// gives {Red:{A:(12.00,80.50,90.00),},} with the names quoted. An empty list gives {}.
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
    // Hue is an angle, so a plain subtraction would make two hues on either side of the wrap look
    // far apart.
    const double d = k == 0 ? std::fabs(HueDifference(patch.H, reference.H)) : std::fabs(patch[k] - reference[k]);
    // A difference equal to the limit passes: at the default of 10, a difference of 10 is accepted
    // and 10.5 is not.
    if (d > Prefilter[static_cast<size_t>(k)]) return false;
  }
  return true;
}

bool TColorMatcher::Execute(void* image) {
  const bool matrix = kravik::isMatr(image);
  const bool result = RunOnRgbImage(*this, image, true, [this](void* img) { return Measure_(img); });
  // Depends on the input having been a matrix and not on the result, so an open frame also hears
  // of a failed measurement.
  if (matrix && OnExecuted) OnExecuted();
  return result;
}

bool TColorMatcher::Measure_(void* image) {
  kravik::ArrState state = ArrState;
  if (patch_) kravik::_delArr(state, patch_);
  // Cleared before the cut, so a run that fails there leaves Patch() null and not pointing at a
  // freed matrix.
  patch_ = nullptr;
  void* patch = CutRegionPatch(*this, image, Center, Size, Rotate);
  if (!patch) {
    SetStatusText("ROI outside image");
    return false;
  }
  // Patch() hands the matrix out after the run, so it is kept and taken off the chain; the next
  // run or the destructor frees it.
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
      // References that fail the prefilter get a distance too. They are ranked and not removed, so
      // a rejected colour can still be reported, with Match at 0.
      ref->Distance = ColorDistance(f, ref->Features, Measure);
      ref->Accepted = PassesPrefilter(f, ref->Features);
    }
  }
  colors_.Sort();
  if (TCMColor* best = colors_.Best()) {
    const TCMColorReference* ref = best->GetReference(0);
    const double d = colors_.BestDistance(), sep = colors_.Separation();

    SetStringValue("Color", best->Name);
    SetFloatValue("Code", best->Code);
    SetStringValue("Reference", ref->Name);
    SetFloatValue("Match", ref->Accepted && Limits.Pass(d, sep) ? 1 : 0);
    SetFloatValue("Distance", d);
    SetFloatValue("Separation", sep);
  }
  std::string names, distances;
  for (int i = 0; i < colors_.Count(); ++i) {
    const TCMColor* c = colors_.Get(i);
    // A colour without references has no distance. Skipping it for both strings keeps their
    // entries aligned: distances 3.5 and 12 give ((3.5),(12)), and an empty list gives ().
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

bool TColorMatcher::TeachFromBox(const std::string& colorName, int32_t code, const std::string& refName,
                                 const TPixelBox& box) {
  TPatchReference patch("");
  // Cutting comes before any change to the list, so a failing box leaves no empty colour or
  // reference behind.
  if (!CutViewBox(*this, box, patch, false)) return false;
  TCMColor* c = colors_.Find(colorName);
  // The code applies to a new colour only; one already taught keeps its own.
  if (!c) c = colors_.NewColor(colorName, code);
  const std::string name = refName.empty() ? c->NextReferenceName() : refName;
  TCMColorReference* ref = c->Find(name);
  if (!ref) ref = c->NewReference(name);
  const double created = ref->Created;
  ref->CopyPatch(patch);
  // Set after CopyPatch because the source is a nameless temporary; a reference taught again keeps
  // its creation time while its pixels are replaced.
  ref->Name = name, ref->Created = created;
  DrawPickBox(*this, box);
  UpdateReferenceFeatures();
  if (OnColorsChanged) OnColorsChanged();
  return true;
}

bool TColorMatcher::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  // The first handler to return true ends the search, so the base class sees only commands that
  // none of these took.
  if (MatcherRegionCommand(*this, cmd, answer, Center, Size, OnPasteRoi)) return true;
  if (ColorListCommand(cmd, colors_, answer, OnColorsChanged)) return true;
  if (MatcherTeachCommand(*this, cmd, "COLOR", Size, [this](const std::string& c, int32_t code, const std::string& n,
                                                          const TPixelBox& box) { return TeachFromBox(c, code, n, box); }))
    return true;
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
