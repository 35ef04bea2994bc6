// The real main frame, offscreen, driven like a user: pages, options, grabbing on the
// simulated driver, the tool list with its dialog, the script events and the configuration
// file it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/StateCounter.h"
#include "cameras/ui/CameraImageListView.h"
#include "cameras/ui/CameraListView.h"
#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolScriptDraw.h"
#include "scripting/PythonDraw.h"
#include "checker/VisualCheckerTool.h"
#include "control/ui/ImgViewQt.h"
#include "foundation/ArrBinding.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "scripting/ScriptList.h"
#include "scripting/ScriptTimers.h"
#include "scripting/ZylPythonModule.h"
#include "scripting/ui/ScriptView.h"
#include "tools/blob/BlobTool.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/calib/CalibToolsRegistration.h"
#include "tools/calib/ui/CameraCalibratorDlg.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/data/DataToolsRegistration.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "views/ArrOverlay.h"
#include "views/ui/ImageView.h"
#include "views/ui/OverlayImageView.h"
#include "views/ui/OverlayImageWidget.h"
#include "scripting/ui/ScriptEditor.h"
#include "scripting/ui/ScriptView.h"

using namespace zyl;
namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string and no exception, so a later search for some
// text in it simply fails its check.
std::string ReadFile(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs each test on a private copy of the sample configuration, because the tests rewrite, delete
// and reload it. A test usually calls SetConfigFile first, acts through the widgets or the frame's
// own methods, then reads the three message lists the callbacks fill. The working directory is
// process-wide state, so SetUp and TearDown must stay a matched pair.
class TFrame : public ::testing::Test {
 protected:
  // oldCwd is taken before the directory changes and restored before dir is deleted.
  fs::path dir, oldCwd;
  // Given to every frame a test makes and unlinked in TearDown. The process id keeps two test runs
  // on one machine from sharing counters.
  std::string ns = "ZylFrameTest" + std::to_string(getpid());
  TScopedPrompt prompt;
  std::unique_ptr<TImgViewQt> frame;
  // Parent of the frame widget. Destroying it destroys that widget too, while the frame object
  // itself lives on.
  std::unique_ptr<QWidget> host;
  // Filled in arrival order by the callbacks set in Make. They also collect what a configuration
  // load reports, so a test that counts messages either clears them first or counts exact texts.
  std::vector<std::string> infos, errors, commands;

  // Runs again for every test in the process, so the two registrations must also succeed when the
  // tools are already known.
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    ASSERT_TRUE(RegisterDataTools());
    dir = fs::temp_directory_path() /
          ("zylframe" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers under the same process id and test name must go first: the recursive copy below
    // has no overwrite option and would throw on a file that already exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(ZYL_SOURCE_DIR) / "samples" / "ZYLImage", dir / "sample", fs::copy_options::recursive);
    oldCwd = fs::current_path();
    // Comes before Make, so the frame already starts inside the copy and relative paths lead
    // there, not to the source tree.
    fs::current_path(dir / "sample");
    frame = Make();
  }
  // The order matters. The frame goes while its host still exists, the working directory leaves
  // dir before dir is removed, and the counter name is unlinked only when no frame uses it.
  void TearDown() override {
    frame.reset();
    host.reset();
    fs::current_path(oldCwd);
    fs::remove_all(dir);
    TStateCounter::Unlink(ns);
  }
  // Builds a frame that has not loaded anything yet and shows it in a new host. Replacing host
  // destroys the previous one together with the widget in it, so a test that wants a second frame
  // resets the first before calling this.
  std::unique_ptr<TImgViewQt> Make() {
    // Counts through the whole process, so a second frame in the same test and the frames of later
    // tests get different names.
    static int n = 0;
    auto f = std::make_unique<TImgViewQt>("FrameTest" + std::to_string(++n));
    f->Cameras().SetCounterName(ns);
    // The callbacks are set before any SetConfigFile, which lets the tests see the messages of the
    // load itself. They capture the fixture, so the frame must not outlive it.
    f->OnInfo = [this](const std::string& t) { infos.push_back(t); };
    f->OnError = [this](const std::string& t) { errors.push_back(t); };
    f->OnCommand = [this](const std::string& t) { commands.push_back(t); };
    host = std::make_unique<QWidget>();
    host->resize(800, 600);
    f->Widget(host.get())->resize(800, 600);
    // Qt reports a widget as visible only when its ancestors are shown, so without this every
    // isVisible check for true would fail.
    host->show();
    return f;
  }
  std::string Sample() const { return (dir / "sample" / "ZYLImage.vrk").string(); }
  // Looks the widget up by object name and type at each call. A miss is recorded as a failure with
  // the name, and the null pointer is still returned.
  template <class T>
  T* Find(const char* name) {
    T* w = frame->FrameWidget()->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Clicks the tab as a user would, at the centre of its rectangle. A caption that isn't there
  // clicks nothing, so the checks that follow have to notice it.
  void ClickTab(const QString& caption) {
    QTabBar* tabs = frame->FrameWidget()->TabCtrl();
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == caption) QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    QCoreApplication::processEvents();  // the page shown is laid out
  }
  // On the box itself (a check box reacts to its box and caption, not to its whole width).
  void ClickBox(const char* name) {
    auto* box = Find<QCheckBox>(name);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  // Starts one snapshot from the toolbar and runs the event loop until the frame accepts the next
  // one. False means that it was still busy after ten seconds.
  bool Cycle() {
    QTest::mouseClick(Find<QToolButton>("tbSnapshot"), Qt::LeftButton);
    return QTest::qWaitFor([&] { return frame->SnapshotEnabled(); }, 10000);
  }
  // Inserts at index 0, ahead of the tools already listed. The result is null when no TBlobTool
  // could be added. The region runs from 40 to 160 in both directions, which fits an image of 256
  // x 192 such as the sample's "Part".
  TCustomCheckerTool* AddBlob(const std::string& name) {
    auto* t = dynamic_cast<TBlobTool*>(frame->ToolList()->AddTool(0, "TBlobTool", name));
    if (t) {
      t->Corner = {40, 40};
      t->Width = 120;
      t->Height = 120;
    }
    return t;
  }
  // New lines take effect only through RegisterScripts, so both steps belong together. The name
  // must be one the script list already has, as the result of FindScript is used directly.
  void SetScript(const std::string& name, std::vector<std::string> lines) {
    frame->Scripts().FindScript(name)->Lines = std::move(lines);
    frame->RegisterScripts();
  }
  // Compares whole strings: "Cycle complete" does not count a longer message that contains it.
  int Count(const std::vector<std::string>& v, const std::string& s) { return static_cast<int>(std::count(v.begin(), v.end(), s)); }
};

}  // namespace

TEST_F(TFrame, StartsWithoutConfigurationOnOneImageViewAndTheImagePageOnly) {
  TImageView* iv = frame->ImageView();
  ASSERT_NE(iv, nullptr);
  EXPECT_EQ(iv->GetViewCount(), 1);
  EXPECT_EQ(iv->GetView(0)->Caption(), "Image 1");
  // The mask has one bit per tab: 1 Image, 2 Scripts, 4 Camera, 8 Misc.
  EXPECT_EQ(frame->GetTabMask(), 1);
  EXPECT_FALSE(frame->FrameWidget()->TabCtrl()->isVisible());  // one tab: the page sits on the frame
  EXPECT_TRUE(iv->isVisible());
  EXPECT_FALSE(Find<QWidget>("tb")->isVisible());
  EXPECT_FALSE(Find<QStatusBar>("sb")->isVisible());
  frame->SetConfigFile("");  // as the control's initialisation does
  // An empty file name leaves the lists empty, unlike the name of a missing file, which brings a
  // default camera and image.
  EXPECT_EQ(frame->Cameras().Count(), 0);
  EXPECT_EQ(frame->CameraImages().Count(), 0);
  // The rate without a configuration. The sample stores 200, so the two can be told apart.
  EXPECT_EQ(Find<QLineEdit>("eSimTimer")->text(), "250");
}

TEST_F(TFrame, AMissingFileGetsASimulatedDefaultCameraThatGrabsAndIsWrittenOnTheNextChange) {
  // Neither "new" nor "sub" exists yet, so the later save has to create both directories as well
  // as the file.
  const fs::path file = dir / "new" / "sub" / "Fresh.vrk";
  frame->SetConfigFile(file.string());
  ASSERT_EQ(frame->Cameras().Count(), 1);
  ASSERT_EQ(frame->CameraImages().Count(), 1);
  EXPECT_EQ(fs::path(frame->Cameras().GetCamera(0)->DriverFileName()).filename(), "libzylsimgrab.so");
  EXPECT_NE(std::find(infos.begin(), infos.end(), "Configuration loaded [" + file.string() + "]"), infos.end());
  EXPECT_FALSE(fs::exists(file));  // loading never saves
  EXPECT_EQ(frame->ImageView()->GetView(0)->Caption(), frame->CameraImages().GetImage(0)->Name);

  // 15 is 1 + 2 + 4 + 8, all four tabs. The Misc page holds the check box used to cause a save.
  frame->SetTabMask(15);
  ClickTab("Misc");
  ClickBox("cbShowToolbar");
  EXPECT_TRUE(frame->ToolbarVisible());
  EXPECT_TRUE(Find<QWidget>("tb")->isVisible());
  ASSERT_TRUE(fs::exists(file));
  const std::string text = ReadFile(file);
  size_t at = 0;
  // Each search starts where the previous section was found, so this checks the order of the
  // sections as well as their presence. Swapping "Camera" and "Image" in the file would fail at
  // "Image".
  for (const char* section : {"\"Options\"", "\"Kravik\"", "\"ImageView\"", "\"Camera\"", "\"Image\"", "\"Scripts\""}) {
    size_t next = text.find(std::string("<Section name=") + section, at);
    ASSERT_NE(next, std::string::npos) << section;
    at = next;
  }
  EXPECT_NE(text.find("libzylsimgrab.so"), std::string::npos);

  ClickTab("Image");
  // The wait can fail without any error message, so the list is tested for empty before its last
  // entry is printed.
  ASSERT_TRUE(Cycle()) << (errors.empty() ? "" : errors.back());
  TBitmap* shown = frame->ImageView()->GetView(0)->GetBitmap();
  ASSERT_NE(shown, nullptr);
  EXPECT_GT(shown->Width(), 0);
}

TEST_F(TFrame, TheImageRowsFollowTheirCamerasOpeningAndClosing) {
  frame->SetConfigFile(Sample());
  ASSERT_EQ(frame->CameraImages().Count(), 2);
  QTreeWidget* rows = frame->CameraImageListView().ListView();
  // Reads the item afresh on each call, so the same lambda shows the state before and after the
  // camera closes. Here 1 marks the image fed from files, 0 the one whose camera is open and 3 the
  // one whose camera is closed.
  auto icon = [rows](int row) { return rows->topLevelItem(row)->data(0, Qt::UserRole).toInt(); };
  // "Part" comes from files, "Live" from the camera, opened by the load.
  ASSERT_TRUE(frame->Cameras().GetCamera(0)->IsOpen());
  EXPECT_EQ(icon(0), 1);
  EXPECT_EQ(icon(1), 0);
  frame->Cameras().GetCamera(0)->SetOpen(false);
  EXPECT_EQ(icon(1), 3);
}

TEST_F(TFrame, ACycleOnTheSampleRunsTheScriptsAndTheToolListAndShowsImagesWithOverlays) {
  frame->SetConfigFile(Sample());
  ASSERT_EQ(frame->CameraImages().Count(), 2);
  // "OnInit" loaded the sample's tool set beside the configuration.
  ASSERT_EQ(frame->ToolList()->Count(), 3);
  TCustomCheckerTool* blob = frame->ToolList()->FindTool("Disc");
  ASSERT_NE(blob, nullptr);
  // Only infos is cleared. The exact comparison of commands below therefore also shows that
  // loading the configuration sent no command.
  infos.clear();
  ASSERT_TRUE(Cycle());
  // One command per image, in the order of the image list, although one image comes from files and
  // the other from the camera.
  EXPECT_EQ(commands, (std::vector<std::string>{"Image Part", "Image Live"}));
  EXPECT_EQ(Count(infos, "Cycle complete"), 1);
  EXPECT_TRUE(errors.empty()) << errors.front();

  TImageView* iv = frame->ImageView();
  ASSERT_EQ(iv->GetViewCount(), 2);
  EXPECT_EQ(iv->GetView(0)->Caption(), "Part");
  EXPECT_EQ(iv->GetView(1)->Caption(), "Live");
  ASSERT_NE(iv->GetView(0)->GetBitmap(), nullptr);
  EXPECT_EQ(iv->GetView(0)->GetBitmap()->Width(), 256);
  EXPECT_EQ(iv->GetView(0)->GetBitmap()->Height(), 192);
  EXPECT_NE(iv->GetView(1)->GetBitmap(), nullptr);
  // Compares addresses: the view shows the very bitmap the frame holds and not a copy of it.
  EXPECT_EQ(iv->GetView(0)->GetBitmap(), frame->View(0).Bitmap.get());

  // "OnImage" inspected: the blob tool ran on the first image and drew into its view.
  EXPECT_EQ(blob->State(), toolstate::Executed);
  auto* visual = dynamic_cast<TVisualCheckerTool*>(blob);
  ASSERT_TRUE(visual && visual->Overlay());
  TOverlayImageWidget* img = iv->GetView(0)->OverlayImage();
  EXPECT_GE(img->IndexOfOverlay(visual->Overlay()->name), 0);
  EXPECT_GT(visual->Overlay()->GetCount(), 0);
  // The drawn disc and square are found; the star tool drew on the second image.
  EXPECT_EQ(frame->ToolList()->GetResult("Disc", "Count"), 1);
  EXPECT_EQ(frame->ToolList()->GetResult("Square", "Count"), 1);
  auto* star = dynamic_cast<TVisualCheckerTool*>(frame->ToolList()->FindTool("Star"));
  ASSERT_TRUE(star && star->Overlay());
  EXPECT_EQ(star->State(), toolstate::Executed);
  EXPECT_GE(iv->GetView(1)->OverlayImage()->IndexOfOverlay(star->Overlay()->name), 0);
  EXPECT_GT(star->Overlay()->GetCount(), 0);

  // The next image clears the old graphics before the tools draw again.
  frame->SetImage("Part", std::make_unique<TXBitmap>("Part"));
  // The overlay object stays and is only emptied, so the pointer taken before SetImage can still
  // be read.
  EXPECT_EQ(visual->Overlay()->GetCount(), 0);
}

TEST_F(TFrame, TheToolSetDocumentFollowsTheToolList) {
  frame->SetConfigFile(Sample());
  // The reference is kept through the whole test, also across the second SetConfigFile, so the
  // frame must go on using the same document object.
  TVrkXXInifile& vrk = frame->ToolSetDocument();
  EXPECT_EQ(vrk.GetName(), "Vrk");
  ASSERT_NE(AddBlob("First"), nullptr);
  // The text is a snapshot, so it is fetched again after each change to the tool list.
  std::string xml = vrk.GetXml();
  EXPECT_NE(xml.find("First"), std::string::npos);
  ASSERT_NE(AddBlob("Second"), nullptr);
  frame->ToolList()->DeleteTool(frame->ToolList()->IndexOfTool("First"));
  xml = vrk.GetXml();
  EXPECT_EQ(xml.find("First"), std::string::npos);
  EXPECT_NE(xml.find("Second"), std::string::npos);
  // The list asks for it when it stores tool settings.
  IXInifile* store = nullptr;
  // Starts as something other than the expected empty string, which proves that the callback
  // really sets it.
  std::string section = "x";
  frame->ToolList()->OnGetConfigStore(*frame->ToolList(), store, section);
  // The cast turns the document's address into that of its interface base, so both sides compare
  // the same kind of pointer.
  EXPECT_EQ(store, static_cast<IXInifile*>(&vrk));
  EXPECT_EQ(section, "");
  // A new configuration starts from an empty list (the sample's "OnInit" loads its own set).
  frame->SetConfigFile(Sample());
  EXPECT_EQ(frame->ToolList()->Count(), 3);
  EXPECT_EQ(vrk.GetXml().find("Second"), std::string::npos);
  EXPECT_NE(vrk.GetXml().find("Square"), std::string::npos);
}

// Applies the masks one after another to the same frame, so each case also checks that the tabs of
// the one before are gone. The bar shows only with two or more tabs: 10 is 2 + 8 and shows it, 4
// is a single tab and hides it.
TEST_F(TFrame, TheTabMaskShowsItsTabsInOrderAndEachTabItsPage) {
  struct TCase {
    int mask;
    QStringList tabs;
    bool barVisible;
  };
  const TCase cases[] = {{15, {"Image", "Scripts", "Camera", "Misc"}, true},
                         {1, {"Image"}, false},
                         {10, {"Scripts", "Misc"}, true},
                         {4, {"Camera"}, false},
                         {0, {}, false}};
  QTabBar* tabs = frame->FrameWidget()->TabCtrl();
  // The order must match the caption list used for "shown" below, since one index serves both.
  QWidget* pages[4] = {frame->ImageView(), &frame->ScriptView(), Find<QWidget>("CameraPage"),
                       frame->FrameWidget()->PanelMisc()};
  for (const auto& c : cases) {
    frame->SetTabMask(c.mask);
    EXPECT_EQ(frame->GetTabMask(), c.mask);
    QStringList present;
    for (int i = 0; i < tabs->count(); ++i) present << tabs->tabText(i);
    EXPECT_EQ(present, c.tabs) << c.mask;
    EXPECT_EQ(tabs->isVisible(), c.barVisible) << c.mask;
    EXPECT_EQ(frame->ImageView()->CameraViewsOnTabs(), c.barVisible) << c.mask;
    for (const QString& t : c.tabs) {
      ClickTab(t);
      const int shown = QStringList{"Image", "Scripts", "Camera", "Misc"}.indexOf(t);
      // Checks the hidden pages too: exactly one of the four may be visible after the click.
      for (int p = 0; p < 4; ++p) EXPECT_EQ(pages[p]->isVisible(), p == shown) << c.mask << " " << t.toStdString();
    }
    // With mask 0 the loop over the tabs has no rounds, so the hidden pages need a check of their
    // own.
    if (c.tabs.isEmpty()) {
      for (QWidget* p : pages) EXPECT_FALSE(p->isVisible());
    }
  }
  // The camera page holds both camera views, the camera list on top.
  frame->SetTabMask(15);
  ClickTab("Camera");
  EXPECT_TRUE(frame->CameraListView().isVisible());
  EXPECT_TRUE(frame->CameraImageListView().isVisible());
  EXPECT_LT(frame->CameraListView().geometry().top(), frame->CameraImageListView().geometry().top());
}

TEST_F(TFrame, EditToolOpensOneDialogAndClosesItAndApplyStoresAndInspects) {
  frame->SetConfigFile(Sample());
  TCustomCheckerTool* blob = frame->ToolList()->FindTool("Disc");
  ASSERT_NE(blob, nullptr);
  ASSERT_TRUE(Cycle());
  // The cycle left the tool executed. Resetting it to Unknown makes the inspection caused by Apply
  // recognisable further down.
  frame->ToolList()->ResetAll();
  frame->ExecuteCmd("EditTool", "Disc");
  EXPECT_EQ(frame->ToolDialog(), nullptr);  // posted: opens from the event loop
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ToolDialog() != nullptr; }, 2000));
  TCheckerToolConfigDlg* dlg = frame->ToolDialog();
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(&dlg->Tool(), blob);

  // The tool list's own request is refused while a dialog is open; the dialog stays.
  EXPECT_FALSE(frame->ToolList()->OnEditTool(*frame->ToolList(), *blob));
  // Opening is posted, so a refusal shows only after the event loop has had time to deliver a
  // message that should not have been sent.
  QTest::qWait(50);
  EXPECT_EQ(frame->ToolDialog(), dlg);

  // Apply writes the tool into the tool-set document and inspects (no "OnToolApply").
  frame->ToolSetDocument().SetXml("");
  // Still Unknown from ResetAll: neither opening the dialog nor the refused request has run the
  // tool.
  EXPECT_EQ(blob->State(), toolstate::Unknown);
  QTest::mouseClick(dlg->bApply, Qt::LeftButton);
  // The document was emptied just before the click, so the name can only have come from Apply.
  EXPECT_NE(frame->ToolSetDocument().GetXml().find("Disc"), std::string::npos);
  EXPECT_NE(blob->State(), toolstate::Unknown);

  // "EditTool" while a dialog is open closes it and opens none.
  frame->ExecuteCmd("EditTool", "Disc");
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ToolDialog() == nullptr; }, 2000));
  // Closing and opening both go through the event loop. The extra wait would reveal a new dialog
  // that follows the close.
  QTest::qWait(50);
  EXPECT_EQ(frame->ToolDialog(), nullptr);

  // An unknown name opens nothing; the dialog's own close frees it through the message.
  frame->ExecuteCmd("EditTool", "Nobody");
  QTest::qWait(50);
  EXPECT_EQ(frame->ToolDialog(), nullptr);
  EXPECT_TRUE(frame->ToolList()->OnEditTool(*frame->ToolList(), *blob));
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ToolDialog() != nullptr; }, 2000));
  QTest::mouseClick(frame->ToolDialog()->bClose, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ToolDialog() == nullptr; }, 2000));
}

