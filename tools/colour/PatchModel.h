// What the taught colour models of the colour tools are built of: a reference is a patch of
// pixels cut out of an image with its colour features; a class holds named references; a list
// holds named classes.  Each tool derives its own types with its own fields.  Names are looked
// up exactly; order comparisons ignore case.
#pragma once

#include <algorithm>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BitmapSections.h"
#include "platform/kravik/Kravik.h"
#include "foundation/ZylCmd.h"
#include "tools/colour/ColorStatistics.h"

namespace zyl {

class IXInifile;

constexpr double kNoPatchDistance = 2147483647.0;
// Distance of a reference that is switched off.
constexpr double kDisabledDistance = 3.4e38;

// Names ignoring case, then exactly (a total order).
int ComparePatchNames(const std::string& a, const std::string& b);

// The verdict limits of a best distance and its separation: the distance lies at most Max
// (UseMax) and strictly beyond Min (UseMin); the separation strictly beyond MinSeparation.
struct TDistanceLimits {
  bool UseMin = false, UseMax = false, UseMinSeparation = false;
  double Min = 0, Max = 0, MinSeparation = 0;
  bool DistancePasses(double d) const { return !(UseMax && d > Max) && (!UseMin || d > Min); }
  bool SeparationPasses(double sep) const { return !UseMinSeparation || sep > MinSeparation; }
  bool Pass(double d, double sep) const { return DistancePasses(d) && SeparationPasses(sep); }
};
class IXInifile;
// The keys <flag>"MinDistance", <flag>"MaxDistance", <flag>"MinSeparation", "MinDistance",
// "MaxDistance", "MinSeparation" in this order (flag "Use" or "Active").
void ReadDistanceLimits(IXInifile& ini, const std::string& section, const std::string& flag, TDistanceLimits& l);
void WriteDistanceLimits(IXInifile& ini, const std::string& section, const std::string& flag, const TDistanceLimits& l);

// A taught patch's pixels with its name, creation time and last distance.
class TPatchPixels : public TBitmapPixels {
 public:
  explicit TPatchPixels(std::string name) : Name(std::move(name)), Created(NowDateTime()) {}
  ~TPatchPixels() override = default;

  std::string Name;
  double Created;  // days since 30 December 1899
  double Distance = kNoPatchDistance;

  // The pixels of an "RGB" or "uint8" matrix (false for other arrays).
  bool SetPixels(const void* matrix);
  // The pixels as a matrix in the state (the caller's scope), none when empty.
  void* PixelsToArray(kravik::ArrState state) const;
  bool IsRgb() const { return PixelFormat == pf24bit || PixelFormat == pf32bit; }
  // Pixels, name, creation time and distance of another patch.
  void CopyPixels(const TPatchPixels& other);
  // The pixels alone.
  void TakePixels(const TPatchPixels& other);
};

// A colour patch: its HSI statistics.
class TPatchReference : public TPatchPixels {
 public:
  using TPatchPixels::TPatchPixels;
  TColorFeatures Features;
  // The features of the pixels (every horizontal-th column of every vertical-th row) when they
  // are RGB; false (features unchanged) otherwise.
  bool ComputeFeatures(kravik::ArrState state, int horizontal = 1, int vertical = 1);
  void CopyPatch(const TPatchReference& other) {
    CopyPixels(other);
    Features = other.Features;
  }
};

// A stored "Bitmap" text decoded and checked: a bitmap of 8, 24 or 32 bits of a sane size;
// none for anything else.
std::unique_ptr<TBitmap> DecodeReferenceBitmap(const std::string& hexText);
// The reference's pixels as the key "Bitmap" (BMP stream as hexadecimal text), and back; false
// (reference unchanged) when the stored text does not decode.
void WritePatchBitmap(IXInifile& ini, const std::string& section, const TPatchPixels& ref);
bool ReadPatchBitmap(IXInifile& ini, const std::string& section, TPatchPixels& ref);
// Largest side and pixel count a stored reference may have.
constexpr int kMaxReferenceSide = 8192;
constexpr int64_t kMaxReferencePixels = int64_t(16) << 20;

template <class Ref>
class TPatchClass {
 public:
  explicit TPatchClass(std::string name) : Name(std::move(name)) {}
  virtual ~TPatchClass() = default;

  std::string Name;
  int32_t Code = 0;

