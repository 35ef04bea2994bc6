// Packed arrays use the record layout of ".arr" files (KravikFile.cpp): the magic, version,
// reserved word, then one record per array, "arr" items recursively.
#include "platform/kravik/KravikPack.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/kravik/KravikInternal.h"

namespace kravik {
namespace {

constexpr char kMagic[8] = {'K', 'R', 'V', 'K', 'A', 'R', 'R', 0x1a};
constexpr uint32_t kVersion = 1;
// Depth counts from 0 at the root, so a record at depth 64 still passes and one at 65 is refused.
// The limit bounds the recursion, and a vector that holds itself ends in an error instead of
// endless descent.
constexpr int kMaxDepth = 64;
// 8 MiB: how much memory a packed record may ask for beyond the data it brings along.
constexpr uint64_t kMaxSpareBytes = uint64_t(8) << 20;

bool hasPointers(TypeDesc t) { return t == t::ptr || t == t::Blob || t == t::BlobSlice; }

struct Out {
  std::vector<uint8_t> b;
  void bytes(const void* p, size_t n) {
    const uint8_t* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  }
  // Appends the value's bytes as they lie in memory, so T must be a plain type without padding or
  // pointers.
  template <class T> void put(T v) { bytes(&v, sizeof v); }
};

// Appends one record: kind (0 null, 1 vector, 2 matrix), name length and name, element size, two
// 64-bit sizes, tag length and tag, then the data. An untagged vector of 3 one-byte elements whose
// type name has 5 letters takes 1 + 1 + 5 + 4 + 16 + 2 + 3 = 32 bytes. After a failure w holds a
// partial record, so the caller must drop it. readRecord must read the same order.
bool writeRecord(ArrState state, Out& w, const void* a, int depth, const char* routine) {
  if (depth > kMaxDepth) return detail::fail(state, "%s: array tree deeper than %d", routine, kMaxDepth), false;
  if (!a) {
    w.put<uint8_t>(0);
    return true;
  }
  if (!isArr(a)) return detail::fail(state, "%s: not an array", routine), false;
  TypeDesc type = arrType(a);
  if (hasPointers(type)) return detail::fail(state, "%s: arrays of type %s cannot be packed", routine, type->name), false;
  bool matrix = isMatr(a);
  w.put<uint8_t>(matrix ? 2 : 1);
  uint8_t nl = static_cast<uint8_t>(std::strlen(type->name));
  w.put(nl);
  w.bytes(type->name, nl);
  w.put<uint32_t>(type->size);
  // A vector is stored with its length as capacity: spare room is not data.
  w.put<uint64_t>(static_cast<uint64_t>(arrRows(a)));
  w.put<uint64_t>(static_cast<uint64_t>(matrix ? arrCols(a) : vecLen(a)));
  const char* tag = arrTag(a);
  // The length field has 16 bits, so a longer tag is cut at 65535 bytes; no tag is stored as
  // length 0.
  size_t tl = tag ? std::min<size_t>(std::strlen(tag), 0xFFFF) : 0;
  w.put<uint16_t>(static_cast<uint16_t>(tl));
  w.bytes(tag, tl);
  if (matrix) {
    size_t rowBytes = static_cast<size_t>(arrCols(a)) * type->size;
    for (int r = 0; r < arrRows(a); ++r) w.bytes(matrRow<char>(a, r), rowBytes);
  } else if (type == t::arr) {
    void* const* items = static_cast<void* const*>(a);
    for (int i = 0; i < vecLen(a); ++i)
      if (!writeRecord(state, w, items[i], depth + 1, routine)) return false;
  } else {
    w.bytes(a, static_cast<size_t>(vecLen(a)) * type->size);
  }
  return true;
}

struct In {
  const uint8_t* p;
  size_t n, pos = 0;
  bool bytes(void* d, size_t k) {
    // pos never passes n, so n - pos cannot wrap, whereas pos + k could for a huge k. A failed
    // read leaves pos and the target unchanged.
    if (k > n - pos) return false;
    if (k) std::memcpy(d, p + pos, k);
    pos += k;
    return true;
  }
  template <class T> bool get(T& v) { return bytes(&v, sizeof v); }
  size_t left() const { return n - pos; }
};

// Null has two meanings here: a stored null item when err is false, a failure when it is true, so
// callers must test err. Every array is entered in `made` as soon as it exists, which lets
// _unpackArr free them all after a failure at any depth.
void* readRecord(ArrState state, In& r, int depth, std::vector<void*>& made, bool& err) {
  auto bad = [&](const char* what) -> void* {
    err = true;
    return detail::fail(state, "_unpackArr: packed array is damaged (%s)", what);
  };
  if (depth > kMaxDepth) return bad("array tree too deep");
  uint8_t kind;
  if (!r.get(kind)) return bad("truncated");
  if (kind == 0) return nullptr;
  if (kind != 1 && kind != 2) return bad("unknown record kind");
  uint8_t nl;
  // The longest name, 255 bytes, still leaves room for the terminating zero.
  char name[256];
  if (!r.get(nl) || !r.bytes(name, nl)) return bad("truncated");
  name[nl] = 0;
  TypeDesc type = getTypeDescriptor(name);
  if (!type) return bad("unknown element type");
  uint32_t esize;
  uint64_t rows, cols;
  uint16_t tl;
  if (!r.get(esize) || !r.get(rows) || !r.get(cols) || !r.get(tl)) return bad("truncated");
  if (esize != type->size || hasPointers(type)) return bad("element type");
  std::string tag(tl, '\0');
  if (!r.bytes(tag.data(), tl)) return bad("truncated");
  if (rows > 0x7FFFFFFF || cols > 0x7FFFFFFF) return bad("size out of range");
  bool matrix = kind == 2;
  if (!matrix && rows > cols) return bad("length above capacity");
  // For a vector, rows is the length and cols the capacity. Without this limit a few bytes could
  // claim a capacity of gigabytes.
  if (!matrix && (cols - rows) * type->size > kMaxSpareBytes) return bad("capacity beyond its data");
  // Counts the row pointers as well: a matrix of 0 columns has no data, yet with 8-byte pointers
  // it may have at most 1048576 rows.
  if (matrix && rows * sizeof(void*) > kMaxSpareBytes + rows * cols * type->size) return bad("size out of range");
  uint64_t count = matrix ? rows * cols : rows;
  if (type != t::arr || matrix) {
    // Dividing what is left avoids the overflow that count * size could run into. For an "arr"
    // vector the branch below relies on each item taking at least its kind byte.
    if (count > r.left() / type->size) return bad("truncated");
  } else if (rows > r.left()) {
    return bad("truncated");
  }
  void* a = matrix ? _newMatrAlign(state, type, static_cast<int>(rows), static_cast<int>(cols), 0)
                   : _newVecAlign(state, type, static_cast<int>(rows), static_cast<int>(cols), 0);
  if (!a) {
    err = true;
    return nullptr;
  }
  made.push_back(a);
  if (tl) _ownTagArr(state, a, tag.c_str());
  if (matrix) {
    size_t rowBytes = static_cast<size_t>(cols) * type->size;
    for (uint64_t i = 0; i < rows; ++i)
      if (!r.bytes(matrRow<char>(a, static_cast<int>(i)), rowBytes)) return bad("truncated");
  } else if (type == t::arr) {
    void** items = static_cast<void**>(a);
    // Clears the whole capacity, so a slot not yet read, or beyond the length, holds null and not
    // a stray pointer.
    std::memset(items, 0, static_cast<size_t>(cols) * sizeof(void*));
    for (uint64_t i = 0; i < rows; ++i) {
      items[i] = readRecord(state, r, depth + 1, made, err);
      if (err) return nullptr;
      if (items[i]) _keepArr(state, items[i]);
    }
  } else if (!r.bytes(a, static_cast<size_t>(rows) * type->size)) {
    return bad("truncated");
  }
  return a;
}

// Copies depth first. An array that occurs twice in the tree is copied twice, so the copy does not
// share it.
void* copyTree(ArrState state, void* a, int depth, bool& err) {
  if (!a) return nullptr;
  if (depth > kMaxDepth || !isArr(a)) {
    err = true;
    return detail::fail(state, "_copyArrTree: not an array tree");
  }
  void* c = _cloneArr(state, a);
  if (!c) {
    err = true;
    return nullptr;
  }
  if (isVec(a)) setVecLen(c, vecLen(a));
  if (const char* tag = arrTag(a)) _ownTagArr(state, c, tag);
  if (isVec(a) && arrType(a) == t::arr) {
    void** src = static_cast<void**>(a);
    void** dst = static_cast<void**>(c);
    // All slots are nulled before the first child is copied: if one fails, _delArrTree then meets
    // only finished copies or null, never a pointer into the source tree.
    for (int i = 0; i < vecLen(a); ++i) dst[i] = nullptr;
    for (int i = 0; i < vecLen(a); ++i) {
      dst[i] = copyTree(state, src[i], depth + 1, err);
      if (err) {
        _delArrTree(state, c);
        return nullptr;
      }
      if (dst[i]) _keepArr(state, dst[i]);
    }
  } else {
    _copyArrData(state, a, c);
  }
  return c;
}

}  // namespace

void* _packArr(ArrState state, void* a) {
  detail::Trace trace(state, "_packArr");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkArr(state, a, "_packArr")) return nullptr;
  Out w;
  w.bytes(kMagic, 8);
  w.put<uint32_t>(kVersion);
  w.put<uint32_t>(0);
  if (!writeRecord(state, w, a, 0, "_packArr")) return nullptr;
  int n = static_cast<int>(w.b.size());
  void* v = _newVecAlign(state, t::uint8, n, n, 0);
  if (!v) return nullptr;
  std::memcpy(v, w.b.data(), w.b.size());
  return v;
}

