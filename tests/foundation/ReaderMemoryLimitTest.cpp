// Small damaged files read by a child process held to a 256 MB address space: each is
// refused with its error text (or loads and saves back unchanged) instead of taking the
// memory its header claims.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/JpegCodec.h"
#include "platform/kravik/Kravik.h"
#include "platform/vrk/Vrk2.h"
#include "support/CraftedArr.h"
#include "support/CraftedJpeg.h"

using namespace zyl;
namespace fs = std::filesystem;

namespace {

// Cast before the shift, so it is done in rlim_t: 268435456 bytes.
constexpr rlim_t kLimit = rlim_t(256) << 20;

// Runs job in a child under the address-space limit; its answer comes back through a pipe.
// "child died" or "child exit N" when it did not answer.
std::string InChild(const std::function<std::string()>& job) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  // Empties the stdio buffers first, so the child does not inherit pending output that could be
  // printed twice.
  std::fflush(nullptr);
  // The job works on a copy of the parent's memory: variables it changes stay unchanged here, and
  // only the returned string and files on disk get out. The lowered limit likewise ends with the
  // child, so the test process is never restricted.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    rlimit lim{kLimit, kLimit};
    std::string answer;
    if (::setrlimit(RLIMIT_AS, &lim) != 0) {
      answer = "no limit";
    } else {
      // bad_alloc derives from std::exception, so its handler has to come first for the answer to
      // be "out of memory". Nothing may escape, since the child would otherwise run on into the
      // test framework's code; _exit below ends it without running destructors or exit handlers.
      try {
        answer = job();
      } catch (const std::bad_alloc&) {
        answer = "out of memory";
      } catch (const std::exception& e) {
        answer = std::string("exception: ") + e.what();
      }
    }
    (void)!::write(fds[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent's write end is closed by now, so read reports the end once the child is gone.
  // Reading comes before waitpid because a child with more to write than the pipe holds would
  // block, and both would wait forever.
  std::string answer;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) answer.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Ended by a signal; whatever was read up to then is dropped.
  if (!WIFEXITED(status)) return "child died";
  if (WEXITSTATUS(status) != 0) return "child exit " + std::to_string(WEXITSTATUS(status));
  return answer;
}

// Gives each test a folder of its own, named by process id so that parallel runs do not collide.
// The name is formed in the parent, so jobs in a child use the same folder.
struct ReaderMemoryLimit : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("zyl_memlimit_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::string File(const char* name, const std::string& bytes) {
    const std::string p = (dir / name).string();
    // Truncates, so a loop can reuse one name for each of its cases.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    return p;
  }
};

// Returns "loaded" or the reader's error text. The callback does nothing, so a failure shows up as
// a null result and its text is fetched from the state. r holds a copy, taken before the state is
// deleted.
std::string LoadArr(const std::string& path) {
  kravik::ArrState s = kravik::newArrState(0, 0, 0);
  kravik::_setErrFunc(s, [](kravik::ArrState, const char*) {});
  void* a = kravik::_loadArr(s, path.c_str());
  std::string r = a ? "loaded" : (kravik::_errStr(s) ? kravik::_errStr(s) : "no error text");
  if (a) kravik::_delArrTree(s, a);
  kravik::delArrState(s, nullptr);
  return r;
}

}  // namespace

// The child really is held: an allocation beyond the limit fails there.
TEST_F(ReaderMemoryLimit, ChildIsHeldToTheLimit) {
  EXPECT_EQ(InChild([] {
              std::string big(size_t(512) << 20, 'x');
              return std::string("allocated ") + big[7];
            }),
            "out of memory");
  // An ordinary 8 MB allocation still succeeds, so a refusal in the other tests does not just mean
  // that the child has no memory at all.
  EXPECT_EQ(InChild([] { return std::string(size_t(8) << 20, 'x').substr(0, 2); }), "xx");
}

