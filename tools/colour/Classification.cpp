/*
 * Classifies a vector of values by its weighted distance to taught references, and loads and saves
 * the model. Classify converts the values, merges the parameter states, selects the entries that
 * take part, measures every reference, ranks references and then classes, and checks the limits.
 * The best class, distance and separation are read from the front of those lists, so they depend
 * on the rank order. Index i means the same parameter in Setup, Values, ConvertedValues, Weights
 * and every reference, so parameters must be added, moved and deleted through TClassification.
 * SetupChanged brings sizes and converted values back in step after other setup changes.
 */
#include "tools/colour/Classification.h"

#include <algorithm>
#include <cmath>

#include "foundation/AsciiCase.h"
#include "foundation/NumberFormat.h"
#include "foundation/OrderedSections.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"
#include "tools/colour/ColorStatistics.h"

namespace zyl {

namespace {

const char* const kConvNames[kConvMethCount] = {"None", "Square", "Square root", "Cube root"};
const char* const kNormNames[kNormMethCount] = {"1", "1/(max-min)", "1/Std", "1/(3*Std)"};
// Lives beside the parameter sections, so Load has to skip this name and Save has to list it among
// the sections to keep.
const std::string kIndexSection = "[:XIndex]";

// An empty first part gives the second part alone, without a leading dot: "" and "Setup" give
// "Setup".
std::string Path(const std::string& a, const std::string& b) { return a.empty() ? b : a + "." + b; }

// Six decimals, "." as separator, joined by ";".
std::string FloatsToText(const TAttributeArr& values) {
  std::string s;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) s += ';';
    s += FormatNumber("%.6f", values[i]);
  }
  return s;
}

// Every field a number ("." or ","); false for an empty text or any other field.
bool TextToFloats(const std::string& text, TAttributeArr& out) {
  if (text.empty()) return false;
  TAttributeArr v;
  size_t b = 0;
  for (;;) {
    const size_t e = text.find(';', b);
    double x;
    // The last field has no closing ";", so it runs to the end of the text. "1;2,5" is cut into
    // "1" and "2,5" and gives 1 and 2.5.
    if (!ParseNumber(std::string_view(text).substr(b, e == std::string::npos ? std::string::npos : e - b), x))
      return false;
    v.push_back(x);
    if (e == std::string::npos) break;
    b = e + 1;
  }
  // Assigned only once all fields have parsed, so a failure leaves the caller's vector as it was.
  out = std::move(v);
  return true;
}

// Digits with at most one decimal separator ("." or ","), nothing else.
bool IsPlainNumber(const std::string& s) {
  if (s.empty()) return false;
  int seps = 0, digits = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.' || c == ',')
      ++seps;
    else
      return false;
  }
  // Requiring a digit rejects a lone "."; allowing one separator rejects "1.2.3".
  return digits > 0 && seps <= 1;
}

// A default of 100 becomes "100", which IsPlainNumber accepts, so a new limit reads back its
// default without asking the callback.
std::string PlainNumber(double v) { return FormatNumber("%.15g", v); }

// Statistics of the values; with one value mean and deviation are that value.
TParameterStatistics MeanAndStdDev(const std::vector<double>& v) {
  TParameterStatistics st;
  st.Count = static_cast<int>(v.size());
  if (v.empty()) return st;
  st.Min = *std::min_element(v.begin(), v.end());
  st.Max = *std::max_element(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  st.Mean = sum / static_cast<double>(v.size());
  if (v.size() == 1) {
    st.Std = st.Mean;
    return st;
  }
  double q = 0;
  for (double x : v) q += (x - st.Mean) * (x - st.Mean);
  // Divides by n - 1, the sample deviation: for 2, 4 and 6 the mean is 4, the squares add up to 8
  // and the result is 2. The early returns above keep the divisor from being 0.
  st.Std = std::sqrt(q / static_cast<double>(v.size() - 1));
  return st;
}

// The exact comparison separates names that CompareText ranks as equal, so two different names
// never tie and the sort order is repeatable.
int CompareNames(const std::string& a, const std::string& b) {
  if (int c = CompareText(a, b)) return c;
  return a.compare(b);
}

}  // namespace

