// "CameraImage" and "CameraImages" scripts run in a headless main frame's module.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptCameraTestSupport.h"
#include "foundation/XBitmap.h"

using namespace zyl;
using namespace zyl::scripttest;
namespace fs = std::filesystem;

namespace {

// Gives each test three images on two cameras. The raw camera pointers belong to the core's list
// and are valid only as long as the cameras stay in it.
class TScriptCameraImage : public TScriptFrame {
 protected:
  TCamera* first = nullptr;
  TCamera* second = nullptr;
  void SetUp() override {
    TScriptFrame::SetUp();
    // The order matters: CamA becomes camera number 0 and CamB number 1, and the images are listed
    // as Top, Side, Back.
    first = AddCamera("CamA", {"Top", "Side"});
    second = AddCamera("CamB", {"Back"});
    ASSERT_TRUE(Exec("import re"));
  }
  // Dereferences the result of the search directly, so call it only with the name of an image that
  // exists.
  TCameraImage& Image(const std::string& name) { return *core->CameraImages().FindByName(name); }
};

}  // namespace

TEST_F(TScriptCameraImage, ReadsTheImagesSettings) {
  // Set directly on the C++ object, so the script's answers are checked against values it did not
  // write itself. FileMode appears to scripts as simulation, and flags read as 0 or 1.
  TCameraImage& side = Image("Side");
  side.Rotation = 2;
  side.FileRotation = 4;
  side.Path = "/images/side";
  side.Filter = "*.jpg";
  side.FileMode = true;
  side.Active = false;
  side.FileName = "b.jpg";
  side.GrabDuration = 17;
  ASSERT_TRUE(Exec("s = GetCameraImage('SIDE')"));
  EXPECT_EQ(Eval("(s.name, s.active, s.camera, s.cameraNo, s.rotation, s.simulation)"), "('Side', 0, 'CamA', 0, 2, 1)");
  EXPECT_EQ(Eval("(s.path, s.filter, s.fileRotation, s.filename, s.grabDuration)"),
            "('/images/side', '*.jpg', 4, 'b.jpg', 17)");
  EXPECT_EQ(Eval("GetCameraImage('back').cameraNo"), "1");
  // The text form shows the name as it was asked for, while s.name above gives the image's own
  // spelling.
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<CameraImage SIDE at 0x[0-9A-F]+>', repr(s)))"), "True");
  EXPECT_EQ(Eval("s.resetFilename()"), "True");
  EXPECT_EQ(side.FileName, "");
  EXPECT_EQ(Eval("s.resetFilename.__doc__"), "'resetFilename()'");
}

TEST_F(TScriptCameraImage, WritesTakeValidValuesIgnoreOthersAndAlwaysReportAChange) {
  ASSERT_TRUE(Exec("t = GetCameraImage('Top')"));
  // The cases run in order on the same image and build on each other: rotation 6 is ignored, so
  // the 3 from the case before remains. Any number other than 0 counts as active, so 5 reads back
  // as 1. An unknown camera name, or a number outside 0 and 1, keeps the camera chosen last.
  const struct {
    const char* stmt;
    const char* expr;
    const char* after;
  } cases[] = {
      {"t.active = 0", "t.active", "0"},
      {"t.active = 5", "t.active", "1"},
      {"t.rotation = 3", "t.rotation", "3"},
      {"t.rotation = 6", "t.rotation", "3"},
      {"t.rotation = -1", "t.rotation", "3"},
      {"t.fileRotation = 5", "t.fileRotation", "5"},
      {"t.fileRotation = 9", "t.fileRotation", "5"},
      {"t.camera = 'CamB'", "(t.camera, t.cameraNo)", "('CamB', 1)"},
      {"t.camera = 'camb'", "t.camera", "'CamB'"},
      {"t.camera = 'Nobody'", "t.camera", "'CamB'"},
      {"t.cameraNo = 0", "t.camera", "'CamA'"},
      {"t.cameraNo = 2", "t.camera", "'CamA'"},
      {"t.cameraNo = -1", "t.camera", "'CamA'"},
      {"t.simulation = 1", "t.simulation", "1"},
      {"t.path = '/data/top'", "t.path", "'/data/top'"},
      {"t.filter = '*.png'", "t.filter", "'*.png'"},
  };
  for (const auto& c : cases) {
    const int before = changes;
    ASSERT_TRUE(Exec(c.stmt)) << c.stmt;
    EXPECT_EQ(Eval(c.expr), c.after) << c.stmt;
    // One change for each statement, even when the value was ignored.
    EXPECT_EQ(changes, before + 1) << c.stmt;
  }
  EXPECT_EQ(Image("Top").Camera, first);
}

// A script's change is saved and reported; the views keep the images they show.
TEST_F(TScriptCameraImage, AChangeKeepsTheImagesOfTheViews) {
  first->SetName("SimCamera");
  second->SetName("SimCamera2");
  second->Port = 1;
  ASSERT_TRUE(Snapshot());
  ASSERT_TRUE(core->View(0).Bitmap);
  // Compared by address below: an equal pointer shows that the views were not rebuilt by the
  // changes.
  const TXBitmap* shown = core->View(0).Bitmap.get();
  const int before = changes;
  ASSERT_TRUE(Exec("GetCameraImage('Top').rotation = 1\nGetCameraImages().simulation = 0"));
  // One change from the image and one from the list.
  EXPECT_EQ(changes, before + 2);
  EXPECT_EQ(core->View(0).Bitmap.get(), shown);
  EXPECT_EQ(Eval("GetBitmap('Top').width"), "64");
}

