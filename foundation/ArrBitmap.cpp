/*
 * Lets a bitmap hold a library array as its content and carries that array to and from ".arr"
 * files. Loading, assigning, appending and CreateArrBitmap all hand their array to SetArr, which
 * deletes the one held so far and detaches the new one, so that the bitmap owns it. The arrays
 * made for a bitmap come from GlobalArrState, the same state SetArr deletes with. The typed
 * classes differ from TArrBitmap only in what Create makes.
 */
#include "foundation/ArrBitmap.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "foundation/AsciiCase.h"

namespace zyl {

namespace {

// The caller's file name with a ".bmp", ".jpg" or ".jpeg" extension (any letter case)
// replaced by ".arr"; folders and the name itself keep their case.
std::string ArrFileName(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = file.find_last_of('.');
  // The dot counts only inside the last path part: in "/set.bmp/scan" the name starts at 9 and the
  // dot is at 4, so nothing is replaced.
  if (dot != std::string::npos && dot >= start) {
    const std::string ext = file.substr(dot);
    if (SameText(ext, ".bmp") || SameText(ext, ".jpg") || SameText(ext, ".jpeg")) return file.substr(0, dot) + ".arr";
  }
  return file;
}

bool HasTxtExtension(const std::string& name) {
  // The length is tested first because size() - 4 would wrap round for a shorter name.
  return name.size() >= 4 && SameText(std::string_view(name).substr(name.size() - 4), ".txt");
}

// T and type must describe the same element, since the byte count comes from sizeof(T). Five
// matching elements and n = 3 give a vector of 8 with the first 5 copied and the last 3 left for
// the caller to fill; a vector of another type gives just 3. The old vector is neither changed nor
// freed.
template <class T>
void* GrowVec(ArrState state, void* vector, int n, TypeDesc type) {
  if (n < 0) n = 0;
  const int old = (IsVectorArray(vector) && ArrElemType(vector) == type) ? VecLength(vector) : -1;
  if (old < 0) return NewVecAlign(state, type, n);
  void* v = NewVecAlign(state, type, old + n);
  if (v && old > 0) std::memcpy(v, vector, sizeof(T) * static_cast<size_t>(old));
  return v;
}

template <class T>
bool AppendPoints(TArrBitmap& bitmap, const std::vector<T>& points, void* (*grow)(ArrState, void*, int)) {
  if (points.empty()) return false;
  void* old = bitmap.Arr();
  void* v = grow(GlobalArrState, old, static_cast<int>(points.size()));
  if (!v) return false;
  // Counting back from the new length fits both results of grow: 8 - 3 = 5 puts three points
  // behind five old ones, and 3 - 3 = 0 fills a fresh vector.
  const int start = VecLength(v) - static_cast<int>(points.size());
  std::memcpy(static_cast<T*>(v) + start, points.data(), sizeof(T) * points.size());
  // This comes last because it deletes the old array that grow copied from.
  bitmap.SetArr(v);
  return true;
}

}  // namespace

TArrBitmap::TArrBitmap(const std::string& name) : TXBitmap(name) {}

TArrBitmap::~TArrBitmap() { TArrBitmap::SetArr(nullptr); }

void TArrBitmap::SetArr(void* array) {
  // Without this test, setting the array already held would delete it and then keep the dangling
  // pointer.
  if (array == arr_) return;
  if (IsArray(arr_)) _delArr(GlobalArrState, arr_);
  arr_ = array;
  // An array still on a chain would be freed when its scope closes, while arr_ still points to it.
  if (IsArray(arr_)) _unchainArr(GlobalArrState, arr_);
}

std::unique_ptr<TXBitmap> TArrBitmap::Create(const std::string& name) const {
  return std::make_unique<TArrBitmap>(name);
}
std::unique_ptr<TXBitmap> TXYZfVecBitmap::Create(const std::string& name) const {
  return std::make_unique<TXYZfVecBitmap>(name);
}
std::unique_ptr<TXBitmap> TXYZfMatrBitmap::Create(const std::string& name) const {
  return std::make_unique<TXYZfMatrBitmap>(name);
}
std::unique_ptr<TXBitmap> TXYZWVfVecBitmap::Create(const std::string& name) const {
  return std::make_unique<TXYZWVfVecBitmap>(name);
}
std::unique_ptr<TXBitmap> TXYZWVfMatrBitmap::Create(const std::string& name) const {
  return std::make_unique<TXYZWVfMatrBitmap>(name);
}

void TArrBitmap::Assign(const TBitmap& source) {
  if (&source == this) return;
  TXBitmap::Assign(source);
  auto* src = dynamic_cast<const TArrBitmap*>(&source);
  if (!src) return;
  Color = src->Color;
  void* a = src->Arr();
  if (!IsArray(a)) return;
  void* copy = _cloneArr(GlobalArrState, a);
  if (!copy) return;
  _copyArrData(GlobalArrState, a, copy);
  const char* tag = arrTag(a);
  if (tag) _ownTagArr(GlobalArrState, copy, tag);
  SetArr(copy);
}

void TArrBitmap::AssignTo(TBitmap& dest) const { TXBitmap::AssignTo(dest); }

void TArrBitmap::LoadFromFile(const std::string& file) {
  // Emptied first, so that no early return or error below leaves the previous array in place.
  SetArr(nullptr);
  std::string name = ArrFileName(file);
  if (HasTxtExtension(name)) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) {
    // files written under their lower-cased names, as other hosts save them
    const size_t slash = name.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    name = name.substr(0, start) + LowerCase(std::string_view(name).substr(start));
    // a missing file leaves the bitmap empty
    if (!std::filesystem::is_regular_file(name, ec)) return;
  }
  // Cleared so that a message found after the load belongs to this load and not to an earlier
  // call.
  _clearErr(GlobalArrState);
  SetArr(LoadArr(GlobalArrState, name));
  if (!IsArray(arr_)) {
    const char* why = _errStr(GlobalArrState);
    // The text is put together before _clearErr, so it does not depend on what clearing does to
    // the string behind why.
    const std::string text = "Cannot read array file \"" + name + "\"" + (why && *why ? std::string(": ") + why : "");
    _clearErr(GlobalArrState);
    throw EBitmapError(text);
  }
  const char* tag = arrTag(arr_);
  if (tag && *tag) Name = tag;
}

