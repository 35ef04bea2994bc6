// A weighted nearest-reference classifier over named numeric values.  Parameters name results
// of other tools (read through a callback the owner supplies) and carry a conversion and
// weights; classes hold taught reference vectors, one value a parameter.  Classifying a vector
// measures the weighted mean absolute deviation (times 100) to every reference over the
// parameters that take part, ranks references and classes, and checks three optional limits:
// a maximum distance, a minimum separation of the best two classes in decibels and a minimum
// quality (the share of active parameters that took part).
//
// Store layout under the section the owner passes: "Setup" (the limits, one child section per
// parameter in order with "[:XIndex]", the weight options) and "Classes" (one child section per
// class with "Code" and one child section per reference with "Created" and "Features").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zyl {

class IXInifile;
class TClassification;
class TClassificationClass;
class TClassificationSetup;

using TAttributeArr = std::vector<double>;
using TAttributeSelectArr = std::vector<bool>;

enum TParameterState : uint8_t { psDisabled = 0, psValid = 1, psInvalid = 2, psError = 3 };
using TParameterStateArr = std::vector<TParameterState>;

// The value of the result named `name`; false when there is none.  The sender is the parameter
// or the limit that asks.
using TGetParameterValueEvent = std::function<bool(const void* sender, const std::string& name, double& value)>;
using TClassDistanceFunc = double (*)(const TAttributeArr& values, const TAttributeArr& refValues,
                                      const TAttributeArr& weights, const TAttributeSelectArr& selected);

// Σ │v − r│·w over the selected entries, divided by their number, times 100; 0 when none.
double ClassDistanceL1(const TAttributeArr& values, const TAttributeArr& refValues, const TAttributeArr& weights,
                       const TAttributeSelectArr& selected);

// "None", "Square", "Square root", "Cube root" (the last is the power 0.25).
const char* ConvMethName(int method);
// "1", "1/(max-min)", "1/Std", "1/(3*Std)".
const char* NormMethName(int method);
constexpr int kConvMethCount = 4;
constexpr int kNormMethCount = 4;

constexpr double kNoDistance = 2147483647.0;

class TClassificationParameter {
 public:
  TClassificationParameter(TClassificationSetup* owner, std::string name) : Name(std::move(name)), owner_(owner) {}
  TClassificationSetup* Owner() const { return owner_; }

  std::string Name;
  std::string Parameter;  // "tool.item" of the result that supplies the value
  TParameterState State = psValid;
  bool Required = false;  // kept and shown; the classification does not consult it
  bool AlwaysIncluded = true;
  double NormWeight = 1;
  double ParamWeight = 1;
  bool Convert = false;
  uint8_t ConvMeth = 0;

  double ConvertValue(double x) const;
  // Stores the name and asks the callback once; psError when it cannot answer.
  void SetParameter(const std::string& name);
  // The current value; psError and 0 when the callback cannot answer.
  double GetValue();
  double Weight() const { return NormWeight * ParamWeight; }

 private:
  friend class TClassificationSetup;
  TClassificationSetup* owner_;
};

class TClassificationLimit {
 public:
  TClassificationLimit(TClassificationSetup* owner, double def);
  bool Used = false;
  std::string ValueText;  // a number or a result name
  double DefaultValue;
  // A plain number (digits and one decimal separator) as it reads; else the result of that
  // name; else the default.
  double GetValue() const;

 private:
  friend class TClassificationSetup;
  TClassificationSetup* owner_;
};

class TClassificationSetup {
 public:
  TClassificationSetup(TClassification* owner, TGetParameterValueEvent onGetValue);
  TClassification* Owner() const { return owner_; }

  int Count() const { return static_cast<int>(params_.size()); }
  TClassificationParameter* GetParameter(int i) const { return params_.at(static_cast<size_t>(i)).get(); }
  int IndexOf(const std::string& name) const;
  int CountState(TParameterState state) const;
  // None when the name exists.  Through TClassification::AddParameter so references follow.
  TClassificationParameter* Add(const std::string& name);
  void Clear() { params_.clear(); }

  virtual ~TClassificationSetup() = default;
  virtual void Load(IXInifile& ini, const std::string& section);
  virtual void Save(IXInifile& ini, const std::string& section);

  void ComputeNormWeights();
  void BeginUpdate() { ++UpdateCount; }
  void EndUpdate();

  int UpdateCount = 0;
  bool AutoNormalize = false;
  uint8_t NormMeth = 0;
  TClassificationLimit MaxDistance{this, 0};
  TClassificationLimit MinSeparation{this, 0};
  TClassificationLimit MinQuality{this, 100};
  TGetParameterValueEvent OnGetValue;

 private:
  friend class TClassification;
  void CopyFrom(const TClassificationSetup& other);
  TClassification* owner_;
  std::vector<std::unique_ptr<TClassificationParameter>> params_;
};

class TClassReference {
 public:
  TClassReference(TClassificationClass* owner, std::string name);
  virtual ~TClassReference() = default;
  TClassificationClass* Owner() const { return owner_; }

