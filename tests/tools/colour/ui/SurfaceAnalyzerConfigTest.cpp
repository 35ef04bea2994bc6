#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "checker/Checker.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FeatureEdit.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/RadioGroup.h"
#include "support/ToolChecks.h"
#include "tests/tools/colour/ColourFixture.h"
#include "tests/tools/colour/ui/ColourFrameFixture.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/colour/SurfaceAnalyzer.h"
#include "tools/colour/ui/ClassifierConfig.h"
#include "tools/colour/ui/SurfaceAnalyzerConfig.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/ExternalScalar.h"
#include "views/Overlay.h"

namespace zyl {
namespace {

using test::ClickRow;
using test::ClickTool;
using test::Column;
using test::Current;

// Red left, blue right, 100 × 100; cells of 10; Red and Blue taught; one run.
class SurfaceAnalyzerConfigTest : public ::testing::Test,
                                  protected test::TFrameTester<TSurfaceAnalyzerConfig>,
                                  protected test::TColourFixture {
 protected:
  using test::TFrameTester<TSurfaceAnalyzerConfig>::Text;
  void SetUp() override {
    ASSERT_TRUE(RegisterColourTools());
    ASSERT_TRUE(RegisterColourToolFrames());
    RegisterDataTools();
    QApplication::clipboard()->clear();
    image = Image(test::RedBlueScene(100, 100));
    shown.Show(list, image);
    scalar = dynamic_cast<TExternalScalar*>(list.AddTool(0, "TExternalScalar", "X"));
    scalar->SetValue(42);
    sa = dynamic_cast<TSurfaceAnalyzer*>(list.AddTool(1, "TSurfaceAnalyzer", "SA"));
    sa->WholeImage = true;
    sa->GridSize = {10, 10};
    ASSERT_TRUE(test::RunCmd(*sa, "SET;OBJECT=REFERENCE;COLOR=Red;CODE=1;VALUE=((20;10),(20;30),(40;30),(40;10))"));
    ASSERT_TRUE(test::RunCmd(*sa, "SET;OBJECT=REFERENCE;COLOR=Blue;CODE=2;VALUE=((20;60),(20;80),(40;80),(40;60))"));
    ASSERT_TRUE(sa->Execute(image));
    OpenFrame(*sa, QSize(1080, 640));
    ShowPage("tsSetup");
    colors = Find<QTreeWidget>("lvColors");
    colorRefs = Find<QTreeWidget>("lvColorReferences");
  }
  TScopedPrompt p;
  TChecker list;
  void* image = nullptr;
  test::TShownImage shown;
  TExternalScalar* scalar = nullptr;
  TSurfaceAnalyzer* sa = nullptr;
  QTreeWidget *colors = nullptr, *colorRefs = nullptr;
};

TEST_F(SurfaceAnalyzerConfigTest, TeachFromPicksAndCancel) {
  EXPECT_EQ(Column(colors), (QStringList{"Blue", "Red"}));
  ClickRow(colors, 1);  // Red
  EXPECT_FALSE(Find<QAction>("aAddColorRef")->isEnabled());  // nothing picked
  // one point: a patch of one grid cell around it, and the cell drawn as the pick
  QApplication::clipboard()->setText("((50;20))");
  frame->UpdateTeachActions();
  EXPECT_TRUE(Find<QLabel>("lColorPaste")->isVisibleTo(frame.get()));
  EXPECT_EQ(test::CountOverlayItems(*sa, "PickRect"), 1);
  ClickTool(frame.get(), "tbAddColorRef");
  EXPECT_EQ(Column(colorRefs), (QStringList{"000", "001"}));
  const auto* taught = frame->EditedColors().Find("Red")->Find("001");
  EXPECT_EQ(taught->Width, 10);
  EXPECT_EQ(taught->Height, 10);
  EXPECT_EQ(Text("lColorRefW"), "10");
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());  // the pick is used up
  // a texture class and a grey reference from a box
  ShowPage("tsTexture");
  p->Inputs = {QString("Flat")};
  ClickTool(frame.get(), "tbAddTexture");
  ClickRow(Find<QTreeWidget>("lvTextures"), 0);
  QApplication::clipboard()->setText("((10;60),(10;90),(40;90),(40;60))");
  frame->UpdateTeachActions();
  ClickTool(frame.get(), "tbAddTextureRef");
  ASSERT_EQ(frame->EditedTextures().Find("Flat")->Count(), 1);
  EXPECT_EQ(frame->EditedTextures().Find("Flat")->GetReference(0)->PixelFormat, pf8bit);
  // taught in place: the tool has it at once, and closing the frame without Apply keeps it
  EXPECT_EQ(sa->Colors().Find("Red")->Count(), 2);
  EXPECT_EQ(sa->Textures().Count(), 1);
  frame.reset();
  EXPECT_EQ(sa->Colors().Find("Red")->Count(), 2);
  EXPECT_EQ(sa->Textures().Count(), 1);
}

// A reference taught from a box leaves the pick rectangle drawn round the box (blue, dotted),
// after the refills' action updates have run.
TEST_F(SurfaceAnalyzerConfigTest, TeachingFromABoxLeavesThePickRectDrawn) {
  ClickRow(colors, 1);  // Red
  QApplication::clipboard()->setText("((20;10),(20;30),(40;30),(40;10))");
  ClickTool(frame.get(), "tbAddColorRef");
  ASSERT_EQ(Column(colorRefs), (QStringList{"000", "001"}));
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
  ASSERT_EQ(test::CountOverlayItems(*sa, "PickRect"), 1);
  TOverlayPolygon* pick = test::OverlayPolygon(*sa, "PickRect");
  EXPECT_EQ(pick->edgeColor, 0xFF0000u);
  EXPECT_EQ(pick->edgeStyle, 2);
  ASSERT_EQ(pick->vertices.size(), 4u);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const TVertex& v : pick->vertices)
    x0 = std::min(x0, v.point.x), y0 = std::min(y0, v.point.y), x1 = std::max(x1, v.point.x), y1 = std::max(y1, v.point.y);
  EXPECT_TRUE(test::NearXY({x0, y0}, {20, 10}));
  EXPECT_TRUE(test::NearXY({x1, y1}, {40, 30}));
}

