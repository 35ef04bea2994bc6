/*
 * Drives the configuration frames of TBlob1 and TBlobTool against tools that live in a real
 * TChecker list. ToolToControls fills the controls, the test edits them, ValidateControls checks
 * the texts and ControlsToTool stores them in the tool. Registration has to come first, because
 * tools and frames are both looked up by class name. The TBlob1 tests share a fixture and work
 * with simulated keys and clicks, while the TBlobTool test builds its own list and frame and sets
 * the texts directly.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tools/blob/Blob1.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/BlobTool.h"
#include "tools/blob/ui/Blob1Config.h"
#include "tools/blob/ui/BlobToolConfig.h"
#include "foundation/NamedValues.h"

namespace zyl {
namespace {

class Blob1ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test in the same process, so registering must also return true when it is
    // repeated. A failed ASSERT here makes gtest skip the test body, which would otherwise use
    // null pointers.
    ASSERT_TRUE(RegisterBlobTools());
    ASSERT_TRUE(RegisterBlobToolFrames());
    tool = dynamic_cast<TBlob1*>(list.AddTool(0, "TBlob1", "B1"));
    ASSERT_TRUE(tool);
    auto factory = CheckerClassList().FindConfigFrame(TBlob1::ConfigFrameClass);
    ASSERT_TRUE(factory);
    // The factory gets no parent, so the unique_ptr alone owns the frame. The cast yields null if
    // the registered class is another one.
    frame.reset(qobject_cast<TBlob1Config*>(factory(*tool, nullptr)));
    ASSERT_TRUE(frame);
    frame->ToolToControls(*tool);
    frame->show();
  }
  template <class W>
  W* Find(const char* name) {
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns one.
    W* w = frame->findChild<W*>(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
  void Type(const char* edit, const QString& text) {
    QLineEdit* e = Find<QLineEdit>(edit);
    // With the old text selected the first key replaces it; otherwise the new characters would be
    // inserted into it.
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  // Members are destroyed in reverse order, so the frame goes before the list its tool was added
  // to.
  TChecker list;
  TBlob1* tool = nullptr;
  std::unique_ptr<TBlob1Config> frame;
};

TEST_F(Blob1ConfigTest, ControlsShowAndWriteEverySetting) {
  EXPECT_DOUBLE_EQ(Find<QLineEdit>("eCX")->text().toDouble(), 100);
  EXPECT_TRUE(Find<QCheckBox>("cbMaxInclusive")->isChecked());
  EXPECT_FALSE(Find<QLineEdit>("eMinRange")->isEnabled());  // follows "Smallest area"
  // This must precede the typing into eMinRange below: a disabled edit ignores key events.
  QTest::mouseClick(Find<QCheckBox>("cbActiveMinRange"), Qt::LeftButton);
  EXPECT_TRUE(Find<QLineEdit>("eMinRange")->isEnabled());
  Type("eCX", "30.5");
  Type("eDY", "12");
  Type("eMinRange", "5");
  Type("eMinThreshold", "90");
  Type("eSmoothFactor", "2");
  Type("eMorph", "e1d1");
  QTest::mouseClick(Find<QCheckBox>("cbSobel"), Qt::LeftButton);
  QTest::mouseClick(Find<QCheckBox>("cbFailIfNone"), Qt::LeftButton);
  frame->ValidateControls();
  frame->ControlsToTool();
  EXPECT_FLOAT_EQ(tool->Center->Value().x, 30.5f);
  EXPECT_FLOAT_EQ(tool->Size->Value().y, 12);
  EXPECT_TRUE(tool->ActiveMin->Value());
  EXPECT_FLOAT_EQ(tool->RangeMin->Value(), 5);
  EXPECT_FLOAT_EQ(tool->ThresholdMin->Value(), 90);
  EXPECT_EQ(tool->SmoothFactor->Value(), 2);
  EXPECT_EQ(tool->Morph->Value(), "e1d1");
  EXPECT_TRUE(tool->ActiveSobel->Value());
  EXPECT_TRUE(tool->FailIfNone->Value());
  // and back: a fresh frame shows what the tool holds
  TBlob1Config again;
  // This frame was never typed into, so what it shows can only come from the tool.
  again.ToolToControls(*tool);
  EXPECT_DOUBLE_EQ(again.eCX->text().toDouble(), 30.5);
  EXPECT_EQ(again.eMorph->text(), "e1d1");
  EXPECT_TRUE(again.cbSobel->isChecked());
}

TEST_F(Blob1ConfigTest, ABadNumberLeavesTheToolUntouched) {
  // A valid change goes along with the bad one: if validation stored values as it went, the centre
  // would read 7 and not 100.
  Type("eCX", "7");
  Type("eMaxThreshold", "lots");
  EXPECT_ANY_THROW(frame->ValidateControls());
  EXPECT_FLOAT_EQ(tool->Center->Value().x, 100);  // nothing was written
}

TEST_F(Blob1ConfigTest, RoiCopiedAndPastedThroughTheClipboard) {
  TScopedPrompt prompt;
  Type("eCX", "40");
  Type("eCY", "60");
  Type("eDX", "20");
  Type("eDY", "10");
  QTest::mouseClick(Find<QPushButton>("bCopyROI"), Qt::LeftButton);
  // Both edits are overwritten first, so the 40 and 20 expected below must come from the paste and
  // not from what was typed.
  Type("eCX", "0");
  Type("eDX", "0");
  QTest::mouseClick(Find<QPushButton>("bPasteROI"), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(Find<QLineEdit>("eCX")->text().toDouble(), 40);
  EXPECT_DOUBLE_EQ(Find<QLineEdit>("eDX")->text().toDouble(), 20);
}

TEST_F(Blob1ConfigTest, RoiCopyOfASizeThatIsNeitherANumberNorAResultShowsTheConversionError) {
  TScopedPrompt prompt;
  // A marker text: if the failing copy still wrote to the clipboard, it would be gone at the end.
  QGuiApplication::clipboard()->setText("kept");
  Type("eCX", "40");
  Type("eDY", "Blob.nothing");
  QTest::mouseClick(Find<QPushButton>("bCopyROI"), Qt::LeftButton);
  ASSERT_EQ(prompt->Messages().size(), 1);
  EXPECT_TRUE(prompt->LastMessage().contains("'Blob.nothing'")) << prompt->LastMessage().toStdString();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

}  // namespace
}  // namespace zyl

namespace zyl {
namespace {

TEST(BlobToolConfigTest, CentreEditsAndALinkedThreshold) {
  ASSERT_TRUE(RegisterBlobTools());
  ASSERT_TRUE(RegisterBlobToolFrames());
  TChecker list;
  auto* src = dynamic_cast<TBlob1*>(list.AddTool(0, "TBlob1", "Src"));
  auto* tool = dynamic_cast<TBlobTool*>(list.AddTool(1, "TBlobTool", "BT"));
  ASSERT_TRUE(src && tool);
  auto factory = CheckerClassList().FindConfigFrame(TBlobTool::ConfigFrameClass);
  ASSERT_TRUE(factory);
  std::unique_ptr<TBlobToolConfig> frame(qobject_cast<TBlobToolConfig*>(factory(*tool, nullptr)));
  ASSERT_TRUE(frame);
  frame->ToolToControls(*tool);
  EXPECT_DOUBLE_EQ(frame->eX->text().toDouble(), 100);  // corner 50 + height 100 / 2
  frame->eX->setText("80");
  frame->eDX->setText("40");
  // A threshold edit takes either a number or the full caption of another tool's result; the
  // caption becomes a link.
  const std::string caption = src->Results().FindItem("Intensity")->GetFullCaption();
  frame->eMinThreshold->setText(QString::fromStdString(caption));
  frame->ValidateControls();
  frame->ControlsToTool();
  // The edit holds the centre and the tool the corner: 80 - 40 / 2 = 60.
  EXPECT_FLOAT_EQ(tool->Corner.x, 60);
  EXPECT_FLOAT_EQ(tool->Height, 40);
  // Compares pointers, so the link must be the source's own result item and not an equal one.
  EXPECT_EQ(tool->MinLink, src->Results().FindItem("Intensity"));
  frame->eMaxThreshold->setText("no number");
  EXPECT_ANY_THROW(frame->ValidateControls());
}

}  // namespace
}  // namespace zyl
