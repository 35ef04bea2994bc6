/*
 * Builds Kravik arrays from the image list's bitmaps on demand and hands out raw pointers to them,
 * one entry per image index. GetMatrix fills an entry, GetWritableMatrix swaps a shared image for
 * a private copy, and ReleaseArrays empties the entry when its bitmap is replaced. A non-null rows
 * marks an image lying over the bitmap's pixels; a null one marks a copy the entry owns. The
 * methods call each other with the lock held, so the mutex has to be recursive.
 */
#include "checker/ImageCache.h"

#include <utility>

#include "cameras/CustomImageSource.h"
#include "foundation/ArrBitmap.h"
#include "platform/kravik/KravikHsi.h"

namespace zyl {

namespace {
// The matrix still has the bitmap's size and element type.
bool SameShape(const void* matrix, const TBitmap& bitmap) {
  const TypeDesc type = bitmap.PixelFormat() == pf8bit ? t::uint8 : t::RGB;
  return MatrRows(matrix) == bitmap.Height() && MatrCols(matrix) == bitmap.Width() && ArrElemType(matrix) == type;
}
}  // namespace

TImageCache::TImageCache(TCustomBitmapList* images) {
  state_ = NewThreadArrState();
  if (!state_) throw EArrError("Kravik initialization failed.");
  SetImages(images);
}

TImageCache::~TImageCache() {
  // The arrays are freed through state_, so they must go before the state does.
  SetCount(0);
  delArrState(state_, nullptr);
}

int TImageCache::Count() const {
  std::lock_guard g(lock_);
  return static_cast<int>(entries_.size());
}

// An owned copy moves to spare so its memory can be filled again, whereas an array over bitmap
// rows is deleted because its pixels belong to the bitmap. The caller must hold the lock.
void TImageCache::ReleaseArrays(Entry& e) {
  for (void*& p : e.planes) {
    if (p) _delArr(state_, p);
    p = nullptr;
  }
  if (e.view) _delArr(state_, e.view);
  e.view = nullptr;
  if (e.image && !e.rows) {
    if (e.spare) _delArr(state_, e.spare);
    e.spare = e.image;
  } else if (e.image) {
    _delArr(state_, e.image);
  }
  e.image = nullptr;
  e.rows = nullptr;
  e.written = false;
}

void TImageCache::FreeEntry(Entry& e) {
  ReleaseArrays(e);
  if (e.spare) _delArr(state_, e.spare);
  e.spare = nullptr;
}

void TImageCache::SetCount(int n) {
  std::lock_guard g(lock_);
  for (Entry& e : entries_) FreeEntry(e);
  entries_.assign(n > 0 ? static_cast<size_t>(n) : 0, Entry{});
}

void TImageCache::ClearEntry(int index) {
  std::lock_guard g(lock_);
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  FreeEntry(entries_[index]);
  entries_[index].source = nullptr;
}

void TImageCache::ClearAll() {
  std::lock_guard g(lock_);
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) ClearEntry(i);
}

TBitmap* TImageCache::GetImage(int index) const {
  std::lock_guard g(lock_);
  return images_ ? images_->GetBitmap(index) : nullptr;
}

// Unlike ClearEntry this keeps the spare, so the next bitmap can reuse it.
void TImageCache::SetEntry(int index, TBitmap* bitmap) {
  std::lock_guard g(lock_);
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  ReleaseArrays(entries_[index]);
  entries_[index].source = bitmap;
}

// Compares bitmap pointers only, so pixels changed inside the same bitmap do not make an entry
// stale. An index without an entry counts as stale.
bool TImageCache::IsStale(int index) const {
  std::lock_guard g(lock_);
  if (index < 0 || index >= static_cast<int>(entries_.size())) return true;
  return GetImage(index) != entries_[index].source;
}

// Detaches a new array from the state's temporary ones so that it outlives the ArrScope it was
// made in. Null passes through, which lets callers wrap a call that may fail.
void* TImageCache::Keep(void* a) {
  if (a) {
    _keepArr(state_, a);
    _unchainArr(state_, a);
  }
  return a;
}

void* TImageCache::GetMatrix(int index, TColorPlane plane) {
  std::lock_guard g(lock_);
  TBitmap* bmp = GetImage(index);
  if (!bmp) return nullptr;
  if (auto* ab = dynamic_cast<TArrBitmap*>(bmp)) {
    // the private copy a writer made of the array, while the bitmap is the same
    if (index < static_cast<int>(entries_.size()) && !IsStale(index) && entries_[index].image)
      return entries_[index].image;
    return ab->Arr();
  }
  if (index >= static_cast<int>(entries_.size())) return nullptr;  // list and entries out of step
  // SetEntry releases the arrays of the previous bitmap, so the image and planes below are made
  // from the current one.
  if (IsStale(index)) SetEntry(index, bmp);
  Entry& e = entries_[index];
  // The same bitmap may have taken other pixels since (a new size, a load): made again.
  if (e.rows && (bmp->Bits() != e.rows || !SameShape(e.image, *bmp))) ReleaseArrays(e);
  if (!e.image) e.image = MakeImage(e, *bmp);
  if (!e.image) return nullptr;
  if (ArrElemType(e.image) != t::RGB || plane == 0 || plane > 3) return e.image;
  // The first plane asked for brings all three, in one pass over the image.
  if (!e.planes[plane - 1]) {
    ArrScope scope(state_);
    void* made[3] = {nullptr, nullptr, nullptr};
    if (!_rgb2hsiPlanes(state_, e.image, made[0], made[1], made[2])) return nullptr;
    for (int k = 0; k < 3; ++k) {
      // A plane already present stays, since a caller may hold its pointer, and the new duplicate
      // is deleted. Plane numbers start at 1, so plane 2 is answered from planes[1].
      if (e.planes[k])
        _delArr(state_, made[k]);
      else
        e.planes[k] = Keep(made[k]);
    }
  }
  return e.planes[plane - 1];
}

