// The frame's script object table and the callbacks and functions it gives its module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "control/ImgViewCore.h"
#include "control/ScriptServices.h"
#include "scripting/ScriptList.h"
#include "scripting/ZylPythonModule.h"
#include "tests/checker/TestTools.h"
#include "tests/support/TempDir.h"

using namespace zyl;
using namespace zyl::testtools;
namespace fs = std::filesystem;

namespace {

// The two proxy types add nothing but a line of descent, so the table has to choose between an
// entry for the type itself and one for its base.
struct TProxyA : TZylPythonProxy {
  using TZylPythonProxy::TZylPythonProxy;
};
struct TProxyB : TProxyA {
  using TProxyA::TProxyA;
};

}  // namespace

// ---- the table -------------------------------------------------------------------------------

TEST(ScriptObjectTable, TheFirstServingEntryDecidesAndResolversAreAskedOnEachUse) {
  TScriptObjectTable table;
  int objects[2] = {10, 20};
  int asked = 0;
  // The derived type goes in first because entries are tried in order, and the entry for TProxyA
  // would serve a TProxyB as well.
  table.AddClass<TProxyB>([&](TZylPythonProxy&, const std::string& name) -> std::any {
    ++asked;
    // An empty answer means that the name is unbound.
    if (name == "none") return {};
    return &objects[1];
  });
  table.AddClass<TProxyA>([&](TZylPythonProxy&, const std::string&) -> std::any { return &objects[0]; });
  TProxyA a({}, "a");
  TProxyB b({}, "b");
  TZylPythonProxy other({}, "x");

  std::any obj;
  ASSERT_TRUE(table.Find(b, "b", obj));
  // The table hands out the resolver's pointer itself, so the addresses are compared and not the
  // numbers 10 and 20.
  EXPECT_EQ(ScriptObjectAs<int>(obj), &objects[1]);
  ASSERT_TRUE(table.Find(a, "a", obj));
  EXPECT_EQ(ScriptObjectAs<int>(obj), &objects[0]);
  // An unbound name of the derived type does not fall through to the base entry.
  std::any none;
  EXPECT_FALSE(table.Find(b, "none", none));
  EXPECT_FALSE(none.has_value());
  // A plain TZylPythonProxy is neither of the two registered types, so no entry serves it and no
  // resolver runs.
  EXPECT_FALSE(table.Serves(other));
  EXPECT_FALSE(table.Find(other, "x", none));
  // The two calls are the lookups of "b" and "none". The one for a went to the other entry, and
  // asking Serves does not run the resolver.
  EXPECT_EQ(asked, 2);
  // The answer's type is checked by the reader.
  EXPECT_EQ(ScriptObjectAs<double>(obj), nullptr);
}

TEST(ScriptObjectTable, AFailingResolverCountsAsUnbound) {
  TScriptObjectTable table;
  // Find catches the exception and answers false, so the caller sees no difference from a name
  // that is not bound.
  table.AddClass<TProxyA>([](TZylPythonProxy&, const std::string&) -> std::any { throw std::runtime_error("gone"); });
  TProxyA a({}, "a");
  std::any obj;
  EXPECT_FALSE(table.Find(a, "a", obj));
}

// ---- the frame's callbacks and functions -----------------------------------------------------

namespace {

// A real frame without a window, whose info and error texts are collected for the tests. The
// module pointer belongs to the frame and is valid as long as core is.
class TFrameScripts : public ::testing::Test {
 protected:
  std::unique_ptr<TImgViewCore> core;
  std::vector<std::string> infos, errors;
  TZylPythonModule* module = nullptr;
  void SetUp() override {
    RegisterTestTools();
    core = std::make_unique<TImgViewCore>("ScriptServicesTest");
    core->OnInfo = [this](const std::string& t) { infos.push_back(t); };
    core->OnError = [this](const std::string& t) { errors.push_back(t); };
    module = core->Module();
  }
  // An error in the expression marks the test as failed but lets it go on. Tests that expect an
  // error call EvalString themselves.
  std::string Eval(const std::string& expr) {
    std::string r;
    EXPECT_TRUE(module->EvalString("test", expr, r)) << expr;
    return r;
  }
};

}  // namespace

