#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "cameras/CustomImageSource.h"
#include "checker/ImageCache.h"
#include "foundation/ArrBitmap.h"
#include "platform/kravik/KravikColor.h"
#include "foundation/BitmapList.h"

using namespace zyl;

namespace {

class NameSource : public TCustomImageSource {
 public:
  int GetCount() override { return static_cast<int>(names.size()); }
  std::string GetName(int i) override { return names.at(i); }
  std::vector<std::string> names{"Top", "Side"};
};

// Notes its own destruction.
class TrackedBitmap : public TBitmap {
 public:
  TrackedBitmap(int id, std::vector<int>& freed) : id_(id), freed_(freed) {}
  ~TrackedBitmap() override { freed_.push_back(id_); }

 private:
  int id_;
  std::vector<int>& freed_;
};

std::unique_ptr<TXBitmap> Colour(uint8_t r, uint8_t g, uint8_t b) {
  auto bmp = std::make_unique<TXBitmap>("c");
  bmp->SetPixelFormat(pf32bit);
  bmp->SetSize(4, 3);
  for (int y = 0; y < 3; ++y) {
    uint8_t* row = bmp->ScanLine(y);
    for (int x = 0; x < 4; ++x) {
      row[4 * x] = b, row[4 * x + 1] = g, row[4 * x + 2] = r, row[4 * x + 3] = 0;
    }
  }
  return bmp;
}

std::unique_ptr<TXBitmap> Grey(uint8_t v) {
  auto bmp = std::make_unique<TXBitmap>("g");
  bmp->SetPixelFormat(pf8bit);
  bmp->SetPalette(CreateGrayPalette());
  bmp->SetSize(5, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) bmp->ScanLine(y)[x] = v;
  return bmp;
}

class ImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grey = Grey(77);
    colour = Colour(200, 40, 10);
    images.Add(grey.get());
    images.Add(colour.get());
    // The owner of the images keeps what a tool hands over, freeing what it had at the index.
    images.OnReplace = [this](int index, std::unique_ptr<TBitmap>& b) {
      handed[index] = std::move(b);
      return true;
    };
    cache = std::make_unique<TImageCache>(&images);
    cache->ImageSource = &source;
  }
  TBitmapViewList images;
  std::unique_ptr<TXBitmap> grey, colour;
  std::map<int, std::unique_ptr<TBitmap>> handed;
  NameSource source;
  std::unique_ptr<TImageCache> cache;
};

