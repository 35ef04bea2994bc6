#include "tools/data/DataToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "foundation/AsciiCase.h"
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

struct TDataToolEntry {
  const char* ClassName;
  const char* ConfigFrame;
};

const TDataToolEntry kFrames[] = {
    {"TLogicTool", TLogicTool::ConfigFrameClass},
    {"TLogicPackTool", TLogicPackTool::ConfigFrameClass},
    {"TGoto", TGoto::ConfigFrameClass},
    {"TSeparator", TSeparator::ConfigFrameClass},
    {"TDummyTool", TDummyTool::ConfigFrameClass},
    {"TExternalScalar", TExternalScalar::ConfigFrameClass},
    {"TExternalLogic", TExternalLogic::ConfigFrameClass},
    {"TExternalText", TExternalText::ConfigFrameClass},
    {"TSimpleMathTool", TSimpleMathTool::ConfigFrameClass},
    {"TLinearScaleTool", TLinearScaleTool::ConfigFrameClass},
};

void RegisterOnce() {
  RegisterCheckerTool(1, ToolClassOf<TLogicTool>("TLogicTool"), kBasic);
  RegisterCheckerTool(18, ToolClassOf<TLogicPackTool>("TLogicPackTool"), kData);
  RegisterCheckerTool(59, ToolClassOf<TGoto>("TGoto"), kBasic);
  RegisterCheckerTool(102, ToolClassOf<TSeparator>("TSeparator"), kBasic);
  RegisterCheckerTool(20, ToolClassOf<TDummyTool>("TDummyTool"), kBasic);
  RegisterCheckerTool(2, ToolClassOf<TExternalScalar>("TExternalScalar"), kData);
  RegisterCheckerTool(14, ToolClassOf<TExternalLogic>("TExternalLogic"), kData);
  RegisterCheckerTool(40, ToolClassOf<TExternalText>("TExternalText"), kData);
  RegisterCheckerTool(21, ToolClassOf<TSimpleMathTool>("TSimpleMathTool"), kBasic);
  RegisterCheckerTool(4, ToolClassOf<TLinearScaleTool>("TLinearScaleTool"), kData);
}

// Runs when the library is loaded.
const bool registered = RegisterDataTools();

}  // namespace

bool RegisterDataTools() {
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const TDataToolEntry& e : kFrames)
    if (!CheckerClassList().FindClass(e.ClassName)) return false;
  return true;
}

std::string DataToolConfigFrameClass(std::string_view className) {
  for (const TDataToolEntry& e : kFrames)
    if (SameText(className, e.ClassName)) return e.ConfigFrame;
  return {};
}

}  // namespace zyl