TEST_F(TFrame, AnAppliedToolGoesToTheScriptWhichMayTakeOverTheInspection) {
  frame->SetConfigFile(Sample());
  TCustomCheckerTool* blob = frame->ToolList()->FindTool("Disc");
  ASSERT_NE(blob, nullptr);
  // The script's result decides who inspects: 1 says that it has dealt with the tool, and the
  // frame then leaves the inspection out.
  SetScript("OnToolApply", {"def OnToolApply(Tool):", "  ExecuteCmd(\"Command\", \"applied \" + Tool)", "  return 1"});
  frame->ToolApplied(*blob);
  EXPECT_EQ(commands, std::vector<std::string>{"applied Disc"});
  // No cycle has run in this test, so Unknown is the state since loading and would change with the
  // first inspection.
  EXPECT_EQ(blob->State(), toolstate::Unknown);  // handled: no inspection
}

TEST_F(TFrame, AScriptErrorIsShownAtItsLineInTheScriptView) {
  frame->SetConfigFile(Sample());
  TCustomCheckerTool* blob = frame->ToolList()->FindTool("Disc");
  ASSERT_NE(blob, nullptr);
  SetScript("OnToolApply", {"def OnToolApply(Tool):", "  x = 1", "  raise ValueError('boom')"});
  TScript* script = frame->Scripts().FindScript("OnToolApply");
  TScriptEditor* editor = frame->ScriptView().EnsureEditor();  // the editor is open on it
  // The sheet carries the script's name and the same three lines. The error is attached to the
  // open sheet of that name, which FindSheet returns below.
  editor->OpenScript("OnToolApply", QStringList{"def OnToolApply(Tool):", "  x = 1", "  raise ValueError('boom')"});
  editor->show();
  errors.clear();
  frame->ToolApplied(*blob);
  // Stops the test on an empty list, since front() below needs an entry.
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("Script error in OnToolApply : "), std::string::npos) << errors.front();
  EXPECT_EQ(script->ScriptState, TScript::ssError);
  TScriptEditSheet* sheet = editor->FindSheet("OnToolApply");
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->ErrorText.contains("boom")) << sheet->ErrorText.toStdString();
}