TEST_F(TFrameScripts, ResultValuesByItemPathTakeBooleansAsOneAndZero) {
  TChecker& list = *core->ToolList();
  list.AddTool(0, "TValueTool", "V");
  list.AddTool(1, "TShapeTool", "S");
  // The order of the rows matters, since each read shows what the write before it stored: True
  // becomes 1.0 and False 0.0. A text for a number and an unknown item answer 0 without raising.
  struct Case {
    const char* call;
    const char* answer;
  } cases[] = {
      {"SetTagValue('V.Value', True)", "1"}, {"GetTagValue('V.Value')", "1.0"},
      {"SetTagValue('V.Value', False)", "1"}, {"GetTagValue('V.Value')", "0.0"},
      {"SetTagValue('V.Value', 2.5)", "1"},  {"GetTagValue('V.Value')", "2.5"},
      {"SetTagValue('S.Code', 12)", "1"},    {"GetTagValue('S.Code')", "12"},
      {"SetTagValue('V.Value', 'x')", "0"},  {"SetTagValue('V.Nope', 1)", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.answer) << c.call;
  // The two refused writes at the end of the table have left the 2.5 in place.
  EXPECT_DOUBLE_EQ(list.FindTool("V")->Results().FindItem("Value")->Value(), 2.5);
}

TEST_F(TFrameScripts, WarningsOfTheModuleReachTheFrameAsPythonInfo) {
  infos.clear();
  // An unknown tool merely warns: the expression still evaluates, as Eval requires, and the report
  // arrives as info and not as an error.
  Eval("GetTagValue('Nope.Value')");
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back().rfind("PYTHON:", 0), 0u) << infos.back();
  EXPECT_NE(infos.back().find("Nope.Value"), std::string::npos) << infos.back();
}

TEST_F(TFrameScripts, ImagesAreReadOnlyFromViewsThatTheCacheHasFilled) {
  ASSERT_GE(core->ViewCount(), 1);
  // No image has been taken yet, so even a view that exists has nothing to give; an unknown view
  // answers the same 0 as an empty one.
  const std::string caption = core->View(0).Caption;
  EXPECT_EQ(Eval("str(GetImageMatr('" + caption + "'))"), "None");
  EXPECT_EQ(Eval("str(GetImageMatr('" + caption + ".H'))"), "None");
  EXPECT_EQ(Eval("HBitmap()"), "0");
  EXPECT_EQ(Eval("HBitmap('no such view')"), "0");
}

TEST_F(TFrameScripts, TheFramesFunctionsAnswerAsDefined) {
  // Encoding puts each element into brackets of its own, and a second argument of 0 changes the
  // outer pair to braces. Decoding puts the commas back.
  EXPECT_EQ(Eval("EncodeZylCmd('(1.5,2.5)')"), "((1.5)(2.5))");
  EXPECT_EQ(Eval("EncodeZylCmd('(1.5,2.5)', 0)"), "{(1.5)(2.5)}");
  EXPECT_EQ(Eval("DecodeZylCmd('[(1.5)(2.5)]')"), "((1.5),(2.5))");
  EXPECT_EQ(Eval("str(ShowConsole(0))"), "None");
  {
    // The colour look-up file goes to the working folder; a failed write answers 0.
    zyl::test::TTempDir dir("hslut");
    // The working folder belongs to the whole process. It is changed because LoadHSLut writes
    // there, and it must be set back before the temporary folder is removed at the end of the
    // block.
    const auto cwd = fs::current_path();
    fs::current_path(dir.path);
    EXPECT_EQ(Eval("LoadHSLut()"), "1");
    // The sum is 457995 bytes; the unsigned 12u keeps the comparison with the unsigned file size
    // free of mixed signs.
    EXPECT_EQ(fs::file_size(dir / "Colors.lut"), 12u + 766 + 766 * 256 + 511 * 511);
    // The file has to go first, because a folder cannot be created under a name that a file holds.
    fs::remove(dir / "Colors.lut");
    fs::create_directory(dir / "Colors.lut");  // nothing can be renamed over a folder
    EXPECT_EQ(Eval("LoadHSLut()"), "0");
    fs::current_path(cwd);
  }
  std::string r;
  errors.clear();
  // A wrong argument type does raise, and the error text that reaches the frame names the function
  // with its parameter.
  EXPECT_FALSE(module->EvalString("test", "DecodeZylCmd(1)", r));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("DecodeZylCmd(val)"), std::string::npos) << errors.back();
}

