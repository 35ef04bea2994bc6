/*
 * Links each image tool's frame class name to a factory that creates the matching configuration
 * widget, once per program run and normally during static initialisation.
 */
#include "tools/image/ui/ImageToolFrames.h"

#include "checker/CheckerClassList.h"
#include "tools/image/AreaFilter.h"
#include "tools/image/CommitImage.h"
#include "tools/image/ImageCombiner.h"
#include "tools/image/ImageConverter.h"
#include "tools/image/ImageExtrema.h"
#include "tools/image/ImageFilter.h"
#include "tools/image/ImageMerger.h"
#include "tools/image/ImageMixer.h"
#include "tools/image/PolarUnwrap.h"
#include "tools/image/ui/AreaFilterConfig.h"
#include "tools/image/ui/CommitImageConfig.h"
#include "tools/image/ui/ImageCombinerConfig.h"
#include "tools/image/ui/ImageConverterConfig.h"
#include "tools/image/ui/ImageExtremaConfig.h"
#include "tools/image/ui/ImageFilterConfig.h"
#include "tools/image/ui/ImageMergerConfig.h"
#include "tools/image/ui/ImageMixerConfig.h"
#include "tools/image/ui/PolarUnwrapConfig.h"

namespace zyl {

namespace {

// Each F gives its own captureless factory. The tool argument goes unused: the frame is built from
// its parent alone.
template <class F>
void Enter(const char* frameClass) {
  CheckerClassList().RegisterConfigFrame(
      frameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* { return new F(parent); });
}

// The initialiser runs the registration as a side effect; the value itself is not read.
const bool registered = RegisterImageToolFrames();

}  // namespace

bool RegisterImageToolFrames() {
  // A function-local static is initialised once, so the call above and later explicit calls
  // register the frames a single time and just return true afterwards. A new tool frame needs its
  // own Enter line here.
  static const bool once = [] {
    Enter<TImageFilterConfig>(TImageFilter::ConfigFrameClass);
    Enter<TCommitImageConfig>(TCommitImage::ConfigFrameClass);
    Enter<TPolarUnwrapConfig>(TPolarUnwrap::ConfigFrameClass);
    Enter<TImageConverterConfig>(TImageConverter::ConfigFrameClass);
    Enter<TImageMixerConfig>(TImageMixer::ConfigFrameClass);
    Enter<TImageCombinerConfig>(TImageCombiner::ConfigFrameClass);
    Enter<TImageMergerConfig>(TImageMerger::ConfigFrameClass);
    Enter<TImageExtremaConfig>(TImageExtrema::ConfigFrameClass);
    Enter<TAreaFilterConfig>(TAreaFilter::ConfigFrameClass);
    return true;
  }();
  return once;
}

}  // namespace zyl
