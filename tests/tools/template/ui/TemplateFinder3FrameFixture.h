// A list with one TemplateFinder3: the test gives it its templates, then opens its frame.
#pragma once

#include <gtest/gtest.h>

#include <QSize>

#include "checker/Checker.h"
#include "tests/support/FrameTester.h"
#include "tools/template/TemplateFinder3.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tools/template/ui/TemplateFinder3Config.h"

namespace zyl::test {

class TemplateFinder3FrameFixture : public ::testing::Test, public TFrameTester<TTemplateFinder3Config> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterTemplateTools());
    ASSERT_TRUE(RegisterTemplateFinder3Frame());
    tool = dynamic_cast<TTemplateFinder3*>(list.AddTool(0, "TTemplateFinder3", "TF3"));
    ASSERT_TRUE(tool);
  }
  void TearDown() override { frame.reset(); }
  // Stores the templates the test gave the tool and reads them back, as a saved tool loads.
  void StoreTemplates() {
    tool->WriteTemplates();
    tool->ReadTemplates(false);
  }
  void Open(QSize size = QSize()) { OpenFrame(*tool, TTemplateFinder3::ConfigFrameClass, size); }

  TChecker list;
  TTemplateFinder3* tool = nullptr;
};

}  // namespace zyl::test
