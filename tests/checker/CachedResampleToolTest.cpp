/*
 * Checks when TCachedResampleTool treats its stored key as changed and how that key is saved and
 * read back. A small test tool compares its settings with the key on each Execute, stores them
 * when they differ and counts this as a build, so the tests read the cache behaviour from the
 * number of builds. Reference system and calibration come in through a second tool set as its
 * reference.
 */
#include <gtest/gtest.h>

#include "checker/CachedResampleTool.h"
#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "foundation/VrkXXInifile.h"
#include "platform/kravik/KravikCalib.h"

using namespace zyl;

namespace {

// Builds its "grid" only when the cache key changed, as resampling tools do.
class TResampleTestTool : public TCachedResampleTool {
 public:
  using TCachedResampleTool::TCachedResampleTool;
  std::string ClassName() const override { return "TResampleTestTool"; }
  bool Execute(void*) override {
    // The arguments here and in StoreCache must be the same; a setting stored differently from how
    // it is compared would cause a build on every run or hide a change.
    if (CacheChanged(Size, Whole, Center, RoiSize, Angle, GetReferenceSystem(),
                     GetCalibration(*this), Pitch)) {
      ++builds;
      StoreCache(Size, Whole, Center, RoiSize, Angle, GetReferenceSystem(), GetCalibration(*this),
                 Pitch);
    }
    return true;
  }
  XYi Size{64, 32};
  bool Whole = false;
  XYf Center{10, 20}, RoiSize{64, 32}, Pitch{1, 1};
  float Angle = 0;
  int builds = 0;
};

// Offers a 2D reference whose ChildSystem and calibration the test changes directly; its Execute
// computes nothing.
class TMovingRefTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TMovingRefTool"; }
  void DefineItems() override { ProvidedReferenceKinds.Kind2D = true; }
  bool Execute(void*) override { return true; }
};

class CachedResampleToolTest : public ::testing::Test {
 protected:
  template <class T>
  T* Add(const std::string& name) {
    return static_cast<T*>(list.InsertTool(list.Count(), CreateCheckerTool<T>(list, name)));
  }
  TChecker list;
};

}  // namespace

TEST_F(CachedResampleToolTest, BuildsOncePerKeyAndRebuildsOnChange) {
  auto* t = Add<TResampleTestTool>("R");
  // A width of -1 marks an empty cache, so a key of zeros still counts as changed on the first
  // comparison.
  EXPECT_EQ(t->CachedSize().x, -1);
  EXPECT_TRUE(t->CacheChanged({1, 1}, false, {0, 0}, {0, 0}, 0, IdentityM33f, nullptr, {0, 0}));
  t->Execute(nullptr);
  t->Execute(nullptr);
  EXPECT_EQ(t->builds, 1);

  // The steps build on each other. From the whole image step on, centre and region size no longer
  // belong to the key, while the angle still does.
  struct Step {
    const char* what;
    void (*change)(TResampleTestTool&);
    bool rebuilds;
  } steps[] = {
      {"centre", [](TResampleTestTool& r) { r.Center.x += 0.5f; }, true},
      {"region size", [](TResampleTestTool& r) { r.RoiSize.y = 33; }, true},
      {"size", [](TResampleTestTool& r) { r.Size.y = 33; }, true},
      {"whole image", [](TResampleTestTool& r) { r.Whole = true; }, true},
      {"centre of a whole-image cache", [](TResampleTestTool& r) { r.Center = {99, 99}; }, false},
      {"size of region of a whole-image cache", [](TResampleTestTool& r) { r.RoiSize = {1, 1}; }, false},
      {"angle of a whole-image cache", [](TResampleTestTool& r) { r.Angle = 1; }, true},
      {"pitch", [](TResampleTestTool& r) { r.Pitch = {0.5f, 1}; }, true},
      {"nothing", [](TResampleTestTool&) {}, false},
  };
  for (const Step& s : steps) {
    int before = t->builds;
    s.change(*t);
    t->Execute(nullptr);
    EXPECT_EQ(t->builds - before, s.rebuilds ? 1 : 0) << s.what;
  }
  t->ClearCache();
  t->Execute(nullptr);
  // One first build, six steps that rebuild, and one after ClearCache make 8.
  EXPECT_EQ(t->builds, 8);
}

TEST_F(CachedResampleToolTest, ReferenceSystemAndCalibrationIdentityChangeTheCache) {
  auto* ref = Add<TMovingRefTool>("Ref");
  auto* t = Add<TResampleTestTool>("R");
  t->SetReference(ref);
  t->Execute(nullptr);
  ref->ChildSystem = TranslationM33f(1, 0);
  t->Execute(nullptr);
  t->Execute(nullptr);
  EXPECT_EQ(t->builds, 2);

  ArrScope scope(GlobalArrState);
  void* calibA = _newCalibration(GlobalArrState, IdentityM33f, IdentityM33f, nullptr);
  // The second calibration is equal in content but has another address. It still causes a fourth
  // build, because the key compares the pointer.
  void* calibB = _newCalibration(GlobalArrState, IdentityM33f, IdentityM33f, nullptr);  // same values
  SetToolCalibration(*ref, calibA);
  t->Execute(nullptr);
  t->Execute(nullptr);
  EXPECT_EQ(t->builds, 3);
  SetToolCalibration(*ref, calibB);
  t->Execute(nullptr);
  EXPECT_EQ(t->builds, 4);
  // The list is a fixture member and outlives scope, so the reference tool lets go of the
  // calibration before scope ends.
  SetToolCalibration(*ref, nullptr);
}

TEST_F(CachedResampleToolTest, WriteThenReadRestoresTheKeyBoundToTheCurrentCalibration) {
  auto* t = Add<TResampleTestTool>("R");
  M33f sys = MulM33f(RotationM33f(0.25), TranslationM33f(3, 4));
  // The address of sys serves merely as a calibration pointer that is not null.
  t->StoreCache({12, 34}, true, {1.5f, 2.5f}, {7, 8}, 12.5f, sys, &sys, {0.25f, 0.5f});
  TVrkXXInifile store("Test");
  t->WriteConfig(store, "R");
  EXPECT_TRUE(store.SectionExists("R.CachedRefSys"));
  // A pointer means nothing in a later run, so it is not written; reading takes the tool's current
  // calibration instead.
  EXPECT_FALSE(store.ValueExists("R", "CachedCalibration"));

  auto* u = Add<TResampleTestTool>("U");
  // Reads the section of the first tool into one with another name, so the values can only come
  // from the store.
  u->ReadConfig(store, "R");
  EXPECT_EQ(u->CachedSize().x, 12);
  EXPECT_EQ(u->CachedSize().y, 34);
  EXPECT_TRUE(u->CachedWholeImage());
  EXPECT_FLOAT_EQ(u->CachedRoiCenter().y, 2.5f);
  EXPECT_FLOAT_EQ(u->CachedRoiSize().x, 7);
  EXPECT_FLOAT_EQ(u->CachedAngle(), 12.5f);
  EXPECT_TRUE(SameM33f(u->CachedRefSys(), sys, 1e-6));
  EXPECT_FLOAT_EQ(u->CachedPitch().x, 0.25f);
  EXPECT_EQ(u->CachedCalibration(), nullptr);  // the current one: none
}
