/*
 * Keeps named point filters and saved camera views in two owning lists and writes or reads them as
 * sections of a document. A view refers to its filter by a plain pointer into the filter list, so
 * deleting a filter through the view list first clears those pointers. In the document the link is
 * the filter's name, which is why filters must be read before views. The readers append to the
 * lists they are given, so a caller that wants to replace the contents clears them beforehand.
 */
#include "views/ui/SceneFilters.h"

#include "foundation/AsciiCase.h"
#include "foundation/StrUtils.h"
#include "platform/vrk/Vrk2.h"

namespace zyl {

int TViewFilterList::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

// Matches by identity, not by name; a pointer the list does not hold, null included, gives -1.
int TViewFilterList::IndexOf(const TViewFilter* f) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == f) return static_cast<int>(i);
  return -1;
}

TViewFilter* TViewFilterList::Find(const std::string& name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : Get(i);
}

TViewFilter* TViewFilterList::Add(const std::string& name) {
  items_.push_back(std::make_unique<TViewFilter>(name));
  return items_.back().get();
}

int TSceneSetupList::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

TSceneSetup* TSceneSetupList::Add(const std::string& name) { return Insert(Count(), name); }

// Valid positions are 0 to Count(), the latter appending. The returned pointer stays good while
// other views are inserted or moved, since the vector holds owners, not the objects.
TSceneSetup* TSceneSetupList::Insert(int i, const std::string& name) {
  auto it = items_.insert(items_.begin() + i, std::make_unique<TSceneSetup>(name));
  return it->get();
}

// The target index counts after the removal: with A, B, C, D, Move(1, 3) first leaves A, C, D and
// then puts B at 3, giving A, C, D, B.
void TSceneSetupList::Move(int from, int to) {
  if (from == to) return;
  auto v = std::move(items_[static_cast<size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(v));
}

void TSceneSetupList::DeleteFilter(int index) {
  if (index < 0 || index >= filters_->Count()) return;
  TViewFilter* f = filters_->Get(index);
  // Views let go of the filter before it is destroyed; otherwise their Filter would dangle.
  for (auto& s : items_)
    if (s->Filter == f) s->Filter = nullptr;
  filters_->Delete(index);
}

namespace {

constexpr const char* kRangeNames[] = {"X", "Y", "Z", "P4", "P5"};

// Index order must match kRangeNames, because the writer and the reader use one index for both.
TFilterRange* RangeOf(TViewFilter& f, int i) {
  TFilterRange* r[] = {&f.X, &f.Y, &f.Z, &f.P4, &f.P5};
  return r[i];
}

}  // namespace

void WriteFilters(IVrk2& doc, const TViewFilterList& filters) {
  for (int i = 0; i < filters.Count(); ++i) {
    TViewFilter& f = *filters.Get(i);
    doc.AddSection("Filters", f.Name);
    const std::string s = JoinDotted({"Filters", f.Name});
    for (int k = 0; k < 5; ++k) {
      doc.AddSection(s, kRangeNames[k]);
      const std::string r = JoinDotted({s, kRangeNames[k]});
      const TFilterRange& range = *RangeOf(f, k);
      doc.AddBool(r, "UseMin", range.UseMin);
      doc.AddBool(r, "UseMax", range.UseMax);
      doc.AddFloat(r, "Min", range.Min);
      doc.AddFloat(r, "Max", range.Max);
    }
  }
}

void WriteSetups(IVrk2& doc, const TSceneSetupList& setups) {
  for (int i = 0; i < setups.Count(); ++i) {
    const TSceneSetup& v = *setups.Get(i);
    doc.AddSection("Views", v.Name);
    const std::string s = JoinDotted({"Views", v.Name});
    doc.AddFloat(s, "CenterX", v.CenterX);
    doc.AddFloat(s, "CenterY", v.CenterY);
    doc.AddFloat(s, "CenterZ", v.CenterZ);
    doc.AddFloat(s, "FocalLength", v.FocalLength);
    doc.AddFloat(s, "Radius", v.Radius);
    doc.AddFloat(s, "Alpha", v.Alpha);
    doc.AddFloat(s, "Beta", v.Beta);
    doc.AddFloat(s, "PointSize", v.PointSize);
    // Stored by name, since the pointer means nothing after reloading.
    doc.AddText(s, "Filter", v.Filter ? v.Filter->Name : std::string());
  }
}

void ReadFilters(IVrk2& doc, TViewFilterList& filters) {
  for (const std::string& name : doc.SectionNames("Filters")) {
    TViewFilter* f = filters.Add(name);
    const std::string s = JoinDotted({"Filters", name});
    for (int k = 0; k < 5; ++k) {
      const std::string r = JoinDotted({s, kRangeNames[k]});
      TFilterRange& range = *RangeOf(*f, k);
      // An absent property leaves the value set by the constructor.
      if (doc.PropertyExists(r, "UseMin")) range.UseMin = doc.GetBool(r, "UseMin");
      if (doc.PropertyExists(r, "UseMax")) range.UseMax = doc.GetBool(r, "UseMax");
      if (doc.PropertyExists(r, "Min")) range.Min = static_cast<float>(doc.GetFloat(r, "Min"));
      if (doc.PropertyExists(r, "Max")) range.Max = static_cast<float>(doc.GetFloat(r, "Max"));
    }
  }
}

void ReadSetups(IVrk2& doc, TSceneSetupList& setups) {
  for (const std::string& name : doc.SectionNames("Views")) {
    TSceneSetup* v = setups.Add(name);
    const std::string s = JoinDotted({"Views", name});
    auto num = [&](const char* key, float& field) {
      if (doc.PropertyExists(s, key)) field = static_cast<float>(doc.GetFloat(s, key));
    };
    num("CenterX", v->CenterX);
    num("CenterY", v->CenterY);
    num("CenterZ", v->CenterZ);
    num("FocalLength", v->FocalLength);
    num("Radius", v->Radius);
    num("Alpha", v->Alpha);
    num("Beta", v->Beta);
    num("PointSize", v->PointSize);
    // An unknown name finds nothing, so the view ends up without a filter.
    if (doc.PropertyExists(s, "Filter")) v->Filter = setups.Filters().Find(doc.GetText(s, "Filter"));
  }
}

}  // namespace zyl
