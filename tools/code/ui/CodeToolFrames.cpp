/*
 * Registers each code tool's configuration frame under the class name that tool declares, during
 * static initialization or on an earlier explicit call.
 */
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

const bool registered = RegisterCodeToolFrames();

}  // namespace

bool RegisterCodeToolFrames() {
  // The static local runs the registrations on the first call only; later calls just return true.
  static const bool once = [] {
    RegisterConfigFrameOf<TBarCodeReaderConfig>(TBarCodeReader::ConfigFrameClass);
    RegisterConfigFrameOf<TEasyBarCodeConfig>(TEasyBarCode::ConfigFrameClass);
    RegisterConfigFrameOf<TEasyMatrixCodeConfig>(TEasyMatrixCode::ConfigFrameClass);
    return true;
  }();
  return once;
}

}  // namespace zyl
