#include <gtest/gtest.h>

#include <sanitizer/lsan_interface.h>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"

using namespace kravik;

// A scope that frees what it did not keep leaves nothing behind: the leak checker runs
// here and fails the test on any unreachable block.
TEST(KravikLeakCheck, ScopesFreeEverythingNotKept) {
  ArrState s = newArrState(0, 0, 0);
  long before = detail::liveArrays();
  void* kept = nullptr;
  for (int round = 0; round < 50; ++round) {
    _newArrChain(s);
    for (int i = 0; i < 20; ++i) _newMatrAlign(s, t::uint8, 16, 16, 0);
    void* tree = _newVecAlign(s, t::arr, 2, 2, 0);
    static_cast<void**>(tree)[0] = _newVecAlign(s, t::Float, 8, 8, 0);
    static_cast<void**>(tree)[1] = nullptr;
    if (round == 49) kept = _keepArr(s, _newVecAlign(s, t::Int, 4, 4, 0));
    _deleteUnkept(s, 1);
    EXPECT_EQ(detail::liveArrays(), before + (kept ? 1 : 0));
  }
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  ASSERT_TRUE(isArr(kept));
  _delArr(s, kept);
  delArrState(s, nullptr);
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
}

TEST(KravikLeakCheck, ThreadStateDeletedWithHeirKeepsKeptArrays) {
  ArrState main = newArrState(0, 0, 0);
  ArrState thread = newArrState(0, 0, 0);
  _newArrChain(thread);
  void* kept = _keepArr(thread, _newMatrAlign(thread, t::Float, 8, 8, 0));
  _newMatrAlign(thread, t::Float, 8, 8, 0);
  delArrState(thread, main);
  matrRow<float>(kept, 7)[7] = 1.0f;  // still valid memory
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  EXPECT_EQ(detail::liveArrays(), 1);
  delArrState(main, nullptr);  // frees what it inherited
  EXPECT_EQ(detail::liveArrays(), 0);
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
}
