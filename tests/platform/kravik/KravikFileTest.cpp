#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"

using namespace kravik;
namespace fs = std::filesystem;

namespace {

struct ArrFileTest : ::testing::Test {
  ArrState s = newArrState(0, 0, 0);
  fs::path dir = fs::temp_directory_path() / ("kravik_file_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    delArrState(s, nullptr);
    fs::remove_all(dir);
  }
  std::string path(const char* name) { return (dir / name).string(); }
  std::string err() { return s->errText ? s->errText : ""; }
};

void writeBytes(const std::string& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string readBytes(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST_F(ArrFileTest, MatrixRoundTrip) {
  void* m = _newMatrAlign(s, t::uint8, 7, 13, 0);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 13; ++c) matrRow<uint8_t>(m, r)[c] = static_cast<uint8_t>(r * 13 + c);
  _tagArr(s, m, "Image");
  ASSERT_EQ(_saveArr(s, m, path("m.arr").c_str()), 1) << err();
  void* back = _loadArr(s, path("m.arr").c_str());
  ASSERT_TRUE(isMatr(back)) << err();
  EXPECT_EQ(arrType(back), t::uint8);
  EXPECT_EQ(arrRows(back), 7);
  EXPECT_EQ(arrCols(back), 13);
  EXPECT_STREQ(arrTag(back), "Image");
  for (int r = 0; r < 7; ++r) EXPECT_EQ(std::memcmp(matrRow<uint8_t>(back, r), matrRow<uint8_t>(m, r), 13), 0);
}

TEST_F(ArrFileTest, TreeRoundTripWithNullItems) {
  void* pts = _newVecAlign(s, t::XYf, 2, 5, 0);
  vecData<XYf>(pts)[1] = {1.5f, -2.25f};
  void* tree = _newVecAlign(s, t::arr, 2, 2, 0);
  static_cast<void**>(tree)[0] = pts;
  static_cast<void**>(tree)[1] = nullptr;
  ASSERT_EQ(_saveArr(s, tree, path("t.arr").c_str()), 1) << err();
  void* back = _loadArr(s, path("t.arr").c_str());
  ASSERT_TRUE(isVec(back)) << err();
  EXPECT_EQ(arrType(back), t::arr);
  void** items = static_cast<void**>(back);
  ASSERT_TRUE(isVec(items[0]));
  EXPECT_EQ(vecLen(items[0]), 2);
  EXPECT_EQ(vecCap(items[0]), 5);
  EXPECT_EQ(vecData<XYf>(items[0])[1].y, -2.25f);
  EXPECT_EQ(items[1], nullptr);
  _delArrTree(s, back);
}

TEST_F(ArrFileTest, BadFilesGiveAnErrorText) {
  void* m = _newMatrAlign(s, t::Float, 20, 20, 0);
  _setArr(s, m, 0);
  ASSERT_EQ(_saveArr(s, m, path("good.arr").c_str()), 1);
  std::string good = readBytes(path("good.arr"));

  struct Case { const char* name; std::string bytes; const char* expect; };
  std::string wrongVersion = good;
  wrongVersion[8] = 9;
  std::string unknownType = good;
  unknownType.replace(unknownType.find("float"), 5, "flxat");
  std::string wrongSize = good;
  wrongSize[16 + 1 + 1 + 5] = 8;  // element size word
  Case cases[] = {
      {"empty.arr", "", "not an array file"},
      {"foreign.arr", "BM6\x00\x00\x00 this is a bitmap", "not an array file"},
      {"header.arr", good.substr(0, 10), "truncated"},
      {"cut.arr", good.substr(0, good.size() - 1), "truncated"},
      {"half.arr", good.substr(0, good.size() / 2), "truncated"},
      {"version.arr", wrongVersion, "unsupported version"},
      {"type.arr", unknownType, "unknown element type"},
      {"esize.arr", wrongSize, "element size"},
  };
  for (const Case& c : cases) {
    writeBytes(path(c.name), c.bytes);
    _clearErr(s);
    EXPECT_EQ(_loadArr(s, path(c.name).c_str()), nullptr) << c.name;
    EXPECT_NE(err().find(c.expect), std::string::npos) << c.name << ": " << err();
  }
  _clearErr(s);
  EXPECT_EQ(_loadArr(s, path("missing.arr").c_str()), nullptr);
  EXPECT_NE(err().find("cannot open"), std::string::npos);
}

TEST_F(ArrFileTest, PointerTypesAreNotSaved) {
  void* v = _newVecAlign(s, t::ptr, 1, 1, 0);
  EXPECT_EQ(_saveArr(s, v, path("p.arr").c_str()), 0);
  EXPECT_NE(err().find("cannot be saved"), std::string::npos);
  EXPECT_FALSE(fs::exists(path("p.arr")));
}

TEST_F(ArrFileTest, SaveIntoMissingFolderFails) {
  void* v = _newVecAlign(s, t::Int, 1, 1, 0);
  EXPECT_EQ(_saveArr(s, v, path("no/such/folder/v.arr").c_str()), 0);
  EXPECT_NE(err().find("cannot write"), std::string::npos);
}

// Size words far beyond the file: a row table or capacity of gigabytes is refused before
// anything is allocated or cleared.
TEST_F(ArrFileTest, HugeSizeWordsAreDamage) {
  void* m = _newMatrAlign(s, t::uint8, 2, 2, 0);
  void* tree = _newVecAlign(s, t::arr, 1, 1, 0);
  static_cast<void**>(tree)[0] = nullptr;
  _setArr(s, m, 0);
  ASSERT_EQ(_saveArr(s, m, path("m.arr").c_str()), 1);
  ASSERT_EQ(_saveArr(s, tree, path("t.arr").c_str()), 1);
  auto withSizes = [](std::string bytes, size_t nameLen, uint64_t rows, uint64_t cols) {
    size_t at = 16 + 1 + 1 + nameLen + 4;
    std::memcpy(&bytes[at], &rows, 8);
    std::memcpy(&bytes[at + 8], &cols, 8);
    return bytes;
  };
  const std::string matr = readBytes(path("m.arr")), arrs = readBytes(path("t.arr"));
  const std::string cases[] = {withSizes(matr, 5, 0x7FFFFFFF, 0), withSizes(arrs, 3, 1, 0x7FFFFFFF)};
  for (const std::string& bytes : cases) {
    writeBytes(path("big.arr"), bytes);
    _clearErr(s);
    EXPECT_EQ(_loadArr(s, path("big.arr").c_str()), nullptr);
    EXPECT_NE(err().find("size out of range"), std::string::npos) << err();
  }
  _delArr(s, m);
  _delArr(s, tree);
}