double ClassDistanceL1(const TAttributeArr& values, const TAttributeArr& refValues, const TAttributeArr& weights,
                       const TAttributeSelectArr& selected) {
  double sum = 0;
  int n = 0;
  // The shortest of the four vectors bounds the loop, so unequal lengths never read past an end.
  const size_t count = std::min({values.size(), refValues.size(), weights.size(), selected.size()});
  for (size_t i = 0; i < count; ++i)
    if (selected[i]) {
      sum += std::fabs(values[i] - refValues[i]) * weights[i];
      ++n;
    }
  // Dividing by the number of selected entries keeps distances comparable when fewer parameters
  // take part. Deviations of 0.1 and 0.3 with weight 1 give 0.4 / 2 * 100 = 20.
  return n > 0 ? sum / n * 100 : 0;
}

// Any method number outside the table gives an empty text, so a stored number without a name can
// be passed in.
const char* ConvMethName(int method) { return method >= 0 && method < kConvMethCount ? kConvNames[method] : ""; }
const char* NormMethName(int method) { return method >= 0 && method < kNormMethCount ? kNormNames[method] : ""; }

// ---- parameter ------------------------------------------------------------------------------

double TClassificationParameter::ConvertValue(double x) const {
  if (!Convert) return x;
  double r = x;
  switch (ConvMeth) {
    case 1: r = x * x; break;
    case 2: r = std::pow(x, 0.5); break;
    case 3: r = std::pow(x, 0.25); break;
    default: return x;
  }
  // A result that is not finite falls back to the input: method 2 on -4 yields NaN, so -4 is
  // returned. This keeps NaN and infinity produced by the conversion out of the distances.
  return std::isfinite(r) ? r : x;
}

void TClassificationParameter::SetParameter(const std::string& name) {
  Parameter = name;
  double v = 0;
  // A successful answer leaves State alone, so an earlier psError is not cleared here.
  if (!owner_->OnGetValue || !owner_->OnGetValue(this, Parameter, v)) State = psError;
}

double TClassificationParameter::GetValue() {
  double v = 0;
  if (!owner_->OnGetValue || !owner_->OnGetValue(this, Parameter, v)) {
    State = psError;
    return 0;
  }
  return v;
}

// ---- limit ----------------------------------------------------------------------------------

TClassificationLimit::TClassificationLimit(TClassificationSetup* owner, double def)
    : ValueText(PlainNumber(def)), DefaultValue(def), owner_(owner) {}

double TClassificationLimit::GetValue() const {
  // Signs and exponents do not count as plain, so "-5" is passed to the callback as a result name,
  // and the default applies if the callback has no answer.
  if (IsPlainNumber(ValueText)) {
    double v;
    if (ParseNumber(ValueText, v)) return v;
  }
  double v = 0;
  if (owner_ && owner_->OnGetValue && owner_->OnGetValue(this, ValueText, v)) return v;
  return DefaultValue;
}

// ---- setup ----------------------------------------------------------------------------------

TClassificationSetup::TClassificationSetup(TClassification* owner, TGetParameterValueEvent onGetValue)
    : OnGetValue(std::move(onGetValue)), owner_(owner) {}

// Names are compared exactly, including case, so "Red" and "red" are two parameters.
int TClassificationSetup::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i]->Name == name) return static_cast<int>(i);
  return -1;
}

int TClassificationSetup::CountState(TParameterState state) const {
  return static_cast<int>(std::count_if(params_.begin(), params_.end(), [state](const auto& p) { return p->State == state; }));
}

// Extends only the parameter list. The value vectors of the model and its references are extended
// by TClassification::AddParameter, which calls this first.
TClassificationParameter* TClassificationSetup::Add(const std::string& name) {
  if (IndexOf(name) >= 0) return nullptr;
  params_.push_back(std::make_unique<TClassificationParameter>(this, name));
  return params_.back().get();
}

// Calls may be nested: ComputeNormWeights returns at once while the counter is above 0, so only
// the outermost EndUpdate recomputes. The guard keeps a surplus call from making the counter
// negative.
void TClassificationSetup::EndUpdate() {
  if (UpdateCount > 0) --UpdateCount;
  if (AutoNormalize) ComputeNormWeights();
}

