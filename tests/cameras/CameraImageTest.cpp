/*
 * Tests bitmap rotation and the list of camera images. The rotation tests compare turned bitmaps
 * with known source pixels. The list tests share a fixture that records errors and completions in
 * vectors, so a grab is judged by its result, by those records and by the bitmap TakeBitmap hands
 * over. Grabs from files and from MinDriver cameras complete within the call and need no waiting,
 * while the last test fires completions from a second thread and must run the main-thread queue
 * before it checks anything.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "CameraTestUtil.h"
#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "foundation/MainThread.h"
#include "foundation/VrkXInifile.h"

namespace zyl {
namespace {

// Pixel value (r * 16 + c) & 255 in every byte of the pixel.
TBitmap Pattern(int w, int h, TPixelFormat f) {
  TBitmap b(w, h, f);
  const int B = BitsPerPixelOf(f) / 8;
  // Byte k of a pixel is shifted by k * 7, so bytes swapped inside a pixel are noticed too: at r
  // 1, c 2 a pf24bit pixel holds 18, 25, 32.
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      for (int k = 0; k < B; ++k) b.ScanLine(r)[c * B + k] = static_cast<uint8_t>((r * 16 + c + k * 7) & 255);
  return b;
}

struct RotCase {
  int code;
  int w, h;
  TPixelFormat format;
};

// googletest finds this overload by argument-dependent lookup and prints the case with it when a
// test fails.
void PrintTo(const RotCase& c, std::ostream* os) {
  *os << "code " << c.code << " " << c.w << "x" << c.h << " format " << int(c.format);
}

// The instantiated cases run as Codes/TRotateBitmapTest, so the plain TEST cases further down can
// use the unprefixed suite name without a clash.
class TRotateBitmapTest : public ::testing::TestWithParam<RotCase> {};

TEST_P(TRotateBitmapTest, MovesEveryPixelAsTheCodeSays) {
  const RotCase c = GetParam();
  // Built separately from b, because RotateBitmap works in place and the original pixels are still
  // needed for the comparison.
  const TBitmap src = Pattern(c.w, c.h, c.format);
  TBitmap b = Pattern(c.w, c.h, c.format);
  RotateBitmap(b, c.code);
  const int B = BitsPerPixelOf(c.format) / 8;
  const bool turned = c.code == 1 || c.code == 3;
  ASSERT_EQ(b.Width(), turned ? c.h : c.w);
  ASSERT_EQ(b.Height(), turned ? c.w : c.h);
  for (int r = 0; r < c.h; ++r)
    for (int col = 0; col < c.w; ++col) {
      // Where source pixel (r, col) must land; a code without a case would expect it to stay. With
      // 5x3 and code 1, the pixel at row 0, column 4 goes to row 4, column 2; with code 3 it goes
      // to row 0, column 0.
      int dr = r, dc = col;
      switch (c.code) {
        case 1: dr = col, dc = c.h - 1 - r; break;
        case 2: dr = c.h - 1 - r, dc = c.w - 1 - col; break;
        case 3: dr = c.w - 1 - col, dc = r; break;
        case 4: dr = c.h - 1 - r; break;
        case 5: dc = c.w - 1 - col; break;
      }
      for (int k = 0; k < B; ++k)
        ASSERT_EQ(b.ScanLine(dr)[dc * B + k], src.ScanLine(r)[col * B + k])
            << "code " << c.code << " at " << r << "," << col;
    }
}

// No case is square, so a quarter turn that kept width and height would fail the size check.
// Flipped dimensions are odd, which also covers the middle row or column that maps onto itself.
INSTANTIATE_TEST_SUITE_P(Codes, TRotateBitmapTest,
                         ::testing::Values(RotCase{1, 5, 3, pf8bit}, RotCase{3, 5, 3, pf8bit}, RotCase{2, 5, 3, pf8bit},
                                           RotCase{4, 5, 3, pf8bit}, RotCase{5, 5, 3, pf8bit},
                                           RotCase{1, 7, 2, pf24bit}, RotCase{3, 3, 6, pf32bit},
                                           RotCase{5, 3, 4, pf16bit}, RotCase{4, 7, 5, pf24bit}));

// Marks both left corners. Under code 1 the column is 479 - r, so the top-left 200 ends at column
// 479 and the bottom-left 100 at column 0, both in the top row.
TEST(TRotateBitmapTest, QuarterTurnOfAVgaImage) {
  TBitmap b(640, 480, pf8bit);
  b.ScanLine(0)[0] = 200;
  b.ScanLine(479)[0] = 100;
  RotateBitmap(b, 1);
  EXPECT_EQ(b.Width(), 480);
  EXPECT_EQ(b.Height(), 640);
  EXPECT_EQ(b.ScanLine(0)[479], 200);
  EXPECT_EQ(b.ScanLine(0)[0], 100);
}

// A refused quarter turn must leave size and pixels as they were. The half turn moves pixel (0, 0)
// to (2, 8); nine one-bit pixels need two bytes per row, so it becomes the highest bit of byte 1.
TEST(TRotateBitmapTest, SubBytePixelsRefuseTurnsButNotHalfTurns) {
  TBitmap b(9, 3, pf1bit);
  b.ScanLine(0)[0] = 0x80;  // pixel (0, 0) set
  try {
    RotateBitmap(b, 1);
    FAIL() << "no exception";
  } catch (const EBitmapError& e) {
    EXPECT_STREQ(e.what(), "Unsupported pixel format!");
  }
  EXPECT_EQ(b.Width(), 9);
  EXPECT_EQ(b.ScanLine(0)[0], 0x80);
  RotateBitmap(b, 2);
  EXPECT_EQ(b.ScanLine(0)[0], 0x00);
  EXPECT_EQ(b.ScanLine(2)[1], 0x80);  // pixel (2, 8)
}

TEST(TRotateBitmapTest, RotationTextsAreExact) {
  const char* texts[] = {"None", "90", "180", "90N", "FlipV", "FlipH"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(RotationText(i), texts[i]);
    EXPECT_EQ(RotationFromText(texts[i]), i);
  }
  // Matching is case-sensitive, and an unknown text falls back to 0, the same as "None".
  EXPECT_EQ(RotationFromText("flipv"), 0);
  EXPECT_EQ(RotationFromText("270"), 0);
}

class TCameraImageListTest : public ::testing::Test {
 protected:
  camtest::PrivateNamespace ns{"Img"};
  // Declared before images, which keeps its address, so the images are destroyed first.
  TCameraList cameras;
  TCameraImageList images{&cameras};
  camtest::TempDir dir;
  std::vector<std::string> errors;
  std::vector<TCameraImage*> senders;  // of each error: the image, or none for the list's own
  std::vector<std::string> completed;
  void SetUp() override {
    cameras.SetCounterName(ns.name);
    images.MaxCount = 12;
    images.FileRoot = dir.str();
    images.OnError = [this](TCameraImage* sender, const std::string& t) {
      errors.push_back(t);
      senders.push_back(sender);
    };
    images.SetOnComplete([this](TCameraImage* i) { completed.push_back(i->Name); });
  }
  // Stay below MaxCount when calling this: InsertImage returns null on a full list, and the result
  // is dereferenced at once.
  TCameraImage* Add(const std::string& name, TCamera* cam, bool active = true) {
    TCameraImage* i = images.InsertImage(images.Count());
    i->Name = name;
    i->Camera = cam;
    i->Active = active;
    return i;
  }
  void WriteBmp(const std::string& file, int w, int h, uint8_t value) {
    TXBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetPalette(CreateGrayPalette());
    b.SetSize(w, h);
    FillGray(b, value);
    b.SaveToFile((dir.path / file).string());
  }
};

// The hidden file and the text file are passed over, the capital extension is accepted, and the
// fourth grab wraps round to the first file. The fill values 1, 2, 3, 1 identify the files, and
// rotation 1 turns 4x2 into a width of 2.
TEST_F(TCameraImageListTest, SimulationLoadsFilesInCaseInsensitiveOrder) {
  WriteBmp("b.bmp", 4, 2, 2);
  WriteBmp("A.bmp", 4, 2, 1);
  WriteBmp("c.BMP", 4, 2, 3);
  WriteBmp(".hidden.bmp", 4, 2, 9);
  std::ofstream(dir.path / "notes.txt") << "x";
  TCameraImage* img = Add("Sim", nullptr);
  img->FileMode = true;
  img->Path = dir.str();
  img->FileRotation = 1;
  std::vector<std::string> order;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(img->Grab());
    order.push_back(img->FileName);
    std::unique_ptr<TXBitmap> b = img->TakeBitmap();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width(), 2);  // turned
    EXPECT_EQ(b->ScanLine(0)[0], i % 3 + 1);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"A.bmp", "b.bmp", "c.BMP", "A.bmp"}));
  EXPECT_EQ(completed.size(), 4u);
  // FileName marks the position in the folder. Left at A.bmp, the next grab would load b.bmp;
  // emptied, it starts at the first file again.
  img->FileName.clear();
  img->Grab();
  EXPECT_EQ(img->FileName, "A.bmp");
  EXPECT_TRUE(errors.empty());
}

// A failed grab returns false and reports one error with the image as sender, but still completes,
// so whoever waits for the image is not left hanging. Hence three completions for two failures and
// one success.
TEST_F(TCameraImageListTest, EmptyFolderAndCorruptFileReportAndStillComplete) {
  TCameraImage* img = Add("Sim", nullptr);
  img->FileMode = true;
  img->Path = (dir.path / "empty").string();
  std::filesystem::create_directories(img->Path);
  EXPECT_FALSE(img->Grab());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "No images found for filter " + img->Path + "/*.bmp");
  EXPECT_EQ(img->TakeBitmap(), nullptr);

  img->Path = dir.str();
  std::ofstream(dir.path / "a_bad.bmp") << "not a bitmap at all";
  WriteBmp("b_good.bmp", 3, 3, 5);
  EXPECT_FALSE(img->Grab());
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1], "Error loading image a_bad.bmp");
  EXPECT_EQ(senders, (std::vector<TCameraImage*>{img, img}));
  EXPECT_EQ(img->TakeBitmap(), nullptr);
  EXPECT_TRUE(img->Grab());  // the next file still loads
  std::unique_ptr<TXBitmap> b = img->TakeBitmap();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->ScanLine(1)[1], 5);
  EXPECT_EQ(completed.size(), 3u);
}

// GrabAll skips the inactive A0 and starts only A1 and B1, as a camera serves one image at a time.
// A2 has to wait for GrabNext, called with the image that was just done.
TEST_F(TCameraImageListTest, GrabAllStartsTheFirstActiveImageOfEachCamera) {
  TCamera* a = cameras.AddNew();
  a->SetDriver(camtest::MinDriver());
  a->SetName("MinCamera");
  a->Port = 0;
  TCamera* b = cameras.AddNew();
  b->SetDriver(camtest::MinDriver());
  b->SetName("MinCamera");
  b->Port = 1;
  Add("A0", a, false);
  Add("A1", a);
  Add("A2", a);
  Add("B1", b);
  EXPECT_EQ(images.GrabAll(), 2);
  EXPECT_EQ(completed, (std::vector<std::string>{"A1", "B1"}));
  EXPECT_EQ(images.NextOfSameCamera(images.GetImage(1)), images.GetImage(2));
  EXPECT_EQ(images.NextOfSameCamera(images.GetImage(2)), nullptr);
  EXPECT_EQ(images.GrabNext(images.GetImage(1)), images.GetImage(2));
  EXPECT_EQ(completed.back(), "A2");

  // The container has a slot for each of the four images, the inactive one included, but
  // AllComplete waits only for the active slots 1 to 3.
  TGrabContainer grabbed(&images);
  EXPECT_EQ(grabbed.Count(), 4);
  EXPECT_FALSE(grabbed.AllComplete());
  std::vector<std::unique_ptr<TXBitmap>> taken;  // the container only views them
  for (int i = 1; i < 4; ++i) {
    taken.push_back(images.GetImage(i)->TakeBitmap());
    grabbed.SetBitmap(i, taken.back().get());
  }
  EXPECT_TRUE(grabbed.AllComplete());  // the inactive image is not awaited
  grabbed.SetComplete(2, false);
  EXPECT_FALSE(grabbed.AllComplete());
  // Drops the views while the bitmaps still exist; taken is declared later than grabbed and is
  // destroyed before it.
  grabbed.Clear();
  EXPECT_EQ(grabbed.GetBitmap(1), nullptr);
}

TEST_F(TCameraImageListTest, InsertStopsAtMaxCount) {
  images.MaxCount = 2;
  EXPECT_TRUE(images.InsertImage(0));
  EXPECT_TRUE(images.InsertImage(0));
  EXPECT_EQ(images.InsertImage(0), nullptr);
}

// With three cameras, CameraNo 7 is clamped to index 2. Path gets FileRoot put in front only where
// CfgVer is 1, and Image.XIndex sets the order, so New comes first although Old was written first.
TEST_F(TCameraImageListTest, ConfigurationClampsCamerasAndHonoursTheVersion) {
  TVrkXInifile ini;
  images.ReadConfig(ini, "Image");
  EXPECT_EQ(errors, std::vector<std::string>{"No Cameras defined in system"});
  EXPECT_EQ(senders, std::vector<TCameraImage*>{nullptr});
  for (int i = 0; i < 3; ++i) cameras.AddNew()->SetName("C" + std::to_string(i));

  ini.WriteInteger("Image.Items.Old", "CameraNo", 7);
  ini.WriteString("Image.Items.Old", "Path", "Stored/As/Is");
  ini.WriteInteger("Image.Items.New", "CfgVer", 1);
  ini.WriteString("Image.Items.New", "Path", "Sub");
  ini.WriteString("Image.Items.New", "Rotation", "90N");
  ini.WriteString("Image.Items.New", "HistoryImage", "old");
  ini.WriteInteger("Image.XIndex", "New", 0);
  ini.WriteInteger("Image.XIndex", "Old", 1);
  images.ReadConfig(ini, "Image");
  ASSERT_EQ(images.Count(), 2);
  TCameraImage* n = images.GetImage(0);
  TCameraImage* o = images.GetImage(1);
  EXPECT_EQ(n->Name, "New");
  EXPECT_EQ(o->Camera, cameras.GetCamera(2));
  EXPECT_EQ(o->Path, "Stored/As/Is");
  EXPECT_EQ(n->Path, dir.str() + "/Sub");
  EXPECT_EQ(n->Rotation, 3);
  EXPECT_EQ(n->HistoryImage, nullptr);  // not read yet when New was read
  ini.WriteString("Image.Items.Old", "HistoryImage", "Old");  // an image may link to itself
  images.ReadConfig(ini, "Image");
  ASSERT_EQ(images.Count(), 2);
  EXPECT_EQ(images.GetImage(1)->HistoryImage, images.GetImage(1));
  ini.DeleteKey("Image.Items.Old", "HistoryImage");
  images.ReadConfig(ini, "Image");
  n = images.GetImage(0);
  o = images.GetImage(1);

  images.WriteConfig(ini, "Image");
  // An empty document shows what WriteConfig stores by itself: the path without FileRoot, the
  // clamped camera number and the list position.
  TVrkXInifile again;
  images.WriteConfig(again, "Image");
  EXPECT_EQ(again.ReadString("Image.Items.New", "Path", ""), "Sub");
  EXPECT_EQ(again.ReadInteger("Image.Items.Old", "CameraNo", -1), 2);
  EXPECT_EQ(again.ReadInteger("Image.XIndex", "Old", -1), 1);
  // Unlike the camera list, writing the images also removes the section of a deleted one.
  images.Delete(0);
  images.WriteConfig(again, "Image");
  EXPECT_FALSE(again.SectionExists("Image.Items.New"));
}

}  // namespace
}  // namespace zyl

namespace zyl {
namespace {

// Without an owner's completion handler, a completion fired on another thread reaches every
// listener on the main thread with the image's position there; none after the image goes.
TEST(TCameraImageListSignal, CompletionsReachEveryListenerOnTheMainThread) {
  TCameraImageList images(nullptr);
  images.MaxCount = 4;
  TCameraImage* first = images.InsertImage(0);
  TCameraImage* second = images.InsertImage(1);
  std::vector<int> heardA, heardB;
  TConnection a = images.OnImageCompleted.Connect([&](int pos, TCameraImage*) {
    if (IsMainThread()) heardA.push_back(pos);
  });
  TConnection b = images.OnImageCompleted.Connect([&](int pos, TCameraImage*) { heardB.push_back(pos); });
  // The join guarantees that both completions were fired before the deletion below, so delivery
  // must look up each position when the queue runs, not when the completion was fired.
  std::thread([&] {
    second->FireComplete();
    first->FireComplete();
  }).join();
  images.Delete(0);  // the second image moves to position 0 before the queue runs
  ProcessMainThreadQueue(std::chrono::milliseconds(20));
  EXPECT_EQ(heardA, std::vector<int>{0});  // only the image still there, at its new place
  EXPECT_EQ(heardB, std::vector<int>{0});
}

}  // namespace
}  // namespace zyl