TEST_F(ImageCacheTest, GreyImageAnswersItsMatrixForEveryPlane) {
  ASSERT_EQ(cache->Count(), 2);
  void* m = cache->GetMatrix(0, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(ArrElemType(m), t::uint8);
  EXPECT_EQ(matrRow<uint8_t>(m, 1)[4], 77);
  EXPECT_EQ(cache->GetMatrix(0, 2), m);
  EXPECT_EQ(cache->GetMatrix(0, 3), m);
  EXPECT_EQ(cache->GetMatrix(5, 0), nullptr);
}

TEST_F(ImageCacheTest, ColourPlanesAreBuiltOnceUntilTheBitmapChanges) {
  void* rgb = cache->GetMatrix(1, 0);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(ArrElemType(rgb), t::RGB);
  const uint32_t hsi = rgb2hsiSlow((200u << 16) | (40u << 8) | 10u);
  const uint8_t want[3] = {uint8_t(hsi), uint8_t(hsi >> 8), uint8_t(hsi >> 16)};
  void* planes[3];
  for (int p = 1; p <= 3; ++p) {
    planes[p - 1] = cache->GetMatrix(1, static_cast<TColorPlane>(p));
    ASSERT_NE(planes[p - 1], nullptr);
    EXPECT_EQ(ArrElemType(planes[p - 1]), t::uint8);
    EXPECT_EQ(matrRow<uint8_t>(planes[p - 1], 2)[3], want[p - 1]) << p;
    EXPECT_EQ(cache->GetMatrix(1, static_cast<TColorPlane>(p)), planes[p - 1]);
  }
  EXPECT_EQ(cache->GetMatrix(1, 9), rgb);  // unknown plane: the image matrix
  EXPECT_FALSE(cache->IsStale(1));
  // The camera delivers a new bitmap at that index (the list is changed behind the cache).
  auto fresh = Colour(0, 0, 255);
  images.Set(1, fresh.get());
  EXPECT_TRUE(cache->IsStale(1));
  void* hue = cache->GetMatrix(1, 1);
  ASSERT_NE(hue, nullptr);
  EXPECT_EQ(matrRow<uint8_t>(hue, 0)[0], uint8_t(rgb2hsiSlow(0xFFu)));
  EXPECT_FALSE(cache->IsStale(1));
}

// The image matrix lies over the bitmap's own rows where they are laid out as a matrix's,
// and is a copy otherwise; a copy's matrix is filled again for the next bitmap of its shape,
// and a bitmap that took other pixels in place is looked at anew.
struct MatrixCase {
  const char* name;
  TPixelFormat format;
  int width;
  bool inPlace;
};

TEST(ImageCacheMatrixTest, MatrixLiesOverPackedRowsAndIsACopyOtherwise) {
  const MatrixCase cases[] = {
      {"grey, width a multiple of 4", pf8bit, 8, true},
      {"grey, padded rows", pf8bit, 5, false},
      {"32 bits", pf32bit, 5, true},
      {"24 bits", pf24bit, 4, false},
  };
  auto make = [](const MatrixCase& c, int seed) {
    auto b = std::make_unique<TXBitmap>("m");
    b->SetPixelFormat(c.format);
    b->SetSize(c.width, 3);
    for (int y = 0; y < 3; ++y)
      for (size_t i = 0; i < b->RowBytes(); ++i) b->ScanLine(y)[i] = static_cast<uint8_t>(seed + 7 * y + i);
    return b;
  };
  for (const MatrixCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = make(c, 1), second = make(c, 100);
    TBitmapViewList list;
    list.Add(first.get());
    TImageCache cache(&list);
    // Grey values as they are; colours as blue, green, red and the fourth byte (0 from 24 bits).
    auto expectPixels = [&](void* m, const TBitmap& b) {
      ASSERT_NE(m, nullptr);
      ASSERT_EQ(MatrRows(m), 3);
      ASSERT_EQ(MatrCols(m), b.Width());
      const int bpp = b.PixelFormat() == pf8bit ? 1 : b.PixelFormat() == pf24bit ? 3 : 4;
      const int elem = bpp == 1 ? 1 : 4;
      int wrong = 0;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < b.Width(); ++x)
          for (int k = 0; k < elem; ++k) {
            const uint8_t want = k < bpp ? b.ScanLine(y)[x * bpp + k] : 0;
            wrong += matrRow<uint8_t>(m, y)[x * elem + k] != want;
          }
      EXPECT_EQ(wrong, 0);
    };
    void* m1 = cache.GetMatrix(0, 0);
    expectPixels(m1, *first);
    EXPECT_EQ(matrRow<uint8_t>(m1, 0) == first->ScanLine(0), c.inPlace);
    first->ScanLine(1)[2] ^= 0xFF;  // seen at once in place; a copy keeps what it was made of
    EXPECT_EQ(matrRow<uint8_t>(cache.GetMatrix(0, 0), 1)[2] == first->ScanLine(1)[2], c.inPlace);
    list.Set(0, second.get());
    void* m2 = cache.GetMatrix(0, 0);
    expectPixels(m2, *second);
    if (!c.inPlace) {
      EXPECT_EQ(m2, m1);  // the copy's matrix is filled again
    }
    // The same bitmap with other pixels (a new size) is looked at anew.
    second->SetSize(c.width + 4, 3);
    for (size_t i = 0; i < second->RowBytes(); ++i) second->ScanLine(2)[i] = 9;
    if (c.inPlace) {
      void* m3 = cache.GetMatrix(0, 0);
      expectPixels(m3, *second);
      EXPECT_EQ(matrRow<uint8_t>(m3, 0), second->ScanLine(0));
    }
  }
}

TEST_F(ImageCacheTest, ArrayBitmapsAnswerTheirOwnArray) {
  TArrBitmap arrBmp("cloud");
  void* a = NewVecAlign(GlobalArrState, t::XYZf, 3);
  arrBmp.SetArr(a);
  TBitmapViewList list;
  list.Add(&arrBmp);
  TImageCache c(&list);
  EXPECT_EQ(c.GetMatrix(0, 0), a);
  EXPECT_EQ(c.GetMatrix(0, 2), a);
}

