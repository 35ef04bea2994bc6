#include "cameras/CameraImageSource.h"

#include "cameras/CameraImage.h"

namespace zyl {

int TCameraImageSource::GetCount() { return images_ ? images_->Count() : 0; }

std::string TCameraImageSource::GetName(int index) { return images_->GetImage(index)->Name; }

}  // namespace zyl
