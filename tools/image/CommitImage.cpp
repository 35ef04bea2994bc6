/*
 * Converts the received array to a bitmap and hands it to the checker under the name the image
 * source gives for the tool's image index. A missing source, a bad index or a failed conversion
 * sets a status text and answers false before anything is stored.
 */
#include "tools/image/CommitImage.h"

#include <memory>

#include "cameras/CustomImageSource.h"
#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "foundation/XBitmap.h"
#include "tools/image/ImageToolFrame.h"

namespace zyl {

void TCommitImage::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds = {};  // no reference system for later tools
}

bool TCommitImage::Execute(void* image) {
  return RunImageToolFramed(*this, image, [this](void* img) {
    TImageCache* cache = Checker().ImageCache;
    TCustomImageSource* source = cache ? cache->ImageSource : nullptr;
    const int index = GetImageIndex();
    // Without a cache source is null as well, so this one test guards GetName below.
    if (!source || index < 0 || index >= source->GetCount()) {
      SetStatusText("No image to commit to");
      return false;
    }
    const std::string name = source->GetName(index);
    std::unique_ptr<TBitmap> bitmap = ArrayToBitmap(img);
    if (!bitmap) {
      // the stored image stays: nothing could be committed
      SetStatusText("Invalid image format");
      return false;
    }
    return Checker().SetImage(name, std::move(bitmap));
  }, true);
}

}  // namespace zyl
