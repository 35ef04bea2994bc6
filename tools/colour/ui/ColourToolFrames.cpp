/*
 * Connects each colour tool's frame class name with a factory that creates the matching
 * configuration frame. The namespace-scope constant at the end runs the registration during static
 * initialisation, so no explicit call is needed once this object file is linked in.
 */
#include "checker/CheckerClassList.h"
#include "tools/colour/Classifier.h"
#include "tools/colour/ColorAnalyzer.h"
#include "tools/colour/ColorMatcher.h"
#include "tools/colour/ColorSegmentor.h"
#include "tools/colour/SurfaceAnalyzer.h"
#include "tools/colour/TextureMatcher.h"
#include "tools/colour/ui/ClassifierConfig.h"
#include "tools/colour/ui/ColorAnalyzerConfig.h"
#include "tools/colour/ui/ColorMatcherConfig.h"
#include "tools/colour/ui/ColorSegmentorConfig.h"
#include "tools/colour/ui/SurfaceAnalyzerConfig.h"
#include "tools/colour/ui/TextureMatcherConfig.h"

namespace zyl {

// The factories ignore the tool argument and pass only the parent: a new frame holds no tool
// values until it is loaded. With a parent, Qt deletes the frame along with it; without one, the
// caller has to.
bool RegisterColourToolFrames() {
  CheckerClassList().RegisterConfigFrame(TClassifier::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TClassifierConfig(parent);
  });
  CheckerClassList().RegisterConfigFrame(TColorSegmentor::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TColorSegmentorConfig(parent);
  });
  CheckerClassList().RegisterConfigFrame(TColorAnalyzer::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TColorAnalyzerConfig(parent);
  });
  CheckerClassList().RegisterConfigFrame(TColorMatcher::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TColorMatcherConfig(parent);
  });
  CheckerClassList().RegisterConfigFrame(TTextureMatcher::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TTextureMatcherConfig(parent);
  });
  CheckerClassList().RegisterConfigFrame(TSurfaceAnalyzer::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TSurfaceAnalyzerConfig(parent);
  });
  // The result is constant and exists so that the call can initialise a variable.
  return true;
}

namespace {
// Linked from a static library, this initialiser runs only if something else pulls the object file
// in.
const bool registered = RegisterColourToolFrames();
}

}  // namespace zyl
