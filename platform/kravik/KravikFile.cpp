// ".arr" files.
//
// Layout (little-endian):
//   file   := "KRVKARR\x1a" u32 version u32 reserved record
//   record := u8 kind (0 null, 1 vector, 2 matrix)
//             u8 nameLen, type name, u32 elemSize, u64 rows|length, u64 cols|capacity,
//             u16 tagLen, tag bytes, then the payload:
//             elements (rows × cols, or length), or for "arr" vectors one record per item.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/files/SafeFiles.h"
#include "platform/kravik/KravikInternal.h"

namespace kravik {
namespace {

constexpr char kMagic[8] = {'K', 'R', 'V', 'K', 'A', 'R', 'R', 0x1a};
constexpr uint32_t kVersion = 1;
constexpr int kMaxDepth = 64;
// Memory one loaded array may claim.
constexpr uint64_t kMaxLoadBytes = uint64_t(1) << 31;
// Memory no file data backs (spare capacity, a matrix's row table beyond its elements) that
// one array, and all arrays of a file together, may claim.
constexpr uint64_t kMaxSpareBytes = uint64_t(8) << 20;
constexpr uint64_t kMaxTreeSpareBytes = uint64_t(32) << 20;

// The file's bytes, collected before the one write.
class Writer {
 public:
  bool ok() const { return ok_; }
  void bytes(const void* p, size_t n) {
    if (!ok_ || !n) return;
    try {
      data_.append(static_cast<const char*>(p), n);
    } catch (const std::bad_alloc&) {
      ok_ = false;
    }
  }
  template <class T> void put(T v) { bytes(&v, sizeof v); }
  const std::string& data() const { return data_; }

