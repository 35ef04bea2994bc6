// A tool list of data tools with local templates in a temporary folder, their frames
// registered, and a scripted prompt.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QTemporaryDir>

#include <string>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolTemplates.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/ui/DataToolFrames.h"

namespace zyl::uitest {

class ToolUiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterDataTools());
    ASSERT_TRUE(RegisterDataToolFrames());
    ASSERT_TRUE(dir.isValid());
    list.BasePath = dir.path().toStdString();
    templates.SetFolder(list.TemplateFolder());
    SetToolTemplateFolder(dir.filePath("shared").toStdString());
  }
  void TearDown() override { SetToolTemplateFolder(""); }

  TCustomCheckerTool* Add(const char* cls, const std::string& name) {
    TCustomCheckerTool* t = list.AddTool(list.Count(), cls, name);
    EXPECT_NE(t, nullptr);
    return t;
  }

  QTemporaryDir dir;
  TToolTemplateList templates;
  TChecker list{nullptr, &templates};
  TScopedPrompt prompt;
};

}  // namespace zyl::uitest
