// The ImageMerger's frame: a calibration image's Set button with a position that is no number.
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tools/image/ImageMerger.h"
#include "tools/image/ImageToolsRegistration.h"
#include "tools/image/ui/ImageToolFrames.h"

namespace zyl {
namespace {

// Opens the settings frame of a fresh image merger for each test and drives it through its
// controls, with a scripted prompt collecting the messages it shows. SetUp registers the tools and
// their frames before it adds the tool and opens its frame.
class ImageMergerConfigTest : public ::testing::Test, public test::TFrameTester<TCustomCheckerToolConfig> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterImageTools());
    ASSERT_TRUE(RegisterImageToolFrames());
    tool = dynamic_cast<TImageMerger*>(list.AddTool(0, "TImageMerger", "M"));
    ASSERT_NE(tool, nullptr);
    OpenFrame(*tool);
  }
  // The list is destroyed before the base class that holds the frame, so the frame must go first.
  void TearDown() override { frame.reset(); }
  TChecker list;
  TImageMerger* tool = nullptr;
  TScopedPrompt prompt;
};

TEST_F(ImageMergerConfigTest, SetCalibImageWithAPositionWithoutANumberShowsTheConversionError) {
  ShowPage("bSetCalibImage2");
  for (const char* e : {"eRobot2X", "eRobot2Y", "ePos2X", "ePos2Y"}) Type(e, "1");
  // Only this field is broken, so the message can come from no other.
  Type("ePos2Y", "abc");
  Click<QPushButton>("bSetCalibImage2");
  ASSERT_EQ(prompt->Messages().size(), 1);
  EXPECT_TRUE(prompt->LastMessage().contains("'abc'")) << prompt->LastMessage().toStdString();
  EXPECT_EQ(Text("ePos2Y"), "abc");
}

}  // namespace
}  // namespace zyl
