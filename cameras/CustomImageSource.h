// The abstract source of image names that the tool framework's image cache asks.
#pragma once

#include <string>

namespace zyl {

class TCustomImageSource {
 public:
  virtual ~TCustomImageSource() = default;
  virtual int GetCount() = 0;
  virtual std::string GetName(int index) = 0;
  // The first index whose name equals `name` exactly (case-sensitive), -1 when none.
  int IndexOfName(const std::string& name) {
    const int n = GetCount();
    for (int i = 0; i < n; ++i)
      if (GetName(i) == name) return i;
    return -1;
  }
};

}  // namespace zyl
