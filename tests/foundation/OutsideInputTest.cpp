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
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // a writer that gives up leaves the file and no temporary behind
  std::string why;
  EXPECT_FALSE(WriteFileAtomic(f, [](std::ostream& o) { o << "partial"; return false; }, &why));
  EXPECT_EQ(Read(f), "second");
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
  EXPECT_TRUE(zyl::test::SucceedsWithFileLimit(4096, [&] { return WriteFileAtomic(f, std::string_view("new")); }));
  EXPECT_EQ(Read(f), "new");
}

TEST_F(OutsideInputTest, LibrariesThatOthersMayWriteAreRefused) {
  const fs::path lib = dir_ / "cfg" / "libx.so";
  std::ofstream(lib) << "x";
  ::chmod(lib.c_str(), 0755);
  ::chmod(dir_.c_str(), 0755);
  ::chmod((dir_ / "cfg").c_str(), 0755);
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

TEST(PyLiteral, DoubleQuotesWhenPreferred) {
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
