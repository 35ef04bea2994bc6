/*
 * Registers nine checker tool classes under fixed numeric ids in two groups, then reports whether
 * the class list can find each of them by name. A namespace-scope constant calls RegisterBlobTools
 * as its initialiser, so loading the library is enough to register the tools. A later explicit
 * call repeats only the name check.
 */
#include "tools/blob/BlobToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/blob/Blob1.h"
#include "tools/blob/Blob2.h"
#include "tools/blob/Blob3.h"
#include "tools/blob/Blob4.h"
#include "tools/blob/BlobTool.h"
#include "tools/blob/Intensity.h"
#include "tools/blob/IntensityTool.h"
#include "tools/blob/MultiBlob.h"
#include "tools/blob/MultiIntensity.h"

namespace zyl {

namespace {

constexpr TToolGroup kBasic = 0;
constexpr TToolGroup kAdvanced = 5;

void RegisterOnce() {
  RegisterCheckerTool(6, ToolClassOf<TBlobTool>(), kBasic);
  RegisterCheckerTool(61, ToolClassOf<TBlob1>(), kBasic);
  RegisterCheckerTool(46, ToolClassOf<TBlob2>(), kBasic);
  RegisterCheckerTool(60, ToolClassOf<TBlob3>(), kBasic);
  RegisterCheckerTool(5, ToolClassOf<TIntensityTool>(), kBasic);
  RegisterCheckerTool(75, ToolClassOf<TIntensity>(), kBasic);
  RegisterCheckerTool(52, ToolClassOf<TMultiIntensity>(), kAdvanced);
  RegisterCheckerTool(47, ToolClassOf<TMultiBlob>(), kAdvanced);
  RegisterCheckerTool(87, ToolClassOf<TBlob4>(), kAdvanced);
}

// Runs when the library is loaded.
const bool registered = RegisterBlobTools();

}  // namespace

bool RegisterBlobTools() {
  // A function-local static is initialised once, even with several threads calling, so repeated
  // calls do not register twice. The comma expression gives the void call a value to initialise
  // with.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const char* name : {TBlobTool::ToolClassName, TBlob1::ToolClassName, TBlob2::ToolClassName,
                           TIntensityTool::ToolClassName, TIntensity::ToolClassName, TBlob3::ToolClassName,
                           TMultiIntensity::ToolClassName, TMultiBlob::ToolClassName, TBlob4::ToolClassName})
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
