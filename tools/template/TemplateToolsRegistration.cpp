/*
 * Puts four template finder classes into the checker tool registry under the numbers 43, 44, 45
 * and 63, in one shared group, while the library's constants are being initialised; later calls
 * just confirm that the class list still finds the four names.
 */
#include "tools/template/TemplateToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/template/DovrelTemplateFinder.h"
#include "tools/template/TemplateFinder.h"
#include "tools/template/TemplateFinder2.h"
#include "tools/template/TemplateFinder3.h"

namespace zyl {

namespace {

constexpr TToolGroup kAdvanced = 5;

void RegisterOnce() {
  RegisterCheckerTool(43, ToolClassOf<TTemplateFinder>(), kAdvanced);
  RegisterCheckerTool(44, ToolClassOf<TTemplateFinder2>(), kAdvanced);
  RegisterCheckerTool(45, ToolClassOf<TDovrelTemplateFinder>(), kAdvanced);
  RegisterCheckerTool(63, ToolClassOf<TTemplateFinder3>(), kAdvanced);
}

// Runs when the library is loaded.
const bool registered = RegisterTemplateTools();

}  // namespace

bool RegisterTemplateTools() {
  // The function-local static runs the registration on the first call, whoever makes it.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const char* name : {TTemplateFinder::ToolClassName, TDovrelTemplateFinder::ToolClassName,
                           TTemplateFinder2::ToolClassName, TTemplateFinder3::ToolClassName})
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
