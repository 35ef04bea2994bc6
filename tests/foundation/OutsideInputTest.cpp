/*
 * Checks the handling of names, files and texts from outside the program: paths resolved within a
 * folder, files replaced as a whole, library paths judged by permissions, and strings written and
 * read as Python literals. The file tests work on real files in a temporary folder made afresh for
 * each test. The literal tests compare with fixed texts and, where python3 is found, with what
 * Python itself reads.
 */
#include "foundation/OutsideInput.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/FileLimit.h"
#include "tests/support/PyLiteralEval.h"

namespace fs = std::filesystem;
using namespace zyl;

namespace {

class OutsideInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/zyl-outside-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "cfg" / "sub");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Cfg() const { return (dir_ / "cfg").string(); }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(OutsideInputTest, PathsStayInsideTheConfigurationFolder) {
  // The link leads to the parent of cfg, so up/cfg/a comes back inside and is accepted while up/x
  // ends outside; the names as plain text would not show the difference.
  fs::create_directory_symlink(dir_, dir_ / "cfg" / "up");
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {
      {"a.vrk", true},           {"sub/a.arr", true},        {"sub/../a.arr", true},
      {"sub\\b.arr", true},      {"./c", true},              {"", false},
      {"/etc/passwd", false},    {"../x", false},            {"sub/../../x", false},
      {"up/cfg/a", true},        {"up/x", false},            {"..", false},
  };
  for (const Case& c : cases) {
    std::string path, why;
    EXPECT_EQ(ResolveInsideFolder(Cfg(), c.name, path, &why), c.ok) << c.name << " " << why;
    if (c.ok) {
      EXPECT_EQ(path.rfind(Cfg(), 0), 0u) << path;
    } else {
      EXPECT_FALSE(why.empty()) << c.name;
    }
  }
  std::string path;
  // a.arr does not exist on disk, so a name can be resolved before its file is written; the result
  // has the .. folded away.
  ASSERT_TRUE(ResolveInsideFolder(Cfg(), "sub/../a.arr", path));
  EXPECT_EQ(path, (dir_ / "cfg" / "a.arr").string());
}

