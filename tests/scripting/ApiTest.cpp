/*
 * Runs the host functions of a script module as Python expressions and compares both the text of
 * the answer and what reaches the host's handlers. An expression goes through Eval into a module
 * function, which calls a handler such as OnGetValue; the values map stands behind the get and set
 * handlers, so a test seeds it before a read or inspects it after a write. Python exceptions are
 * read from the fixture's errors list, refused operations from warnings and error reports from
 * errorMsgs. The later tests put fake dialogs behind the dialog functions and pass image arrays
 * between host and Python.
 */
#include <gtest/gtest.h>

#include <map>

#include "ScriptingTestSupport.h"
#include "foundation/ArrBinding.h"
#include "scripting/ArrayExtension.h"
#include "scripting/ScriptDialogs.h"

namespace zyl {
namespace {

using test::ConsoleCapture;

// A module whose named values live in a map.
class ScriptApiTest : public ::testing::Test {
 protected:
  ScriptApiTest() {
    m = f.module;
    // Answering false means the name is unknown and leaves v alone. The getter then picks its own
    // answer: 0.0 for GetValue, None for GetBoolValue and GetStringValue.
    m->OnGetValue = [this](TZylPythonModule&, const std::string& name, TScriptVariant& v) {
      auto it = values.find(name);
      if (it == values.end()) return false;
      v = it->second;
      return true;
    };
    m->OnSetValue = [this](TZylPythonModule&, const std::string& name, const TScriptVariant& v) {
      // rfind with start 0 can match only at the front, so this is a prefix test: 'RO.x' is
      // refused, while 'T.RO.x' would be stored.
      if (name.rfind("RO.", 0) == 0) return false;
      values[name] = v;
      return true;
    };
  }
  std::string Eval(const std::string& e) { return f.Eval(e); }
  test::ModuleFixture f{"ApiModule"};
  // Borrowed from f, which has to be constructed first; the constructor body sets it before
  // installing the handlers.
  TZylPythonModule* m;
  std::map<std::string, TScriptVariant> values;
};

TEST_F(ScriptApiTest, NamedValueGettersConvert) {
  // The same stored value is read through several getters. 0.5 counts as true and gives 1 as a
  // bool but 0 as an int, and the text '2.5' is read as a number and gives 2.
  values["T.f"] = 0.5;
  values["T.i"] = int64_t{7};
  values["T.s"] = std::string("abc");
  values["T.n"] = std::string("2.5");
  struct {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"GetValue('T.f')", "0.5"},        {"GetValue('T.s')", "abc"},
      {"GetValue('Nope')", "0.0"},       {"GetTagValue('T.i')", "7"},
      {"GetBoolValue('T.f')", "1"},      {"GetBoolValue('Nope')", "None"},
      {"GetIntValue('T.f')", "0"},       {"GetIntValue('T.n')", "2"},
      {"GetFloatValue('T.i')", "7.0"},   {"GetStringValue('T.i')", "7"},
      {"GetStringValue('Nope')", "None"}, {"type(GetIntValue('T.i')).__name__", "int"},
  };
  for (auto& c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  // Unknown names must not raise. The count is taken here so that the one error expected further
  // down can only come from the failed conversion.
  EXPECT_EQ(f.errors.size(), 0u);
  // A text that is no number is a Python error in the script.
  EXPECT_EQ(Eval("GetIntValue('T.s')"), "");
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].message.find("ValueError"), std::string::npos);
}

TEST_F(ScriptApiTest, SettersSendTheirKindAndWarnWhenRefused) {
  EXPECT_EQ(Eval("SetBoolValue('T.b', 5)"), "1");
  EXPECT_EQ(Eval("SetIntValue('T.i', -3)"), "1");
  EXPECT_EQ(Eval("SetFloatValue('T.f', 2)"), "1");
  EXPECT_EQ(Eval("SetStringValue('T.s', 'x')"), "1");
  EXPECT_EQ(Eval("SetValue('T.v', True)"), "1");
  // The typed setters convert before the handler sees the value: 5 through SetBoolValue arrives as
  // the integer 1 and 2 through SetFloatValue as 2.0. SetValue passes Python's True on as a bool.
  EXPECT_EQ(values["T.b"], TScriptVariant(int64_t{1}));
  EXPECT_EQ(values["T.i"], TScriptVariant(int64_t{-3}));
  EXPECT_EQ(values["T.f"], TScriptVariant(2.0));
  EXPECT_EQ(values["T.s"], TScriptVariant(std::string("x")));
  EXPECT_EQ(values["T.v"], TScriptVariant(true));
  // A refusal by the handler is no Python exception: the script gets 0 and the host gets a warning
  // that names the parameter.
  EXPECT_EQ(Eval("SetIntValue('RO.x', 1)"), "0");
  ASSERT_EQ(f.warnings.size(), 1u);
  EXPECT_EQ(f.warnings[0], "Error in Test Parameter RO.x dont exist");
}

