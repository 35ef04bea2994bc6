// The frames' Copy ROI buttons with an edit that holds no number: the conversion error is
// shown, the clipboard keeps its text and the frame goes on working.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "checker/Checker.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tools/edge/EdgeToolsRegistration.h"

namespace zyl {
namespace {

class CopyRoiErrorTest : public ::testing::Test, public test::TFrameTester<TCustomCheckerToolConfig> {
 protected:
  void SetUp() override { ASSERT_TRUE(RegisterEdgeTools()); }
  TChecker list;
};

TEST_F(CopyRoiErrorTest, AnEditWithoutANumberShowsTheConversionErrorAndCopiesNothing) {
  struct {
    const char* toolClass;
    const char* mode;  // a radio button clicked first, or none
    const char* edit;
    const char* number;
  } cases[] = {
      {"TRadialArcFinder", nullptr, "eInnerRange", "20"},  // the ring's middle radius
      {"TRadialArcFinder", nullptr, "eSectorA", "30"},
      {"TWidthGauger", "rbDefined", "eBaseAngle", "0"},    // a line with its angle
      {"TCircleGauger", nullptr, "eRadius", "25"},         // a circle as centre and radius
      {"TLineFinder", "rbRectangular", "eWidth", "40"},    // a rotated box
      {"TLineFinder", "rbCircular", "eRadius", "40"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toolClass + std::string(" ") + c.edit);
    TCustomCheckerTool* tool = list.AddTool(list.Count(), c.toolClass, "Tool" + std::to_string(++n));
    ASSERT_TRUE(tool);
    OpenFrame(*tool);
    TScopedPrompt prompt;
    QGuiApplication::clipboard()->setText("kept");
    if (c.mode) Click<QRadioButton>(c.mode);
    ShowPage(c.edit);
    Type(c.edit, "abc");
    Click<QPushButton>("bCopyROI");
    ASSERT_EQ(prompt->Messages().size(), 1);
    EXPECT_TRUE(prompt->LastMessage().contains("'abc'")) << prompt->LastMessage().toStdString();
    EXPECT_EQ(prompt->Records.back().Type, TMsgDlgType::mtError);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    // the frame goes on: with a number the same button copies
    Type(c.edit, c.number);
    Click<QPushButton>("bCopyROI");
    EXPECT_EQ(prompt->Messages().size(), 1);
    EXPECT_NE(QGuiApplication::clipboard()->text(), "kept");
  }
}

}  // namespace
}  // namespace zyl
