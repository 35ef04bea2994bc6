/*
 * Runs the settings frame of a TTemplateFinder2 against a live tool and checks both directions:
 * what the controls show of the tool, and what ControlsToTool writes back. The fixture keeps a
 * list with two tools, the first serving as a source of results that values of the second can link
 * to. Opening a frame loads the tool's values, so tests that change the tool directly open it
 * again afterwards. Edits stay in the controls until ControlsToTool takes them over. The clipboard
 * is shared state too: it decides what can be pasted, what a new template starts with and which
 * preview is drawn.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <map>
#include <memory>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ui/EditValues.h"
#include "foundation/ArrBinding.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XBitmap.h"
#include "foundation/ZylCmd.h"
#include "foundation/ui/Clipboard.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/FrameTester.h"
#include "tests/tools/template/ui/TemplatePictures.h"
#include "tools/template/TemplateFinder.h"
#include "tools/template/TemplateFinder2.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/ui/TemplateFinder2Config.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {
namespace {

using test::BitmapOf;
using test::Gray;
using test::Texture;

// Every key of a section with its text.
std::map<std::string, std::string> Section(TVrkXXInifile& store, const std::string& section) {
  // Values are read as text, so two sections compare exactly as they were written, with no
  // rounding in between.
  std::vector<std::string> keys;
  store.ReadSection(section, keys);
  std::map<std::string, std::string> out;
  for (const std::string& k : keys) out[k] = store.ReadString(section, k, "");
  return out;
}

// Owns the tool list, the open frame and the picture arrays. The frame refers to the tool and
// touches its overlay when it closes, so it has to go before the list does.
class TemplateFinder2ConfigTest : public ::testing::Test, public test::TFrameTester<TTemplateFinder2Config> {
 protected:
  void SetUp() override {
    // Has to come before AddTool, which is given the classes by name.
    ASSERT_TRUE(RegisterTemplateTools());
    ASSERT_TRUE(RegisterTemplateFinder2Frame());
    // Sits ahead of the tool under test, whose values link to its results "Count" and "MaxScore".
    source = dynamic_cast<TTemplateFinder*>(list.AddTool(0, "TTemplateFinder", "Src"));
    tool = dynamic_cast<TTemplateFinder2*>(list.AddTool(1, "TTemplateFinder2", "TF2"));
    ASSERT_TRUE(source && tool);
    // Clipboard content outlives a test; a leftover bitmap would enable the paste button and fill
    // a template that should start empty.
    QApplication::clipboard()->clear();
    Open();
  }
  void TearDown() override {
    // Closes the frame while the tool and the pictures still exist, then frees the pictures.
    frame.reset();
    pictures.Clear();
  }
  void Open() {
    OpenFrame(*tool, TTemplateFinder2::ConfigFrameClass, QSize(1000, 640));
    // own pages first: the common pages hold a few names of their own (a script list's bDelete)
    if (frame)
      lookFirstIn = {frame->tsConfiguration, frame->tsAdvanced, frame->tsConstraints, frame->tsResampling,
                     frame->tsVisualisation};
  }
  // Makes the Setup page current and lets Qt handle the change, so that the controls on it are
  // shown before a test types or clicks.
  void ShowSetup() {
    frame->PageControl()->setCurrentWidget(frame->tsConfiguration);
    QCoreApplication::processEvents();
  }
  void* Image(const cv::Mat& m) { return pictures.Of(m); }
  QTabBar* Tabs() { return Find<QTabBar>("TemplateTabControl"); }
  // The centre is half the rows and half the columns, so 12 x 14 gives {6, 7}. Writing and reading
  // back puts the list through the tool's stored form. A frame that is already open needs Open()
  // to load the new template.
  void AddTemplate(const cv::Mat& t, const std::string& name) {
    TTF2Template rec;
    rec.Name = name;
    rec.Center = {t.rows / 2.0f, t.cols / 2.0f};
    test::SetPicture(rec, t);
    tool->Templates.push_back(std::move(rec));
    tool->WriteTemplates();
    tool->ReadTemplates();
  }
  // A 60 x 60 picture searched whole, so the ROI image is the picture itself.
  void RunOnPicture() {
    cv::Mat img = Texture(60, 60, 4);
    tool->Center = {30, 30};
    tool->Length.Value = 60;
    tool->Width.Value = 60;
    tool->Reset();
    tool->Execute(Image(img));
    // A failed ASSERT leaves this helper alone, not the test that called it.
    ASSERT_TRUE(tool->RoiImage().Image);
  }

  TChecker list;
  TTemplateFinder* source = nullptr;
  TTemplateFinder2* tool = nullptr;
  test::TPictureArrays pictures;
};

TEST_F(TemplateFinder2ConfigTest, EverySettingSurvivesTheFrame) {
  // SetUp opened a frame on the untouched tool. It is closed here, so that the values below are
  // loaded afresh by the Open() that follows them.
  frame.reset();
  AddTemplate(Texture(12, 14, 3), "kept");
  tool->Templates[0].Angle = 12.5f;
  tool->Templates[0].Date = "2026-01-02";
  tool->Templates[0].SubActive = true;
  tool->Templates[0].SubBox = {{2, 3}, {9, 11}};
  tool->Templates[0].SubThreshold = {0, source->Results().FindItem("Count")};
  tool->Templates[0].InvSubThreshold = true;
  tool->Center = {120.25f, 80.5f};
  // A value holds a number and a link. Some values get a link and others a plain number, so both
  // kinds make the round trip.
  tool->Length = {0, source->Results().FindItem("MaxScore")};
  tool->Width.Value = 64;
  tool->ResamplePercent = 50;
  tool->Threshold.Value = 150;
  tool->RawPercent = 70;
  tool->TrueMask = true;
  tool->Decimate = true;
  // Off, so the 3 below counts as set by hand; the automatic would work out its own factor from
  // the template's size.
  tool->AutoDecimate = false;
  tool->DecimateFactor.Value = 3;
  tool->EnableRotate = true;
  tool->MinAngle = -30;
  tool->MaxAngle = 30;
  tool->AngleStep = 5;
  tool->EnableSize = true;
  tool->MinSize = 80;
  tool->MaxSize = 120;
  tool->SizeStep = 4;
  tool->IncludePosition = tool->IncludeAngle = tool->IncludeName = true;
  tool->IncludeScore = false;
  tool->SortOrder = 4;
  tool->AscendingScore = true;
  tool->AscendingX = false;
  tool->DistThreshold = 7;
  tool->DistThresholdY = 9;
  tool->NamesResult = true;
  tool->NamesSeparator = ";";
  tool->SquarePaste = true;
  tool->MaxCountActive = true;
  tool->MaxCount.Value = 5;
  tool->KeepStrongest = false;
  tool->MinDistActive = true;
  tool->MinDist.Value = 12;
  tool->MinDistPix = true;
  tool->MinIntensActive = tool->MaxSTDActive = tool->MinCenterXActive = tool->MaxCenterYActive = true;
  tool->MinIntens.Value = 30;
  tool->MaxSTD.Value = 44;
  tool->MinCenterX.Value = 11;
  tool->MaxCenterY.Link = source->Results().FindItem("Count");
  tool->Visible = false;
  // The state before any frame has seen the values; the second snapshot, taken after
  // ControlsToTool, is compared with it key by key.
  TVrkXXInifile before("before");
  tool->WriteConfig(before, "T");
  Open();

  // A few controls show what the tool holds.
  const std::pair<const char*, QString> shown[] = {
      {"eCenterX", FloatText(120.25, 3)}, {"edX", "Src.Best score"}, {"edY", FloatText(64, 3)},
      {"eResamplePercent", FloatText(50, 3)},
      {"eDecimateFactor", "3"}, {"eMaxCount", "5"}, {"eMaxCenterY", "Src.Number of matches"},
      {"eSubThreshold", "Src.Number of matches"}, {"eTemplateAngle", FloatText(12.5, 3)}, {"eTemplateName", "kept"},
      {"eNamesSeparator", ";"}};
  // A linked value shows the source tool's name and the caption of its result, such as "Src.Best
  // score" for MaxScore, in place of a number.
  for (const auto& [name, text] : shown) EXPECT_EQ(Find<QLineEdit>(name)->text(), text) << name;
  EXPECT_EQ(Text("DateLabel"), "2026-01-02");
  EXPECT_EQ(Text("HeightLabel"), "12");
  EXPECT_TRUE(Find<QRadioButton>("rbSortGridYX")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbDistPix")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbUseNorm")->isVisibleTo(frame.get()));  // not an old tool

  // No control was touched, so any difference in the second snapshot comes from loading the values
  // or from writing them back.
  frame->ControlsToTool();
  TVrkXXInifile after("after");
  tool->WriteConfig(after, "T");
  const auto a = Section(before, "T"), b = Section(after, "T");
  // Guards the loop below, which would pass without comparing anything if the section were empty.
  EXPECT_GT(a.size(), 60u);
  for (const auto& [key, value] : a) {
    auto it = b.find(key);
    ASSERT_NE(it, b.end()) << key;
    EXPECT_EQ(it->second, value) << key;
  }
  // With all keys of the first snapshot found in the second, equal sizes mean that no key was
  // added.
  EXPECT_EQ(a.size(), b.size());
  ASSERT_EQ(tool->Templates.size(), 1u);
  // Compares the linked item itself, where the snapshots compare text.
  EXPECT_EQ(tool->Templates[0].SubThreshold.Link, source->Results().FindItem("Count"));
  // (120 - 80) / 4 + 1 = 11, one entry for each size. The 13 angles from -30 to 30 by 5 do not
  // multiply the count.
  EXPECT_EQ(tool->Templates[0].Prepared.size(), 11u);  // 80 … 120 by 4, prepared again
}

TEST_F(TemplateFinder2ConfigTest, EditsAndLinksReachTheTool) {
  ShowSetup();
  Type("eCenterX", "40,5");  // a comma reads as a point
  // Text that names a tool and one of its results becomes a link to that result.
  Type("edX", "Src.Number of matches");
  Type("eThreshold", "Src.Best score");
  // Comes before typing the step, because the field is enabled by this check.
  Click("cbEnableRotate");
  EXPECT_TRUE(Find<QLineEdit>("eAngleStep")->isEnabled());
  Type("eAngleStep", "15");
  frame->PageControl()->setCurrentWidget(frame->tsAdvanced);
  Click("rbSortX");
  Click("cbNamesResult");
  EXPECT_TRUE(Find<QLineEdit>("eNamesSeparator")->isEnabled());
  Type("eNamesSeparator", "|");
  frame->PageControl()->setCurrentWidget(frame->tsConstraints);
  Click("cbMinCenterYActive");
  Type("eMinCenterY", "3");
  // Takes over the edits of all three pages at once, whichever page is current.
  frame->ControlsToTool();
  EXPECT_FLOAT_EQ(tool->Center.x, 40.5f);
  EXPECT_EQ(tool->Length.Link, source->Results().FindItem("Count"));
  EXPECT_EQ(tool->Threshold.Link, source->Results().FindItem("MaxScore"));
  EXPECT_TRUE(tool->EnableRotate);
  EXPECT_FLOAT_EQ(tool->AngleStep, 15);
  EXPECT_EQ(tool->SortOrder, 1);
  EXPECT_TRUE(tool->NamesResult);
  EXPECT_EQ(tool->NamesSeparator, "|");
  EXPECT_TRUE(tool->MinCenterYActive);
  EXPECT_FLOAT_EQ(tool->MinCenterY.Value, 3);
  // The links typed for length and threshold are what make the tool depend on the source.
  EXPECT_TRUE(tool->DependsOn(source));
}

TEST_F(TemplateFinder2ConfigTest, ChecksEnableTheirControls) {
  struct Case {
    const char* box;
    std::vector<const char*> controls;
  };
  // Pairs a check box with controls that must be enabled exactly while it is checked, browse
  // buttons and labels among them.
  const Case cases[] = {
      {"cbEnableRotate", {"eMinAngle", "eMaxAngle", "eAngleStep", "lAngleStep"}},
      {"cbEnableSize", {"eMinSize", "eMaxSize", "eSizeStep"}},
      {"cbMaxCountActive", {"eMaxCount", "bBrowseMaxCountVID", "cbKeepStrongest"}},
      {"cbMinDistActive", {"eMinDist", "rbDistRef", "rbDistPix"}},
      {"cbMaxSTDActive", {"eMaxSTD", "bBrowseMaxSTDVID"}},
      {"cbMaxCenterXActive", {"eMaxCenterX", "bBrowseMaxCenterXVID"}},
      {"cbNamesResult", {"eNamesSeparator", "lNamesSeparator"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    // The boxes lie on two pages; the one that holds this box has to be current before the click.
    for (QWidget* page : {frame->tsAdvanced, frame->tsConstraints})
      if (page->isAncestorOf(Find<QWidget>(c.box))) frame->PageControl()->setCurrentWidget(page);
    // Taking the starting state from the box keeps the table free of defaults: the controls must
    // agree with it before the click and with its opposite after.
    const bool was = Find<QCheckBox>(c.box)->isChecked();
    for (const char* w : c.controls) EXPECT_EQ(Find<QWidget>(w)->isEnabled(), was) << w;
    Click(c.box);
    for (const char* w : c.controls) EXPECT_EQ(Find<QWidget>(w)->isEnabled(), !was) << w;
  }
  // Decimation: the factor only by hand, automatic only with decimation.
  frame->PageControl()->setCurrentWidget(frame->tsAdvanced);
  // The clicks below toggle, so their meaning depends on both checks being on at the start.
  ASSERT_TRUE(Find<QCheckBox>("cbDecimate")->isChecked());
  ASSERT_TRUE(Find<QCheckBox>("cbAutoDecimate")->isChecked());
  EXPECT_FALSE(Find<QLineEdit>("eDecimateFactor")->isEnabled());
  Click("cbAutoDecimate");
  EXPECT_TRUE(Find<QLineEdit>("eDecimateFactor")->isEnabled());
  Click("cbDecimate");
  EXPECT_FALSE(Find<QLineEdit>("eDecimateFactor")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("cbAutoDecimate")->isEnabled());
}

TEST_F(TemplateFinder2ConfigTest, AnOldToolShowsPre30AndTrueMaskingUnchecksIt) {
  frame.reset();
  // Set while no frame is open; the next Open() reads it and shows the check.
  tool->OldTool = true;
  tool->UseNorm = true;
  tool->TrueMask = false;
  Open();
  ShowSetup();
  // isVisibleTo also counts hidden parents below the frame, so the Setup page has to be current
  // for this to hold.
  QCheckBox* norm = Find<QCheckBox>("cbUseNorm");
  EXPECT_TRUE(norm->isVisibleTo(frame.get()));
  EXPECT_TRUE(norm->isEnabled());
  EXPECT_TRUE(norm->isChecked());
  // True masking and the old norm exclude each other: checking the first clears the second and
  // locks it, and the cleared state is what reaches the tool.
  Click("cbTrueMask");
  EXPECT_FALSE(norm->isChecked());
  EXPECT_FALSE(norm->isEnabled());
  frame->ControlsToTool();
  EXPECT_TRUE(tool->TrueMask);
  EXPECT_FALSE(tool->UseNorm);
}

TEST_F(TemplateFinder2ConfigTest, PixelSizeFollowsTheAreaAndPercent) {
  ShowSetup();
  Type("edX", "100");
  Type("edY", "50");
  Type("eResamplePercent", "50");
  EXPECT_EQ(Text("lPixelSize"), "50 x 25");
  Type("eResamplePercent", "33");
  // 33 % of 50 is 16.5, which shows as 16.
  EXPECT_EQ(Text("lPixelSize"), "33 x 16");
  // A link has no number to show yet, and one linked side is enough to turn both into question
  // marks.
  Type("edX", "Src.Number of matches");
  EXPECT_EQ(Text("lPixelSize"), "? x ?");
}

TEST(TemplateFinder2ConfigStatic, PastedBitmapsArePaddedToSquares) {
  struct Case {
    int w, h;
    int top, left;  // padding before
  };
  // An odd difference puts the smaller half in front: 41 - 30 = 11 gives 5 columns on the left and
  // 6 on the right. A picture that is already square gets no padding.
  const Case cases[] = {{40, 30, 5, 0}, {30, 41, 0, 5}, {7, 7, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // Two grey levels side by side, so a picture shifted sideways or a wrong fill value would be
    // noticed.
    auto src = Gray(c.w, c.h, 0);
    for (int r = 0; r < c.h; ++r)
      for (int k = 0; k < c.w; ++k) src->ScanLine(r)[k] = static_cast<uint8_t>(k < c.w / 2 ? 100 : 201);
    std::unique_ptr<TBitmap> img, mask;
    TTemplateFinder2Config::PadToSquare(*src, img, mask);
    const int n = std::max(c.w, c.h);
    ASSERT_EQ(img->Width(), n);
    ASSERT_EQ(img->Height(), n);
    double sum = 0;
    for (int r = 0; r < c.h; ++r)
      for (int k = 0; k < c.w; ++k) sum += src->ScanLine(r)[k];
    // The padding takes the picture's rounded mean: halves of 100 and 201 average 150.5, and
    // lround makes that 151.
    const int mean = static_cast<int>(std::lround(sum / (c.w * c.h)));
    int masked = 0;
    for (int r = 0; r < n; ++r)
      for (int k = 0; k < n; ++k) {
        const bool inside = r >= c.top && r < c.top + c.h && k >= c.left && k < c.left + c.w;
        EXPECT_EQ(mask->ScanLine(r)[k], inside ? 255 : 0);
        if (!inside) {
          EXPECT_EQ(img->ScanLine(r)[k], mean);
          ++masked;
        } else {
          EXPECT_EQ(img->ScanLine(r)[k], src->ScanLine(r - c.top)[k - c.left]);
        }
      }
    // For 40 x 30 that is 1600 - 1200 = 400 masked pixels. The padding is masked out and the
    // picture itself stays unmasked.
    EXPECT_EQ(masked, n * n - c.w * c.h);
  }
}

TEST(TemplateFinder2ConfigStatic, AutomaticFactorFromTheSmallestMaskSide) {
  struct Case {
    std::vector<std::pair<int, int>> sizes;
    int factor;
  };
  // The smallest side over all the sizes counts: 32 gives 3. The result stays within 1 … 8, so 4
  // gives 1 and 200 gives 8. No sizes, or an empty one next to a 50 x 50, also give 1.
  const Case cases[] = {{{{64, 48}, {32, 32}}, 3}, {{{4, 4}}, 1}, {{{200, 200}}, 8}, {{}, 1}, {{{0, 0}, {50, 50}}, 1},
                        // round(s / 10) with halves to even
                        {{{25, 60}}, 2}, {{{45, 45}}, 4}, {{{70, 65}}, 6}, {{{35, 90}}, 4}};
  for (const Case& c : cases) EXPECT_EQ(TTemplateFinder2Config::AutoDecimateFactor(c.sizes), c.factor);
}

TEST_F(TemplateFinder2ConfigTest, TemplatesAreAddedPastedSquareAndDeleted) {
  ShowSetup();
  EXPECT_EQ(Tabs()->count(), 0);
  EXPECT_FALSE(Find<QToolButton>("bDelete")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("cbTemplateActive")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>("cbSquarePaste")->isEnabled());
  // With nothing on the clipboard the new template stays empty, which is why its date shows as
  // "-".
  Click("bAdd");
  ASSERT_EQ(Tabs()->count(), 1);
  EXPECT_TRUE(Find<QCheckBox>("cbTemplateActive")->isEnabled());
  EXPECT_EQ(Find<QLineEdit>("eSubThreshold")->text(), "100");
  EXPECT_EQ(Text("DateLabel"), "-");
  // A 40 x 30 bitmap on the clipboard, pasted square.
  auto bmp = BitmapOf(Texture(30, 40, 2));
  ASSERT_TRUE(CopyBitmapToClipboard(*bmp));
  // Lets the clipboard change reach the frame before the state of its paste button is read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Find<QToolButton>("bPaste")->isEnabled());
  Click("cbSquarePaste");
  Click("bPaste");
  EXPECT_EQ(Text("HeightLabel"), "40");
  EXPECT_EQ(Text("WidthLabel"), "40");
  EXPECT_EQ(Text("MaskedLabel"), "400/1600");  // 5 rows above and below
  EXPECT_EQ(Text("DateLabel"), QDate::currentDate().toString("yyyy-MM-dd"));
  // Automatic decimation follows: 40 / 10 = 4.
  EXPECT_EQ(Find<QLineEdit>("eDecimateFactor")->text(), "4");
  Type("eTemplateName", "first");
  Click("bAdd");  // the clipboard bitmap is pasted at once
  ASSERT_EQ(Tabs()->count(), 2);
  EXPECT_EQ(Text("HeightLabel"), "40");
  Type("eTemplateName", "second");
  // Going back to the first tab must bring up its own name; the one typed for the second is kept,
  // as the tool shows after ControlsToTool.
  Tabs()->setCurrentIndex(0);
  EXPECT_EQ(Find<QLineEdit>("eTemplateName")->text(), "first");
  frame->ControlsToTool();
  ASSERT_EQ(tool->Templates.size(), 2u);
  EXPECT_EQ(tool->Templates[1].Name, "second");
  EXPECT_FLOAT_EQ(tool->DecimateFactor.Value, 4);
  // Deleting the first renumbers; deleting the last leaves the empty panel.
  Click("bDelete");
  // The second template moves up: its tab is now labelled "1" and its values are shown.
  ASSERT_EQ(Tabs()->count(), 1);
  EXPECT_EQ(Tabs()->tabText(0), "1");
  EXPECT_EQ(Find<QLineEdit>("eTemplateName")->text(), "second");
  Click("bDelete");
  EXPECT_EQ(Tabs()->count(), 0);
  EXPECT_EQ(Text("HeightLabel"), "0");
  EXPECT_EQ(Text("MaskedLabel"), "0/0");
  EXPECT_EQ(Text("DateLabel"), "-");
  EXPECT_TRUE(Find<QLineEdit>("eTemplateName")->text().isEmpty());
  EXPECT_FALSE(Find<QLineEdit>("eTemplateName")->isEnabled());
  EXPECT_FALSE(Find<QToolButton>("bPaste")->isEnabled());  // no template to paste into
  // Deleting in the frame does not reach the tool by itself; its list is emptied here.
  frame->ControlsToTool();
  EXPECT_TRUE(tool->Templates.empty());
}

TEST_F(TemplateFinder2ConfigTest, ABadNumberChangesNothing) {
  AddTemplate(Texture(10, 10, 1), "one");
  // SetUp's frame does not know the template yet; this one loads it.
  Open();
  ShowSetup();
  Type("eCenterX", "77");
  Type("eTemplateAngle", "abc");
  // Both calls must refuse: ControlsToTool may not take over the good 77 while another field is
  // unreadable, or the tool would be left half changed.
  EXPECT_THROW(frame->ValidateControls(), std::exception);
  EXPECT_THROW(frame->ControlsToTool(), std::exception);
  EXPECT_FLOAT_EQ(tool->Center.x, 100);
  ASSERT_EQ(tool->Templates.size(), 1u);
  Type("eTemplateAngle", "5");
  frame->PageControl()->setCurrentWidget(frame->tsConstraints);
  Click("cbMaxCountActive");
  // Trailing text makes a number invalid; it is not read as 2.
  Type("eMaxCount", "2x");
  EXPECT_THROW(frame->ControlsToTool(), std::exception);
  EXPECT_FLOAT_EQ(tool->Center.x, 100);
  Type("eMaxCount", "2");
  frame->ControlsToTool();
  // The edits have waited in the controls through the failed attempts and now arrive together.
  EXPECT_FLOAT_EQ(tool->Center.x, 77);
  EXPECT_FLOAT_EQ(tool->Templates[0].Angle, 5);
}

// The clipboard rectangle is drawn over the image while the Setup page shows: green when it
// lies in the last ROI image (and can be taught from), blue otherwise.
TEST_F(TemplateFinder2ConfigTest, ClipboardRectanglePreviewAndTeaching) {
  AddTemplate(Texture(10, 10, 1), "one");
  // Teaching cuts from the ROI image of the last run, so a run has to come first.
  RunOnPicture();
  Open();
  frame->PageControl()->setCurrentWidget(frame->tsAdvanced);
  // Points are (row;column): rows 10 … 25, columns 12 … 27, inside the 60 x 60 ROI image.
  QApplication::clipboard()->setText("[(10;12)(10;27)(25;27)(25;12)]");
  QCoreApplication::processEvents();
  TOverlay* o = tool->Overlay();
  ASSERT_TRUE(o);
  EXPECT_EQ(o->FindItem("PasteROI"), nullptr);  // only while Setup shows
  ShowSetup();
  ASSERT_TRUE(frame->Previewing());
  TOverlayItem* item = o->FindItem("PasteROI");
  ASSERT_TRUE(item);
  EXPECT_EQ(static_cast<TOverlayPolygon*>(item)->edgeColor, 0x00FF00u);
  EXPECT_TRUE(Find<QToolButton>("bPaste")->isEnabled());
  // Teaching: the part of the ROI image becomes the shown template.
  Click("bPaste");
  // Both end rows count: 25 - 10 + 1 = 16.
  EXPECT_EQ(Text("HeightLabel"), "16");
  EXPECT_EQ(Text("WidthLabel"), "16");
  EXPECT_EQ(Text("MaskedLabel"), "0/256");
  const TBitmap& shown = frame->PaintBox->Shown();
  const void* roi = tool->RoiImage().Image.Get();
  // First and last pixel together show that the cut starts at row 10, column 12 and ends at row
  // 25, column 27, neither shifted nor scaled.
  EXPECT_EQ(shown.ScanLine(0)[0], kravik::matrRow<uint8_t>(roi, 10)[12]);
  EXPECT_EQ(shown.ScanLine(15)[15], kravik::matrRow<uint8_t>(roi, 25)[27]);
  // Partly outside: blue, and no paste.
  QApplication::clipboard()->setText("[(50;50)(50;70)(70;70)(70;50)]");
  QCoreApplication::processEvents();
  // Looked up again, because the clipboard change may have replaced the item.
  item = o->FindItem("PasteROI");
  ASSERT_TRUE(item);
  // Overlay colours keep blue in the high byte, so this is blue and not red.
  EXPECT_EQ(static_cast<TOverlayPolygon*>(item)->edgeColor, 0xFF0000u);
  EXPECT_FALSE(Find<QToolButton>("bPaste")->isEnabled());
  // Leaving the page removes the preview; so does closing the frame.
  frame->PageControl()->setCurrentWidget(frame->tsConstraints);
  EXPECT_EQ(o->FindItem("PasteROI"), nullptr);
  ShowSetup();
  EXPECT_NE(o->FindItem("PasteROI"), nullptr);
  // The overlay belongs to the tool and outlives the frame, so the frame has to take its preview
  // away when it closes.
  frame.reset();
  EXPECT_EQ(o->FindItem("PasteROI"), nullptr);
}

TEST_F(TemplateFinder2ConfigTest, TemplateCommandsShowInTheOpenFrame) {
  RunOnPicture();
  Open();
  ShowSetup();
  std::string answer;
  // Rows and columns 5 … 14 of the last ROI image make a template of 10 x 10. The open frame must
  // show it without being opened again.
  TZylCmd cmd("SET;OBJECT=TEMPLATE;NAME=taught;VALUE=[(5;5)(5;14)(14;14)(14;5)]");
  ASSERT_TRUE(tool->ExecuteCmd(cmd, answer));
  ASSERT_EQ(Tabs()->count(), 1);
  EXPECT_EQ(Find<QLineEdit>("eTemplateName")->text(), "taught");
  EXPECT_EQ(Text("HeightLabel"), "10");
  // With the frame open the command pastes the clipboard's area into it.
  QApplication::clipboard()->setText("[(0;0)(0;10)(20;10)(20;0)]");
  // The command's own area differs from the clipboard's on purpose: rows 0 … 20 and columns 0 … 10
  // give centre 10 and width 10, while rows 1 … 2 would give 1.5 and 1.
  TZylCmd roi("SET;OBJECT=ROI;VALUE=[(1;1)(1;2)(2;2)(2;1)]");
  ASSERT_TRUE(tool->ExecuteCmd(roi, answer));
  EXPECT_EQ(TextToFloat(Find<QLineEdit>("eCenterX")->text()), 10);
  EXPECT_EQ(TextToFloat(Find<QLineEdit>("edY")->text()), 10);
}

TEST_F(TemplateFinder2ConfigTest, ResamplingPageShowsTheLastRoiImage) {
  RunOnPicture();
  frame->PageControl()->setCurrentWidget(frame->tsResampling);
  // The run alone fills in nothing; the page waits for its button.
  EXPECT_TRUE(frame->sbZoom[1]->text().isEmpty());
  Click("bShowResampled");
  ASSERT_FALSE(frame->ResampledImage->IsEmpty());
  EXPECT_EQ(frame->ResampledImage->Bitmap()->Height(), 60);
  EXPECT_EQ(frame->sbZoom[1]->text(), "60x60");
  EXPECT_EQ(frame->sbZoom[4]->text(), "60x60");
  EXPECT_EQ(frame->sbRatio[1]->text(), "1.0 : 1");
  // Rows 10 … 30 and columns 10 … 40 are in view now, so this label follows the visible part:
  // 20x30, down from the whole 60x60.
  frame->ResampledImage->ZoomTo(Box2f{{10, 10}, {30, 40}});
  EXPECT_EQ(frame->sbZoom[4]->text(), "20x30");
}

}  // namespace
}  // namespace zyl
