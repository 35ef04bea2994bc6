/*
 * Cuts one region out of the image, measures it as a grey patch and ranks the taught textures by
 * their distance to it. Execute hands the image to Measure_, which stores the distance and verdict
 * in each reference, sorts the list and reads the results from its front. The taught references
 * share one set of texture settings with the measured patch, so their features are measured again
 * after loading and after teaching. Settings and references are kept in nested sections, and text
 * commands are offered to the region, list and teach handlers before the base class.
 */
#include "tools/colour/TextureMatcher.h"

#include "checker/RoiCommands.h"
#include "foundation/OrderedSections.h"
#include "foundation/OutsideInput.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

namespace texturematcher {

// The zyl:: qualifier is needed because the bare name would find this member, which takes no
// argument, and hide the free function.
bool TTexture::HasAcceptedReference() const { return zyl::HasAcceptedReference(*this); }

// Reads textures 0 and 1 as nearest and runner-up, so it is meaningful only after the list has
// been sorted. The runner-up's distance is passed first.
double TTextureList::Separation() const {
  if (Count() < 2 || Get(0)->Count() == 0 || Get(1)->Count() == 0) return 100;
  return SeparationDb(Get(1)->GetReference(0)->Distance, Get(0)->GetReference(0)->Distance);
}

void TTextureList::Assign(const TTextureList& o) {
  // Clear would empty the source as well if a list were assigned to itself.
  if (&o == this) return;
  Clear();
  for (int i = 0; i < o.Count(); ++i) {
    const TTexture* s = o.Get(i);
    // New objects are built rather than pointers shared, so each copied reference has its Owner in
    // this list and not in the source.
    TTexture* t = NewTexture(s->Name, s->Code);
    for (int r = 0; r < s->Count(); ++r) {
      TTextureReference* d = t->NewReference(s->GetReference(r)->Name);
      d->CopyPatch(*s->GetReference(r));
      // CopyPatch knows only the patch part, so the two flags of the reference are copied
      // separately.
      d->Accepted = s->GetReference(r)->Accepted;
      d->Enabled = s->GetReference(r)->Enabled;
    }
  }
}

}  // namespace texturematcher

using namespace texturematcher;

TTextureMatcher::~TTextureMatcher() {
  if (patch_) kravik::_delArr(ArrState, patch_);
}

// The first argument is the key under which Measure_ sets the value, so the names here and there
// must stay equal. For weights the key is the band name plus "Weight", while the hyphen is only in
// the second text.
void TTextureMatcher::DefineItems() {
  TVisualCheckerTool::DefineItems();
  AddFloatResult("Match", "Match", 0, "");
  AddTextResult("Texture", "Texture");
  AddFloatResult("Code", "Code", 0, "");
  AddTextResult("Reference", "Reference");
  AddFloatResult("Distance", "Distance", 3, "");
  AddFloatResult("Separation", "Separation", 1, "");
  for (const char* b : TextureBandNames) AddFloatResult(b, b, 3, "");
  for (const char* b : TextureBandNames) AddFloatResult(std::string(b) + "Weight", std::string(b) + "-Weight", 3, "");
  AddTextResult("Texture[]", "Texture[]");
  AddTextResult("Distance[]", "Distance[]");
  OverlayItems().AddItem("Center", true, DefaultOverlayColor());
  OverlayItems().AddItem("ROI", true, DefaultOverlayColor());
}