TEST_F(OutsideInputTest, AtomicWriteReplacesAndKeepsMode) {
  const std::string f = Cfg() + "/doc.txt";
  ASSERT_TRUE(WriteFileAtomic(f, std::string_view("first")));
  EXPECT_EQ(Read(f), "first");
  ::chmod(f.c_str(), 0600);
  ASSERT_TRUE(WriteFileAtomic(f, [](std::ostream& o) { return bool(o << "second"); }));
  EXPECT_EQ(Read(f), "second");
  struct stat st;
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  // The replacement must take over the 0600 set by hand on the old file, not a default mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // a writer that gives up leaves the file and no temporary behind
  std::string why;
  EXPECT_FALSE(WriteFileAtomic(f, [](std::ostream& o) { o << "partial"; return false; }, &why));
  EXPECT_EQ(Read(f), "second");
  // The sub folder is no regular file and adds 0, so 1 means that doc.txt is alone.
  int files = 0;
  for (auto& e : fs::directory_iterator(Cfg())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  EXPECT_FALSE(WriteFileAtomic(Cfg() + "/missing/x.txt", std::string_view("x"), &why));
  EXPECT_NE(why.find("Cannot create"), std::string::npos);
}

TEST_F(OutsideInputTest, WriteThatFailsPartWayKeepsTheOldFile) {
  const std::string f = Cfg() + "/big.bin";
  ASSERT_TRUE(WriteFileAtomic(f, std::string_view("old contents")));
  EXPECT_FALSE(zyl::test::SucceedsWithFileLimit(4096, [&] {
    const std::string data(1 << 20, 'x');
    return WriteFileAtomic(f, std::string_view(data));
  }));
  EXPECT_EQ(Read(f), "old contents");
  // Three bytes under the same limit succeed, which ties the failure above to the 1 MiB size and
  // shows that it does not block a later write.
  EXPECT_TRUE(zyl::test::SucceedsWithFileLimit(4096, [&] { return WriteFileAtomic(f, std::string_view("new")); }));
  EXPECT_EQ(Read(f), "new");
}

TEST_F(OutsideInputTest, LibrariesThatOthersMayWriteAreRefused) {
  const fs::path lib = dir_ / "cfg" / "libx.so";
  std::ofstream(lib) << "x";
  ::chmod(lib.c_str(), 0755);
  ::chmod(dir_.c_str(), 0755);
  ::chmod((dir_ / "cfg").c_str(), 0755);
  // The file and both folders start at 0755, and the checks below change one mode at a time, so a
  // refusal can be pinned to that mode.
  std::string path, why;
  EXPECT_TRUE(ResolveLibraryPath(Cfg(), "libx.so", path, &why)) << why;
  EXPECT_EQ(path, lib.string());
  EXPECT_TRUE(ResolveLibraryPath("/nowhere", lib.string(), path, &why)) << why;
  EXPECT_FALSE(ResolveLibraryPath(Cfg(), "liby.so", path, &why));
  ::chmod(lib.c_str(), 0757);
  EXPECT_FALSE(ResolveLibraryPath(Cfg(), "libx.so", path, &why));
  EXPECT_NE(why.find("written by others"), std::string::npos) << why;
  ::chmod(lib.c_str(), 0755);
  ::chmod((dir_ / "cfg").c_str(), 0777);
  // The file itself is at 0755 again, but whoever can write to its folder could put another file
  // in its place. Group write alone, 0775, counts as well.
  EXPECT_FALSE(ResolveLibraryPath(Cfg(), "libx.so", path, &why));
  ::chmod((dir_ / "cfg").c_str(), 0775);
  EXPECT_TRUE(WritableByOthers(lib.string()));
  ::chmod((dir_ / "cfg").c_str(), 0755);
  // a link into a writable folder is judged by its target's folders too
  fs::create_directory(dir_ / "open");
  std::ofstream(dir_ / "open" / "liby.so") << "y";
  ::chmod((dir_ / "open").c_str(), 0777);
  fs::create_symlink(dir_ / "open" / "liby.so", dir_ / "cfg" / "liblink.so");
  EXPECT_FALSE(ResolveLibraryPath(Cfg(), "liblink.so", path, &why));
  ::chmod((dir_ / "open").c_str(), 0755);
}

TEST(PyLiteral, TextsAsReprWritesThem) {
  // Quotes are single by default, double when the text has only single ones, and escaped when it
  // has both. Printable UTF-8 stays as it is, while U+00A0 and a stray byte FF become hex escapes.
  // The C++ literals are split before the e because a hex escape would otherwise take it as a
  // further digit.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", "''"},
      {"abc", "'abc'"},
      {"it's", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"both ' and \"", "'both \\' and \"'"},
      {"back\\", "'back\\\\'"},
      {"a,b", "'a,b'"},
      {"tab\tnl\n", "'tab\\tnl\\n'"},
      {"\x01", "'\\x01'"},
      {"Gr\xc3\xbc\xc3\x9f" "e", "'Gr\xc3\xbc\xc3\x9f" "e'"},
      {"\xc2\xa0", "'\\xa0'"},
      {"\xff", "'\\xff'"},
  };
  for (const Case& c : cases) EXPECT_EQ(PyStringLiteral(c.in), c.out) << c.in;
  EXPECT_EQ(PyStringTuple({}), "()");
  // The last comma matters for a single name, since Python reads ('a') as a string and not a
  // tuple.
  EXPECT_EQ(PyStringTuple({"a", "it's"}), "('a',\"it's\",)");
}

TEST(PyLiteral, LiteralEvalGivesTheNamesBack) {
  if (!zyl::test::HavePython3()) GTEST_SKIP() << "no /usr/bin/python3";
  const std::vector<std::string> names = {"say \"hi\"", "ends\\", "a,b", "it's \"both\"", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
                                          "'); import os #", "\xf0\x9f\x98\x80", "line\nbreak", ""};
  for (char quote : {'\'', '"'}) {
    std::vector<std::string> back;
    ASSERT_TRUE(zyl::test::LiteralEvalStrings(PyStringTuple(names, quote), back)) << PyStringTuple(names, quote);
    EXPECT_EQ(back, names) << quote;
  }
}