  std::string Name;
  uint8_t State = 0;  // 0 not classified, 1 within the maximum distance, 2 beyond it
  TAttributeArr Values;
  TAttributeArr ConvertedValues;
  double Created;  // days since 30 December 1899
  double Distance = kNoDistance;

  // Every parameter's current value, then Convert.
  void Acquire();
  virtual void Convert();
  virtual void LoadFeatures(IXInifile& ini, const std::string& section);
  virtual void SaveFeatures(IXInifile& ini, const std::string& section);
  void Load(IXInifile& ini, const std::string& section);
  void Save(IXInifile& ini, const std::string& section);

 private:
  friend class TClassificationClass;
  friend class TClassification;
  TClassificationClass* owner_;
};

class TClassificationClass {
 public:
  TClassificationClass(TClassification* owner, std::string name) : Name(std::move(name)), owner_(owner) {}
  virtual ~TClassificationClass() = default;
  TClassification* Owner() const { return owner_; }

  std::string Name;
  int32_t Code = 0;

  int Count() const { return static_cast<int>(refs_.size()); }
  TClassReference* GetReference(int i) const { return refs_.at(static_cast<size_t>(i)).get(); }
  int IndexOfReference(const std::string& name) const;
  // None when the name exists; else sized to the parameters and added with AddReference.
  TClassReference* NewReference(const std::string& name);
  // Appends; the weights follow when they are computed automatically.
  TClassReference* AddReference(std::unique_ptr<TClassReference> ref);
  void DeleteReference(int i);
  // The first reference's state, 0 without references.
  uint8_t BestState() const { return refs_.empty() ? 0 : refs_.front()->State; }
  void ConvertAll();
  void Clear() { refs_.clear(); }
  // Rank order (CompareReferences) or name order.
  void SortReferences(bool byName);

  virtual void Load(IXInifile& ini, const std::string& section);
  virtual void Save(IXInifile& ini, const std::string& section);

 private:
  friend class TClassification;
  TClassification* owner_;
  std::vector<std::unique_ptr<TClassReference>> refs_;
};

// Orderings: negative, 0 or positive.  CompareReferences: state 1 first, then smaller distance,
// then name; CompareClasses: a class whose best reference is within the maximum distance
// first, then classes with references by their best distance, then classes without references,
// names breaking ties.  Both are total orders (names last compared exactly).
int CompareReferences(const TClassReference& a, const TClassReference& b);
int CompareReferencesByName(const TClassReference& a, const TClassReference& b);
int CompareClasses(const TClassificationClass& a, const TClassificationClass& b);
int CompareClassesByName(const TClassificationClass& a, const TClassificationClass& b);

struct TParameterStatistics {
  double Min = 0, Max = 0, Mean = 0, Std = 0;
  int Count = 0;
};

class TClassification {
 public:
  explicit TClassification(TGetParameterValueEvent onGetValue, TClassDistanceFunc distance = nullptr);
  virtual ~TClassification() = default;
  TClassification(const TClassification&) = delete;
  TClassification& operator=(const TClassification&) = delete;
  // A deep copy of parameters, limits, classes, references and the last outcome; the value
  // callback and the distance function stay this model's own.
  void Assign(const TClassification& other);

  TClassDistanceFunc DistanceFunction;
  TClassificationSetup Setup;
  TAttributeArr Values;
  TAttributeArr ConvertedValues;
  TAttributeArr Weights;
  double Quality = 0;

  // ---- classes ----
  int Count() const { return static_cast<int>(classes_.size()); }
  TClassificationClass* GetClass(int i) const { return classes_.at(static_cast<size_t>(i)).get(); }
  int IndexOfClass(const std::string& name) const;
  TClassificationClass* FindClass(const std::string& name) const;
  // Appended; none when the name exists.
  TClassificationClass* AddClass(const std::string& name);
  void DeleteClass(int i);
  void Clear() { classes_.clear(); }
  int ReferenceCount() const;
  void SortClasses(bool byName);

  // ---- parameters (references follow) ----
  TClassificationParameter* AddParameter(const std::string& name);
  // Neighbouring positions only.
  void MoveParameter(int index, int newIndex);
  void DeleteParameter(int index);
  void SetupChanged();

  // ---- classification ----
  void SetValues(const TAttributeArr& values);
  TParameterStateArr GetStates() const;
  void ApplyStates(const TParameterStateArr& states);
  bool Classify(const TAttributeArr& values, const TParameterStateArr& states);
  TClassificationClass* GetBestClass() const;
  double GetBestDistance() const;
  double GetSeparation() const;
  bool CheckMaxDistance() const;
  bool CheckMinSeparation() const;
  bool CheckMinQuality() const;
  TParameterStatistics ParameterStatistics(int index) const;

  // ---- store ----
  virtual void Load(IXInifile& ini, const std::string& section);
  virtual void Save(IXInifile& ini, const std::string& section);
  void LoadSetup(IXInifile& ini, const std::string& section);
  void LoadClasses(IXInifile& ini, const std::string& section);
  void SaveSetup(IXInifile& ini, const std::string& section);
  void SaveClasses(IXInifile& ini, const std::string& section);

 private:
  void ResizeVectors();
  std::vector<std::unique_ptr<TClassificationClass>> classes_;
};

}  // namespace zyl
