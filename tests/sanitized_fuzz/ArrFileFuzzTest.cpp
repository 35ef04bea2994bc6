// Mutated ".arr" files: a load either answers a whole array tree or null with an error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Mutator.h"
#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"

using namespace kravik;
namespace fs = std::filesystem;

namespace {

// Damaged array files go through the loader, and whatever comes back is read to its last byte.
// Save turns a built array into seed bytes, a test cuts, mutates or patches them, and Load writes
// each variant to disk, loads it, walks the result and frees it. All of this shares the state s,
// so its error text is cleared before a load and a message found afterwards belongs to that load.
// The empty callback here discards the messages.
void Quiet(ArrState, const char*) {}

struct ArrFileFuzz : ::testing::Test {
  ArrState s = newArrState(0, 0, 0);
  // The process id keeps test processes that run side by side out of each other's files, since
  // TearDown removes the whole directory.
  fs::path dir = fs::temp_directory_path() / ("zyl_fuzz_arr_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::create_directories(dir);
    _setErrFunc(s, Quiet);
  }
  void TearDown() override {
    delArrState(s, nullptr);
    fs::remove_all(dir);
  }
  std::string Path(const char* name) { return (dir / name).string(); }
  std::string Save(void* a, const char* name) {
    EXPECT_EQ(_saveArr(s, a, Path(name).c_str()), 1);
    std::ifstream f(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Loads the bytes; a result must be a readable tree, a failure must leave an error.
  void Load(const std::string& bytes) {
    std::string p = Path("in.arr");
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the loader opens the file.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    _clearErr(s);
    void* a = _loadArr(s, p.c_str());
    if (!a) {
      const char* e = _errStr(s);
      ASSERT_TRUE(e && *e) << "null without an error";
      return;
    }
    Walk(a, 0);
    _delArrTree(s, a);
  }
  // Touches every element so a wrong size shows as a bad read.
  void Walk(void* a, int depth) {
    ASSERT_LT(depth, 100);
    ASSERT_TRUE(isArr(a));
    // Volatile stops the compiler from dropping reads whose result nobody uses.
    volatile char sink = 0;
    if (isMatr(a)) {
      for (int r = 0; r < arrRows(a); ++r) {
        const char* row = matrRow<char>(a, r);
        for (size_t i = 0; i < static_cast<size_t>(arrCols(a)) * elemSize(a); ++i) sink = sink + row[i];
      }
    } else if (arrType(a) == t::arr) {
      for (int i = 0; i < vecLen(a); ++i) {
        // A null item is valid, as in the second slot of the seed tree, and is skipped.
        if (void* k = static_cast<void**>(a)[i]) Walk(k, depth + 1);
      }
    } else {
      const char* d = static_cast<const char*>(a);
      ASSERT_LE(vecLen(a), vecCap(a));
      for (size_t i = 0; i < static_cast<size_t>(vecLen(a)) * elemSize(a); ++i) sink = sink + d[i];
    }
    if (const char* tag = arrTag(a)) {
      ASSERT_LE(std::strlen(tag), 0xFFFFu);
    }
  }
};

}  // namespace

TEST_F(ArrFileFuzz, MutatedTreesLoadWholeOrFail) {
  void* m = _newMatrAlign(s, t::Float, 3, 4, 0);
  _setArr(s, m, 0x3F);
  _tagArr(s, m, "Image");
  void* pts = _newVecAlign(s, t::XYf, 2, 5, 0);
  _setArr(s, pts, 0x41);
  void* inner = _newVecAlign(s, t::arr, 1, 1, 0);
  static_cast<void**>(inner)[0] = _newVecAlign(s, t::uint8, 3, 3, 0);
  _setArr(s, static_cast<void**>(inner)[0], 7);
  void* tree = _newVecAlign(s, t::arr, 4, 4, 0);
  void** items = static_cast<void**>(tree);
  items[0] = m;
  items[1] = nullptr;
  items[2] = pts;
  items[3] = inner;
  const std::string seeds[] = {Save(tree, "tree.arr"), Save(m, "m.arr"), Save(pts, "v.arr")};
  // Frees m, pts and inner along with the tree, so the seeds are saved first and none of them is
  // freed alone.
  _delArrTree(s, tree);

  for (const std::string& seed : seeds) {
    for (size_t n = 0; n <= seed.size(); ++n) Load(seed.substr(0, n));  // every cut
    fuzz::Mutator mut(1234);
    for (int i = 0; i < 1500; ++i) Load(mut.Binary(seed));
  }
}

TEST_F(ArrFileFuzz, HugeSizeWordsFailWithoutAllocating) {
  void* v = _newVecAlign(s, t::Double, 2, 2, 0);
  void* m = _newMatrAlign(s, t::uint8, 2, 2, 0);
  _setArr(s, v, 0);
  _setArr(s, m, 0);
  const std::string vec = Save(v, "v.arr"), matr = Save(m, "m.arr");
  _delArr(s, v);
  _delArr(s, m);
  // rows and cols words follow magic, version, reserved, kind, name and element size
  auto sizes = [](std::string bytes, size_t nameLen, uint64_t rows, uint64_t cols) {
    // For the vector, 16 + 1 + 1 + 6 + 4 puts rows at byte 28 and cols at 36; the matrix's type
    // name has one letter less, which gives 27 and 35.
    size_t at = 16 + 1 + 1 + nameLen + 4;
    std::memcpy(&bytes[at], &rows, 8);
    std::memcpy(&bytes[at + 8], &cols, 8);
    return bytes;
  };
  // The largest 32-bit signed value: big by big elements of 8 bytes come to about 2^65 bytes, more
  // than a 64-bit size holds.
  const uint64_t big = 0x7FFFFFFF;
  for (const std::string& bytes :
       {sizes(vec, 6, 2, big), sizes(vec, 6, big, big), sizes(matr, 5, big, 0),
        sizes(matr, 5, big, big), sizes(matr, 5, 1, big)}) {
    _clearErr(s);
    std::string p = Path("big.arr");
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(_loadArr(s, p.c_str()), nullptr);
    EXPECT_NE(std::string(_errStr(s) ? _errStr(s) : "").find("_loadArr"), std::string::npos) << _errStr(s);
  }
}