// Derives each NormWeight from the spread of that parameter's converted reference values, then
// refreshes the model's Weights. Does nothing during an update or without an owning model.
void TClassificationSetup::ComputeNormWeights() {
  if (UpdateCount > 0 || !owner_) return;
  for (int i = 0; i < Count(); ++i) {
    const TParameterStatistics st = owner_->ParameterStatistics(i);
    TClassificationParameter* p = GetParameter(i);
    double w = p->NormWeight;
    switch (NormMeth) {
      case 0: w = 1; break;
      // Converted values between 4 and 8 give 1 / 4 = 0.25. When the range is 0, the previous
      // weight is kept instead of dividing by zero.
      case 1: if (st.Max - st.Min != 0) w = 1 / (st.Max - st.Min); break;
      case 2: if (st.Std != 0) w = 1 / st.Std; break;
      case 3: if (st.Std != 0) w = 1 / (3 * st.Std); break;
      // An unknown method number leaves the weight unchanged.
      default: break;
    }
    if (std::isfinite(w)) p->NormWeight = w;
  }
  // Weights may be shorter than the parameter list, so the loop stops at whichever ends first.
  for (int i = 0; i < Count() && i < static_cast<int>(owner_->Weights.size()); ++i)
    owner_->Weights[static_cast<size_t>(i)] = GetParameter(i)->Weight();
}

void TClassificationSetup::CopyFrom(const TClassificationSetup& o) {
  params_.clear();
  for (const auto& p : o.params_) {
    auto q = std::make_unique<TClassificationParameter>(*p);
    // The copied parameter still points to the source setup; without this line it would ask the
    // other model's callback for its values.
    q->owner_ = this;
    params_.push_back(std::move(q));
  }
  AutoNormalize = o.AutoNormalize;
  NormMeth = o.NormMeth;
  // Limits are copied field by field because a whole-object assignment would also copy owner_, and
  // GetValue would then ask the source model's callback.
  for (auto [dst, src] : {std::pair{&MaxDistance, &o.MaxDistance}, std::pair{&MinSeparation, &o.MinSeparation},
                          std::pair{&MinQuality, &o.MinQuality}}) {
    dst->Used = src->Used;
    dst->ValueText = src->ValueText;
  }
}

void TClassificationSetup::Load(IXInifile& ini, const std::string& section) {
  const std::pair<const char*, TClassificationLimit*> limits[] = {
      {"MaxDistance", &MaxDistance}, {"MinSeparation", &MinSeparation}, {"MinQuality", &MinQuality}};
  for (auto [key, limit] : limits) {
    limit->Used = ini.ReadBool(section, std::string("Use") + key, limit->Used);
    limit->ValueText = ini.ReadString(section, key, limit->ValueText);
  }
  std::vector<std::string> names;
  ReadIndexedSections(ini, section, Path(section, kIndexSection), names);
  for (const std::string& name : names) {
    // The index is itself a child section and must not become a parameter.
    if (name == kIndexSection) continue;
    // Going through the model also gives every existing reference a slot for the new parameter. A
    // name that already exists returns null and is skipped, so its current settings stay.
    TClassificationParameter* p = owner_ ? owner_->AddParameter(name) : Add(name);
    if (!p) continue;
    const std::string s = Path(section, name);
    p->SetParameter(ini.ReadString(s, "Parameter", ""));
    // Must follow SetParameter, which may set psError: the stored Active flag decides the state
    // after loading.
    p->State = ini.ReadBool(s, "Active", true) ? psValid : psDisabled;
    p->Required = ini.ReadBool(s, "Required", false);
    p->AlwaysIncluded = ini.ReadBool(s, "AlwaysIncluded", true);
    p->NormWeight = ini.ReadFloat(s, "NormWeight", 1);
    p->ParamWeight = ini.ReadFloat(s, "ParamWeight", 1);
    p->Convert = ini.ReadBool(s, "Convert", false);
    const int32_t m = ini.ReadInteger(s, "ConvMeth", 0);
    // Checked before narrowing, because 300 would otherwise wrap to 44. Values from 4 to 255 are
    // kept, and ConvertValue passes its input through for them.
    p->ConvMeth = static_cast<uint8_t>(m >= 0 && m <= 255 ? m : 0);
  }
  AutoNormalize = ini.ReadBool(section, "AutoNormalize", AutoNormalize);
  const int32_t nm = ini.ReadInteger(section, "NormMeth", NormMeth);
  NormMeth = static_cast<uint8_t>(nm >= 0 && nm <= 255 ? nm : 0);
}

