/*
 * Enters six tool classes into the checker's registry under fixed numbers and then looks each one
 * up by name. A constant at namespace scope makes the first call during static initialisation;
 * later calls repeat just the lookup.
 */
#include "tools/external/ExternalToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/external/ExternalData.h"
#include "tools/external/ExternalDictionary.h"
#include "tools/external/ExternalLine.h"
#include "tools/external/ExternalPoint.h"
#include "tools/external/ExternalPolygon.h"

namespace zyl {

namespace {

constexpr TToolGroup kData = 1;

// Has to name the same classes as RegisterOnce: a class registered there but left out here would
// escape the check.
const char* const kClassNames[] = {TExternalPoint::ToolClassName,      TExternalLine::ToolClassName,
                                   TExternalData::ToolClassName,       TExternalDictionary::ToolClassName,
                                   TExternalPolygon::ToolClassName,    TExternalPolygon2::ToolClassName};

void RegisterOnce() {
  RegisterCheckerTool(39, ToolClassOf<TExternalPoint>(), kData);
  RegisterCheckerTool(38, ToolClassOf<TExternalLine>(), kData);
  RegisterCheckerTool(66, ToolClassOf<TExternalData>(), kData);
  RegisterCheckerTool(71, ToolClassOf<TExternalDictionary>(), kData);
  RegisterCheckerTool(76, ToolClassOf<TExternalPolygon>(), kData);
  RegisterCheckerTool(156, ToolClassOf<TExternalPolygon2>(), kData);
}

// Runs when the library is loaded.
const bool registered = RegisterExternalTools();

}  // namespace

bool RegisterExternalTools() {
  // The initialiser of a local static runs a single time, so repeated calls cannot register a
  // number twice. The comma operator supplies the value, since RegisterOnce returns nothing.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const char* name : kClassNames)
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
