// The array library: states, typed arrays with a fixed header, scopes and ownership,
// ".arr" files and the routines built on them.
//
// An array is passed as its data pointer.  A vector's data pointer points to its first
// element (elements packed); a matrix's data pointer points to a table of row pointers,
// and the rows are one contiguous block with a fixed step, so a matrix can be wrapped
// without copying.  Eleven header words precede the data pointer; on this platform every
// word is 64 bits wide so a pointer or a type handle fits whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kravik/KravikRecords.h"

namespace kravik {

// ---- element types ------------------------------------------------------------------

enum class ElemKind : uint8_t { Array, Pointer, Signed, Unsigned, Float, Bits, Record };

struct TypeDescriptor {
  const char* name;
  uint32_t size;        // bytes per element
  uint16_t id;          // position in the library's type table
  ElemKind kind;        // kind of one component
  uint8_t components;   // scalar components per element (0 for opaque records)
  uint8_t componentSize;
};
using TypeDesc = const TypeDescriptor*;

// The library's descriptor of a type name (case-sensitive), null when unknown.
TypeDesc getTypeDescriptor(const char* name);
// Number of types the library knows and the i-th of them.
int typeCount();
TypeDesc typeAt(int i);

// ---- states ---------------------------------------------------------------------------

struct ArrStateRec;
using ArrState = ArrStateRec*;
using ArrErrFunc = void (*)(ArrState state, const char* text);
using ArrLogFunc = void (*)(const char* text);

namespace detail { struct StateImpl; }

// A state: all allocation, scopes, errors and tracing happen in one.  Used by one thread
// at a time.  The five leading fields are read by callers.
struct ArrStateRec {
  const char* errText = nullptr;  // current error text, null when none
  int chainCount = 0;             // open chains (scopes)
  int traceDepth = 0;             // entries on the trace stack of the pending error
  ArrLogFunc logFunc = nullptr;
  ArrErrFunc errFunc = nullptr;
  detail::StateImpl* impl = nullptr;
};

// A new state; the arguments are reserved and passed as 0.  Null on failure.
ArrState newArrState(int a = 0, int b = 0, int c = 0);
// Frees a state.  Arrays kept in it move to `heir` when given (they stay valid), else
// every array the state still holds is freed.
void delArrState(ArrState state, ArrState heir);

void _setErrFunc(ArrState state, ArrErrFunc f);
void _setLogFunc(ArrState state, ArrLogFunc f);
const char* _errStr(ArrState state);
// Clears the error text and its trace depth (a handled error leaves the state clean).
void _clearErr(ArrState state);
void _printTraceStack(ArrState state);
void _clearTraceStack(ArrState state);

// ---- header -----------------------------------------------------------------------------

constexpr uint32_t ArrMagic = 0x19620719;
constexpr uint64_t ArrFlagMatrix = 0x10;

struct ArrayHeader {
  uint64_t word[11];
};
static_assert(sizeof(ArrayHeader) == 88);

enum HeaderWord : int {
  hwNode = 0,      // library: bookkeeping node
  hwTag = 1,       // tag: const char* or null
  hwOwnTag = 2,    // library: owned tag storage
  hwFlags = 3,     // 0x10 = matrix
  hwElemSize = 4,  // library: bytes per element
  hwType = 5,      // TypeDesc
  hwCols = 6,      // matrix: columns; vector: capacity
  hwRows = 7,      // matrix: rows; vector: length
  hwStep = 8,      // library: matrix row step in bytes
  hwMagic = 9,     // ArrMagic
  hwReserved = 10
};

inline ArrayHeader* arrHeader(const void* a) {
  return reinterpret_cast<ArrayHeader*>(const_cast<char*>(static_cast<const char*>(a)) - sizeof(ArrayHeader));
}
inline bool isArr(const void* a) { return a && arrHeader(a)->word[hwMagic] == ArrMagic; }
inline bool isMatr(const void* a) { return isArr(a) && (arrHeader(a)->word[hwFlags] & ArrFlagMatrix); }
inline bool isVec(const void* a) { return isArr(a) && !(arrHeader(a)->word[hwFlags] & ArrFlagMatrix); }
inline TypeDesc arrType(const void* a) { return reinterpret_cast<TypeDesc>(arrHeader(a)->word[hwType]); }
inline const char* arrTag(const void* a) { return reinterpret_cast<const char*>(arrHeader(a)->word[hwTag]); }
inline int arrRows(const void* a) { return static_cast<int>(arrHeader(a)->word[hwRows]); }
inline int arrCols(const void* a) { return static_cast<int>(arrHeader(a)->word[hwCols]); }
inline int vecLen(const void* a) { return static_cast<int>(arrHeader(a)->word[hwRows]); }
inline int vecCap(const void* a) { return static_cast<int>(arrHeader(a)->word[hwCols]); }
inline void setVecLen(void* a, int n) { arrHeader(a)->word[hwRows] = static_cast<uint64_t>(n); }
// Matrix row step in bytes (rows are contiguous from row 0).
inline size_t matrStep(const void* a) { return static_cast<size_t>(arrHeader(a)->word[hwStep]); }
inline size_t elemSize(const void* a) { return static_cast<size_t>(arrHeader(a)->word[hwElemSize]); }
// Typed access.
template <class T> inline T* vecData(void* a) { return static_cast<T*>(a); }
template <class T> inline const T* vecData(const void* a) { return static_cast<const T*>(a); }
template <class T> inline T* matrRow(void* a, int r) { return static_cast<T*>(static_cast<void**>(a)[r]); }
template <class T> inline const T* matrRow(const void* a, int r) {
  return static_cast<const T*>(static_cast<void* const*>(a)[r]);
}

// ---- allocation and scopes ------------------------------------------------------------------

// A vector of `length` elements with room for `capacity` (at least length).
void* _newVecAlign(ArrState state, TypeDesc type, int length, int capacity, int flags);
// A matrix of rows × cols elements.
void* _newMatrAlign(ArrState state, TypeDesc type, int rows, int cols, int flags);
// A matrix of rows × cols elements over rows its caller owns: one contiguous block from
// `data`, cols × element size bytes a row.  Freeing it frees its header and row table only;
// the rows must stay where they are for as long as the matrix lives.
void* _wrapMatr(ArrState state, TypeDesc type, int rows, int cols, void* data);
// Sets every byte of every element to `value` (0 clears).
void* _setArr(ArrState state, void* a, int value);
void* _tagArr(ArrState state, void* a, const char* name);
void* _ownTagArr(ArrState state, void* a, const char* name);

void _newArrChain(ArrState state);
// Closes the innermost open scope, freeing every array of it that was not kept.
void _deleteUnkept(ArrState state, int flags);
void* _keepArr(ArrState state, void* a);
void* _overwrite(ArrState state, void* a);
void _delArr(ArrState state, void* a);
// Frees an "arr" vector with every array below it.
void _delArrTree(ArrState state, void* a);
// Detaches the array from every scope; only an explicit free releases it then.
void _unchainArr(ArrState state, void* a);
// A new array of the same type and shape; data not copied.
void* _cloneArr(ArrState state, void* a);
// Copies the data of `src` into `dst` of the same type and shape.
void* _copyArrData(ArrState state, void* src, void* dst);
// Closes every open scope of the state.
void _clearArrChains(ArrState state, int flags);

// ---- files ------------------------------------------------------------------------------------

void* _loadArr(ArrState state, const char* path);
int _saveArr(ArrState state, void* a, const char* path);

}  // namespace kravik