TEST_F(TFrame, TheImageViewLayoutIsSavedWithTheConfigurationAndReadBack) {
  frame->SetConfigFile(Sample());
  ASSERT_NE(frame->ImageView()->AddOverview("Both"), nullptr);
  frame->SetTabMask(15);
  ClickTab("Misc");
  ClickBox("cbShowStatusbar");  // a change: the file is written
  const std::string text = ReadFile(Sample());
  EXPECT_NE(text.find("<Section name=\"ImageView\">"), std::string::npos);
  EXPECT_NE(text.find("Both"), std::string::npos);

  // The old frame goes before Make replaces its host. The new one then knows the layout only from
  // the file.
  frame.reset();
  frame = Make();
  frame->SetConfigFile(Sample());
  EXPECT_NE(frame->ImageView()->Entries().Find("Both"), nullptr);
  // Still the two images of the sample: the overview read back with them is an entry but does not
  // count as a view.
  EXPECT_EQ(frame->ImageView()->GetViewCount(), 2);
  EXPECT_FALSE(frame->StatusbarVisible());  // the sample showed it; the click hid it
  EXPECT_FALSE(Find<QStatusBar>("sb")->isVisible());
}

TEST_F(TFrame, LiveVideoAtTheStoredRateRepeatsAndStopsCleanly) {
  frame->SetConfigFile(Sample());
  // The value stored in the sample, as opposed to the 250 of a frame without a configuration.
  EXPECT_EQ(frame->LiveVideoInterval(), 200);
  EXPECT_EQ(Find<QLineEdit>("eSimTimer")->text(), "200");
  QAction* live = frame->FrameWidget()->LiveVideoAction();
  QTest::mouseClick(Find<QToolButton>("tbLiveVideo"), Qt::LeftButton);
  EXPECT_TRUE(live->isChecked());
  EXPECT_TRUE(frame->GetLiveVideo());
  EXPECT_FALSE(frame->FrameWidget()->SnapshotAction()->isEnabled());
  // Two complete cycles are the least that shows repetition, as the first could come from the
  // start alone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Count(infos, "Cycle complete") >= 2; }, 10000));
  QTest::mouseClick(Find<QToolButton>("tbLiveVideo"), Qt::LeftButton);
  EXPECT_FALSE(live->isChecked());
  EXPECT_FALSE(frame->GetLiveVideo());
  // A cycle may be under way when live video stops. Counting starts once it has ended, otherwise
  // its message would look like a cycle too many.
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->FrameWidget()->SnapshotAction()->isEnabled(); }, 10000));
  const int after = Count(infos, "Cycle complete");
  // At a rate of 200 ms, half a second leaves room for two more cycles if the timer were still
  // running.
  QTest::qWait(500);
  EXPECT_EQ(Count(infos, "Cycle complete"), after);
  EXPECT_FALSE(frame->SimTimerEnabled());
}

