#include "foundation/BitmapList.h"

#include <cstdio>
#include <filesystem>
#include <thread>

namespace zyl {

TBitmapList::TBitmapList() : TBitmapList(true) {}

TBitmapList::TBitmapList(bool ownsObjects) : Created(std::chrono::system_clock::now()), owns_(ownsObjects) {}

TBitmapList::~TBitmapList() { Clear(); }

int TBitmapList::Add(TBitmap* bitmap) {
  items_.push_back(bitmap);
  return static_cast<int>(items_.size()) - 1;
}

TBitmap* TBitmapList::GetBitmap(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)];
}

void TBitmapList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  TBitmap* b = items_[static_cast<size_t>(index)];
  items_.erase(items_.begin() + index);
  if (owns_) delete b;
}

bool TBitmapList::Insert(int index, TBitmap* bitmap) {
  if (index < 0 || index > Count()) return false;
  items_.insert(items_.begin() + index, bitmap);
  return true;
}

bool TBitmapList::Replace(int index, TBitmap* bitmap) {
  if (index < 0 || index >= Count()) return false;
  TBitmap*& slot = items_[static_cast<size_t>(index)];
  TBitmap* old = slot;
  slot = bitmap;
  if (owns_ && old != bitmap) delete old;
  return true;
}

void TBitmapList::Clear() {
  std::vector<TBitmap*> items;
  items.swap(items_);
  if (owns_)
    for (TBitmap* b : items) delete b;
}

bool TBitmapList::SaveBitmapsToFiles(const std::string& folder, const std::string& name, int index) const {
  try {
    namespace fs = std::filesystem;
    std::string dir = fs::absolute(fs::path(folder)).string();
    if (dir.empty() || dir.back() != '/') dir += '/';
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
      const TBitmap* b = items_[static_cast<size_t>(i)];
      if (!b) continue;
      std::string path = index < 0 ? dir + base + "_" + std::to_string(i) + ext : dir + base + ext;
      std::this_thread::yield();
      if (SaveJpeg) {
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