TEST_F(ScriptApiTest, WrongArgumentsRaiseThePythonArgumentError) {
  struct {
    const char* expr;
    const char* inMessage;
  } cases[] = {
      {"GetValue(5)", "GetValue(name)"},
      {"GetTagValue()", "GetValue(name)"},
      {"SetIntValue('a', 'b')", "TypeError"},
      {"SetIntValue('a')", "SetIntValue(name,value)"},
      {"SetValue('a')", "SetValue expects 2 arguments"},
      {"SetValue('a', [1, 2])", "cannot be passed as a value"},
      {"ExecuteCmd('x')", "ExecuteCmd(cmd,params)"},
  };
  for (auto& c : cases) {
    // Cleared for each case so that the count of one below belongs to this expression. Eval
    // answers an empty text when the expression raised.
    f.errors.clear();
    EXPECT_EQ(Eval(c.expr), "") << c.expr;
    ASSERT_EQ(f.errors.size(), 1u) << c.expr;
    EXPECT_NE(f.errors[0].message.find(c.inMessage), std::string::npos) << f.errors[0].message;
  }
  // errorMsgs is not cleared in the loop, so this counts over all seven cases. Two of them call
  // SetValue, but only the one with too few arguments leaves a report.
  EXPECT_EQ(f.errorMsgs.size(), 1u);  // SetValue's error report
  // With its value missing, SetResultValue answers 0 to the script instead of raising.
  EXPECT_EQ(Eval("SetResultValue('a')"), "0");
}

TEST_F(ScriptApiTest, ResultValuesRoundTripAsLiteralsOnly) {
  EXPECT_EQ(Eval("SetResultValue('P', (1.5, 2))"), "1");
  // The tuple is stored as its Python literal text and parsed again on reading, which is why the
  // type comes back as tuple and not str.
  EXPECT_EQ(values["P"], TScriptVariant(std::string("(1.5, 2)")));
  EXPECT_EQ(Eval("GetResultValue('P')"), "(1.5, 2)");
  EXPECT_EQ(Eval("type(GetResultValue('P')).__name__"), "tuple");
  values["Empty"] = std::string();
  EXPECT_EQ(Eval("GetResultValue('Empty')"), "None");
  // A stored text that is code never runs.
  values["Code"] = std::string("__import__('os').system('echo pwned') or SetValue('Ran', 1)");
  EXPECT_EQ(Eval("GetResultValue('Code')"), "");
  // Evaluating the text as an expression could reach the SetValue call after 'or' and leave 'Ran'
  // in the map, so the absent key shows that it was only parsed.
  EXPECT_EQ(values.count("Ran"), 0u);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].message.find("ValueError"), std::string::npos);
}

TEST_F(ScriptApiTest, ConfigValuesCommandsAndExecute) {
  EXPECT_EQ(Eval("GetConfigValue('T.x')"), "");  // no handler: Python error
  m->OnGetConfigValue = [](TZylPythonModule&, const std::string& n, TScriptVariant& v) {
    // v is filled even for a name that is then refused. 'T.y' still reads as 0.0, so the getter
    // ignores v when the handler answers false.
    v = int64_t{42};
    return n == "T.x";
  };
  EXPECT_EQ(Eval("GetConfigValue('T.x')"), "42");
  EXPECT_EQ(Eval("GetConfigValue('T.y')"), "0.0");
  bool update = false;
  m->OnSetConfigValue = [&](TZylPythonModule&, const std::string&, const TScriptVariant&, bool u) {
    update = u;
    return true;
  };
  EXPECT_EQ(Eval("SetConfigValue('T.x', 3, 0)"), "1");
  EXPECT_FALSE(update);
  EXPECT_EQ(Eval("Execute('anything')"), "0");
  // Execute has three outcomes: 0 without a handler, 'Error' when the handler answers true but
  // leaves the result text empty, and otherwise the result text itself.
  m->OnExecute = [](const std::string&, std::string&) { return true; };
  EXPECT_EQ(Eval("Execute('anything')"), "Error");
  m->OnExecute = [](const std::string& c, std::string& r) {
    r = "did " + c;
    return true;
  };
  EXPECT_EQ(Eval("Execute('it')"), "did it");
  EXPECT_EQ(Eval("ExecuteCmd('Load', 'a.vrk')"), "0");
  // The warning joins command and parameters with a semicolon. Here no command handler is
  // installed yet, which counts as a failed command.
  EXPECT_EQ(f.warnings.back(), "Error in Test Command Load;a.vrk failed");
  m->OnExecuteCmd = [](TZylPythonModule&, const std::string& c, const std::string& p) { return c == "Load" && p == "a.vrk"; };
  EXPECT_EQ(Eval("ExecuteCmd('Load', 'a.vrk')"), "1");
}