void* TImageCache::GetWritableMatrix(int index, TColorPlane plane) {
  std::lock_guard g(lock_);
  void* m = GetMatrix(index, plane);
  if (!m || index < 0 || index >= static_cast<int>(entries_.size())) return m;
  TBitmap* bmp = GetImage(index);
  Entry& e = entries_[index];
  e.written = true;
  ArrScope scope(state_);
  void* copy = nullptr;
  if (auto* ab = dynamic_cast<TArrBitmap*>(bmp)) {
    if (m != ab->Arr()) return m;  // already the entry's copy
    // SetEntry resets written through ReleaseArrays, which is why the flag is set a second time
    // below.
    if (IsStale(index)) SetEntry(index, bmp);
    e.written = true;
    copy = _cloneArr(state_, m);
    if (!copy || !_copyArrData(state_, m, copy)) return nullptr;
    copy = Keep(copy);
  } else {
    // a colour plane or a copied image is the cache's own already
    if (m != e.image || !e.rows) return m;
    // The spare is taken out of the entry before it is filled, so a failed fill can delete it
    // without leaving a dangling pointer behind.
    if (void* spare = std::exchange(e.spare, nullptr)) {
      if (BitmapToArray(state_, bmp, spare)) copy = spare;
      else _delArr(state_, spare);
    }
    if (!copy) copy = Keep(BitmapToArray(state_, bmp));
    if (!copy) return nullptr;
    // The array over the bitmap's rows is parked here rather than deleted, and ReleaseArrays frees
    // it later.
    e.view = e.image;
  }
  e.image = copy;
  // Null rows mark the image as the entry's own: GetMatrix then skips its pixel check and keeps
  // answering the copy, and ReleaseArrays turns it into the spare.
  e.rows = nullptr;
  return copy;
}

void TImageCache::DropWritten(int index) {
  std::lock_guard g(lock_);
  if (index < 0 || index >= static_cast<int>(entries_.size()) || !entries_[index].written) return;
  // The source stays set, so the entry is not stale, but with no image left the next GetMatrix
  // builds one from the bitmap.
  ReleaseArrays(entries_[index]);
}

// Tries the cheapest way first: an array over the bitmap's rows, then refilling the spare, then a
// new copy. Only the first sets rows.
void* TImageCache::MakeImage(Entry& e, TBitmap& bitmap) {
  ArrScope scope(state_);
  if (void* over = BitmapRowsArray(state_, &bitmap)) {
    e.rows = bitmap.Bits();
    return Keep(over);
  }
  if (void* spare = std::exchange(e.spare, nullptr)) {
    if (BitmapToArray(state_, &bitmap, spare)) return spare;
    _delArr(state_, spare);
  }
  return Keep(BitmapToArray(state_, &bitmap));
}

int TImageCache::IndexOfName(const std::string& name) const {
  std::lock_guard g(lock_);
  return ImageSource ? ImageSource->IndexOfName(name) : -1;
}

void TImageCache::SetImages(TCustomBitmapList* images) {
  std::lock_guard g(lock_);
  images_ = images;
  if (!images_) {
    SetCount(0);
    return;
  }
  // Entries are rebuilt only when the count differs; otherwise those whose bitmap pointer is
  // unchanged keep their arrays.
  if (images_->Count() != static_cast<int>(entries_.size())) SetCount(images_->Count());
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
    if (IsStale(i)) SetEntry(i, images_->GetBitmap(i));
}

bool TImageCache::ReplaceImage(int index, std::unique_ptr<TBitmap> bitmap) {
  std::lock_guard g(lock_);
  if (index < 0 || index >= static_cast<int>(entries_.size()) || !images_) return false;
  // Taken before the move below empties the unique_ptr, as SetEntry still needs the address.
  TBitmap* b = bitmap.get();
  // The old item goes (freed by an owning list) and the new one takes its index.
  if (!images_->Replace(index, std::move(bitmap))) return false;
  SetEntry(index, b);
  // The handler runs with the lock held. It may call the cache on this thread, but must not wait
  // for another thread that needs the lock.
  if (OnChange) OnChange(*this, index);
  return true;
}

bool TImageCache::RefreshImage(int index) {
  std::lock_guard g(lock_);
  if (index < 0 || index >= static_cast<int>(entries_.size())) return false;
  // Releases the arrays even if the bitmap pointer is the same, which IsStale would not notice.
  SetEntry(index, images_ ? images_->GetBitmap(index) : nullptr);
  if (OnChange) OnChange(*this, index);
  return true;
}

bool TImageCache::ReplaceImageByName(const std::string& name, std::unique_ptr<TBitmap> bitmap) {
  std::lock_guard g(lock_);
  // Without a source the name is ignored and index 0 is used, while IndexOfName answers -1 in that
  // case.
  int index = ImageSource ? ImageSource->IndexOfName(name) : 0;
  if (index < 0) return false;
  return ReplaceImage(index, std::move(bitmap));
}

}  // namespace zyl
