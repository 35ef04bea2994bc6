/*
 * Enters ten tool classes in the tool registry, each with a number and a group, and checks that
 * the class list can find them by name. The entries are made once, by whichever comes first: the
 * constant initialised at library load or a call of RegisterDataTools. Later calls only repeat the
 * check.
 */
#include "tools/data/DataToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/data/DummyTool.h"
#include "tools/data/ExternalLogic.h"
#include "tools/data/ExternalScalar.h"
#include "tools/data/ExternalText.h"
#include "tools/data/Goto.h"
#include "tools/data/LinearScaleTool.h"
#include "tools/data/LogicPackTool.h"
#include "tools/data/LogicTool.h"
#include "tools/data/Separator.h"
#include "tools/data/SimpleMathTool.h"

namespace zyl {

namespace {

constexpr TToolGroup kBasic = 0;
constexpr TToolGroup kData = 1;

// Must name the same classes as RegisterOnce; one left out here would not be checked. It stands
// above `registered`, whose initialiser reads it during loading.
const char* const kClassNames[] = {
    TLogicTool::ToolClassName,      TLogicPackTool::ToolClassName, TGoto::ToolClassName,
    TSeparator::ToolClassName,      TDummyTool::ToolClassName,     TExternalScalar::ToolClassName,
    TExternalLogic::ToolClassName,  TExternalText::ToolClassName,  TSimpleMathTool::ToolClassName,
    TLinearScaleTool::ToolClassName};

void RegisterOnce() {
  RegisterCheckerTool(1, ToolClassOf<TLogicTool>(), kBasic);
  RegisterCheckerTool(18, ToolClassOf<TLogicPackTool>(), kData);
  RegisterCheckerTool(59, ToolClassOf<TGoto>(), kBasic);
  RegisterCheckerTool(102, ToolClassOf<TSeparator>(), kBasic);
  RegisterCheckerTool(20, ToolClassOf<TDummyTool>(), kBasic);
  RegisterCheckerTool(2, ToolClassOf<TExternalScalar>(), kData);
  RegisterCheckerTool(14, ToolClassOf<TExternalLogic>(), kData);
  RegisterCheckerTool(40, ToolClassOf<TExternalText>(), kData);
  RegisterCheckerTool(21, ToolClassOf<TSimpleMathTool>(), kBasic);
  RegisterCheckerTool(4, ToolClassOf<TLinearScaleTool>(), kData);
}

// Runs when the library is loaded.
const bool registered = RegisterDataTools();

}  // namespace

bool RegisterDataTools() {
  // A local static is initialised once, even when several threads make the first call together.
  // The comma expression supplies the value, as RegisterOnce returns nothing.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  // The first name not found ends the check with false.
  for (const char* name : kClassNames)
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

std::string DataToolConfigFrameClass(std::string_view className) {
  return CheckerClassList().ConfigFrameClassOf(className);
}

}  // namespace zyl
