/*
 * Mixes two 8-bit images pixel by pixel and publishes up to two results, each with its own terms
 * and factors. Pass does the work of Execute: it fetches image 2 from the image cache, samples the
 * same region of both images through Region and runs MixPixel over each active output. The
 * sampling grids are kept between executions together with the key they were built for, and are
 * rebuilt when CurrentKey gives a different one. Image 2 is sampled with Reference2 as the tool's
 * reference, so the steps concerning it run inside a TReferenceSwap. The configuration holds the
 * key but not the grids, which ReadConfig computes anew.
 */
#include "tools/image/ImageMixer.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "foundation/ArrBinding.h"
#include "foundation/SectionPath.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/image/ImageToolFrame.h"

namespace zyl {

namespace {

constexpr const char* kNone = "<None>";

// The tool's reference switched for a while (image 2 is sampled in Reference2's system).
class TReferenceSwap {
 public:
  // The old reference is fetched in the initialiser list, before the body replaces it. The
  // destructor puts it back on every way out of the block, including an early return or an
  // exception.
  TReferenceSwap(TCustomCheckerTool& tool, TCustomCheckerTool* reference) : tool_(tool), old_(tool.Reference()) {
    tool_.SetReference(reference);
  }
  ~TReferenceSwap() { tool_.SetReference(old_); }
  // Not copyable, because a copy would restore the old reference a second time, at the end of its
  // own life.
  TReferenceSwap(const TReferenceSwap&) = delete;
  TReferenceSwap& operator=(const TReferenceSwap&) = delete;

 private:
  TCustomCheckerTool& tool_;
  TCustomCheckerTool* old_;
};

// Compares bytes, not numbers, so 0.0 and -0.0 count as different. For the cache key this costs at
// most an extra rebuild.
bool SameM33f(const M33f& a, const M33f& b) { return std::memcmp(&a, &b, sizeof(M33f)) == 0; }

XYf ReadXYfKey(IXInifile& store, const std::string& section, const char* key, XYf def) {
  const std::string sub = JoinSectionPath({section, key});
  return {static_cast<float>(store.ReadFloat(sub, "X", def.x)), static_cast<float>(store.ReadFloat(sub, "Y", def.y))};
}

void WriteXYfKey(IXInifile& store, const std::string& section, const char* key, XYf v) {
  const std::string sub = JoinSectionPath({section, key});
  store.WriteFloat(sub, "X", v.x);
  store.WriteFloat(sub, "Y", v.y);
}

// Matrices need the extended store interface; with a plain store reading gives identity, and the
// counterpart below writes nothing.
M33f ReadM33fKey(IXInifile& store, const std::string& section, const char* key) {
  if (auto* x = dynamic_cast<IXXInifile*>(&store)) return x->ReadM33f(section, key, IdentityM33f);
  return IdentityM33f;
}

void WriteM33fKey(IXInifile& store, const std::string& section, const char* key, const M33f& m) {
  if (auto* x = dynamic_cast<IXXInifile*>(&store)) x->WriteM33f(section, key, m);
}

}  // namespace

// Floats are compared exactly, without a tolerance: any change of the region, the reference
// systems or the image sizes makes the grids count as outdated.
bool TImageMixer::TKey::operator==(const TKey& o) const {
  return WholeImage == o.WholeImage && Center.x == o.Center.x && Center.y == o.Center.y && Size.x == o.Size.x &&
         Size.y == o.Size.y && Angle == o.Angle && Pitch == o.Pitch && Size1.x == o.Size1.x && Size1.y == o.Size1.y &&
         Size2.x == o.Size2.x && Size2.y == o.Size2.y && SameM33f(RefSys1, o.RefSys1) && SameM33f(RefSys2, o.RefSys2) &&
         Calibration1 == o.Calibration1 && Calibration2 == o.Calibration2;
}

// BuildGrids takes the grids off the array state's chain, so the tool owns them and has to delete
// them itself.
TImageMixer::~TImageMixer() { FreeGrids(); }

void TImageMixer::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds = {};  // no reference system for later tools
  WholeImage = AddDynBool(false, "WholeImage");
  Center = AddDynXYfLinked({100, 100}, "Center.X", "Center.Y", "CenterXVI", "CenterYVI");
  Size = AddDynXYf({100, 100}, "Size", true);
  Angle = AddDynFloat("Angle", true, 0);
  Pitch = AddDynFloat("Pitch", true, 1);
  // By default output 1 is the average of both images and output 2 their difference around 128:
  // pixels 100 and 60 give 80 and 100 - 60 + 128 = 168.
  const float defaults[2][4] = {{0.5f, 0.5f, 255, 0}, {1, -1, 255, 128}};
  // Term index 2 is stored under suffix 4 and index 3 under suffix 3. MixPixel works by index, so
  // the ratio term is the one ending in 4 and the offset the one ending in 3. Reordering this list
  // would swap the two in existing configurations.
  const char* terms[4] = {"1", "2", "4", "3"};
  for (int k = 0; k < 2; ++k) {
    const std::string n = std::to_string(k + 1);
    TOutput& o = Outputs[static_cast<size_t>(k)];
    o.Active = AddDynBool(true, "Active" + n);
    if (k == 1) ImageIndex2 = AddDynInt(0, "ImageIndex2", false);
    o.Destination = AddDynString("", "Destination" + n, false);
    // The ratio term, index 2, starts switched off; the other three start switched on.
    for (int t = 0; t < 4; ++t) o.Term[t] = AddDynBool(t != 2, "Active" + n + terms[t]);
    for (int t = 0; t < 4; ++t) o.Factor[t] = AddDynFloat("Factor" + n + terms[t], true, defaults[k][t]);
  }
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  ClearCache();
}