// At full size the claimed bitmap itself is refused. At one eighth, 65000 x 16000 shrinks to 8125
// x 2000, which passes that check, and decoding then ends at the missing image data.
TEST_F(ReaderMemoryLimit, JpegHeadersClaimingHugeFrames) {
  struct Case {
    uint16_t w, h;
    bool progressive;
    TJpegScale scale;
    const char* error;
  } cases[] = {
      {65000, 16000, true, jsFullSize, "Bitmap too large"},
      {65000, 16000, true, jsEighth, "Premature end of JPEG file"},
      {65500, 65500, true, jsEighth, "Premature end of JPEG file"},
      {65500, 65500, false, jsFullSize, "Bitmap too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " scale " << int(c.scale));
    const std::vector<uint8_t> data = crafted::JpegClaiming(c.w, c.h, c.progressive);
    // Keeps the input tiny, so the size comes from the header's claim and not from real data.
    EXPECT_LT(data.size(), 1000u);
    EXPECT_EQ(InChild([&] {
                TBitmap b;
                std::string error;
                return DecodeJpeg(data.data(), data.size(), b, c.scale, &error) ? std::string("decoded") : error;
              }),
              c.error);
  }
}

TEST_F(ReaderMemoryLimit, ArrFilesClaimingHugeArrays) {
  using crafted::ArrFile;
  using crafted::ArrRecord;
  using crafted::ArrTree;
  // 917504 elements of 8 bytes claim 7 MB. Six of them claim 42 MB, which runs into the limit on
  // the sum, while each 2^27 element array in the other tree claims 1 GB and fails by itself.
  const std::string empty7M = ArrRecord(1, "double", 8, 0, (7u << 20) / 8);  // within one array's allowance
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"vector of 2 GB capacity", ArrFile(ArrRecord(1, "uint8", 1, 0, 0x7FFFFFFF)), "capacity beyond its data"},
      {"matrix of 2^28 rows x 0 columns", ArrFile(ArrRecord(2, "uint8", 1, 1u << 28, 0)), "capacity beyond its data"},
      {"tree of 1 GB claims", ArrFile(ArrTree({ArrRecord(1, "double", 8, 0, 1u << 27), ArrRecord(1, "double", 8, 0, 1u << 27),
                                               ArrRecord(1, "double", 8, 0, 1u << 27)})),
       "capacity beyond its data"},
      {"tree of many allowed claims", ArrFile(ArrTree({empty7M, empty7M, empty7M, empty7M, empty7M, empty7M})),
       "arrays claim more memory than the file holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LT(c.bytes.size(), 250u);
    const std::string path = File("claim.arr", c.bytes);
    const std::string answer = InChild([&] { return LoadArr(path); });
    // Both the general wording and the specific reason must appear, so a case refused for another
    // reason fails.
    EXPECT_NE(answer.find("is damaged"), std::string::npos) << answer;
    EXPECT_NE(answer.find(c.error), std::string::npos) << answer;
  }
}

TEST_F(ReaderMemoryLimit, StoreDocumentsOfOtherEncodings) {
  // Undeclared, so UTF-8 by XML's rule, but written in Latin-1; the two names would be one
  // name once written back.
  const std::string latin1 = File("latin1.vrk",
                                  "<VRK name=\"L\"><Section name=\"Gr\xFC\xDF" "e\"/>"
                                  "<Section name=\"Gr\xC3\xBC\xC3\x9F" "e\"/></VRK>");
  // The offset counts bytes from 0: 14 for the VRK tag, 15 up to the opening quote of the name and
  // 2 for "Gr" make 31, the place of the 0xFC byte.
  EXPECT_EQ(InChild([&] {
              auto v = CreateVrk2();
              try {
                v->LoadFromFile(latin1);
              } catch (const EVrkError& e) {
                return std::string(e.what());
              }
              return std::string("loaded");
            }),
            "Invalid UTF-8 at offset 31: a document that declares no encoding must be UTF-8");
  // The same document in UTF-16 without a byte-order mark loads, saves and reloads unchanged.
  std::string u16;
  // A zero after each ASCII character makes little-endian UTF-16.
  for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><VRK name=\"U\"><Section name=\"Gr"))
    u16 += c, u16 += '\0';
  // The length is given because the literal contains zero bytes and would otherwise end at the
  // first one.
  u16 += std::string("\xFC\0\xDF\0" "e\0\"\0/\0>\0", 12);
  for (char c : std::string("</VRK>")) u16 += c, u16 += '\0';
  const std::string utf16 = File("utf16.vrk", u16);
  const std::string saved = (dir / "saved.vrk").string();
  EXPECT_EQ(InChild([&] {
              auto v = CreateVrk2();
              v->LoadFromFile(utf16);
              const std::string xml = v->GetXml();
              v->SaveToFile(saved);
              auto w = CreateVrk2();
              w->LoadFromFile(saved);
              // Compares the text before saving with the text after reloading, so a loss in either
              // direction shows.
              if (w->GetXml() != xml) return std::string("changed by a save");
              return v->SectionNames("")[0];
            }),
            "Gr\xC3\xBC\xC3\x9F" "e");
}