void TClassificationSetup::Save(IXInifile& ini, const std::string& section) {
  const std::pair<const char*, TClassificationLimit*> limits[] = {
      {"MaxDistance", &MaxDistance}, {"MinSeparation", &MinSeparation}, {"MinQuality", &MinQuality}};
  for (auto [key, limit] : limits) {
    ini.WriteBool(section, std::string("Use") + key, limit->Used);
    ini.WriteString(section, key, limit->ValueText);
  }
  std::vector<std::string> names;
  for (const auto& p : params_) {
    const std::string s = Path(section, p->Name);
    ini.WriteString(s, "Parameter", p->Parameter);
    // Only disabled or not is stored, so psInvalid and psError come back as psValid.
    ini.WriteBool(s, "Active", p->State != psDisabled);
    ini.WriteBool(s, "Required", p->Required);
    ini.WriteBool(s, "AlwaysIncluded", p->AlwaysIncluded);
    ini.WriteFloat(s, "NormWeight", p->NormWeight);
    ini.WriteFloat(s, "ParamWeight", p->ParamWeight);
    ini.WriteBool(s, "Convert", p->Convert);
    ini.WriteInteger(s, "ConvMeth", p->ConvMeth);
    names.push_back(p->Name);
  }
  ini.WriteBool(section, "AutoNormalize", AutoNormalize);
  ini.WriteInteger(section, "NormMeth", NormMeth);
  // The index records the order of the parameters, on which the position of each number in a
  // reference's "Features" depends.
  WriteSectionIndex(ini, Path(section, kIndexSection), names);
  // Added after the index is written, so the index does not list itself but still counts as a
  // section to keep.
  names.push_back(kIndexSection);
  DeleteUnlistedSections(ini, section, names);
}

// ---- reference ------------------------------------------------------------------------------

TClassReference::TClassReference(TClassificationClass* owner, std::string name)
    : Name(std::move(name)), Created(NowDateTime()), owner_(owner) {
  // An owner chain that is not complete gives empty vectors; otherwise there is one zero per
  // parameter.
  const size_t n = owner && owner->Owner() ? static_cast<size_t>(owner->Owner()->Setup.Count()) : 0;
  Values.assign(n, 0.0);
  ConvertedValues.assign(n, 0.0);
}

// Needs a class that belongs to a model, as the owner chain is followed without a check. A
// parameter whose callback fails contributes 0 and is marked psError by GetValue.
void TClassReference::Acquire() {
  TClassificationSetup& setup = owner_->Owner()->Setup;
  Values.assign(static_cast<size_t>(setup.Count()), 0.0);
  for (int i = 0; i < setup.Count(); ++i) Values[static_cast<size_t>(i)] = setup.GetParameter(i)->GetValue();
  Convert();
}

void TClassReference::Convert() {
  TClassificationSetup& setup = owner_->Owner()->Setup;
  ConvertedValues.assign(Values.size(), 0.0);
  // Values beyond the last parameter are copied unconverted.
  for (size_t i = 0; i < Values.size(); ++i)
    ConvertedValues[i] =
        static_cast<int>(i) < setup.Count() ? setup.GetParameter(static_cast<int>(i))->ConvertValue(Values[i]) : Values[i];
}

void TClassReference::LoadFeatures(IXInifile& ini, const std::string& section) {
  TAttributeArr v;
  if (!TextToFloats(ini.ReadString(section, "Features", ""), v)) return;
  // The vector keeps its size, one entry per parameter: surplus numbers are dropped and missing
  // ones leave the old entries. With 3 parameters, "1;2" changes only the first two.
  for (size_t i = 0; i < v.size() && i < Values.size(); ++i) Values[i] = v[i];
}

void TClassReference::SaveFeatures(IXInifile& ini, const std::string& section) {
  ini.WriteString(section, "Features", FloatsToText(Values));
}

void TClassReference::Load(IXInifile& ini, const std::string& section) {
  Created = ini.ReadDateTime(section, "Created", Created);
  LoadFeatures(ini, section);
}

void TClassReference::Save(IXInifile& ini, const std::string& section) {
  ini.WriteDateTime(section, "Created", Created);
  SaveFeatures(ini, section);
}

// ---- class ----------------------------------------------------------------------------------

int TClassificationClass::IndexOfReference(const std::string& name) const {
  for (size_t i = 0; i < refs_.size(); ++i)
    if (refs_[i]->Name == name) return static_cast<int>(i);
  return -1;
}

