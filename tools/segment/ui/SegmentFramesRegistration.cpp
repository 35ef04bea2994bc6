/*
 * Ties each segment tool's configuration frame class to the frame name the tool itself declares,
 * during initialisation of the program's static objects.
 */
#include "checker/CheckerClassList.h"
#include "tools/segment/CircleSegmentor.h"
#include "tools/segment/PolyLineGapFinder.h"
#include "tools/segment/RectangleSegmentor.h"
#include "tools/segment/ui/CircleSegmentorConfig.h"
#include "tools/segment/ui/PolyLineGapFinderConfig.h"
#include "tools/segment/ui/RectangleSegmentorConfig.h"

namespace zyl {

bool RegisterSegmentToolFrames() {
  RegisterConfigFrameOf<TCircleSegmentorConfig>(TCircleSegmentor::ConfigFrameClass);
  RegisterConfigFrameOf<TRectangleSegmentorConfig>(TRectangleSegmentor::ConfigFrameClass);
  RegisterConfigFrameOf<TPolyLineGapFinderConfig>(TPolyLineGapFinder::ConfigFrameClass);
  return true;
}

namespace {
// Exists for its initialiser: the registrations run as a side effect of setting this constant.
const bool registered = RegisterSegmentToolFrames();
}

}  // namespace zyl
