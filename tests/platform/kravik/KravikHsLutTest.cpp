// The colour look-up file holds the conversion's own tables, and a failed write is an error.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikColor.h"
#include "platform/kravik/KravikHsi.h"
#include "tests/support/FileLimit.h"
#include "tests/support/TempDir.h"

using namespace kravik;

namespace {

uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// The file name is set without passing a state, so it outlives the test. The old name is saved on
// construction and put back in the destructor, before the temporary directory is removed.
struct TLutFile : ::testing::Test {
  ArrState state = newArrState();
  zyl::test::TTempDir dir{"hslut"};
  std::string before = getHSLutFileName();
  ~TLutFile() override {
    setHSLutFileName(before.c_str());
    delArrState(state, nullptr);
  }
};

TEST_F(TLutFile, SavedTablesGiveTheConversionOfEveryColourTried) {
  const std::string path = dir / "Colors.lut";
  setHSLutFileName(path.c_str());
  EXPECT_EQ(getHSLutFileName(), path);
  ASSERT_TRUE(_initHSLut(state));
  ASSERT_TRUE(_saveHSLut(state)) << _errStr(state);
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  // A 12-byte header is followed by intensity indexed by the sum r + g + b (0 to 765), saturation
  // by sum and smallest component, and hue by the two differences r - g and r - b.
  const size_t head = 12, sat = head + 766, hue = sat + 766 * 256;
  ASSERT_EQ(bytes.size(), hue + 511 * 511);
  // memcmp is needed because the header contains zero bytes, at which a string comparison would
  // stop.
  EXPECT_EQ(std::memcmp(bytes.data(), "ZYLHSLUT\1\0\0\0", 12), 0);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  for (int r = 0; r < 256; r += 17)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 51) {
        const uint32_t hsi = rgb2hsiSlow(Rgb(r, g, b));
        const int s = r + g + b, m = std::min({r, g, b});
        EXPECT_EQ(bytes[head + s], hsi >> 16 & 0xFF) << r << "," << g << "," << b;
        EXPECT_EQ(bytes[sat + s * 256 + m], hsi >> 8 & 0xFF) << r << "," << g << "," << b;
        // Differences run from -255 to 255 and are shifted by 255: (17, 0, 51) gives 272 and 221,
        // so its hue is at 272·511 + 221 = 139213 in the table.
        EXPECT_EQ(bytes[hue + (r - g + 255) * 511 + (r - b + 255)], hsi & 0xFF) << r << "," << g << "," << b;
      }
}

TEST_F(TLutFile, AFailedWriteIsAnErrorAndKeepsTheOldFile) {
  setHSLutFileName("");
  EXPECT_FALSE(_saveHSLut(state));
  EXPECT_NE(std::string(_errStr(state)).find("no file name"), std::string::npos);
  _clearErr(state);

  const std::string path = dir / "Colors.lut";
  { std::ofstream(path) << "old"; }
  setHSLutFileName(path.c_str());
  // the tables stop part-way: files cannot grow past 64 KB
  EXPECT_FALSE(zyl::test::SucceedsWithFileLimit(65536, [&] {
    // The result is inverted: the callback returns false only when the save failed with the
    // expected message. A complete file needs 457995 bytes, far more than the limit.
    const bool saved = _saveHSLut(state);
    return saved || std::string(_errStr(state)).find("cannot write") == std::string::npos;
  }));
  std::ifstream in(path);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
  // One entry in the directory means the interrupted write left no partial file beside the old
  // one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

// A link planted under any name beside the file is never written through.
TEST_F(TLutFile, SaveNeverFollowsAPlantedLink) {
  const std::string path = dir / "Colors.lut", victim = dir / "victim";
  { std::ofstream(victim) << "victim"; }
  // Opening one of these names for writing in the ordinary way would follow the link and change
  // the victim's text.
  for (const char* planted : {".tmp", ".new", "~"}) std::filesystem::create_symlink(victim, path + planted);
  setHSLutFileName(path.c_str());
  ASSERT_TRUE(_saveHSLut(state)) << _errStr(state);
  std::ifstream in(victim);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "victim");
  EXPECT_EQ(std::filesystem::file_size(path), 12u + 766 + 766 * 256 + 511 * 511);
}

}  // namespace
