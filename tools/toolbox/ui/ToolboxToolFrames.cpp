/*
 * Ties four toolbox tools to their configuration frames by frame class name. The registration runs
 * during static initialisation, through the constant below.
 */
#include "tools/toolbox/ui/ToolboxToolFrames.h"

#include "checker/CheckerClassList.h"
#include "tools/toolbox/DataImport.h"
#include "tools/toolbox/PythonScript.h"
#include "tools/toolbox/ToolBox.h"
#include "tools/toolbox/ToolImport.h"
#include "tools/toolbox/ui/DataImportConfig.h"
#include "tools/toolbox/ui/PythonScriptConfig.h"
#include "tools/toolbox/ui/ToolBoxConfig.h"
#include "tools/toolbox/ui/ToolImportConfig.h"

namespace zyl {

bool RegisterToolboxToolFrames() {
  RegisterConfigFrameOf<TPythonScriptConfig>(TPythonScript::ConfigFrameClass);
  RegisterConfigFrameOf<TToolImportConfig>(TToolImport::ConfigFrameClass);
  RegisterConfigFrameOf<TDataImportConfig>(TDataImport::ConfigFrameClass);
  RegisterConfigFrameOf<TToolBoxConfig>(TToolBox::ConfigFrameClass);
  return true;
}

namespace {
// The bool result is what lets a namespace-scope constant run the registration at load time.
const bool registered = RegisterToolboxToolFrames();
}

}  // namespace zyl
