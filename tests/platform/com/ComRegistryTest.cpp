/*
 * Exercises the class registry from adding an entry to creating an object out of a registered
 * library. Each fixture test points ZYL_COM_REGISTRY at a file in its own temporary folder, so the
 * user's registry stays untouched and programs started by the test see the same file. Entries go
 * in through RegisterClass or the registration program, and LookupClass and CreateInstance read
 * them back. The remaining tests cover the default file location and the refusal of files or
 * folders that others may write.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/com/ComRegistry.h"
#include "platform/com/Dispatch.h"

using namespace zyl::com;
namespace fs = std::filesystem;

namespace {

// The test server library carries this same class id, which is how the lookup finds it after the
// registration program has run.
const CLSID kTestClass = MakeGuid("{5A0C7E21-4B3D-4E8F-9A61-2C7D8E9F0A1B}");

std::string ServerFile() { return std::string(ZYL_BINARY_DIR) + "/lib/libzyltestcomserver.so"; }
std::string RegSvr() { return std::string(ZYL_BINARY_DIR) + "/bin/zylregsvr"; }

class TRegistry : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // Process id and test name keep tests that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("zylcom" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    // The folder "sub" does not exist yet, so the first registration has to create it.
    setenv("ZYL_COM_REGISTRY", (dir / "sub" / "Registry.ini").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ZYL_COM_REGISTRY");
    fs::remove_all(dir);
  }
};

}  // namespace

TEST_F(TRegistry, EntriesAreAddedReplacedAndRemoved) {
  CLSID other = MakeGuid("{00000000-1111-2222-3333-444444444444}");
  ASSERT_TRUE(RegisterClass({kTestClass, "/a/lib.so", "Zyl.A", "A"}));
  ASSERT_TRUE(RegisterClass({other, "/b/lib.so", "", "B"}));
  // Same class id as the first entry, so it replaces that one and the count below stays at 2.
  ASSERT_TRUE(RegisterClass({kTestClass, "/c/lib.so", "Zyl.C", "C"}));
  TClassEntry e;
  ASSERT_TRUE(LookupClass(kTestClass, e));
  EXPECT_EQ(e.InprocServer32, "/c/lib.so");
  EXPECT_EQ(RegisteredClasses().size(), 2u);
  CLSID found;
  // Program ids are found regardless of case: the entry was stored as Zyl.C.
  ASSERT_TRUE(ClsidFromProgID("zyl.c", found));
  EXPECT_EQ(found, kTestClass);
  EXPECT_TRUE(UnregisterClass(kTestClass));
  EXPECT_FALSE(LookupClass(kTestClass, e));
  EXPECT_TRUE(LookupClass(other, e));
  EXPECT_TRUE(UnregisterClass(kTestClass));  // again: nothing to do
  // Written whole: no temporary file stays behind.
  for (const auto& f : fs::directory_iterator(dir / "sub"))
    EXPECT_EQ(f.path().string().find(".tmp"), std::string::npos) << f.path();
}

TEST_F(TRegistry, ALineEndInAValueCannotAddKeys) {
  // The line end is stored as a space, so the rest stays part of the value instead of becoming a
  // second key in the file.
  ASSERT_TRUE(RegisterClass({kTestClass, "/a/lib.so\nInprocServer32=/evil.so", "", ""}));
  TClassEntry e;
  ASSERT_TRUE(LookupClass(kTestClass, e));
  EXPECT_EQ(e.InprocServer32, "/a/lib.so InprocServer32=/evil.so");
}

// The cases go one step further each time: no entry, a relative path, a folder, and a regular file
// that cannot be loaded. The result codes differ, so a caller can tell a forbidden path from a
// missing server.
TEST_F(TRegistry, CreationRefusesWhatIsNotAnAbsoluteRegularFile) {
  IUnknown* unk = nullptr;
  EXPECT_EQ(CreateInstance(kTestClass, IDispatch::Iid(), &unk), REGDB_E_CLASSNOTREG);
  ASSERT_TRUE(RegisterClass({kTestClass, "lib/libzyltestcomserver.so", "", ""}));
  EXPECT_EQ(CreateInstance(kTestClass, IDispatch::Iid(), &unk), E_ACCESSDENIED);
  ASSERT_TRUE(RegisterClass({kTestClass, dir.string(), "", ""}));
  EXPECT_EQ(CreateInstance(kTestClass, IDispatch::Iid(), &unk), REGDB_E_CLASSNOTREG);
  std::string msg;
  EXPECT_TRUE(GetErrorInfo(msg));
  EXPECT_NE(msg.find("not a file"), std::string::npos);
  std::ofstream((dir / "junk.so").string()) << "not a library";
  ASSERT_TRUE(RegisterClass({kTestClass, (dir / "junk.so").string(), "", ""}));
  EXPECT_EQ(CreateInstance(kTestClass, IDispatch::Iid(), &unk), E_FAIL);
  EXPECT_EQ(unk, nullptr);
}

TEST_F(TRegistry, TheRegistrationProgramRegistersAndAHostCreatesByClassId) {
  // The child process inherits ZYL_COM_REGISTRY and so writes to the registry this test reads.
  ASSERT_EQ(std::system((RegSvr() + " " + ServerFile() + " > /dev/null").c_str()), 0);
  TClassEntry e;
  ASSERT_TRUE(LookupClass(kTestClass, e));
  EXPECT_EQ(e.InprocServer32, fs::canonical(ServerFile()).string());

  ComPtr<IDispatch> obj;
  ASSERT_EQ(CreateInstanceAs(kTestClass, obj), S_OK);
  TVariant v;
  EXPECT_EQ(InvokeByName(obj.Get(), "value", DISPATCH_PROPERTYGET, {}, &v), S_OK);
  EXPECT_EQ(v.ToInt(), 7);
  // The member fails inside the server library, yet its message must reach the host through
  // GetErrorInfo.
  EXPECT_EQ(obj->Invoke(2, DISPATCH_METHOD, {}, nullptr), DISP_E_EXCEPTION);
  std::string msg;
  ASSERT_TRUE(GetErrorInfo(msg));
  EXPECT_EQ(msg, "failed on purpose");
  EXPECT_EQ(FreeUnusedLibraries(), 0);  // an object still lives
  // Unloading while obj is alive would leave it pointing at code no longer in memory, so the
  // library goes only after this release.
  obj.Reset();
  EXPECT_EQ(FreeUnusedLibraries(), 1);

  ASSERT_EQ(std::system((RegSvr() + " -u " + ServerFile() + " > /dev/null").c_str()), 0);
  EXPECT_FALSE(LookupClass(kTestClass, e));
  EXPECT_NE(std::system((RegSvr() + " /no/such/lib.so 2> /dev/null").c_str()), 0);
  EXPECT_NE(std::system((RegSvr() + " 2> /dev/null").c_str()), 0);
}

// Without HOME the registry is the one in the user's real home, never a shared folder.
TEST(RegistryFile, WithoutHomeTheUsersOwnHomeServes) {
  // Keeps the three variables for the end of the test. The flag had tells an unset variable from
  // an empty one, which setenv alone could not restore.
  struct TEnv {
    const char* name;
    std::string old;
    bool had;
  } env[] = {{"ZYL_COM_REGISTRY", "", false}, {"XDG_CONFIG_HOME", "", false}, {"HOME", "", false}};
  for (TEnv& e : env) {
    const char* v = std::getenv(e.name);
    e.had = v != nullptr;
    if (v) e.old = v;
  }
  unsetenv("ZYL_COM_REGISTRY");
  unsetenv("XDG_CONFIG_HOME");
  const passwd* pw = getpwuid(geteuid());
  ASSERT_TRUE(pw && pw->pw_dir);
  // Built into a string of its own at once, because getpwuid may reuse its storage in later calls.
  const std::string expected = std::string(pw->pw_dir) + "/.config/ZylOstrel/ComRegistry.ini";
  // Unset, empty and relative values of HOME must all lead to the folder from the user database.
  for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    if (home)
      setenv("HOME", home, 1);
    else
      unsetenv("HOME");
    EXPECT_EQ(RegistryFileName(), expected) << (home ? home : "(unset)");
  }
  for (TEnv& e : env)
    if (e.had)
      setenv(e.name, e.old.c_str(), 1);
    else
      unsetenv(e.name);
}

// A registry or a server that others may change names code for them to run: refused.  The
// temporary file and the lock are never opened through a planted link.
TEST_F(TRegistry, WhatOthersMayWriteIsRefusedAndLinksAreNotFollowed) {
  const fs::path sub = dir / "sub";
  ASSERT_TRUE(RegisterClass({kTestClass, "/a/lib.so", "", ""}));
  ::chmod(sub.c_str(), 0777);
  // A folder open to everyone blocks writing, and the lookups below show that it blocks reading as
  // well.
  EXPECT_FALSE(RegisterClass({kTestClass, "/b/lib.so", "", ""}));
  std::string msg;
  ASSERT_TRUE(GetErrorInfo(msg));
  EXPECT_NE(msg.find("written by others"), std::string::npos) << msg;
  TClassEntry e;
  EXPECT_FALSE(LookupClass(kTestClass, e));
  EXPECT_TRUE(RegisteredClasses().empty());
  ::chmod(sub.c_str(), 0755);
  ::chmod((sub / "Registry.ini").c_str(), 0666);
  // The folder is in order again, so the mode of the file alone causes this refusal.
  EXPECT_FALSE(LookupClass(kTestClass, e));
  ::chmod((sub / "Registry.ini").c_str(), 0644);
  ASSERT_TRUE(LookupClass(kTestClass, e));
  // Still the first path: the refused registration of /b/lib.so left no trace.
  EXPECT_EQ(e.InprocServer32, "/a/lib.so");

  // links planted where the old temporary name and the lock would be
  const fs::path victim = dir / "victim.txt";
  std::ofstream(victim) << "keep me";
  const std::string file = (sub / "Registry.ini").string();
  // The link has the registry's name with .tmp and the process id. Writing through it would
  // overwrite victim.txt.
  fs::create_symlink(victim, file + ".tmp" + std::to_string(getpid()));
  ASSERT_TRUE(RegisterClass({kTestClass, "/c/lib.so", "", ""}));
  EXPECT_FALSE(fs::is_symlink(file));
  fs::create_symlink(victim, file + ".lock.new");
  fs::remove(file + ".lock");
  // The link is made under another name and then moved to the lock's place, which was cleared just
  // before.
  fs::rename(file + ".lock.new", file + ".lock");
  // Without a lock of its own the registration has to fail rather than write unlocked.
  EXPECT_FALSE(RegisterClass({kTestClass, "/d/lib.so", "", ""}));
  {
    std::ifstream in(victim);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep me");
  }
  // Looking up works although the lock is a link, and it finds the last successful entry.
  ASSERT_TRUE(LookupClass(kTestClass, e));
  EXPECT_EQ(e.InprocServer32, "/c/lib.so");

  // a server library in a folder others may write
  fs::remove(file + ".lock");
  const fs::path open = dir / "open";
  fs::create_directory(open);
  fs::copy_file(ServerFile(), open / "server.so");
  ::chmod(open.c_str(), 0777);
  // Registering does not look at the server's folder; the check comes when an object is created.
  ASSERT_TRUE(RegisterClass({kTestClass, (open / "server.so").string(), "", ""}));
  IUnknown* unk = nullptr;
  EXPECT_EQ(CreateInstance(kTestClass, IDispatch::Iid(), &unk), E_ACCESSDENIED);
  ASSERT_TRUE(GetErrorInfo(msg));
  EXPECT_NE(msg.find("written by others"), std::string::npos) << msg;
  ::chmod(open.c_str(), 0755);
  ::chmod((open / "server.so").c_str(), 0757);
  // Now the folder is closed and the library itself is writable by others, which is enough for a
  // refusal.
  EXPECT_EQ(CreateInstance(kTestClass, IDispatch::Iid(), &unk), E_ACCESSDENIED);
  EXPECT_EQ(unk, nullptr);
}