void* _unpackArr(ArrState state, const void* bytes) {
  detail::Trace trace(state, "_unpackArr");
  if (!detail::checkState(state)) return nullptr;
  if (!isVec(bytes) || arrType(bytes)->size != 1)
    return detail::fail(state, "_unpackArr: byte vector expected");
  In r{static_cast<const uint8_t*>(bytes), static_cast<size_t>(vecLen(bytes))};
  char magic[8];
  uint32_t version, reserved;
  if (!r.bytes(magic, 8) || std::memcmp(magic, kMagic, 8) != 0)
    return detail::fail(state, "_unpackArr: the bytes are no packed array");
  if (!r.get(version) || !r.get(reserved) || version != kVersion)
    return detail::fail(state, "_unpackArr: unsupported packed array version");
  std::vector<void*> made;
  bool err = false;
  void* a = readRecord(state, r, 0, made, err);
  // A lone null record reads without error, but it is no tree to hand back, so it becomes an error
  // here.
  if (!err && !a) {
    err = true;
    detail::fail(state, "_unpackArr: the bytes hold no array");
  }
  if (err) {
    // Parents enter `made` before their children, so going backwards frees children first.
    for (auto it = made.rbegin(); it != made.rend(); ++it) _delArr(state, *it);
    return nullptr;
  }
  return a;
}

void* _copyArrTree(ArrState state, void* a) {
  detail::Trace trace(state, "_copyArrTree");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkArr(state, a, "_copyArrTree")) return nullptr;
  bool err = false;
  return copyTree(state, a, 0, err);
}

}  // namespace kravik
