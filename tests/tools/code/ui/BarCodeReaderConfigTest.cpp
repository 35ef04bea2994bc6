// The BarCodeReader's frame, the result-reference group of the code readers' frames and their
// ROI copy and paste through the clipboard.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ZylCmd.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/tools/code/ui/CodeFrameFixture.h"
#include "tools/code/BarCodeReader.h"
#include "tools/code/CodeToolsRegistration.h"
#include "tools/code/EasyBarCode.h"
#include "tools/code/EasyMatrixCode.h"
#include "tools/code/ui/CodeToolFrames.h"

namespace zyl {
namespace {

class CodeFrameExtrasTest : public test::CodeFrameFixture {};

// The tool gets its values first, the frame loads them into its controls, and the tool is then
// reset behind the open frame. From there only the controls hold the old values, so the checks
// after Apply cover both directions of the transfer.
TEST_F(CodeFrameExtrasTest, BarCodeReaderFrameRoundTripsEverySetting) {
  auto* t = dynamic_cast<TBarCodeReader*>(list.AddTool(0, "TBarCodeReader", "R"));
  ASSERT_NE(t, nullptr);
  // A reference into the tool: writes to s change the tool, and the checks after Apply read what
  // the frame wrote.
  barcode::TBarCodeSettings& s = t->Settings;
  s.Step = 1.5f, s.TraceWidth = 3, s.TraceLineCount = 7, s.Threshold = 22.5f, s.Mode = 1, s.AutoThreshold = true;
  s.CenterX = 120.25f, s.CenterY = 80, s.Width = 44, s.Length = 210, s.Angle = -12.5f, s.AutoAngle = false;
  s.ActivityThreshold = 9, s.SmoothBase = 4, s.SmoothCount = 2, s.Differentiation = 3;
  s.Progress = true, s.Statistics = true, s.Collapse = false, s.Single = false, s.LineMiddle = false, s.MaxTries = 99;
  s.EAN13 = false, s.UPCA = true, s.EAN8 = true, s.Code39 = true, s.Code128 = true;
  t->Separation = 4.5f;
  t->LogResult = false;
  OpenFrame(*t);
  EXPECT_EQ(Find<QLineEdit>("eX")->text(), "120.25");
  EXPECT_EQ(Find<QComboBox>("cbMode")->currentText(), "Threshold");
  EXPECT_EQ(Find<QLineEdit>("eThreshold")->toolTip(), "terskel for deteksjon av kant");
  // Has to be a copy, since the next statement resets the settings that s refers to.
  const barcode::TBarCodeSettings want = s;
  // With the defaults in place, a setting the frame fails to write back shows up wherever its
  // default differs from the value above.
  s = barcode::TBarCodeSettings();
  t->Separation = 0;
  t->LogResult = true;
  Apply();
  EXPECT_FLOAT_EQ(s.Step, want.Step);
  EXPECT_EQ(std::tie(s.TraceWidth, s.TraceLineCount, s.Mode, s.AutoThreshold),
            std::tie(want.TraceWidth, want.TraceLineCount, want.Mode, want.AutoThreshold));
  EXPECT_FLOAT_EQ(s.Threshold, 22.5f);
  EXPECT_FLOAT_EQ(s.CenterX, 120.25f);
  EXPECT_FLOAT_EQ(s.CenterY, 80);
  EXPECT_FLOAT_EQ(s.Width, 44);
  EXPECT_FLOAT_EQ(s.Length, 210);
  EXPECT_FLOAT_EQ(s.Angle, -12.5f);
  EXPECT_FALSE(s.AutoAngle);
  EXPECT_FLOAT_EQ(s.ActivityThreshold, 9);
  EXPECT_EQ(std::tie(s.SmoothBase, s.SmoothCount, s.Differentiation, s.MaxTries), std::make_tuple(4, 2, 3, 99));
  EXPECT_EQ(std::tie(s.Progress, s.Statistics, s.Collapse, s.Single, s.LineMiddle),
            std::make_tuple(true, true, false, false, false));
  EXPECT_EQ(std::tie(s.EAN13, s.UPCA, s.EAN8, s.Code39, s.Code128), std::make_tuple(false, true, true, true, true));
  EXPECT_FLOAT_EQ(t->Separation, 4.5f);
  EXPECT_FALSE(t->LogResult);
  // unsigned settings take a negative text as 0
  Find<QLineEdit>("eTraceWidth")->setText("-4");
  // Called directly, so the conversion itself is checked: "-4" becomes 0 instead of wrapping round
  // to a huge unsigned number.
  frame->ControlsToTool();
  EXPECT_EQ(s.TraceWidth, 0);
  Find<QLineEdit>("eLength")->setText("long");
  EXPECT_ANY_THROW(frame->ValidateControls());
}

// The combo box offers tools by name while the reference is a pointer, so the test picks the text
// "First" and compares addresses after applying.
TEST_F(CodeFrameExtrasTest, CodeFramesShowAndApplyTheResultReference) {
  auto* first = dynamic_cast<TEasyMatrixCode*>(list.AddTool(0, "TEasyMatrixCode", "First"));
  auto* t = dynamic_cast<TEasyBarCode*>(list.AddTool(1, "TEasyBarCode", "B"));
  ASSERT_TRUE(first && t);
  OpenFrame(*t);
  auto* group = Find<QGroupBox>("gbResultReference");
  auto* combo = Find<QComboBox>("cbResultReference");
  EXPECT_FALSE(group->isHidden());
  // findText gives -1 for a missing entry; stopping here keeps that index from being selected
  // below.
  ASSERT_GE(combo->findText("First"), 0);
  combo->setCurrentIndex(combo->findText("First"));
  Apply();
  EXPECT_EQ(t->ResultReference(), first);
  // shown again selected
  OpenFrame(*t);
  // Looked up again, since combo was found before the frame was opened a second time.
  EXPECT_EQ(Find<QComboBox>("cbResultReference")->currentText(), "First");
}

TEST_F(CodeFrameExtrasTest, CodeFramesCopyAndPasteTheRoiThroughTheClipboard) {
  auto* t = dynamic_cast<TEasyBarCode*>(list.AddTool(0, "TEasyBarCode", "B"));
  ASSERT_NE(t, nullptr);
  t->WholePicture = false;
  // Four different numbers, so mixed-up fields would show: eX displays the centre's 40 and edY the
  // size's 30.
  t->Center = {40, 60};
  t->Size = {20, 30};
  OpenFrame(*t);
  auto* eX = Find<QLineEdit>("eX");
  auto* edY = Find<QLineEdit>("edY");
  QTest::mouseClick(Find<QToolButton>("bCopyROI"), Qt::LeftButton);
  // Kept because the same text goes back on the clipboard for the command below.
  const QString copied = QApplication::clipboard()->text();
  EXPECT_FALSE(copied.isEmpty());
  // Neither value occurs in the copied box, so only a real paste can bring 40 and 30 back.
  eX->setText("1");
  edY->setText("2");
  QTest::mouseClick(Find<QToolButton>("bPasteROI"), Qt::LeftButton);
  EXPECT_EQ(eX->text(), "40");
  EXPECT_EQ(edY->text(), "30");
  // a box of another tool on the clipboard, pasted by the ROI command while the frame is open
  QApplication::clipboard()->setText(copied);
  eX->setText("5");
  // With this flag set, the ROI command takes the clipboard's box into the open frame. The command
  // carries 1,2,3,4 and the box has its centre at 40,60, so eX tells which of the two was used.
  t->ConfigFrameOpen = true;
  TZylCmd cmd("SET;OBJECT=ROI;VALUE=1,2,3,4");
  std::string answer;
  EXPECT_TRUE(t->ExecuteCmd(cmd, answer));
  EXPECT_EQ(eX->text(), "40");  // the clipboard's box, not the command's
  t->ConfigFrameOpen = false;
}

}  // namespace
}  // namespace zyl
