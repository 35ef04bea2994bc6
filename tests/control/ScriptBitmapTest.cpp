// "Bitmap" and "Clipboard" scripts run in a headless main frame's module.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptCameraTestSupport.h"
#include "checker/ToolClipboard.h"

using namespace zyl;
using namespace zyl::scripttest;
namespace fs = std::filesystem;

namespace {

// Adds a temporary folder for image files to the script frame, along with the Python modules that
// the expressions below rely on.
class TScriptBitmap : public TScriptFrame {
 protected:
  fs::path dir;
  void SetUp() override {
    // The base class comes first, because Exec needs the frame it sets up. Names imported or
    // assigned by one Exec stay known to later Exec and Eval calls.
    TScriptFrame::SetUp();
    dir = fs::temp_directory_path() / ("zyl_bitmap_" + std::to_string(getpid()));
    fs::create_directories(dir);
    ASSERT_TRUE(Exec("import numpy, re, gc"));
  }
  void TearDown() override {
    fs::remove_all(dir);
    TScriptFrame::TearDown();
  }
  std::string File(const std::string& name) { return (dir / name).string(); }
};

}  // namespace

TEST_F(TScriptBitmap, AnOwnBitmapTakesSizeAndFormatAndShowsItsPixelsAsAMatrix) {
  ASSERT_TRUE(Exec("bm = GetBitmap()"));
  // A bitmap asked for without a name belongs to the script and starts out empty.
  EXPECT_EQ(Eval("(bm.width, bm.height)"), "(0, 0)");
  ASSERT_TRUE(Exec("bm.width = 640\nbm.height = 480\nbm.pixelFormat = 3"));
  EXPECT_EQ(Eval("(bm.width, bm.height, bm.pixelFormat)"), "(640, 480, 3)");
  // The matrix is indexed by row first, so a width of 640 and a height of 480 give the shape (480,
  // 640).
  EXPECT_EQ(Eval("(numpy.asarray(bm.matr).shape, numpy.asarray(bm.matr).dtype.name, bm.matr.type)"),
            "((480, 640), 'uint8', 'uint8')");
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<Image at 0x[0-9A-F]+>', repr(bm)))"), "True");
  EXPECT_EQ(Eval("bm.handle != 0"), "True");
  // 24-bit pixels give an "RGB" matrix.
  ASSERT_TRUE(Exec("bm.pixelFormat = 6"));
  // The matrix type follows the pixel format, so the attribute has to be read again after the
  // format changed.
  EXPECT_EQ(Eval("bm.matr.type"), "'RGB'");
}

TEST_F(TScriptBitmap, PixelsWrittenAsAnArrayReadBackTheSameAndAKeptMatrixOutlivesItsBitmap) {
  // The 84 values run from 0 to 83 * 3 = 249 and fit a byte without wrapping, so each pixel is
  // distinct and a swapped row or column would show. After the bitmap is deleted and collected,
  // twenty new ones are made, so that memory wrongly shared with the kept matrix would likely be
  // reused.
  ASSERT_TRUE(Exec("a = (numpy.arange(12 * 7, dtype=numpy.uint8) * 3).reshape(7, 12)\n"
                   "bm = GetBitmap()\n"
                   "bm.matr = a\n"
                   "m = bm.matr\n"
                   "del bm\n"
                   "gc.collect()\n"
                   "junk = [GetBitmap() for i in range(20)]\n"));
  EXPECT_EQ(Eval("numpy.array_equal(numpy.asarray(m), a)"), "True");
  EXPECT_EQ(Eval("int(numpy.asarray(m)[6, 11])"), std::to_string((6 * 12 + 11) * 3 % 256));
  // A kept matrix is a copy: changing it leaves the bitmap alone.
  ASSERT_TRUE(Exec("b = GetBitmap()\nb.matr = a\nv = numpy.asarray(b.matr)\nv[0, 0] = 99"));
  // Pixel 0 was 0 in the array, so 99 here would mean that the matrix shared the bitmap's memory.
  EXPECT_EQ(Eval("int(numpy.asarray(b.matr)[0, 0])"), "0");
}