// A writer gets its own copy of a matrix that lies over the bitmap's rows and of an array
// bitmap's array: the bitmap keeps its bytes, readers then get the written copy, and
// DropWritten brings back the bitmap's own pixels (read in place again).  A colour plane
// is the cache's own already.
TEST_F(ImageCacheTest, WritersGetACopyAndTheBitmapKeepsItsPixels) {
  TXBitmap packed("p");
  packed.SetPixelFormat(pf8bit);
  packed.SetPalette(CreateGrayPalette());
  packed.SetSize(8, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) packed.ScanLine(y)[x] = static_cast<uint8_t>(10 * y + x);
  TArrBitmap arrBmp("a");
  void* a = NewMatrAlign(GlobalArrState, t::uint8, 2, 2);
  matrRow<uint8_t>(a, 1)[1] = 5;
  arrBmp.SetArr(a);
  TBitmapViewList list;
  list.Add(&packed);
  list.Add(&arrBmp);
  list.Add(colour.get());
  TImageCache c(&list);
  void* view = c.GetMatrix(0, 0);
  ASSERT_EQ(matrRow<uint8_t>(view, 0), packed.ScanLine(0));  // readers read in place
  void* w = c.GetWritableMatrix(0, 0);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w, view);
  EXPECT_EQ(matrRow<uint8_t>(w, 2)[7], 27);
  matrRow<uint8_t>(w, 2)[7] = 200;
  EXPECT_EQ(packed.ScanLine(2)[7], 27);
  EXPECT_EQ(c.GetMatrix(0, 3), w);
  EXPECT_EQ(c.GetWritableMatrix(0, 0), w);  // one copy
  EXPECT_EQ(matrRow<uint8_t>(view, 2)[7], 27);  // a reader's matrix is still there
  c.DropWritten(0);
  void* again = c.GetMatrix(0, 0);
  EXPECT_EQ(matrRow<uint8_t>(again, 0), packed.ScanLine(0));
  EXPECT_EQ(matrRow<uint8_t>(again, 2)[7], 27);

  void* wa = c.GetWritableMatrix(1, 0);
  ASSERT_NE(wa, nullptr);
  ASSERT_NE(wa, a);
  EXPECT_EQ(matrRow<uint8_t>(wa, 1)[1], 5);
  matrRow<uint8_t>(wa, 1)[1] = 6;
  EXPECT_EQ(matrRow<uint8_t>(a, 1)[1], 5);
  EXPECT_EQ(c.GetMatrix(1, 0), wa);
  c.DropWritten(1);
  EXPECT_EQ(c.GetMatrix(1, 0), a);

  void* plane = c.GetMatrix(2, 3);
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(c.GetWritableMatrix(2, 3), plane);
}

TEST_F(ImageCacheTest, ReplaceImageChecksTheIndexAndFiresOnChange) {
  std::vector<int> changed;
  cache->OnChange = [&](TImageCache&, int index) { changed.push_back(index); };
  std::vector<int> freed;
  EXPECT_FALSE(cache->ReplaceImage(2, std::make_unique<TrackedBitmap>(2, freed)));
  EXPECT_FALSE(cache->ReplaceImage(-1, std::make_unique<TrackedBitmap>(-1, freed)));
  EXPECT_EQ(freed, (std::vector<int>{2, -1}));  // refused hand-overs are freed, not lost
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(images.GetBitmap(0), grey.get());
  // The bitmap changed in place: the entry is rebuilt and OnChange fires.
  ASSERT_NE(cache->GetMatrix(0, 0), nullptr);
  grey->ScanLine(0)[0] = 78;
  EXPECT_TRUE(cache->RefreshImage(0));
  EXPECT_EQ(matrRow<uint8_t>(cache->GetMatrix(0, 0), 0)[0], 78);
  EXPECT_EQ(changed, std::vector<int>{0});
  // A new bitmap takes the index and goes to the list's owner; the order of the others stays.
  auto other = Grey(5);
  TXBitmap* o = other.get();
  EXPECT_TRUE(cache->ReplaceImage(0, std::move(other)));
  EXPECT_EQ(images.GetBitmap(0), o);
  EXPECT_EQ(handed[0].get(), o);
  EXPECT_EQ(images.GetBitmap(1), colour.get());
  EXPECT_EQ(matrRow<uint8_t>(cache->GetMatrix(0, 0), 0)[0], 5);
  EXPECT_EQ(changed, (std::vector<int>{0, 0}));
}