// Counts the paint events of a widget.
class TPaintCount : public QObject {
 public:
  int paints = 0;
  // Returning false passes the event on, so the widget paints as usual while it is counted. The
  // comparison adds 1 for a paint event and 0 for others.
  bool eventFilter(QObject*, QEvent* e) override {
    paints += e->type() == QEvent::Paint;
    return false;
  }
};

// At the fastest rate every image the camera delivers is inspected and sends its event, while
// the views repaint no more often than the screen shows pictures.
TEST_F(TFrame, FastLiveVideoInspectsEveryImageAndRepaintsAtTheScreensPace) {
  frame->SetConfigFile(Sample());
  TCamera* cam = frame->Cameras().GetCamera(0);
  ASSERT_NE(cam, nullptr);
  // View 1 is "Live", the image that comes from the camera. "Part" is fed from files and would not
  // follow the camera's rate.
  TOverlayImageWidget* view = frame->ImageView()->GetView(1)->OverlayImage();
  // A local filter object is enough: Qt drops an event filter by itself when the filter is
  // destroyed, which here happens before the view goes.
  TPaintCount count;
  view->installEventFilter(&count);
  frame->SetLiveVideoInterval(1);
  // The camera's statistics may already hold images, so only the difference over the run is
  // compared.
  const int32_t imagesBefore = cam->Statistics().Images;
  infos.clear();
  commands.clear();
  const auto start = std::chrono::steady_clock::now();
  // The event loop runs without pause, as in the program (QTest's waits sleep between rounds).
  auto runUntil = [](const std::function<bool()>& done) {
    // The limit of 20 seconds keeps a stalled camera from hanging the run. The condition is
    // evaluated once more at the end, so a success in the last round still counts.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < until)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return done();
  };
  frame->SetLiveVideo(true);
  ASSERT_TRUE(runUntil([&] { return Count(infos, "Cycle complete") >= 200; }));
  frame->SetLiveVideo(false);
  // Lets the grab in progress finish before the images and messages are compared; otherwise an
  // image could be counted whose cycle is not yet complete.
  ASSERT_TRUE(runUntil([&] { return frame->SnapshotEnabled(); }));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // (A live cycle also starts the live image's camera once more; that frame comes while the
  // grab before it is settled and is not delivered.)
  const int delivered = cam->Statistics().Images - imagesBefore;
  EXPECT_EQ(Count(infos, "Cycle complete"), delivered);
  EXPECT_EQ(Count(commands, "Image Live"), delivered);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
  EXPECT_GE(count.paints, 1);
  // Dividing two durations gives a whole number of intervals, and the 2 allows for the partly used
  // ones at both ends. With an interval of 20 ms, two seconds would allow 100 + 2 paints, however
  // many images came.
  EXPECT_LE(count.paints, elapsed / view->RepaintInterval() + 2);
}