// Dialogs that answer from a script of canned replies.
class FakeDialogs : public IScriptDialogs {
 public:
  // The answer of all the dialogs except MessageDlg. They fill their outputs even when it is
  // false, so a test can tell that a cancelled dialog's output is dropped: InputInt then gives
  // back its default 3, not 12.
  bool confirm = true;
  std::vector<std::string> lastPins;
  std::string lastFilter, lastExt;
  bool SelectDirectory(const std::string& d, std::string& c) override { c = d + "/sub"; return confirm; }
  bool SelectFile(bool, const std::string& n, const std::string& ext, const std::string& filter, int, std::string& c) override {
    lastExt = ext;
    lastFilter = filter;
    c = n;
    return confirm;
  }
  bool InputQuery(const std::string&, const std::string&, std::string& v) override { v = "typed"; return confirm; }
  bool InputInteger(const std::string&, const std::string&, int& v) override { v = 12; return confirm; }
  bool InputFloat(const std::string&, const std::string&, double& v) override { v = 1.25; return confirm; }
  // Packs both arguments into one number so that a test can check them together: type 2 with
  // buttons 4 gives 204.
  int MessageDlg(const std::string&, int type, int buttons) override { return type * 100 + buttons; }
  bool LogonDialog(const std::vector<std::string>& users, const std::string& def, bool, std::string& u, std::string& p) override {
    u = users.empty() ? "" : def;
    p = "secret";
    return confirm;
  }
  bool PinDialog(const std::vector<std::string>& pins, std::string& typed) override {
    lastPins = pins;
    typed = "1234";
    return confirm;
  }
};

