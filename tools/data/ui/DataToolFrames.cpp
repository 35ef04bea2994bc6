/*
 * Pairs configuration frame types with the frame name strings that the tool classes publish as
 * ConfigFrameClass. RegisterConfigFrameOf receives the frame type as a template argument and the
 * name as the key, so a tool class needs no widget header to name its frame. The table is filled
 * during static initialisation and can also be filled by a direct call.
 */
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

// The constant result lets a namespace-scope variable be initialised with the call.
bool RegisterDataToolFrames() {
  RegisterConfigFrameOf<TLogicToolConfig>(TLogicTool::ConfigFrameClass);
  RegisterConfigFrameOf<TLogicPackToolConfig>(TLogicPackTool::ConfigFrameClass);
  RegisterConfigFrameOf<TGotoConfig>(TGoto::ConfigFrameClass);
  RegisterConfigFrameOf<TSeparatorConfig>(TSeparator::ConfigFrameClass);
  RegisterConfigFrameOf<TDummyToolConfig>(TDummyTool::ConfigFrameClass);
  RegisterConfigFrameOf<TExternalScalarConfig>(TExternalScalar::ConfigFrameClass);
  RegisterConfigFrameOf<TExternalTextConfig>(TExternalText::ConfigFrameClass);
  RegisterConfigFrameOf<TSimpleMathToolConfig>(TSimpleMathTool::ConfigFrameClass);
  RegisterConfigFrameOf<TLinearScaleToolConfig>(TLinearScaleTool::ConfigFrameClass);
  return true;
}

namespace {
// Initialising this constant runs the registration before main or while a shared library loads.
const bool registered = RegisterDataToolFrames();
}

}  // namespace zyl