// Without its tool every handler that reaches it says "Config error".
TEST_F(SurfaceAnalyzerConfigTest, HandlersWithoutTheToolSayConfigError) {
  TSurfaceAnalyzerConfig lonely;
  lonely.show();
  QTest::keyClicks(lonely.findChild<QLineEdit*>("eGridSizeX"), "5");
  EXPECT_EQ(p->LastMessage(), "Config error");
}

// Settings are taken in order: an edit that is no number raises, and the ones before it keep
// their new values; the hole count bounds are whole numbers.
TEST_F(SurfaceAnalyzerConfigTest, SettingsBeforeABadEditKeepTheirNewValues) {
  ShowPage("tsBlobConstraints");
  EXPECT_EQ(Text("eMaxHoleCount"), QString::number(int(sa->HoleCountFilter.Max)));
  Type("eMinHoleCount", "3");
  Apply();
  EXPECT_EQ(sa->HoleCountFilter.Min, 3);
  Type("eMinHoleCount", "2.5");
  EXPECT_THROW(Apply(), std::exception);
  EXPECT_EQ(sa->HoleCountFilter.Min, 3);
  Type("eMinHoleCount", "1");
  ShowPage("tsSetup");
  Type("eGridSizeX", "7");
  Type("eUsePercent", "abc");
  EXPECT_THROW(Apply(), std::exception);
  EXPECT_EQ(sa->GridSize.x, 7);
  EXPECT_EQ(sa->UsePercent, 100);
  EXPECT_EQ(sa->HoleCountFilter.Min, 3);  // after the bad edit: not taken
}

