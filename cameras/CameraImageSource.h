// The image source of the image cache over the camera image list: how many images an
// inspection has and what each is called.
#pragma once

#include <string>

#include "cameras/CustomImageSource.h"

namespace zyl {

class TCameraImageList;

class TCameraImageSource : public TCustomImageSource {
 public:
  // The list is not owned.
  explicit TCameraImageSource(const TCameraImageList* images) : images_(images) {}
  int GetCount() override;
  // The index is taken as valid.
  std::string GetName(int index) override;

 private:
  const TCameraImageList* images_;
};

}  // namespace zyl
