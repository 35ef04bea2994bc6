/*
 * Exercises the array layer over the Kravik library, from its load-time setup through element
 * access and scopes to error reporting, number parsing and polygon blobs. Most tests share
 * GlobalArrState. Arrays made under an ArrScope go when that scope closes, unless they are kept,
 * and errors provoked on that state are cleared before the test ends so that later tests don't
 * meet a stale message. The polygon test makes its own state and deletes its arrays by hand.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/DebugPrint.h"
#include "platform/kravik/KravikBlobs.h"
#include "support/LocaleGuard.h"

using namespace zyl;

namespace {

}  // namespace

TEST(ArrBinding, GlobalStateAndTypeTableAreReadyAtLoad) {
  ASSERT_NE(GlobalArrState, nullptr);
  for (int i = 0; i < kTypeCount; ++i) {
    // Asserts rather than expects, because the next line dereferences the descriptor.
    ASSERT_NE(ElementTypeTable[i], nullptr) << ElementTypeNames[i];
    EXPECT_STREQ(ElementTypeTable[i]->name, ElementTypeNames[i]);
  }
  EXPECT_EQ(GlobalArrState->logFunc, nullptr);
  EXPECT_EQ(GlobalArrState->errFunc, nullptr);
}

TEST(ArrBinding, StartUpFailures) {
  TypeDesc table[kTypeCount] = {};
  std::vector<const char*> names(ElementTypeNames, ElementTypeNames + kTypeCount);
  try {
    // A null state stops the start-up with its own message.
    StartArrLibrary([] { return ArrState(nullptr); }, getTypeDescriptor, names, table);
    FAIL() << "no error";
  } catch (const EArrError& e) {
    EXPECT_STREQ(e.what(), "Kravik initialization failed.");
  }
  std::vector<std::string> asked;
  auto lookup = [&](const char* n) -> TypeDesc {
    asked.push_back(n);
    // Every name but HSI gets its real descriptor, so the error can only come from that one.
    return std::string(n) == "HSI" ? nullptr : getTypeDescriptor(n);
  };
  try {
    StartArrLibrary([] { return newArrState(0, 0, 0); }, lookup, names, table);
    FAIL() << "no error";
  } catch (const EArrError& e) {
    EXPECT_STREQ(e.what(), "Type descriptor for \"HSI\" not found");
  }
  EXPECT_EQ(asked.back(), "HSI");  // no later name is looked up
  // The 41 lookups include HSI itself. A name added ahead of it in ElementTypeNames would change
  // this count.
  EXPECT_EQ(asked.size(), 41u);
  EXPECT_THROW(FindTypeDescriptor("Quux"), EArrError);
  EXPECT_EQ(FindTypeDescriptor("XYf"), ElementTypeTable[ti_XYf]);
}

TEST(ArrBinding, HeaderAccessors) {
  ArrScope scope(GlobalArrState);
  void* m = NewMatrAlign(GlobalArrState, ElementTypeTable[ti_uint8], 480, 640);
  Box2i b = MatrBox(m);
  EXPECT_EQ(b.min.x, 0);
  EXPECT_EQ(b.min.y, 0);
  // The box's x runs over rows and y over columns. The maximum is one past the last index: 480
  // rows give 0 to 480.
  EXPECT_EQ(b.max.x, 480);
  EXPECT_EQ(b.max.y, 640);
  EXPECT_EQ(MatrRows(m), 480);
  EXPECT_EQ(MatrCols(m), 640);
  EXPECT_TRUE(IsMatrixArray(m));
  EXPECT_FALSE(IsVectorArray(m));
  void* v = NewVecAlign(GlobalArrState, ElementTypeTable[ti_int], 0);
  // The highest index of an empty vector is -1, so a loop from 0 up to VecHigh runs zero times.
  EXPECT_EQ(VecHigh(v), -1);
  EXPECT_FALSE(IsArray(nullptr));
  EXPECT_FALSE(IsMatrixArray(nullptr));
  EXPECT_FALSE(IsVectorArray(nullptr));
  // Starts at length 0 with room for 8 elements. Setting the length to 5 stays within that room
  // and leaves the capacity alone.
  void* w = _newVecAlign(GlobalArrState, ElementTypeTable[ti_float], 0, 8, 0);
  SetVecLength(w, 5);
  EXPECT_EQ(VecLength(w), 5);
  EXPECT_EQ(VecCapacity(w), 8);
}

TEST(ArrBinding, BitSets) {
  ArrScope scope(GlobalArrState);
  void* none = NewBitSet(GlobalArrState, 0);
  EXPECT_EQ(VecLength(none), 0);
  // Bits are packed into 32-bit words, so 33 bits need two. Bit 32 is the lowest bit of word 1,
  // and bit 31 the highest of word 0.
  void* b = NewBitSet(GlobalArrState, 33);
  ASSERT_EQ(VecLength(b), 2);
  EXPECT_EQ(VecCapacity(b), 2);
  EXPECT_EQ(vecData<uint32_t>(b)[0], 0u);
  EXPECT_EQ(vecData<uint32_t>(b)[1], 0u);
  SetBit(b, 32);
  EXPECT_EQ(vecData<uint32_t>(b)[1], 1u);
  SetBit(b, 31);
  EXPECT_EQ(vecData<uint32_t>(b)[0], 0x80000000u);
  EXPECT_TRUE(TestBit(b, 32));
  EXPECT_FALSE(TestBit(b, 0));
}

TEST(ArrBinding, TypedConstructors) {
  ArrScope scope(GlobalArrState);
  ArrState s = GlobalArrState;
  void* iv = NewIntVecTagged(s, {3, 1, 4, 1, 5}, "Digits");
  ASSERT_EQ(VecLength(iv), 5);
  EXPECT_EQ(vecData<int32_t>(iv)[4], 5);
  EXPECT_STREQ(arrTag(iv), "Digits");
  EXPECT_EQ(ArrElemType(iv), ElementTypeTable[ti_int]);
  void* pv = XYfToVecTagged(s, XYf{1.5f, 2.5f}, "Centre");
  EXPECT_EQ(vecData<XYf>(pv)[0].y, 2.5f);
  void* lv = NewLin2fVec(s, {Lin2f{{0, 0}, {1, 1}}, Lin2f{{2, 2}, {3, 3}}});
  EXPECT_EQ(vecData<Lin2f>(lv)[1].d.x, 3.0f);
  // A vector of arrays holds the pointers themselves, null entries included, so reading an entry
  // gives back the very same array.
  void* tree = NewArrVec(s, {iv, pv, nullptr});
  EXPECT_EQ(VecLength(tree), 3);
  EXPECT_EQ(static_cast<void**>(tree)[1], pv);
  void* one = ArrToArrVecTagged(s, lv, "Lines");
  EXPECT_EQ(static_cast<void**>(one)[0], lv);
  M33f id{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  // Index 8 is the last of the nine matrix elements, which shows that the whole matrix was copied.
  EXPECT_EQ(vecData<M33f>(M33fToVecTagged(s, id, "M"))[0].m[8], 1.0f);
  floatArr fa;
  VecToFloatArr(NewFloatVec(s, {0.5f, 0.25f}), fa);
  // Exact comparison works here because 0.5 and 0.25 have exact binary forms.
  EXPECT_EQ(fa, (floatArr{0.5f, 0.25f}));
  XYfArr xa;
  VecToXYfArr(pv, xa);
  ASSERT_EQ(xa.size(), 1u);
  EXPECT_EQ(xa[0].x, 1.5f);
}

TEST(ArrBinding, TaggedConstructorOfFailedAllocationIsNull) {
  // The negative length makes the allocation fail. The tagged constructor must pass the null on
  // instead of tagging it, and the error text stays in the state until it is cleared.
  EXPECT_EQ(NewTaggedVec(GlobalArrState, ElementTypeTable[ti_int], -1, "Never"), nullptr);
  EXPECT_NE(_errStr(GlobalArrState), nullptr);
  _clearErr(GlobalArrState);
}

TEST(ArrBinding, ScopeClosesOnEarlyReturn) {
  int before = GlobalArrState->chainCount;
  void* kept = nullptr;
  auto compute = [&]() {
    ArrScope scope(GlobalArrState);
    NewVecAlign(GlobalArrState, ElementTypeTable[ti_int], 100);
    // Keeping the second vector takes it out of the scope's cleanup, while the first one goes with
    // the scope.
    kept = scope.keep(NewVecAlign(GlobalArrState, ElementTypeTable[ti_int], 1));
    return;  // the scope closes here
  };
  compute();
  EXPECT_EQ(GlobalArrState->chainCount, before);
  EXPECT_TRUE(IsArray(kept));
  // The kept vector outlived its scope, so it has to be deleted by hand.
  _delArr(GlobalArrState, kept);
}

TEST(ArrBinding, ThreadStateFollowsTheMessageOption) {
  std::vector<std::string> out;
  ConsoleSink old = SetConsoleSink([&](const std::string& t) { out.push_back(t); });
  SetShowKravikMsgs(true);
  // The thread state takes the message option as it stands at creation. It goes on reporting after
  // the option is switched off below, while the global state falls silent.
  ArrState ts = NewThreadArrState();
  SetShowKravikMsgs(false);
  _deleteUnkept(ts, 1);  // an error: no open chain
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].find("no open chain"), std::string::npos);
  _deleteUnkept(GlobalArrState, 1);  // messages of the global state are dropped now
  EXPECT_EQ(out.size(), 1u);
  EXPECT_NE(_errStr(GlobalArrState), nullptr);  // yet readable in the state
  _clearErr(GlobalArrState);
  delArrState(ts, nullptr);
  // The test's sink refers to the local vector, so the old sink must be back before that vector
  // goes.
  SetConsoleSink(old);
}

struct FloatCase {
  const char* text;
  double value;
};

class StrToFloatTest : public ::testing::TestWithParam<const char*> {};

TEST_P(StrToFloatTest, AcceptsPointAndCommaUnderEveryLocale) {
  test::TLocaleGuard g(GetParam());
  // A locale missing from the machine skips the case instead of failing it.
  if (!g.ok()) GTEST_SKIP() << "locale " << GetParam() << " not installed";
  for (FloatCase c : {FloatCase{"2,5", 2.5}, {"2.5", 2.5}, {" -0.125 ", -0.125}, {"1e3", 1000}, {"7", 7}})
    EXPECT_DOUBLE_EQ(StrToFloatAnySeparator(c.text), c.value) << c.text;
  for (const char* bad : {"", "abc", "2.5x", "1,2,3x", "--1"})
    EXPECT_THROW(StrToFloatAnySeparator(bad), EConvertError) << bad;
  try {
    // The loop above already shows that this text throws, so only the message is checked here.
    StrToFloatAnySeparator("abc");
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
  }
}

// The C locale writes decimals with a point and the German one with a comma, so parsing that
// followed the locale would fail on one of the spellings.
INSTANTIATE_TEST_SUITE_P(Locales, StrToFloatTest, ::testing::Values("C", "de_DE.UTF-8"));

TEST(ArrBinding, PolygonBlobCoversTheSquaresPixels) {
  ArrState s = newArrState(0, 0, 0);
  kravik::BlobSpace space;
  ASSERT_EQ(_initBlobSpace(s, &space), 1);
  void* square = NewVecAlign(s, t::XYf, 4);
  XYf* q = vecData<XYf>(square);
  q[0] = {0, 0};
  q[1] = {0, 6};
  q[2] = {4, 6};
  q[3] = {4, 0};
  void* b = PolygonBlob(s, square, space);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(vecLen(b), 1);
  // The square spans 4 by 6, so 24 pixels. Counting both end edges would give 5 * 7 = 35.
  EXPECT_EQ(vecData<Blob>(b)[0].area, 24);
  // Not a polygon: the library's failure comes back as null with its error text.
  EXPECT_EQ(PolygonBlob(s, nullptr, space), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  _delArr(s, b);
  _delArr(s, square);
  // The state goes last, since deleting the arrays still needs it.
  delArrState(s, nullptr);
}