// Identical references leave no worst reference ("--"); equal distances of the watched cell are
// ordered by the references' names.
TEST_F(SurfaceAnalyzerConfigTest, IdenticalReferencesAndEqualDistances) {
  ASSERT_TRUE(test::RunCmd(*sa, "SET;OBJECT=REFERENCE;COLOR=Red;NAME=copy;VALUE=((20;10),(20;30),(40;30),(40;10))"));
  ASSERT_TRUE(test::RunCmd(*sa, "SET;OBJECT=REFERENCE;COLOR=Aqua;NAME=zz;VALUE=((20;60),(20;80),(40;80),(40;60))"));
  ShowPage("tsReferenceSeparation");
  QTreeWidget* sep = Find<QTreeWidget>("lvColorSeparation");
  ASSERT_EQ(Column(sep), (QStringList{"Aqua", "Blue", "Red"}));
  EXPECT_EQ(sep->topLevelItem(2)->text(1), "--");
  EXPECT_EQ(sep->topLevelItem(2)->text(4), "--");
  EXPECT_EQ(sep->topLevelItem(2)->text(5), "--");
  ShowPage("tsCurrentSeparation");
  ASSERT_TRUE(test::RunCmd(*sa, "SET;OBJECT=ROI;VALUE=((52;83))"));
  Apply();
  ASSERT_TRUE(sa->Execute(image));
  QTreeWidget* cell = Find<QTreeWidget>("lvColorFeatures");
  ASSERT_EQ(Column(cell).size(), 5);
  EXPECT_EQ(cell->topLevelItem(1)->text(1), cell->topLevelItem(2)->text(1));
  EXPECT_EQ(Column(cell).mid(0, 3), (QStringList{"Measured", "Blue.000", "Aqua.zz"}));
}

// Separations under both thresholds warn on the row even where no worst reference is marked:
// a class of one reference counts 100 dB, under thresholds of 150.
TEST_F(SurfaceAnalyzerConfigTest, ThresholdsAboveAHundredWarnOnClassesOfOneReference) {
  ShowPage("tsReferenceSeparation");
  QTreeWidget* sep = Find<QTreeWidget>("lvColorSeparation");
  auto icon = [sep](int row) { return sep->topLevelItem(row)->icon(0).pixmap(16).toImage(); };
  const QImage warning = RowIcon(TRowIcon::Warning).pixmap(16).toImage();
  ASSERT_EQ(Column(sep), (QStringList{"Blue", "Red"}));
  EXPECT_NE(icon(0), warning);
  Type("eColorMidSepThresh", "150");
  Type("eColorCloseSepThresh", "150");
  Apply();
  ASSERT_EQ(sep->topLevelItem(0)->text(4), "--");
  EXPECT_EQ(icon(0), warning);
  EXPECT_EQ(icon(1), warning);
  EXPECT_FALSE(frame->EditedColors().Find("Blue")->HasWarning());  // no reference to mark
}

TEST_F(SurfaceAnalyzerConfigTest, TeachingListsSwitchesAndApply) {
  // names are checked; a new colour is enabled, active, code 1
  p->Inputs = {QString("Red"), QString("Green")};
  ClickTool(frame.get(), "tbAddColor");
  EXPECT_EQ(p->LastMessage(), "Invalid name \"Red\" (may not contain \".,;-')");
  ClickTool(frame.get(), "tbAddColor");
  EXPECT_EQ(frame->EditedColors().Find("Green")->Code, 1);
  // switches from the popup menus
  ClickRow(colors, 0);  // Blue
  test::PopupEntry(*p, colors, 0, "aSetColorActive");
  EXPECT_FALSE(frame->EditedColors().Find("Blue")->Active);
  test::PopupEntry(*p, colors, 0, "aSetColorEnabled");
  EXPECT_FALSE(frame->EditedColors().Find("Blue")->Enabled);
  EXPECT_FALSE(Find<QAction>("aSetColorActive")->isEnabled());  // not for a disabled class
  ClickRow(colors, 2);  // Red
  ClickRow(colorRefs, 0);
  test::PopupEntry(*p, colorRefs, 0, "aSetColorRefEnabled");
  EXPECT_FALSE(frame->EditedColors().Find("Red")->GetReference(0)->Enabled);
  Apply();
  EXPECT_FALSE(sa->Colors().Find("Blue")->Enabled);
  EXPECT_FALSE(sa->Colors().Find("Red")->GetReference(0)->Enabled);
  ASSERT_TRUE(sa->Colors().Find("Green"));
  // a class deleted by command while the frame is open: the lists follow
  ASSERT_TRUE(test::RunCmd(*sa, "DELETE;OBJECT=COLOR;NAME=Green"));
  EXPECT_EQ(Column(colors), (QStringList{"Blue", "Red"}));
}

