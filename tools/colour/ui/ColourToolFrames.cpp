#include "checker/CheckerClassList.h"
#include "tools/colour/Classifier.h"
#include "tools/colour/ui/ClassifierConfig.h"

namespace zyl {

bool RegisterColourToolFrames() {
  CheckerClassList().RegisterConfigFrame(TClassifier::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TClassifierConfig(parent);
  });
  return true;
}

namespace {
const bool registered = RegisterColourToolFrames();
}

}  // namespace zyl
