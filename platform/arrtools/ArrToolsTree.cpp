/*
 * Reads parameters out of a tree of tagged arrays and builds result trees of the same form. The
 * named readers find their array through ParamChild, and the scalar ones then go through NumberAt,
 * which turns the stored number type into a double. Wrong types and short arrays are treated like
 * absent parameters, with no error recorded. On the result side NewTaggedVector allocates and
 * fills a vector, and TTreeBuilder gathers such pointers until Build puts them into one parent
 * vector.
 */
#include "platform/arrtools/ArrToolsTree.h"

#include <cstring>

#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"

namespace arrtools {

using namespace kravik;

namespace {

bool IsArrVec(const void* a) { return isVec(a) && arrType(a) == t::arr; }

int Elements(const void* a) { return isMatr(a) ? arrRows(a) * arrCols(a) : vecLen(a); }

// Element i of a numeric array (vector, or matrix read row by row).
bool NumberAt(const void* a, int i, double& v) {
  if (!isArr(a) || i < 0 || i >= Elements(a)) return false;
  const TypeDesc type = arrType(a);
  // Elements made of several numbers, such as points, are refused rather than read in part.
  if (type->components != 1) return false;
  const char* p;
  if (isMatr(a)) {
    const int cols = arrCols(a);
    // A matrix is reached through its table of row pointers, so rows need not be contiguous. With
    // 3 columns, element 5 is row 1, column 2. cols can't be 0 here, as the range check above
    // would have failed.
    p = static_cast<const char*>(static_cast<void* const*>(a)[i / cols]) + static_cast<size_t>(i % cols) * type->size;
  } else {
    p = static_cast<const char*>(a) + static_cast<size_t>(i) * type->size;
  }
  switch (type->kind) {
    case ElemKind::Float:
      if (type->size == 4) return v = *reinterpret_cast<const float*>(p), true;
      if (type->size == 8) return v = *reinterpret_cast<const double*>(p), true;
      return false;
    case ElemKind::Signed:
      if (type->size == 1) return v = *reinterpret_cast<const int8_t*>(p), true;
      if (type->size == 2) return v = *reinterpret_cast<const int16_t*>(p), true;
      if (type->size == 4) return v = *reinterpret_cast<const int32_t*>(p), true;
      // A double holds integers exactly only up to 2^53, so larger 64-bit values are rounded.
      if (type->size == 8) return v = static_cast<double>(*reinterpret_cast<const int64_t*>(p)), true;
      return false;
    case ElemKind::Unsigned:
      if (type->size == 1) return v = *reinterpret_cast<const uint8_t*>(p), true;
      if (type->size == 2) return v = *reinterpret_cast<const uint16_t*>(p), true;
      if (type->size == 4) return v = *reinterpret_cast<const uint32_t*>(p), true;
      if (type->size == 8) return v = static_cast<double>(*reinterpret_cast<const uint64_t*>(p)), true;
      return false;
    default:
      return false;
  }
}

}  // namespace

// With duplicate tags the first child wins. The answer points into the tree and isn't a copy.
const void* ParamChild(const void* params, const char* name) {
  if (!IsArrVec(params) || !name) return nullptr;
  void* const* c = vecData<void*>(params);
  for (int i = 0; i < vecLen(params); ++i) {
    if (!isArr(c[i])) continue;
    const char* tag = arrTag(c[i]);
    if (tag && std::strcmp(tag, name) == 0) return c[i];
  }
  return nullptr;
}

bool ParamNumber(const void* params, const char* name, int index, double& value) {
  return NumberAt(ParamChild(params, name), index, value);
}

double ParamFloat(const void* params, const char* name, double def, int index) {
  double v;
  return ParamNumber(params, name, index, v) ? v : def;
}

int ParamInt(const void* params, const char* name, int def, int index) {
  double v;
  if (!ParamNumber(params, name, index, v)) return def;
  // Converting a double outside the int range is undefined in C++, hence the clamps: 3e9 becomes
  // 2147483647. Within the range the cast cuts towards zero, so 2.9 gives 2 and −2.9 gives −2.
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

int ParamCount(const void* params, const char* name) {
  const void* c = ParamChild(params, name);
  return c ? Elements(c) : 0;
}

bool ParamM33f(const void* params, const char* name, M33f& m) {
  const void* c = ParamChild(params, name);
  // Only the exact element type is accepted, and only the first element is read; m keeps its value
  // when the answer is false.
  if (!isVec(c) || arrType(c) != t::M33f || vecLen(c) < 1) return false;
  m = vecData<M33f>(c)[0];
  return true;
}

bool ParamLin2f(const void* params, const char* name, Lin2f& l) {
  const void* c = ParamChild(params, name);
  if (!isVec(c) || arrType(c) != t::Lin2f || vecLen(c) < 1) return false;
  l = vecData<Lin2f>(c)[0];
  return true;
}

bool ParamXYf(const void* params, const char* name, int index, XYf& p) {
  const void* c = ParamChild(params, name);
  if (!isVec(c) || arrType(c) != t::XYf || index < 0 || vecLen(c) <= index) return false;
  p = vecData<XYf>(c)[index];
  return true;
}

// The element type isn't checked here, so the caller must test it before reading pixels.
const void* ParamMatrix(const void* params, const char* name) {
  const void* c = ParamChild(params, name);
  return isMatr(c) ? c : nullptr;
}

const void* ParamCalibration(const void* params) {
  if (!IsArrVec(params)) return nullptr;
  void* const* c = vecData<void*>(params);
  for (int i = 0; i < vecLen(params); ++i)
    if (isCalibration(c[i])) return c[i];
  return nullptr;
}

std::string ParamText(const void* params, const char* name) {
  const void* c = ParamChild(params, name);
  // Accepts vectors of any one-byte type. The terminating zero is optional: without one the whole
  // vector is the text, and with one the rest after it is dropped.
  if (!isVec(c) || arrType(c)->size != 1) return {};
  const char* p = static_cast<const char*>(c);
  const int n = vecLen(c);
  int len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(p, static_cast<size_t>(len));
}

void* NewTaggedVector(ArrState state, TypeDesc type, const void* values, int n, const char* tag) {
  void* v = _newVecAlign(state, type, n, n, 0);
  if (!v) return nullptr;
  // Copies n elements byte by byte, so `values` must hold that many of `type`. For an "arr" vector
  // this copies the child pointers, not the children. With null values the elements stay as
  // allocated.
  if (n > 0 && values) std::memcpy(v, values, static_cast<size_t>(n) * type->size);
  return tag ? _ownTagArr(state, v, tag) : v;
}

void* TaggedFloatMatrix(ArrState state, const std::vector<float>& values, int rows, int cols, const char* tag) {
  void* m = _newMatrAlign(state, t::Float, rows, cols, 0);
  if (!m) return nullptr;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const size_t k = static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c);
      // Missing values become 0 and surplus ones are ignored: five values for a 2 × 3 matrix leave
      // the last element 0.
      matrRow<float>(m, r)[c] = k < values.size() ? values[k] : 0.0f;
    }
  return tag ? _ownTagArr(state, m, tag) : m;
}

void* TTreeBuilder::Add(void* child) {
  if (child) children_.push_back(child);
  // Handing the child back, null included, lets a caller add and test for failure in one
  // expression, as findChains does.
  return child;
}

void* TTreeBuilder::Build(const char* tag) {
  void* v = NewTaggedVector(state_, t::arr, children_.data(), static_cast<int>(children_.size()), tag);
  // The list is emptied even if the allocation failed, so the builder starts its next tree with no
  // children.
  children_.clear();
  return v;
}

void* Fail(ArrState state, const char* routine, const std::string& text) {
  // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
  // is.
  return detail::fail(state, "%s: %s", routine, text.c_str());
}

}  // namespace arrtools
