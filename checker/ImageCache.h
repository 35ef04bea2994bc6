// The tool list's view of the images of the current inspection: per image index the array
// forms that tools work on (the image matrix and, for colour images, its hue, saturation and
// intensity planes, made together), each built on first request and kept until the
// bitmap at that index changes.  The cache has its own array state.
//
// Every operation takes the cache's lock, its own for its whole life.  A reader on another
// thread holds Lock() for as long as it uses a matrix, so an image replaced meanwhile cannot
// free the matrix under it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "checker/CheckerClassList.h"
#include "foundation/ArrBinding.h"
#include "foundation/BitmapList.h"

namespace zyl {

class TCustomImageSource;

class TImageCache {
 public:
  using TChangeEvent = std::function<void(TImageCache& sender, int index)>;

  explicit TImageCache(TCustomBitmapList* images);
  ~TImageCache();
  TImageCache(const TImageCache&) = delete;
  TImageCache& operator=(const TImageCache&) = delete;

  ArrState GetArrState() const { return state_; }

  std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(lock_); }

  int Count() const;
  // Frees every cached array and resizes the entries (n <= 0 empties them).
  void SetCount(int n);
  // Frees the entry's arrays and forgets its bitmap.
  void ClearEntry(int index);
  void ClearAll();
  // The image list's bitmap at the index (null without list or out of range).
  TBitmap* GetImage(int index) const;
  void SetEntry(int index, TBitmap* bitmap);
  // The list's bitmap at the index is not the one the entry was built from.
  bool IsStale(int index) const;
  // The array a tool works on: the image matrix for plane 0, grey images and unknown
  // planes; the hue, saturation or intensity plane for planes 1, 2, 3 of a colour image;
  // the bitmap's own array for an array bitmap.  Null without list or bitmap.  The image
  // matrix lies over the bitmap's own pixels where their rows are laid out as a matrix's
  // (8-bit with a width that is a multiple of 4, 32-bit), so tools read the image in place.
  void* GetMatrix(int index, TColorPlane plane);
  // GetMatrix for a tool that writes into the array in place: an image matrix over the
  // bitmap's own rows, or an array bitmap's own array, is first replaced in the entry by a
  // private copy (copy on write), so the change stays in the cache (later GetMatrix calls
  // answer it) while the bitmap keeps the grabbed pixels until a replacement puts it in.
  void* GetWritableMatrix(int index, TColorPlane plane);
  // Frees the entry's arrays when a writer had them (GetWritableMatrix), so the next request
  // builds them from the bitmap again.
  void DropWritten(int index);
  // The image source's index of the name (case-sensitive), -1 without source or when absent.
  int IndexOfName(const std::string& name) const;

  TCustomBitmapList* Images() const { return images_; }
  void SetImages(TCustomBitmapList* images);
  // Hands `bitmap` to the image list at the index (see TCustomBitmapList::Replace), resets
  // the entry and fires OnChange.  False, nothing changed and the bitmap freed, for an index
  // outside 0 … Count − 1, without a list, or when the list refuses it.
  bool ReplaceImage(int index, std::unique_ptr<TBitmap> bitmap);
  // ReplaceImage at the source's index of the name (index 0 without a source); false when
  // the name is not found.
  bool ReplaceImageByName(const std::string& name, std::unique_ptr<TBitmap> bitmap);
  // The bitmap at the index changed in place: resets the entry and fires OnChange.
  bool RefreshImage(int index);

  TCustomImageSource* ImageSource = nullptr;
  TChangeEvent OnChange;

 private:
  struct Entry {
    TBitmap* source = nullptr;
    void* image = nullptr;
    void* planes[3] = {nullptr, nullptr, nullptr};
    // The pixels `image` lies over when it is a matrix over the bitmap's own rows (no copy).
    const uint8_t* rows = nullptr;
    // A copied image matrix of the entry's previous bitmap, filled again for the next one of
    // the same size and type rather than made anew.
    void* spare = nullptr;
    // The matrix over the bitmap's rows that a private copy replaced, freed with the copy (a
    // reader may still hold it).
    void* view = nullptr;
    // A writer was handed one of the arrays.
    bool written = false;
  };
  void FreeEntry(Entry& e);
  // Frees the arrays made of the entry's bitmap; a copied image is kept as the spare.
  void ReleaseArrays(Entry& e);
  void* MakeImage(Entry& e, TBitmap& bitmap);
  void* Keep(void* a);
  TCustomBitmapList* images_ = nullptr;
  ArrState state_ = nullptr;
  std::vector<Entry> entries_;
  mutable std::recursive_mutex lock_;
};

}  // namespace zyl