// Snapshots one after another, as fast as the images come: each is inspected and sends its
// event; the snapshot action is disabled the moment a snapshot starts, and the frame's
// controls follow the images at the screen's pace, not once an image.
TEST_F(TFrame, BackToBackSnapshotsRefreshTheControlsAtTheScreensPace) {
  frame->SetConfigFile(Sample());
  QAction* snapshot = frame->FrameWidget()->SnapshotAction();
  int changes = 0;
  // QAction reports a change for every switch between enabled and disabled, so this counts how
  // often the controls were really touched.
  QObject::connect(snapshot, &QAction::changed, [&] { ++changes; });
  const auto interval = frame->ImageView()->GetView(0)->OverlayImage()->RepaintInterval();
  infos.clear();
  const auto start = std::chrono::steady_clock::now();
  constexpr int kImages = 100;
  int disabledAtStart = 0;
  for (int i = 0; i < kImages; ++i) {
    // The size of the message list before the snapshot; the wait below ends as soon as a message
    // is added.
    const size_t before = infos.size();
    frame->Snapshot();
    // Read before any event is processed, so it proves that Snapshot itself disables the action
    // and doesn't leave this to a later refresh.
    disabledAtStart += !snapshot->isEnabled();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (infos.size() == before && std::chrono::steady_clock::now() < until)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(frame->SnapshotEnabled()) << i;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(disabledAtStart, kImages);
  EXPECT_EQ(Count(infos, "Cycle complete"), kImages);
  // An interval allows one change to disabled and one back. With 20 ms and one second in all that
  // is 2 * (50 + 2) = 104, while refreshing for every image would give about 200 for the 100
  // images.
  EXPECT_LE(changes, 2 * (elapsed / interval + 2)) << kImages << " images";
  // The last image's state shows within a frame or so.
  ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot->isEnabled(); }, 2000));
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(TFrame, TheRateEditTakesIntegersOfAtLeastOneMillisecond) {
  frame->SetConfigFile(Sample());
  frame->SetTabMask(15);
  ClickTab("Misc");
  auto* edit = Find<QLineEdit>("eSimTimer");
  auto* set = Find<QPushButton>("bSetLiveVideo");
  struct TCase {
    const char* text;
    int interval;
    bool saved;
  };
  // The cases build on each other, since a refused text keeps the interval before it: "abc" leaves
  // 350 and "1.5" leaves 75. A 0 is accepted but raised to 1, and blanks around a number are
  // ignored.
  const TCase cases[] = {{"350", 350, true}, {"abc", 350, false}, {"0", 1, true}, {" 75 ", 75, true}, {"1.5", 75, false}};
  for (const auto& c : cases) {
    // With the file removed, its existence after the click shows whether this case saved.
    fs::remove(Sample());
    const int messages = static_cast<int>(prompt->Messages().size());
    edit->setText(c.text);
    QTest::mouseClick(set, Qt::LeftButton);
    EXPECT_EQ(frame->LiveVideoInterval(), c.interval) << c.text;
    // The edit is always rewritten with the rate in force, so a refused text doesn't stay in it.
    EXPECT_EQ(edit->text(), QString::number(c.interval)) << c.text;
    EXPECT_EQ(fs::exists(Sample()), c.saved) << c.text;
    // A message must appear for a refused text and must not appear for an accepted one.
    EXPECT_EQ(static_cast<int>(prompt->Messages().size()) > messages, !c.saved) << c.text;
    if (c.saved) {
      // The closing "<" ends the number: 75 would not be found in a stored 750.
      EXPECT_NE(ReadFile(Sample()).find("\"LiveVideoRate\">" + std::to_string(c.interval) + "<"), std::string::npos);
    }
  }
}