// No image has a size of -1, so the next CurrentKey is bound to differ. The grids themselves stay
// allocated until BuildGrids or FreeGrids releases them.
void TImageMixer::ClearCache() {
  key_.Size1 = {-1, -1};
  key_.Size2 = {-1, -1};
}

// The pointers are set to null after deletion, so calling it again does nothing, and a grid that
// is not rebuilt reads as missing.
void TImageMixer::FreeGrids() {
  for (void** g : {&grid1r_, &grid1c_, &grid2r_, &grid2c_}) {
    if (*g) kravik::_delArr(ArrState, *g);
    *g = nullptr;
  }
}

// Gathers everything the grids depend on, using present values and not the stored key. The
// reference system and the calibration are asked of the tool itself, so those for image 2 have to
// be read while Reference2 is swapped in; without a Reference2 they are identity and null.
TImageMixer::TKey TImageMixer::CurrentKey(XYi size1, XYi size2) {
  TKey k;
  k.WholeImage = WholeImage->Value();
  k.Center = Center->Value();
  k.Size = Size->Value();
  k.Angle = Angle->Value();
  k.Pitch = Pitch->Value();
  k.Size1 = size1;
  k.Size2 = size2;
  k.RefSys1 = GetReferenceSystem();
  k.Calibration1 = GetCalibration(*this);
  {
    TReferenceSwap swap(*this, Reference2);
    k.RefSys2 = Reference2 ? GetReferenceSystem() : IdentityM33f;
    k.Calibration2 = Reference2 ? GetCalibration(*this) : nullptr;
  }
  return k;
}

void TImageMixer::BuildGrids(const TKey& key) {
  FreeGrids();
  TRoiParams roi;
  roi.Center = key.Center;
  roi.Size = key.Size;
  roi.Angle = key.Angle;
  roi.WholeImage = key.WholeImage;
  // Samples per pixel are the inverse of the pitch: 0.5 gives 2 samples and 2 gives 0.5. The
  // fallback to 1 is needed because ReadConfig gets here without the pitch check that Pass makes.
  const float s = key.Pitch > 0 ? 1 / key.Pitch : 1;
  roi.SamplesPerPixel = {s, s};
  // Both halves of a grid are kept or neither. Unchaining takes them out of the array state's list
  // so that they outlive the ArrScope opened below.
  auto keep = [&](TRoiGrid& g, void*& r, void*& c) {
    if (g.RowGrid && g.ColGrid) {
      kravik::_unchainArr(ArrState, g.RowGrid);
      kravik::_unchainArr(ArrState, g.ColGrid);
      r = g.RowGrid;
      c = g.ColGrid;
    }
  };
  ArrScope scope(ArrState);
  TRoiGrid g1;
  if (ComputeRoiGrid(*this, ArrState, key.Size1, roi, true, g1)) keep(g1, grid1r_, grid1c_);
  {
    TReferenceSwap swap(*this, Reference2);
    TRoiGrid g2;
    if (ComputeRoiGrid(*this, ArrState, key.Size2, roi, true, g2)) keep(g2, grid2r_, grid2c_);
  }
  // The key is stored even if a grid could not be computed; its pointers then stay null, and no
  // new attempt is made until the key changes.
  key_ = key;
}