TEST_F(ImageCacheTest, ReplaceImageIntoAViewListWithoutOwnerIsRefused) {
  images.OnReplace = nullptr;
  std::vector<int> freed;
  EXPECT_FALSE(cache->ReplaceImage(0, std::make_unique<TrackedBitmap>(1, freed)));
  EXPECT_EQ(freed, std::vector<int>{1});
  EXPECT_EQ(images.GetBitmap(0), grey.get());
  // An owner that answers true without taking the bitmap does not leave the list viewing it.
  images.OnReplace = [](int, std::unique_ptr<TBitmap>&) { return true; };
  EXPECT_FALSE(cache->ReplaceImage(0, std::make_unique<TrackedBitmap>(2, freed)));
  EXPECT_EQ(freed, (std::vector<int>{1, 2}));
  EXPECT_EQ(images.GetBitmap(0), grey.get());
}

TEST_F(ImageCacheTest, ReplaceImageIntoAnOwningListFreesTheOldOne) {
  std::vector<int> freed;
  TBitmapList owned;
  owned.Add(std::make_unique<TrackedBitmap>(0, freed));
  TImageCache c(&owned);
  auto next = std::make_unique<TrackedBitmap>(1, freed);
  TBitmap* n = next.get();
  EXPECT_TRUE(c.ReplaceImage(0, std::move(next)));
  EXPECT_EQ(freed, std::vector<int>{0});
  EXPECT_EQ(owned.GetBitmap(0), n);
  EXPECT_TRUE(c.ReplaceImage(0, nullptr));  // cleared
  EXPECT_EQ(freed, (std::vector<int>{0, 1}));
  EXPECT_EQ(owned.GetBitmap(0), nullptr);
}

TEST_F(ImageCacheTest, ReplaceByNameIsCaseSensitive) {
  auto other = Grey(9);
  TXBitmap* o = other.get();
  EXPECT_EQ(cache->IndexOfName("Side"), 1);
  EXPECT_EQ(cache->IndexOfName("side"), -1);
  EXPECT_FALSE(cache->ReplaceImageByName("side", Grey(8)));
  EXPECT_TRUE(cache->ReplaceImageByName("Side", std::move(other)));
  EXPECT_EQ(images.GetBitmap(1), o);
  cache->ImageSource = nullptr;
  EXPECT_EQ(cache->IndexOfName("Side"), -1);
  auto first = Grey(3);
  TXBitmap* f = first.get();
  EXPECT_TRUE(cache->ReplaceImageByName("anything", std::move(first)));  // index 0 without source
  EXPECT_EQ(images.GetBitmap(0), f);
}

TEST_F(ImageCacheTest, SetImagesFollowsTheListCount) {
  TBitmapViewList three;
  auto extra = Grey(1);
  three.Add(grey.get());
  three.Add(colour.get());
  three.Add(extra.get());
  cache->SetImages(&three);
  EXPECT_EQ(cache->Count(), 3);
  EXPECT_FALSE(cache->IsStale(2));
  cache->SetImages(nullptr);
  EXPECT_EQ(cache->Count(), 0);
  EXPECT_EQ(cache->GetMatrix(0, 0), nullptr);
}

// A reader thread holds the lock while it uses a plane; the other thread keeps replacing
// the image.  The reader must always see a whole, consistent plane of one of the two images.
TEST_F(ImageCacheTest, ReadersUnderTheLockSurviveConcurrentReplacement) {
  const uint8_t redHue = uint8_t(rgb2hsiSlow(0xFF0000u)), blueHue = uint8_t(rgb2hsiSlow(0xFFu));
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0}, bad{0};
  std::thread reader([&] {
    while (!stop) {
      auto lock = cache->Lock();
      void* hue = cache->GetMatrix(1, 1);
      if (!hue) {
        ++bad;
        continue;
      }
      uint8_t first = matrRow<uint8_t>(hue, 0)[0];
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
          if (matrRow<uint8_t>(hue, y)[x] != first) ++bad;
      if (first != redHue && first != blueHue && first != uint8_t(rgb2hsiSlow(0xC8280Au))) ++bad;
      ++reads;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    auto g = cache->Lock();
    // The owner frees the previous image at the index under the lock the reader waits on.
    ASSERT_TRUE(cache->ReplaceImage(1, (i & 1) ? Colour(255, 0, 0) : Colour(0, 0, 255)));
  }
  while (reads < 50) std::this_thread::yield();
  stop = true;
  reader.join();
  EXPECT_EQ(bad, 0);
}

}  // namespace