TEST_F(ScriptApiTest, DialogFunctionsAnswerTheirTuples) {
  EXPECT_EQ(Eval("InputInt('c', 'p', 3)"), "(0, 3)");  // no dialogs installed
  EXPECT_EQ(Eval("MessageDlg('x')"), "0");
  auto dialogs = std::make_shared<FakeDialogs>();
  // The installed dialogs outlive this test, so the former ones are kept and put back at the end.
  auto previous = SetScriptDialogs(dialogs);
  EXPECT_EQ(Eval("MessageDlg('x')"), "204");
  EXPECT_EQ(Eval("InputInt('c', 'p', 3)"), "(1, 12)");
  EXPECT_EQ(Eval("InputFloat('c', 'p')"), "(1, 1.25)");
  EXPECT_EQ(Eval("InputStr('c', 'p', 'd')"), "(1, 'typed')");
  EXPECT_EQ(Eval("SelectFileOpen('/img/a.bmp')"), "(1, '/img/a.bmp')");
  // The extension is taken from the given file name. The "Any File" entry is the whole filter when
  // none is given and is appended after a '|' when there is one.
  EXPECT_EQ(dialogs->lastExt, "bmp");
  EXPECT_EQ(dialogs->lastFilter, "Any File (*.*)|*.*");
  EXPECT_EQ(Eval("SelectFileSave('a.txt', 'Text|*.txt')"), "(1, 'a.txt')");
  EXPECT_EQ(dialogs->lastFilter, "Text|*.txt|Any File (*.*)|*.*");
  EXPECT_EQ(Eval("LogonDialog(('ann', 'bob'), 'bob')"), "(1, 'bob', 'secret')");
  // One item that is no text spoils the whole user list, whereas PinDialog skips such an item:
  // ['1', 2, '3'] arrives as "1" and "3".
  EXPECT_EQ(Eval("LogonDialog(('ann', 3))"), "None");
  EXPECT_EQ(Eval("LogonDialog(5)"), "None");
  EXPECT_EQ(Eval("PinDialog('1234')"), "(1, '1234')");
  EXPECT_EQ(Eval("PinDialog(['1', 2, '3'])"), "(1, '1234')");
  EXPECT_EQ(dialogs->lastPins, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(Eval("PinDialog([])"), "None");
  dialogs->confirm = false;
  EXPECT_EQ(Eval("InputInt('c', 'p', 3)"), "(0, 3)");
  EXPECT_EQ(Eval("SelectDirectory('/tmp')"), "(0, '')");
  SetScriptDialogs(previous);
}

TEST(ArrayExtensionTest, ArraysCrossToPythonAndBack) {
  ASSERT_TRUE(LoadArrayExtension());
  EXPECT_EQ(ArrayExtensionName(GetPythonEngine().RegistryVersion()), "pyKravik" + std::to_string(PY_MAJOR_VERSION_FOR_TEST) + std::to_string(PY_MINOR_VERSION_FOR_TEST));
  // The name is the prefix plus the version without its dot. A version that is not known gives an
  // empty name.
  EXPECT_EQ(ArrayExtensionName("2.6"), "pyKravik26");
  EXPECT_EQ(ArrayExtensionName("9.9"), "");
  test::ModuleFixture f("ArrModule");
  void* shown = nullptr;
  // Owned by the test until _delArr at the end; the image handler only hands out the pointer.
  void* image = NewMatrAlign(GlobalArrState, t::uint8, 3, 4);
  // Each cell holds row * 10 + column, so a mix-up of rows and columns would show: view[2, 3] must
  // read 23.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) matrRow<uint8_t>(image, r)[c] = static_cast<uint8_t>(r * 10 + c);
  f.module->OnGetImage = [&](TZylPythonModule&, const std::string& n, void*& a, bool& copy) {
    a = image;
    // Asks for a copy, so the script's write of 200 stays in the Python object and the host's cell
    // keeps 0.
    copy = true;
    return n == "Cam1";
  };
  int setRows = 0, setCols = 0, setSum = 0;
  f.module->OnSetImage = [&](TZylPythonModule&, const std::string&, void* a) {
    // The script calls this handler twice, so the sum starts afresh. The second call, a 2 by 5
    // array of ones, leaves 2, 5 and 10 for the checks below.
    setSum = 0;
    setRows = MatrRows(a);
    setCols = MatrCols(a);
    for (int r = 0; r < setRows; ++r)
      for (int c = 0; c < setCols; ++c) setSum += matrRow<uint8_t>(a, r)[c];
    shown = a;
    return true;
  };
  ASSERT_TRUE(f.module->ExecString("Arr",
                                   "import numpy\n"
                                   "img = GetImageMatr('Cam1')\n"
                                   "view = numpy.asarray(img)\n"
                                   "shape = view.shape\n"
                                   "value = int(view[2, 3])\n"
                                   "view[0, 0] = 200\n"
                                   "again = int(numpy.asarray(img)[0, 0])\n"
                                   "shares = numpy.shares_memory(view, numpy.asarray(img))\n"
                                   "ok = SetImageMatr('View', img)\n"
                                   "ok2 = SetImageMatr('View', numpy.ones((2, 5), dtype=numpy.uint8))\n"
                                   "missing = GetImageMatr('Nope')\n"));
  EXPECT_EQ(f.Eval("shape"), "(3, 4)");
  EXPECT_EQ(f.Eval("value"), "23");
  EXPECT_EQ(f.Eval("again"), "200");  // the same memory, not a copy
  EXPECT_EQ(f.Eval("shares"), "True");
  EXPECT_EQ(f.Eval("ok, ok2, missing"), "(1, 1, None)");
  EXPECT_EQ(setRows, 2);
  EXPECT_EQ(setCols, 5);
  EXPECT_EQ(setSum, 10);
  // The Python object holds a copy: the host's image is untouched.
  EXPECT_EQ(matrRow<uint8_t>(image, 0)[0], 0);
  EXPECT_EQ(f.Eval("SetImageMatr('View', 'not an image')"), "0");
  // Lets go of the script's image and its numpy view before the host array is freed.
  f.module->ExecString("Cleanup", "del img, view");
  _delArr(GlobalArrState, image);
}

}  // namespace
}  // namespace zyl
