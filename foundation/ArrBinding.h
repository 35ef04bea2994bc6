// The binding over the array library: the process-wide state, the element-type table,
// header accessors, typed constructors and the ownership protocol every caller follows:
//   _newArrChain(state) … _keepArr(state, result) … DeleteUnkept(state, 1)
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"

namespace kravik {
class BlobSpace;
}

namespace zyl {

using namespace kravik;

class EArrError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised by the text-to-number conversions for invalid text.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The state of the user-interface thread; lives while the library is loaded.
extern ArrState GlobalArrState;

// The element types looked up at start-up, in the library's table order (index with the
// kravik::TypeIndex constants, e.g. ElementTypeTable[ti_uint8]).
extern TypeDesc ElementTypeTable[kTypeCount];
extern const char* const ElementTypeNames[kTypeCount];

// Program-side sequences, owned by value.
using intArr = std::vector<int32_t>;
using floatArr = std::vector<float>;
using XYfArr = std::vector<XYf>;
using XYZfArr = std::vector<XYZf>;
using XYZWVfArr = std::vector<XYZWVf>;
using floatArrArr = std::vector<floatArr>;
using XYfArrArr = std::vector<XYfArr>;
using XYZfArrArr = std::vector<XYZfArr>;

// Start-up steps, open for tests: makes a state with `makeState`, removes its callbacks and
// fills `table` by looking up every name of `names` with `lookup`.  Raises EArrError
// "Kravik initialization failed." or "Type descriptor for "X" not found"; a failed lookup
// stops the walk.
using ArrStateFactory = std::function<ArrState()>;
using TypeLookup = std::function<TypeDesc(const char*)>;
ArrState StartArrLibrary(const ArrStateFactory& makeState, const TypeLookup& lookup,
                         const std::vector<const char*>& names, TypeDesc* table);

// Routes the global state's messages to the console (on) or drops them (off).
void SetShowKravikMsgs(bool on);
bool ShowKravikMsgs();

// A new state for a thread or cache, with the global state's current callbacks copied in.
ArrState NewThreadArrState();

// ---- binding operations ----------------------------------------------------------------
void* LoadArr(ArrState state, const std::string& path);
bool SaveArr(ArrState state, void* a, const std::string& path);
void* TagArr(ArrState state, void* a, const char* name);
void* OwnTagArr(ArrState state, void* a, const std::string& name);
void DeleteUnkept(ArrState state, int flags);
void* NewMatrAlign(ArrState state, TypeDesc type, int rows, int cols);
void* NewTaggedMatr(ArrState state, TypeDesc type, int rows, int cols, const std::string& name);
void* NewVecAlign(ArrState state, TypeDesc type, int n);
void* NewTaggedVec(ArrState state, TypeDesc type, int n, const std::string& name);
void* NewBitSet(ArrState state, int n);
// The blobs covered by an "XYf" polygon or an "arr" vector of them (kravik::_polygonBlob) in a
// space prepared by kravik::_initBlobSpace.
void* PolygonBlob(ArrState state, void* polygons, kravik::BlobSpace& space);
// The library's multi-line search over a comb (kravik::_combLineFinder); the angle range and
// the comb vector are passed as pairs.
void* CombLineFinder(ArrState state, const void* sets, int goodCount, int maxGap, float risk, float tolerance,
                     const XYf& angleRange, int reserved, const XYf& combVector, float combRadius, int cyclic,
                     double timeLimit);
void SetBit(void* bits, int i);
bool TestBit(const void* bits, int i);
TypeDesc FindTypeDescriptor(const char* name);
// "2,5" and "2.5" alike; raises EConvertError for invalid text.
double StrToFloatAnySeparator(const std::string& text);

// ---- header accessors ---------------------------------------------------------------------
inline ArrayHeader* GetArrayHeader(const void* a) { return arrHeader(a); }
inline TypeDesc ArrElemType(const void* a) { return arrType(a); }
inline bool IsArray(const void* a) { return isArr(a); }
inline bool IsMatrixArray(const void* a) { return isMatr(a); }
inline bool IsVectorArray(const void* a) { return isVec(a); }
inline int VecLength(const void* a) { return vecLen(a); }
inline int MatrRows(const void* a) { return arrRows(a); }
inline int VecHigh(const void* a) { return vecLen(a) - 1; }
inline int VecCapacity(const void* a) { return vecCap(a); }
inline int MatrCols(const void* a) { return arrCols(a); }
inline Box2i MatrBox(const void* a) { return Box2i{{0, 0}, {arrRows(a), arrCols(a)}}; }
inline void SetVecLength(void* a, int n) { setVecLen(a, n); }

// ---- typed constructors -----------------------------------------------------------------------
void* NewArrVec(ArrState state, std::initializer_list<void*> items);
void* ArrToArrVec(ArrState state, void* a);
void* ArrToArrVecTagged(ArrState state, void* a, const std::string& name);
void* NewIntVec(ArrState state, std::initializer_list<int32_t> v);
void* NewIntVecTagged(ArrState state, std::initializer_list<int32_t> v, const std::string& name);
void* IntToVec(ArrState state, int32_t v);
void* IntToVecTagged(ArrState state, int32_t v, const std::string& name);
void* NewUIntVec(ArrState state, std::initializer_list<uint32_t> v);
void* NewUIntVecTagged(ArrState state, std::initializer_list<uint32_t> v, const std::string& name);
void* UIntToVec(ArrState state, uint32_t v);
void* UIntToVecTagged(ArrState state, uint32_t v, const std::string& name);
void* NewFloatVec(ArrState state, std::initializer_list<float> v);
void* NewFloatVecTagged(ArrState state, std::initializer_list<float> v, const std::string& name);
void* FloatToVec(ArrState state, float v);
void* FloatToVecTagged(ArrState state, float v, const std::string& name);
void* NewXYiVec(ArrState state, std::initializer_list<XYi> v);
void* NewXYiVecTagged(ArrState state, std::initializer_list<XYi> v, const std::string& name);
void* NewXYfVec(ArrState state, std::initializer_list<XYf> v);
void* NewXYfVecTagged(ArrState state, std::initializer_list<XYf> v, const std::string& name);
void* XYfToVec(ArrState state, XYf v);
void* XYfToVecTagged(ArrState state, XYf v, const std::string& name);
void* NewXYZfVec(ArrState state, std::initializer_list<XYZf> v);
void* NewXYZWfVec(ArrState state, std::initializer_list<XYZWf> v);
void* XYZWfToVecTagged(ArrState state, XYZWf v, const std::string& name);
void* NewM33fVec(ArrState state, std::initializer_list<M33f> v);
void* NewM33fVecTagged(ArrState state, std::initializer_list<M33f> v, const std::string& name);
void* M33fToVecTagged(ArrState state, const M33f& v, const std::string& name);
void* NewBox2iVec(ArrState state, std::initializer_list<Box2i> v);
void* NewBox2iVecTagged(ArrState state, std::initializer_list<Box2i> v, const std::string& name);
void* Box2iToVecTagged(ArrState state, Box2i v, const std::string& name);
void* NewBox2fVec(ArrState state, std::initializer_list<Box2f> v);
void* Box2fToVecTagged(ArrState state, Box2f v, const std::string& name);
void* NewLin2fVec(ArrState state, std::initializer_list<Lin2f> v);
void* NewLin2fVecTagged(ArrState state, std::initializer_list<Lin2f> v, const std::string& name);
void* Lin2fToVecTagged(ArrState state, Lin2f v, const std::string& name);
void* NewBlobVec(ArrState state, std::initializer_list<Blob> v);
void* BlobToVec(ArrState state, const Blob& v);

// A vector of any element type from a run of values.
void* NewTypedVec(ArrState state, TypeDesc type, const void* values, int n);

// ---- copies into program-side sequences -----------------------------------------------------------
void VecToFloatArr(const void* v, floatArr& out);
void VecToXYfArr(const void* v, XYfArr& out);
void VecToXYZfArr(const void* v, XYZfArr& out);

// Opens a scope on construction and closes it with DeleteUnkept on destruction, so early
// returns close it too.
class ArrScope {
 public:
  explicit ArrScope(ArrState state) : state_(state) { _newArrChain(state_); }
  ~ArrScope() { DeleteUnkept(state_, 1); }
  ArrScope(const ArrScope&) = delete;
  ArrScope& operator=(const ArrScope&) = delete;
  ArrState state() const { return state_; }
  void* keep(void* a) { return _keepArr(state_, a); }

 private:
  ArrState state_;
};

}  // namespace zyl
