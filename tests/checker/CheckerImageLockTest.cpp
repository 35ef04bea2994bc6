#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "cameras/CustomImageSource.h"
#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ImageCache.h"
#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"

using namespace zyl;

namespace {

class NameSource : public TCustomImageSource {
 public:
  int GetCount() override { return static_cast<int>(names.size()); }
  std::string GetName(int i) override { return names.at(i); }
  std::vector<std::string> names;
};

// A grey bitmap whose size follows its value, so a matrix read after it was freed or
// half-replaced shows as a mismatch of value and size.
TXBitmap* NewGrey(uint8_t v) {
  auto* bmp = new TXBitmap("g");
  bmp->SetPixelFormat(pf8bit);
  bmp->SetPalette(CreateGrayPalette());
  bmp->SetSize(4 + v % 7, 2 + v % 5);
  for (int y = 0; y < bmp->Height(); ++y)
    for (int x = 0; x < bmp->Width(); ++x) bmp->ScanLine(y)[x] = v;
  return bmp;
}

TXBitmap* NewColour() {
  auto* bmp = new TXBitmap("c");
  bmp->SetPixelFormat(pf32bit);
  bmp->SetSize(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = bmp->ScanLine(y) + 4 * x;
      p[0] = 10, p[1] = 40, p[2] = 200, p[3] = 0;
    }
  return bmp;
}

// Notes its destruction.
class TrackedBitmap : public TXBitmap {
 public:
  explicit TrackedBitmap(bool& freed) : TXBitmap("t"), freed_(freed) { freed_ = false; }
  ~TrackedBitmap() override { freed_ = true; }

 private:
  bool& freed_;
};

// Records what it was handed; provides a valid reference when it ran.
class TImageProbe : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TImageProbe"; }
  void DefineItems() override {}
  bool Execute(void* image) override {
    Seen = image;
    FromCache = ImageFromCache;
    ++Runs;
    ReferenceValid = true;
    return true;
  }
  void* Seen = nullptr;
  bool FromCache = false;
  int Runs = 0;
};

// A threaded tool that keeps reading its image while the image is being replaced.
class TThreadedReader : public TCustomCheckerTool {
 public:
  TThreadedReader(TChecker& checker, const std::string& name) : TCustomCheckerTool(checker, name) {
    ThreadingAllowed = true;
    SetThreadExecute(true);
  }
  std::string ClassName() const override { return "TThreadedReader"; }
  void DefineItems() override {}
  bool Execute(void* image) override {
    OnWorker = std::this_thread::get_id() != MainThread;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((Reads < 300 || *Replaced < 300) && std::chrono::steady_clock::now() < deadline) {
      {
        auto access = AccessImage(image);
        const void* m = access.Matrix();
        if (!m || !isMatr(m) || ArrElemType(m) != t::uint8) {
          ++Bad;
        } else {
          const uint8_t v = matrRow<uint8_t>(m, 0)[0];
          if (arrCols(m) != 4 + v % 7 || arrRows(m) != 2 + v % 5) ++Bad;
          for (int y = 0; y < arrRows(m); ++y)
            for (int x = 0; x < arrCols(m); ++x)
              if (matrRow<uint8_t>(m, y)[x] != v) ++Bad;
        }
        ++Reads;
      }
      std::this_thread::yield();
    }
    return Bad == 0;
  }
  std::thread::id MainThread = std::this_thread::get_id();
  std::atomic<int>* Replaced = nullptr;
  int Reads = 0;
  int Bad = 0;
  bool OnWorker = false;
};

template <class T>
T* Insert(TChecker& list, const std::string& name) {
  return static_cast<T*>(list.InsertTool(list.Count(), CreateCheckerTool<T>(list, name)));
}

class CheckerImageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    source.names = {"Top", "Gap", "Side"};
    images.Add(std::unique_ptr<TBitmap>(NewGrey(77)));
    images.Add(nullptr);  // no image delivered yet
    images.Add(std::unique_ptr<TBitmap>(NewColour()));
    cache = std::make_unique<TImageCache>(&images);
    cache->ImageSource = &source;
    list = std::make_unique<TChecker>();
    list->SetImageCache(cache.get());
  }
  void TearDown() override {
    list.reset();
  }
  // Whether another thread could take the mutex now.
  static bool FreeForOthers(std::recursive_mutex& m) {
    bool got = false;
    std::thread([&] {
      got = m.try_lock();
      if (got) m.unlock();
    }).join();
    return got;
  }

  NameSource source;
  TBitmapList images;
  std::unique_ptr<TImageCache> cache;
  std::unique_ptr<TChecker> list;
};

// ---- the lock -------------------------------------------------------------------------------

// The cache keeps one lock for its whole life, attached or not; a thread that holds it (a
// tool reading an image) and sets an image meanwhile does not deadlock with the main thread
// setting images at the same time.
TEST_F(CheckerImageFixture, CheckerImageLockCacheLockHeldBySetterDoesNotDeadlock) {
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) {
      std::fprintf(stderr, "SetImage deadlocked against a holder of the cache's lock\n");
      std::abort();
    }
  });
  std::atomic<int> set{0};
  std::thread holder([&] {
    for (int i = 0; i < 200; ++i) {
      auto held = cache->Lock();
      if (list->SetImage("Side", std::unique_ptr<TBitmap>(NewGrey(i)))) ++set;
    }
  });
  for (int i = 0; i < 200; ++i)
    if (list->SetImage("Top", std::unique_ptr<TBitmap>(NewGrey(i)))) ++set;
  holder.join();
  done = true;
  watchdog.join();
  EXPECT_EQ(set.load(), 400);
  // Detached and attached again, the cache still works under the same lock.
  list->SetImageCache(nullptr);
  EXPECT_FALSE(list->SetImage("Top", std::unique_ptr<TBitmap>(NewGrey(1))));
  list->SetImageCache(cache.get());
  EXPECT_TRUE(list->SetImage("Top", std::unique_ptr<TBitmap>(NewGrey(2))));
}

TEST_F(CheckerImageFixture, CheckerImageLockSetImageTakesTheBitmapOrFreesIt) {
  struct Case {
    const char* name;
    bool withCache;
    bool taken;
  };
  for (const Case& c : {Case{"Top", true, true}, Case{"Gap", true, true}, Case{"top", true, false},
                        Case{"Nowhere", true, false}, Case{"Top", false, false}}) {
    if (!c.withCache) list->SetImageCache(nullptr);
    bool freedNew = false, freedOld = false;
    const int index = source.IndexOfName(c.name);
    if (index >= 0 && c.withCache) {
      ASSERT_TRUE(cache->ReplaceImage(index, std::make_unique<TrackedBitmap>(freedOld)));
    }
    auto* bmp = new TrackedBitmap(freedNew);
    EXPECT_EQ(list->SetImage(c.name, std::unique_ptr<TBitmap>(bmp)), c.taken) << c.name;
    EXPECT_EQ(freedNew, !c.taken) << c.name;
    if (c.taken) {
      EXPECT_EQ(images.GetBitmap(index), bmp) << c.name;
      EXPECT_TRUE(freedOld) << c.name;  // the owning list freed the one it replaced
      EXPECT_EQ(images.Count(), 3);
    }
    list->SetImageCache(cache.get());
  }
}

TEST_F(CheckerImageFixture, CheckerImageLockThreadedToolReadsWhileAnotherThreadReplaces) {
  auto* reader = Insert<TThreadedReader>(*list, "Reader");
  reader->ImageIndex = 0;
  std::atomic<int> replaced{0};
  std::atomic<bool> stop{false};
  reader->Replaced = &replaced;
  std::thread replacer([&] {
    for (int i = 0; !stop; ++i) {
      if (list->SetImage("Top", std::unique_ptr<TBitmap>(NewGrey(i & 1 ? 50 : 151)))) ++replaced;
      std::this_thread::yield();
    }
  });
  // Let the queued matrix go stale before the worker starts.
  while (replaced < 5) std::this_thread::yield();
  list->ExecuteAll(-2);
  stop = true;
  replacer.join();
  EXPECT_TRUE(reader->OnWorker);
  EXPECT_EQ(reader->Bad, 0);
  EXPECT_GE(reader->Reads, 300);
  EXPECT_GE(replaced.load(), 300);
  EXPECT_EQ(reader->State(), toolstate::Executed);
}

