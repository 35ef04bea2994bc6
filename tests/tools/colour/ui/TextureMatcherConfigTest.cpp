/*
 * Drives the texture matcher's settings frame through its widgets and checks what arrives in the
 * tool behind it. The fixture teaches two textures on a synthetic image, runs the matcher once and
 * then opens the frame, so the tests start with filled lists and a measured result. Input goes
 * into the widgets or comes as picked points on the clipboard, and Apply hands the settings to the
 * tool. Dialogs are answered by a scripted prompt, so answers must be queued before the click that
 * needs them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "checker/Checker.h"
#include "support/ToolChecks.h"
#include "tests/tools/colour/ColourFixture.h"
#include "tests/tools/colour/ui/ColourFrameFixture.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/colour/TextureMatcher.h"
#include "tools/colour/ui/ClassifierConfig.h"
#include "tools/colour/ui/TextureMatcherConfig.h"

namespace zyl {
namespace {

using test::ClickRow;
using test::ClickTool;
using test::Column;
using test::Current;

// Stripes across the columns on the left half, checks on the right, 96 × 192 grey.
cv::Mat StripesAndChecks() {
  // cv::Mat takes rows first, so the image is 192 wide and 96 high. Stripes are two columns wide:
  // columns 0 and 1 are 60, 2 and 3 are 200. The checks are 4 by 4 blocks: in row 0, column 96
  // gives 0 + 24, even, so 80, and column 100 gives 170.
  cv::Mat m(96, 192, CV_8U);
  for (int r = 0; r < m.rows; ++r)
    for (int c = 0; c < m.cols; ++c)
      m.at<uint8_t>(r, c) = c < 96 ? (c / 2 % 2 ? 200 : 60) : ((r / 4 + c / 4) % 2 ? 170 : 80);
  return m;
}

// Stripes and Checks taught (two stripe references); the matcher measured the stripes once.
class TextureMatcherConfigTest : public ::testing::Test,
                                 protected test::TFrameTester<TTextureMatcherConfig>,
                                 protected test::TColourFixture {
 protected:
  using test::TFrameTester<TTextureMatcherConfig>::Text;
  void SetUp() override {
    ASSERT_TRUE(RegisterColourTools());
    ASSERT_TRUE(RegisterColourToolFrames());
    QApplication::clipboard()->clear();
    image = Image(StripesAndChecks());
    shown.Show(list, image);
    tm = dynamic_cast<TTextureMatcher*>(list.AddTool(0, "TTextureMatcher", "TM"));
    tm->Size = {32, 32};
    // Points are written row first: (40;140) below is row 40, column 140, in the checks. Read the
    // other way round it would miss the 96 rows.
    ASSERT_TRUE(test::RunCmd(*tm, "SET;OBJECT=REFERENCE;TEXTURE=Stripes;CODE=1;VALUE=((30;30))"));
    ASSERT_TRUE(test::RunCmd(*tm, "SET;OBJECT=REFERENCE;TEXTURE=Stripes;VALUE=((60;50))"));
    ASSERT_TRUE(test::RunCmd(*tm, "SET;OBJECT=REFERENCE;TEXTURE=Checks;CODE=2;VALUE=((40;140))"));
    tm->Center = {48, 48};
    ASSERT_TRUE(tm->Execute(image));
    OpenFrame(*tm, QSize(980, 600));
    ShowPage("tsReferences");
    textures = Find<QTreeWidget>("lvTextures");
    refs = Find<QTreeWidget>("lvReferences");
  }
  // Moves the patch in the tool itself, not through the frame. x counts rows and y columns, so y
  // picks the texture: 48 is stripes, 144 checks.
  bool RunAt(float x, float y) {
    tm->Center = {x, y};
    return tm->Execute(image);
  }
  TScopedPrompt p;
  TChecker list;
  void* image = nullptr;
  test::TShownImage shown;
  TTextureMatcher* tm = nullptr;
  QTreeWidget *textures = nullptr, *refs = nullptr;
};

TEST_F(TextureMatcherConfigTest, AtItsSmallestSizeTheFrameShowsItsTexts) {
  test::ExpectMatcherFrameShowsItsTexts(frame.get(), textures, refs);
}

TEST_F(TextureMatcherConfigTest, RunsShowTheBestAndAllTenBands) {
  EXPECT_EQ(Column(textures), (QStringList{"Checks", "Stripes"}));
  EXPECT_EQ(Text("HCurBmpLabel"), "32");
  // Either stripe reference may win, so the check stops after the texture name and its dot.
  EXPECT_EQ(Text("SBarPanel1").left(8), "Stripes.");
  QTreeWidget* f = Find<QTreeWidget>("lvFeatures");
  // Two leading columns and ten bands make 12, so band i stands in column i + 2: DC, band 0, in
  // column 2 and HH, band 9, in column 11.
  ASSERT_EQ(f->columnCount(), 12);
  EXPECT_EQ(f->headerItem()->text(2), "DC");
  EXPECT_EQ(f->headerItem()->text(11), "HH");
  EXPECT_EQ(Column(f).first(), "Measured");
  EXPECT_EQ(f->topLevelItem(0)->text(2), QString::asprintf("%.3g", tm->GetResultFloat("DC")));
  EXPECT_EQ(f->topLevelItemCount(), 4);
  // the checks: "Show best reference" follows the run
  Click("cbShowBestRef");
  ASSERT_TRUE(RunAt(48, 144));
  EXPECT_EQ(Current(textures), "Checks");
  EXPECT_EQ(Current(refs), "000");
  EXPECT_EQ(Column(f).at(1), "Checks.000");
  // deviations: measured minus reference
  Find<QAction>("aShowDeviation")->trigger();
  const auto& ref = tm->Textures().Find("Checks")->GetReference(0)->Features;
  EXPECT_EQ(f->topLevelItem(1)->text(11), QString::asprintf("%.3f", tm->GetResultFloat("HH") - ref[9]));
}

TEST_F(TextureMatcherConfigTest, EnabledSwitchIconsFeaturesAndApply) {
  ClickRow(textures, 1);  // Stripes
  ClickRow(refs, 1);
  EXPECT_TRUE(Find<QAction>("aSetEnabledRef")->isChecked());
  test::PopupEntry(*p, refs, 1, "aSetEnabledRef");
  EXPECT_FALSE(frame->EditedTextures().Find("Stripes")->GetReference(1)->Enabled);
  EXPECT_FALSE(Find<QAction>("aSetEnabledRef")->isChecked());
  // the switched-off reference is left out of the features, even with all shown
  QTreeWidget* f = Find<QTreeWidget>("lvFeatures");
  EXPECT_TRUE(Find<QAction>("aShowAll")->isChecked());
  // Rows are named texture, dot, reference. With "001" in the list this is "Stripes.001", and
  // mid(8) below cuts off "Stripes." to get the name the tool knows.
  const QString off = "Stripes." + refs->topLevelItem(1)->text(0);
  EXPECT_FALSE(Column(f).contains(off));
  // switched in the tool at once; its next run leaves the reference out
  Apply();
  const std::string name = off.mid(8).toStdString();
  EXPECT_FALSE(tm->Textures().Find("Stripes")->Find(name)->Enabled);
  ASSERT_TRUE(RunAt(48, 48));
  // A disabled reference stays in the tool and in the list; the run gives it this fixed distance.
  EXPECT_EQ(tm->Textures().Find("Stripes")->Find(name)->Distance, kDisabledDistance);
  EXPECT_EQ(refs->topLevelItemCount(), 2);
}

TEST_F(TextureMatcherConfigTest, ClassificationPageAndCancel) {
  ShowPage("tsClassification");
  auto* norm = Find<QComboBox>("cbNormalizationMode");
  auto* dist = Find<QComboBox>("cbDistanceMode");
  int n = 0;
  while (textureNormalizationModeDescriptions(n)) ++n;
  // The description function returns null past its last mode, so n is the number of modes. Entries
  // are numbered from 1 but the stored mode counts from 0: "1 - " is mode 0.
  ASSERT_EQ(norm->count(), n);
  EXPECT_EQ(norm->itemText(0), QString("1 - ") + textureNormalizationModeDescriptions(0));
  EXPECT_EQ(norm->currentIndex(), 0);  // the tool's mode
  // steps kept while decimation is off; only DC active; the other modes
  Type("eHorizDecimation", "3");
  Type("eVertDecimation", "2");
  for (const char* b : TextureBandNames) {
    const std::string box = std::string("cb") + b;
    // A click toggles, so a box that is already off must be left alone.
    if (Find<QCheckBox>(box.c_str())->isChecked()) Click(box.c_str());
  }
  Click("cbDC");
  Type("eTextureDCWeight", "2.5");
  ASSERT_TRUE(Choose("cbNormalizationMode", norm->itemText(1)));
  ASSERT_TRUE(Choose("cbDistanceMode", dist->itemText(1)));
  // closing without applying leaves the tool as it was
  frame.reset();
  EXPECT_EQ(tm->Texture.HorizDecimation, 1);
  EXPECT_EQ(tm->Texture.Bands[0], 0);
  EXPECT_EQ(tm->Texture.DistanceMode, 0);
  // The new frame starts from the tool's values, so the edits are made again. norm and dist
  // belonged to the closed frame and must not be used from here on.
  OpenFrame(*tm, QSize(980, 600));
  ShowPage("tsClassification");
  Type("eHorizDecimation", "3");
  Click("cbDC");
  Click("cbLM");
  ASSERT_TRUE(Choose("cbNormalizationMode", Find<QComboBox>("cbNormalizationMode")->itemText(1)));
  Type("eTextureDCWeight", "2.5");
  Apply();
  EXPECT_FALSE(tm->Texture.UseDecimation);
  EXPECT_EQ(tm->Texture.HorizDecimation, 3);
  EXPECT_EQ(tm->Texture.NormalizationMode, 1);
  // DC was 0 before its click and is 1 now; bands whose boxes were not clicked must pass through
  // the frame unchanged.
  EXPECT_EQ(tm->Texture.Bands, (std::array<int32_t, kTextureBands>{1, 0, 0, 1, 1, 1, 1, 1, 1, 1}));
  // applying measured the references again with the new weight
  EXPECT_EQ(tm->Textures().Find("Checks")->GetReference(0)->Features[kTextureBands], 2.5);
  ASSERT_TRUE(RunAt(48, 48));
  // The weight sits in the feature slot right after the ten bands, and the run reports it as a
  // result too.
  EXPECT_EQ(tm->GetResultFloat("DCWeight"), 2.5);
}

TEST_F(TextureMatcherConfigTest, TeachFromAPickDeleteAndSelection) {
  ClickRow(textures, 0);  // Checks
  QApplication::clipboard()->setText("((50;120),(50;150),(80;150),(80;120))");
  frame->UpdateActions();
  EXPECT_TRUE(Find<QLabel>("lPaste")->isVisibleTo(frame.get()));
  ClickTool(frame.get(), "tbAddRef");
  EXPECT_EQ(Column(refs), (QStringList{"000", "001"}));
  const auto* taught = frame->EditedTextures().Find("Checks")->Find("001");
  // The box spans columns 120 to 150, so the patch is 30 wide and not the tool's 32.
  EXPECT_EQ(taught->Width, 30);
  EXPECT_EQ(taught->PixelFormat, pf8bit);
  EXPECT_EQ(test::CountOverlayItems(*tm, "PickRect"), 1);
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());  // the pick is used up
  EXPECT_FALSE(Find<QLabel>("lPaste")->isVisibleTo(frame.get()));
  // the reference is confirmed without its name
  p->Answers = {mrYes};
  ClickRow(refs, 1);
  ClickTool(frame.get(), "tbDelRef");
  EXPECT_EQ(p->LastMessage(), "Delete reference");
  EXPECT_EQ(refs->topLevelItemCount(), 1);
  // deleting the last texture selects the new last; the only one leaves none
  p->Answers = {mrYes, mrYes};
  // Two answers are queued, one for each deletion below.
  ClickRow(textures, 1);
  ClickTool(frame.get(), "tbDelTexture");
  EXPECT_EQ(p->LastMessage(), "Delete texture \"Stripes\"");
  EXPECT_EQ(Current(textures), "Checks");
  ClickTool(frame.get(), "tbDelTexture");
  EXPECT_EQ(textures->topLevelItemCount(), 0);
  EXPECT_FALSE(Find<QAction>("aSetEnabledRef")->isEnabled());
  EXPECT_FALSE(Find<QAction>("aRenTexture")->isEnabled());
  EXPECT_TRUE(Find<QAction>("aSetCode")->isEnabled());
  // names are checked; a new texture takes the current patch
  p->Inputs = {QString("Bad.name"), QString("Weave")};
  // Each add takes one queued name. The first is refused for its dot, which also parts texture and
  // reference in "Checks.000".
  ClickTool(frame.get(), "tbAddTexture");
  EXPECT_EQ(p->LastMessage(), "Invalid name \"Bad.name\" (may not contain \".,;-')");
  ClickTool(frame.get(), "tbAddTexture");
  ClickRow(textures, 0);
  // With no pick on the clipboard the reference comes from the tool's current patch, hence the
  // width of 32.
  QApplication::clipboard()->clear();
  frame->UpdateActions();
  ClickTool(frame.get(), "tbAddRef");
  EXPECT_EQ(frame->EditedTextures().Find("Weave")->GetReference(0)->Width, 32);
  Apply();
  EXPECT_EQ(tm->Textures().Names(), std::vector<std::string>{"Weave"});
}

// Handlers show a conversion error instead of letting it out.
TEST_F(TextureMatcherConfigTest, NoButtonLetsAConversionErrorOut) {
  EXPECT_EQ(test::ButtonsThatThrowOnEditsThatAreNoNumber(frame.get(), &*p), QStringList{});
}

}  // namespace
}  // namespace zyl