TClassReference* TClassificationClass::NewReference(const std::string& name) {
  if (IndexOfReference(name) >= 0) return nullptr;
  return AddReference(std::make_unique<TClassReference>(this, name));
}

TClassReference* TClassificationClass::AddReference(std::unique_ptr<TClassReference> ref) {
  ref->owner_ = this;
  refs_.push_back(std::move(ref));
  TClassReference* r = refs_.back().get();
  // Has no effect between BeginUpdate and EndUpdate, which spares a recalculation for each
  // reference while a whole model loads.
  if (owner_ && owner_->Setup.AutoNormalize) owner_->Setup.ComputeNormWeights();
  return r;
}

void TClassificationClass::DeleteReference(int i) {
  if (i < 0 || i >= Count()) return;
  TClassificationSetup* setup = owner_ ? &owner_->Setup : nullptr;
  // The closing EndUpdate recomputes the weights from the remaining references when AutoNormalize
  // is on.
  if (setup) setup->BeginUpdate();
  refs_.erase(refs_.begin() + i);
  if (setup) setup->EndUpdate();
}

void TClassificationClass::ConvertAll() {
  for (auto& r : refs_) r->Convert();
}

// Moves only the owning pointers: a TClassReference* stays valid, but an index may refer to
// another reference afterwards.
void TClassificationClass::SortReferences(bool byName) {
  std::stable_sort(refs_.begin(), refs_.end(), [byName](const auto& a, const auto& b) {
    return (byName ? CompareReferencesByName(*a, *b) : CompareReferences(*a, *b)) < 0;
  });
}

void TClassificationClass::Load(IXInifile& ini, const std::string& section) {
  Code = ini.ReadInteger(section, "Code", 0);
  std::vector<std::string> names;
  ini.ReadSections(section, names);
  // NewReference sizes the vectors from the current parameter count, so the setup must be loaded
  // before the classes. Names that already exist are skipped.
  for (const std::string& name : names)
    if (TClassReference* r = NewReference(name)) r->Load(ini, Path(section, name));
}

void TClassificationClass::Save(IXInifile& ini, const std::string& section) {
  ini.WriteInteger(section, "Code", Code);
  // Sorting a list of plain pointers stores the sections by name without disturbing the rank order
  // in refs_.
  std::vector<TClassReference*> sorted;
  for (auto& r : refs_) sorted.push_back(r.get());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](auto* a, auto* b) { return CompareReferencesByName(*a, *b) < 0; });
  std::vector<std::string> names;
  for (TClassReference* r : sorted) {
    r->Save(ini, Path(section, r->Name));
    names.push_back(r->Name);
  }
  DeleteUnlistedSections(ini, section, names);
}

// ---- orderings ------------------------------------------------------------------------------

int CompareReferences(const TClassReference& a, const TClassReference& b) {
  // State 2 and state 0 share the second group, so unclassified references are ordered with those
  // beyond the limit.
  const int ga = a.State == 1 ? 0 : 1, gb = b.State == 1 ? 0 : 1;
  if (ga != gb) return ga - gb;
  if (a.Distance != b.Distance) return a.Distance < b.Distance ? -1 : 1;
  return CompareNames(a.Name, b.Name);
}

int CompareReferencesByName(const TClassReference& a, const TClassReference& b) { return CompareNames(a.Name, b.Name); }

int CompareClasses(const TClassificationClass& a, const TClassificationClass& b) {
  // Group 0 implies at least one reference, since BestState returns 0 for an empty class. Groups 0
  // and 1 can therefore read reference 0 below.
  auto group = [](const TClassificationClass& c) { return c.BestState() == 1 ? 0 : (c.Count() > 0 ? 1 : 2); };
  const int ga = group(a), gb = group(b);
  if (ga != gb) return ga - gb;
  if (ga != 2) {
    // Reference 0 is the best one only after SortReferences(false), so references have to be
    // ranked before classes are.
    const double da = a.GetReference(0)->Distance, db = b.GetReference(0)->Distance;
    if (da != db) return da < db ? -1 : 1;
  }
  return CompareNames(a.Name, b.Name);
}

int CompareClassesByName(const TClassificationClass& a, const TClassificationClass& b) {
  return CompareNames(a.Name, b.Name);
}