TEST_F(TFrameScripts, NoObjectCanBeReplacedFromAScript) {
  // The hook is called directly below, so it has to be set; a frame without it would not show that
  // replacing is refused.
  ASSERT_TRUE(module->OnSetObject);
  TZylPythonProxy p({}, "x");
  EXPECT_FALSE(module->OnSetObject(p, "x", std::any()));
}

// ---- registration hooks of the script view ---------------------------------------------------

TEST_F(TFrameScripts, FunctionScriptsAreRegisteredFollowTheirActiveFlagAndFailWithTheirName) {
  TScriptList& scripts = core->Scripts();
  TScript* f = scripts.InsertUserFunction(scripts.Count(), "zylTwice", "", "x");
  ASSERT_NE(f, nullptr);
  f->Lines = {"def zylTwice(x):", "  return 2 * x"};
  // The state is set by hand because registration goes by it: an active script is put into the
  // module, an inactive one is left out.
  f->ScriptState = TScript::ssOk;
  EXPECT_TRUE(core->RegisterConfigScript("zylTwice"));
  EXPECT_EQ(Eval("zylTwice(21)"), "42");
  EXPECT_TRUE(core->ExecuteConfigScript("zylTwice", "4"));
  EXPECT_TRUE(core->UnregisterConfigScript("zylTwice"));
  std::string r;
  // The name is gone from the module, so the call raises.
  EXPECT_FALSE(module->EvalString("test", "zylTwice(1)", r));
  // Deactivated, the function is gone again; activated, it is back.
  EXPECT_TRUE(core->RegisterConfigScript("zylTwice"));
  f->ScriptState = TScript::ssInactive;
  // Registering an inactive script again takes its function out of the module and counts as
  // success.
  EXPECT_TRUE(core->ReRegisterConfigScript("zylTwice"));
  EXPECT_FALSE(module->EvalString("test", "zylTwice(1)", r));
  EXPECT_TRUE(core->UnregisterConfigScript("zylTwice"));  // inactive: nothing to do
  f->ScriptState = TScript::ssOk;
  EXPECT_TRUE(core->ReRegisterConfigScript("zylTwice"));
  EXPECT_EQ(Eval("zylTwice(2)"), "4");

  errors.clear();
  // The open brackets make this a syntax error, so registration already fails, before any call.
  f->Lines = {"def zylTwice(x):", "  return (("};
  EXPECT_FALSE(core->RegisterConfigScript("zylTwice"));
  EXPECT_NE(std::find(errors.begin(), errors.end(), "Register script zylTwice failed!"), errors.end());
  using THook = bool (TImgViewCore::*)(const std::string&);
  // The loop runs the three hooks through member pointers, and each has to answer false for a
  // script that is not in the list.
  for (THook hook : {&TImgViewCore::RegisterConfigScript, &TImgViewCore::UnregisterConfigScript,
                     &TImgViewCore::ReRegisterConfigScript})
    EXPECT_FALSE((core.get()->*hook)("zylNoSuchScript"));
  EXPECT_FALSE(core->ExecuteConfigScript("zylNoSuchScript", ""));
  // Cleared so that the message found below comes from executing and not from the failed
  // registration.
  errors.clear();
  EXPECT_FALSE(core->ExecuteConfigScript("zylTwice", "'a', 'b', 'c'"));
  EXPECT_NE(std::find(errors.begin(), errors.end(), "Execute Script zylTwice failed!"), errors.end());
}