TEST_F(TFrame, TheArrayMessagesBoxRoutesTheMessagesAndSavesOutsideALoad) {
  frame->SetConfigFile(Sample());
  // The sample has the messages switched off. GlobalArrState is shared by the whole process, so
  // this also relies on nobody having left a function installed.
  EXPECT_EQ(GlobalArrState->errFunc, nullptr);
  // Misc is the only tab here, so its page lies directly on the frame and needs no click on a tab.
  frame->SetTabMask(8);
  fs::remove(Sample());
  ClickBox("cbShowKravikMsgs");
  EXPECT_TRUE(frame->ShowKravikMsgs());
  EXPECT_NE(GlobalArrState->errFunc, nullptr);
  EXPECT_NE(GlobalArrState->logFunc, nullptr);
  EXPECT_NE(ReadFile(Sample()).find("\"ShowKravikMsgs\">1<"), std::string::npos);
  // Loading the file routes at once but writes nothing; the box follows.
  ClickBox("cbShowKravikMsgs");
  EXPECT_EQ(GlobalArrState->errFunc, nullptr);
  std::string text = ReadFile(Sample());
  const std::string key0 = "\"ShowKravikMsgs\">0<";
  ASSERT_NE(text.find(key0), std::string::npos);
  // Changes the stored value behind the frame's back, so that only a load can switch the routing
  // on again.
  text.replace(text.find(key0), key0.size(), "\"ShowKravikMsgs\">1<");
  std::ofstream(Sample()) << text;
  // Taken after the edit; an equal time after SetConfigFile shows that the load did not write the
  // file, although it ticked the box.
  const auto stamp = fs::last_write_time(Sample());
  frame->SetConfigFile(Sample());
  EXPECT_NE(GlobalArrState->errFunc, nullptr);
  EXPECT_TRUE(Find<QCheckBox>("cbShowKravikMsgs")->isChecked());
  EXPECT_EQ(fs::last_write_time(Sample()), stamp);
  // Switches the routing off again, so the shared state is left as it was found.
  ClickBox("cbShowKravikMsgs");
  EXPECT_EQ(GlobalArrState->errFunc, nullptr);
}

