/*
 * Registers three calibration tool classes when the library is loaded, and reports on each call of
 * RegisterCalibTools whether all three can be found.
 */
#include "tools/calib/CalibToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/calib/Calibrator.h"
#include "tools/calib/ExternalReference.h"
#include "tools/calib/ImageResampler.h"

namespace zyl {

namespace {

constexpr TToolGroup kReference = 4;
constexpr TToolGroup kAdvanced = 5;

void RegisterOnce() {
  RegisterCheckerTool(15, ToolClassOf<TCalibrator>(), kReference);
  RegisterCheckerTool(9, ToolClassOf<TExternalReference>(), kReference);
  RegisterCheckerTool(70, ToolClassOf<TImageResampler>(), kAdvanced);
}

// Runs when the library is loaded.
const bool registered = RegisterCalibTools();

}  // namespace

bool RegisterCalibTools() {
  // The local static limits registration to the first call; the comma expression gives the void
  // call a bool value. Later calls only repeat the lookup below.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const char* name : {TCalibrator::ToolClassName, TExternalReference::ToolClassName, TImageResampler::ToolClassName})
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