// Current values serve as defaults, so a missing settings key leaves that setting as it was. The
// textures are instead replaced as a whole.
void TTextureMatcher::ReadConfig(IXInifile& ini, const std::string& s) {
  TVisualCheckerTool::ReadConfig(ini, s);
  textures_.Clear();
  Center = ReadXYfKey(ini, s, "Center", Center);
  Size = ReadXYfKey(ini, s, "Size", Size);
  Rotate = ini.ReadBool(s, "Rotate", Rotate);
  ReadDistanceLimits(ini, s, "Use", Limits);
  Texture.Read(ini, s);
  const std::string ts = SubSection(s, "Texture");
  std::vector<std::string> names;
  ini.ReadSections(ts, names);
  for (const std::string& name : names) {
    // On a duplicate name the first entry wins, for textures here and for references below.
    if (textures_.IndexOf(name) >= 0) continue;
    const std::string ks = SubSection(ts, name);
    TTexture* t = textures_.NewTexture(name, ini.ReadInteger(ks, "Code", 0));
    std::vector<std::string> refs;
    ini.ReadSections(ks, refs);
    for (const std::string& rn : refs) {
      if (t->IndexOf(rn) >= 0) continue;
      const std::string rs = SubSection(ks, rn);
      auto ref = std::make_unique<TTextureReference>(t, rn);
      // A reference whose bitmap cannot be read is dropped, but its texture stays in the list,
      // possibly with no references.
      if (!ReadPatchBitmap(ini, rs, *ref)) continue;
      ref->Created = ini.ReadDateTime(rs, "Created", ref->Created);
      ref->Enabled = ini.ReadBool(rs, "Enabled", true);
      t->Add(std::move(ref));
    }
  }
  // Features are not stored in the configuration. They are computed here, after the texture
  // settings and the pixels have both been read.
  UpdateReferenceTextures();
}

void TTextureMatcher::WriteConfig(IXInifile& ini, const std::string& s) {
  TVisualCheckerTool::WriteConfig(ini, s);
  WriteXYfKey(ini, s, "Center", Center);
  WriteXYfKey(ini, s, "Size", Size);
  ini.WriteBool(s, "Rotate", Rotate);
  WriteDistanceLimits(ini, s, "Use", Limits);
  Texture.Write(ini, s);
  const std::string ts = SubSection(s, "Texture");
  for (int i = 0; i < textures_.Count(); ++i) {
    const TTexture* t = textures_.Get(i);
    const std::string ks = SubSection(ts, t->Name);
    ini.WriteInteger(ks, "Code", t->Code);
    for (int r = 0; r < t->Count(); ++r) {
      const TTextureReference* ref = t->GetReference(r);
      const std::string rs = SubSection(ks, ref->Name);
      ini.WriteDateTime(rs, "Created", ref->Created);
      ini.WriteBool(rs, "Enabled", ref->Enabled);
      WritePatchBitmap(ini, rs, *ref);
    }
    // Sections left from an earlier save are removed, otherwise ReadConfig would bring deleted or
    // renamed references back. The same is done for whole textures after the loop.
    DeleteUnlistedSections(ini, ks, t->ReferenceNames());
  }
  DeleteUnlistedSections(ini, ts, textures_.Names());
}

// Must follow any change of the decimation, normalization mode or DC weight, because distances
// compare features that have to be measured the same way.
void TTextureMatcher::UpdateReferenceTextures() {
  for (int i = 0; i < textures_.Count(); ++i) {
    TTexture* t = textures_.Get(i);
    for (int r = 0; r < t->Count(); ++r) t->GetReference(r)->MeasureTexture(Texture);
  }
}

bool TTextureMatcher::Execute(void* image) {
  const bool matrix = kravik::isMatr(image);
  const bool result = RunOnGreyOrRgbImage(*this, image, true, [this](void* img) { return Measure_(img); });
  // Fires for a matrix image whether the measurement succeeded or not.
  if (matrix && OnExecuted) OnExecuted();
  return result;
}

