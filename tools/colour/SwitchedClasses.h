// Taught classes that can be switched off: the models of the grid analysers.  A class is
// enabled (classified at all) and active (its cells form blobs), has a code and a display
// colour; a reference is enabled and carries a warning of the frame's separation check.
// Right after a sort by distance the first class wins when it is enabled and has references.
#pragma once

#include <cstdint>
#include <string>

#include "tools/colour/PatchModel.h"

namespace zyl {

template <class Ref>
class TSwitchedClass : public TPatchClass<Ref> {
 public:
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