// ---- execution over the cache's images ------------------------------------------------------

TEST_F(CheckerImageFixture, CheckerImageRunHandsEachToolTheMatrixOfItsImageAndPlane) {
  struct Case {
    int image;
    TColorPlane plane;
    TypeDesc type;
  };
  const Case cases[] = {{0, 0, t::uint8}, {0, 2, t::uint8}, {2, 0, t::RGB},
                        {2, 1, t::uint8}, {2, 3, t::uint8}, {2, 7, t::RGB}};
  std::vector<TImageProbe*> probes;
  for (const Case& c : cases) {
    auto* p = Insert<TImageProbe>(*list, "P" + std::to_string(probes.size()));
    p->ImageIndex = c.image;
    p->ColorPlane = c.plane;
    probes.push_back(p);
  }
  auto* none = Insert<TImageProbe>(*list, "NoImage");
  none->ImageIndex = -1;
  list->ExecuteAll(-2);
  for (size_t i = 0; i < probes.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "image " << c.image << " plane " << int(c.plane));
    ASSERT_NE(probes[i]->Seen, nullptr);
    EXPECT_EQ(probes[i]->Seen, cache->GetMatrix(c.image, c.plane));
    EXPECT_EQ(ArrElemType(probes[i]->Seen), c.type);
    EXPECT_TRUE(probes[i]->FromCache);
    EXPECT_EQ(probes[i]->State(), toolstate::Executed);
  }
  // Planes of the colour image are apart from its matrix; a grey image has only one.
  EXPECT_NE(probes[3]->Seen, probes[2]->Seen);
  EXPECT_NE(probes[3]->Seen, probes[4]->Seen);
  EXPECT_EQ(probes[0]->Seen, probes[1]->Seen);
  EXPECT_EQ(none->Runs, 1);
  EXPECT_EQ(none->Seen, nullptr);
  EXPECT_FALSE(none->FromCache);
  // A direct run with an image of the caller's does not count as the cache's.
  int mine = 0;
  list->ExecuteTool(*probes[0], &mine, false);
  EXPECT_EQ(probes[0]->Seen, &mine);
  EXPECT_FALSE(probes[0]->FromCache);
}

TEST_F(CheckerImageFixture, CheckerImageRunMissingImageSkipsTheToolAndGuardsItsDependents) {
  auto* onGap = Insert<TImageProbe>(*list, "OnGap");
  onGap->ImageIndex = 1;
  auto* dependent = Insert<TImageProbe>(*list, "Dependent");
  dependent->ImageIndex = -1;
  dependent->SetReference(onGap);
  ASSERT_EQ(dependent->Reference(), onGap);

  list->ExecuteAll(-2);
  EXPECT_EQ(onGap->Runs, 0);
  EXPECT_EQ(onGap->State(), toolstate::Unknown);
  EXPECT_EQ(dependent->Runs, 0);
  EXPECT_EQ(dependent->State(), toolstate::Guarded);

  // The image arrives in the middle of the owning list; both tools run on the next pass.
  TXBitmap* arrived = NewGrey(33);
  ASSERT_TRUE(list->SetImage("Gap", std::unique_ptr<TBitmap>(arrived)));
  EXPECT_EQ(images.GetBitmap(1), arrived);
  ASSERT_EQ(images.Count(), 3);
  EXPECT_NE(images.GetBitmap(2), nullptr);
  list->ExecuteAll(-2);
  EXPECT_EQ(onGap->State(), toolstate::Executed);
  EXPECT_EQ(onGap->Seen, cache->GetMatrix(1, 0));
  EXPECT_EQ(dependent->State(), toolstate::Executed);
}

}  // namespace