bool TTextureMatcher::Measure_(void* image) {
  kravik::ArrState state = ArrState;
  if (patch_) kravik::_delArr(state, patch_);
  // Cleared before cutting, so that a failed run leaves Patch() returning none instead of a
  // deleted array.
  patch_ = nullptr;
  void* patch = GreyMatrix(state, CutRegionPatch(*this, image, Center, Size, Rotate));
  if (!patch) {
    SetStatusText("ROI outside image");
    return false;
  }
  // The kept array stays in patch_ until the next run or the destructor deletes it.
  patch_ = kravik::_keepArr(state, patch);
  kravik::_unchainArr(state, patch_);
  TTextureFeatures f;
  Texture.MeasureMatrix(f, patch_);
  for (int k = 0; k < kTextureBands; ++k) {
    SetFloatValue(TextureBandNames[k], f[k]);
    // The features hold all band values first and then all weights. With ten bands, band 3 has its
    // value in f[3] and its weight in f[13].
    SetFloatValue(std::string(TextureBandNames[k]) + "Weight", f[kTextureBands + k]);
  }
  for (int i = 0; i < textures_.Count(); ++i) {
    TTexture* t = textures_.Get(i);
    for (int r = 0; r < t->Count(); ++r) {
      TTextureReference* ref = t->GetReference(r);
      if (!ref->Enabled) {
        // never compared, so never the accepted best of its texture
        ref->Distance = kDisabledDistance;
        ref->Accepted = false;
        continue;
      }
      ref->Distance = Texture.Distance(f, ref->Features);
      ref->Accepted = Limits.DistancePasses(ref->Distance);
    }
  }
  // The code below depends on this order: reference 0 is taken as the closest of its texture, and
  // textures 0 and 1 as best and runner-up.
  textures_.Sort();
  // Without a best texture these six values are not set here, yet the run still returns true and
  // writes the two lists.
  if (TTexture* best = textures_.Best()) {
    const double d = textures_.BestDistance(), sep = textures_.Separation();
    SetStringValue("Texture", best->Name);
    SetFloatValue("Code", best->Code);
    SetStringValue("Reference", best->GetReference(0)->Name);
    SetFloatValue("Match", Limits.Pass(d, sep) ? 1 : 0);
    SetFloatValue("Distance", d);
    SetFloatValue("Separation", sep);
  }
  std::string names, distances;
  for (int i = 0; i < textures_.Count(); ++i) {
    const TTexture* t = textures_.Get(i);
    // Skipped in both lists, so that entry n of one always belongs to entry n of the other.
    // Distances 0.5 and 1.25 give "((0.5),(1.25))".
    if (t->Count() == 0) continue;
    if (!names.empty()) names += ",", distances += ",";
    names += "(" + PyStringLiteral(t->Name) + ")";
    distances += "(" + FormatG15(t->GetReference(0)->Distance) + ")";
  }
  SetStringValue("Texture[]", "(" + names + ")");
  SetStringValue("Distance[]", "(" + distances + ")");
  return true;
}

bool TTextureMatcher::TeachFromBox(const std::string& textureName, int32_t code, const std::string& refName,
                                   const TPixelBox& box) {
  TTexturePatch patch("");
  if (!CutViewBox(*this, box, patch, true)) return false;
  TTexture* t = textures_.Find(textureName);
  // The code is used only for a new texture; an existing one keeps its own.
  if (!t) t = textures_.NewTexture(textureName, code);
  const std::string name = refName.empty() ? t->NextReferenceName() : refName;
  TTextureReference* ref = t->Find(name);
  if (!ref) ref = t->NewReference(name);
  // Saved before the copy and put back after it, so teaching an existing reference again replaces
  // its pixels but keeps its creation time and enabled state.
  const double created = ref->Created;
  const bool enabled = ref->Enabled;
  ref->CopyPatch(patch);
  ref->Name = name, ref->Created = created, ref->Enabled = enabled;
  DrawPickBox(*this, box);
  // CopyPatch also took over the temporary patch's features, so the reference is measured with the
  // current settings before listeners are told.
  UpdateReferenceTextures();
  if (OnTexturesChanged) OnTexturesChanged();
  return true;
}

// The first handler that takes the command ends the search, and what none of them takes goes to
// the base class.
bool TTextureMatcher::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  if (MatcherRegionCommand(*this, cmd, answer, Center, Size, OnPasteRoi)) return true;
  if (ClassListCommand(cmd, textures_, answer, OnTexturesChanged, "TEXTURE")) return true;
  if (MatcherTeachCommand(*this, cmd, "TEXTURE", Size, [this](const std::string& c, int32_t code, const std::string& n,
                                                          const TPixelBox& box) { return TeachFromBox(c, code, n, box); }))
    return true;
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
