// Parameter and result trees of the edge tool library.
//
// A parameter tree is an "arr" vector of tagged arrays; a routine looks its parameters up by
// tag, so their order is free and an absent one takes the routine's default.  Scalars may come
// as one-element "float", "double", "int" or "uint" vectors.  A calibration is found among the
// children whatever its tag (the first child that is one).
//
// A result tree is an "arr" vector of tagged children allocated in the caller's open scope;
// groups ("visualization", "measurements") are "arr" vectors themselves.
#pragma once

#include <string>
#include <vector>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"
#include "platform/kravik/KravikTypes.h"

namespace arrtools {

using kravik::ArrState;
using kravik::Lin2f;
using kravik::M33f;
using kravik::TypeDesc;
using kravik::XYf;

// ---- parameters ----
// The child of that tag (exact), null when absent or when `params` is no "arr" vector.
const void* ParamChild(const void* params, const char* name);
// Element `index` of a numeric child as a double; false when absent, too short or not numeric.
bool ParamNumber(const void* params, const char* name, int index, double& value);
double ParamFloat(const void* params, const char* name, double def, int index = 0);
int ParamInt(const void* params, const char* name, int def, int index = 0);
// Number of elements of a child (0 when absent).
int ParamCount(const void* params, const char* name);
bool ParamM33f(const void* params, const char* name, M33f& m);
bool ParamLin2f(const void* params, const char* name, Lin2f& l);
bool ParamXYf(const void* params, const char* name, int index, XYf& p);
// A matrix child ("image", "image2"), null when absent or no matrix.
const void* ParamMatrix(const void* params, const char* name);
// The first child that is a calibration, null when none.
const void* ParamCalibration(const void* params);
// A zero-terminated character vector as text ("" when absent).
std::string ParamText(const void* params, const char* name);

// ---- results ----
// Tagged vectors in the state's open scope; null (error in the state) on failure.
void* NewTaggedVector(ArrState state, TypeDesc type, const void* values, int n, const char* tag);
template <class T>
void* TaggedVector(ArrState state, TypeDesc type, const std::vector<T>& v, const char* tag) {
  return NewTaggedVector(state, type, v.data(), static_cast<int>(v.size()), tag);
}
// A tagged rows × cols "float" matrix filled row by row from `values` (rows·cols of them).
void* TaggedFloatMatrix(ArrState state, const std::vector<float>& values, int rows, int cols, const char* tag);

// Collects tagged children and makes them one tagged "arr" vector.
class TTreeBuilder {
 public:
  explicit TTreeBuilder(ArrState state) : state_(state) {}
  // Adds a child (null children are skipped); answers it.
  void* Add(void* child);
  template <class T>
  void* Add(TypeDesc type, const std::vector<T>& v, const char* tag) {
    return Add(TaggedVector(state_, type, v, tag));
  }
  void* AddFloat(float v, const char* tag) { return Add(NewTaggedVector(state_, kravik::t::Float, &v, 1, tag)); }
  void* AddUInt(uint32_t v, const char* tag) { return Add(NewTaggedVector(state_, kravik::t::UInt, &v, 1, tag)); }
  // The children as an "arr" vector tagged `tag` (untagged when null).
  void* Build(const char* tag);
  bool Empty() const { return children_.empty(); }

 private:
  ArrState state_;
  std::vector<void*> children_;
};

// Opens a scope for scratch arrays and frees them when it ends.
class TScratch {
 public:
  explicit TScratch(ArrState state) : state_(state) { kravik::_newArrChain(state_); }
  ~TScratch() { kravik::_deleteUnkept(state_, 1); }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;

 private:
  ArrState state_;
};

// Records "<routine>: <text>" as the state's error; answers null.
void* Fail(ArrState state, const char* routine, const std::string& text);

}  // namespace arrtools
