#include "foundation/ArrBinding.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/DebugPrint.h"
#include "foundation/NumberFormat.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikFits.h"

namespace zyl {

ArrState GlobalArrState = nullptr;
TypeDesc ElementTypeTable[kTypeCount] = {};

const char* const ElementTypeNames[kTypeCount] = {
    "arr", "ptr", "char", "short", "int", "long", "uchar", "ushort", "uint", "ulong",
    "int8", "int16", "int32", "int64", "uint8", "uint16", "uint32", "uint64", "bits", "fix",
    "float", "double", "ldouble", "float32", "float64", "XYi", "XYZi", "XYZWi", "XYf", "XYZf",
    "XYZWf", "XYZWVf", "XYd", "XYZd", "XYZWd", "XYZWVd", "XYx", "XYZx", "XYZWx", "RGB",
    "HSI", "RGBf", "HSIf", "RGBx", "HSIx", "M22f", "M33f", "M43f", "M44f", "M22d",
    "M33d", "M43d", "M44d", "Pose3f", "Pose3d", "Box1i", "Box2i", "Box3i", "Box1f", "Box2f",
    "Box3f", "Box1d", "Box2d", "Box3d", "Box1x", "Box2x", "Box3x", "Lin2i", "Lin3i", "Lin2f",
    "Lin3f", "Lin2d", "Lin3d", "Lin2x", "Lin3x", "Cir2f", "Cir3f", "Cir2d", "Cir3d", "Blob",
    "BlobSlice"};

namespace {

std::atomic<bool> gShowKravikMsgs{false};

// Start-up and shut-down of the binding with the library.
struct BindingLifetime {
  BindingLifetime() {
    try {
      GlobalArrState = StartArrLibrary([] { return newArrState(0, 0, 0); }, getTypeDescriptor,
                                       std::vector<const char*>(ElementTypeNames, ElementTypeNames + kTypeCount),
                                       ElementTypeTable);
    } catch (const EArrError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      std::abort();
    }
  }
  ~BindingLifetime() {
    if (GlobalArrState) delArrState(GlobalArrState, nullptr);
    GlobalArrState = nullptr;
  }
};
BindingLifetime gBinding;

void* ownTag(ArrState state, void* a, const std::string& name) { return _ownTagArr(state, a, name.c_str()); }

template <class T>
void* vecOf(ArrState state, TypeDesc type, std::initializer_list<T> v) {
  return NewTypedVec(state, type, v.begin(), static_cast<int>(v.size()));
}

template <class T, class Out>
void copyVec(const void* v, Out& out) {
  out.clear();
  if (!isVec(v)) return;
  const T* p = vecData<T>(v);
  out.assign(p, p + vecLen(v));
}

}  // namespace

ArrState StartArrLibrary(const ArrStateFactory& makeState, const TypeLookup& lookup,
                         const std::vector<const char*>& names, TypeDesc* table) {
  ArrState state = makeState();
  if (!state) throw EArrError("Kravik initialization failed.");
  _setErrFunc(state, nullptr);
  _setLogFunc(state, nullptr);
  for (size_t i = 0; i < names.size(); ++i) {
    TypeDesc d = lookup(names[i]);
    if (!d) {
      delArrState(state, nullptr);
      throw EArrError(std::string("Type descriptor for \"") + names[i] + "\" not found");
    }
    table[i] = d;
  }
  return state;
}

void SetShowKravikMsgs(bool on) {
  gShowKravikMsgs = on;
  if (!GlobalArrState) return;
  if (on) {
    _setErrFunc(GlobalArrState, ConsoleErrorCallback);
    _setLogFunc(GlobalArrState, CallConsoleSink);
  } else {
    _setErrFunc(GlobalArrState, nullptr);
    _setLogFunc(GlobalArrState, nullptr);
  }
}

bool ShowKravikMsgs() { return gShowKravikMsgs; }

ArrState NewThreadArrState() {
  ArrState s = newArrState(0, 0, 0);
  if (s && GlobalArrState) {
    _setLogFunc(s, GlobalArrState->logFunc);
    _setErrFunc(s, GlobalArrState->errFunc);
  }
  return s;
}

void* LoadArr(ArrState state, const std::string& path) { return _loadArr(state, path.c_str()); }
bool SaveArr(ArrState state, void* a, const std::string& path) { return _saveArr(state, a, path.c_str()) != 0; }
void* TagArr(ArrState state, void* a, const char* name) { return _tagArr(state, a, name); }
void* OwnTagArr(ArrState state, void* a, const std::string& name) { return ownTag(state, a, name); }
void DeleteUnkept(ArrState state, int flags) { _deleteUnkept(state, flags & 0x7F); }

void* NewMatrAlign(ArrState state, TypeDesc type, int rows, int cols) {
  return _newMatrAlign(state, type, rows, cols, 0);
}

void* NewTaggedMatr(ArrState state, TypeDesc type, int rows, int cols, const std::string& name) {
  return ownTag(state, NewMatrAlign(state, type, rows, cols), name);
}

void* NewVecAlign(ArrState state, TypeDesc type, int n) { return _newVecAlign(state, type, n, n, 0); }

void* NewTaggedVec(ArrState state, TypeDesc type, int n, const std::string& name) {
  return ownTag(state, NewVecAlign(state, type, n), name);
}

void* CombLineFinder(ArrState state, const void* sets, int goodCount, int maxGap, float risk, float tolerance,
                     const XYf& angleRange, int reserved, const XYf& combVector, float combRadius, int cyclic,
                     double timeLimit) {
  return _combLineFinder(state, sets, goodCount, maxGap, risk, tolerance, angleRange.x, angleRange.y, reserved,
                         combVector.x, combVector.y, combRadius, cyclic, timeLimit);
}

void* PolygonBlob(ArrState state, void* polygons, kravik::BlobSpace& space) {
  return _polygonBlob(state, polygons, &space);
}

void* NewBitSet(ArrState state, int n) {
  void* v = NewVecAlign(state, ElementTypeTable[ti_bits] ? ElementTypeTable[ti_bits] : t::bits, (n + 31) / 32);
  if (v) _setArr(state, v, 0);
  return v;
}

void SetBit(void* bits, int i) { static_cast<uint32_t*>(bits)[i / 32] |= 1u << (i % 32); }
bool TestBit(const void* bits, int i) { return (static_cast<const uint32_t*>(bits)[i / 32] >> (i % 32)) & 1u; }

TypeDesc FindTypeDescriptor(const char* name) {
  TypeDesc d = getTypeDescriptor(name);
  if (!d) throw EArrError(std::string("Type descriptor for \"") + (name ? name : "") + "\" not found");
  return d;
}

double StrToFloatAnySeparator(const std::string& text) {
  double v = 0;
  if (!ParseNumber(text, v)) throw EConvertError("'" + text + "' is not a valid floating point value");
  return v;
}

void* NewTypedVec(ArrState state, TypeDesc type, const void* values, int n) {
  void* v = _newVecAlign(state, type, n, n, 0);
  if (v && n > 0) std::memcpy(v, values, static_cast<size_t>(n) * type->size);
  return v;
}

void* NewArrVec(ArrState state, std::initializer_list<void*> items) { return vecOf(state, t::arr, items); }
void* ArrToArrVec(ArrState state, void* a) { return NewTypedVec(state, t::arr, &a, 1); }
void* ArrToArrVecTagged(ArrState state, void* a, const std::string& name) {
  return ownTag(state, ArrToArrVec(state, a), name);
}
void* NewIntVec(ArrState state, std::initializer_list<int32_t> v) { return vecOf(state, t::Int, v); }
void* NewIntVecTagged(ArrState state, std::initializer_list<int32_t> v, const std::string& name) {
  return ownTag(state, NewIntVec(state, v), name);
}
void* IntToVec(ArrState state, int32_t v) { return NewTypedVec(state, t::Int, &v, 1); }
void* IntToVecTagged(ArrState state, int32_t v, const std::string& name) { return ownTag(state, IntToVec(state, v), name); }
void* NewUIntVec(ArrState state, std::initializer_list<uint32_t> v) { return vecOf(state, t::UInt, v); }
void* NewUIntVecTagged(ArrState state, std::initializer_list<uint32_t> v, const std::string& name) {
  return ownTag(state, NewUIntVec(state, v), name);
}
void* UIntToVec(ArrState state, uint32_t v) { return NewTypedVec(state, t::UInt, &v, 1); }
void* UIntToVecTagged(ArrState state, uint32_t v, const std::string& name) {
  return ownTag(state, UIntToVec(state, v), name);
}
void* NewFloatVec(ArrState state, std::initializer_list<float> v) { return vecOf(state, t::Float, v); }
void* NewFloatVecTagged(ArrState state, std::initializer_list<float> v, const std::string& name) {
  return ownTag(state, NewFloatVec(state, v), name);
}
void* FloatToVec(ArrState state, float v) { return NewTypedVec(state, t::Float, &v, 1); }
void* FloatToVecTagged(ArrState state, float v, const std::string& name) { return ownTag(state, FloatToVec(state, v), name); }
void* NewXYiVec(ArrState state, std::initializer_list<XYi> v) { return vecOf(state, t::XYi, v); }
void* NewXYiVecTagged(ArrState state, std::initializer_list<XYi> v, const std::string& name) {
  return ownTag(state, NewXYiVec(state, v), name);
}
void* NewXYfVec(ArrState state, std::initializer_list<XYf> v) { return vecOf(state, t::XYf, v); }
void* NewXYfVecTagged(ArrState state, std::initializer_list<XYf> v, const std::string& name) {
  return ownTag(state, NewXYfVec(state, v), name);
}
void* XYfToVec(ArrState state, XYf v) { return NewTypedVec(state, t::XYf, &v, 1); }
void* XYfToVecTagged(ArrState state, XYf v, const std::string& name) { return ownTag(state, XYfToVec(state, v), name); }
void* NewXYZfVec(ArrState state, std::initializer_list<XYZf> v) { return vecOf(state, t::XYZf, v); }
void* NewXYZWfVec(ArrState state, std::initializer_list<XYZWf> v) { return vecOf(state, t::XYZWf, v); }
void* XYZWfToVecTagged(ArrState state, XYZWf v, const std::string& name) {
  return ownTag(state, NewTypedVec(state, t::XYZWf, &v, 1), name);
}
void* NewM33fVec(ArrState state, std::initializer_list<M33f> v) { return vecOf(state, t::M33f, v); }
void* NewM33fVecTagged(ArrState state, std::initializer_list<M33f> v, const std::string& name) {
  return ownTag(state, NewM33fVec(state, v), name);
}
void* M33fToVecTagged(ArrState state, const M33f& v, const std::string& name) {
  return ownTag(state, NewTypedVec(state, t::M33f, &v, 1), name);
}
void* NewBox2iVec(ArrState state, std::initializer_list<Box2i> v) { return vecOf(state, t::Box2i, v); }
void* NewBox2iVecTagged(ArrState state, std::initializer_list<Box2i> v, const std::string& name) {
  return ownTag(state, NewBox2iVec(state, v), name);
}
void* Box2iToVecTagged(ArrState state, Box2i v, const std::string& name) {
  return ownTag(state, NewTypedVec(state, t::Box2i, &v, 1), name);
}
void* NewBox2fVec(ArrState state, std::initializer_list<Box2f> v) { return vecOf(state, t::Box2f, v); }
void* Box2fToVecTagged(ArrState state, Box2f v, const std::string& name) {
  return ownTag(state, NewTypedVec(state, t::Box2f, &v, 1), name);
}
void* NewLin2fVec(ArrState state, std::initializer_list<Lin2f> v) { return vecOf(state, t::Lin2f, v); }
void* NewLin2fVecTagged(ArrState state, std::initializer_list<Lin2f> v, const std::string& name) {
  return ownTag(state, NewLin2fVec(state, v), name);
}
void* Lin2fToVecTagged(ArrState state, Lin2f v, const std::string& name) {
  return ownTag(state, NewTypedVec(state, t::Lin2f, &v, 1), name);
}
void* NewBlobVec(ArrState state, std::initializer_list<Blob> v) { return vecOf(state, t::Blob, v); }
void* BlobToVec(ArrState state, const Blob& v) { return NewTypedVec(state, t::Blob, &v, 1); }

void VecToFloatArr(const void* v, floatArr& out) { copyVec<float>(v, out); }
void VecToXYfArr(const void* v, XYfArr& out) { copyVec<XYf>(v, out); }
void VecToXYZfArr(const void* v, XYZfArr& out) { copyVec<XYZf>(v, out); }

}  // namespace zyl