// Takes only the two image sizes from the stored key and everything else from the present
// settings. After ClearCache the sizes are negative, so the grids are just freed.
void TImageMixer::RebuildGrids() {
  FreeGrids();
  if (key_.Size1.x > 0 && key_.Size1.y > 0 && key_.Size2.x > 0 && key_.Size2.y > 0)
    BuildGrids(CurrentKey(key_.Size1, key_.Size2));
}

int TImageMixer::ImageIndexOf2() const {
  // The referenced value counts from 1 and the cache from 0, so a value of 3 selects index 2. The
  // result may be out of range; Pass checks it before use.
  if (ImageRef2) return static_cast<int>(std::nearbyint(Checker().GetItemValue(ImageRef2) - 1));
  return ImageIndex2->Value();
}

void TImageMixer::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  ImageRef2 = nullptr;
  const std::string ref = store.ReadString(section, "ImageRef2", "");
  // Only a tool that runs before this one is accepted, since its value must be there when this
  // tool executes. If the name does not resolve, ImageIndex2 applies.
  if (TCustomCheckerTool* t = ref.empty() ? nullptr : Checker().FindTool(ref); t && t->IsToolBefore(this))
    ImageRef2 = t->Results().FindItem("Value");
  Reference2 = nullptr;
  const std::string r2 = store.ReadString(section, "Reference2", kNone);
  if (r2 != kNone) {
    TCustomCheckerTool* t = Checker().FindTool(r2);
    // The same order rule holds for the second reference, but here a refused name is reported.
    if (t && t->IsToolBefore(this))
      Reference2 = t;
    else
      ReportConfigError("Configuration error for " + GetName() + " - unknown state " + r2);
  }
  TKey k;
  k.WholeImage = store.ReadBool(section, "CachedWholeImage", false);
  k.Center = ReadXYfKey(store, section, "CachedROICenter", {0, 0});
  k.Size = ReadXYfKey(store, section, "CachedROISize", {0, 0});
  k.Pitch = static_cast<float>(store.ReadFloat(section, "CachedPitch", 0));
  k.Angle = static_cast<float>(store.ReadFloat(section, "CachedAngle", 0));
  const TPoint s1 = store.ReadPoint(section, "CachedImageSize1", {-1, -1});
  k.Size1 = {s1.X, s1.Y};
  k.RefSys1 = ReadM33fKey(store, section, "CachedRefSys1");
  const TPoint s2 = store.ReadPoint(section, "CachedImageSize2", {-1, -1});
  k.Size2 = {s2.X, s2.Y};
  k.RefSys2 = ReadM33fKey(store, section, "CachedRefSys2");
  // The calibrations are not part of the stored key. That does no harm, because RebuildGrids
  // replaces this key with a freshly gathered one when the sizes are positive.
  key_ = k;
  // Has to follow the parameters and both references, as CurrentKey reads them.
  RebuildGrids();
}

void TImageMixer::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  // The item is saved by the name of its tool alone; ReadConfig looks up that tool's "Value" item
  // again.
  TCustomCheckerTool* refOwner = ImageRef2 ? ToolOfItem(ImageRef2) : nullptr;
  store.WriteString(section, "ImageRef2", refOwner ? refOwner->GetName() : "");
  store.WriteString(section, "Reference2", Reference2 ? Reference2->GetName() : kNone);
  store.WriteBool(section, "CachedWholeImage", key_.WholeImage);
  WriteXYfKey(store, section, "CachedROICenter", key_.Center);
  WriteXYfKey(store, section, "CachedROISize", key_.Size);
  store.WriteFloat(section, "CachedAngle", key_.Angle);
  store.WriteFloat(section, "CachedPitch", key_.Pitch);
  store.WritePoint(section, "CachedImageSize1", {key_.Size1.x, key_.Size1.y});
  WriteM33fKey(store, section, "CachedRefSys1", key_.RefSys1);
  store.WritePoint(section, "CachedImageSize2", {key_.Size2.x, key_.Size2.y});
  WriteM33fKey(store, section, "CachedRefSys2", key_.RefSys2);
}