TEST_F(TFrame, AMouseClickInAnImageGoesToTheScriptWhichDecidesWhetherTheViewGoesOn) {
  frame->SetConfigFile(Sample());
  // Gives the view an image to be clicked in.
  ASSERT_TRUE(Cycle());
  TOverlayImageWidget* img = frame->ImageView()->GetView(0)->OverlayImage();
  SetScript("OnMouseDown", {"def OnMouseDown(Image,Shift,X,Y):",
                            "  ExecuteCmd(\"Command\", \"%s %d %s\" % (Image, Shift, X >= 0 and Y >= 0))",
                            "  return 1"});
  commands.clear();
  const QPoint at = img->rect().center();
  QTest::mousePress(img, Qt::LeftButton, {}, at);
  // The left button alone arrives as 8, and the Shift key adds 1, which gives the 9 further down.
  // "True" says that both coordinates are at or right of and below the image's origin.
  EXPECT_EQ(commands, std::vector<std::string>{"Part 8 True"});
  EXPECT_FALSE(img->BandActive());  // handled: the view did not start its rubber band
  // Ends the first press, so the second one starts with no button held.
  QTest::mouseRelease(img, Qt::LeftButton, {}, at);

  SetScript("OnMouseDown", {"def OnMouseDown(Image,Shift,X,Y):", "  ExecuteCmd(\"Command\", str(Shift))", "  return 0"});
  commands.clear();
  QTest::mousePress(img, Qt::LeftButton, Qt::ShiftModifier, at);
  EXPECT_EQ(commands, std::vector<std::string>{"9"});
  QTest::mouseRelease(img, Qt::LeftButton, Qt::ShiftModifier, at);
}

TEST_F(TFrame, ScriptsLoadSaveAndRunToolSetsThroughToolList) {
  frame->SetConfigFile(Sample());
  ASSERT_TRUE(Cycle());
  // Evaluates one expression in the frame's Python module and returns its result as text. That is
  // why the numbers below are compared as strings and None as "None".
  auto eval = [&](const std::string& text) {
    std::string r;
    EXPECT_TRUE(frame->Module()->EvalString("t", text, r)) << text;
    return r;
  };
  EXPECT_EQ(eval("GetToolList().count"), "3");
  EXPECT_EQ(eval("GetToolList().load('Missing.vrk')"), "0");
  // The failed load has left the tools in place and not emptied the list first.
  EXPECT_EQ(frame->ToolList()->Count(), 3);
  EXPECT_EQ(eval("GetToolList(':').save('Copy.vrk')"), "1");  // beside the configuration
  EXPECT_TRUE(fs::exists(dir / "sample" / "Copy.vrk"));
  frame->ToolList()->Clear();
  EXPECT_EQ(eval("GetToolList().count"), "0");
  EXPECT_EQ(eval("GetToolList().execute()"), "0");  // an empty range
  EXPECT_EQ(eval("GetToolList().load('Copy.vrk')"), "1");
  EXPECT_EQ(frame->ToolList()->Count(), 3);
  EXPECT_NE(frame->ToolSetDocument().GetXml().find("Square"), std::string::npos);  // told the frame

  EXPECT_EQ(eval("GetToolList().execute('Disc','Disc')"), "1");
  EXPECT_EQ(frame->ToolList()->FindTool("Disc")->State(), toolstate::Executed);
  // Giving the same name as first and last runs that one tool; the others keep their state.
  EXPECT_EQ(frame->ToolList()->FindTool("Square")->State(), toolstate::Unknown);
  EXPECT_EQ(eval("GetToolList().reset('Disc')"), "1");
  EXPECT_EQ(frame->ToolList()->FindTool("Disc")->State(), toolstate::Unknown);
  EXPECT_EQ(eval("GetToolList().execute('Nobody')"), "0");
  EXPECT_EQ(eval("GetToolList('NoSuchBox').count"), "None");  // an unresolved list answers None
}

