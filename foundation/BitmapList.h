// Lists of bitmaps by index: an owning list (saved as numbered files) and a view onto
// bitmaps that others own.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XBitmap.h"

namespace zyl {

// Bitmaps by index as their users (the image cache) see them, whoever owns them.
class TCustomBitmapList {
 public:
  TCustomBitmapList();
  virtual ~TCustomBitmapList() = default;
  TCustomBitmapList(const TCustomBitmapList&) = delete;
  TCustomBitmapList& operator=(const TCustomBitmapList&) = delete;

  // Local date and time at construction.
  const std::chrono::system_clock::time_point Created;

  virtual int Count() const = 0;
  // Null for an index out of range.
  virtual TBitmap* GetBitmap(int index) const = 0;
  // Hands the bitmap over in place of the item at `index`; the old item is let go as the
  // list's kind says.  False for an index outside 0 … Count − 1 or a refused bitmap, which
  // is then freed.
  virtual bool Replace(int index, std::unique_ptr<TBitmap> bitmap) = 0;
};

// Owns its bitmaps.
class TBitmapList : public TCustomBitmapList {
 public:
  TBitmapList() = default;

  // When set, SaveBitmapsToFiles writes JPEG with quality 100 − JpegCompression.
  bool SaveJpeg = false;
  int32_t JpegCompression = 0;

  int Count() const override { return static_cast<int>(items_.size()); }
  TBitmap* GetBitmap(int index) const override;
  // Appends (null allowed); answers the index.
  int Add(std::unique_ptr<TBitmap> bitmap);
  // Removes and frees the item.
  void Delete(int index);
  // Removes the item and hands it back (null for an index outside).
  std::unique_ptr<TBitmap> Extract(int index);
  // Puts the bitmap before the item at `index` (0 … Count; Count appends); false, and the
  // bitmap freed, for an index outside.
  bool Insert(int index, std::unique_ptr<TBitmap> bitmap);
  // Frees the old item.
  bool Replace(int index, std::unique_ptr<TBitmap> bitmap) override;
  void Clear();

  // Writes every non-null bitmap (index < 0) as "<folder>/<base>_<i><ext>", or only the one
  // at `index` as "<folder>/<base><ext>"; the extension is the name's own, else ".jpg" or
  // ".bmp" by SaveJpeg.  The folder is created.  False on any failure.
  bool SaveBitmapsToFiles(const std::string& folder, const std::string& name, int index) const;

 private:
  std::vector<std::unique_ptr<TBitmap>> items_;
};

// Views bitmaps that others own; frees nothing.  A bitmap handed over by Replace goes to
// OnReplace, which keeps it by moving it out and answering true; anything else refuses it
// (and it is freed), as does a list without OnReplace.
class TBitmapViewList : public TCustomBitmapList {
 public:
  using TReplaceEvent = std::function<bool(int index, std::unique_ptr<TBitmap>& bitmap)>;

  int Count() const override { return static_cast<int>(items_.size()); }
  TBitmap* GetBitmap(int index) const override;
  int Add(TBitmap* bitmap);
  // The item at the index views the bitmap from now on (the owner has taken it).
  bool Set(int index, TBitmap* bitmap);
  // Offers the bitmap to OnReplace; when kept, the item views it.
  bool Replace(int index, std::unique_ptr<TBitmap> bitmap) override;
  void Clear() { items_.clear(); }

  TReplaceEvent OnReplace;

 private:
  std::vector<TBitmap*> items_;
};

}  // namespace zyl