bool TImageMixer::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  // While the configuration frame is open, a new region goes to its handler and the tool's own
  // parameters are left unchanged.
  if (ConfigFrameOpen && PasteRoiHandler && IsSetRoiCmd(cmd)) {
    PasteRoiHandler();
    return true;
  }
  float cx, cy, ex, ey, a;
  if (GetSetRoiRotatedBox(cmd, cx, cy, ex, ey, a)) {
    Center->X->Constant = cx, Center->Y->Constant = cy;
    Size->X->Constant = ex, Size->Y->Constant = ey;
    Angle->Constant = a;
    // Invalidates the grids so that the next execution samples the new region.
    ClearCache();
    return true;
  }
  if (GetSetRoiPoint(cmd, cx, cy)) {
    Center->X->Constant = cx, Center->Y->Constant = cy;
    ClearCache();
    return true;
  }
  const XYf c = Center->Value(), s = Size->Value();
  if (ReplyRoiBox(cmd, c.x, c.y, s.x, s.y, answer)) return true;
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

// Reports the two extra links of this tool, Reference2 and the tool that owns ImageRef2, in
// addition to those of the base class.
bool TImageMixer::DependsOn(const TCustomCheckerTool* tool) const {
  if (TVisualCheckerTool::DependsOn(tool)) return true;
  if (tool && tool == Reference2) return true;
  return tool && ImageRef2 && ToolOfItem(ImageRef2) == tool;
}

// Drops both links to the given tool so that no pointer to it is left behind. Image 2 then falls
// back to ImageIndex2 and to sampling without a reference.
void TImageMixer::ForgetTool(const TCustomCheckerTool* tool) {
  TVisualCheckerTool::ForgetTool(tool);
  if (tool == Reference2) Reference2 = nullptr;
  if (ImageRef2 && ToolOfItem(ImageRef2) == tool) ImageRef2 = nullptr;
}

void TImageMixer::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TVisualCheckerTool::ForgetItems(items);
  for (const TVectorItem* i : items)
    if (i == ImageRef2) ImageRef2 = nullptr;
}

// The terms act in sequence on a running sum, so their order matters: the ratio divides what the
// first two terms produced, and the offset comes after it. With terms 0 and 2 on and factors 1 and
// 255, pixels 100 and 200 give 100 / 200 * 255 = 127.5, rounded to 128.
uint8_t TImageMixer::MixPixel(uint8_t i1, uint8_t i2, const bool on[4], const float factor[4]) {
  float s = 0;
  if (on[0]) s = 0 + static_cast<float>(i1) * factor[0];
  if (on[1]) s = s + static_cast<float>(i2) * factor[1];
  // Where image 2 is 0 there is nothing to divide by, so the factor is added to the sum instead.
  if (on[2]) s = i2 != 0 ? s / static_cast<float>(i2) * factor[2] : s + factor[2];
  if (on[3]) s = s + factor[3];
  // The negated test also turns NaN into 0. Limiting before the cast matters, because converting a
  // float outside the range of uint8_t is undefined.
  if (!(s > 0)) return 0;
  if (s >= 255) return 255;
  return static_cast<uint8_t>(std::nearbyint(s));
}

void* TImageMixer::Region(void* image, void* rowGrid, void* colGrid, bool second) {
  TRoiParams roi;
  roi.Center = Center->Value();
  roi.Size = Size->Value();
  roi.Angle = Angle->Value();
  roi.WholeImage = WholeImage->Value();
  // Pass has already refused a pitch that is not above 0, so this division is defined.
  const float s = 1 / Pitch->Value();
  roi.SamplesPerPixel = {s, s};
  float scale = 1;
  M33f system;
  if (!second) return ExtractRoiImage(*this, ArrState, image, 0, rowGrid, colGrid, roi, scale, system);
  // Lasts until the return, so the whole extraction of image 2 sees Reference2.
  TReferenceSwap swap(*this, Reference2);
  return ExtractRoiImage(*this, ArrState, image, 0, rowGrid, colGrid, roi, scale, system);
}

