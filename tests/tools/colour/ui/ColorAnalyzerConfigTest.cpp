#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "support/ToolChecks.h"
#include "tests/tools/colour/ColourFixture.h"
#include "tests/tools/colour/ui/ColourFrameFixture.h"
#include "tools/colour/ColorAnalyzer.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/colour/ui/ClassifierConfig.h"
#include "tools/colour/ui/ColorAnalyzerConfig.h"
#include "views/Overlay.h"
#include "views/OverlayImage.h"

namespace zyl {
namespace {

using test::ClickRow;
using test::ClickTool;
using test::Column;
using test::Current;

// A red and blue scene in the analyser's image view, colours Red and Blue taught on it.
class ColorAnalyzerConfigTest : public ::testing::Test,
                                protected test::TFrameTester<TColorAnalyzerConfig>,
                                protected test::TColourFixture {
 protected:
  using test::TFrameTester<TColorAnalyzerConfig>::Text;
  void SetUp() override {
    ASSERT_TRUE(RegisterColourTools());
    ASSERT_TRUE(RegisterColourToolFrames());
    QApplication::clipboard()->clear();
    shown.Show(list, Image(test::RedBlueScene(100, 100)));
    ca = dynamic_cast<TColorAnalyzer*>(list.AddTool(0, "TColorAnalyzer", "CA"));
    ca->PasteAngle = false;
    for (const char* v : {"COLOR=Red;VALUE=((20;20),(20;30),(30;30),(30;20))",
                          "COLOR=Blue;VALUE=((20;70),(20;80),(30;80),(30;70))"})
      ASSERT_TRUE(test::RunCmd(*ca, std::string("SET;OBJECT=REFERENCE;") + v));
    OpenFrame(*ca, QSize(900, 600));
    ShowPage("tsSetup");
    colors = Find<QTreeWidget>("lvColors");
    refs = Find<QTreeWidget>("lvReferences");
  }
  void Clip(const char* text) {
    QApplication::clipboard()->setText(text);
    QApplication::processEvents();
    frame->UpdateActions();
  }
  TScopedPrompt p;
  TChecker list;
  test::TShownImage shown;
  TColorAnalyzer* ca = nullptr;
  QTreeWidget *colors = nullptr, *refs = nullptr;
};

TEST_F(ColorAnalyzerConfigTest, ListsAndTheSelectedPatch) {
  EXPECT_EQ(Column(colors), (QStringList{"Blue", "Red"}));
  EXPECT_EQ(Column(refs), QStringList{"000"});
  EXPECT_EQ(Text("HRefBmpLabel"), "10");
  EXPECT_EQ(Text("WRefBmpLabel"), "10");
  ClickRow(colors, 1);
  EXPECT_EQ(Current(colors), "Red");
  EXPECT_EQ(Text("HRefBmpLabel"), "10");
}

TEST_F(ColorAnalyzerConfigTest, PickFromTheClipboardTeachesAndEmptiesTheClipboard) {
  Clip("((40;10),(40;30))");  // a line: no pick
  EXPECT_FALSE(Find<QAction>("aAddRef")->isEnabled());
  EXPECT_FALSE(Find<QLabel>("lPaste")->isVisibleTo(frame.get()));
  Clip("((50;25))");
  EXPECT_TRUE(Find<QAction>("aAddRef")->isEnabled());
  EXPECT_TRUE(Find<QLabel>("lPaste")->isVisibleTo(frame.get()));
  EXPECT_EQ(test::CountOverlayItems(*ca, "PasteROI"), 1);
  ClickRow(colors, 1);  // Red
  Type("eGridSizeX", "6");
  Type("eGridSizeY", "8");
  ClickTool(frame.get(), "tbAddRef");
  EXPECT_EQ(Column(refs), (QStringList{"000", "001"}));
  EXPECT_EQ(Current(refs), "001");
  EXPECT_EQ(Text("HRefBmpLabel"), "6");
  EXPECT_EQ(Text("WRefBmpLabel"), "8");
  EXPECT_EQ(QApplication::clipboard()->text(), "");        // the pick is used up
  EXPECT_EQ(test::CountOverlayItems(*ca, "PickRect"), 1);  // the last pick only
  EXPECT_FALSE(Find<QAction>("aAddRef")->isEnabled());
  const coloranalyzer::TCMColorReference* r = frame->EditedColors().Find("Red")->Find("001");
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->Features.I, 93, 0.5);
  // the frame teaches the tool's colours in place: closing it without Apply keeps the teaching
  EXPECT_EQ(&frame->EditedColors(), &ca->Colors());
  EXPECT_EQ(ca->Colors().Find("Red")->Count(), 2);
  frame.reset();
  EXPECT_EQ(ca->Colors().Find("Red")->Count(), 2);
  OpenFrame(*ca);
  ShowPage("tsSetup");
  ClickRow(Find<QTreeWidget>("lvColors"), 1);
  Clip("((50;25))");
  ClickTool(frame.get(), "tbAddRef");
  EXPECT_EQ(ca->Colors().Find("Red")->Count(), 3);
}

TEST_F(ColorAnalyzerConfigTest, SeparationPageAndWarnings) {
  ShowPage("lvSeparation");
  QTreeWidget* sep = Find<QTreeWidget>("lvSeparation");
  ASSERT_EQ(Column(sep), (QStringList{"Blue", "Red"}));
  test::ExpectColumnsShowTheirText(sep);
  // the right-aligned "Max int dist" keeps a gap before the closest class's caption
  EXPECT_GE(sep->columnWidth(1), sep->header()->sectionSizeHint(1) + sep->fontMetrics().horizontalAdvance("M"));
  // one enabled reference each: no internal distance, no dB figures
  EXPECT_EQ(sep->topLevelItem(0)->text(1), "--");
  EXPECT_EQ(sep->topLevelItem(0)->text(2), "Red");
  EXPECT_NE(sep->topLevelItem(0)->text(3), "--");
  EXPECT_EQ(sep->topLevelItem(0)->text(4), "--");
  // two references of Red far apart (one taught on blue): both separations low, a warning
  coloranalyzer::TCMColor* red = frame->EditedColors().Find("Red");
  coloranalyzer::TCMColorReference* odd = red->NewReference("odd");
  odd->SetPixels(Image(Canvas(8, 8, test::Rgb(60, 40, 180))));  // a purple nearer blue than red
  // the tool's thresholds decide: typed ones count from the apply on
  Type("eMidSepThresh", "-100");
  Type("eCloseSepThresh", "-100");
  Apply();
  EXPECT_FALSE(red->HasWarning());
  Type("eMidSepThresh", "50");
  Type("eCloseSepThresh", "50");
  frame->BuildSeparation();
  EXPECT_NE(sep->topLevelItem(1)->text(1), "--");
  EXPECT_FALSE(red->HasWarning());
  Apply();
  EXPECT_TRUE(red->HasWarning());
  // thresholds 0: a warning needs both separations below 0 dB, as here (purple is nearer blue)
  Type("eMidSepThresh", "0");
  Type("eCloseSepThresh", "0");
  Apply();
  EXPECT_LT(sep->topLevelItem(1)->text(4).toDouble(), 0);
  EXPECT_LT(sep->topLevelItem(1)->text(5).toDouble(), 0);
  EXPECT_TRUE(red->HasWarning());
  Type("eCloseSepThresh", "-100");
  Apply();
  EXPECT_FALSE(red->HasWarning());
  // a disabled colour is left out
  ShowPage("tsSetup");
  ClickRow(colors, 0);
  Find<QAction>("aSetEnabled")->trigger();
  EXPECT_EQ(Column(sep), QStringList{"Red"});
  EXPECT_FALSE(ca->Colors().Find("Blue")->Enabled);  // the tool's colour, at once
}

TEST_F(ColorAnalyzerConfigTest, NamesCodesAndRegionControls) {
  // renaming to its own name is a duplicate; another case of it is a new name
  ClickRow(colors, 1);
  p->Inputs = {QString("Red"), QString("RED"), QString("x,y")};
  test::PopupEntry(*p, colors, 1, "aRenColor");
  EXPECT_EQ(p->LastMessage(), "Duplicate name \"Red\"");
  test::PopupEntry(*p, colors, 1, "aRenColor");
  EXPECT_EQ(Column(colors), (QStringList{"Blue", "RED"}));
  p->Inputs = {QString("x,y")};
  ClickTool(frame.get(), "tbAddColor");
  EXPECT_EQ(p->LastMessage(), "Invalid name \"x,y\" (may not contain \".,;-')");
  p->Inputs = {QString("Green")};
  ClickTool(frame.get(), "tbAddColor");
  EXPECT_EQ(Current(colors), "Green");
  EXPECT_EQ(frame->EditedColors().Find("Green")->Code, 1);
  // the whole image switches the region edits off; rows and columns replace the grid size
  EXPECT_TRUE(Find<QLineEdit>("eCenterX")->isEnabled());
  Click("cbWholeImage");
  EXPECT_FALSE(Find<QLineEdit>("eCenterX")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>("cbPasteAngle")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("eGridSizeX")->isVisibleTo(frame.get()));
  Click("cbUseCount");
  EXPECT_FALSE(Find<QLineEdit>("eGridSizeX")->isVisibleTo(frame.get()));
  EXPECT_TRUE(Find<QLineEdit>("eGridRows")->isVisibleTo(frame.get()));
  ShowPage("cbCodeResult");
  Click("cbCodeResult");
  Click("bSum");
  Type("eMinCircularity", "0.25");
  Apply();
  EXPECT_TRUE(ca->WholeImage);
  EXPECT_TRUE(ca->UseCount);
  EXPECT_TRUE(ca->CodeResult);
  EXPECT_EQ(ca->CodeResultType, 2);
  EXPECT_EQ(ca->Circularity.Min, 0.25);
  ASSERT_TRUE(ca->Colors().Find("RED"));
  EXPECT_TRUE(ca->Colors().Find("Green"));
  // settings are taken in order: a bad edit raises, those before it are taken, those after not
  Type("eMinCircularity", "0.5");
  ShowPage("eSmoothFactor");
  Type("eSmoothFactor", "two");
  ShowPage("eMidSepThresh");
  Type("eMidSepThresh", "7");
  EXPECT_THROW(Apply(), std::exception);
  EXPECT_EQ(ca->Circularity.Min, 0.5);
  EXPECT_NE(ca->MidSepThresh, 7);
}

// With "Use rows/cols" an edit that is no number sizes the picked cell 10 × 10.
TEST_F(ColorAnalyzerConfigTest, APickCellOfEditsThatAreNoNumber) {
  Click("cbUseCount");
  Type("edX", "wide");
  ClickRow(colors, 1);  // Red
  Clip("((50;25))");
  ClickTool(frame.get(), "tbAddRef");
  EXPECT_EQ(Column(refs), (QStringList{"000", "001"}));
  EXPECT_EQ(Text("HRefBmpLabel"), "10");
  EXPECT_EQ(Text("WRefBmpLabel"), "10");
}

TEST_F(ColorAnalyzerConfigTest, OpenedOnTheSetupPageThePastePreviewFollowsPasteAngle) {
  // the dialog shows the region page before the settings arrive: the preview of a turned box
  // on the clipboard is drawn turned once "Paste angle" is set from the tool
  frame.reset();
  ca->PasteAngle = true;
  QApplication::clipboard()->setText(test::kTurnedBox);
  QApplication::processEvents();
  frame = test::OpenAsTheDialogDoes<TColorAnalyzerConfig>(*ca, "tsSetup");
  ASSERT_TRUE(frame);
  ASSERT_TRUE(Find<QCheckBox>("cbPasteAngle")->isChecked());
  TOverlayPolygon* preview = test::OverlayPolygon(*ca, "PasteROI");
  ASSERT_TRUE(preview);
  EXPECT_GT(preview->vertices.size(), 3u);
  EXPECT_TRUE(test::MissesTheCornersOfItsBox(*preview));
}

// Handlers show a conversion error instead of letting it out.
TEST_F(ColorAnalyzerConfigTest, NoButtonLetsAConversionErrorOut) {
  EXPECT_EQ(test::ButtonsThatThrowOnEditsThatAreNoNumber(frame.get(), &*p), QStringList{});
}

}  // namespace
}  // namespace zyl
