// Taught classes that can be switched off: the models of the grid analysers.  A class is
// enabled (classified at all) and active (its cells form blobs), has a code and a display
// colour; a reference is enabled and carries a warning of the frame's separation check.
// Right after a sort by distance the first class wins when it is enabled and has references.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/OrderedSections.h"
#include "foundation/StrUtils.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/colour/PatchModel.h"

namespace zyl {

// A reference of a switchable class: its class, the frame's separation warning, its switch.
template <class Base, class OwnerT>
class TSwitchedReference : public Base {
 public:
  using OwnerType = OwnerT;
  TSwitchedReference(OwnerT* owner, std::string name) : Base(std::move(name)), Owner(owner) {}
  OwnerT* Owner;
  bool Warning = false;  // closer to another class than the frame's thresholds allow
  bool Enabled = true;   // a disabled reference is never compared
};

template <class Ref>
class TSwitchedClass : public TPatchClass<Ref> {
 public:
  Ref* NewReference(const std::string& name) {
    return this->Add(std::make_unique<Ref>(static_cast<typename Ref::OwnerType*>(this), name));
  }
  TSwitchedClass(std::string name, bool enabled, bool active, int32_t code, uint32_t visCol)
      : TPatchClass<Ref>(std::move(name)), Enabled(enabled), Active(active), VisCol(visCol) {
    this->Code = code;
  }
  bool Enabled;     // takes part in classification
  bool Active;      // its cells form blobs ("generates results")
  uint32_t VisCol;  // display colour 0x00BBGGRR

  // Some enabled reference carries a warning.
  bool HasWarning() const {
    for (const auto& r : this->refs_)
      if (r->Enabled && r->Warning) return true;
    return false;
  }
  // By name, or by distance (equal distances by name).
  void SortReferences(bool byName) {
    TPatchClass<Ref>::SortReferences([byName](const Ref& a, const Ref& b) {
      if (!byName && a.Distance != b.Distance) return a.Distance < b.Distance;
      return ComparePatchNames(a.Name, b.Name) < 0;
    });
  }
};

template <class Class>
class TSwitchedClassList : public TPatchClassList<Class> {
 public:
  Class* NewClass(const std::string& name, bool enabled, bool active, int32_t code, uint32_t visCol) {
    return this->Add(std::make_unique<Class>(name, enabled, active, code, visCol));
  }
  // A deep copy (pixels, features, flags and distances).
  void Assign(const TSwitchedClassList& o) {
    if (&o == this) return;
    this->Clear();
    for (int i = 0; i < o.Count(); ++i) {
      const Class* s = o.Get(i);
      Class* c = NewClass(s->Name, s->Enabled, s->Active, s->Code, s->VisCol);
      for (int r = 0; r < s->Count(); ++r) {
        const auto* sr = s->GetReference(r);
        auto* d = c->NewReference(sr->Name);
        d->CopyPatch(*sr);
        d->Warning = sr->Warning;
        d->Enabled = sr->Enabled;
      }
    }
  }
  // One section per class below `section` ("Enabled", "Active", "Code", "VisCol"), one below it
  // per reference ("Created", "Enabled", "Bitmap"); names already read and references whose
  // bitmap does not decode are skipped.
  void Read(IXInifile& ini, const std::string& section) {
    this->Clear();
    std::vector<std::string> names;
    ini.ReadSections(section, names);
    for (const std::string& name : names) {
      if (this->IndexOf(name) >= 0) continue;
      const std::string cs = SubSection(section, name);
      auto c = std::make_unique<Class>(name, ini.ReadBool(cs, "Enabled", true), ini.ReadBool(cs, "Active", true),
                                       ini.ReadInteger(cs, "Code", 0),
                                       static_cast<uint32_t>(ini.ReadInteger(cs, "VisCol", 0xFF0000)));
      std::vector<std::string> refs;
      ini.ReadSections(cs, refs);
      for (const std::string& rn : refs) {
        if (c->IndexOf(rn) >= 0) continue;
        const std::string rs = SubSection(cs, rn);
        auto* ref = c->NewReference(rn);
        if (!ReadPatchBitmap(ini, rs, *ref)) {
          c->Delete(c->Count() - 1);
          continue;
        }
        ref->Created = ini.ReadDateTime(rs, "Created", ref->Created);
        ref->Enabled = ini.ReadBool(rs, "Enabled", true);
      }
      this->Add(std::move(c));
    }
  }
  // The same back; sections of classes and references no longer listed are erased.
  void Write(IXInifile& ini, const std::string& section) const {
    for (int i = 0; i < this->Count(); ++i) {
      const Class* c = this->Get(i);
      const std::string cs = SubSection(section, c->Name);
      ini.WriteBool(cs, "Enabled", c->Enabled);
      ini.WriteBool(cs, "Active", c->Active);
      ini.WriteInteger(cs, "Code", c->Code);
      ini.WriteInteger(cs, "VisCol", static_cast<int32_t>(c->VisCol));
      for (int r = 0; r < c->Count(); ++r) {
        const auto* ref = c->GetReference(r);
        const std::string rs = SubSection(cs, ref->Name);
        ini.WriteDateTime(rs, "Created", ref->Created);
        ini.WriteBool(rs, "Enabled", ref->Enabled);
        WritePatchBitmap(ini, rs, *ref);
      }
      DeleteUnlistedSections(ini, cs, c->ReferenceNames());
    }
    DeleteUnlistedSections(ini, section, this->Names());
  }
  // Every class's references in the same mode, then the classes: by name, or by distance
  // (enabled classes with references by their first distance, enabled before disabled, else
  // by name).
  void Sort(bool byName) {
    for (auto& c : this->classes_) c->SortReferences(byName);
    this->SortClasses([byName](const Class& a, const Class& b) {
      if (!byName) {
        if (a.Enabled && b.Enabled && a.Count() > 0 && b.Count() > 0) {
          const double da = a.GetReference(0)->Distance, db = b.GetReference(0)->Distance;
          if (da != db) return da < db;
        } else if (a.Enabled != b.Enabled) {
          return a.Enabled;
        }
      }
      return ComparePatchNames(a.Name, b.Name) < 0;
    });
  }
  // The first class when it is enabled and has references.
  Class* Best() const {
    if (this->classes_.empty()) return nullptr;
    Class* c = this->classes_.front().get();
    return c->Enabled && c->Count() > 0 ? c : nullptr;
  }
  double BestDistance() const {
    Class* c = Best();
    return c ? c->GetReference(0)->Distance : kNoPatchDistance;
  }
  // Of the first two classes, 100 when either has no reference.
  double Separation() const {
    if (this->Count() < 2 || this->Get(0)->Count() == 0 || this->Get(1)->Count() == 0) return 100;
    return SeparationDb(this->Get(1)->GetReference(0)->Distance, this->Get(0)->GetReference(0)->Distance);
  }
  // Distances of the enabled references of the enabled classes by `distance(reference)`,
  // disabled references far away; then the best class's first reference when the limits let
  // it pass (none otherwise).  The list is left in name order.
  template <class Distance>
  auto* Classify(Distance distance, const TDistanceLimits& limits) {
    for (auto& c : this->classes_) {
      if (!c->Enabled) continue;
      for (int r = 0; r < c->Count(); ++r) {
        auto* ref = c->GetReference(r);
        ref->Distance = ref->Enabled ? distance(*ref) : kDisabledDistance;
      }
    }
    Sort(false);
    decltype(Best()->GetReference(0)) found = nullptr;
    if (Class* best = Best(); best && limits.Pass(BestDistance(), Separation())) found = best->GetReference(0);
    Sort(true);
    return found;
  }
};

}  // namespace zyl

