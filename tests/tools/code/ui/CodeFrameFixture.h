// A list for the code readers, their frames registered; the test adds a tool and opens its frame.
#pragma once

#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tools/code/CodeToolsRegistration.h"
#include "tools/code/ui/CodeToolFrames.h"

namespace zyl::test {

class CodeFrameFixture : public ::testing::Test, public TFrameTester<TCustomCheckerToolConfig> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterCodeTools());
    ASSERT_TRUE(RegisterCodeToolFrames());
  }
  void TearDown() override { frame.reset(); }
  TChecker list;
  TScopedPrompt prompt;
};

}  // namespace zyl::test
