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

namespace {
template <class F>
void Enter(const char* frameClass) {
  CheckerClassList().RegisterConfigFrame(
      frameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* { return new F(parent); });
}
}  // namespace

bool RegisterToolboxToolFrames() {
  Enter<TPythonScriptConfig>(TPythonScript::ConfigFrameClass);
  Enter<TToolImportConfig>(TToolImport::ConfigFrameClass);
  Enter<TDataImportConfig>(TDataImport::ConfigFrameClass);
  Enter<TToolBoxConfig>(TToolBox::ConfigFrameClass);
  return true;
}

namespace {
const bool registered = RegisterToolboxToolFrames();
}

}  // namespace zyl
