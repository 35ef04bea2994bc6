/*
 * Enters six tools in the checker's registry under fixed numbers and groups, then looks each one
 * up by class name to confirm it. A namespace-scope constant triggers this at load time, and later
 * explicit calls only repeat the lookup.
 */
#include "tools/colour/ColourToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/colour/Classifier.h"
#include "tools/colour/ColorAnalyzer.h"
#include "tools/colour/ColorMatcher.h"
#include "tools/colour/ColorSegmentor.h"
#include "tools/colour/SurfaceAnalyzer.h"
#include "tools/colour/TextureMatcher.h"

namespace zyl {

namespace {

constexpr TToolGroup kBasic = 0;
constexpr TToolGroup kData = 1;
constexpr TToolGroup kAdvanced = 5;

void RegisterOnce() {
  RegisterCheckerTool(86, ToolClassOf<TClassifier>(), kData);
  RegisterCheckerTool(57, ToolClassOf<TColorSegmentor>(), kAdvanced);
  RegisterCheckerTool(80, ToolClassOf<TColorAnalyzer>(), kAdvanced);
  RegisterCheckerTool(54, ToolClassOf<TColorMatcher>(), kBasic);
  RegisterCheckerTool(53, ToolClassOf<TTextureMatcher>(), kAdvanced);
  RegisterCheckerTool(91, ToolClassOf<TSurfaceAnalyzer>(), kAdvanced);
}

// Runs when the library is loaded.
const bool registered = RegisterColourTools();

}  // namespace

bool RegisterColourTools() {
  // The initialiser of a local static runs once, even with concurrent callers, so repeated calls
  // cannot register a tool twice.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  // Checked on every call, so the answer reflects the registry as it is now.
  for (const char* name : {TClassifier::ToolClassName, TColorSegmentor::ToolClassName, TColorAnalyzer::ToolClassName,
                           TColorMatcher::ToolClassName, TTextureMatcher::ToolClassName, TSurfaceAnalyzer::ToolClassName})
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