void TArrBitmap::SaveToFile(const std::string& file) const {
  if (!arr_) return;
  // The same name mapping as in loading, so a bitmap saved as "x.bmp" is found again under "x.arr"
  // when "x.bmp" is loaded.
  const std::string name = ArrFileName(file);
  if (HasTxtExtension(name)) return;
  SaveArr(GlobalArrState, arr_, name);
}

std::unique_ptr<TArrBitmap> CreateArrBitmap(const std::string& name, void* array) {
  if (!IsArray(array)) return nullptr;
  std::unique_ptr<TArrBitmap> b;
  TypeDesc type = ArrElemType(array);
  const bool matrix = IsMatrixArray(array);
  if (type == t::XYZf)
    b = matrix ? std::unique_ptr<TArrBitmap>(new TXYZfMatrBitmap(name)) : std::make_unique<TXYZfVecBitmap>(name);
  else if (type == t::XYZWVf)
    b = matrix ? std::unique_ptr<TArrBitmap>(new TXYZWVfMatrBitmap(name)) : std::make_unique<TXYZWVfVecBitmap>(name);
  else
    b = std::make_unique<TArrBitmap>(name);
  // From here on the bitmap owns the array, and the caller must not delete it.
  b->SetArr(array);
  return b;
}

void* GrowXYZfVec(ArrState state, void* vector, int n) { return GrowVec<XYZf>(state, vector, n, t::XYZf); }
void* GrowXYZWVfVec(ArrState state, void* vector, int n) { return GrowVec<XYZWVf>(state, vector, n, t::XYZWVf); }

bool AppendXYZfPoints(TArrBitmap& bitmap, const XYZfArr& points) {
  return AppendPoints(bitmap, points, &GrowXYZfVec);
}
bool AppendXYZWVfPoints(TArrBitmap& bitmap, const XYZWVfArr& points) {
  return AppendPoints(bitmap, points, &GrowXYZWVfVec);
}

const std::vector<TPictureFormat>& PictureFormats() {
  // LoadPicture does not consult this list, so a format that needs its own class also needs a
  // branch there.
  static const std::vector<TPictureFormat> formats = {
      {".bmp", "Bitmaps"}, {".jpg", "JPEG Image File"}, {".jpeg", "JPEG Image File"}, {".arr", "3D image bitmap"}};
  return formats;
}

std::unique_ptr<TXBitmap> LoadPicture(const std::string& file) {
  size_t dot = file.find_last_of('.');
  size_t slash = file.find_last_of('/');
  std::string ext = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? file.substr(dot) : "";
  std::unique_ptr<TXBitmap> b;
  if (SameText(ext, ".arr"))
    b = std::make_unique<TArrBitmap>();
  else
    b = std::make_unique<TXBitmap>();
  b->LoadFromFile(file);
  return b;
}

}  // namespace zyl
