// Bitmaps whose content is a library array (point clouds and other arrays), stored in
// ".arr" files, and the picture-format registry that knows ".arr" beside BMP and JPEG.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/XBitmap.h"

namespace zyl {

// A bitmap whose content is its array, owned: SetArr frees the previous array and detaches
// the new one from every scope of the global state.
class TArrBitmap : public TXBitmap {
 public:
  explicit TArrBitmap(const std::string& name = std::string());
  ~TArrBitmap() override;

  uint32_t Color = 0xFFFF00;

  void SetArr(void* array) override;
  std::unique_ptr<TXBitmap> Create(const std::string& name) const override;
  // True when there is no array.
  bool GetEmpty() const { return arr_ == nullptr; }

  // Copies name, compression, colour and a copy of the source's array with its own tag.
  void Assign(const TBitmap& source) override;
  void AssignTo(TBitmap& dest) const override;
  // ".bmp", ".jpg" and ".jpeg" names become ".arr" names; ".txt" names load and save
  // nothing.  When the name as given does not exist, its lower-cased file name is tried; a
  // missing file leaves the bitmap empty, an unreadable one too, reported as EBitmapError.
  void LoadFromFile(const std::string& file) override;
  void SaveToFile(const std::string& file) const override;
};

// Classes that say what the array holds.
class TXYZfVecBitmap : public TArrBitmap {
 public:
  using TArrBitmap::TArrBitmap;
  std::unique_ptr<TXBitmap> Create(const std::string& name) const override;
};
class TXYZfMatrBitmap : public TArrBitmap {
 public:
  using TArrBitmap::TArrBitmap;
  std::unique_ptr<TXBitmap> Create(const std::string& name) const override;
};
class TXYZWVfVecBitmap : public TArrBitmap {
 public:
  using TArrBitmap::TArrBitmap;
  std::unique_ptr<TXBitmap> Create(const std::string& name) const override;
};
class TXYZWVfMatrBitmap : public TArrBitmap {
 public:
  using TArrBitmap::TArrBitmap;
  std::unique_ptr<TXBitmap> Create(const std::string& name) const override;
};

// The bitmap class for the array (by element type and shape), named and holding it;
// null (array untouched) for a pointer that is not an array.
std::unique_ptr<TArrBitmap> CreateArrBitmap(const std::string& name, void* array);

// A new vector of the element type, n elements longer, the old elements at its start;
// a new vector of length n when `vector` is not one.
void* GrowXYZfVec(ArrState state, void* vector, int n);
void* GrowXYZWVfVec(ArrState state, void* vector, int n);
// Appends the points to the bitmap's vector (through the global state); false for an
// empty list or a failed allocation.
bool AppendXYZfPoints(TArrBitmap& bitmap, const XYZfArr& points);
bool AppendXYZWVfPoints(TArrBitmap& bitmap, const XYZWVfArr& points);

// Picture formats known to file dialogs and generic loading.
struct TPictureFormat {
  std::string extension;    // with the leading "."
  std::string description;
};
const std::vector<TPictureFormat>& PictureFormats();
// A new bitmap of the class registered for the file's extension (TArrBitmap for ".arr",
// else TXBitmap), loaded from the file; errors of the BMP reader pass to the caller.
std::unique_ptr<TXBitmap> LoadPicture(const std::string& file);

}  // namespace zyl
