// A nearest-reference classifier over a fixed vector of named numeric features: classes of
// taught reference vectors, weighted distances, acceptance limits and per-image dominance
// counts.  Stored as one property-bag document rooted "FeatureList".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zyl {

class TFeatureList;
class TFeatureClass;

constexpr uint32_t kNoDisplayColor = 0x7FFFFFFF;

// Feature transforms applied to both sides before comparing.
enum TFeatureFunc : uint8_t { ffNone = 0, ffSquareRoot = 1, ffCubeRoot = 2, ffSquare = 3, ffCube = 4 };
float ApplyFeatureFunc(uint8_t type, float t);

class TFeatureReference {
 public:
  TFeatureReference(TFeatureClass* owner, std::vector<float> values, std::string name);
  TFeatureClass* Owner() const { return owner_; }
  std::string Name;
  std::vector<float> Values;
  bool Enabled = true;

 private:
  TFeatureClass* owner_;
};

class TFeatureClass {
 public:
  TFeatureClass(TFeatureList* owner, std::string name);
  TFeatureList* Owner() const { return owner_; }

  std::string Name;
  bool Included = true;
  uint32_t DisplayColor = kNoDisplayColor;
  double Total = 0;

  int Count() const { return static_cast<int>(refs_.size()); }
  TFeatureReference* GetReference(int i) const;
  int IndexOfReference(const std::string& name) const;  // exact; -1 when absent
  TFeatureReference* AddReference(std::vector<float> values, const std::string& name);
  void DeleteReference(int i);
  void ClearTotal() { Total = 0; }
  void AddToTotal(double w) { Total += w; }

 private:
  TFeatureList* owner_;
  std::vector<std::unique_ptr<TFeatureReference>> refs_;
};

class TFeatureList {
 public:
  TFeatureList(std::string listTypeName, std::vector<std::string> featureNames);

  const std::string& ListTypeName() const { return listTypeName_; }
  int FeatureCount() const { return static_cast<int>(names_.size()); }

  // ---- classes ----
  int Count() const { return static_cast<int>(classes_.size()); }
  TFeatureClass* GetClass(int i) const;
  int IndexOfClass(const std::string& name) const;  // exact; -1 when absent
  TFeatureClass* AddClass(const std::string& name);
  void DeleteClass(int i);
  void ClearClasses();

  // ---- per-feature settings (outside 0..FeatureCount-1: empty, 0 or false; setters ignore) ----
  std::string GetFeatureName(int k) const;
  float GetFeatureWeight(int k) const;
  void SetFeatureWeight(int k, float w);
  bool GetFeatureActive(int k) const;
  void SetFeatureActive(int k, bool b);
  bool GetFeatureStatic(int k) const;
  void SetFeatureStatic(int k, bool b);
  float GetFeatureValue(int k) const;
  void SetFeatureValue(int k, float v);
  uint8_t GetFeatureFuncType(int k) const;
  void SetFeatureFuncType(int k, uint8_t t);

  // ---- settings ----
  bool ConstraintsActive = true;
  bool ActiveClassesOnly = false;
  float MaxDistance = 50, MinDistance = 50, MinSeparation = 20;
  bool MaxDistanceActive = false, MinDistanceActive = false, MinSeparationActive = false;
  bool AutoWeight = true;
  int32_t SelectedWeight = 0;  // 0 "1/(max-min)", 1 "1/Std", 2 "1/(3*Std)", 3 "1"

  // ---- classification ----
  void Classify(const std::vector<float>& x);
  TFeatureClass* GetBestClass() const { return best_; }
  TFeatureClass* GetSecondClass() const { return second_; }
  float GetBestDistance() const { return best_ ? bestDistance_ : 0.0f; }
  float GetSeparation() const { return best_ ? separation_ : 100.0f; }
  bool IsAccepted() const;
  bool ViolatesLimits() const;
  // Distance of x to a reference, as Classify measures it.
  float Distance(const std::vector<float>& x, const TFeatureReference& r) const;

  // ---- statistics over all references (transformed values) ----
  float FeatureMin(int k) const;
  float FeatureMax(int k) const;
  float FeatureRange(int k) const { return FeatureMax(k) - FeatureMin(k); }
  float FeatureMean(int k) const;
  float FeatureStd(int k) const;
  // The weights the selected weighting gives (the editor applies them while AutoWeight is on).
  void ApplySelectedWeights();

  // ---- dominance ----
  void ResetTotals();
  void FindDominantClasses();
  TFeatureClass* DominantClass() const { return dominant_; }
  TFeatureClass* SecondDominantClass() const { return secondDominant_; }
  double DominantTotal() const { return dominantTotal_; }
  double SecondDominantTotal() const { return secondDominantTotal_; }
  double DominantSeparation() const { return dominantSeparation_; }

  // ---- storage ----
  // Empty on any failure.
  std::string SaveToXML() const;
  // Replaces classes and settings from a document.  A text that is no such document, or one
  // whose classes cannot all be read, answers false with `error` and leaves the list as it
  // was.
  bool LoadFromXML(const std::string& text, std::string* error = nullptr);

 private:
  bool ValidFeature(int k) const { return k >= 0 && k < FeatureCount(); }
  template <class Fn>
  void ForEachValue(int k, Fn fn) const;
  void ClearResults();

  std::string listTypeName_;
  std::vector<std::string> names_;
  std::vector<float> weights_, actives_, statics_, values_;
  std::vector<uint8_t> funcs_;
  std::vector<std::unique_ptr<TFeatureClass>> classes_;

  TFeatureClass* best_ = nullptr;
  TFeatureClass* second_ = nullptr;
  float bestDistance_ = 0, separation_ = 0;
  TFeatureClass* dominant_ = nullptr;
  TFeatureClass* secondDominant_ = nullptr;
  double dominantTotal_ = 0, secondDominantTotal_ = 0, dominantSeparation_ = 0;
};

}  // namespace zyl
