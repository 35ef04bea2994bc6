#include <gtest/gtest.h>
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

const CLSID kTestClass = MakeGuid("{5A0C7E21-4B3D-4E8F-9A61-2C7D8E9F0A1B}");

std::string ServerFile() { return std::string(ZYL_BINARY_DIR) + "/lib/libzyltestcomserver.so"; }
std::string RegSvr() { return std::string(ZYL_BINARY_DIR) + "/bin/zylregsvr"; }

class TRegistry : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zylcom" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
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
  ASSERT_TRUE(RegisterClass({kTestClass, "/c/lib.so", "Zyl.C", "C"}));
  TClassEntry e;
  ASSERT_TRUE(LookupClass(kTestClass, e));
  EXPECT_EQ(e.InprocServer32, "/c/lib.so");
  EXPECT_EQ(RegisteredClasses().size(), 2u);
  CLSID found;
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
  ASSERT_TRUE(RegisterClass({kTestClass, "/a/lib.so\nInprocServer32=/evil.so", "", ""}));
  TClassEntry e;
  ASSERT_TRUE(LookupClass(kTestClass, e));
  EXPECT_EQ(e.InprocServer32, "/a/lib.so InprocServer32=/evil.so");
}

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
  ASSERT_EQ(std::system((RegSvr() + " " + ServerFile() + " > /dev/null").c_str()), 0);
  TClassEntry e;
  ASSERT_TRUE(LookupClass(kTestClass, e));
  EXPECT_EQ(e.InprocServer32, fs::canonical(ServerFile()).string());

  ComPtr<IDispatch> obj;
  ASSERT_EQ(CreateInstanceAs(kTestClass, obj), S_OK);
  TVariant v;
  EXPECT_EQ(InvokeByName(obj.Get(), "value", DISPATCH_PROPERTYGET, {}, &v), S_OK);
  EXPECT_EQ(v.ToInt(), 7);
  EXPECT_EQ(obj->Invoke(2, DISPATCH_METHOD, {}, nullptr), DISP_E_EXCEPTION);
  std::string msg;
  ASSERT_TRUE(GetErrorInfo(msg));
  EXPECT_EQ(msg, "failed on purpose");
  EXPECT_EQ(FreeUnusedLibraries(), 0);  // an object still lives
  obj.Reset();
  EXPECT_EQ(FreeUnusedLibraries(), 1);

  ASSERT_EQ(std::system((RegSvr() + " -u " + ServerFile() + " > /dev/null").c_str()), 0);
  EXPECT_FALSE(LookupClass(kTestClass, e));
  EXPECT_NE(std::system((RegSvr() + " /no/such/lib.so 2> /dev/null").c_str()), 0);
  EXPECT_NE(std::system((RegSvr() + " 2> /dev/null").c_str()), 0);
}