  int Count() const { return static_cast<int>(refs_.size()); }
  Ref* GetReference(int i) const { return refs_.at(static_cast<size_t>(i)).get(); }
  int IndexOf(const std::string& name) const {
    for (size_t i = 0; i < refs_.size(); ++i)
      if (refs_[i]->Name == name) return static_cast<int>(i);
    return -1;
  }
  Ref* Find(const std::string& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : GetReference(i);
  }
  Ref* Add(std::unique_ptr<Ref> r) {
    refs_.push_back(std::move(r));
    return refs_.back().get();
  }
  void Delete(int i) {
    if (i >= 0 && i < Count()) refs_.erase(refs_.begin() + i);
  }
  void Clear() { refs_.clear(); }
  // "%.3d" of the reference count, counted up while a reference has the name.
  std::string NextReferenceName() const {
    return zyl::NextReferenceName(Count(), [this](const std::string& n) { return IndexOf(n) >= 0; });
  }
  std::vector<std::string> ReferenceNames() const {
    std::vector<std::string> v;
    for (const auto& r : refs_) v.push_back(r->Name);
    return v;
  }
  template <class Less>
  void SortReferences(Less less) {
    std::stable_sort(refs_.begin(), refs_.end(), [&](const auto& a, const auto& b) { return less(*a, *b); });
  }