TEST_F(SurfaceAnalyzerConfigTest, SeparationPagesAndTheWatchedCell) {
  ShowPage("tsReferenceSeparation");
  QTreeWidget* sep = Find<QTreeWidget>("lvColorSeparation");
  ASSERT_EQ(Column(sep), (QStringList{"Blue", "Red"}));
  EXPECT_EQ(sep->topLevelItem(0)->text(1), "--");  // one reference: no inner distance
  EXPECT_EQ(sep->topLevelItem(0)->text(2), "Red");
  EXPECT_EQ(sep->topLevelItem(0)->text(4), "--");
  // a second reference of Red half blue: under high thresholds its worst gets marked
  QApplication::clipboard()->setText("((50;50))");
  ShowPage("tsSetup");
  frame->UpdateTeachActions();
  ClickRow(colors, 1);
  ClickTool(frame.get(), "tbAddColorRef");
  ShowPage("tsReferenceSeparation");
  ASSERT_EQ(sep->topLevelItem(1)->text(0), "Red");
  EXPECT_NE(sep->topLevelItem(1)->text(4), "--");
  EXPECT_FALSE(frame->EditedColors().Find("Red")->HasWarning());
  Type("eColorMidSepThresh", "100");
  QTest::keyClick(Find<QLineEdit>("eColorMidSepThresh"), Qt::Key_Return);
  Type("eColorCloseSepThresh", "100");
  QTest::keyClick(Find<QLineEdit>("eColorCloseSepThresh"), Qt::Key_Return);
  EXPECT_TRUE(frame->EditedColors().Find("Red")->HasWarning());
  // the watched cell: a point picks it, the run lists its distances
  ShowPage("tsCurrentSeparation");
  EXPECT_TRUE(frame->ShowsCurrentSeparation());
  ASSERT_TRUE(test::RunCmd(*sa, "SET;OBJECT=ROI;VALUE=((52;83))"));
  EXPECT_EQ(Text("eCurrentSepRow"), "6");
  EXPECT_EQ(Text("eCurrentSepCol"), "9");
  QApplication::clipboard()->setText("((52;83))");
  frame->UpdateTeachActions();
  EXPECT_EQ(test::CountOverlayItems(*sa, "PickRect"), 1);  // around the nearest cell
  Apply();
  ASSERT_TRUE(sa->Execute(image));
  QTreeWidget* cell = Find<QTreeWidget>("lvColorFeatures");
  ASSERT_EQ(Column(cell).size(), 4);
  EXPECT_EQ(Column(cell).mid(0, 2), (QStringList{"Measured", "Blue.000"}));
  EXPECT_EQ(cell->topLevelItem(1)->text(1), "0.0");
  const QString h = cell->topLevelItem(3)->text(3);
  test::PopupEntry(*p, cell, 0, "aShowColorDeviation");
  EXPECT_NE(cell->topLevelItem(3)->text(3), h);
  EXPECT_EQ(Column(cell).first(), "Measured");
  // texture is not used by colour-only classification
  EXPECT_EQ(Find<QTreeWidget>("lvTextureFeatures")->topLevelItemCount(), 0);
}

