#include "checker/CheckerClassList.h"
#include "tools/segment/CircleSegmentor.h"
#include "tools/segment/ui/CircleSegmentorConfig.h"

namespace zyl {

bool RegisterSegmentToolFrames() {
  RegisterConfigFrameOf<TCircleSegmentorConfig>(TCircleSegmentor::ConfigFrameClass);
  return true;
}

namespace {
const bool registered = RegisterSegmentToolFrames();
}

}  // namespace zyl