 private:
  std::string data_;
  bool ok_ = true;
};

bool hasPointers(TypeDesc t) {
  return t == t::ptr || t == t::Blob || t == t::BlobSlice;
}

bool writeRecord(ArrState state, Writer& w, void* a, int depth) {
  if (depth > kMaxDepth) {
    detail::fail(state, "_saveArr: array tree deeper than %d", kMaxDepth);
    return false;
  }
  if (!a) {
    w.put<uint8_t>(0);
    return true;
  }
  if (!isArr(a)) {
    detail::fail(state, "_saveArr: not an array");
    return false;
  }
  TypeDesc type = arrType(a);
  if (hasPointers(type)) {
    detail::fail(state, "_saveArr: arrays of type %s cannot be saved", type->name);
    return false;
  }
  bool matrix = isMatr(a);
  w.put<uint8_t>(matrix ? 2 : 1);
  uint8_t nl = static_cast<uint8_t>(std::strlen(type->name));
  w.put(nl);
  w.bytes(type->name, nl);
  w.put<uint32_t>(type->size);
  w.put<uint64_t>(static_cast<uint64_t>(arrRows(a)));
  w.put<uint64_t>(static_cast<uint64_t>(arrCols(a)));
  const char* tag = arrTag(a);
  size_t tl = tag ? std::strlen(tag) : 0;
  if (tl > 0xFFFF) tl = 0xFFFF;
  w.put<uint16_t>(static_cast<uint16_t>(tl));
  w.bytes(tag, tl);
  if (matrix) {
    size_t rowBytes = static_cast<size_t>(arrCols(a)) * type->size;
    for (int r = 0; r < arrRows(a); ++r) w.bytes(matrRow<char>(a, r), rowBytes);
  } else if (type == t::arr) {
    void** items = static_cast<void**>(a);
    for (int i = 0; i < vecLen(a); ++i)
      if (!writeRecord(state, w, items[i], depth + 1)) return false;
  } else {
    w.bytes(a, static_cast<size_t>(vecLen(a)) * type->size);
  }
  return w.ok();
}

class Reader {
 public:
  Reader(const std::vector<char>& buf, const char* path) : buf_(buf), path_(path) {}
  bool bytes(void* p, size_t n) {
    if (n > buf_.size() - pos_) return false;
    if (n) std::memcpy(p, buf_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  template <class T> bool get(T& v) { return bytes(&v, sizeof v); }
  size_t left() const { return buf_.size() - pos_; }
  const char* path() const { return path_; }
  // Counts spare bytes against the file's allowance; false once it is spent.
  bool spend(uint64_t spare) {
    if (spare > kMaxTreeSpareBytes - spare_) return false;
    spare_ += spare;
    return true;
  }

 private:
  const std::vector<char>& buf_;
  size_t pos_ = 0;
  uint64_t spare_ = 0;
  const char* path_;
};

// Reads one record; `err` is set on failure.  Arrays made so far are freed by the caller's
// handling of `made`.
void* readRecord(ArrState state, Reader& r, int depth, std::vector<void*>& made, bool& err) {
  auto truncated = [&]() -> void* {
    err = true;
    return detail::fail(state, "_loadArr: file %s is truncated", r.path());
  };
  auto bad = [&](const char* what) -> void* {
    err = true;
    return detail::fail(state, "_loadArr: file %s is damaged (%s)", r.path(), what);
  };
  if (depth > kMaxDepth) return bad("array tree too deep");
  uint8_t kind;
  if (!r.get(kind)) return truncated();
  if (kind == 0) return nullptr;
  if (kind != 1 && kind != 2) return bad("unknown record kind");
  uint8_t nl;
  char name[256];
  if (!r.get(nl) || !r.bytes(name, nl)) return truncated();
  name[nl] = 0;
  TypeDesc type = getTypeDescriptor(name);
  if (!type) {
    err = true;
    return detail::fail(state, "_loadArr: file %s: unknown element type \"%s\"", r.path(), name);
  }
  uint32_t esize;
  uint64_t rows, cols;
  uint16_t tl;
  if (!r.get(esize) || !r.get(rows) || !r.get(cols) || !r.get(tl)) return truncated();
  if (esize != type->size) return bad("element size does not match its type");
  if (hasPointers(type)) return bad("element type cannot be stored");
  std::string tag(tl, '\0');
  if (!r.bytes(tag.data(), tl)) return truncated();
  if (rows > 0x7FFFFFFF || cols > 0x7FFFFFFF) return bad("size out of range");
  bool matrix = kind == 2;
  if (!matrix && rows > cols) return bad("length above capacity");
  const uint64_t need = matrix ? rows * (sizeof(void*) + cols * type->size) : cols * type->size;
  if (need > kMaxLoadBytes) return bad("size out of range");
  // What the array claims beyond the data stored for it; a matrix's row table counts as
  // backed as far as its elements go.
  uint64_t spare;
  if (matrix) {
    const uint64_t stored = rows * cols * type->size, table = rows * sizeof(void*);
    spare = table > stored ? table - stored : 0;
  } else {
    spare = (cols - rows) * type->size;
  }
  if (spare > kMaxSpareBytes) return bad("capacity beyond its data");
  if (!r.spend(spare)) return bad("arrays claim more memory than the file holds");
  uint64_t count = matrix ? rows * cols : rows;
  if (type != t::arr || matrix) {
    if (count > r.left() / type->size) return truncated();
  } else if (rows > r.left()) {
    return truncated();  // every item record takes at least one byte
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
      if (!r.bytes(matrRow<char>(a, static_cast<int>(i)), rowBytes)) return truncated();
  } else if (type == t::arr) {
    void** items = static_cast<void**>(a);
    std::memset(items, 0, static_cast<size_t>(cols) * sizeof(void*));
    for (uint64_t i = 0; i < rows; ++i) {
      items[i] = readRecord(state, r, depth + 1, made, err);
      if (err) return nullptr;
    }
  } else {
    if (!r.bytes(a, static_cast<size_t>(rows) * type->size)) return truncated();
  }
  return a;
}

}  // namespace

void* _loadArr(ArrState state, const char* path) {
  if (!detail::checkState(state)) return nullptr;
  detail::Trace trace(state, "_loadArr");
  if (!path) return detail::fail(state, "_loadArr: no file name");
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return detail::fail(state, "_loadArr: cannot open %s (%s)", path, std::strerror(errno));
  std::vector<char> buf;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) buf.insert(buf.end(), chunk, chunk + n);
  bool readErr = std::ferror(f);
  std::fclose(f);
  if (readErr) return detail::fail(state, "_loadArr: cannot read %s", path);
  Reader r(buf, path);
  char magic[8];
  uint32_t version, reserved;
  if (!r.bytes(magic, 8) || std::memcmp(magic, kMagic, 8) != 0)
    return detail::fail(state, "_loadArr: %s is not an array file", path);
  if (!r.get(version) || !r.get(reserved)) return detail::fail(state, "_loadArr: file %s is truncated", path);
  if (version != kVersion)
    return detail::fail(state, "_loadArr: %s has unsupported version %u", path, version);
  std::vector<void*> made;
  bool err = false;
  void* a = readRecord(state, r, 0, made, err);
  if (!err && !a) {
    err = true;
    detail::fail(state, "_loadArr: %s holds no array", path);
  }
  if (err) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) _delArr(state, *it);
    return nullptr;
  }
  return a;
}

int _saveArr(ArrState state, void* a, const char* path) {
  if (!detail::checkState(state)) return 0;
  detail::Trace trace(state, "_saveArr");
  if (!path) return detail::fail(state, "_saveArr: no file name"), 0;
  if (!detail::checkArr(state, a, "_saveArr")) return 0;
  Writer w;
  w.bytes(kMagic, 8);
  w.put<uint32_t>(kVersion);
  w.put<uint32_t>(0);
  if (!writeRecord(state, w, a, 0)) return 0;
  if (!w.ok()) return detail::fail(state, "_saveArr: cannot write %s (out of memory)", path), 0;
  // A new file beside the target, never through a link, renamed over it.
  std::string why;
  if (!zyl::WriteFileAtomic(path, w.data(), &why))
    return detail::fail(state, "_saveArr: cannot write %s (%s)", path, why.c_str()), 0;
  return 1;
}

}  // namespace kravik