namespace zyl {

class TVisualCheckerTool;
// The patch a teaching command's "VALUE" names in the tool's image view: the first point list
// as a rotated rectangle (`pasteAngle`) or as its bounding box, cut out of the view's bitmap
// (turned grey first when `grey`); an "RGB" patch only when `rgbOnly`.  `pick` gets the
// rectangle's corners in pixels.  False when there is no rectangle, no bitmap or no fitting
// patch.
bool CutCommandPatch(TVisualCheckerTool& tool, const std::string& value, bool pasteAngle, bool grey, bool rgbOnly,
                     TPatchPixels& into, std::vector<XYf>& pick);
// The same for a rectangle (tool coordinates, angle in degrees).
bool CutViewRegion(TVisualCheckerTool& tool, XYf center, XYf size, float angle, bool grey, bool rgbOnly,
                   TPatchPixels& into, std::vector<XYf>& pick);

// SET REFERENCE of a grid analyser: the class named by the command's `family` key (made with the
// command's "CODE" when new, enabled, active and blue), the reference "NAME" (else the next
// free "%.3d"; an existing one keeps its creation time and switch and gets the new pixels),
// "PickRect" drawn in `pickColor`.  A name that fails `IsValidClassName` teaches nothing, so
// the command falls to the framework's refusal.  False when nothing was taught.
template <class List>
bool TeachSwitchedReference(TVisualCheckerTool& tool, TZylCmd& cmd, const std::string& family, bool pasteAngle,
                            bool grey, bool rgbOnly, List& list, uint32_t pickColor) {
  const std::string className = cmd.GetValue(family);
  const bool named = cmd.HasKey("NAME");
  const std::string refName = cmd.GetValue("NAME");
  // names taught by command are checked, so the name answers stay script literals
  if (!IsValidClassName(className) || (named && !IsValidClassName(refName))) return false;
  TPatchPixels patch("");
  std::vector<XYf> pick;
  if (!CutCommandPatch(tool, cmd.GetValue("VALUE"), pasteAngle, grey, rgbOnly, patch, pick)) return false;
  auto* c = list.Find(className);
  if (!c) {
    int32_t code = 0;
    if (!TryStrToInt(cmd.GetValue("CODE"), code)) code = 0;
    c = list.NewClass(className, true, true, code, 0xFF0000);
  }
  const std::string name = named ? refName : c->NextReferenceName();
  auto* ref = c->Find(name);
  if (!ref) ref = c->NewReference(name);
  ref->TakePixels(patch);
  DrawPickRect(tool, pick, pickColor);
  return true;
}

}  // namespace zyl