TEST_F(SurfaceAnalyzerConfigTest, RegionLinksWholeImageAndEnabling) {
  // the whole image: the region edits are off, "Paste angle" stays; copying does nothing
  EXPECT_FALSE(Find<QLineEdit>("eCenterX")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>("cbPasteAngle")->isEnabled());
  QApplication::clipboard()->setText("kept");
  Click("bCopyROI");
  EXPECT_EQ(QApplication::clipboard()->text(), "kept");
  Click("cbWholeImage");
  ASSERT_TRUE(Find<QLineEdit>("eCenterX")->isEnabled());
  // a result's display name links, an empty edit is stored as 0
  TVectorItem* value = list.FindResultItem("X.Value");
  ASSERT_TRUE(value);
  Type("eCenterX", ToQ(value->GetFullCaption()));
  Type("eCenterY", "");
  Type("eSizeX", "30");
  Apply();
  EXPECT_EQ(sa->Links[0], value);
  EXPECT_EQ(sa->Center.y, 0);
  EXPECT_EQ(Text("eCenterY"), "0");
  EXPECT_EQ(sa->RegionCenter().x, 42);
  EXPECT_EQ(sa->Size.x, 30);
  Reopen();
  EXPECT_EQ(Text("eCenterX"), ToQ(value->GetFullCaption()));
  // rows and columns instead of cell sizes
  ShowPage("tsSetup");
  EXPECT_FALSE(Find<QLineEdit>("eGridRows")->isVisibleTo(frame.get()));
  Click("cbUseCount");
  EXPECT_TRUE(Find<QLineEdit>("eGridRows")->isVisibleTo(frame.get()));
  EXPECT_FALSE(Find<QLineEdit>("eGridSizeX")->isVisibleTo(frame.get()));
  // classification type: the other family's groups are off
  ShowPage("tsClassification");
  Click("rbTexture");
  EXPECT_FALSE(Find<QGroupBox>("gbDistance")->isEnabled());
  EXPECT_TRUE(Find<QGroupBox>("gbTextureFeaturesDistance")->isEnabled());
  Click("rbColor");
  EXPECT_TRUE(Find<QGroupBox>("gbDistance")->isEnabled());
  EXPECT_FALSE(Find<QGroupBox>("gbTextureConstraints")->isEnabled());
  EXPECT_TRUE(Find<QGroupBox>("gbColorDecimation")->isEnabled());
  // blob display and code string
  ShowPage("tsBlobClassification");
  EXPECT_FALSE(Find<QLineEdit>("eShowLimit")->isEnabled());
  Click("rbShowLimit");
  EXPECT_TRUE(Find<QLineEdit>("eShowLimit")->isEnabled());
  Type("eShowLimit", "4");
  Click("rbDominantCount");
  ShowPage("tsBlobAnalysis");
  Click("cbCodeResult");
  EXPECT_TRUE(Find<QWidget>("plCodeResult")->isEnabled());
  Click("rbRaw");
  ShowPage("tsClassification");
  Click("cbTextureUseDecimation");  // off with colour only: the click does nothing
  Apply();
  EXPECT_EQ(sa->ShowBlobs, 2);
  EXPECT_EQ(sa->ShowLimit, 4);
  EXPECT_EQ(sa->DominantDef, 1);
  EXPECT_TRUE(sa->CodeResult);
  EXPECT_EQ(sa->CodeResultType, 0);
  EXPECT_TRUE(sa->UseCount);
  EXPECT_EQ(sa->ClassificationType, 0);
  EXPECT_FALSE(sa->Texture.UseDecimation);
}

