/*
 * Checks conversion between matrices and bitmaps, and the saving and loading of bitmaps as BMP,
 * JPEG and array files. Matrices with a known pattern are turned into bitmaps, sent through files
 * or copies, and compared cell by cell with the source or checked at chosen cells. Other tests
 * cover who owns an array once a TArrBitmap holds it, which class is picked for an array, and how
 * a bitmap list names its files. Matrices are sized rows first and bitmaps width first, so 480 by
 * 640 becomes a bitmap 640 wide. Files go into a temporary folder made for each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/ArrBitmap.h"
#include "foundation/BitmapList.h"
#include "foundation/XBitmap.h"
#include "tests/support/FileLimit.h"
#include "tests/support/TempDir.h"

using namespace zyl;
namespace fs = std::filesystem;

namespace {

using TempDir = zyl::test::TTempDir;

// Rows step by 7 and columns by 13, so swapped indices show up: row 2, column 3 holds 14 + 39 =
// 53, while row 3, column 2 holds 47. Values wrap at 256.
void* GrayMatrix(ArrState s, int rows, int cols) {
  void* m = NewMatrAlign(s, t::uint8, rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) matrRow<uint8_t>(m, r)[c] = static_cast<uint8_t>((r * 7 + c * 13) & 255);
  return m;
}

// Each of the four bytes follows its own formula, so a swapped channel or a lost fourth byte is
// noticed. Row 3, column 1 holds 9, 5, 4 and 2.
void* RgbMatrix(ArrState s, int rows, int cols) {
  void* m = NewMatrAlign(s, t::RGB, rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      matrRow<kravik::RGB>(m, r)[c] = kravik::RGB{uint8_t(r * 3), uint8_t(c * 5), uint8_t(r + c), uint8_t(r ^ c)};
  return m;
}

// The sizes and element types are compared first because they bound the memory comparison. Going
// row by row leaves any padding between rows out of the result.
bool SameMatrix(const void* a, const void* b) {
  if (MatrRows(a) != MatrRows(b) || MatrCols(a) != MatrCols(b) || ArrElemType(a) != ArrElemType(b)) return false;
  for (int r = 0; r < MatrRows(a); ++r)
    if (std::memcmp(matrRow<uint8_t>(a, r), matrRow<uint8_t>(b, r), elemSize(a) * MatrCols(a)) != 0) return false;
  return true;
}

}  // namespace

TEST(BitmapConversion, GrayMatrixToBitmapAndBack) {
  ArrScope scope(GlobalArrState);
  void* m = GrayMatrix(GlobalArrState, 480, 640);
  auto b = ArrayToBitmap(m);
  ASSERT_TRUE(b);
  // Columns become the width and rows the height.
  EXPECT_EQ(b->Width(), 640);
  EXPECT_EQ(b->Height(), 480);
  EXPECT_EQ(b->PixelFormat(), pf8bit);
  EXPECT_TRUE(IsGrayPalette(b->Palette()));
  EXPECT_EQ(b->Palette()->entries[7].peFlags, PC_EXPLICIT);
  EXPECT_EQ(b->ScanLine(2)[3], (2 * 7 + 3 * 13) & 255);
  void* back = BitmapToArray(GlobalArrState, b.get());
  ASSERT_TRUE(back);
  EXPECT_EQ(ArrElemType(back), t::uint8);
  EXPECT_TRUE(SameMatrix(m, back));
}

TEST(BitmapConversion, RgbMatrixKeepsFourthByteThrough32Bit) {
  ArrScope scope(GlobalArrState);
  void* m = RgbMatrix(GlobalArrState, 5, 3);
  auto b = ArrayToBitmap(m);
  ASSERT_TRUE(b);
  // RGB elements have four bytes, so only a 32-bit bitmap carries them all; the comparison below
  // covers the fourth byte too.
  EXPECT_EQ(b->PixelFormat(), pf32bit);
  void* back = BitmapToArray(GlobalArrState, b.get());
  ASSERT_TRUE(back);
  EXPECT_TRUE(SameMatrix(m, back));
}

TEST(BitmapConversion, TwentyFourBitOnePixelWideHasZeroFourthByte) {
  ArrScope scope(GlobalArrState);
  // A row here has only three pixel bytes. The fourth byte of the matrix element must be set to 0
  // and not picked up from whatever follows the pixel.
  TBitmap b(1, 3, pf24bit);
  for (int r = 0; r < 3; ++r) {
    b.ScanLine(r)[0] = uint8_t(10 + r);
    b.ScanLine(r)[1] = uint8_t(20 + r);
    b.ScanLine(r)[2] = uint8_t(30 + r);
  }
  void* m = BitmapToArray(GlobalArrState, &b);
  ASSERT_TRUE(m);
  ASSERT_EQ(ArrElemType(m), t::RGB);
  for (int r = 0; r < 3; ++r) {
    // The bytes of a 24-bit pixel lie in the order blue, green, red, so row 2 reads back as b 12,
    // g 22 and r 32.
    kravik::RGB p = matrRow<kravik::RGB>(m, r)[0];
    EXPECT_EQ(p.b, 10 + r);
    EXPECT_EQ(p.g, 20 + r);
    EXPECT_EQ(p.r, 30 + r);
    EXPECT_EQ(p.a, 0);
  }
}

TEST(BitmapConversion, IntMatrixScaledFromItsRange) {
  ArrScope scope(GlobalArrState);
  // The smallest value maps to 0 and the largest to 255. For the range -10 to 10, the value 0
  // gives 10 * 255 / 20 = 127.5.
  void* m = NewMatrAlign(GlobalArrState, t::Int, 1, 3);
  int32_t* p = matrRow<int32_t>(m, 0);
  p[0] = -10;
  p[1] = 0;
  p[2] = 10;
  auto b = ArrayToBitmap(m);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->PixelFormat(), pf8bit);
  EXPECT_EQ(b->ScanLine(0)[0], 0);
  EXPECT_EQ(b->ScanLine(0)[1], 128);  // 127.5, halves to even
  EXPECT_EQ(b->ScanLine(0)[2], 255);
  // Equal values leave a range of zero to divide by, so no bitmap is made.
  p[0] = p[1] = p[2] = 7;
  EXPECT_FALSE(ArrayToBitmap(m));
}

TEST(BitmapConversion, RefusedInputs) {
  ArrScope scope(GlobalArrState);
  EXPECT_FALSE(ArrayToBitmap(nullptr));
  EXPECT_FALSE(ArrayToBitmap(NewMatrAlign(GlobalArrState, t::Float, 2, 2)));
  // A vector is refused even with an element type that is accepted in a matrix.
  EXPECT_FALSE(ArrayToBitmap(NewVecAlign(GlobalArrState, t::uint8, 4)));
  EXPECT_EQ(BitmapToArray(GlobalArrState, nullptr), nullptr);
  TBitmap empty;
  EXPECT_EQ(BitmapToArray(GlobalArrState, &empty), nullptr);
  TBitmap b16(4, 4, pf16bit);
  EXPECT_EQ(BitmapToArray(GlobalArrState, &b16), nullptr);

  // A given matrix of the wrong element type or size is refused and left as it was.
  TBitmap gray(4, 3, pf8bit);
  gray.ScanLine(0)[0] = 9;
  void* rgb = NewMatrAlign(GlobalArrState, t::RGB, 3, 4);
  // Fills the matrix with a marker, so that any write by the refused conversion would show.
  _setArr(GlobalArrState, rgb, 0x55);
  EXPECT_EQ(BitmapToArray(GlobalArrState, &gray, rgb), nullptr);
  EXPECT_EQ(matrRow<kravik::RGB>(rgb, 0)[0].b, 0x55);
  // The bitmap has three rows and this matrix only two.
  void* small = NewMatrAlign(GlobalArrState, t::uint8, 2, 4);
  EXPECT_EQ(BitmapToArray(GlobalArrState, &gray, small), nullptr);
  void* fit = NewMatrAlign(GlobalArrState, t::uint8, 3, 4);
  // A matrix that fits is filled in place and returned, with no new one allocated.
  EXPECT_EQ(BitmapToArray(GlobalArrState, &gray, fit), fit);
  EXPECT_EQ(matrRow<uint8_t>(fit, 0)[0], 9);
}

TEST(BitmapConversion, FileRoundTripsForEveryPixelFormat) {
  TempDir dir;
  ArrScope scope(GlobalArrState);
  struct Case {
    // The gray case is 23 bytes wide. BMP pads rows to a multiple of four, so the reader has to
    // drop one byte from each row.
    const char* name;
    void* matrix;
  } cases[] = {{"gray", GrayMatrix(GlobalArrState, 17, 23)}, {"rgb", RgbMatrix(GlobalArrState, 9, 5)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = ArrayToBitmap(c.matrix);
    ASSERT_TRUE(b);
    TXBitmap x("x");
    x.Assign(*b);
    x.SaveToFile(dir / (std::string(c.name) + ".bmp"));
    TXBitmap y;
    y.LoadFromFile(dir / (std::string(c.name) + ".bmp"));
    EXPECT_EQ(y.PixelFormat(), b->PixelFormat());
    void* back = BitmapToArray(GlobalArrState, &y);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameMatrix(c.matrix, back));
  }
  // 24-bit bitmaps of odd widths (padded rows) through BMP.
  TBitmap b24(7, 3, pf24bit);
  // Seven pixels take 21 bytes, padded to 24 in the file. The values run from 0 to 62 without
  // repeating, so a shifted row can't pass.
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 21; ++i) b24.ScanLine(r)[i] = uint8_t(r * 21 + i);
  b24.SaveToFile(dir / "b24.bmp");
  TBitmap c24;
  c24.LoadFromFile(dir / "b24.bmp");
  EXPECT_TRUE(c24.SamePixels(b24));
  // Other formats survive BMP too.
  for (TPixelFormat pf : {pf1bit, pf4bit, pf15bit, pf16bit}) {
    TBitmap o(9, 4, pf);
    for (int r = 0; r < 4; ++r)
      for (size_t i = 0; i < o.RowBytes(); ++i) o.ScanLine(r)[i] = uint8_t(r * 31 + i * 7);
    if (pf == pf1bit || pf == pf4bit) {  // the unused low bits of the last byte are padding
      // Nine pixels fill one byte and one bit at 1 bit each, or four and a half bytes at 4 bits
      // each. The mask keeps just the used bits: 0x80 or 0xF0.
      for (int r = 0; r < 4; ++r) o.ScanLine(r)[o.RowBytes() - 1] &= pf == pf1bit ? 0x80 : 0xF0;
    }
    // A 15-bit pixel leaves the top bit of its two bytes unused. That bit sits in the second byte,
    // hence the odd indices and the mask 0x7F.
    if (pf == pf15bit)
      for (int r = 0; r < 4; ++r)
        for (size_t i = 1; i < o.RowBytes(); i += 2) o.ScanLine(r)[i] &= 0x7F;
    TBitmap back;
    // Both temporary buffers live until the call returns, so the pointer stays valid while the
    // bytes are read.
    back.LoadFromBytes(o.SaveToBytes().data(), o.SaveToBytes().size());
    EXPECT_EQ(back.PixelFormat(), pf);
    EXPECT_EQ(back.Width(), 9);
    // Compares only the bytes that hold pixels, leaving out row padding.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(std::memcmp(back.ScanLine(r), o.ScanLine(r), o.RowBytes()), 0) << int(pf);
  }
}

TEST(BitmapConversion, JpegFileNamesAndCompression) {
  // A bare extension counts as a JPEG name, and case is ignored. Only the last extension decides,
  // so "a.jpg.bmp" below is refused.
  for (const char* yes : {"jpg", ".jpg", "a.JPG", "x.jpeg", "JPEG", "dir.x/b.Jpg"}) EXPECT_TRUE(IsJpegFileName(yes)) << yes;
  for (const char* no : {"bmp", "a.bmp", "jpgx", "a.jpg.bmp", ""}) EXPECT_FALSE(IsJpegFileName(no)) << no;

  TempDir dir;
  ArrScope scope(GlobalArrState);
  auto src = ArrayToBitmap(GrayMatrix(GlobalArrState, 64, 64));
  TXBitmap x("img");
  x.Assign(*src);
  x.SaveToFile(dir / "fine.JPG");  // compression 0: quality 100
  // A higher compression means lower quality, so the file gets smaller and the error larger.
  x.Compression = 90;
  x.SaveToFile(dir / "coarse.jpg");
  EXPECT_GT(fs::file_size(dir / "fine.JPG"), fs::file_size(dir / "coarse.jpg"));
  TXBitmap fine, coarse;
  fine.LoadFromFile(dir / "fine.JPG");
  coarse.LoadFromFile(dir / "coarse.jpg");
  ASSERT_EQ(fine.PixelFormat(), pf8bit);  // 8-bit bitmaps are written in grayscale
  // Mean absolute difference per pixel from the source. JPEG loses detail, so the test sets a
  // bound on the error instead of asking for equal pixels.
  auto error = [&](const TBitmap& b) {
    long e = 0;
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 64; ++c) e += std::abs(int(b.ScanLine(r)[c]) - int(src->ScanLine(r)[c]));
    return e / (64.0 * 64.0);
  };
  EXPECT_LT(error(fine), 2.0);
  EXPECT_GT(error(coarse), error(fine));
  // A JPEG that cannot be written raises instead of passing for saved.
  EXPECT_THROW(x.SaveToFile(dir / "no/such/folder/x.jpg"), EBitmapError);
  // A JPEG that cannot be read leaves the bitmap empty.
  TXBitmap missing;
  // Starts with a picture, so that an empty result proves the failed load cleared it.
  missing.Assign(*src);
  missing.LoadFromFile(dir / "absent.jpg");
  EXPECT_TRUE(missing.Empty());
}

TEST(BitmapConversion, XBitmapAssignCopiesNameAndCompression) {
  TXBitmap a("first");
  a.Compression = 12;
  a.SetSize(3, 2);
  TXBitmap b;
  b.Assign(a);
  EXPECT_EQ(b.Name, "first");
  EXPECT_EQ(b.Compression, 12);
  EXPECT_EQ(b.Width(), 3);
  TXBitmap c;
  a.AssignTo(c);
  EXPECT_EQ(c.Name, "first");
  EXPECT_EQ(c.Height(), 2);
  // Create gives the new bitmap the name passed in, not the name of the one it is called on, and
  // no array.
  auto made = a.Create("new");
  EXPECT_EQ(made->Name, "new");
  EXPECT_EQ(made->Arr(), nullptr);
}

TEST(BitmapConversion, ArrBitmapFilesUseArrExtensionAndKeepTheCallersName) {
  TempDir dir;
  ArrScope scope(GlobalArrState);
  void* m = GrayMatrix(GlobalArrState, 6, 4);
  // The tag travels with the array into the file. On loading it becomes the bitmap's name, which
  // is why the checks below expect "Plane" and not "b".
  OwnTagArr(GlobalArrState, m, "Plane");
  TArrBitmap b("b");
  b.SetArr(m);
  fs::create_directories(dir / "Clouds");
  // The extension is replaced by .arr, while the capitals in the rest of the name stay.
  b.SaveToFile(dir / "Clouds/Scan.JPG");
  EXPECT_TRUE(fs::exists(dir / "Clouds/Scan.arr"));
  EXPECT_FALSE(fs::exists(dir / "Clouds/scan.arr"));
  EXPECT_FALSE(fs::exists(dir / "Clouds/Scan.JPG"));
  b.SaveToFile(dir / "Out.bmp");
  EXPECT_TRUE(fs::exists(dir / "Out.arr"));
  b.SaveToFile(dir / "notes.TXT");
  EXPECT_FALSE(fs::exists(dir / "notes.TXT"));

  // Loading maps the extension in the same way, so the name used for saving also finds the file.
  for (const char* name : {"Scan.JPG", "Scan.arr", "Scan.jpeg"}) {
    TArrBitmap c;
    c.LoadFromFile(dir / (std::string("Clouds/") + name));
    ASSERT_FALSE(c.GetEmpty()) << name;
    EXPECT_EQ(c.Name, "Plane");
    EXPECT_TRUE(SameMatrix(m, c.Arr()));
  }
  // a name as other hosts write it: the file is found under its lower-cased file name
  b.SaveToFile(dir / "Clouds/lower.arr");
  // Neither name exists as written. The lookup falls back to "lower.arr" in the same folder.
  for (const char* name : {"Clouds/LOWER.JPG", "Clouds/Lower.arr"}) {
    TArrBitmap c;
    c.LoadFromFile(dir / name);
    EXPECT_FALSE(c.GetEmpty()) << name;
  }
  {
    TArrBitmap c;  // only the file name is lower-cased, never the folders
    c.LoadFromFile(dir / "CLOUDS/lower.arr");
    EXPECT_TRUE(c.GetEmpty());
  }
  // a missing file leaves the bitmap empty; a damaged one is reported
  TArrBitmap c;
  // Gives the bitmap content first, so that both loads below have something to clear or leave
  // behind.
  c.SetArr(GrayMatrix(GlobalArrState, 2, 2));
  EXPECT_NO_THROW(c.LoadFromFile(dir / "absent.bmp"));
  EXPECT_TRUE(c.GetEmpty());
  {
    // The inner block closes the stream, so the bytes are on disk before the load.
    std::ofstream junk(dir / "junk.arr", std::ios::binary);
    junk << "not an array file";
  }
  EXPECT_THROW(c.LoadFromFile(dir / "junk.arr"), EBitmapError);
  EXPECT_TRUE(c.GetEmpty());
}

// Saving a bitmap over a file: a write that fails part-way keeps the old picture whole.
TEST(BitmapConversion, AFailedSaveKeepsTheOldFile) {
  TempDir dir;
  for (const char* name : {"pic.bmp", "pic.jpg"}) {
    const std::string file = dir / name;
    TXBitmap small("s");
    small.SetPixelFormat(pf8bit);
    small.SetSize(4, 3);
    // This small picture fits well under the 2048-byte limit and is the one that must survive.
    small.SaveToFile(file);
    TXBitmap big("b");
    big.SetPixelFormat(pf24bit);
    // At 300 * 200 * 3 = 180000 bytes of pixels, the BMP can't fit within the limit. The varied
    // pattern below keeps the JPEG from compressing to almost nothing.
    big.SetSize(300, 200);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300 * 3; ++x) static_cast<uint8_t*>(big.ScanLine(y))[x] = static_cast<uint8_t>(x * 7 + y * 13);
    // The true is reached only if the save returns normally; a save that raises must not count as
    // a success.
    EXPECT_FALSE(test::SucceedsWithFileLimit(2048, [&] {
      big.SaveToFile(file);
      return true;
    })) << name;
    TXBitmap back;
    back.LoadFromFile(file);
    // Finding 4 by 3 instead of 300 by 200 shows that the old file is still in place and readable.
    EXPECT_EQ(back.Width(), 4) << name;
    EXPECT_EQ(back.Height(), 3) << name;
  }
}

TEST(BitmapConversion, ArrBitmapOwnsItsArrayAndCopiesOnAssign) {
  ArrScope scope(GlobalArrState);
  void* m = GrayMatrix(GlobalArrState, 3, 3);
  OwnTagArr(GlobalArrState, m, "Tagged");
  // Held by pointer so that it can be destroyed while the copy is still in use.
  auto a = std::make_unique<TArrBitmap>("a");
  a->SetArr(m);
  a->Color = 0x123456;
  TArrBitmap b;
  b.Assign(*a);
  ASSERT_NE(b.Arr(), nullptr);
  EXPECT_NE(b.Arr(), a->Arr());
  EXPECT_EQ(b.Color, 0x123456u);
  EXPECT_STREQ(arrTag(b.Arr()), "Tagged");
  // The tag text needs its own copy as well, or the copy's tag would dangle once the first bitmap
  // is gone.
  EXPECT_NE(arrTag(b.Arr()), arrTag(a->Arr()));
  a.reset();  // frees its array
  EXPECT_TRUE(IsArray(b.Arr()));
  EXPECT_EQ(matrRow<uint8_t>(b.Arr(), 1)[1], (7 + 13) & 255);
}

TEST(BitmapConversion, ArrBitmapsSurviveTheScopeTheirArraysCameFrom) {
  TArrBitmap b;
  {
    ArrScope scope(GlobalArrState);
    // SetArr takes the array over from the open scope, so closing the scope must not free it.
    b.SetArr(GrayMatrix(GlobalArrState, 2, 2));
  }
  ASSERT_TRUE(IsArray(b.Arr()));
  EXPECT_EQ(matrRow<uint8_t>(b.Arr(), 1)[1], 20);
}

TEST(BitmapConversion, CreateArrBitmapPicksTheClass) {
  ArrScope scope(GlobalArrState);
  EXPECT_FALSE(CreateArrBitmap("x", nullptr));
  // The class follows from both the element type and the shape: a vector and a matrix of XYZf give
  // different classes.
  auto v = CreateArrBitmap("v", NewVecAlign(GlobalArrState, t::XYZf, 2));
  EXPECT_TRUE(dynamic_cast<TXYZfVecBitmap*>(v.get()));
  EXPECT_EQ(v->Name, "v");
  auto mz = CreateArrBitmap("m", NewMatrAlign(GlobalArrState, t::XYZf, 2, 2));
  EXPECT_TRUE(dynamic_cast<TXYZfMatrBitmap*>(mz.get()));
  auto w = CreateArrBitmap("w", NewVecAlign(GlobalArrState, t::XYZWVf, 2));
  EXPECT_TRUE(dynamic_cast<TXYZWVfVecBitmap*>(w.get()));
  auto wm = CreateArrBitmap("wm", NewMatrAlign(GlobalArrState, t::XYZWVf, 1, 1));
  EXPECT_TRUE(dynamic_cast<TXYZWVfMatrBitmap*>(wm.get()));
  auto g = CreateArrBitmap("g", NewMatrAlign(GlobalArrState, t::uint8, 1, 1));
  // Compares the exact type, because a dynamic_cast to the base class would also accept the
  // derived ones.
  EXPECT_EQ(typeid(*g), typeid(TArrBitmap));
}

TEST(BitmapConversion, AppendPointsGrowsTheVector) {
  TArrBitmap b;
  // Appending no points to a bitmap without an array reports false.
  EXPECT_FALSE(AppendXYZfPoints(b, {}));
  // The first append has to create the vector; the next one extends it and keeps the earlier
  // points in front.
  ASSERT_TRUE(AppendXYZfPoints(b, {{1, 2, 3}}));
  ASSERT_TRUE(AppendXYZfPoints(b, {{4, 5, 6}, {7, 8, 9}}));
  ASSERT_EQ(VecLength(b.Arr()), 3);
  EXPECT_EQ(vecData<XYZf>(b.Arr())[0].x, 1);
  EXPECT_EQ(vecData<XYZf>(b.Arr())[2].z, 9);
  TArrBitmap w;
  ASSERT_TRUE(AppendXYZWVfPoints(w, {{1, 2, 3, 4, 5}}));
  ASSERT_TRUE(AppendXYZWVfPoints(w, {{6, 7, 8, 9, 10}}));
  ASSERT_EQ(VecLength(w.Arr()), 2);
  EXPECT_EQ(vecData<XYZWVf>(w.Arr())[1].v, 10);
  ArrScope scope(GlobalArrState);
  // With no vector to grow, a new one of the asked length is made.
  void* fresh = GrowXYZfVec(GlobalArrState, nullptr, 4);
  EXPECT_EQ(VecLength(fresh), 4);
}

TEST(BitmapConversion, BitmapListSavesNumberedFiles) {
  TempDir dir;
  TBitmapList list;
  for (int i = 0; i < 3; ++i) {
    auto b = std::make_unique<TXBitmap>("b");
    b->SetPixelFormat(pf8bit);
    // The widths 4, 5 and 6 tell the bitmaps apart after they are saved.
    b->SetSize(4 + i, 2);
    list.Add(std::move(b));
  }
  // An empty entry is passed over: the save still succeeds, and no file with number 3 appears.
  list.Add(nullptr);
  const std::string folder = dir / "out/deeper";
  // Index -1 saves the whole list, with the position put before the extension. The missing folders
  // are created on the way.
  ASSERT_TRUE(list.SaveBitmapsToFiles(folder, "img.bmp", -1));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(fs::exists(folder + "/img_" + std::to_string(i) + ".bmp")) << i;
  EXPECT_FALSE(fs::exists(folder + "/img_3.bmp"));

  // A single index saves just that bitmap under the plain name, without a number. Width 5 confirms
  // that it is entry 1.
  ASSERT_TRUE(list.SaveBitmapsToFiles(folder, "one.bmp", 1));
  TBitmap second;
  second.LoadFromFile(folder + "/one.bmp");
  EXPECT_EQ(second.Width(), 5);

  list.SaveJpeg = true;
  // The name has no extension here, so SaveJpeg supplies .jpg.
  ASSERT_TRUE(list.SaveBitmapsToFiles(folder, "img", -1));
  EXPECT_TRUE(fs::exists(folder + "/img_0.jpg"));
  EXPECT_TRUE(fs::exists(folder + "/img_2.jpg"));

  // A failure (a file where the folder should be) gives false.
  std::ofstream(dir / "blocker") << "x";
  EXPECT_FALSE(list.SaveBitmapsToFiles(dir / "blocker", "img", -1));
}