// ---- classification -------------------------------------------------------------------------

TClassification::TClassification(TGetParameterValueEvent onGetValue, TClassDistanceFunc distance)
    : DistanceFunction(distance ? distance : ClassDistanceL1), Setup(this, std::move(onGetValue)) {}

void TClassification::Assign(const TClassification& o) {
  // Needed because CopyFrom clears the parameter list before reading the source; assigning a model
  // to itself would empty it.
  if (&o == this) return;
  Setup.CopyFrom(o.Setup);
  classes_.clear();
  for (const auto& c : o.classes_) {
    auto k = std::make_unique<TClassificationClass>(this, c->Name);
    k->Code = c->Code;
    for (const auto& r : c->refs_) {
      auto q = std::make_unique<TClassReference>(*r);
      q->owner_ = k.get();
      // Appended directly rather than through AddReference, which could recompute the weights that
      // have just been copied.
      k->refs_.push_back(std::move(q));
    }
    classes_.push_back(std::move(k));
  }
  Values = o.Values;
  ConvertedValues = o.ConvertedValues;
  Weights = o.Weights;
  Quality = o.Quality;
}

int TClassification::IndexOfClass(const std::string& name) const {
  for (size_t i = 0; i < classes_.size(); ++i)
    if (classes_[i]->Name == name) return static_cast<int>(i);
  return -1;
}

TClassificationClass* TClassification::FindClass(const std::string& name) const {
  const int i = IndexOfClass(name);
  return i < 0 ? nullptr : classes_[static_cast<size_t>(i)].get();
}

TClassificationClass* TClassification::AddClass(const std::string& name) {
  if (IndexOfClass(name) >= 0) return nullptr;
  classes_.push_back(std::make_unique<TClassificationClass>(this, name));
  return classes_.back().get();
}

void TClassification::DeleteClass(int i) {
  if (i < 0 || i >= Count()) return;
  // The matching EndUpdate recomputes the weights without the deleted class when AutoNormalize is
  // on.
  Setup.BeginUpdate();
  classes_.erase(classes_.begin() + i);
  Setup.EndUpdate();
}

int TClassification::ReferenceCount() const {
  int n = 0;
  for (const auto& c : classes_) n += c->Count();
  return n;
}

void TClassification::SortClasses(bool byName) {
  std::stable_sort(classes_.begin(), classes_.end(), [byName](const auto& a, const auto& b) {
    return (byName ? CompareClassesByName(*a, *b) : CompareClasses(*a, *b)) < 0;
  });
}

// Existing entries keep their values and new ones start at 0; the weights are always taken afresh
// from the parameters.
void TClassification::ResizeVectors() {
  const size_t n = static_cast<size_t>(Setup.Count());
  Values.resize(n, 0.0);
  ConvertedValues.resize(n, 0.0);
  Weights.resize(n, 1.0);
  for (size_t i = 0; i < n; ++i) Weights[i] = Setup.GetParameter(static_cast<int>(i))->Weight();
}

TClassificationParameter* TClassification::AddParameter(const std::string& name) {
  TClassificationParameter* p = Setup.Add(name);
  if (!p) return nullptr;
  for (auto& c : classes_)
    for (auto& r : c->refs_) {
      // Appending matches Setup.Add, which puts the parameter last. The new value stays 0 until
      // the reference is acquired or loaded again.
      r->Values.push_back(0);
      r->ConvertedValues.push_back(0);
    }
  ResizeVectors();
  return p;
}

void TClassification::MoveParameter(int index, int newIndex) {
  const int n = Setup.Count();
  if (index < 0 || index >= n || newIndex < 0 || newIndex >= n || index == newIndex) return;
  // This is a swap, not a shift: moving index 0 to 2 in A, B, C gives C, B, A. For neighbours the
  // two are the same.
  std::swap(Setup.params_[static_cast<size_t>(index)], Setup.params_[static_cast<size_t>(newIndex)]);
  auto swapIn = [&](TAttributeArr& v) {
    // A vector too short to hold both positions is left alone.
    if (static_cast<int>(v.size()) > std::max(index, newIndex))
      std::swap(v[static_cast<size_t>(index)], v[static_cast<size_t>(newIndex)]);
  };
  for (auto& c : classes_)
    for (auto& r : c->refs_) {
      swapIn(r->Values);
      swapIn(r->ConvertedValues);
    }
  swapIn(Values);
  swapIn(ConvertedValues);
  swapIn(Weights);
}

