// A tool list with a few tools and a base configuration frame, for the frame's widget tests.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>

#include <memory>

#include "checker/Checker.h"
#include "checker/TestTools.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ui/ScriptedPrompt.h"

namespace zyl::uitest {

using namespace zyl::testtools;

template <class T>
T* AddTool(TChecker& list, const std::string& name) {
  // Inserting at Count() appends, so tools stand in the order of the calls; the picker tests need
  // this, as they expect earlier tools on offer. The cast is unchecked and relies on InsertTool
  // returning the tool just created.
  auto* t = static_cast<T*>(list.InsertTool(list.Count(), CreateCheckerTool<T>(list, name)));
  return t;
}

class FrameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    a = AddTool<TValueTool>(list, "A");
    shape = AddTool<TShapeTool>(list, "Shape");
    dyn = AddTool<TDynTool>(list, "Dyn");
    frame = std::make_unique<TCustomCheckerToolConfig>();
  }
  // TearDown runs before the destructors, so the frame goes while the list and a derived fixture's
  // own edits still exist.
  void TearDown() override { frame.reset(); }

  TChecker list;
  TValueTool* a = nullptr;
  TShapeTool* shape = nullptr;
  TDynTool* dyn = nullptr;
  std::unique_ptr<TCustomCheckerToolConfig> frame;
};

}  // namespace zyl::uitest
