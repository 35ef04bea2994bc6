// Point filters and saved camera views of a scene view, and their stored form.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zyl {

class IVrk2;

struct TFilterRange {
  float Min = 0;
  float Max = 0;
  bool UseMin = false;
  bool UseMax = false;
  bool Passes(double v) const { return (!UseMin || v >= Min) && (!UseMax || v <= Max); }
};

class TViewFilter {
 public:
  explicit TViewFilter(std::string name) : Name(std::move(name)) {}
  std::string Name;
  TFilterRange Z, X, Y, P4, P5;
  bool Passes(double x, double y, double z) const { return X.Passes(x) && Y.Passes(y) && Z.Passes(z); }
  bool Passes(double x, double y, double z, double p4, double p5) const {
    return Passes(x, y, z) && P4.Passes(p4) && P5.Passes(p5);
  }
};

// Owns its filters; names compare without regard to letter case.
class TViewFilterList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TViewFilter* Get(int i) const { return items_[static_cast<size_t>(i)].get(); }
  int IndexOf(const std::string& name) const;
  int IndexOf(const TViewFilter* f) const;
  TViewFilter* Find(const std::string& name) const;
  TViewFilter* Add(const std::string& name);
  void Delete(int i) { items_.erase(items_.begin() + i); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TViewFilter>> items_;
};

class TSceneSetup {
 public:
  explicit TSceneSetup(std::string name) : Name(std::move(name)) {}
  std::string Name;
  float CenterX = 0, CenterY = 0, CenterZ = 0;
  float FocalLength = 100;
  float Radius = 50;
  float Alpha = 0, Beta = 0;  // degrees
  float PointSize = 1;
  TViewFilter* Filter = nullptr;  // of the linked filter list
};

// Owns its saved views; linked to the filter list whose filters they refer to.
class TSceneSetupList {
 public:
  explicit TSceneSetupList(TViewFilterList& filters) : filters_(&filters) {}
  int Count() const { return static_cast<int>(items_.size()); }
  TSceneSetup* Get(int i) const { return items_[static_cast<size_t>(i)].get(); }
  int IndexOf(const std::string& name) const;
  TSceneSetup* Add(const std::string& name);
  TSceneSetup* Insert(int i, const std::string& name);
  void Move(int from, int to);
  void Delete(int i) { items_.erase(items_.begin() + i); }
  void Clear() { items_.clear(); }
  TViewFilterList& Filters() const { return *filters_; }
  // Removes the filter from the list; views that used it have none afterwards.
  void DeleteFilter(int index);

 private:
  TViewFilterList* filters_;
  std::vector<std::unique_ptr<TSceneSetup>> items_;
};

// The stored form inside the scene view's document: "Filters".(name) and "Views".(name).
void WriteFilters(IVrk2& doc, const TViewFilterList& filters);
void WriteSetups(IVrk2& doc, const TSceneSetupList& setups);
void ReadFilters(IVrk2& doc, TViewFilterList& filters);
void ReadSetups(IVrk2& doc, TSceneSetupList& setups);

}  // namespace zyl