void TClassification::DeleteParameter(int index) {
  if (index < 0 || index >= Setup.Count()) return;
  // Entries behind the index move up by one in each vector, just as the parameters do, so
  // positions still match.
  auto eraseIn = [index](TAttributeArr& v) {
    if (index < static_cast<int>(v.size())) v.erase(v.begin() + index);
  };
  for (auto& c : classes_)
    for (auto& r : c->refs_) {
      eraseIn(r->Values);
      eraseIn(r->ConvertedValues);
    }
  eraseIn(Values);
  eraseIn(ConvertedValues);
  eraseIn(Weights);
  Setup.params_.erase(Setup.params_.begin() + index);
}

void TClassification::SetupChanged() {
  if (Setup.Count() == 0) {
    Values.clear();
    ConvertedValues.clear();
    Weights.clear();
  } else {
    ResizeVectors();
  }
  for (auto& c : classes_) c->ConvertAll();
  // Passes a copy, because SetValues overwrites Values and its argument would otherwise refer to
  // that same vector.
  SetValues(TAttributeArr(Values));
}

void TClassification::SetValues(const TAttributeArr& values) {
  Values = values;
  // Surplus values are dropped and missing ones become 0, which makes the indexing by parameter
  // below valid.
  Values.resize(static_cast<size_t>(Setup.Count()), 0.0);
  ConvertedValues.assign(Values.size(), 0.0);
  for (size_t i = 0; i < Values.size(); ++i)
    ConvertedValues[i] = Setup.GetParameter(static_cast<int>(i))->ConvertValue(Values[i]);
}

TParameterStateArr TClassification::GetStates() const {
  TParameterStateArr s;
  for (int i = 0; i < Setup.Count(); ++i) s.push_back(Setup.GetParameter(i)->State);
  return s;
}

void TClassification::ApplyStates(const TParameterStateArr& states) {
  for (int i = 0; i < Setup.Count() && i < static_cast<int>(states.size()); ++i) {
    TClassificationParameter* p = Setup.GetParameter(i);
    // A parameter that is disabled, either in the setup or in the passed states, keeps its current
    // state. Passing states therefore neither enables nor disables anything; it only switches
    // between valid, invalid and error.
    if (states[static_cast<size_t>(i)] != psDisabled && p->State != psDisabled) p->State = states[static_cast<size_t>(i)];
  }
}

bool TClassification::Classify(const TAttributeArr& values, const TParameterStateArr& states) {
  SetValues(values);
  ApplyStates(states);
  // Refreshes Weights, so changes made to NormWeight or ParamWeight since the last call take
  // effect.
  ResizeVectors();
  const int n = Setup.Count();
  TAttributeSelectArr selected(static_cast<size_t>(n), false);
  int active = 0, used = 0;
  for (int i = 0; i < n; ++i) {
    const TClassificationParameter* p = Setup.GetParameter(i);
    bool sel = false;
    switch (p->State) {
      case psDisabled: sel = false; break;
      case psValid: sel = true; break;
      // Invalid and failed parameters still take part when AlwaysIncluded is set; otherwise they
      // lower the quality.
      default: sel = p->AlwaysIncluded; break;
    }
    selected[static_cast<size_t>(i)] = sel;
    if (p->State != psDisabled) ++active;
    if (sel) ++used;
  }
  // With four parameters, one disabled and one invalid without AlwaysIncluded, two of three active
  // ones are used: 66.7 percent. The check for active avoids dividing by zero.
  Quality = active > 0 ? 100.0 * used / active : 0;
  const bool useMax = Setup.MaxDistance.Used;
  // Read once before the loops, so all references are measured against the same limit even when it
  // comes from the callback.
  const double maxValue = useMax ? Setup.MaxDistance.GetValue() : 0;
  for (auto& c : classes_) {
    for (auto& r : c->refs_) {
      r->Distance = DistanceFunction(ConvertedValues, r->ConvertedValues, Weights, selected);
      // Strict comparison: a distance equal to the limit counts as beyond it, as in
      // CheckMaxDistance.
      r->State = (!useMax || maxValue > r->Distance) ? 1 : 2;
    }
    c->SortReferences(false);
  }
  // Has to follow the sorting inside each class, since classes are compared by their first
  // reference. The checks below then read the front of the list.
  SortClasses(false);
  return CheckMaxDistance() && CheckMinSeparation() && CheckMinQuality();
}

