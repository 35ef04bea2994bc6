/*
 * Classifies a feature vector by finding the enabled reference with the smallest weighted
 * distance, then judges the result against optional limits. Classes own their references, and the
 * settings of each feature lie in parallel arrays indexed by feature number. Classify leaves raw
 * pointers to the best and second class, which IsAccepted reads afterwards, so code that removes
 * classes must also clear those results. Separately, FindDominantClasses ranks classes by their
 * accumulated totals. The feature statistics derive weights from the taught references, and the
 * XML methods store settings and classes but neither results nor totals.
 */
#include "checker/FeatureList.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/VrkXInifile.h"

namespace zyl {

// The roots hand zero and negative input back unchanged, so -4 stays -4 where a square root would
// give NaN. Positive input is transformed as usual, 9 to 3 by the square root and 27 to 3 by the
// cube root. A type without a case here also leaves the value as it is.
float ApplyFeatureFunc(uint8_t type, float t) {
  switch (type) {
    case ffSquareRoot: return t > 0 ? static_cast<float>(std::sqrt(t)) : t;
    case ffCubeRoot: return t > 0 ? static_cast<float>(std::pow(static_cast<double>(t), 1.0 / 3.0)) : t;
    case ffSquare: return t * t;
    case ffCube: return t * t * t;
    default: return t;
  }
}

// ---- references and classes ----

TFeatureReference::TFeatureReference(TFeatureClass* owner, std::vector<float> values, std::string name)
    : Name(std::move(name)), Values(std::move(values)), owner_(owner) {}

TFeatureClass::TFeatureClass(TFeatureList* owner, std::string name) : Name(std::move(name)), owner_(owner) {}

TFeatureReference* TFeatureClass::GetReference(int i) const {
  return i >= 0 && i < Count() ? refs_[static_cast<size_t>(i)].get() : nullptr;
}

int TFeatureClass::IndexOfReference(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (refs_[static_cast<size_t>(i)]->Name == name) return i;
  return -1;
}

// Cuts or zero-fills the values to the owner's feature count: with three features, {5, 7} becomes
// {5, 7, 0}. The returned pointer stays valid while further references are added, because the
// vector holds owning pointers and not the objects; it ends when this reference is deleted.
TFeatureReference* TFeatureClass::AddReference(std::vector<float> values, const std::string& name) {
  if (owner_) values.resize(static_cast<size_t>(owner_->FeatureCount()), 0.0f);
  refs_.push_back(std::make_unique<TFeatureReference>(this, std::move(values), name));
  return refs_.back().get();
}

void TFeatureClass::DeleteReference(int i) {
  if (i >= 0 && i < Count()) refs_.erase(refs_.begin() + i);
}

// ---- the list ----

TFeatureList::TFeatureList(std::string listTypeName, std::vector<std::string> featureNames)
    : listTypeName_(std::move(listTypeName)), names_(std::move(featureNames)) {
  // All arrays get the length of names_, and the code below relies on it: one index check against
  // the feature count covers every array. By default each feature is active, not static,
  // untransformed and weighted 1.
  const size_t n = names_.size();
  weights_.assign(n, 1.0f);
  actives_.assign(n, 1.0f);
  statics_.assign(n, 0.0f);
  values_.assign(n, 0.0f);
  funcs_.assign(n, ffNone);
}

TFeatureClass* TFeatureList::GetClass(int i) const {
  return i >= 0 && i < Count() ? classes_[static_cast<size_t>(i)].get() : nullptr;
}

int TFeatureList::IndexOfClass(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (classes_[static_cast<size_t>(i)]->Name == name) return i;
  return -1;
}

TFeatureClass* TFeatureList::AddClass(const std::string& name) {
  classes_.push_back(std::make_unique<TFeatureClass>(this, name));
  return classes_.back().get();
}

void TFeatureList::DeleteClass(int i) {
  if (i < 0 || i >= Count()) return;
  const TFeatureClass* c = classes_[static_cast<size_t>(i)].get();
  // The results point into classes_, so they must be cleared before the erase destroys a class
  // they name. Deleting an uninvolved class keeps them.
  if (best_ == c || second_ == c || dominant_ == c || secondDominant_ == c) ClearResults();
  classes_.erase(classes_.begin() + i);
}

void TFeatureList::ClearClasses() {
  classes_.clear();
  ClearResults();
}

// Forgets the classification and the dominant classes together. The totals held by the classes
// themselves stay; ResetTotals clears those.
void TFeatureList::ClearResults() {
  best_ = second_ = nullptr;
  bestDistance_ = separation_ = 0;
  dominant_ = secondDominant_ = nullptr;
  dominantTotal_ = secondDominantTotal_ = dominantSeparation_ = 0;
}

// For all the accessors below, a bad index reads as an empty name, 0 or false, and a write to it
// is ignored.
std::string TFeatureList::GetFeatureName(int k) const { return ValidFeature(k) ? names_[static_cast<size_t>(k)] : ""; }
float TFeatureList::GetFeatureWeight(int k) const { return ValidFeature(k) ? weights_[static_cast<size_t>(k)] : 0; }
void TFeatureList::SetFeatureWeight(int k, float w) {
  if (ValidFeature(k)) weights_[static_cast<size_t>(k)] = w;
}
// The active and static flags are kept as floats, where any nonzero number means set.
bool TFeatureList::GetFeatureActive(int k) const { return ValidFeature(k) && actives_[static_cast<size_t>(k)] != 0; }
void TFeatureList::SetFeatureActive(int k, bool b) {
  if (ValidFeature(k)) actives_[static_cast<size_t>(k)] = b ? 1.0f : 0.0f;
}
bool TFeatureList::GetFeatureStatic(int k) const { return ValidFeature(k) && statics_[static_cast<size_t>(k)] != 0; }
void TFeatureList::SetFeatureStatic(int k, bool b) {
  if (ValidFeature(k)) statics_[static_cast<size_t>(k)] = b ? 1.0f : 0.0f;
}
float TFeatureList::GetFeatureValue(int k) const { return ValidFeature(k) ? values_[static_cast<size_t>(k)] : 0; }
void TFeatureList::SetFeatureValue(int k, float v) {
  if (ValidFeature(k)) values_[static_cast<size_t>(k)] = v;
}
uint8_t TFeatureList::GetFeatureFuncType(int k) const { return ValidFeature(k) ? funcs_[static_cast<size_t>(k)] : 0; }
void TFeatureList::SetFeatureFuncType(int k, uint8_t t) {
  if (ValidFeature(k)) funcs_[static_cast<size_t>(k)] = t;
}

// Sums |f(x) - f(y)| * |weight| over the active features. With a square root function and weight
// 2, x = 9 against y = 4 adds |3 - 2| * 2 = 2. An inactive feature adds nothing, whatever its
// weight.
float TFeatureList::Distance(const std::vector<float>& x, const TFeatureReference& r) const {
  float d = 0;
  const size_t n = names_.size();
  for (size_t k = 0; k < n && k < x.size(); ++k) {
    if (actives_[k] == 0) continue;
    // A static feature is compared with the list's own value, the same for all references, instead
    // of the taught one. A value the reference lacks counts as 0.
    const float y = statics_[k] != 0 ? values_[k] : (k < r.Values.size() ? r.Values[k] : 0.0f);
    const float fx = ApplyFeatureFunc(funcs_[k], x[k]);
    const float fy = ApplyFeatureFunc(funcs_[k], y);
    // the term in full precision, the running sum rounded after each term
    d = static_cast<float>(d + std::fabs((static_cast<double>(fx) - fy) * weights_[k]));
  }
  return d;
}

// Takes two passes so that the runner-up comes from another class. If class A has references at
// distances 1 and 2 and class B one at 10, the second distance is 10 and not A's 2. Included plays
// no part here; IsAccepted looks at it later.
void TFeatureList::Classify(const std::vector<float>& x) {
  best_ = second_ = nullptr;
  float best = 3.4e38f, second = 3.4e38f;
  // A vector of the wrong length is not compared at all and leaves no best class.
  if (static_cast<int>(x.size()) == FeatureCount()) {
    for (const auto& c : classes_)
      for (int j = 0; j < c->Count(); ++j) {
        const TFeatureReference& r = *c->GetReference(j);
        if (!r.Enabled) continue;
        const float d = Distance(x, r);
        // The strict comparison lets the earlier class win a tie. A NaN distance is never smaller,
        // so it cannot win.
        if (d < best) best = d, best_ = c.get();
      }
    for (const auto& c : classes_) {
      if (c.get() == best_) continue;
      for (int j = 0; j < c->Count(); ++j) {
        const TFeatureReference& r = *c->GetReference(j);
        if (!r.Enabled) continue;
        const float d = Distance(x, r);
        if (d < second) second = d, second_ = c.get();
      }
    }
  }
  if (!best_) {
    bestDistance_ = 0;
    separation_ = 0;
    return;
  }
  bestDistance_ = best;
  // Separation is the ratio of the two distances in decibels: 1 against 10 gives 20, and equal
  // distances give 0. The fixed 100 stands in where there is no second class or where a zero
  // distance would make the ratio or its logarithm unusable.
  if (!second_ || best == 0 || second == 0)
    separation_ = 100;
  else
    separation_ = static_cast<float>(20.0 * std::log10(static_cast<double>(second) / best));
}

// Each limit counts only while its own flag is set, and a value exactly on the limit still passes.
bool TFeatureList::ViolatesLimits() const {
  const float d = GetBestDistance(), s = GetSeparation();
  return (MaxDistanceActive && d > MaxDistance) || (MinDistanceActive && d < MinDistance) ||
         (MinSeparationActive && s < MinSeparation);
}

// With constraints off, everything is accepted, even a result without a class. With them on, a
// missing or not included best class is decided by ActiveClassesOnly alone, and the distance and
// separation limits are tested only for an included class.
bool TFeatureList::IsAccepted() const {
  if (!ConstraintsActive) return true;
  if (!best_ || !best_->Included) return !ActiveClassesOnly;
  return !ViolatesLimits();
}

// Feeds fn the transformed value of feature k from each reference of each class, so the statistics
// below are on the same scale that Distance compares. Enabled is not consulted. A bad index
// produces no calls, and the statistics then return 0.
template <class Fn>
void TFeatureList::ForEachValue(int k, Fn fn) const {
  if (!ValidFeature(k)) return;
  for (const auto& c : classes_)
    for (int j = 0; j < c->Count(); ++j) {
      const TFeatureReference& r = *c->GetReference(j);
      const float v = static_cast<size_t>(k) < r.Values.size() ? r.Values[static_cast<size_t>(k)] : 0.0f;
      fn(ApplyFeatureFunc(funcs_[static_cast<size_t>(k)], v));
    }
}

float TFeatureList::FeatureMin(int k) const {
  // The flag lets the first value replace the starting 0; without it, a feature with only positive
  // values would report a minimum of 0.
  bool any = false;
  float m = 0;
  ForEachValue(k, [&](float v) {
    if (!any || v < m) m = v;
    any = true;
  });
  return m;
}

float TFeatureList::FeatureMax(int k) const {
  bool any = false;
  float m = 0;
  ForEachValue(k, [&](float v) {
    if (!any || v > m) m = v;
    any = true;
  });
  return m;
}

float TFeatureList::FeatureMean(int k) const {
  double sum = 0;
  int n = 0;
  ForEachValue(k, [&](float v) {
    sum += v;
    ++n;
  });
  return n ? static_cast<float>(sum / n) : 0.0f;
}

// Population standard deviation from running sums, sqrt(n * s2 - s * s) / n. For the values 1 and
// 3, n = 2, s = 4 and s2 = 10, so q = 20 - 16 = 4 and the result is 2 / 2 = 1. Fewer than two
// values give 0.
float TFeatureList::FeatureStd(int k) const {
  double s = 0, s2 = 0;
  int n = 0;
  ForEachValue(k, [&](float v) {
    s += v;
    s2 += static_cast<double>(v) * v;
    ++n;
  });
  if (n < 2) return 0;
  const double q = n * s2 - s * s;
  // Rounding can push q slightly below zero when the values are nearly equal, and the square root
  // would then be NaN.
  return static_cast<float>(std::sqrt(std::max(q, 0.0)) / n);
}

// Overwrites all weights, including those set by hand, so that features with a wide spread do not
// outweigh the others in Distance. A standard deviation of 0.5 gives weight 2 in mode 1 and about
// 0.67 in mode 2. A feature without spread gets 1, which avoids a division by zero. The statistics
// depend on the function types and references, so changing either calls for a new run.
void TFeatureList::ApplySelectedWeights() {
  for (int k = 0; k < FeatureCount(); ++k) {
    double w = 1;
    const double range = FeatureRange(k), sd = FeatureStd(k);
    switch (SelectedWeight) {
      case 0: w = range != 0 ? 1 / range : 1; break;
      case 1: w = sd != 0 ? 1 / sd : 1; break;
      case 2: w = sd != 0 ? 1 / (3 * sd) : 1; break;
      default: w = 1; break;
    }
    weights_[static_cast<size_t>(k)] = static_cast<float>(w);
  }
}

void TFeatureList::ResetTotals() {
  for (const auto& c : classes_) c->ClearTotal();
  dominant_ = secondDominant_ = nullptr;
  dominantTotal_ = secondDominantTotal_ = dominantSeparation_ = 0;
}

// A class needs a total above 0 to be found, since the search starts from 0, and the earlier class
// wins a tie. The second search skips the dominant class and therefore has to follow the first.
void TFeatureList::FindDominantClasses() {
  dominant_ = secondDominant_ = nullptr;
  dominantTotal_ = secondDominantTotal_ = dominantSeparation_ = 0;
  for (const auto& c : classes_)
    if (c->Total > dominantTotal_) dominantTotal_ = c->Total, dominant_ = c.get();
  if (!dominant_) return;
  for (const auto& c : classes_)
    if (c.get() != dominant_ && c->Total > secondDominantTotal_)
      secondDominantTotal_ = c->Total, secondDominant_ = c.get();
  // Totals of 100 and 10 give a separation of 20. The division is sound because a second class is
  // set only with a total above 0; without one, the fixed 100 applies.
  dominantSeparation_ = secondDominant_ ? 20.0 * std::log10(dominantTotal_ / secondDominantTotal_) : 100.0;
}

// ---- storage ----

namespace {
// Saving and loading address these names by position, so their order must match the indices 0 to 5
// used in both methods.
const char* const kFeatureSections[] = {"FeatureNames", "FeatureWeights", "FeatureActives",
                                        "FeatureStatics", "FeatureValues", "FeatureFuncTypes"};

std::string ClassSection(int i) { return "Class" + std::to_string(i); }
// Nests references under their class by a dotted path, for example "Class0.Reference2".
std::string ReferenceSection(int i, int j) { return ClassSection(i) + ".Reference" + std::to_string(j); }
}  // namespace

// An exception while building the document yields an empty string, so callers must take an empty
// result as a failed save.
std::string TFeatureList::SaveToXML() const {
  try {
    TVrkXInifile doc("FeatureList");
    doc.WriteString("", "ListTypeName", listTypeName_);
    doc.WriteInteger("", "FeatureCount", FeatureCount());
    doc.WriteBool("", "ConstraintsActive", ConstraintsActive);
    doc.WriteBool("", "ActiveClassesOnly", ActiveClassesOnly);
    doc.WriteFloat("", "MaxDistance", MaxDistance);
    doc.WriteFloat("", "MinDistance", MinDistance);
    doc.WriteFloat("", "MinSeparation", MinSeparation);
    doc.WriteBool("", "MaxDistanceActive", MaxDistanceActive);
    doc.WriteBool("", "MinDistanceActive", MinDistanceActive);
    doc.WriteBool("", "MinSeparationActive", MinSeparationActive);
    doc.WriteBool("", "AutoWeight", AutoWeight);
    doc.WriteInteger("", "SelectedWeight", SelectedWeight);
    for (int k = 0; k < FeatureCount(); ++k) {
      const std::string key = std::to_string(k);
      const size_t u = static_cast<size_t>(k);
      doc.WriteString(kFeatureSections[0], key, names_[u]);
      doc.WriteFloat(kFeatureSections[1], key, weights_[u]);
      doc.WriteFloat(kFeatureSections[2], key, actives_[u]);
      doc.WriteFloat(kFeatureSections[3], key, statics_[u]);
      doc.WriteFloat(kFeatureSections[4], key, values_[u]);
      doc.WriteInteger(kFeatureSections[5], key, funcs_[u]);
    }
    doc.WriteInteger("", "Count", Count());
    for (int i = 0; i < Count(); ++i) {
      const TFeatureClass& c = *classes_[static_cast<size_t>(i)];
      const std::string cs = ClassSection(i);
      doc.WriteString(cs, "Name", c.Name);
      doc.WriteBool(cs, "Included", c.Included);
      // The colour passes through a signed integer, and the loader casts it back to unsigned to
      // regain the same bits.
      doc.WriteInteger(cs, "DisplayColor", static_cast<int32_t>(c.DisplayColor));
      doc.WriteInteger(cs, "Count", c.Count());
      for (int j = 0; j < c.Count(); ++j) {
        const TFeatureReference& r = *c.GetReference(j);
        const std::string rs = ReferenceSection(i, j);
        doc.WriteString(rs, "Name", r.Name);
        doc.WriteBool(rs, "Enabled", r.Enabled);
        doc.WriteInteger(rs, "L", static_cast<int32_t>(r.Values.size()));
        for (size_t v = 0; v < r.Values.size(); ++v) doc.WriteFloat(rs, std::to_string(v), r.Values[v]);
      }
    }
    return doc.GetXml();
  } catch (const std::exception&) {
    return {};
  }
}

// Returns false and fills error, if given, when the document cannot be parsed or is incomplete;
// the list is then unchanged. On success the old classes are destroyed, so pointers to them
// obtained earlier must not be used any more.
bool TFeatureList::LoadFromXML(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  TVrkXInifile doc("FeatureList");
  std::string storeError;
  // The store can report trouble through this callback or by throwing, and both ways end in
  // storeError.
  doc.OnError = [&](TXVrk2*, const std::string& msg) { storeError = msg; };
  try {
    doc.SetXml(text);
  } catch (const std::exception& e) {
    storeError = e.what();
  }
  if (!storeError.empty()) return fail("Feature list not loaded: " + storeError);

  // Read into a copy, so a document that breaks off leaves this list as it was.
  TFeatureList next(listTypeName_, names_);
  // Starts from the present settings, so whatever the document leaves out keeps its current value,
  // apart from the entries handled differently below.
  next.weights_ = weights_, next.actives_ = actives_, next.statics_ = statics_;
  next.values_ = values_, next.funcs_ = funcs_;
  next.ConstraintsActive = ConstraintsActive, next.ActiveClassesOnly = ActiveClassesOnly;
  next.MaxDistance = MaxDistance, next.MinDistance = MinDistance, next.MinSeparation = MinSeparation;
  next.MaxDistanceActive = MaxDistanceActive, next.MinDistanceActive = MinDistanceActive;
  next.MinSeparationActive = MinSeparationActive, next.AutoWeight = AutoWeight;
  next.SelectedWeight = SelectedWeight;

  // A document with fewer features is accepted: the remaining features keep their present
  // settings, and their reference values become 0. A missing count reads as 0 and passes too.
  const int stored = doc.ReadInteger("", "FeatureCount", 0);
  if (stored > FeatureCount()) {
    // a document of a longer feature vector: no classes, the settings stay
    classes_.clear();
    ClearResults();
    return true;
  }
  next.ConstraintsActive = doc.ReadBool("", "ConstraintsActive", ConstraintsActive);
  next.ActiveClassesOnly = doc.ReadBool("", "ActiveClassesOnly", ActiveClassesOnly);
  next.MaxDistance = static_cast<float>(doc.ReadFloat("", "MaxDistance", MaxDistance));
  next.MinDistance = static_cast<float>(doc.ReadFloat("", "MinDistance", MinDistance));
  next.MinSeparation = static_cast<float>(doc.ReadFloat("", "MinSeparation", MinSeparation));
  next.MaxDistanceActive = doc.ReadBool("", "MaxDistanceActive", MaxDistanceActive);
  next.MinDistanceActive = doc.ReadBool("", "MinDistanceActive", MinDistanceActive);
  next.MinSeparationActive = doc.ReadBool("", "MinSeparationActive", MinSeparationActive);
  // Unlike the other settings, a missing AutoWeight becomes false instead of keeping its present
  // value.
  next.AutoWeight = doc.ValueExists("", "AutoWeight") ? doc.ReadBool("", "AutoWeight", AutoWeight) : false;
  next.SelectedWeight = doc.ReadInteger("", "SelectedWeight", SelectedWeight);
  for (int k = 0; k < FeatureCount(); ++k) {
    const std::string key = std::to_string(k);
    const size_t u = static_cast<size_t>(k);
    if (doc.ValueExists(kFeatureSections[0], key)) next.names_[u] = doc.ReadString(kFeatureSections[0], key, names_[u]);
    if (doc.ValueExists(kFeatureSections[1], key))
      next.weights_[u] = static_cast<float>(doc.ReadFloat(kFeatureSections[1], key, weights_[u]));
    if (doc.ValueExists(kFeatureSections[2], key))
      next.actives_[u] = static_cast<float>(doc.ReadFloat(kFeatureSections[2], key, actives_[u]));
    if (doc.ValueExists(kFeatureSections[3], key))
      next.statics_[u] = static_cast<float>(doc.ReadFloat(kFeatureSections[3], key, statics_[u]));
    if (doc.ValueExists(kFeatureSections[4], key))
      next.values_[u] = static_cast<float>(doc.ReadFloat(kFeatureSections[4], key, values_[u]));
    // Clamping before the cast stops a stored 256 from wrapping to 0 and silently selecting
    // another function.
    if (doc.ValueExists(kFeatureSections[5], key))
      next.funcs_[u] = static_cast<uint8_t>(std::clamp(doc.ReadInteger(kFeatureSections[5], key, funcs_[u]), 0, 255));
  }
  const int count = doc.ReadInteger("", "Count", 0);
  if (count < 0) return fail("Feature list not loaded: a negative class count");
  for (int i = 0; i < count; ++i) {
    const std::string cs = ClassSection(i);
    // The count promises sections Class0 up to count - 1, so a gap means a broken document and
    // abandons the copy.
    if (!doc.SectionExists(cs)) return fail("Feature list not loaded: class " + std::to_string(i) + " is missing");
    TFeatureClass* c = next.AddClass(doc.ReadString(cs, "Name", ""));
    c->Included = doc.ReadBool(cs, "Included", true);
    c->DisplayColor = static_cast<uint32_t>(doc.ReadInteger(cs, "DisplayColor", static_cast<int32_t>(kNoDisplayColor)));
    const int refs = doc.ReadInteger(cs, "Count", 0);
    if (refs < 0) return fail("Feature list not loaded: class \"" + c->Name + "\" has a negative reference count");
    for (int j = 0; j < refs; ++j) {
      const std::string rs = ReferenceSection(i, j);
      if (!doc.SectionExists(rs))
        return fail("Feature list not loaded: reference " + std::to_string(j) + " of class \"" + c->Name +
                    "\" is missing");
      // A negative length counts as 0. Values past the feature count are ignored, and those a
      // short reference lacks stay 0.
      const int l = std::max(0, doc.ReadInteger(rs, "L", 0));
      std::vector<float> values(static_cast<size_t>(FeatureCount()), 0.0f);
      for (int v = 0; v < std::min(l, FeatureCount()); ++v)
        values[static_cast<size_t>(v)] = static_cast<float>(doc.ReadFloat(rs, std::to_string(v), 0));
      TFeatureReference* r = c->AddReference(std::move(values), doc.ReadString(rs, "Name", ""));
      r->Enabled = doc.ReadBool(rs, "Enabled", true);
    }
  }
  // take over what was read; the classes change their owner
  names_ = std::move(next.names_);
  weights_ = std::move(next.weights_), actives_ = std::move(next.actives_);
  statics_ = std::move(next.statics_), values_ = std::move(next.values_), funcs_ = std::move(next.funcs_);
  ConstraintsActive = next.ConstraintsActive, ActiveClassesOnly = next.ActiveClassesOnly;
  MaxDistance = next.MaxDistance, MinDistance = next.MinDistance, MinSeparation = next.MinSeparation;
  MaxDistanceActive = next.MaxDistanceActive, MinDistanceActive = next.MinDistanceActive;
  MinSeparationActive = next.MinSeparationActive, AutoWeight = next.AutoWeight;
  SelectedWeight = next.SelectedWeight;
  classes_.clear();
  // Classes are rebuilt instead of moved because those in next were created with next as their
  // owner, and next ends with this call. AddReference asks the owner for the feature count, so a
  // moved class would later reach a destroyed list.
  for (auto& c : next.classes_) {
    auto moved = std::make_unique<TFeatureClass>(this, c->Name);
    moved->Included = c->Included;
    moved->DisplayColor = c->DisplayColor;
    for (int j = 0; j < c->Count(); ++j) {
      const TFeatureReference& r = *c->GetReference(j);
      moved->AddReference(r.Values, r.Name)->Enabled = r.Enabled;
    }
    classes_.push_back(std::move(moved));
  }
  // The results may still point at the classes destroyed above, so they have to go before anyone
  // reads them.
  ClearResults();
  ResetTotals();
  return true;
}

}  // namespace zyl
