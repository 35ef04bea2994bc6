// Remembered window rectangles, one per screen resolution, stored in a configuration section
// as child sections named by the resolution ("1920x1080") with the keys L, T and, when a size
// is kept, W and H.  Placing windows is the UI's part (foundation/ui/FormUtils.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zyl {

class IXInifile;

struct TDataItem {
  std::string Key;  // resolution key, compared exactly
  int32_t Left = 0, Top = 0;
  int32_t Width = 0, Height = 0;  // both 0 when only the position is kept
};

// "%dx%d" of the screen's width and height.
std::string ScreenResolutionKey(int width, int height);

class TPositionManager {
 public:
  explicit TPositionManager(const void* owner = nullptr) : owner_(owner) {}
  TPositionManager(const TPositionManager&) = delete;
  TPositionManager& operator=(const TPositionManager&) = delete;

  const void* Owner() const { return owner_; }

  void LoadFromConfig(IXInifile& ini, std::string_view section);
  // Child sections of `section` that are not in the list are left as they are.
  void SaveToConfig(IXInifile& ini, std::string_view section) const;

  int Count() const { return static_cast<int>(items_.size()); }
  const TDataItem& Item(int i) const { return *items_.at(i); }
  void Clear() { items_.clear(); }

  // The item of `key`, or null.
  const TDataItem* Find(std::string_view key) const;
  // Finds or appends the item of `key` and records the rectangle.
  TDataItem& Store(std::string_view key, int32_t left, int32_t top, int32_t width,
                   int32_t height);

 private:
  const void* owner_;
  std::vector<std::unique_ptr<TDataItem>> items_;
};

}  // namespace zyl
