/*
 * Checks path expansion, joining, list editing, file lookup and help topics against literal
 * results, then the stopwatch conversions. Tests that touch the disk build their files in a
 * PathsTempDir, and changes to the environment or working directory sit in guards whose
 * destructors restore the old state. Help topics come from an image assembled by ChmImage or from
 * a plain folder. The help file, help viewer and COM server lookup persist between calls, so a
 * test that needs one installs its own first.
 */
#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/Stopwatch.h"

namespace fs = std::filesystem;
using namespace zyl;

namespace {

// A private folder removed afterwards.
class PathsTempDir {
 public:
  PathsTempDir() {
    // mkdtemp rewrites the six X characters in place, so the template has to be a writable string.
    // On failure path_ stays empty.
    std::string tmpl = (fs::temp_directory_path() / "zylpathsXXXXXX").string();
    path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~PathsTempDir() {
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  // Creates the parent folders on demand, so rel may be nested. The temporary stream closes at the
  // end of its statement, so the content is on disk before the path is returned.
  std::string File(const std::string& rel, const std::string& content = "x") const {
    fs::path p = fs::path(path_) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }

 private:
  std::string path_;
};

// Sets a variable for one scope, or removes it when value is null. had_ tells a variable that was
// unset from one that was empty, so the destructor restores the right state. Guards on the same
// name unwind in reverse order.
class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (had_) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvGuard() {
    if (had_)
      ::setenv(name_.c_str(), old_.c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

class CwdGuard {
 public:
  // old_ is initialised before the body runs, so it holds the folder from before the change.
  explicit CwdGuard(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~CwdGuard() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// A compiled help file holding just a directory of the given names.
std::string ChmImage(const std::vector<std::string>& names) {
  // Writes little-endian over bytes already there; the buffer must reach at least to at + 4.
  auto put32 = [](std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  auto put64 = [&](std::string& b, size_t at, uint64_t v) {
    put32(b, at, static_cast<uint32_t>(v));
    put32(b, at + 4, static_cast<uint32_t>(v >> 32));
  };
  // Big-endian base 128: seven bits per byte, the high bit set on all but the last. 300 is 2 * 128
  // + 44 and becomes 0x82 0x2C.
  auto encint = [](std::string& b, uint64_t v) {
    std::string r(1, static_cast<char>(v & 0x7F));
    while (v >>= 7) r.insert(r.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    b += r;
  };
  const uint32_t chunk = 0x1000;
  std::string entries;
  // Each entry is the name's length, the name, then three encoded numbers.
  for (const std::string& n : names) {
    encint(entries, n.size());
    entries += n;
    encint(entries, 0);
    encint(entries, 300);  // offsets past 127 need two bytes
    encint(entries, 10);
  }
  std::string pmgl(chunk, '\0');
  pmgl.replace(0, 4, "PMGL");
  // The bytes left over in the chunk. All entries together must fit in 0x1000 - 0x14 = 4076 bytes,
  // or this subtraction wraps and the replace below makes the chunk longer than the size declared
  // for it.
  put32(pmgl, 4, static_cast<uint32_t>(chunk - 0x14 - entries.size()));
  put32(pmgl, 0x0C, 0xFFFFFFFF);
  put32(pmgl, 0x10, 0xFFFFFFFF);
  pmgl.replace(0x14, entries.size(), entries);
  std::string itsp(0x54, '\0');
  itsp.replace(0, 4, "ITSP");
  put32(itsp, 4, 1);
  put32(itsp, 8, 0x54);
  put32(itsp, 0x10, chunk);
  put32(itsp, 0x2C, 1);
  std::string head(0x60, '\0');
  head.replace(0, 4, "ITSF");
  put32(head, 4, 3);
  put32(head, 8, 0x60);
  // The directory starts right behind the 0x60-byte head and is 0x54 + 0x1000 = 0x1054 bytes long,
  // so the chunk with the names begins at 0xB4.
  put64(head, 0x48, 0x60);
  put64(head, 0x50, itsp.size() + pmgl.size());
  return head + itsp + pmgl;
}

// Stands in for a real viewer: reports success for each topic and records what it was asked to
// show and how often it was closed.
class RecordingViewer : public IHelpViewer {
 public:
  bool ShowTopic(const std::string& file, const std::string& topic) override {
    shown.push_back(file + "::/" + topic);
    return true;
  }
  void CloseAll() override { ++closed; }
  std::vector<std::string> shown;
  int closed = 0;
};

}  // namespace

// Results use forward slashes whatever the input had. Steps up stop at the root, be it a drive,
// "/" or "//server/share". A rooted name ignores the base, and an empty name stays empty instead
// of turning into the base folder.
TEST(PathsExpand, RelativeNamesAgainstBase) {
  struct Case {
    const char* base;
    const char* name;
    const char* result;
  } cases[] = {
      {"C:\\a\\b", "..\\..\\..\\x.vrk", "C:/x.vrk"},
      {"C:\\a\\b", "..\\x.vrk", "C:/a/x.vrk"},
      {"/cfg/base", ".\\img\\p.bmp", "/cfg/base/img/p.bmp"},
      {"/cfg/base/", "./img/p.bmp", "/cfg/base/img/p.bmp"},
      {"/cfg/base", "p.bmp", "/cfg/base/p.bmp"},
      {"/cfg/base", "../../../../p.bmp", "/p.bmp"},
      {"/cfg/base", "./.././q/p.bmp", "/cfg/q/p.bmp"},
      {"/cfg/base", "/abs/p.bmp", "/abs/p.bmp"},
      {"/cfg/base", "D:\\x\\p.bmp", "D:/x/p.bmp"},
      {"/cfg/base", "\\\\server\\share\\p.bmp", "//server/share/p.bmp"},
      {"/cfg/base", "", ""},
      {"", "img/p.bmp", "img/p.bmp"},
      {"//server/share/a", "../../x", "//server/share/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandRelativePath(c.base, c.name), c.result) << c.base << " + " << c.name;
}

// Folders are compared without regard to case, also for names starting with "/". A name on another
// drive cannot be made relative and comes back whole, with forward slashes.
TEST(PathsMakeRelative, AgainstBase) {
  struct Case {
    const char* base;
    const char* name;
    const char* result;
  } cases[] = {
      {"/cfg/base", "/cfg/base/img/p.bmp", "img/p.bmp"},
      {"/cfg/base/", "/cfg/other/p.bmp", "../other/p.bmp"},
      {"/cfg/Base", "/CFG/base/p.bmp", "p.bmp"},
      {"C:\\a\\b", "c:\\a\\x\\y.vrk", "../x/y.vrk"},
      {"C:\\a\\b", "D:\\a\\y.vrk", "D:/a/y.vrk"},
      {"/cfg/base", "./img/p.bmp", "img/p.bmp"},
      {"/cfg/base", "", ""},
      {"/a/b/c", "/p.bmp", "../../../p.bmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeRelativePath(c.base, c.name), c.result) << c.base << " + " << c.name;
  // Round trip through both.
  std::string rel = MakeRelativePath("/x/y/z", "/x/q/r.txt");
  // rel is "../../q/r.txt": up out of z and y, then down from /x.
  EXPECT_EQ(ExpandRelativePath("/x/y/z", rel), "/x/q/r.txt");
}

// An existing trailing backslash counts as a delimiter and is left as it is. JoinPathParts skips
// an empty part in the middle but keeps an empty first part as the root, whereas PathJoin adds no
// slash after an empty folder.
TEST(PathsJoin, PartsAndDelimiters) {
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a\\"), "a\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
  EXPECT_EQ(PathJoin("", "n"), "n");
  EXPECT_EQ(PathJoin("/d", "n"), "/d/n");
  EXPECT_EQ(JoinPathParts({"a", "", "b", "c"}), "a/b/c");
  EXPECT_EQ(JoinPathParts({"", "b"}), "/b");
  EXPECT_EQ(JoinPathParts(std::vector<std::string>{}), "");
  EXPECT_EQ(NativePath("a\\b/c"), "a/b/c");
}

TEST(PathsLists, AddAndRemove) {
  // A match ignores case and returns the list unchanged; otherwise the new entry goes to the
  // front, and a trailing delimiter is dropped.
  EXPECT_EQ(AddToPathList("C:\\Tools", "c:\\tools;D:\\x"), "c:\\tools;D:\\x");
  EXPECT_EQ(AddToPathList("C:\\Tools", "D:\\x;"), "C:\\Tools;D:\\x");
  EXPECT_EQ(AddToPathList("B", "AB;C"), "AB;C");  // plain text search
  EXPECT_EQ(AddToPathList("/opt/z", "/usr/bin:/bin", ':'), "/opt/z:/usr/bin:/bin");
  EXPECT_EQ(RemoveFromPathList("B", "A;B;C"), "A;C");
  EXPECT_EQ(RemoveFromPathList("C", "A;B;C"), "A;B");
  // The delimiter before a match goes with it and the one after it stays, hence the leading ";"
  // when the first entry is removed.
  EXPECT_EQ(RemoveFromPathList("A", "A;B"), ";B");
  EXPECT_EQ(RemoveFromPathList("B", "AB;C"), "A;C");
  EXPECT_EQ(RemoveFromPathList("Q", "A;B"), "A;B");
  EXPECT_EQ(RemoveFromPathList("b", "A;B;C"), "A;C");
  // In the process PATH an empty entry would mean the current directory: none is left.
  EXPECT_EQ(RemoveFromPathList("/opt/z", "/opt/z:/bin", ':'), "/bin");
  EXPECT_EQ(RemoveFromPathList("/opt/z", "/opt/z", ':'), "");
  EXPECT_EQ(RemoveFromPathList("/bin", "/opt/z:/bin", ':'), "/opt/z");
}

TEST(PathsFiles, FindFileOrder) {
  PathsTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string inPath = dir.File("bin/tool.so");
  dir.File("cwd/local.txt");
  std::string out = "untouched";

  // The search has to get past a folder that does not exist and an empty entry before it reaches
  // bin.
  EnvGuard env("PATH", ("/nonexistent::" + dir.path() + "/bin").c_str());
  EXPECT_TRUE(FindFile(inPath, out));  // absolute name as is
  EXPECT_EQ(out, inPath);
  out = "untouched";
  EXPECT_TRUE(FindFile("tool.so", out));
  // Compared as paths, so doubled separators make no difference.
  EXPECT_EQ(fs::path(out), fs::path(inPath));
  {
    // Confined to a block, so the old working directory is back before the searches that must
    // fail.
    CwdGuard cwd(dir.path() + "/cwd");
    EXPECT_TRUE(FindFile("local.txt", out));
    EXPECT_EQ(fs::path(out), fs::path(dir.path()) / "cwd" / "local.txt");
  }
  out = "untouched";
  EXPECT_FALSE(FindFile("missing.so", out));
  EXPECT_FALSE(FindFile("", out));
  EXPECT_FALSE(FindFile("bin", out)) << "folders are no files";
  // A failed search leaves the output alone; one check covers the three misses above.
  EXPECT_EQ(out, "untouched");
  // Stacked on the first guard and destroyed before it, so PATH goes back to the test value and
  // then to the original one.
  EnvGuard noPath("PATH", nullptr);
  EXPECT_FALSE(FindFile("tool.so", out));
}

TEST(PathsFiles, ProgramFolderAndEnvironment) {
  EXPECT_FALSE(ProgramFileName().empty());
  EXPECT_EQ(ProgramFolder().back(), '/');
  // The folder ends in a slash, so plain concatenation with the file name gives the program's full
  // name.
  EXPECT_EQ(fs::path(ProgramFolder() + fs::path(ProgramFileName()).filename().string()), fs::path(ProgramFileName()));
  EnvGuard e("ZYL_PATHS_TEST_VAR", "v1");
  EXPECT_EQ(GetEnvVar("ZYL_PATHS_TEST_VAR"), "v1");
  EXPECT_EQ(GetEnvVar("ZYL_PATHS_TEST_UNSET_VAR"), "");
}

TEST(PathsFiles, ListFilesFilters) {
  PathsTempDir dir;
  dir.File("b.txt");
  dir.File("a.bmp");
  dir.File(".hidden");
  dir.File("sub/inner.txt");
  std::string fifo = dir.path() + "/pipe";
  // A pipe is neither a regular file nor a folder, so it shows whether special files are listed.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  std::vector<std::string> list{"keep"};
  // The result is the size of the whole list, not the number added: "keep" plus two found names
  // gives 3. Names are appended in sorted order, and sub is neither listed nor entered.
  EXPECT_EQ(ListFiles(dir.path(), list, false, false, false), 3);
  EXPECT_EQ(list, (std::vector<std::string>{"keep", "a.bmp", "b.txt"}));
  list.clear();
  // With the three flags on, the hidden file and the pipe appear too, and names carry the folder's
  // path.
  EXPECT_EQ(ListFiles(dir.path(), list, true, true, true), 4);
  EXPECT_EQ(list, (std::vector<std::string>{dir.path() + "/.hidden", dir.path() + "/a.bmp", dir.path() + "/b.txt",
                                            dir.path() + "/pipe"}));
  list.clear();
  EXPECT_EQ(ListFiles(dir.path() + "/nothere", list, false, true, true), 0);
}

TEST(PathsFiles, FileDateInLocalTime) {
  PathsTempDir dir;
  std::string f = dir.File("dated.txt");
  struct timespec times[2] = {{86400 * 2 + 43200, 0}, {86400 * 2 + 43200, 0}};  // 1970-01-03 12:00
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  double date = 0;
  {
    // The C library may keep the old zone until tzset runs, so it is called after the change and
    // again once the guard has put TZ back.
    EnvGuard tz("TZ", "UTC");
    ::tzset();
    date = FileDate(f);
  }
  ::tzset();
  // Days with the time of day as a fraction. 1970-01-01 is day 25569, and 216000 seconds are 2.5
  // days, giving 25571.5.
  EXPECT_DOUBLE_EQ(date, 25569.0 + 2.5);
  EXPECT_EQ(FileDate(dir.path() + "/none"), 0.0);
  EXPECT_EQ(FileDate(""), 0.0);
}

TEST(PathsFiles, ComServerThroughInstalledLookup) {
  PathsTempDir dir;
  std::string lib = dir.File("server.so");
  std::string out = "untouched";
  // With no lookup installed there is nothing to ask, and the call fails.
  SetComServerLookup({});
  EXPECT_FALSE(GetComServerPath("{1}", out));
  SetComServerLookup([&](const std::string& id, std::string& file) {
    if (id == "{AAA}") file = lib;
    else if (id == "{BBB}") file = dir.path() + "/gone.so";
    else return false;
    return true;
  });
  EXPECT_TRUE(GetComServerPath("AAA", out));  // braces added
  EXPECT_EQ(out, lib);
  EXPECT_FALSE(GetComServerPath("{BBB}", out));  // registered, but the file is gone
  // The registered path is handed out even though the call returns false, unlike an unknown id,
  // which leaves the output untouched.
  EXPECT_EQ(out, dir.path() + "/gone.so");
  out = "untouched";
  EXPECT_FALSE(GetComServerPath("{CCC}", out));
  EXPECT_EQ(out, "untouched");
  EXPECT_TRUE(GetComServerPath("{AAA}"));
  // The lambda refers to lib and dir, so it must be uninstalled before they go out of scope.
  SetComServerLookup({});
}

TEST(PathsHelp, TopicsFromCompiledHelpFile) {
  PathsTempDir dir;
  std::string chm = dir.File("Help.chm", ChmImage({"/", "/#SYSTEM", "/Tools/", "/Tools/Angle.htm", "/Index.html",
                                                   "/.htm", "::DataSpace/NameList", "/img/pic.png"}));
  // Topics keep the directory's order and lose the leading slash. Folders, the "#" and "::"
  // entries, the picture and the page with no name before its extension are left out.
  EXPECT_EQ(ReadHelpTopics(chm), (std::vector<std::string>{"Tools/Angle.htm", "Index.html"}));
  SetHelpFile(chm);
  EXPECT_EQ(GetHelpFile(), chm);
  EXPECT_TRUE(HelpTopicExists("Tools", "Angle"));
  EXPECT_TRUE(HelpTopicExists("tools", "ANGLE"));
  EXPECT_FALSE(HelpTopicExists("", "Index")) << "the topic path is Index.htm";
  // Folders are alternatives: one that holds the topic is enough.
  EXPECT_TRUE(HelpTopicExistsIn({"Tools", ""}, "Angle"));
  EXPECT_FALSE(HelpTopicExists("", "Angle"));
  EXPECT_FALSE(HelpTopicExists("Tools", "Missing"));
  // A broken file gives no topics.
  std::string bad = dir.File("Bad.chm", ChmImage({"/Tools/Angle.htm"}).substr(0, 0x90));
  // Cutting at 0x90 keeps the head and 0x30 bytes of the next block, but nothing of the chunk at
  // 0xB4 that holds the names.
  EXPECT_TRUE(ReadHelpTopics(bad).empty());
  EXPECT_TRUE(ReadHelpTopics(dir.File("Junk.chm", "not a help file")).empty());
  EXPECT_TRUE(ReadHelpTopics(dir.path() + "/none.chm").empty());
}

TEST(PathsHelp, TopicsFromFolderAndViewer) {
  PathsTempDir dir;
  dir.File("help/Tools/Angle.htm");
  dir.File("help/Start.htm");
  dir.File("help/style.css");
  // A folder works as a help file too: its .htm files become topics, named by their path below it.
  SetHelpFile(dir.path() + "/help");
  EXPECT_TRUE(HelpTopicExists("Tools", "Angle"));
  EXPECT_TRUE(HelpTopicExists("", "Start"));
  EXPECT_FALSE(HelpTopicExists("", "style"));
  dir.File("help/Late.htm");
  // The lookups above have already read the folder, so the new file goes unnoticed.
  EXPECT_FALSE(HelpTopicExists("", "Late")) << "topic list is kept until the help file is set again";
  SetHelpFile(dir.path() + "/help");
  EXPECT_TRUE(HelpTopicExists("", "Late"));

  SetHelpViewer(nullptr);
  // The topic exists, but without a viewer nothing can be shown.
  EXPECT_FALSE(ShowHelpTopic("Tools", "Angle"));
  RecordingViewer v;
  SetHelpViewer(&v);
  EXPECT_TRUE(ShowHelpTopicIn({"Tools"}, "Angle"));
  ASSERT_EQ(v.shown.size(), 1u);
  EXPECT_EQ(v.shown[0], dir.path() + "/help::/Tools/Angle.htm");
  EXPECT_EQ(HelpTopicPath("A\\B", "T"), "A/B/T.htm");
  // The installed pointer refers to the local v, so it must be withdrawn before v is destroyed.
  // The count below shows that v receives one CloseAll by then.
  SetHelpViewer(nullptr);
  EXPECT_EQ(v.closed, 1);
  SetHelpFile("");
}

TEST(StopwatchTest, Conversions) {
  const int64_t f = 1000000;  // counts per second
  // Conversions cut off the remainder: 119 seconds are 1 minute, and 7199 seconds are 1 hour.
  EXPECT_EQ(ElapsedTimeAt(tuMinutes, 119 * f, f), 1);
  EXPECT_EQ(ElapsedTimeAt(tuHours, 7199 * f, f), 1);
  EXPECT_EQ(ElapsedTimeAt(tuSeconds, 2500000, f), 2);
  EXPECT_EQ(ElapsedTimeAt(tuMilliseconds, 2500, f), 2);
  EXPECT_EQ(ElapsedTimeAt(tuMicroseconds, 2500, f), 2500);
  EXPECT_EQ(ElapsedTimeAt(tuNanoseconds, 3, f), 3000);
  // 7 counts at 3 per second are 23333333 whole steps of 100 ns, hence the two zeros at the end.
  EXPECT_EQ(ElapsedTimeAt(tuNanoseconds, 7, 3), 2333333300);  // steps of 100
  // An unknown unit returns the raw counts.
  EXPECT_EQ(ElapsedTimeAt(99, 12345, f), 12345);
  EXPECT_EQ(ElapsedTimeAt(tuSeconds, -3 * f, f), -3);

  int64_t a = GetTimeStamp();
  int64_t b = GetTimeStamp();
  // Two readings may be equal on a coarse clock, so only going backwards is an error.
  EXPECT_GE(b, a);
  // The later time comes first.
  EXPECT_EQ(TimeBetween(tuSeconds, a + 5 * TimerFrequency(), a), 5);
  EXPECT_GE(ElapsedSince(tuNanoseconds, a), 0);
  EXPECT_EQ(ElapsedTime(tuMilliseconds, TimerFrequency()), 1000);
}