TEST_F(TScriptCameraImage, RefusedWritesRaiseTheAttributeErrorAndStillReportAChange) {
  ASSERT_TRUE(Exec("t = GetCameraImage('Top')"));
  for (const char* stmt : {"t.active = 'yes'", "t.path = 5", "t.name = 'X'", "t.filename = 'a.bmp'", "t.grabDuration = 1",
                           "t.bogus = 1"}) {
    const int before = changes;
    // Cuts the attribute name out of the statement: in "t.active = 'yes'" the first blank is at 8,
    // so six characters from position 2 give "active".
    const std::string attr = std::string(stmt).substr(2, std::string(stmt).find(' ') - 2);
    EXPECT_EQ(StmtError(stmt), "AttributeError: Unknown attribute \"" + attr + "\"") << stmt;
    EXPECT_EQ(changes, before + 1) << stmt;
  }
  EXPECT_EQ(Image("Top").Name, "Top");
  EXPECT_TRUE(Image("Top").Active);
}

TEST_F(TScriptCameraImage, AnImageThatIsGoneRaisesItsUndefinedError) {
  ASSERT_TRUE(Exec("g = GetCameraImage('Side')\nn = GetCameraImage('Nothing')"));
  // Asking for an unknown name succeeds; the error comes only when a member is used.
  EXPECT_EQ(Error("n.active"), "Exception: Undefined CameraImage: Nothing");
  core->CameraImages().Delete(core->CameraImages().IndexOf("Side"));
  const int before = changes;
  for (const char* expr : {"g.active", "g.name", "g.resetFilename()"})
    EXPECT_EQ(Error(expr), "Exception: Undefined CameraImage: Side") << expr;
  EXPECT_EQ(StmtError("g.active = 1"), "Exception: Undefined CameraImage: Side");
  // Unlike a refused attribute, a write to an image that is gone reports no change.
  EXPECT_EQ(changes, before);
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<CameraImage Side at 0x[0-9A-F]+>', repr(g)))"), "True");
  // An image of that name again: the object is bound again.
  core->CameraImages().InsertImage(0)->Name = "side";
  // The object keeps the name and not the image, and finds the image again without regard to case.
  EXPECT_EQ(Eval("g.name"), "'side'");
}

TEST_F(TScriptCameraImage, TheListGivesItsImagesAndSettings) {
  core->CameraImages().FileRoot = "/root/of/images";
  Image("Top").GrabDuration = 5;
  Image("Back").GrabDuration = 7;
  ASSERT_TRUE(Exec("l = GetCameraImages()"));
  // The duration is the sum over the images: 5 for Top, 7 for Back and nothing for Side make 12.
  EXPECT_EQ(Eval("(l.count, l.simulation, l.defaultPath, l.grabDuration)"), "(3, 0, '/root/of/images', 12)");
  // Positions run from 0 to count - 1; outside that range the answer is None, and -1 does not mean
  // the last image as it would in a Python list.
  EXPECT_EQ(Eval("(l.get(0).name, l.get(2).name, l.get(3), l.get(-1))"), "('Top', 'Back', None, None)");
  EXPECT_EQ(Eval("(l.getCameraImage('BACK').name, l.getCameraImage('None'))"), "('Back', None)");
  // Here the text form has the image's own spelling, not the one asked for, unlike an object from
  // GetCameraImage.
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<CameraImage Back at 0x[0-9A-F]+>', repr(l.getCameraImage('bACK'))))"), "True");
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<CameraImageList at 0x[0-9A-F]+>', repr(l)))"), "True");
  EXPECT_EQ(Error("l.get('x')"), "TypeError: 'str' object cannot be interpreted as an integer");
  const int before = changes;
  // The list's path is handed on to every image, as the check over l.count shows.
  ASSERT_TRUE(Exec("l.simulation = 1\nl.path = '/shared'"));
  EXPECT_EQ(changes, before + 2);
  EXPECT_TRUE(core->CameraImages().FileMode);
  EXPECT_EQ(Eval("[l.get(i).path for i in range(l.count)]"), "['/shared', '/shared', '/shared']");
  for (const char* stmt : {"l.count = 1", "l.defaultPath = 'x'", "l.grabDuration = 0", "l.simulation = 'on'"}) {
    const std::string attr = std::string(stmt).substr(2, std::string(stmt).find(' ') - 2);
    EXPECT_EQ(StmtError(stmt), "AttributeError: Unknown attribute \"" + attr + "\"") << stmt;
  }
  Image("Side").FileName = "x.bmp";
  EXPECT_EQ(Eval("l.resetFilenames()"), "True");
  EXPECT_EQ(Image("Side").FileName, "");
}

TEST_F(TScriptCameraImage, AfterAResetTheNextFileGrabStartsWithTheFirstFile) {
  const fs::path dir = fs::temp_directory_path() / ("zyl_camimg_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Created out of order on purpose: the files must be taken by name, not in the order they were
  // made.
  for (const char* n : {"b.bmp", "a.bmp", "c.bmp"}) {
    TBitmap b(4, 3, pf8bit);
    b.SaveToFile((dir / n).string());
  }
  ASSERT_TRUE(Exec("t = GetCameraImage('Top')\nt.path = '" + dir.string() + "'\nt.filter = '*.bmp'\nt.simulation = 1"));
  TCameraImage& top = Image("Top");
  ASSERT_TRUE(top.LoadNextFile());
  // The second load takes b.bmp after a.bmp. Without the reset the next one would be c.bmp, so
  // getting a.bmp afterwards proves that the sequence started again.
  ASSERT_TRUE(top.LoadNextFile());
  EXPECT_EQ(Eval("t.filename"), "'b.bmp'");
  ASSERT_TRUE(Exec("t.resetFilename()"));
  ASSERT_TRUE(top.LoadNextFile());
  EXPECT_EQ(Eval("t.filename"), "'a.bmp'");
  fs::remove_all(dir);
}
