/*
 * Drives the gap finder's configuration frame the way a user would, by clicks, typing and double
 * clicks, and compares what the controls show with what the tool holds. The base fixture builds
 * the frame, the tool list and a recording prompt; the derived fixtures add a temporary folder or
 * two search lines for the dialog tests. Edits live in the frame's polygon editor until Apply or a
 * save moves them into the tool, so many checks name which of the two sides they read. A tool
 * changed directly has to be shown again with Open or ToolToControls before its controls are
 * looked at. The last tests put a drawn scene and the clipboard behind the frame and watch the
 * overlay, the adjusted polygon and the sample series.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QtCharts/QLineSeries>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "checker/PolygonList.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/TextForms.h"
#include "foundation/VrkXXInifile.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/segment/GapScenes.h"
#include "tests/tools/segment/ui/SegmentFrameFixture.h"
#include "toolui/SampleDlg.h"
#include "tools/segment/PolyLineGapFinder.h"
#include "tools/segment/ui/CustomGapDialog4.h"
#include "tools/segment/ui/PolyLineGapFinderConfig.h"
#include "views/Overlay.h"

namespace zyl::segtest {
namespace {

using test::RunCmd;

// Shared base of the frame tests. It keeps the tool under test, the scene shown to it and the
// image arrays a test makes, and offers helpers that act on the open frame.
class PolyLineGapFinderConfigTest : public TSegmentFrameFixture<TPolyLineGapFinderConfig, TPolyLineGapFinder> {
 protected:
  // A failed ASSERT returns just from the function it stands in, so the base SetUp is wrapped to
  // stop here too; otherwise the code below would go on with a half-built fixture.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TSegmentFrameFixture::SetUp());
    gf = AddTool("TPolyLineGapFinder", "GF");
    ASSERT_TRUE(gf);
    Open(*gf);
  }
  // The arrays go last, after the fixture's own teardown and after the scene. They were taken off
  // the library's chain in Arr, so this loop is what releases them.
  void TearDown() override {
    TSegmentFrameFixture::TearDown();
    scene.reset();
    for (void* a : arrays) kravik::_delArr(GlobalArrState, a);
  }
  // A run as the list makes it: the overlay emptied first.
  bool RunOn(void* image) {
    // Items from an earlier run would otherwise still be found by name, and a check that an item
    // is absent could fail on a leftover.
    if (TOverlay* o = gf->Overlay()) o->Clear();
    return gf->Execute(image);
  }
  // Turns a matrix into an 8-bit image array for Execute. The array is unchained so that it
  // outlives the conversion, and recorded in arrays so that TearDown deletes it; callers must not
  // delete it themselves.
  void* Arr(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    arrays.push_back(a);
    return a;
  }
  // Selects a search line by a real click in the middle of its row. The index counts from 0. The
  // ASSERT ends this helper alone, so a caller carries on after a missing row, with the failure
  // recorded.
  void SelectLine(int i) {
    auto* l = Find<QListWidget>("clbVecNum", frame->StrArrEdit);
    ASSERT_TRUE(l && l->item(i));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
  }
  void ShowLinesPage() {
    frame->PageControl()->setCurrentWidget(Find<QWidget>("tsPolygons"));
    ASSERT_TRUE(frame->IsSearchLinesPage());
  }
  // Returns the text of the overlay item "message". No overlay, no such item and an item of
  // another type all give an empty string, so an empty result means that no message is shown,
  // whatever the cause.
  std::string Message() {
    TOverlay* o = gf->Overlay();
    auto* t = o ? dynamic_cast<TOverlayText*>(o->FindItem("message")) : nullptr;
    return t ? t->text : std::string();
  }
  // The L drawn as the camera's picture, a line along its top edge in the tool.
  void ShowL() {
    scene = std::make_unique<TCachedScene>(list);
    scene->Show(DrawL());
  }
  TPolyLineGapFinder* gf = nullptr;
  std::unique_ptr<TCachedScene> scene;
  std::vector<void*> arrays;
};

TEST_F(PolyLineGapFinderConfigTest, EverySettingRoundTripsThroughItsControl) {
  // The callback brings a binding's control into a state where it accepts input. Bindings that
  // need no preparation fall through both conditions.
  RoundTripEveryBinding(*gf, [this](const segmentui::TKeyBinding& b) {
    // the wizard's settings are shown with "Show settings"
    if (std::string(b.Group).rfind("gbAutofit", 0) == 0 && !Find<QCheckBox>("cbWShow")->isChecked()) {
      // The page has to be showing before the box can be clicked. The click is made just while the
      // box is unchecked, since a second click would hide the settings again.
      ShowPage("cbWShow");
      Click("cbWShow");
    }
    // a blob count takes input once its box is on
    const std::string n = b.Name;
    if (n == "eMinBlobCount" || n == "eMaxBlobCount") {
      // Dropping the leading "e" gives the switch's name: "eMinBlobCount" becomes "MinBlobCount"
      // and then "cbActiveMinBlobCount".
      const std::string box = "cbActive" + n.substr(1);
      if (!Find<QCheckBox>(box.c_str())->isChecked()) {
        ShowPage(box.c_str());
        Click(box.c_str());
      }
    }
  });
}

TEST_F(PolyLineGapFinderConfigTest, CaptionsAndItems) {
  EXPECT_EQ(Text("cbReadFileAtStartup"), "Always read from file at startup (overwrite VRK)");
  EXPECT_EQ(Text("lShortWidth"), "Line width  (pixels)");
  EXPECT_EQ(Text("lShortLength"), "Max length (pixels)");
  EXPECT_EQ(Text("bShowTrace"), "Show search line popup");
  EXPECT_EQ(Find<QGroupBox>("gbBlobSearch")->title(), "Blob analysis");
  EXPECT_EQ(Items("cbPolarity"), QStringList({"All gaps (dark and bright)", "Positive (bright gaps)", "Negative (dark gaps)"}));
  // Both searches must offer the same polarities in the same order, because the choice is handled
  // by its index: index 2 is "Negative (dark gaps)" in either box.
  EXPECT_EQ(Items("cbShortPolarity"), Items("cbPolarity"));
  EXPECT_EQ(Items("cbWPolarity"), QStringList({"All (ignore polarity)", "Bright lines", "Dark lines"}));
  EXPECT_EQ(Items("cbWEdgeMode"), QStringList({"Peaks", "Threshold"}));
  QStringList pages;
  for (int i = 0; i < frame->PageControl()->count(); ++i) pages << frame->PageControl()->tabText(i);
  EXPECT_EQ(pages, QStringList({"General", "Setup", "Advanced", "Search lines", "Visualisation", "Results"}));
  // the wizard's values are constants: no browse buttons
  for (const char* n : {"eStep", "eShortLength", "eMinBlobCount"}) EXPECT_TRUE(frame->findChild<QWidget*>(QString("bBrowse") + (n + 1))) << n;
  // These names carry no leading "e", so they are joined as they stand: "WTraceStart" gives
  // "bBrowseWTraceStart", which must not exist.
  for (const char* n : {"WTraceStart", "WFitTolerance", "WPThreshold"}) EXPECT_FALSE(frame->findChild<QWidget*>(QString("bBrowse") + n)) << n;
}

// Each switch with the controls it enables, checked as the tool starts and after a click.
TEST_F(PolyLineGapFinderConfigTest, SwitchesEnableTheirControls) {
  struct {
    const char* sw;
    std::vector<const char*> controls;
  } cases[] = {
      {"cbLongSearch", {"eStep", "bBrowseStep", "eWidth", "eBase", "eCount", "eThreshold", "bBrowseThreshold", "cbPolarity"}},
      {"cbShortSearch",
       {"eShortStep", "eShortLength", "cbShortPolarity", "rbAbove", "rbBelow", "rbPercent", "rbPercentile", "eBlobThreshold",
        "eMinBlobArea", "cbAllowSmall", "cbWideblob", "eResampleCount", "cbActiveMinBlobCount", "cbActiveMaxBlobCount"}},
      {"cbAutoFit", {"eWTraceStart", "eWTraceStop", "eWTraceLineCount", "cbWPThresholdActive", "eWThreshold", "cbWPolarity",
                     "cbWEdgeMode", "eWFitTolerance"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.sw);
    ShowPage(c.sw);
    // Two rounds cover both positions of the switch, and the second click puts it back where it
    // started. The cases therefore do not depend on each other, and the test need not know which
    // position a new tool starts in.
    for (int round = 0; round < 2; ++round) {
      const bool on = Find<QCheckBox>(c.sw)->isChecked();
      for (const char* n : c.controls) EXPECT_EQ(Find<QWidget>(n)->isEnabled(), on) << n;
      Click(c.sw);
    }
  }
  // the blob counts also follow their own switches
  Click("cbShortSearch");
  // The clicks below are meaningful just while the short search is on, since with it off the count
  // boxes are disabled themselves.
  ASSERT_TRUE(Find<QCheckBox>("cbShortSearch")->isChecked());
  for (const char* sw : {"cbActiveMinBlobCount", "cbActiveMaxBlobCount"}) {
    // Skipping the 8 characters of "cbActive" leaves the common part of the names:
    // "cbActiveMinBlobCount" leads to "eMinBlobCount" and "bBrowseMinBlobCount".
    const std::string edit = std::string("e") + (sw + 8), browse = std::string("bBrowse") + (sw + 8);
    for (int round = 0; round < 2; ++round) {
      Click(sw);
      const bool on = Find<QCheckBox>(sw)->isChecked();
      EXPECT_EQ(Find<QWidget>(edit.c_str())->isEnabled(), on) << edit;
      EXPECT_EQ(Find<QWidget>(browse.c_str())->isEnabled(), on) << browse;
    }
  }
  Click("cbShortSearch");
  EXPECT_FALSE(Find<QWidget>("eMinBlobCount")->isEnabled());
  // shown from the tool, a blob count follows its own box alone; a click on the short search
  // sets it with the rest of its groups
  gf->P.Set("ShortSearch", 0);
  gf->P.Set("ActiveMinBlobCount", 1);
  gf->P.Set("ActiveMaxBlobCount", 0);
  // P.Set changes the tool without touching the controls, so the frame has to be filled again
  // before they can reflect the values.
  frame->ToolToControls(*gf);
  EXPECT_TRUE(Find<QWidget>("eMinBlobCount")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("bBrowseMinBlobCount")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("eMaxBlobCount")->isEnabled());
  // The box itself is off with the short search, although the edit it governs was just found
  // enabled. Filling the frame and clicking the switch follow different rules, and both are pinned
  // here.
  EXPECT_FALSE(Find<QWidget>("cbActiveMinBlobCount")->isEnabled());
  Click("cbShortSearch");
  // The maximum's own box is still unchecked at this point; the edit is enabled purely because the
  // click switched its whole group on.
  EXPECT_TRUE(Find<QWidget>("eMaxBlobCount")->isEnabled());
  Click("cbShortSearch");
  EXPECT_FALSE(Find<QWidget>("eMinBlobCount")->isEnabled());
}

// Follows the maximum count through a chain of clicks, starting with the short search on and both
// count boxes off. Each step builds on the state the one before it left, so the order of the
// clicks matters.
TEST_F(PolyLineGapFinderConfigTest, ABlobCountChangesOnlyWithItsOwnBoxOrTheShortSearch) {
  gf->P.Set("ShortSearch", 1);
  gf->P.Set("ActiveMinBlobCount", 0);
  gf->P.Set("ActiveMaxBlobCount", 0);
  frame->ToolToControls(*gf);
  ShowPage("cbShortSearch");
  // With its box off, the edit starts disabled even though the short search is on. This is the
  // state that the two clicks below change.
  EXPECT_FALSE(Find<QWidget>("eMaxBlobCount")->isEnabled());
  // the short search off and on again sets both counts with its groups
  Click("cbShortSearch");
  Click("cbShortSearch");
  EXPECT_TRUE(Find<QWidget>("eMaxBlobCount")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("bBrowseMaxBlobCount")->isEnabled());
  // the other count's box and any other switch leave it so
  Click("cbActiveMinBlobCount");
  Click("cbAllowSmall");
  Click("cbLongSearch");
  EXPECT_TRUE(Find<QWidget>("eMaxBlobCount")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("eMinBlobCount")->isEnabled());
  // its own box sets it
  Click("cbActiveMaxBlobCount");
  // The box was unchecked up to here, so the first click checked it and this one clears it. The
  // edit has to end disabled although the short search is still on.
  Click("cbActiveMaxBlobCount");
  EXPECT_FALSE(Find<QWidget>("eMaxBlobCount")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("bBrowseMaxBlobCount")->isEnabled());
}

TEST_F(PolyLineGapFinderConfigTest, TheWizardSettingsShowAndTheirThresholdLabel) {
  ShowLinesPage();
  EXPECT_FALSE(Find<QCheckBox>("cbWShow")->isChecked());
  EXPECT_FALSE(frame->gbAutofit->isVisible());
  Click("cbWShow");
  EXPECT_TRUE(frame->gbAutofit->isVisible());
  Click("cbAutoFit");
  ASSERT_TRUE(Find<QCheckBox>("cbAutoFit")->isChecked());
  // Remembered so that the check after the loop can show that two clicks brought the switch back
  // to its starting position.
  const bool percent = Find<QCheckBox>("cbWPThresholdActive")->isChecked();
  for (int round = 0; round < 2; ++round) {
    const bool on = Find<QCheckBox>("cbWPThresholdActive")->isChecked();
    EXPECT_EQ(Text("lWThreshold"), on ? "Min threshold" : "Threshold");
    EXPECT_EQ(Find<QWidget>("eWPThreshold")->isEnabled(), on);
    Click("cbWPThresholdActive");
  }
  EXPECT_EQ(Find<QCheckBox>("cbWPThresholdActive")->isChecked(), percent);
  // switched off with the wizard, the percent edit stays off
  if (!percent) Click("cbWPThresholdActive");
  // The percent switch is checked at this point, so the edit can go off just because the wizard is
  // switched off. The label keeps the wording for a checked percent switch.
  Click("cbAutoFit");
  EXPECT_FALSE(Find<QWidget>("eWPThreshold")->isEnabled());
  EXPECT_EQ(Text("lWThreshold"), "Min threshold");
}

TEST_F(PolyLineGapFinderConfigTest, TheWizardSettingsShowTheirWholeLabels) {
  ShowLinesPage();
  if (!Find<QCheckBox>("cbWShow")->isChecked()) Click("cbWShow");
  ASSERT_TRUE(frame->gbAutofit->isVisible());
  // as large as the configuration dialog shows it
  frame->resize(860, 520);
  // Lets the layout take the new size first; the label widths measured below would otherwise
  // belong to the old one.
  QApplication::processEvents();
  for (QLabel* l : frame->gbAutofit->findChildren<QLabel*>()) {
    // A hidden label need not have been laid out, and an empty one has no text to cut off, so
    // neither says anything about clipping.
    if (!l->isVisible() || l->text().isEmpty()) continue;
    EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
  }
}

TEST_F(PolyLineGapFinderConfigTest, ASearchLineWithMatchSettingsCanDropThem) {
  // custom match is not offered here, but a line that carries such settings can go back to
  // the defaults
  gf->Polygons.SetPolygonText(gf->Polygons.Add(), "{(10;10)(10;90)}");
  // Index 0 is the line just added. The settings are put straight into the tool, because the
  // frame's own button for them is disabled, as checked below.
  gf->Polygons.SetCustomMatch(0, {4, 1, 50, 0});
  Open(*gf);
  ShowPage("StrArrEdit");
  auto* rows = frame->StrArrEdit->findChild<QListWidget*>("clbVecNum");
  ASSERT_TRUE(rows && rows->count() == 1);
  // The default button acts on the selected row, so the line has to be selected first.
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(0)).center());
  auto* b = frame->StrArrEdit->findChild<QPushButton*>("bDefaultMatch");
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->isEnabled());
  EXPECT_FALSE(frame->StrArrEdit->findChild<QPushButton*>("bCustomMatch")->isEnabled());
  QTest::mouseClick(b, Qt::LeftButton);
  // Read from the editor's polygons, not from the tool's: nothing has been applied yet, so the
  // settings are gone just on the frame's side.
  EXPECT_TRUE(frame->StrArrEdit->Polygons().GetCustomMatch(0).empty());
}

TEST_F(PolyLineGapFinderConfigTest, ThePositionGroupIsHiddenWhileTheOffsetsAreFixed) {
  // a new tool shows it; read with both offsets 0 it is hidden
  test::ShowPagesOf(frame->gbOffset);
  EXPECT_TRUE(frame->gbOffset->isVisible());
  TVrkXXInifile store("Tools");
  gf->WriteConfig(store, "GF");
  // Reading is the step that fixes the offsets. Both are 0 in the store, so OffsetsFixed is set,
  // and the frame opened next hides the group.
  gf->ReadConfig(store, "GF");
  ASSERT_TRUE(gf->OffsetsFixed);
  Open(*gf);
  test::ShowPagesOf(frame->gbOffset);
  EXPECT_FALSE(frame->gbOffset->isVisible());
  // offsets set after reading keep the group hidden until the settings are read again
  gf->P.Set("OffsetX", 3);
  Open(*gf);
  test::ShowPagesOf(frame->gbOffset);
  EXPECT_FALSE(frame->gbOffset->isVisible());
  gf->WriteConfig(store, "GF");
  // The stored X offset is now 3, so this read no longer finds both offsets at 0 and the group
  // comes back.
  gf->ReadConfig(store, "GF");
  Open(*gf);
  test::ShowPagesOf(frame->gbOffset);
  EXPECT_TRUE(frame->gbOffset->isVisible());
  EXPECT_EQ(Text("eOffsetX"), "3");
}

// The groups stacked in one column of a page put their fields, and their "..." buttons, at one
// x; the radio buttons of a captioned row start in the field column.
TEST_F(PolyLineGapFinderConfigTest, AColumnsGroupsPutTheirFieldsAtOneX) {
  test::ExpectFieldsStartAtOneX(frame.get(), {"eOffsetX", "eOffsetY", "eSelection"});
  test::ExpectFieldsStartAtOneX(frame.get(), {"eBlobThreshold", "rbAbove", "rbPercent", "eMinBlobArea", "eMinBlobCount"});
  test::ExpectFieldsStartAtOneX(frame.get(), {"bBrowseBlobThreshold", "bBrowseMinBlobArea", "bBrowseResampleCount",
                                              "bBrowseMinBlobCount", "bBrowseMaxBlobCount"});
  // each pair in one row, the second button right of the first
  for (auto [first, second] : {std::pair{"rbAbove", "rbBelow"}, std::pair{"rbPercent", "rbPercentile"}}) {
    QWidget* a = Find<QWidget>(first);
    QWidget* b = Find<QWidget>(second);
    ASSERT_TRUE(a && b);
    // Positions are taken relative to the frame, so the comparison holds even if the two buttons
    // have different parent widgets.
    EXPECT_EQ(b->mapTo(frame.get(), QPoint()).y(), a->mapTo(frame.get(), QPoint()).y()) << second;
    // The first button's right edge is the limit: one that starts at x 100 and is 60 wide needs
    // the second to start at 160 or further right.
    EXPECT_GE(b->mapTo(frame.get(), QPoint()).x(), a->mapTo(frame.get(), QPoint(a->width(), 0)).x()) << second;
  }
}

// Adds a folder of its own on disk, under which the definition file names typed into the frame are
// resolved.
class GapFrameFileTest : public PolyLineGapFinderConfigTest {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("zyl_gapframe_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_NO_FATAL_FAILURE(PolyLineGapFinderConfigTest::SetUp());
    // Set after the base SetUp has run. With it, a bare name such as "lines.txt" is read and
    // written inside the folder.
    list.BasePath = folder.string();
  }
  void TearDown() override {
    PolyLineGapFinderConfigTest::TearDown();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
};

TEST_F(GapFrameFileTest, LoadAndSaveTheDefinitionFile) {
  // the editor's unapplied lines are what is saved
  frame->StrArrEdit->SetPolygons(nullptr);
  TXPolygonList lines;
  lines.SetPolygonText(lines.Add(), "[(40;30)(40;140)]");
  lines.SetPolygonText(lines.Add(), "{(1;2)(3;4)(5;6)}");
  frame->StrArrEdit->SetPolygons(&lines);
  ShowPage("eFilename");
  Type("eFilename", "lines.txt");
  Click("bSave");
  EXPECT_TRUE(prompt->Messages().isEmpty()) << prompt->LastMessage().toStdString();
  ASSERT_TRUE(std::filesystem::exists(folder / "lines.txt"));
  // Saving has also put the editor's two lines into the tool, without an Apply in between.
  EXPECT_EQ(gf->Polygons.Count(), 2);
  // loaded straight into the tool and the editor
  ASSERT_TRUE(RunCmd(*gf, "DELETEALL"));
  // The command empties the tool alone. Opening it again empties the editor too, so the lines
  // counted after the load must have come from the file.
  Open(*gf);
  EXPECT_EQ(frame->StrArrEdit->Polygons().Count(), 0);
  Type("eFilename", "lines.txt");
  Click("bLoad");
  EXPECT_EQ(gf->Polygons.Count(), 2);
  EXPECT_EQ(frame->StrArrEdit->Polygons().Count(), 2);
  // Index 1 is the second line saved, the brace polygon with three points, so both the order and
  // the points came through the file.
  EXPECT_EQ(frame->StrArrEdit->Polygons().GetPoints(1).size(), 3u);

  // Each message is a fragment looked for within the text shown, not the whole text. The rows
  // cover an empty name for both buttons, a path that leaves the base folder and a file that does
  // not exist.
  struct {
    const char* name;
    const char* button;
    std::string message;
  } failures[] = {
      {"", "bLoad", "Error reading file: "},
      {"", "bSave", "Error writing file: "},
      {"../outside.txt", "bLoad", "outside"},
      {"missing.txt", "bLoad", "missing.txt"},
  };
  for (auto& f : failures) {
    SCOPED_TRACE(std::string(f.button) + " " + f.name);
    // The prompt collects messages over the whole test, so each case counts from here and must add
    // exactly one.
    const qsizetype before = prompt->Messages().size();
    Type("eFilename", f.name);
    Click(f.button);
    ASSERT_EQ(prompt->Messages().size(), before + 1);
    EXPECT_NE(prompt->LastMessage().toStdString().find(f.message), std::string::npos) << prompt->LastMessage().toStdString();
    EXPECT_EQ(frame->StrArrEdit->Polygons().Count(), 2);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "outside.txt"));
}

TEST_F(GapFrameFileTest, TheBrowseButtonTakesTheChosenName) {
  ShowPage("eFilename");
  Type("eFilename", "old.txt");
  prompt->FileNames = {""};
  Click("bBrowseFilename");
  // An empty answer from the file prompt leaves the typed name as it was.
  EXPECT_EQ(Text("eFilename"), "old.txt");
  prompt->FileNames = {"new.txt"};
  Click("bBrowseFilename");
  EXPECT_EQ(Text("eFilename"), "new.txt");
  ASSERT_FALSE(prompt->Records.empty());
  EXPECT_EQ(prompt->Records.back().Text, "Line definition file");
}

// ---- the custom gap settings of one search line ----

class GapDialogTest : public PolyLineGapFinderConfigTest {
 protected:
  // Gives the tool values that are easy to recognise in the dialog, then two vertical search lines
  // at x 40 and x 60. Open comes after all of this, since the frame shows the tool as it was when
  // opened.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PolyLineGapFinderConfigTest::SetUp());
    gf->P.Set("ShortLength", 4.5);
    gf->P.Set("Step", 1.25);
    gf->P.Set("ShortPolarity", 2);
    ASSERT_TRUE(RunCmd(*gf, "ADD;OBJECT=ROI;VALUE=[(40;30)(40;140)]"));
    ASSERT_TRUE(RunCmd(*gf, "ADD;OBJECT=ROI;VALUE=[(60;30)(60;140)]"));
    Open(*gf);
    ShowLinesPage();
  }
  // A double click on line i opens its dialog, driven by `drive`.
  void EditLine(int i, const std::function<int(TCustomGapDlg4&)>& drive) {
    SelectLine(i);
    int shown = 0;
    // The handler stands in for the dialog's exec: its return value decides between OK and Cancel.
    // A dialog of another class is reported and rejected, so the test goes on instead of waiting
    // for input.
    prompt->OnExec = [drive, &shown](QDialog& d) {
      ++shown;
      auto* g = qobject_cast<TCustomGapDlg4*>(&d);
      EXPECT_TRUE(g);
      return g ? drive(*g) : QDialog::Rejected;
    };
    auto* l = Find<QListWidget>("clbVecNum", frame->StrArrEdit);
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
    EXPECT_EQ(shown, 1);
    // The handler refers to the local counter, so it must not stay installed once this function
    // returns.
    prompt->OnExec = nullptr;
  }
  // The line's record as the editor holds it, before any Apply. An empty array means that the line
  // has no values of its own and follows the tool.
  floatArr Custom(int i) { return frame->StrArrEdit->Polygons().GetCustomTrace(i); }
  // Reads a control as text, whichever kind it is. A combo box yields its index, so "2" in a
  // polarity box stands for its third item.
  static QString Field(TCustomGapDlg4& d, const char* name) {
    QWidget* w = d.findChild<QWidget*>(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return QString::number(c->currentIndex());
    ADD_FAILURE() << name;
    return {};
  }
};

// The names run in the order of the record: the first belongs to slot 1 and the thirteenth,
// "iShortLength", to slot 13. Slot 0 holds the leading 4.
const char* const kMarks[] = {"iTraceStep",       "iTraceWidth",       "iSmoothBase",         "iSmoothCount", "iEdgeThreshold",
                              "iPolarity",        "iShortTraceStep",   "iShortTraceWidth",    "iShortSmoothBase",
                              "iShortSmoothCount", "iShortEdgeThreshold", "iShortPolarity", "iShortLength"};

TEST_F(GapDialogTest, OkWithoutChangesKeepsFollowingTheTool) {
  std::string title;
  EditLine(0, [&](TCustomGapDlg4& d) {
    title = d.windowTitle().toStdString();
    EXPECT_EQ(Field(d, "eTraceStep"), "1.25");
    EXPECT_EQ(Field(d, "eShortLength"), "4.5");
    EXPECT_EQ(Field(d, "cbShortPolarity"), "2");
    // A mark of 0 says that the value equals the tool's, 1 that it differs, and -1 that no mark is
    // shown under that name.
    for (const char* m : kMarks) EXPECT_EQ(d.MarkOf(m), 0) << m;
    return QDialog::Accepted;
  });
  EXPECT_EQ(title, "Polygon properties");
  EXPECT_TRUE(Custom(0).empty());
  // each mark stands left of its row's caption and value, as in the trace and match dialogs
  EditLine(0, [&](TCustomGapDlg4& d) {
    for (const char* m : {"iTraceStep", "iShortLength"}) {
      QWidget* mark = d.findChild<QWidget*>(m);
      auto* grid = mark ? qobject_cast<QGridLayout*>(mark->parentWidget()->layout()) : nullptr;
      EXPECT_TRUE(grid) << m;
      if (!grid) continue;
      int row, column, rs, cs;
      grid->getItemPosition(grid->indexOf(mark), &row, &column, &rs, &cs);
      EXPECT_EQ(column, 0) << m;
      // Replacing the leading "i" with "e" leads from the mark to its edit: "iTraceStep" to
      // "eTraceStep".
      QWidget* value = d.findChild<QWidget*>(QString("e") + (m + 1));
      int vrow, vcolumn;
      grid->getItemPosition(grid->indexOf(value), &vrow, &vcolumn, &rs, &cs);
      EXPECT_EQ(vrow, row) << m;
      EXPECT_GT(vcolumn, column) << m;
    }
    return QDialog::Rejected;
  });
  ASSERT_EQ(prompt->Records.back().Text, "TCustomGapDlg4");
}

TEST_F(GapDialogTest, ChangedValuesAreMarkedAndKeptWithTheirDecimals) {
  EditLine(0, [](TCustomGapDlg4& d) {
    test::TypeInto(d.findChild<QLineEdit*>("eShortLength"), "2.75");
    test::ChooseIn(d.findChild<QComboBox*>("cbPolarity"), "Negative (dark gaps)");
    test::TypeInto(d.findChild<QLineEdit*>("eTraceWidth"), "7.9");
    EXPECT_EQ(d.MarkOf("iShortLength"), 1);
    EXPECT_EQ(d.MarkOf("iPolarity"), 1);
    EXPECT_EQ(d.MarkOf("iTraceWidth"), 1);
    EXPECT_EQ(d.MarkOf("iShortStep"), -1);  // no such mark
    EXPECT_EQ(d.MarkOf("iTraceStep"), 0);
    return QDialog::Accepted;
  });
  floatArr r = Custom(0);
  // A record is written whole, not just the changed fields: the leading 4, thirteen values and
  // seven zeros. The untouched step thus appears in slot 1 with the tool's 1.25.
  ASSERT_EQ(r.size(), 21u);
  EXPECT_EQ(r[0], 4);
  EXPECT_FLOAT_EQ(r[1], 1.25f);
  EXPECT_EQ(r[2], 7);  // an integer value is truncated
  EXPECT_EQ(r[6], 2);
  EXPECT_FLOAT_EQ(r[13], 2.75f);
  for (int i = 14; i < 21; ++i) EXPECT_EQ(r[static_cast<size_t>(i)], 0) << i;
  EXPECT_TRUE(Custom(1).empty());
  // shown again with the decimals and its marks; OK unchanged keeps the record
  EditLine(0, [](TCustomGapDlg4& d) {
    EXPECT_EQ(Field(d, "eShortLength"), "2.75");
    EXPECT_EQ(d.MarkOf("iShortLength"), 1);
    EXPECT_EQ(d.MarkOf("iShortTraceStep"), 0);
    return QDialog::Accepted;
  });
  EXPECT_FLOAT_EQ(Custom(0)[13], 2.75f);
  // Cancel keeps it whatever was typed
  EditLine(0, [](TCustomGapDlg4& d) {
    test::TypeInto(d.findChild<QLineEdit*>("eShortLength"), "9");
    return QDialog::Rejected;
  });
  EXPECT_FLOAT_EQ(Custom(0)[13], 2.75f);
  // "Set default" marks every value equal, and OK then drops the record
  EditLine(0, [](TCustomGapDlg4& d) {
    test::ClickOn(d.findChild<QPushButton*>("bSetDefault"));
    for (const char* m : kMarks) EXPECT_EQ(d.MarkOf(m), 0) << m;
    EXPECT_EQ(Field(d, "eShortLength"), "4.5");
    return QDialog::Accepted;
  });
  EXPECT_TRUE(Custom(0).empty());
  // the record reaches the tool on apply, and its search uses it
  EditLine(1, [](TCustomGapDlg4& d) {
    test::TypeInto(d.findChild<QLineEdit*>("eTraceStep"), "0.5");
    return QDialog::Accepted;
  });
  Apply();
  ASSERT_EQ(gf->Polygons.GetCustomTrace(1).size(), 21u);
  EXPECT_FLOAT_EQ(gf->Polygons.GetCustomTrace(1)[1], 0.5f);
}

TEST(CustomGapDlg4, TextsThatAreNoRecordLeaveTheControls) {
  TCustomGapDlg4 d;
  // A complete record in text form. Slot 13 is 6.25, the short length that the rejected texts
  // below must leave in its edit.
  const std::string def = FloatArrToStr({4, 1.5f, 3, 2, 1, 20, 0, 1, 3, 2, 1, 20, 1, 6.25f, 0, 0, 0, 0, 0, 0, 0}, 2, 5);
  d.SetDefault(def);
  d.SetValues(def);
  // marks wait until the dialog is shown
  EXPECT_EQ(d.MarkOf("iTraceStep"), -1);
  d.show();
  EXPECT_EQ(d.MarkOf("iTraceStep"), 0);
  std::string version5 = def;
  // In a text that opens with "((4", position 2 is the digit of the first number. Changing that
  // alone makes the text unacceptable, although its length is still right.
  version5[2] = '5';
  // The five texts fail for different reasons: nothing at all, a short array starting with 3, a
  // wrong first number, no array, and the right first number with too few values.
  for (const std::string& bad : {std::string(), std::string("((3)(1)(2))"), version5, std::string("abc"), std::string("((4)(1)(2)(3))")}) {
    SCOPED_TRACE(bad);
    d.SetValues(bad);
    EXPECT_EQ(d.findChild<QLineEdit*>("eShortLength")->text(), "6.25");
  }
  // a default that is no record shows no marks
  d.SetDefault("((1)(2))");
  d.findChild<QLineEdit*>("eTraceStep")->setText("9");
  EXPECT_EQ(d.MarkOf("iTraceStep"), 0);
  d.SetDefault(def);
  // Compares again after the default was replaced: the edit holds 9 against a default of 1.5, so
  // the mark turns to 1.
  d.ShowDifferences();
  EXPECT_EQ(d.MarkOf("iTraceStep"), 1);
  // values that are no numbers count as 0
  d.findChild<QLineEdit*>("eSmoothBase")->setText("x");
  const floatArr r = StrToFloatArr(d.GetValues(), 0);
  ASSERT_EQ(r.size(), 21u);
  EXPECT_EQ(r[3], 0);
  EXPECT_FLOAT_EQ(r[1], 9);
}

TEST(CustomGapDlg4, NumbersOrZero) {
  // Both functions accept surrounding blanks but no trailing letters, so "3x" gives 0. The integer
  // form cuts toward zero, -2.9 becoming -2, and 1e40, too large for a float, counts as 0 in both.
  struct {
    const char* text;
    int i;
    float f;
  } cases[] = {{"12", 12, 12}, {" 7 ", 7, 7}, {"2.9", 2, 2.9f}, {"-2.9", -2, -2.9f}, {"", 0, 0},
               {"abc", 0, 0},  {"1e40", 0, 0}, {"nan", 0, 0},   {"3x", 0, 0}};
  for (auto& c : cases) {
    EXPECT_EQ(StrToIntOrZero(c.text), c.i) << c.text;
    EXPECT_FLOAT_EQ(StrToFloatOrZero(c.text), c.f) << c.text;
  }
}

// ---- the polygon adjustment and the samples dialog ----

TEST_F(PolyLineGapFinderConfigTest, AutofitAdjustsAPastedPolygonOnce) {
  ShowL();
  ShowLinesPage();
  Click("cbAutoFit");
  ASSERT_TRUE(Find<QCheckBox>("cbAutoFit")->isChecked());
  gf->CopyText("{(37;30)(44;146)(120;153)}");
  // The clipboard change reaches the frame through the event loop, and the frame then writes the
  // clipboard itself, so several rounds are run to let both steps finish.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Message(), "Polygon adjusted: 3 of 3 points");
  XYfArr pts;
  int kind = -1;
  ASSERT_TRUE(gf->PasteRoiPoints(kind, pts));
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(kind, lkBrace);
  // The corner was pasted at x 37 and belongs on the drawn edge at 40; half a pixel is the
  // tolerance. The next check does the same for the second corner, from y 146 to 150.
  EXPECT_NEAR(pts[0].x, 40, 0.5);
  EXPECT_NEAR(pts[1].y, 150, 0.5);
  // The tool remembers the polygon it wrote to the clipboard. That is how the frame recognises its
  // own result and does not adjust it a second time.
  EXPECT_TRUE(SameXYfArr(gf->AdjustedPolygon, pts));
  // the adjusted polygon written back is not adjusted again
  gf->Overlay()->DeleteItem("message");
  // The old message was deleted first, so any text found afterwards could come just from a new
  // adjustment. Calling the handler directly repeats the notice for an unchanged clipboard.
  frame->ClipboardChanged();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Message(), "");
}

TEST_F(PolyLineGapFinderConfigTest, AutofitNeedsItsSwitchAndThePageAndUsesTheUnappliedValues) {
  ShowL();
  const std::string rough = "{(37;30)(44;146)(120;153)}";
  // off, then on but another page shown: the clipboard stays
  ShowLinesPage();
  gf->CopyText(rough);
  QCoreApplication::processEvents();
  Click("cbAutoFit");
  ShowPage("eStep");
  // Differs from the rough polygon in one number, 31 instead of 30, so the text read back is known
  // to be this one and not the earlier copy.
  gf->CopyText("{(37;31)(44;146)(120;153)}");
  QCoreApplication::processEvents();
  EXPECT_EQ(gf->PasteText(), "{(37;31)(44;146)(120;153)}");
  EXPECT_EQ(Message(), "");
  // the frame's trace line count, not yet applied, is the one used
  ShowLinesPage();
  Click("cbWShow");
  Type("eWTraceLineCount", "1");
  // If the tool already held 1, the failure below could not show that the value came from the
  // frame.
  ASSERT_NE(gf->P.I("WTraceLineCount"), 1);
  gf->CopyText(rough);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Message(), "Polygon adjustment failed");
  // nothing moved: the polygon comes back as drawn, once
  EXPECT_TRUE(SameXYfArr(StrToXYfArr(gf->PasteText()), StrToXYfArr(rough)));
  // A failed adjustment is remembered as well, with the points unchanged, just like a successful
  // one.
  EXPECT_TRUE(SameXYfArr(gf->AdjustedPolygon, StrToXYfArr(rough)));
}

TEST_F(PolyLineGapFinderConfigTest, TheSamplesDialogShowsTheChosenSearchLines) {
  ASSERT_TRUE(RunCmd(*gf, "ADD;OBJECT=ROI;VALUE=[(40;30)(40;140)]"));
  ASSERT_TRUE(RunCmd(*gf, "ADD;OBJECT=ROI;VALUE=[(100;30)(100;140)]"));
  Open(*gf);
  ShowPage("eSelection");
  Type("eSelection", "2");
  // The run reads the selection from the tool, so the typed value has to be applied first. Lines
  // are numbered from 1 here: "2" is the line at x 100.
  Apply();
  auto* dlg = qobject_cast<TSampleDlg*>(frame->SampleDlg());
  ASSERT_TRUE(dlg);
  Click("bShowTrace");
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->windowTitle(), "Search line samples");
  void* image = Arr(DrawL());
  ASSERT_TRUE(RunOn(image));
  EXPECT_FALSE(dlg->FindSeries("Search line 1"));
  // one sample a pixel along the 110 pixels of line 2
  QLineSeries* s = dlg->FindSeries("Search line 2");
  ASSERT_TRUE(s);
  // The line runs from y 30 to 140, which is 110 pixels; the limit of 100 leaves room for samples
  // missing at the ends.
  EXPECT_GE(s->count(), 100);
  // the centre axes of every line while the search lines page shows, else of the first only
  EXPECT_TRUE(gf->Overlay()->FindItem("CenterAxes.1"));
  EXPECT_FALSE(gf->Overlay()->FindItem("CenterAxes.2"));
  ShowLinesPage();
  // The axes are drawn during a run, so changing the page shows its effect just after another one.
  ASSERT_TRUE(RunOn(image));
  EXPECT_TRUE(gf->Overlay()->FindItem("CenterAxes.2"));
  // closed: no dialog is filled any more
  frame.reset();
  EXPECT_EQ(gf->SampleChart, nullptr);
  EXPECT_EQ(gf->Frame, nullptr);
  // With the frame gone the tool has to run without it, which is why both of its pointers were
  // checked to be null first.
  EXPECT_TRUE(RunOn(image));
}

}  // namespace
}  // namespace zyl::segtest
