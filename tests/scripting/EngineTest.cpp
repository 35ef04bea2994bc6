/*
 * Tests the Python engine of the process: module names, the import path, data references, printed
 * output and the settings file that names the Python library. GetPythonEngine hands the same
 * engine to the tests, so modules made in one test are removed there, or their names would stay
 * taken for the next. The settings tests work on a file in a temporary folder, except the last
 * one, which uses the engine's own settings path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ScriptingTestSupport.h"
#include "scripting/HostIni.h"
#include "tests/support/FileLimit.h"
#include "tests/support/TempDir.h"

namespace zyl {
namespace {

namespace fs = std::filesystem;

TEST(TZylPythonEngineTest, ModulesOfTheSameNameGetNumberedNames) {
  TZylPythonEngine& e = GetPythonEngine();
  TZylPythonModule* a = e.AppendModule("ImgView");
  TZylPythonModule* b = e.AppendModule("ImgView");
  TZylPythonModule* c = e.AppendModule("ImgView");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->Name(), "ImgView");
  EXPECT_EQ(b->Name(), "ImgView1");
  EXPECT_EQ(c->Name(), "ImgView2");
  EXPECT_EQ(e.Modules().Find("ImgView1"), b);
  // Freeing the second frees its name for the next module.
  e.RemoveModule(b, true);
  EXPECT_EQ(b, nullptr);
  TZylPythonModule* d = e.AppendModule("ImgView");
  ASSERT_TRUE(d);
  // The lowest free number is used again, so the name is ImgView1 and not ImgView3.
  EXPECT_EQ(d->Name(), "ImgView1");
  // m is a copy, so only the copy is set to null; a, c and d must not be used after this loop.
  for (TZylPythonModule* m : {a, c, d}) e.RemoveModule(m, true);
  EXPECT_EQ(e.EvalString("'ImgView' in ZYL_Modules"), "False");
}

// A module imported after start-up is never taken from the current folder: a planted file of
// that name there does not run.
TEST(TZylPythonEngineTest, ModulesAreNotTakenFromTheCurrentFolder) {
  TZylPythonEngine& e = GetPythonEngine();
  // Both the empty entry and '.' stand for the current folder, so neither may be on the import
  // path.
  EXPECT_EQ(e.EvalString("[p for p in __import__('sys').path if p in ('', '.')]"), "[]");
  test::TTempDir dir;
  { std::ofstream(dir / "zylplanted.py") << "import sys\nsys.zyl_planted = True\n"; }
  // The current folder belongs to the whole process, so it is put back before the temporary folder
  // goes away and later tests run.
  const fs::path old = fs::current_path();
  fs::current_path(dir.path);
  // The failed import is expected and swallowed; what counts is the mark on sys that the file
  // would have left.
  e.ExecString("try:\n    import zylplanted\nexcept ImportError:\n    pass\n");
  fs::current_path(old);
  EXPECT_EQ(e.EvalString("hasattr(__import__('sys'), 'zyl_planted')"), "False");
}

TEST(TZylPythonEngineTest, ModuleNameRunsOutAfterNinetyNine) {
  TZylPythonEngine& e = GetPythonEngine();
  std::vector<TZylPythonModule*> made;
  for (int i = 0; i < 100; ++i) made.push_back(e.AppendModule("Full"));
  for (auto* m : made) ASSERT_NE(m, nullptr);
  // The first module has no number, so the hundredth one ends in 99.
  EXPECT_EQ(made.back()->Name(), "Full99");
  // All of Full, Full1 … Full99 taken: no module (not one named "None").
  EXPECT_EQ(e.AppendModule("Full"), nullptr);
  for (auto* m : made) e.RemoveModule(m, true);
}

TEST(TZylPythonEngineTest, EngineRedirectsAndStoresItsDataReferences) {
  TZylPythonEngine& e = GetPythonEngine();
  EXPECT_TRUE(e.Redirected());
  EXPECT_EQ(e.EvalString("IsOutputRedirected()"), "1");
  // Starts at 1 so that a stored 0 can be told from an output that was never written.
  uintptr_t addr = 1;
  ASSERT_TRUE(e.GetDataRef("DebugMsgProc", 1, addr));
  EXPECT_EQ(addr, 0u);
  ASSERT_TRUE(e.GetDataRef("ZylPythonEngine", 1, addr));
  EXPECT_EQ(addr, reinterpret_cast<uintptr_t>(&e));
  EXPECT_FALSE(e.GetDataRef("ZylPythonEngine", 2, addr));  // wrong magic
  EXPECT_FALSE(e.GetDataRef("Missing", 1, addr));
  // An existing reference is never replaced; AddDataRef still answers true.
  EXPECT_TRUE(e.AddDataRef("DebugMsgProc", 1, 0xABCDEF));
  ASSERT_TRUE(e.GetDataRef("DebugMsgProc", 1, addr));
  EXPECT_EQ(addr, 0u);
  // The Python function answers 0 for a name that is taken, unlike AddDataRef, which answers true
  // without changing the value.
  EXPECT_EQ(e.EvalString("ZYL_AddDataRef('DebugMsgProc', 1, '00000001')"), "0");
}

TEST(TZylPythonEngineTest, PrintedLinesReachTheConsoleWhole) {
  // Must exist before the script prints, as it gathers the console text. The two partial writes
  // have to come out as one line, with the return and line feed reduced to a single line end.
  test::ConsoleCapture cap;
  GetPythonEngine().ExecString("print('hello', 42)\nimport sys\nsys.stdout.write('part')\nsys.stdout.write('ial\\r\\n')");
  EXPECT_EQ(cap.Text(), "hello 42\npartial\n");
}

TEST(TZylPythonEngineTest, CommandLineItemNamesTheLibrary) {
  std::string name;
  EXPECT_FALSE(TZylPythonEngine::FindPythonDllArgument({"/usr/bin/host", "-x"}, name));
  EXPECT_TRUE(TZylPythonEngine::FindPythonDllArgument({"/usr/bin/host", "--Python3.11"}, name));
  // The library name is built from the version inside the argument: "--Python3.11" gives
  // "libpython3.11.so".
  EXPECT_EQ(name, "libpython3.11.so");
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    dir = fs::temp_directory_path() / ("zylpy_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    file = (dir / "host.ini").string();
  }
  void TearDown() override {
    // One test makes the file read-only; the owner's rights are restored before the folder is
    // removed.
    if (fs::exists(file)) fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  fs::path dir;
  std::string file;
};

TEST_F(SettingsFileTest, MissingFileGivesTheLinkedLibrary) {
  std::string name;
  TZylPythonEngine::ReadPythonDllName(file, name);
  // Without a settings file the first entry of the version table is the default.
  EXPECT_EQ(name, TZylPythonEngine::VersionTable().front().libraryName);
  EXPECT_EQ(GetPythonEngine().DllName(), TZylPythonEngine::VersionTable().front().libraryName);
  EXPECT_EQ(GetPythonEngine().RegistryVersion(), std::to_string(PY_MAJOR_VERSION_FOR_TEST) + "." + std::to_string(PY_MINOR_VERSION_FOR_TEST));
}

TEST_F(SettingsFileTest, WriteKeepsOtherSectionsAndReadsBack) {
  {
    std::ofstream out(file);
    // The section and key are in lower case on purpose: the engine must find them whatever their
    // case and replace the value, leaving the other key and section alone.
    out << "[Other]\nKey=1\n\n[python]\ndllname=old.so\nMore=2\n";
  }
  TZylPythonEngine::WritePythonDllName(file, "libpython3.11.so");
  std::string name, other, more;
  TZylPythonEngine::ReadPythonDllName(file, name);
  EXPECT_EQ(name, "libpython3.11.so");
  EXPECT_TRUE(IniReadString(file, "Other", "Key", other));
  EXPECT_TRUE(IniReadString(file, "Python", "More", more));
  EXPECT_EQ(other, "1");
  EXPECT_EQ(more, "2");
}

// A write that fails part-way keeps the settings file as it was.
TEST_F(SettingsFileTest, AFailedWriteKeepsTheOldFile) {
  const std::string before = "[Other]\nKey=1\n\n[Python]\nDllName=libpython3.11.so\n";
  { std::ofstream(file) << before; }
  // The new name alone has over 4096 characters against a limit of 64, so the write cannot finish.
  // The lambda answers true only if the write does not throw.
  EXPECT_FALSE(test::SucceedsWithFileLimit(64, [&] {
    TZylPythonEngine::WritePythonDllName(file, std::string(4096, 'x') + ".so");
    return true;
  }));
  std::ifstream in(file);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, before);
}

TEST_F(SettingsFileTest, ReadOnlyFileRaisesOnWriteOnly) {
  { std::ofstream(file) << "[Python]\nDllName=libpython3.11.so\n"; }
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Permission bits do not stop root from writing, so the expected exception would not come.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  EXPECT_THROW(TZylPythonEngine::WritePythonDllName(file, "x.so"), EIniWriteError);
  std::string name;
  TZylPythonEngine::ReadPythonDllName(file, name);
  EXPECT_EQ(name, "libpython3.11.so");
}

}  // namespace
}  // namespace zyl

namespace zyl {
namespace {

TEST(TZylPythonEngineStoreTest, UnwritableSettingsFileIsReportedNotRaised) {
  // A folder in the settings file's place cannot be written, also not by root.
  std::string file = TZylPythonEngine::SettingsFileName();
  // A run killed half-way may have left the folder behind.
  if (std::filesystem::is_directory(file)) std::filesystem::remove_all(file);
  // Stops the test when a real settings file exists; otherwise the remove further down would
  // delete it.
  ASSERT_FALSE(std::filesystem::exists(file));
  std::filesystem::create_directory(file);
  test::ConsoleCapture cap;
  // Starts as true so that the false checked below must come from the call.
  bool stored = true;
  EXPECT_NO_THROW(stored = GetPythonEngine().StorePythonDllName());
  std::filesystem::remove(file);
  EXPECT_FALSE(stored);
  EXPECT_TRUE(cap.Contains("Python settings not stored"));
  // And the engine goes on.
  EXPECT_EQ(GetPythonEngine().EvalString("6*7"), "42");
}

}  // namespace
}  // namespace zyl
