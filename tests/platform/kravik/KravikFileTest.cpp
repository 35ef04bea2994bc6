/*
 * Exercises saving arrays to disk and loading them back, using real files in a scratch folder.
 * Intact files must come back with the same shape, type, tag and contents, while damaged ones must
 * give a null array plus a matching error text. Bad input is made either by patching bytes of a
 * file that was just saved or by building records with the crafted helpers. The array state holds
 * the last error text, so the loops over bad files clear it before each load.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"
#include "support/CraftedArr.h"

using namespace kravik;
namespace fs = std::filesystem;

namespace {

// Gives each test a fresh array state and a folder named after the process id, so test processes
// running at the same time do not share files. Tests in one process reuse the same folder name,
// which is why TearDown removes the folder with everything in it.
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
  // The unnamed stream closes at the end of this statement, so the bytes are flushed before a
  // following load opens the file.
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string readBytes(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST_F(ArrFileTest, MatrixRoundTrip) {
  void* m = _newMatrAlign(s, t::uint8, 7, 13, 0);
  // Every cell gets a distinct value, and the largest, 6 * 13 + 12 = 90, fits a byte, so swapped
  // rows or columns would show up.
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
  // Comparing 13 bytes row by row keeps the check independent of how far apart the rows lie in
  // memory.
  for (int r = 0; r < 7; ++r) EXPECT_EQ(std::memcmp(matrRow<uint8_t>(back, r), matrRow<uint8_t>(m, r), 13), 0);
}

TEST_F(ArrFileTest, TreeRoundTripWithNullItems) {
  void* pts = _newVecAlign(s, t::XYf, 2, 5, 0);
  // Both values are exact in binary floating point, so the loaded item can be compared with plain
  // equality. Item 0 is left unset and is not checked.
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
  // Length 2 and capacity 5 are checked separately above, as the file has to carry both.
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
  // Byte 8 lies in the 16-byte header and belongs to the version; the rest of the file stays
  // valid, so only the version check can refuse it.
  wrongVersion[8] = 9;
  std::string unknownType = good;
  // The replacement has the same five letters' length, so every later field keeps its offset and
  // only the type name is wrong.
  unknownType.replace(unknownType.find("float"), 5, "flxat");
  std::string wrongSize = good;
  // Header 16, two single bytes and the five letters of "float" put the size word at offset 23.
  // Its low byte goes from 4 to 8, which no longer agrees with the named type.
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
    // Without this, the text left by the previous case could satisfy the check for this one.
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
  // The refusal must also leave no file behind.
  EXPECT_FALSE(fs::exists(path("p.arr")));
}

// The save's temporary file is made anew: a link planted under the old temporary's name (or a
// link as the target) is replaced, never written through, and no temporary stays behind.
TEST_F(ArrFileTest, SaveNeverWritesThroughAPlantedLink) {
  const std::string victim = path("victim.txt");
  writeBytes(victim, "outside");
  fs::create_symlink(victim, path("prof.arr.tmp"));
  fs::create_symlink(victim, path("link.arr"));
  void* v = _newVecAlign(s, t::Int, 3, 3, 0);
  for (int i = 0; i < 3; ++i) vecData<int32_t>(v)[i] = 7 * i;
  ASSERT_EQ(_saveArr(s, v, path("prof.arr").c_str()), 1) << err();
  ASSERT_EQ(_saveArr(s, v, path("link.arr").c_str()), 1) << err();
  EXPECT_EQ(readBytes(victim), "outside");
  EXPECT_FALSE(fs::is_symlink(path("link.arr")));
  for (const char* name : {"prof.arr", "link.arr"}) {
    void* back = _loadArr(s, path(name).c_str());
    ASSERT_NE(back, nullptr) << name << ": " << err();
    // Item 2 was written as 7 * 2 = 14.
    EXPECT_EQ(vecData<int32_t>(back)[2], 14);
  }
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  // The entry prof.arr.tmp was planted by the test itself and is expected to remain; any further
  // name would be a leftover temporary.
  EXPECT_EQ(names, (std::set<std::string>{"victim.txt", "prof.arr.tmp", "prof.arr", "link.arr"}));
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
    // The two 8-byte size words follow the header, two single bytes, the type name and the 4-byte
    // element size: offset 27 for "uint8", 25 for "arr". They hold rows and columns for a matrix,
    // length and capacity for a vector.
    size_t at = 16 + 1 + 1 + nameLen + 4;
    std::memcpy(&bytes[at], &rows, 8);
    std::memcpy(&bytes[at + 8], &cols, 8);
    return bytes;
  };
  const std::string matr = readBytes(path("m.arr")), arrs = readBytes(path("t.arr"));
  // The matrix claims 2^31 - 1 rows of zero columns, so it needs no element data yet a huge row
  // table. The vector keeps its length of 1 and only its capacity is inflated.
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

// Memory no file data backs (spare capacity, a row table beyond the elements) is allowed up
// to a small amount per array and per file; past that the file is damaged.
TEST_F(ArrFileTest, ClaimsBeyondTheDataAreBounded) {
  using crafted::ArrFile;
  using crafted::ArrRecord;
  using crafted::ArrTree;
  const std::string twoDoubles(16, '\x01');
  // An empty vector with room for 917504 doubles, exactly 7 MiB. That is under the 8 MiB limit for
  // one array, so when five of them (35 MiB) are refused, it is the file's total that does it;
  // four (28 MiB) still pass.
  const std::string spare7M = ArrRecord(1, "double", 8, 0, (7u << 20) / 8);
  // The cases sit on both sides of each limit: 8 MiB of spare bytes loads and one byte more does
  // not. Row tables and item slots count at pointer size, so with 8-byte pointers 2^21 empty slots
  // claim 16 MiB. Four rows of one double need a 32-byte table, matched by 32 bytes of data.
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;  // nullptr: loads
  } cases[] = {
      {"some spare capacity", ArrFile(ArrRecord(1, "double", 8, 2, 1000, twoDoubles)), nullptr},
      {"spare capacity of 8 MiB", ArrFile(ArrRecord(1, "uint8", 1, 0, 8u << 20)), nullptr},
      {"spare capacity past 8 MiB", ArrFile(ArrRecord(1, "uint8", 1, 0, (8u << 20) + 1)), "capacity beyond its data"},
      {"empty matrix rows", ArrFile(ArrRecord(2, "uint8", 1, 1000, 0)), nullptr},
      {"2^28 empty matrix rows", ArrFile(ArrRecord(2, "uint8", 1, 1u << 28, 0)), "capacity beyond its data"},
      {"row table of data", ArrFile(ArrRecord(2, "double", 8, 4, 1, std::string(32, '\0'))), nullptr},
      {"spare item slots", ArrFile(ArrRecord(1, "arr", sizeof(void*), 0, 1u << 21)), "capacity beyond its data"},
      {"four claims within the file's allowance", ArrFile(ArrTree({spare7M, spare7M, spare7M, spare7M})), nullptr},
      {"five claims past the file's allowance", ArrFile(ArrTree({spare7M, spare7M, spare7M, spare7M, spare7M})),
       "arrays claim more memory than the file holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path("claim.arr"), c.bytes);
    _clearErr(s);
    void* a = _loadArr(s, path("claim.arr").c_str());
    if (!c.error) {
      ASSERT_NE(a, nullptr) << err();
      // What loads saves back to the same bytes.
      ASSERT_EQ(_saveArr(s, a, path("again.arr").c_str()), 1);
      // Equal bytes also show that spare capacity survives the trip and that the crafted records
      // match what the saver writes.
      EXPECT_EQ(readBytes(path("again.arr")), c.bytes);
      _delArrTree(s, a);
      continue;
    }
    EXPECT_EQ(a, nullptr);
    // Matching the brackets as well pins the complete reason, not just a part of it.
    EXPECT_NE(err().find("is damaged (" + std::string(c.error) + ")"), std::string::npos) << err();
  }
}
