#include "tools/data/ui/DataToolFrames.h"

#include "checker/CheckerClassList.h"
#include "tools/data/DummyTool.h"
#include "tools/data/ExternalScalar.h"
#include "tools/data/ExternalText.h"
#include "tools/data/Goto.h"
#include "tools/data/LinearScaleTool.h"
#include "tools/data/LogicPackTool.h"
#include "tools/data/LogicTool.h"
#include "tools/data/Separator.h"
#include "tools/data/SimpleMathTool.h"
#include "tools/data/ui/DummyToolConfig.h"
#include "tools/data/ui/ExternalScalarConfig.h"
#include "tools/data/ui/ExternalTextConfig.h"
#include "tools/data/ui/GotoConfig.h"
#include "tools/data/ui/LinearScaleToolConfig.h"
#include "tools/data/ui/LogicPackToolConfig.h"
#include "tools/data/ui/LogicToolConfig.h"
#include "tools/data/ui/SeparatorConfig.h"
#include "tools/data/ui/SimpleMathToolConfig.h"

namespace zyl {

namespace {
template <class F>
void Enter(const char* frameClass) {
  CheckerClassList().RegisterConfigFrame(
      frameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* { return new F(parent); });
}
}  // namespace

bool RegisterDataToolFrames() {
  Enter<TLogicToolConfig>(TLogicTool::ConfigFrameClass);
  Enter<TLogicPackToolConfig>(TLogicPackTool::ConfigFrameClass);
  Enter<TGotoConfig>(TGoto::ConfigFrameClass);
  Enter<TSeparatorConfig>(TSeparator::ConfigFrameClass);
  Enter<TDummyToolConfig>(TDummyTool::ConfigFrameClass);
  Enter<TExternalScalarConfig>(TExternalScalar::ConfigFrameClass);
  Enter<TExternalTextConfig>(TExternalText::ConfigFrameClass);
  Enter<TSimpleMathToolConfig>(TSimpleMathTool::ConfigFrameClass);
  Enter<TLinearScaleToolConfig>(TLinearScaleTool::ConfigFrameClass);
  return true;
}

namespace {
const bool registered = RegisterDataToolFrames();
}

}  // namespace zyl
