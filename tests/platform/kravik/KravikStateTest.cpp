/*
 * Checks the bookkeeping around arrays: the type table, the header words, scopes that free what
 * was made in them, errors with their trace, tags, copying and the hand-over between states. The
 * fixture tests make arrays through their own state and read the outcome back through the
 * accessors or the state's fields. Scopes form a stack: _newArrChain opens one and _deleteUnkept
 * closes the innermost with its unkept arrays, so opens and closes must pair up. A refused call
 * answers nullptr and leaves a text in the state until _clearErr, so tests that go on after a
 * provoked error clear it first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikCounts.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"

using namespace kravik;

namespace {

// GoogleTest builds a new fixture object for each test, so open scopes, pending errors and
// callbacks set on the state do not reach the next test. The nullptr in the destructor names no
// heir for kept arrays; KeptArraysMoveToHeirState shows the other case.
struct StateFixture : ::testing::Test {
  ArrState s = newArrState(0, 0, 0);
  ~StateFixture() override { delArrState(s, nullptr); }
};

// These vectors outlive the fixture, so a test that counts entries has to clear them first, or it
// also counts texts from an earlier test in the same process.
std::vector<std::string> gErrors;
void recordError(ArrState, const char* text) { gErrors.push_back(text); }
std::vector<std::string> gLog;
void recordLog(const char* text) { gLog.push_back(text); }

}  // namespace

TEST(KravikTypes, TableHoldsEightyOneNamedTypesInOrder) {
  ASSERT_EQ(typeCount(), 81);
  EXPECT_STREQ(typeAt(0)->name, "arr");
  EXPECT_STREQ(typeAt(80)->name, "BlobSlice");
  // Pointers are compared, not contents: a lookup must answer the table entry itself, since tests
  // here compare types by identity, as in arrType(m) against t::int16. Two entries sharing a name
  // would fail too, because one lookup cannot answer both.
  for (int i = 0; i < typeCount(); ++i) {
    EXPECT_EQ(getTypeDescriptor(typeAt(i)->name), typeAt(i));
    EXPECT_EQ(typeAt(i)->id, i);
  }
  EXPECT_EQ(getTypeDescriptor("nosuchtype"), nullptr);
  EXPECT_EQ(getTypeDescriptor("UINT8"), nullptr);  // names are case-sensitive
}

TEST(KravikTypes, RecordSizes) {
  struct Case { const char* name; uint32_t size; };
  // Sizes are in bytes, and padding counts: RGB takes 4, not 3, while XYZWVf is five floats, 5 * 4
  // = 20. Only arr follows the platform, as its elements are pointers.
  for (Case c : {Case{"uint8", 1}, {"int", 4}, {"float", 4}, {"double", 8}, {"XYf", 8}, {"XYZf", 12},
                 {"XYZWVf", 20}, {"RGB", 4}, {"M33f", 36}, {"M44f", 64}, {"Box2i", 16}, {"Lin2f", 16},
                 {"Lin3f", 24}, {"Cir2f", 12}, {"Blob", 40}, {"bits", 4}, {"arr", sizeof(void*)}})
    EXPECT_EQ(getTypeDescriptor(c.name)->size, c.size) << c.name;
}

TEST_F(StateFixture, VectorHeaderWords) {
  void* v = _newVecAlign(s, t::Float, 3, 10, 0);
  ASSERT_NE(v, nullptr);
  ArrayHeader* h = arrHeader(v);
  EXPECT_EQ(h->word[hwMagic], ArrMagic);
  EXPECT_EQ(h->word[hwFlags] & ArrFlagMatrix, 0u);
  EXPECT_EQ(reinterpret_cast<TypeDesc>(h->word[hwType]), t::Float);
  // A vector uses the same two words as a matrix: the length 3 stands in hwRows and the capacity
  // 10 in hwCols. The two numbers differ so that a swap would show.
  EXPECT_EQ(h->word[hwCols], 10u);
  EXPECT_EQ(h->word[hwRows], 3u);
  EXPECT_TRUE(isVec(v));
  EXPECT_FALSE(isMatr(v));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v) % 64, 0u);
}

TEST_F(StateFixture, MatrixRowsAreContiguousWithStep) {
  void* m = _newMatrAlign(s, t::uint8, 480, 640, 0);
  ASSERT_TRUE(isMatr(m));
  EXPECT_EQ(arrRows(m), 480);
  EXPECT_EQ(arrCols(m), 640);
  size_t step = matrStep(m);
  EXPECT_EQ(step, 640u);
  // The step counts bytes, and uint8_t rows make the pointer difference a byte count too. ASSERT
  // stops at the first wrong row instead of reporting hundreds.
  for (int r = 1; r < 480; ++r)
    ASSERT_EQ(matrRow<uint8_t>(m, r) - matrRow<uint8_t>(m, r - 1), static_cast<ptrdiff_t>(step));
  matrRow<uint8_t>(m, 479)[639] = 7;  // last element is writable
  // The 7 written just before gives the check its meaning: the last element can read 0 only if
  // _setArr reached the end of the last row.
  _setArr(s, m, 0);
  EXPECT_EQ(matrRow<uint8_t>(m, 479)[639], 0);
}

// A matrix over the caller's rows: the header of a matrix, the rows where the caller has
// them; freeing it, in a scope or explicitly, leaves them to the caller.
TEST_F(StateFixture, WrappedMatrixLiesOverTheCallersRows) {
  std::vector<int16_t> block(5 * 7);
  // Elements hold their own index, so element (r, c) of the 5 x 7 matrix reads r * 7 + c: (4, 6)
  // is 34, and (2, 1) is block[15].
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(i);
  _newArrChain(s);
  void* m = _wrapMatr(s, t::int16, 5, 7, block.data());
  ASSERT_TRUE(isMatr(m));
  EXPECT_EQ(arrType(m), t::int16);
  EXPECT_EQ(arrRows(m), 5);
  EXPECT_EQ(arrCols(m), 7);
  EXPECT_EQ(matrStep(m), 7 * sizeof(int16_t));
  EXPECT_EQ(matrRow<int16_t>(m, 0), block.data());
  EXPECT_EQ(matrRow<int16_t>(m, 4)[6], 34);
  matrRow<int16_t>(m, 2)[1] = -1;
  EXPECT_EQ(block[15], -1);
  // A second header over the same memory: 2 x 4 bytes cover block[0] to block[3]. Closing the
  // scope takes m away but leaves this kept one, so both ways of freeing are tried on the same
  // rows.
  void* kept = _keepArr(s, _wrapMatr(s, t::uint8, 2, 4, block.data()));
  _deleteUnkept(s, 1);
  EXPECT_TRUE(isMatr(kept));
  _delArr(s, kept);
  EXPECT_EQ(block[34], 34);  // the rows are the caller's still
  EXPECT_EQ(_wrapMatr(s, t::int16, 2, 2, nullptr), nullptr);
  EXPECT_EQ(_wrapMatr(s, t::int16, -1, 2, block.data()), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
}

TEST_F(StateFixture, NullAndForeignPointersAreNotArrays) {
  EXPECT_FALSE(isArr(nullptr));
  alignas(64) unsigned char buf[256] = {};
  // Leaves zeroed bytes owned by the test in front of the pointer, where a header would be looked
  // for. The address is a multiple of 64 like that of a real array, so alignment alone cannot give
  // it away.
  void* fake = buf + 128;
  EXPECT_FALSE(isArr(fake));
  EXPECT_FALSE(isMatr(fake));
  EXPECT_FALSE(isVec(fake));
}

TEST_F(StateFixture, DeleteUnkeptFreesUnkeptAndKeepsKept) {
  _newArrChain(s);
  EXPECT_EQ(s->chainCount, 1);
  void* gone = _newVecAlign(s, t::Int, 4, 4, 0);
  void* kept = _keepArr(s, _newVecAlign(s, t::Int, 4, 4, 0));
  vecData<int32_t>(kept)[3] = 42;
  ASSERT_TRUE(isArr(gone));
  _deleteUnkept(s, 1);
  EXPECT_EQ(s->chainCount, 0);
  EXPECT_TRUE(isArr(kept));
  EXPECT_EQ(vecData<int32_t>(kept)[3], 42);
  // A later scope close never frees a kept array.
  _newArrChain(s);
  _deleteUnkept(s, 1);
  EXPECT_TRUE(isArr(kept));
  // A kept array is out of reach of the scopes, so it needs this explicit free.
  _delArr(s, kept);
}

TEST_F(StateFixture, NestedScopesCloseInnermostFirst) {
  _newArrChain(s);
  void* outer = _newVecAlign(s, t::Int, 1, 1, 0);
  _newArrChain(s);
  // The result can be dropped because the inner scope holds the array and frees it on closing.
  _newVecAlign(s, t::Int, 1, 1, 0);
  EXPECT_EQ(s->chainCount, 2);
  _deleteUnkept(s, 1);
  EXPECT_TRUE(isArr(outer));
  _clearArrChains(s, 1);
  EXPECT_EQ(s->chainCount, 0);
}

// Scopes that allocate nothing cost nothing, but each array still lands in the innermost
// scope open when it is made, however many empty scopes were opened and closed before.
TEST_F(StateFixture, AnArrayBelongsToTheScopeOpenWhenItIsMade) {
  // Counts below are taken relative to this one, so they measure just the arrays made in the test.
  const int base = liveArrayCount(s);
  _newArrChain(s);                               // A
  void* a = _newVecAlign(s, t::Int, 1, 1, 0);
  _newArrChain(s);                               // B, empty so far
  _newArrChain(s);                               // C, stays empty
  EXPECT_EQ(s->chainCount, 3);
  _deleteUnkept(s, 1);                           // C
  EXPECT_EQ(s->chainCount, 2);
  void* b = _newVecAlign(s, t::Int, 1, 1, 0);    // into B
  _newArrChain(s);                               // D, then E on it: both made by e's array
  _newArrChain(s);
  void* e = _newVecAlign(s, t::Int, 1, 1, 0);
  EXPECT_EQ(liveArrayCount(s), base + 3);
  _deleteUnkept(s, 1);                           // E
  EXPECT_FALSE(isArr(e));
  EXPECT_TRUE(isArr(b));
  // D holds nothing, so this close must free nothing. Were D and B merged, b would vanish here
  // instead of at the next close.
  _deleteUnkept(s, 1);                           // D
  _deleteUnkept(s, 1);                           // B
  EXPECT_FALSE(isArr(b));
  EXPECT_TRUE(isArr(a));
  EXPECT_EQ(s->chainCount, 1);
  _deleteUnkept(s, 1);                           // A
  EXPECT_FALSE(isArr(a));
  EXPECT_EQ(liveArrayCount(s), base);
  EXPECT_EQ(_errStr(s), nullptr);
  // One close too many is an error, empty scopes or not; clearing forgets the empty ones too.
  _newArrChain(s);
  _deleteUnkept(s, 1);
  _deleteUnkept(s, 1);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  _newArrChain(s);
  _newArrChain(s);
  _clearArrChains(s, 1);
  EXPECT_EQ(s->chainCount, 0);
  _deleteUnkept(s, 1);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
}

// Scopes closed and opened again, nested deeper than the state keeps for reuse: each frees
// its own unkept arrays and nothing else.
TEST_F(StateFixture, ScopesOpenedAgainFreeOnlyTheirOwnArrays) {
  const int base = liveArrayCount(s);
  std::vector<void*> kept;
  for (int round = 0; round < 3; ++round) {
    for (int depth = 1; depth <= 20; ++depth) {
      _newArrChain(s);
      ASSERT_EQ(s->chainCount, depth);
      vecData<int32_t>(_newVecAlign(s, t::Int, 2, 2, 0))[1] = depth;
      // Keeps four arrays per round at different depths: 5, 10, 15, 20 in round 0, then 1, 6, 11,
      // 16, then 2, 7, 12, 17.
      if (depth % 5 == round) kept.push_back(_keepArr(s, _newVecAlign(s, t::Int, 1, 1, 0)));
    }
    EXPECT_EQ(liveArrayCount(s), base + 20 + static_cast<int>(kept.size()));
    for (int depth = 20; depth >= 1; --depth) {
      _deleteUnkept(s, 1);
      EXPECT_EQ(s->chainCount, depth - 1);
      // Closing one level frees exactly one unkept array. In round 0 the first close goes from
      // base + 20 + 4 to base + 19 + 4.
      EXPECT_EQ(liveArrayCount(s), base + depth - 1 + static_cast<int>(kept.size()));
    }
  }
  EXPECT_EQ(_errStr(s), nullptr);
  for (void* a : kept) {
    EXPECT_TRUE(isArr(a));
    _delArr(s, a);
  }
  EXPECT_EQ(liveArrayCount(s), base);
}

TEST_F(StateFixture, DeleteUnkeptWithoutScopeIsAnError) {
  _deleteUnkept(s, 1);
  ASSERT_NE(_errStr(s), nullptr);
  // Looks for a fragment only, so the rest of the message may change without breaking the test.
  EXPECT_NE(std::string(_errStr(s)).find("no open chain"), std::string::npos);
  _clearErr(s);
  EXPECT_EQ(_errStr(s), nullptr);
}

TEST_F(StateFixture, ErrorCallbackGetsTheTextAndTraceIsKept) {
  gErrors.clear();
  gLog.clear();
  _setErrFunc(s, recordError);
  _setLogFunc(s, recordLog);
  {
    detail::Trace outer(s, "outerRoutine");
    detail::Trace inner(s, "innerRoutine");
    // Must run while both Trace objects are alive. With the error pending, their destructors leave
    // the recorded depth alone, so it still reads 2 after the braces.
    detail::fail(s, "something failed: %d", 7);
  }
  ASSERT_EQ(gErrors.size(), 1u);
  EXPECT_EQ(gErrors[0], "something failed: 7");
  EXPECT_STREQ(s->errText, "something failed: 7");
  EXPECT_EQ(s->traceDepth, 2);
  _printTraceStack(s);
  ASSERT_EQ(gLog.size(), 2u);
  // The innermost routine is printed first, one log line per level.
  EXPECT_NE(gLog[0].find("innerRoutine"), std::string::npos);
  _clearTraceStack(s);
  EXPECT_EQ(s->traceDepth, 0);
}

TEST_F(StateFixture, ClearedErrorLeavesNoTraceDepth) {
  gLog.clear();
  _setLogFunc(s, recordLog);
  {
    detail::Trace outer(s, "outerRoutine");
    detail::Trace inner(s, "innerRoutine");
    detail::fail(s, "handled");
  }
  ASSERT_EQ(s->traceDepth, 2);
  // The depth falls to 0 together with the text, but the recorded names stay, which is why
  // printing still gives two lines afterwards.
  _clearErr(s);
  EXPECT_EQ(_errStr(s), nullptr);
  EXPECT_EQ(s->traceDepth, 0);
  // The stack of the last error can still be printed.
  _printTraceStack(s);
  EXPECT_EQ(gLog.size(), 2u);
  _clearTraceStack(s);
  // A later error records its own stack.
  {
    detail::Trace only(s, "onlyRoutine");
    detail::fail(s, "left");
  }
  // One, not three: levels of the cleared error do not add to the new stack.
  EXPECT_EQ(s->traceDepth, 1);
  _clearErr(s);
  EXPECT_EQ(s->traceDepth, 0);
}

TEST_F(StateFixture, TagsBorrowedAndOwned) {
  void* v = _newVecAlign(s, t::Int, 1, 1, 0);
  _tagArr(s, v, "EdgePoints");
  EXPECT_STREQ(arrTag(v), "EdgePoints");
  std::string computed = "Blob" + std::to_string(12);
  _ownTagArr(s, v, computed.c_str());
  // Changes the string after tagging, so the tag can still read Blob12 only if _ownTagArr took a
  // copy.
  computed = "overwritten";
  EXPECT_STREQ(arrTag(v), "Blob12");
  EXPECT_EQ(_ownTagArr(s, nullptr, "x"), nullptr);
}

TEST_F(StateFixture, CloneAndCopyData) {
  void* m = _newMatrAlign(s, t::Float, 3, 5, 0);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) matrRow<float>(m, r)[c] = static_cast<float>(r * 10 + c);
  void* k = _cloneArr(s, m);
  ASSERT_TRUE(isMatr(k));
  EXPECT_EQ(arrRows(k), 3);
  EXPECT_EQ(arrCols(k), 5);
  ASSERT_EQ(_copyArrData(s, m, k), k);
  // The last element of the source, 2 * 10 + 4, small enough to be exact as a float.
  EXPECT_EQ(matrRow<float>(k, 2)[4], 24.0f);
  void* wrong = _newMatrAlign(s, t::Float, 3, 4, 0);
  // Four columns against five: a shape mismatch is refused with nullptr and an error text, whereas
  // a successful copy answers its target.
  EXPECT_EQ(_copyArrData(s, m, wrong), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
}

TEST_F(StateFixture, ArrTreeFreesChildren) {
  void* a = _newVecAlign(s, t::Int, 2, 2, 0);
  void* b = _newVecAlign(s, t::Float, 2, 2, 0);
  void* tree = _newVecAlign(s, t::arr, 3, 3, 0);
  static_cast<void**>(tree)[0] = a;
  static_cast<void**>(tree)[1] = nullptr;
  static_cast<void**>(tree)[2] = b;
  // Frees the two children along with the vector and must pass over the null element. Neither a
  // nor b may be deleted again after this.
  _delArrTree(s, tree);  // under the sanitizers this shows no leak and no double free
  EXPECT_EQ(_errStr(s), nullptr);
}

TEST_F(StateFixture, UnchainedArraySurvivesScopeAndStateEnd) {
  _newArrChain(s);
  void* v = _newVecAlign(s, t::Int, 1, 1, 0);
  // Takes v out of the scope without marking it kept; from here on the test frees it by hand.
  _unchainArr(s, v);
  _deleteUnkept(s, 1);
  ArrState other = newArrState(0, 0, 0);
  delArrState(other, nullptr);
  ASSERT_TRUE(isArr(v));
  _delArr(s, v);
}

TEST(KravikState, KeptArraysMoveToHeirState) {
  ArrState main = newArrState(0, 0, 0);
  ArrState thread = newArrState(0, 0, 0);
  _newArrChain(thread);
  void* kept = _keepArr(thread, _newVecAlign(thread, t::Int, 1, 1, 0));
  vecData<int32_t>(kept)[0] = 5;
  _newVecAlign(thread, t::Int, 1, 1, 0);  // freed with the thread state
  // The state ends with its scope still open. The heir has to be alive at this point, as it takes
  // over the kept array and later frees it.
  delArrState(thread, main);
  ASSERT_TRUE(isArr(kept));
  EXPECT_EQ(vecData<int32_t>(kept)[0], 5);
  _delArr(main, kept);
  delArrState(main, nullptr);
}

TEST_F(StateFixture, OverwriteLetsARoutineReuseItsInput) {
  void* m = _newMatrAlign(s, t::uint8, 4, 4, 0);
  // Without the mark the routine must answer a new matrix, even though type and shape would fit.
  EXPECT_NE(detail::resultMatr(s, m, t::uint8, 4, 4), m);
  _overwrite(s, m);
  EXPECT_EQ(detail::resultMatr(s, m, t::uint8, 4, 4), m);
  EXPECT_FALSE(detail::isOverwrite(m));  // used once
  _overwrite(s, m);
  // The mark alone is not enough: 4 x 4 floats need 64 bytes and m holds 16, so reuse would write
  // past its end.
  EXPECT_NE(detail::resultMatr(s, m, t::Float, 4, 4), m);
}

TEST_F(StateFixture, ReallocKeepsDataTagAndScope) {
  _newArrChain(s);
  void* v = _newVecAlign(s, t::Int, 3, 3, 0);
  // Values start at 1, so zeroed new memory cannot pass for copied data.
  for (int i = 0; i < 3; ++i) vecData<int32_t>(v)[i] = i + 1;
  _ownTagArr(s, v, "Items");
  _keepArr(s, v);
  void* w = detail::reallocVec(s, v, 100);
  ASSERT_TRUE(isVec(w));
  // Only the capacity grows; the length stays 3. The test goes on with w, not v.
  EXPECT_EQ(vecCap(w), 100);
  EXPECT_EQ(vecLen(w), 3);
  EXPECT_EQ(vecData<int32_t>(w)[2], 3);
  EXPECT_STREQ(arrTag(w), "Items");
  _deleteUnkept(s, 1);
  EXPECT_TRUE(isArr(w));  // the keep mark moved along
  _delArr(s, w);
}

TEST_F(StateFixture, NegativeSizesAreRefused) {
  EXPECT_EQ(_newVecAlign(s, t::Int, -1, 0, 0), nullptr);
  EXPECT_EQ(_newMatrAlign(s, t::Int, 2, -3, 0), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
}