TEST_F(TFrame, AScriptTimerCallsOnTimerWithItsName) {
  frame->SetConfigFile(Sample());
  SetScript("OnTimer", {"def OnTimer(Timer):", "  ExecuteCmd(\"Command\", \"tick \" + Timer)"});
  TXTimer* t = frame->Timers().AddTimer("Clock");
  ASSERT_NE(t, nullptr);
  t->SetInterval(20);
  // The timer fires from the event loop, which this wait runs. Several ticks may arrive before it
  // returns, so only the first is compared.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.empty(); }, 5000));
  EXPECT_EQ(commands.front(), "tick Clock");
  // A new configuration clears the timers.
  frame->SetConfigFile(Sample());
  EXPECT_EQ(frame->Timers().Count(), 0);
}

TEST_F(TFrame, ADestroyedHostLeavesTheFramesViewsAlive) {
  frame->SetConfigFile(Sample());
  // A script overlay on each image: they must let go of the images that go with the host.
  std::string r;
  // Creates an overlay that the script side owns and that is attached to the image of "Part".
  ASSERT_TRUE(frame->Module()->EvalString("t", "DrawAt('Part')", r));
  ASSERT_NE(frame->ToolDraw()->CurrentOverlay(), nullptr);
  host.reset();  // the frame widget goes with its host
  EXPECT_EQ(frame->FrameWidget(), nullptr);
  EXPECT_EQ(frame->CameraImages().Count(), 2);
  // The toolbar button went with the widget, so the snapshot is started by command.
  frame->ExecuteCmd("Snapshot", "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->SnapshotEnabled(); }, 10000));
  // The list still holds the message of the load; the exact comparison leaves it out.
  EXPECT_EQ(Count(infos, "Cycle complete"), 1);
}

TEST_F(TFrame, TheCalibrationDialogConfiguresItsToolsInTheProgramsToolDialog) {
  // Registered here and not in SetUp, which registers the blob and data tools only. The factory is
  // checked next because the rest of the test goes through it.
  ASSERT_TRUE(RegisterCalibTools());
  ASSERT_TRUE(TCameraCalibratorDlg::ToolDialogFactory);
  TCustomCheckerTool* tool = frame->ToolList()->AddTool(0, "TCalibrator", "Cal");
  ASSERT_TRUE(tool);
  int applied = 0;
  // The callback counts the applies in a local variable, so the dialog is destroyed with this
  // scope, before TearDown removes its parent.
  std::unique_ptr<QDialog> dlg = TCameraCalibratorDlg::ToolDialogFactory(host.get(), *tool, [&] { ++applied; });
  auto* toolDlg = dynamic_cast<TCheckerToolConfigDlg*>(dlg.get());
  ASSERT_TRUE(toolDlg);
  TCustomCheckerToolConfig* config = toolDlg->Frame();
  ASSERT_TRUE(config);
  QTabWidget* pages = config->PageControl();
  EXPECT_FALSE(pages->isTabVisible(pages->indexOf(config->tsGeneral)));
  // The dialog has not been shown yet, so isVisible would be false for every child. isVisibleTo
  // tells whether the group would appear once the dialog does.
  EXPECT_FALSE(toolDlg->rgVisibility->isVisibleTo(toolDlg));
  dlg->show();
  ASSERT_TRUE(toolDlg->ApplyChanges(false));
  EXPECT_EQ(applied, 1);
}

TEST_F(TFrame, AScriptOverlayBelongsToItsListSoClearingTheImageNeverFreesIt) {
  frame->SetConfigFile(Sample());
  auto* draw = dynamic_cast<TPythonToolDraw*>(frame->ToolList()->ToolDraw);
  ASSERT_TRUE(draw && draw->OnFindOverlay);
  TOverlayImage* image = frame->ImageView()->GetView(0)->OverlayImage();
  // An empty image name stands for the first image here, as the next check shows by finding the
  // overlay there.
  TOverlay* o = draw->OnFindOverlay(*draw, "", "Marks");
  ASSERT_TRUE(o);
  EXPECT_EQ(image->FindOverlay("Marks"), o);
  EXPECT_FALSE(image->OwnsOverlay(o));
  image->ClearOverlays();  // detaches only; the script list frees it
  EXPECT_EQ(image->FindOverlay("Marks"), nullptr);
  TScriptOverlayList* list = frame->ScriptOverlays().Find(image->Name);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Count(), 1);
  // The same address is still listed after ClearOverlays, so the overlay was detached from the
  // image and not replaced.
  EXPECT_EQ(list->GetItem(0), o);
}

TEST(CodeReader, OneToolListsEndOnlyEndsItsOwnHold) {
  TChecker a, b;
  // Without an argument it isn't tied to one tool list. It comes first because the last checks for
  // false need a start at which nobody else holds the library.
  DoneCodeReaderLibrary();
  EXPECT_TRUE(InitCodeReaderLibrary(&a));
  EXPECT_TRUE(InitCodeReaderLibrary(&b));
  DoneCodeReaderLibrary(&a);
  EXPECT_TRUE(CodeReaderLibraryReady());  // b's tools still read codes
  DoneCodeReaderLibrary(&a);              // again: nothing of a's is left to end
  EXPECT_TRUE(CodeReaderLibraryReady());
  DoneCodeReaderLibrary(&b);
  EXPECT_FALSE(CodeReaderLibraryReady());
  {
    // Locals are destroyed in reverse order: d goes first without a hold of its own, then c, whose
    // end releases the library without an explicit call.
    TChecker c;
    EXPECT_TRUE(InitCodeReaderLibrary(&c));
    TChecker d;  // never started it: its end leaves c's hold
  }
  EXPECT_FALSE(CodeReaderLibraryReady());  // c went last
}