TEST_F(TScriptBitmap, BadWritesRaiseTheirErrors) {
  ASSERT_TRUE(Exec("bm = GetBitmap()"));
  // Values of the wrong type raise the same error as an unknown attribute. A number of the right
  // type that is no pixel format, such as 9, raises a message of its own.
  const struct {
    const char* stmt;
    const char* error;
  } cases[] = {
      {"bm.width = 'wide'", "AttributeError: Unknown attribute \"width\""},
      {"bm.height = 2.5", "AttributeError: Unknown attribute \"height\""},
      {"bm.pixelFormat = None", "AttributeError: Unknown attribute \"pixelFormat\""},
      {"bm.matr = 'no array'", "AttributeError: Unknown attribute \"matr\""},
      {"bm.colour = 1", "AttributeError: Unknown attribute \"colour\""},
      {"bm.pixelFormat = 9", "Exception: Invalid pixel format: 9"},
  };
  for (const auto& c : cases) EXPECT_EQ(StmtError(c.stmt), c.error) << c.stmt;
  EXPECT_EQ(Error("bm.nothing"), "AttributeError: Unknown attribute \"nothing\"");
  EXPECT_EQ(Error("bm.load()"), "TypeError: load() takes exactly 1 argument (0 given)");
  // None of the refused writes may have left a trace: width and format still have their starting
  // values.
  EXPECT_EQ(Eval("(bm.width, bm.pixelFormat)"), "(0, 0)");
  EXPECT_EQ(Eval("bm.load.__doc__"), "'load()'");
}

TEST_F(TScriptBitmap, SaveLoadAndCloneCopyThePixels) {
  const std::string bmp = File("g.bmp"), jpg = File("g.jpg");
  // Nine equal rows of 0, 16, up to 240. Saving and loading report failure by returning False
  // instead of raising. The source is narrowed to 3 after cloning, so the clone must hold pixels
  // of its own to pass the check below.
  ASSERT_TRUE(Exec("a = numpy.tile(numpy.arange(16, dtype=numpy.uint8) * 16, (9, 1))\n"
                   "bm = GetBitmap()\nbm.matr = a\n"
                   "saved = (bm.save('" + bmp + "'), bm.save('" + jpg + "'), bm.save('" + File("no/such/dir/x.bmp") + "'))\n"
                   "c = bm.clone()\n"
                   "bm.width = 3\n"
                   "other = GetBitmap()\n"
                   "loaded = (other.load('" + bmp + "'), other.load('" + File("missing.bmp") + "'))\n"));
  EXPECT_EQ(Eval("saved"), "(True, True, False)");
  EXPECT_EQ(Eval("loaded"), "(True, False)");
  // Also shows that the failed load of missing.bmp left the pixels of the earlier load in place.
  EXPECT_EQ(Eval("numpy.array_equal(numpy.asarray(other.matr), a)"), "True");
  // The clone kept the pixels its source had when it was made.
  EXPECT_EQ(Eval("(c.width, c.height, numpy.array_equal(numpy.asarray(c.matr), a))"), "(16, 9, True)");
  // Only the success of the load is checked, since JPEG does not keep pixel values exactly.
  EXPECT_EQ(Eval("GetBitmap().load('" + jpg + "')"), "True");
}

TEST_F(TScriptBitmap, AViewBitmapFollowsItsCameraImageAndCannotBeWritten) {
  AddCamera("SimCamera", {"Top", "Side"}, 64, 48);
  ASSERT_TRUE(Snapshot());
  ASSERT_TRUE(core->View(1).Bitmap);
  const std::string bmp = File("own.bmp");
  // An empty own bitmap is saved first to serve as the load target below. The view is asked for as
  // 'side' although the image is named "Side", so names match regardless of case.
  ASSERT_TRUE(Exec("GetBitmap().save('" + bmp + "')\n"
                   "v = GetBitmap('side')\n"
                   "c = v.clone()\n"));
  EXPECT_EQ(Eval("(v.width, v.height)"), "(64, 48)");
  // For a view, the handle is the address of the bitmap that the view holds at the moment.
  EXPECT_EQ(Eval("v.handle"), std::to_string(reinterpret_cast<uintptr_t>(core->View(1).Bitmap.get())));
  // The message repeats the name as the script spelled it, not as the image is named.
  EXPECT_EQ(StmtError("v.width = 10"), "Exception: Bitmap side is shown by a view: \"width\" cannot be written");
  EXPECT_EQ(Eval("v.width"), "64");
  // Loading into a view's bitmap is refused by returning False, whereas writing an attribute
  // raises.
  EXPECT_EQ(Eval("v.load('" + bmp + "')"), "False");
  ASSERT_TRUE(Exec("c.width = 10"));
  // A clone of a view's bitmap belongs to the script, so it can be resized without touching the
  // view.
  EXPECT_EQ(Eval("(c.width, v.width)"), "(10, 64)");
  // The matrix is the view's pixels.
  std::vector<uint8_t> row(core->View(1).Bitmap->ScanLine(5), core->View(1).Bitmap->ScanLine(5) + 64);
  EXPECT_EQ(Eval("int(numpy.asarray(v.matr)[5, 7])"), std::to_string(row[7]));
  // The view takes a new bitmap: the object follows it.
  auto made = std::make_unique<TXBitmap>("made");
  made->SetPixelFormat(pf8bit);
  made->SetSize(20, 30);
  // Replaces and frees the bitmap the view had, so the script object must look the view up on each
  // access; a stored pointer would dangle here.
  core->SetImage("Side", std::move(made));
  EXPECT_EQ(Eval("(v.width, v.height)"), "(20, 30)");
}

