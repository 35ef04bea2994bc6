#include "tools/code/ui/CodeToolFrames.h"

#include "checker/CheckerClassList.h"
#include "tools/code/BarCodeReader.h"
#include "tools/code/EasyBarCode.h"
#include "tools/code/EasyMatrixCode.h"
#include "tools/code/ui/BarCodeReaderConfig.h"
#include "tools/code/ui/EasyBarCodeConfig.h"
#include "tools/code/ui/EasyMatrixCodeConfig.h"

namespace zyl {

namespace {

template <class F>
void Enter(const char* frameClass) {
  CheckerClassList().RegisterConfigFrame(
      frameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* { return new F(parent); });
}

const bool registered = RegisterCodeToolFrames();

}  // namespace

bool RegisterCodeToolFrames() {
  static const bool once = [] {
    Enter<TBarCodeReaderConfig>(TBarCodeReader::ConfigFrameClass);
    Enter<TEasyBarCodeConfig>(TEasyBarCode::ConfigFrameClass);
    Enter<TEasyMatrixCodeConfig>(TEasyMatrixCode::ConfigFrameClass);
    return true;
  }();
  return once;
}

}  // namespace zyl