// Random bytes, most of them near the edges of UTF-8 (continuations, C0/C1, E0/ED, F0/F4,
// F5-FF, cut sequences): every literal is valid UTF-8 for Python, and literal_eval gives what
// Python's own decoder reads, with each byte it refuses as the code point of that byte.
TEST(PyLiteral, InvalidUtf8BytesAreEscapedOneByOne) {
  if (!zyl::test::HavePython3()) GTEST_SKIP() << "no /usr/bin/python3";
  static const unsigned char pool[] = {'a',  '\'', '"',  '\\', 0x00, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf,
                                       0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1, 0xec, 0xed, 0xee, 0xef, 0xf0, 0xf1,
                                       0xf4, 0xf5, 0xf7, 0xf8, 0xfb, 0xfc, 0xfe, 0xff};
  uint32_t x = 20261229u;
  // The product wraps at 32 bits, and the low 8 bits are dropped because in such a generator they
  // repeat after short periods. The fixed seed gives the same cases in each run.
  auto next = [&x] { return x = x * 1664525u + 1013904223u, x >> 8; };
  zyl::test::TTempDir dir("zyl-pyutf8");
  const std::string file = dir / "cases.txt";
  {
    std::ofstream out(file, std::ios::binary);
    for (int n = 0; n < 4000; ++n) {
      std::string raw;
      const int len = 1 + static_cast<int>(next() % 8);
      for (int k = 0; k < len; ++k)
        raw += static_cast<char>(next() % 4 == 0 ? next() % 256 : pool[next() % sizeof pool]);
      // The raw bytes go out as hex, since they may hold tabs, newlines or broken UTF-8. The
      // literal has these escaped, so each case is one line with one tab.
      static const char* hex = "0123456789abcdef";
      for (unsigned char c : raw) out << hex[c >> 4] << hex[c & 15];
      out << '\t' << PyStringLiteral(raw, n % 2 ? '"' : '\'') << '\n';
    }
    // the forms of the fault: a lead byte above F4 before two or three continuations
    for (const char* raw : {"\xf5\x80\x80", "\xff\xbf\xbf", "\xf8\x88\x80\x80", "\xc0\xaf", "\xe0\x80\xaf",
                            "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"})
      out << [&] {
        std::string h;
        for (const char* p = raw; *p; ++p) {
          char b[3];
          std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(*p));
          h += b;
        }
        return h;
      }() << '\t' << PyStringLiteral(raw) << '\n';
  }
  // The handler turns a refused byte into the code point of the same number and goes on one byte
  // later: E2 82, cut short, becomes U+00E2 U+0082. The file is read as strict UTF-8, so a bad
  // byte in a literal raises an error, and 2>&1 brings the traceback into the text shown on
  // failure.
  const std::string cmd =
      "/usr/bin/python3 -c \"import ast,codecs,sys\n"
      "codecs.register_error('onebyte',lambda e:(chr(e.object[e.start]),e.start+1))\n"
      "bad=0\n"
      "for line in open(sys.argv[1],encoding='utf-8'):\n"
      "  h,lit=line.rstrip('\\n').split('\\t',1)\n"
      "  want=bytes.fromhex(h).decode('utf-8','onebyte')\n"
      "  if ast.literal_eval(lit)!=want:\n"
      "    bad+=1;print(h,lit)\n"
      "print('bad',bad)\" " +
      file + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string text;
  char buf[256];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, got);
  EXPECT_EQ(::pclose(p), 0) << text;
  EXPECT_EQ(text, "bad 0\n");
}

TEST(PyLiteral, DoubleQuotesWhenPreferred) {
  // The preferred double quote gives way only when the text has double quotes and no single ones;
  // with both it stays and is escaped.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"A", "\"A\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"it's", "\"it's\""},
      {"both ' and \"", "\"both ' and \\\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(PyStringLiteral(c.in, '"'), c.out) << c.in;
  EXPECT_EQ(PyStringTuple({"A", "B"}, '"'), "(\"A\",\"B\",)");
}

// What PyStringLiteral writes reads back; so do the older doubled quotes and Python's escapes.
TEST(PyLiteral, ReadsQuotedTextsBack) {
  for (const char* text : {"", "plain", "it's", "say \"hi\"", "both ' and \"", "back\\slash\\", "tab\tnl\n",
                           "Gr\xc3\xbc\xc3\x9f" "e", "\x01\x7f"}) {
    for (char quote : {'\'', '"'}) {
      const std::string literal = PyStringLiteral(text, quote) + ":rest";
      // pos must end just behind the closing quote, so that a caller can go on with what follows.
      size_t pos = 0;
      std::string out;
      ASSERT_TRUE(ReadPyStringLiteral(literal, pos, out)) << literal;
      EXPECT_EQ(out, text) << literal;
      EXPECT_EQ(literal.substr(pos), ":rest") << literal;
    }
  }
  struct Case {
    const char* in;
    const char* out;
    bool closed;
  } cases[] = {
      {"'it''s'", "it's", true},          {"'\\u20ac\\x41\\101'", "\xe2\x82\xac" "AA", true},
      {"'C:\\dir\\x'", "C:\\dir\\x", true},  {"'open", "open", false},
      {"\"a\\\"b\"", "a\"b", true},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    std::string out;
    EXPECT_EQ(ReadPyStringLiteral(c.in, pos, out), c.closed) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
}

}  // namespace