 protected:
  std::vector<std::unique_ptr<Ref>> refs_;
};

template <class Class>
class TPatchClassList {
 public:
  virtual ~TPatchClassList() = default;
  int Count() const { return static_cast<int>(classes_.size()); }
  Class* Get(int i) const { return classes_.at(static_cast<size_t>(i)).get(); }
  int IndexOf(const std::string& name) const {
    for (size_t i = 0; i < classes_.size(); ++i)
      if (classes_[i]->Name == name) return static_cast<int>(i);
    return -1;
  }
  Class* Find(const std::string& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : Get(i);
  }
  Class* Add(std::unique_ptr<Class> c) {
    classes_.push_back(std::move(c));
    return classes_.back().get();
  }
  void Delete(int i) {
    if (i >= 0 && i < Count()) classes_.erase(classes_.begin() + i);
  }
  void Clear() { classes_.clear(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> v;
    for (const auto& c : classes_) v.push_back(c->Name);
    return v;
  }
  template <class Less>
  void SortClasses(Less less) {
    std::stable_sort(classes_.begin(), classes_.end(), [&](const auto& a, const auto& b) { return less(*a, *b); });
  }

 protected:
  std::vector<std::unique_ptr<Class>> classes_;
};

// A matcher's classes: references accepted first (SortAcceptedFirst), the best class the first
// when it holds references.
template <class Class>
class TMatcherClassList : public TPatchClassList<Class> {
 public:
  void Sort();
  Class* Best() const {
    if (this->classes_.empty() || this->classes_.front()->Count() == 0) return nullptr;
    return this->classes_.front().get();
  }
  double BestDistance() const {
    Class* c = Best();
    return c ? c->GetReference(0)->Distance : kNoPatchDistance;
  }
};

class TVisualCheckerTool;
// Marks the rectangle of the last pick (pixels) as the overlay item "PickRect": closed, dotted,
// in `color` (0x00BBGGRR; blue unless given), no vertex markers; the old one goes first.
void DrawPickRect(TVisualCheckerTool& tool, const std::vector<XYf>& pixels, uint32_t color = 0xFF0000);

// Whether the rectangle (centre, size, angle in degrees, in the tool's incoming system) lies
// wholly outside an image of rows × columns pixels.
bool RegionMissesImage(TVisualCheckerTool& tool, XYf center, XYf size, float angle, int rows, int cols);

class TCustomCheckerTool;
// The rectangle drawn as the overlay item "ROI" (dotted, no vertex markers).
void DrawBoxRegion(TVisualCheckerTool& tool, XYf center, XYf size, float angle);
// SET of an axis-parallel region by command: a box, or one point for the centre (also SET
// CENTER with a point when `centerCommand`).  The values are set, the overlay is cleared and the
// region drawn.  True when a command applied.
bool SetBoxRegionByCommand(TVisualCheckerTool& tool, TZylCmd& cmd, XYf& center, XYf& size, bool centerCommand);

// Runs a colour tool's measurement on an "RGB" matrix inside a scope of the tool's array
// state: "Bad image pointer" as status text for no matrix, false without a text for a matrix
// of another element type, "EXCEPTION: %s" for an exception, "Kravik ERROR: %s" for an error
// left in the state (cleared; the run then fails when `errorFails`).
bool RunOnRgbImage(TCustomCheckerTool& tool, void* image, bool errorFails, const std::function<bool(void*)>& core);
// The same for a tool of "uint8" or "RGB" matrices.
bool RunOnGreyOrRgbImage(TCustomCheckerTool& tool, void* image, bool errorFails, const std::function<bool(void*)>& core);

// References accepted first, then by distance, then by name; classes with an accepted reference
// first, then by their first reference's acceptance and distance, then by name.
template <class Class>
bool HasAcceptedReference(const Class& c) {
  for (int r = 0; r < c.Count(); ++r)
    if (c.GetReference(r)->Accepted) return true;
  return false;
}
template <class List>
void SortAcceptedFirst(List& list) {
  for (int i = 0; i < list.Count(); ++i)
    list.Get(i)->SortReferences([](const auto& a, const auto& b) {
      if (a.Accepted != b.Accepted) return a.Accepted;
      if (a.Distance != b.Distance) return a.Distance < b.Distance;
      return ComparePatchNames(a.Name, b.Name) < 0;
    });
  list.SortClasses([](const auto& a, const auto& b) {
    const bool aa = HasAcceptedReference(a), ba = HasAcceptedReference(b);
    if (aa != ba) return aa;
    if (aa) {
      const auto* ra = a.GetReference(0);
      const auto* rb = b.GetReference(0);
      if (ra->Accepted != rb->Accepted) return ra->Accepted;
      if (ra->Distance != rb->Distance) return ra->Distance < rb->Distance;
    }
    return ComparePatchNames(a.Name, b.Name) < 0;
  });
}

// The commands on taught classes every colour and texture tool answers, for the family word
// ("COLOR" or "TEXTURE"): GET COLORNAMES, GET REFERENCENAMES (COLOR), DELETE REFERENCE (COLOR,
// NAME), DELETE COLOR (NAME), DELETEALL with COLOR, or without any key for all classes.  False
// for any other command or a class or reference that does not exist; `changed` follows every
// deletion.
template <class List>
bool ClassListCommand(TZylCmd& cmd, List& list, std::string& answer, const std::function<void()>& changed,
                      const std::string& family);
template <class List>
bool ColorListCommand(TZylCmd& cmd, List& list, std::string& answer, const std::function<void()>& changed) {
  return ClassListCommand(cmd, list, answer, changed, "COLOR");
}


template <class List>
bool ClassListCommand(TZylCmd& cmd, List& list, std::string& answer, const std::function<void()>& changed,
                      const std::string& family) {
  auto done = [&changed] {
    if (changed) changed();
    return true;
  };
  if (cmd.IsCommand("GET") && cmd.ValueEquals("OBJECT", family + "NAMES")) {
    answer = QuotedNameTuple(list.Names());
    return true;
  }
  if (cmd.IsCommand("GET") && cmd.ValueEquals("OBJECT", "REFERENCENAMES"))
    if (auto* c = list.Find(cmd.GetValue(family))) {
      answer = QuotedNameTuple(c->ReferenceNames());
      return true;
    }
  if (cmd.IsCommand("DELETE") && cmd.ValueEquals("OBJECT", "REFERENCE") && cmd.HasKey("NAME"))
    if (auto* c = list.Find(cmd.GetValue(family)))
      if (const int r = c->IndexOf(cmd.GetValue("NAME")); r >= 0) {
        c->Delete(r);
        return done();
      }
  if (cmd.IsCommand("DELETE") && cmd.ValueEquals("OBJECT", family) && cmd.HasKey("NAME"))
    if (const int c = list.IndexOf(cmd.GetValue("NAME")); c >= 0) {
      list.Delete(c);
      return done();
    }
  if (cmd.IsCommand("DELETEALL")) {
    if (cmd.GetCount() == 0) {
      list.Clear();
      return done();
    }
    if (auto* c = cmd.HasKey(family) ? list.Find(cmd.GetValue(family)) : nullptr) {
      c->Clear();
      return done();
    }
  }
  return false;
}

template <class Class>
void TMatcherClassList<Class>::Sort() {
  SortAcceptedFirst(*this);
}

}  // namespace zyl