TClassificationClass* TClassification::GetBestClass() const {
  // In rank order empty classes come last, so an empty first class means that no class has
  // references.
  if (classes_.empty() || classes_.front()->Count() == 0) return nullptr;
  return classes_.front().get();
}

double TClassification::GetBestDistance() const {
  TClassificationClass* c = GetBestClass();
  return c ? c->GetReference(0)->Distance : kNoDistance;
}

double TClassification::GetSeparation() const {
  // Without a second class to compare, the separation is reported as 100. The same value is used
  // when either of the first two classes has no reference within the maximum distance.
  if (classes_.size() < 2) return 100;
  const TClassificationClass* a = classes_[0].get();
  const TClassificationClass* b = classes_[1].get();
  if (a->Count() == 0 || b->Count() == 0) return 100;
  if (a->GetReference(0)->State != 1 || b->GetReference(0)->State != 1) return 100;
  return SeparationDb(b->GetReference(0)->Distance, a->GetReference(0)->Distance);
}

bool TClassification::CheckMaxDistance() const {
  if (!GetBestClass()) return false;
  if (!Setup.MaxDistance.Used) return true;
  return Setup.MaxDistance.GetValue() > GetBestDistance();
}

bool TClassification::CheckMinSeparation() const {
  if (!GetBestClass()) return false;
  if (!Setup.MinSeparation.Used) return true;
  // Strict, so a separation equal to the limit fails, whereas CheckMinQuality accepts equality.
  return Setup.MinSeparation.GetValue() < GetSeparation();
}

bool TClassification::CheckMinQuality() const {
  if (!Setup.MinQuality.Used) return true;
  return Setup.MinQuality.GetValue() <= Quality;
}

// Pools the converted values of one parameter over all classes. References too short for the index
// are skipped, and with no values every statistic stays 0.
TParameterStatistics TClassification::ParameterStatistics(int index) const {
  std::vector<double> v;
  for (const auto& c : classes_)
    for (const auto& r : c->refs_)
      if (index >= 0 && index < static_cast<int>(r->ConvertedValues.size()))
        v.push_back(r->ConvertedValues[static_cast<size_t>(index)]);
  return MeanAndStdDev(v);
}

// ---- store ----------------------------------------------------------------------------------

void TClassification::Load(IXInifile& ini, const std::string& section) {
  // Holds back the automatic weights while parameters and references arrive one by one.
  Setup.BeginUpdate();
  // The setup comes first because the references are sized by the number of parameters.
  LoadSetup(ini, Path(section, "Setup"));
  LoadClasses(ini, Path(section, "Classes"));
  Setup.EndUpdate();
  // Loading a reference fills only its raw values; this call produces the converted ones.
  SetupChanged();
}

void TClassification::Save(IXInifile& ini, const std::string& section) {
  SaveSetup(ini, Path(section, "Setup"));
  SaveClasses(ini, Path(section, "Classes"));
}

void TClassification::LoadSetup(IXInifile& ini, const std::string& section) { Setup.Load(ini, section); }

void TClassification::LoadClasses(IXInifile& ini, const std::string& section) {
  std::vector<std::string> names;
  ini.ReadSections(section, names);
  for (const std::string& name : names)
    if (TClassificationClass* c = AddClass(name)) c->Load(ini, Path(section, name));
}

void TClassification::SaveSetup(IXInifile& ini, const std::string& section) { Setup.Save(ini, section); }

void TClassification::SaveClasses(IXInifile& ini, const std::string& section) {
  // The name order is only for storing, so a list of plain pointers is sorted.
  std::vector<TClassificationClass*> sorted;
  for (auto& c : classes_) sorted.push_back(c.get());
  std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return CompareClassesByName(*a, *b) < 0; });
  std::vector<std::string> names;
  for (TClassificationClass* c : sorted) {
    c->Save(ini, Path(section, c->Name));
    names.push_back(c->Name);
  }
  DeleteUnlistedSections(ini, section, names);
  // Saving leaves the model in rank order, references first and then classes, so indices held
  // across a save may refer to other entries.
  for (auto& c : classes_) c->SortReferences(false);
  SortClasses(false);
}

}  // namespace zyl
