// A list of bitmaps saved as numbered files.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XBitmap.h"

namespace zyl {

class TBitmapList {
 public:
  // An owning list, or one that owns its bitmaps only when `ownsObjects` is set.
  TBitmapList();
  explicit TBitmapList(bool ownsObjects);
  ~TBitmapList();
  TBitmapList(const TBitmapList&) = delete;
  TBitmapList& operator=(const TBitmapList&) = delete;

  // Local date and time at construction.
  const std::chrono::system_clock::time_point Created;
  // When set, SaveBitmapsToFiles writes JPEG with quality 100 − JpegCompression.
  bool SaveJpeg = false;
  int32_t JpegCompression = 0;

  bool OwnsObjects() const { return owns_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Appends (null allowed); answers the index.  An owning list takes ownership.
  int Add(TBitmap* bitmap);
  // Null for an index out of range.
  TBitmap* GetBitmap(int index) const;
  // Removes and frees (when owning) the item.
  void Delete(int index);
  // Puts the bitmap before the item at `index` (0 … Count; Count appends); false, nothing
  // taken, for an index outside.  An owning list takes ownership.
  bool Insert(int index, TBitmap* bitmap);
  // Puts the bitmap in place of the item at `index`, freeing the old one when owning (not
  // when it is the same bitmap); false, nothing taken, for an index outside 0 … Count − 1.
  bool Replace(int index, TBitmap* bitmap);
  void Clear();

  // Writes every non-null bitmap (index < 0) as "<folder>/<base>_<i><ext>", or only the one
  // at `index` as "<folder>/<base><ext>"; the extension is the name's own, else ".jpg" or
  // ".bmp" by SaveJpeg.  The folder is created.  False on any failure.
  bool SaveBitmapsToFiles(const std::string& folder, const std::string& name, int index) const;

 private:
  bool owns_;
  std::vector<TBitmap*> items_;
};

}  // namespace zyl