bool TImageMixer::Execute(void* image) {
  return RunImageToolFramed(*this, image, [this](void* img) { return Pass(img); });
}

bool TImageMixer::Pass(void* image) {
  kravik::ArrState state = ArrState;
  if (ArrElemType(image) != kravik::t::uint8) {
    SetStatusText("Bad image type, image 1");
    return false;
  }
  if (!(Pitch->Value() > 0)) {
    SetStatusText("Invalid pitch");
    return false;
  }
  if (!WholeImage->Value()) {
    // Drawn before image 2 is looked at, so the region is visible even when a later check ends the
    // pass.
    if (void* outline = NewRotatedRectOutline(state, Center->Value(), Size->Value(), Angle->Value(), "ROI")) {
      AddArrayOverlays(outline, 2, 1, 0, 0, true);
      kravik::_delArr(state, outline);
    }
  }
  TImageCache* cache = Checker().ImageCache;
  const int index2 = ImageIndexOf2();
  // A missing cache or an index outside it gives null, which the next test reports together with a
  // wrong type.
  void* image2 = cache && index2 >= 0 && index2 < cache->Count() ? cache->GetMatrix(index2, 3) : nullptr;
  if (!image2 || !IsMatrixArray(image2) || ArrElemType(image2) != kravik::t::uint8) {
    SetStatusText("Bad image or imagetype, image 2");
    return false;
  }
  const TKey key = CurrentKey({kravik::arrRows(image), kravik::arrCols(image)},
                              {kravik::arrRows(image2), kravik::arrCols(image2)});
  // Sizes are part of the key, so grids made for images of other dimensions are never used below.
  if (!(key == key_)) BuildGrids(key);
  void* r1 = Region(image, grid1r_, grid1c_, false);
  if (!r1) {
    SetStatusText("Cannot resample image 1");
    return false;
  }
  void* r2 = Region(image2, grid2r_, grid2c_, true);
  if (!r2) {
    SetStatusText("Cannot resample image 2");
    return false;
  }
  // an output may replace either source image: never mix from the sources themselves
  auto own = [&](void* r, void* source) {
    // A region that is a separate array is used as it is; only one that is the input array itself
    // needs a copy.
    if (r != source) return r;
    void* c = kravik::_cloneArr(state, source);
    if (c) kravik::_copyArrData(state, source, c);
    return c;
  };
  r1 = own(r1, image);
  r2 = own(r2, image2);
  if (!r1 || !r2) return false;
  const int rows = kravik::arrRows(r1), cols = kravik::arrCols(r1);
  // The loops below take rows and columns from image 1 for both, so unequal sizes would read
  // outside image 2. This can occur with WholeImage when the two pictures differ in size.
  if (rows != kravik::arrRows(r2) || cols != kravik::arrCols(r2)) {
    SetStatusText("Unequal resampled image sizes");
    return false;
  }
  bool result = true;
  // Both outputs are mixed from r1 and r2, so the second does not depend on what the first has
  // published. With no output active the pass succeeds without publishing anything.
  for (const TOutput& o : Outputs) {
    if (!o.Active->Value()) continue;
    bool on[4];
    float factor[4];
    for (int t = 0; t < 4; ++t) on[t] = o.Term[t]->Value(), factor[t] = o.Factor[t]->Value();
    void* out = kravik::_newMatrAlign(state, kravik::t::uint8, rows, cols, 0);
    if (!out) return false;
    for (int i = 0; i < rows; ++i) {
      const uint8_t* a = kravik::matrRow<uint8_t>(r1, i);
      const uint8_t* b = kravik::matrRow<uint8_t>(r2, i);
      uint8_t* d = kravik::matrRow<uint8_t>(out, i);
      for (int j = 0; j < cols; ++j) d[j] = MixPixel(a[j], b[j], on, factor);
    }
    if (!result) continue;  // computed, not published
    std::unique_ptr<TBitmap> bitmap = ArrayToBitmap(out);
    // A failed conversion or a refused image makes the whole pass fail, and outputs after it are
    // not published.
    result = bitmap && Checker().SetImage(o.Destination->Value(), std::move(bitmap));
  }
  return result;
}

}  // namespace zyl