TEST_F(TScriptBitmap, ABitmapOfNoCameraImageAnswersNoneForEveryMember) {
  AddCamera("SimCamera", {"Top"});
  ASSERT_TRUE(Exec("n = GetBitmap('Nowhere')"));
  // Even a name that no bitmap has answers None, so a script can test any member to learn whether
  // there is an image.
  EXPECT_EQ(Eval("(n.width, n.matr, n.save, n.clone, n.anything)"), "(None, None, None, None, None)");
  // Follows from the rule above: the method itself is None, and calling None raises Python's own
  // TypeError.
  EXPECT_EQ(Error("n.save('x.bmp')"), "TypeError: 'NoneType' object is not callable");
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<Image at 0x[0-9A-F]+>', repr(n)))"), "True");
  // The camera image exists but no grab filled its view yet.
  EXPECT_EQ(Eval("GetBitmap('Top').width"), "None");
}

TEST_F(TScriptBitmap, TheClipboardCarriesText) {
  // The doubled backslash reaches Python as \n inside the literal, so the clipboard receives a
  // real line break.
  ASSERT_TRUE(Exec("cb = GetClipboard()\ncb.text = 'Zeile 1\\nZeile 2'"));
  EXPECT_EQ(ClipboardText().GetText(), "Zeile 1\nZeile 2");
  EXPECT_EQ(Eval("cb.text"), "'Zeile 1\\nZeile 2'");
  ClipboardText().SetText("from elsewhere");
  // The object holds no text of its own; reading it gives whatever the clipboard holds now.
  EXPECT_EQ(Eval("GetClipboard().text"), "'from elsewhere'");
  EXPECT_EQ(Eval("cb.clear()"), "1");
  EXPECT_EQ(Eval("cb.text"), "''");
  // A wrong type raises a TypeError here, unlike bitmap attributes, which raise an AttributeError.
  EXPECT_EQ(StmtError("cb.text = 5"), "TypeError: Clipboard.text() argument 1 must be str, not int");
  EXPECT_EQ(StmtError("cb.other = 'x'"), "AttributeError: Unknown attribute \"other\"");
  EXPECT_EQ(Error("cb.other"), "AttributeError: Unknown attribute \"other\"");
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<Clipboard at 0x[0-9A-F]+>', repr(cb)))"), "True");
}

// A view's image array is the script's own: writing into it leaves the camera image and the
// cache's array byte for byte.
TEST_F(TScriptBitmap, WritesIntoAViewsImageArrayLeaveTheCameraImage) {
  AddCamera("SimCamera", {"Top", "Side"}, 64, 48);
  ASSERT_TRUE(Snapshot());
  TBitmap* bmp = core->View(1).Bitmap.get();
  ASSERT_TRUE(bmp);
  std::vector<uint8_t> grabbed;
  // Copied line by line into one packed block of 64 bytes a row, so pixel (row 5, column 7) is
  // found at 5 * 64 + 7 = 327.
  for (int y = 0; y < bmp->Height(); ++y) grabbed.insert(grabbed.end(), bmp->ScanLine(y), bmp->ScanLine(y) + 64);
  const std::string caption = core->View(1).Caption;
  // numpy.asarray shares the memory of a, so inverting w in place changes a as well, which the
  // next check confirms.
  ASSERT_TRUE(Exec("a = GetImageMatr('" + caption + "')\nw = numpy.asarray(a)\nw[:] = 255 - w\n"));
  EXPECT_EQ(Eval("int(numpy.asarray(a)[5, 7])"), std::to_string(255 - grabbed[5 * 64 + 7]));
  std::vector<uint8_t> now;
  for (int y = 0; y < bmp->Height(); ++y) now.insert(now.end(), bmp->ScanLine(y), bmp->ScanLine(y) + 64);
  EXPECT_EQ(now, grabbed);
  // A fresh request must give the grabbed value; an inverted one would mean that the script had
  // written into the cache's array.
  EXPECT_EQ(Eval("int(numpy.asarray(GetImageMatr('" + caption + "'))[5, 7])"), std::to_string(grabbed[5 * 64 + 7]));
}