TEST_F(SurfaceAnalyzerConfigTest, BlobReferencesFromTheRun) {
  QObject::connect(frame.get(), &TCustomCheckerToolConfig::OnChange, frame.get(), [&] {
    frame->ControlsToTool();
    sa->Execute(image);
  });
  auto* edit = Find<TFeatureEdit>("FeatureEdit");
  p->Inputs = {QString("Half")};
  ShowPage("tsBlobClassification");
  edit->findChild<QAction*>("aAddClass")->trigger();
  ASSERT_EQ(sa->Features().Count(), 1);
  ASSERT_EQ(sa->GetResultFloat("BlobCount"), 2);
  int offered = -1;
  p->OnExec = [&](QDialog& d) {
    EXPECT_EQ(d.objectName(), "SelectReferenceDlg");
    offered = d.findChild<TRadioGroup*>("rgSelect")->Count();
    test::ClickOn(d.findChild<TRadioGroup*>("rgSelect")->Button(0));
    QTest::mouseClick(d.findChild<QPushButton*>("bAdd"), Qt::LeftButton);
    QTest::mouseClick(d.findChild<QPushButton*>("bClose"), Qt::LeftButton);
    return d.result();
  };
  QWidget* button = edit->findChild<QToolBar*>("tbClasses")->widgetForAction(edit->findChild<QAction*>("aAddReference"));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(offered, 2);
  TFeatureClass* c = sa->Features().GetClass(0);
  ASSERT_EQ(c->Count(), 1);
  EXPECT_FLOAT_EQ(c->GetReference(0)->Values[0], static_cast<float>(sa->GetResultFloat("ContourArea[1]")));
  EXPECT_FALSE(sa->ShowRejectedOnly);
  // the blobs are named by the classifier now
  ASSERT_TRUE(sa->Execute(image));
  EXPECT_EQ(test::TColourFixture::Text(sa, "ClassName[1]"), "Half");
}

TEST_F(SurfaceAnalyzerConfigTest, OpenedOnTheSetupPageThePastePreviewFollowsPasteAngle) {
  // the dialog shows the region page before the settings arrive: the preview of a turned box
  // on the clipboard is drawn turned once "Paste angle" is set from the tool
  frame.reset();
  sa->PasteAngle = true;
  QApplication::clipboard()->setText(test::kTurnedBox);
  QApplication::processEvents();
  frame = test::OpenAsTheDialogDoes<TSurfaceAnalyzerConfig>(*sa, "tsSetup");
  ASSERT_TRUE(frame);
  ASSERT_TRUE(Find<QCheckBox>("cbPasteAngle")->isChecked());
  TOverlayPolygon* preview = test::OverlayPolygon(*sa, "PasteROI");
  ASSERT_TRUE(preview);
  EXPECT_GT(preview->vertices.size(), 3u);
  EXPECT_TRUE(test::MissesTheCornersOfItsBox(*preview));
}

// Handlers show a conversion error instead of letting it out.
// The Classification page's decimation and weight edits are as wide as its constraint edits:
// a number's width, however wide their groups.
TEST_F(SurfaceAnalyzerConfigTest, ClassificationEditsAreNumberWide) {
  frame->resize(1500, 700);
  auto* limit = Find<QLineEdit>("eColorMinDistance");
  ASSERT_TRUE(limit);
  test::ShowPagesOf(limit);
  QApplication::processEvents();
  EXPECT_GE(limit->width(), limit->fontMetrics().horizontalAdvance("-1000.000"));
  EXPECT_LE(limit->width(), 160);
  for (const char* name : {"eColorHorizDecimation", "eColorVertDecimation", "eTextureHorizDecimation",
                           "eTextureVertDecimation", "eTextureDCWeight", "eTextureMinDistance"}) {
    auto* e = Find<QLineEdit>(name);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->width(), limit->width()) << name;
  }
}

// The ROI group's grid edits stand under its region edits, as wide.
TEST_F(SurfaceAnalyzerConfigTest, GridEditsStandUnderTheRegionEdits) {
  sa->WholeImage = false;
  OpenFrame(*sa, QSize(1080, 640));
  test::ExpectFieldsStartAtOneX(frame.get(), {"eCenterX", "eAngle", "eGridSizeX", "eGridSizeY", "eUsePercent"});
  for (const char* name : {"eGridSizeX", "eUsePercent"}) {
    EXPECT_EQ(Find<QLineEdit>(name)->width(), Find<QLineEdit>("eCenterX")->width()) << name;
  }
}

TEST_F(SurfaceAnalyzerConfigTest, NoButtonLetsAConversionErrorOut) {
  EXPECT_EQ(test::ButtonsThatThrowOnEditsThatAreNoNumber(frame.get(), &*p), QStringList{});
}

}  // namespace
}  // namespace zyl
