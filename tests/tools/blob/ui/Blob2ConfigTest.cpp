/*
 * Tests the TBlob2 configuration frame with two TBlob2 tools in one list: the second is
 * configured, the first supplies a result to link a threshold to. Most values are set directly on
 * the controls, taken to the tool with ControlsToTool and compared there, then shown again in a
 * second frame. The polygon buttons behave differently: a click on load acts on the tool's polygon
 * list at once, with no ControlsToTool, and failures arrive as messages in the scripted prompt.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tools/blob/Blob2.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/ui/Blob1Config.h"
#include "tools/blob/ui/Blob2Config.h"

namespace zyl {
namespace {

class Blob2ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    ASSERT_TRUE(RegisterBlobToolFrames());
    src = dynamic_cast<TBlob2*>(list.AddTool(0, "TBlob2", "Src"));
    tool = dynamic_cast<TBlob2*>(list.AddTool(1, "TBlob2", "B2"));
    ASSERT_TRUE(src && tool);
    auto factory = CheckerClassList().FindConfigFrame(TBlob2::ConfigFrameClass);
    ASSERT_TRUE(factory);
    frame.reset(qobject_cast<TBlob2Config*>(factory(*tool, nullptr)));
    ASSERT_TRUE(frame);
    // The frame is filled but not shown, so tests here can check values and texts but not
    // visibility.
    frame->ToolToControls(*tool);
  }
  TChecker list;
  TBlob2* src = nullptr;
  TBlob2* tool = nullptr;
  std::unique_ptr<TBlob2Config> frame;
};

TEST_F(Blob2ConfigTest, EveryLimitGroupRoundTrips) {
  using G = TPolygonBlobTool;
  // One limit group: its index in Limits, the ending its five control names share, the texts
  // entered and the numbers expected from them.
  struct TCase {
    int group;
    const char* suffix;
    const char* min;
    const char* max;
    double minValue, maxValue;
  };
  // No two groups have the same maximum, so a control wired to the wrong group shows up as a wrong
  // value.
  const TCase cases[] = {
      {G::lgContourArea, "ContourArea", "10.5", "900", 10.5, 900}, {G::lgBlobArea, "BlobArea", "2", "3.25", 2, 3.25},
      {G::lgHoleCount, "HoleCount", "2", "7", 2, 7},              {G::lgHoleArea, "HoleArea", "1", "50", 1, 50},
      {G::lgIntensity, "Intensity", "40", "210", 40, 210},       {G::lgAngle, "Angle", "-45", "45", -45, 45},
      {G::lgCircularity, "Circularity", "0.5", "0.95", 0.5, 0.95}, {G::lgBoxWidth, "BoxWidth", "3", "30", 3, 30},
      {G::lgBoxLength, "BoxLength", "4", "40", 4, 40},           {G::lgAxisRatio, "AxisRatio", "1.5", "3", 1.5, 3},
  };
  // All groups are filled before the single apply, so a group that overwrites another one's limits
  // is caught in the second loop.
  for (const TCase& c : cases) {
    const QString s = c.suffix;
    auto* amin = frame->findChild<QCheckBox*>("cbActiveMin" + s);
    auto* amax = frame->findChild<QCheckBox*>("cbActiveMax" + s);
    auto* emin = frame->findChild<QLineEdit*>("eMin" + s);
    auto* emax = frame->findChild<QLineEdit*>("eMax" + s);
    auto* inv = frame->findChild<QCheckBox*>("cbInvert" + s);
    ASSERT_TRUE(amin && amax && emin && emax && inv) << c.suffix;
    EXPECT_EQ(inv->text(), "Invert result");
    amin->setChecked(true);
    // The remainders give the groups different flag patterns: index 2 would get an active maximum
    // without inversion, index 3 the reverse, and a multiple of 6 both. Swapped flags therefore
    // cannot go unnoticed.
    amax->setChecked(c.group % 2 == 0);
    inv->setChecked(c.group % 3 == 0);
    emin->setText(c.min);
    emax->setText(c.max);
  }
  frame->ValidateControls();
  frame->ControlsToTool();
  TBlob2Config again;
  again.ToolToControls(*tool);
  for (const TCase& c : cases) {
    const TPolygonBlobTool::TLimit& l = tool->Limits[c.group];
    EXPECT_TRUE(l.ActiveMin) << c.suffix;
    EXPECT_EQ(l.ActiveMax, c.group % 2 == 0) << c.suffix;
    EXPECT_EQ(l.Invert, c.group % 3 == 0) << c.suffix;
    // A tolerance is needed because values such as 0.95 have no exact binary form.
    EXPECT_NEAR(l.Min, c.minValue, 1e-6) << c.suffix;
    EXPECT_NEAR(l.Max, c.maxValue, 1e-6) << c.suffix;
    // Exact on purpose: the text must read back as the very double of the literal, so 0.95 may not
    // be shown as 0.949999988.
    EXPECT_EQ(again.findChild<QLineEdit*>(QString("eMax") + c.suffix)->text().toDouble(), c.maxValue) << c.suffix;
  }
  // hole counts are whole numbers
  frame->findChild<QLineEdit*>("eMinHoleCount")->setText("1.5");
  EXPECT_ANY_THROW(frame->ValidateControls());
}

TEST_F(Blob2ConfigTest, ThresholdsSearchOptionsAndALink) {
  const std::string caption = src->Results().FindItem("Intensity")->GetFullCaption();
  frame->eMinThreshold->setText(QString::fromStdString(caption));
  // A comma is accepted as the decimal separator, giving 200.5.
  frame->eMaxThreshold->setText("200,5");
  frame->eSmoothFactor->setText("3");
  frame->eMorph->setText("e2d2");
  frame->cbInvertThreshold->setChecked(true);
  frame->cbMaxInclusive->setChecked(false);
  frame->cbSobel->setChecked(true);
  frame->cbRotateChildRef->setChecked(true);
  frame->eFilename->setText("/tmp/none.txt");
  frame->cbReadFileAtStartup->setChecked(true);
  frame->ValidateControls();
  frame->ControlsToTool();
  EXPECT_EQ(tool->MinLink, src->Results().FindItem("Intensity"));
  // The maximum was entered as a number, so only the minimum is linked.
  EXPECT_EQ(tool->MaxLink, nullptr);
  EXPECT_FLOAT_EQ(tool->ThresholdMax, 200.5f);
  EXPECT_EQ(tool->SmoothFactor, 3);
  EXPECT_EQ(tool->Morph, "e2d2");
  EXPECT_TRUE(tool->InvertThreshold);
  EXPECT_FALSE(tool->MaxInclusive);
  EXPECT_TRUE(tool->ActiveSobel);
  EXPECT_TRUE(tool->RotateChildRef);
  EXPECT_EQ(tool->PathFile, "/tmp/none.txt");
  EXPECT_TRUE(tool->ReadFileAtStartup);
  TBlob2Config again;
  again.ToolToControls(*tool);
  // A linked threshold is shown by its caption, the same text that created the link, so applying
  // it again would keep the link.
  EXPECT_EQ(again.eMinThreshold->text().toStdString(), caption);
  EXPECT_TRUE(again.cbRotateChildRef->isChecked());
  // a number unlinks
  frame->eMinThreshold->setText("90");
  frame->ControlsToTool();
  // Both halves matter: the link has to go and the number has to be stored in its place.
  EXPECT_EQ(tool->MinLink, nullptr);
  EXPECT_FLOAT_EQ(tool->ThresholdMin, 90);
}

TEST_F(Blob2ConfigTest, PolygonFileButtons) {
  TScopedPrompt prompt;
  tool->Polygons.SetPolygonsText("[(1;1)(1;9)(9;9)(9;1)]");
  ASSERT_EQ(tool->Polygons.Count(), 1);
  frame->ToolToControls(*tool);  // "Save" writes the list the editor shows
  frame->eFilename->setText("");
  QTest::mouseClick(frame->bLoad, Qt::LeftButton);
  QTest::mouseClick(frame->bSave, Qt::LeftButton);
  // Messages add up over the whole test and keep their order: load first, then save. Later checks
  // count on from these 2 to 3 and then 5.
  ASSERT_EQ(prompt->Messages().size(), 2);
  EXPECT_TRUE(prompt->Messages()[0].contains("Error reading file: ")) << prompt->Messages()[0].toStdString();
  EXPECT_TRUE(prompt->Messages()[1].contains("Error writing file: "));
  EXPECT_EQ(tool->Polygons.Count(), 1);  // the list stays

  QTemporaryDir dir;
  list.BasePath = dir.path().toStdString();  // names are taken inside the configuration's folder
  const QString name = "polygons.txt";
  frame->eFilename->setText(name);
  QTest::mouseClick(frame->bSave, Qt::LeftButton);
  // Taken from the tool and not from the literal above, so the comparison does not depend on how
  // the list formats its text.
  const std::string saved = tool->Polygons.GetPolygonsText();
  // Emptied so that the polygon found after loading must have come from the file.
  tool->Polygons.SetPolygonsText("");
  ASSERT_EQ(tool->Polygons.Count(), 0);
  QTest::mouseClick(frame->bLoad, Qt::LeftButton);
  EXPECT_EQ(tool->Polygons.Count(), 1);
  EXPECT_EQ(tool->Polygons.GetPolygonsText(), saved);
  // Still 2, as a successful save and load report nothing.
  EXPECT_EQ(prompt->Messages().size(), 2);

  // a file that cannot be opened is reported, not thrown out of the click
  frame->eFilename->setText("missing/none.txt");
  // The subfolder does not exist. Qt does not support exceptions passing through its event
  // handling, hence a message.
  QTest::mouseClick(frame->bLoad, Qt::LeftButton);
  EXPECT_EQ(prompt->Messages().size(), 3);
  // a name outside the folder is refused for both
  frame->eFilename->setText(dir.filePath(name));
  // The full path of the file saved above, which exists, so this refusal is not a failure to open
  // it.
  QTest::mouseClick(frame->bLoad, Qt::LeftButton);
  QTest::mouseClick(frame->bSave, Qt::LeftButton);
  ASSERT_EQ(prompt->Messages().size(), 5);
  EXPECT_TRUE(prompt->Messages()[3].startsWith("Polygon file \"" + dir.filePath(name) + "\" refused: "))
      << prompt->Messages()[3].toStdString();
  EXPECT_TRUE(prompt->Messages()[4].startsWith("Polygon file \"" + dir.filePath(name) + "\" refused: "));
  EXPECT_EQ(tool->Polygons.GetPolygonsText(), saved);
  // browsing names a file inside the folder relative to it, any other as it is
  prompt->FileNames = {dir.filePath(name), "/elsewhere/p.txt"};
  QTest::mouseClick(frame->bBrowse, Qt::LeftButton);
  EXPECT_EQ(frame->eFilename->text(), name);
  QTest::mouseClick(frame->bBrowse, Qt::LeftButton);
  EXPECT_EQ(frame->eFilename->text(), "/elsewhere/p.txt");
}

}  // namespace
}  // namespace zyl
