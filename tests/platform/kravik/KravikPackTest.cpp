#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikPack.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

class PackTest : public test::TDrawFixture {
 protected:
  void SetUp() override {
    TDrawFixture::SetUp();
    const M33f pin{{0.2f, 0.01f, 1e-5f, -0.02f, 0.18f, 2e-5f, -50, 30, 1}};
    const float dist[5] = {240, 320, -0.08f, 0.01f, 400};
    tree = _newCalibration(s, pin, pin, dist);
    // and a matrix child below a nested "arr"
    void* m = _newMatrAlign(s, t::uint8, 3, 5, 0);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 5; ++c) matrRow<uint8_t>(m, r)[c] = static_cast<uint8_t>(r * 10 + c);
    _ownTagArr(s, m, "image");
    void* inner = _newVecAlign(s, t::arr, 2, 2, 0);
    vecData<void*>(inner)[0] = _keepArr(s, m);
    vecData<void*>(inner)[1] = nullptr;
    _ownTagArr(s, inner, "nested");
    void* outer = _newVecAlign(s, t::arr, 2, 2, 0);
    vecData<void*>(outer)[0] = _keepArr(s, tree);
    vecData<void*>(outer)[1] = _keepArr(s, inner);
    tree = outer;
  }
  void expectSame(void* a, void* b) {
    ASSERT_TRUE(isArr(a) && isArr(b));
    EXPECT_EQ(arrType(a), arrType(b));
    EXPECT_EQ(isMatr(a), isMatr(b));
    EXPECT_STREQ(arrTag(a) ? arrTag(a) : "", arrTag(b) ? arrTag(b) : "");
    if (isMatr(a)) {
      ASSERT_EQ(arrRows(a), arrRows(b));
      ASSERT_EQ(arrCols(a), arrCols(b));
      for (int r = 0; r < arrRows(a); ++r)
        EXPECT_EQ(std::memcmp(matrRow<char>(a, r), matrRow<char>(b, r), arrCols(a) * arrType(a)->size), 0);
    } else if (arrType(a) == t::arr) {
      ASSERT_EQ(vecLen(a), vecLen(b));
      for (int i = 0; i < vecLen(a); ++i) {
        void* x = vecData<void*>(a)[i];
        void* y = vecData<void*>(b)[i];
        if (!x || !y) {
          EXPECT_EQ(x, y);
        } else {
          expectSame(x, y);
        }
      }
    } else {
      ASSERT_EQ(vecLen(a), vecLen(b));
      EXPECT_EQ(std::memcmp(a, b, vecLen(a) * arrType(a)->size), 0);
    }
  }
  void* tree = nullptr;
};

TEST_F(PackTest, PackedTreesUnpackAndCopiesAreEqualAndIndependent) {
  void* bytes = _packArr(s, tree);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(arrType(bytes), t::uint8);
  void* back = _unpackArr(s, bytes);
  ASSERT_NE(back, nullptr) << _errStr(s);
  expectSame(tree, back);
  EXPECT_TRUE(isCalibration(vecData<void*>(back)[0]));
  void* copy = _copyArrTree(s, tree);
  ASSERT_NE(copy, nullptr);
  expectSame(tree, copy);
  // The copy survives the original and its scope.
  void* copy2 = _copyArrTree(s, tree);
  _keepArr(s, copy2);
  _delArrTree(s, tree);
  tree = nullptr;
  _newArrChain(s);
  _deleteUnkept(s, 1);
  EXPECT_TRUE(isCalibration(vecData<void*>(copy2)[0]));
  _delArrTree(s, copy2);
}

TEST_F(PackTest, DamagedBytesAreRefused) {
  void* bytes = _packArr(s, tree);
  ASSERT_NE(bytes, nullptr);
  const int n = vecLen(bytes);
  // Every truncation and a few corruptions: refused (never a crash, never a partial tree).
  for (int len : {0, 4, 8, 16, 17, 30, n / 2, n - 1}) {
    void* cut = _newVecAlign(s, t::uint8, len, std::max(len, 1), 0);
    std::memcpy(cut, bytes, static_cast<size_t>(len));
    EXPECT_EQ(_unpackArr(s, cut), nullptr) << len;
    EXPECT_NE(_errStr(s), nullptr);
    _clearErr(s);
  }
  void* bad = _newVecAlign(s, t::uint8, n, n, 0);
  std::memcpy(bad, bytes, static_cast<size_t>(n));
  vecData<uint8_t>(bad)[0] ^= 0xFF;
  EXPECT_EQ(_unpackArr(s, bad), nullptr);
  _clearErr(s);
  std::memcpy(bad, bytes, static_cast<size_t>(n));
  vecData<uint8_t>(bad)[16] = 7;  // record kind
  EXPECT_EQ(_unpackArr(s, bad), nullptr);
  _clearErr(s);
  EXPECT_EQ(_unpackArr(s, tree), nullptr);  // not bytes
  _clearErr(s);
  EXPECT_EQ(_packArr(s, nullptr), nullptr);
  _clearErr(s);
}

}  // namespace
