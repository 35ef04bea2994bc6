/*
 * Keeps bitmaps by index in two kinds of list, one that owns them through unique_ptr and one that
 * holds bare pointers. Changes to the owning list move ownership in or out, and a bitmap refused
 * for its index is freed with the parameter. The view list takes no ownership: its Replace passes
 * the bitmap to OnReplace and keeps only the address.
 */
#include "foundation/BitmapList.h"

#include <cstdio>
#include <filesystem>
#include <thread>
#include <utility>

namespace zyl {

TCustomBitmapList::TCustomBitmapList() : Created(std::chrono::system_clock::now()) {}

// ---- TBitmapList ----

int TBitmapList::Add(std::unique_ptr<TBitmap> bitmap) {
  items_.push_back(std::move(bitmap));
  return static_cast<int>(items_.size()) - 1;
}

TBitmap* TBitmapList::GetBitmap(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

// The item has left the list before it is destroyed, and an index outside gives a null pointer,
// for which reset does nothing.
void TBitmapList::Delete(int index) { Extract(index).reset(); }

std::unique_ptr<TBitmap> TBitmapList::Extract(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  std::unique_ptr<TBitmap> b = std::move(items_[static_cast<size_t>(index)]);
  items_.erase(items_.begin() + index);
  return b;
}

bool TBitmapList::Insert(int index, std::unique_ptr<TBitmap> bitmap) {
  if (index < 0 || index > Count()) return false;
  items_.insert(items_.begin() + index, std::move(bitmap));
  return true;
}

bool TBitmapList::Replace(int index, std::unique_ptr<TBitmap> bitmap) {
  if (index < 0 || index >= Count()) return false;
  // The old bitmap is held until the return, so the new one is already in its place when the old
  // destructor runs.
  std::unique_ptr<TBitmap> old = std::exchange(items_[static_cast<size_t>(index)], std::move(bitmap));
  return true;
}

void TBitmapList::Clear() {
  // Emptied before the bitmaps go, so a bitmap's destructor never sees a half-cleared list.
  std::vector<std::unique_ptr<TBitmap>> items;
  items.swap(items_);
}

// ---- TBitmapViewList ----

TBitmap* TBitmapViewList::GetBitmap(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)];
}

int TBitmapViewList::Add(TBitmap* bitmap) {
  items_.push_back(bitmap);
  return static_cast<int>(items_.size()) - 1;
}

bool TBitmapViewList::Set(int index, TBitmap* bitmap) {
  if (index < 0 || index >= Count()) return false;
  items_[static_cast<size_t>(index)] = bitmap;
  return true;
}

bool TBitmapViewList::Replace(int index, std::unique_ptr<TBitmap> bitmap) {
  if (index < 0 || index >= Count() || !OnReplace) return false;
  // The address is taken before the call because the handler empties the unique_ptr when it keeps
  // the bitmap.
  TBitmap* viewed = bitmap.get();
  // Kept only when the handler said so and moved it out; otherwise it goes here.
  if (!OnReplace(index, bitmap) || (viewed && bitmap)) return false;
  items_[static_cast<size_t>(index)] = viewed;
  return true;
}

bool TBitmapList::SaveBitmapsToFiles(const std::string& folder, const std::string& name, int index) const {
  try {
    namespace fs = std::filesystem;
    std::string dir = fs::absolute(fs::path(folder)).string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    // Folders inside name are dropped, so the files always land in folder.
    fs::path file = fs::path(name).filename();
    std::string base = file.string();
    std::string ext = file.extension().string();
    if (!ext.empty())
      base = file.stem().string();
    else
      ext = SaveJpeg ? ".jpg" : ".bmp";
    fs::create_directories(dir);
    for (int i = 0; i < Count(); ++i) {
      if (index >= 0 && i != index) continue;
      const TBitmap* b = items_[static_cast<size_t>(i)].get();
      if (!b) continue;
      // With the name "scan", SaveJpeg off and index -1, items 0 and 2 become "scan_0.bmp" and
      // "scan_2.bmp"; a null item 1 leaves a gap in the numbers, which stay equal to the list
      // indexes.
      std::string path = index < 0 ? dir + base + "_" + std::to_string(i) + ext : dir + base + ext;
      std::this_thread::yield();
      if (SaveJpeg) {
        // The first failed file ends the run, and those written before it stay on disk.
        if (!SaveBitmapAsJpeg(path, *b, JpegCompression)) return false;
      } else {
        b->SaveToFile(path);
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace zyl
