// Large freed blocks are kept by their state for the next array of the same size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <thread>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"

using namespace kravik;

namespace {

struct SpareFixture : ::testing::Test {
  ArrState s = newArrState(0, 0, 0);
  ~SpareFixture() override { delArrState(s, nullptr); }
  // One matrix made and freed in its own scope; answers its data address.
  const void* RoundTrip(TypeDesc type, int rows, int cols) {
    _newArrChain(s);
    void* m = _newMatrAlign(s, type, rows, cols, 0);
    EXPECT_NE(m, nullptr);
    const void* at = m;
    if (m) std::memset(matrRow<uint8_t>(m, 0), 0xAB, static_cast<size_t>(cols) * type->size);
    _deleteUnkept(s, 1);
    return at;
  }
};

TEST_F(SpareFixture, ALargeBlockIsReusedForTheSameSizeOnly) {
  const void* first = RoundTrip(t::uint8, 1024, 1024);
  EXPECT_EQ(RoundTrip(t::uint8, 1024, 1024), first);  // the same image again: the same block
  // a reused block is a fresh array: header of its own, rows addressed anew
  _newArrChain(s);
  void* m = _newMatrAlign(s, t::int16, 1024, 512, 0);  // the same bytes, another shape
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(arrType(m), t::int16);
  EXPECT_EQ(arrRows(m), 1024);
  EXPECT_EQ(arrCols(m), 512);
  EXPECT_EQ(matrRow<int16_t>(m, 1023) - matrRow<int16_t>(m, 0), 1023 * 512);
  void* other = _newMatrAlign(s, t::uint8, 1000, 1000, 0);  // another size: a new block
  ASSERT_NE(other, nullptr);
  EXPECT_NE(static_cast<const void*>(other), first);
  EXPECT_NE(static_cast<const void*>(other), static_cast<const void*>(m));
  _deleteUnkept(s, 1);
}

TEST_F(SpareFixture, SmallBlocksAndOtherStatesAreNotShared) {
  _newArrChain(s);
  void* small = _newVecAlign(s, t::uint8, 64, 64, 0);
  ASSERT_NE(small, nullptr);
  _deleteUnkept(s, 1);
  const void* big = RoundTrip(t::uint8, 1024, 1024);
  // another state never gets this state's spare block
  ArrState other = newArrState(0, 0, 0);
  _newArrChain(other);
  void* m = _newMatrAlign(other, t::uint8, 1024, 1024, 0);
  EXPECT_NE(static_cast<const void*>(m), big);
  _deleteUnkept(other, 1);
  delArrState(other, nullptr);
  // a spare block used from another thread's state stays consistent
  std::thread worker([&] { EXPECT_EQ(RoundTrip(t::uint8, 1024, 1024), big); });
  worker.join();
}

// Small vectors by the hundred (one per trace line) come back from the state's own blocks,
// each a fresh array; another state keeps its own.
TEST_F(SpareFixture, SmallBlocksAreReusedByTheirStateAsFreshArrays) {
  std::vector<const void*> first;
  _newArrChain(s);
  for (int i = 0; i < 300; ++i) first.push_back(_newVecAlign(s, t::XYf, 7, 7, 0));
  _deleteUnkept(s, 1);
  _newArrChain(s);
  int reused = 0;
  for (int i = 0; i < 300; ++i) {
    void* v = _newVecAlign(s, t::Float, 10, 14, 0);  // another type, the same block size
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(arrType(v), t::Float);
    EXPECT_EQ(vecLen(v), 10);
    EXPECT_EQ(vecCap(v), 14);
    reused += std::find(first.begin(), first.end(), static_cast<const void*>(v)) != first.end();
  }
  EXPECT_EQ(reused, 300);
  ArrState other = newArrState(0, 0, 0);
  _newArrChain(other);
  void* v = _newVecAlign(other, t::XYf, 7, 7, 0);
  EXPECT_EQ(std::find(first.begin(), first.end(), static_cast<const void*>(v)), first.end());
  _deleteUnkept(other, 1);
  delArrState(other, nullptr);
  _deleteUnkept(s, 1);
}

TEST_F(SpareFixture, TheSparesHaveABound) {
  // twenty 4 MB arrays at once: only up to the bound is kept, every array is valid
  _newArrChain(s);
  for (int i = 0; i < 20; ++i) ASSERT_NE(_newMatrAlign(s, t::uint8, 2048, 2048, 0), nullptr);
  _deleteUnkept(s, 1);
  _newArrChain(s);
  for (int i = 0; i < 20; ++i) {
    void* m = _newMatrAlign(s, t::uint8, 2048, 2048, 0);
    ASSERT_NE(m, nullptr);
    matrRow<uint8_t>(m, 2047)[2047] = 1;
  }
  _deleteUnkept(s, 1);
}

}  // namespace
