// The script types Tool, ToolList and ToolClassList run by Python scripts in a real frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "checker/ImageCache.h"
#include "checker/ToolClipboard.h"
#include "foundation/TextForms.h"
#include "foundation/ZylCmd.h"
#include "foundation/ArrBinding.h"
#include "foundation/BitmapList.h"
#include "foundation/XBitmap.h"
#include "control/ImgViewCore.h"
#include "scripting/ZylPythonModule.h"
#include "views/OverlayImage.h"
#include "tests/checker/TestTools.h"

using namespace zyl;
using namespace zyl::testtools;
namespace fs = std::filesystem;

namespace {

// Results and local values with names and captions that the tests need.
class TProbeTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TProbeTool"; }
  void DefineItems() override {
    // The caption differs from the name on purpose of the lookup tests: getValue also finds the
    // item as "The value", getValid just as "Val".
    AddFloatResult("Val", "The value", 2, "");
    AddTextResult("Code", "Code");
    AddPointResult("Pt", "Point", 2, "");
    ImageIndex = -1;  // runs without an image
  }
  // The size of the image stays behind as evidence: -1 for both means that the tool ran without
  // one. Rows are the height, so a 6 x 4 image gives Rows 4 and Cols 6.
  bool Execute(void* image) override {
    ++Runs;
    Rows = image && IsArray(image) ? MatrRows(image) : -1;
    Cols = image && IsArray(image) ? MatrCols(image) : -1;
    return true;
  }
  // "GET;OBJECT=PTS" answers two points; "SET;VALUE=..." keeps the value.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override {
    if (cmd.IsCommand("GET") && cmd.ValueEquals("OBJECT", "PTS")) {
      answer = "{(1.5;2.5)(3;4)}";
      return true;
    }
    // The clipboard tests read LastValue to see which text reached the tool after the script layer
    // had replaced it.
    if (cmd.IsCommand("SET") && cmd.HasKey("VALUE")) {
      LastValue = cmd.GetValue("VALUE");
      return true;
    }
    // Other commands go to the base class, which takes RESET and a GET of LOCALS and refuses
    // unknown ones such as NOSUCH.
    return TCustomCheckerTool::ExecuteCmd(cmd, answer);
  }
  int Runs = 0;
  int Rows = -1, Cols = -1;
  std::string LastValue;
};

// Writes 200 into every byte of the image it is handed, as an in-place filter does.
class TWriterTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TWriterTool"; }
  void DefineItems() override {}
  // The tool announces its writing here. The in-place test relies on this to get the cache's own
  // copy instead of a matrix over the bitmap's rows.
  bool WritesImageInPlace() const override { return true; }
  bool Execute(void* image) override {
    // There is nothing to write without a matrix, so the run counts as failed.
    if (!image || !IsArray(image)) return false;
    for (int r = 0; r < MatrRows(image); ++r)
      for (int c = 0; c < MatrCols(image); ++c) matrRow<uint8_t>(image, r)[c] = 200;
    return true;
  }
};

void RegisterProbe() {
  // SetUp calls this for each test, but a static local is initialized once per process, so the two
  // types are registered a single time. The id 951 comes back in the tests that add a tool by
  // number and ask the class list.
  static bool done = RegisterCheckerTool(951, ToolClassOf<TProbeTool>("TProbeTool"), 0) &&
                     RegisterCheckerTool(952, ToolClassOf<TWriterTool>("TWriterTool"), 0);
  (void)done;
}

// Each test gets a new frame, a tool list and a script module that belong to that frame, and a
// folder of its own. Info and error texts go into the same list, so Reported finds a message of
// either kind.
class TScriptToolFixture : public ::testing::Test {
 protected:
  std::unique_ptr<TImgViewCore> core;
  std::vector<std::string> messages;
  TChecker* list = nullptr;
  TZylPythonModule* module = nullptr;
  fs::path dir;

  void SetUp() override {
    RegisterTestTools();
    RegisterProbe();
    core = std::make_unique<TImgViewCore>("ScriptToolTest");
    core->OnInfo = [this](const std::string& t) { messages.push_back(t); };
    core->OnError = [this](const std::string& t) { messages.push_back(t); };
    list = core->ToolList();
    module = core->Module();
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("zyl_scripttool_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Scripts name their files without a folder, for example "one.vrk", and the list looks for
    // them here.
    list->BasePath = dir.string();
  }
  void TearDown() override {
    // A test that called UseOwnImage has pointed the list at the fixture's cache. The frame's
    // cache is put back before the frame goes; the fixture's own cache and images live on until
    // the fixture is destroyed.
    if (cache) list->SetImageCache(&core->ImageCache());
    core.reset();
    // With an error code a folder that cannot be removed does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // A 6 x 4 gray image at position 0 of an image cache of the test's own.
  TBitmapList images;
  // Declared after images because it holds a pointer to them: members are destroyed in reverse
  // order, so the cache goes first.
  std::unique_ptr<TImageCache> cache;
  // Call this before a tool is run on image 0. The bitmap is 6 wide and 4 high, which a tool sees
  // as 4 rows of 6 columns, so swapped sides would show.
  void UseOwnImage() {
    auto bmp = std::make_unique<TXBitmap>("g");
    bmp->SetPixelFormat(pf8bit);
    bmp->SetPalette(CreateGrayPalette());
    bmp->SetSize(6, 4);
    images.Add(std::move(bmp));
    cache = std::make_unique<TImageCache>(&images);
    list->SetImageCache(cache.get());
  }
  TCustomCheckerTool* Add(const std::string& cls, const std::string& name) {
    return list->AddTool(list->Count(), cls, name);
  }
  // Runs the lines; a failed assert in them fails the test with the module's report.
  void Run(const std::string& code) {
    // Messages from earlier runs are dropped, so a call to Reported after Run sees what came since
    // this run began. Put the code whose report matters into a Run of its own.
    messages.clear();
    EXPECT_TRUE(module->ExecString("test", code)) << code << "\n" << Joined();
  }
  // Unlike Run this keeps the earlier messages. After an error the test goes on with whatever text
  // r holds.
  std::string Eval(const std::string& expr) {
    std::string r;
    EXPECT_TRUE(module->EvalString("test", expr, r)) << expr << "\n" << Joined();
    return r;
  }
  std::string Joined() const {
    std::string s;
    for (const auto& m : messages) s += m + "\n";
    return s;
  }
  bool Reported(const std::string& part) const {
    for (const auto& m : messages)
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace

// ---- Tool: binding ---------------------------------------------------------------------------

TEST_F(TScriptToolFixture, AnUnboundToolAnswersBoundFalseAndRaisesTheDefinedTextElsewhere) {
  // The probes cover an attribute, methods with and without arguments, and the result dictionary.
  // The exact type test also catches a probe that does not raise: the AssertionError is itself
  // caught as an Exception, and then fails because its type is not Exception.
  Run(R"py(
t = GetTool("Nope")
assert t.bound is False
assert repr(t).startswith("<Tool Nope at 0x"), repr(t)
for probe in (lambda: t.name, lambda: t.getValue("x"), lambda: t.execute(), lambda: t.result):
    try:
        probe()
        raise AssertionError("no error")
    except Exception as e:
        assert type(e) is Exception and str(e) == "Undefined tool: Nope", repr(e)
)py");
}

TEST_F(TScriptToolFixture, AResolvedToolFollowsRenamesAndRebindsByNameAfterDeletion) {
  Add("TProbeTool", "A");
  Run("tA = GetTool('A'); assert tA.name == 'A' and tA.index == 0");
  // The script has used tA once, so it holds on to the tool and sees the new name B, while its
  // index answers -1 from now on.
  ASSERT_TRUE(list->RenameTool(*list->FindTool("A"), "B"));
  Run("assert tA.name == 'B', tA.name\nassert tA.index == -1");
  list->DeleteTool(list->IndexOfTool("B"));
  Run("assert tA.bound is False");
  // The new tool is a different object. It has the name that the script first asked for, A and not
  // the later B, and that is enough to bind tA again.
  auto* again = static_cast<TProbeTool*>(Add("TProbeTool", "A"));
  Run("assert tA.bound is True and tA.name == 'A'\ntA.setFloatValue('Val', 4.5)");
  // The value arrived in the new tool, so tA does not keep anything of the deleted one.
  EXPECT_DOUBLE_EQ(again->Results().FindItem("Val")->Value(), 4.5);
}

TEST_F(TScriptToolFixture, AttributesReadTheToolAndWritesAreChecked) {
  auto* box = static_cast<TCustomToolBox*>(Add("TBoxTool", "Box"));
  box->InnerList().AddTool(0, "TProbeTool", "Inner");
  Add("TProbeTool", "P")->SetGroup("G1");
  // Levels count from 1 for the outer list, so a tool in the box has level 2. A tool that is no
  // box answers a count of -1, and None for inner tools. A colour plane out of range, here 7,
  // becomes 0 without an error, while an unknown attribute, a read-only one or a value of the
  // wrong type raises.
  Run(R"py(
p = GetTool("P")
assert p.type == "ProbeTool" and p.level == 1 and p.fullname == "P" and p.group == "G1", 'p.type'
assert p.count == -1 and p.get("x") is None and p.tool(0) is None, 'p.count'
assert p.params[:3] == ["Val", "Code", "Pt_x"] or "Val" in p.params, p.params
assert p.guard == "<None>" and p.reference is None and p.calib == 0, 'p.guard'
p.colorPlane = 7
assert p.colorPlane == 0, 'p.colorPlane'
p.colorPlane = 2
assert p.colorPlane == 2, 'p.colorPlane'
p.active = 0
assert p.active == 0 and p.state == 4, 'p.active'
p.childRefSys = ((1, 0, 5), (0, 1, 6), (0, 0, 1))
assert p.childRefSys[0][2] == 5.0, 'p.childRefSys[0][2]'
b = GetTool("Box")
assert b.count == 1 and b.get("Inner").fullname == "Box.Inner" and b.tool(0).level == 2
assert b.tool(1) is None
inner = GetTool("Box.Inner")
assert inner.bound and inner.name == "Inner"
assert p.edit() == 1 and inner.edit() == 0, (p.edit(), inner.edit())
try:
    p.nothing
    raise AssertionError("read")
except AttributeError as e:
    assert str(e) == 'Unknown attribute "nothing"', str(e)
try:
    p.name = "X"
    raise AssertionError("write")
except AttributeError as e:
    assert str(e) == 'Unknown attribute "name"', str(e)
try:
    p.manual = "yes"
    raise AssertionError("parse")
except TypeError as e:
    pass
)py");
  EXPECT_EQ(list->FindTool("P")->ColorPlane, 2);
  // Row 0, column 2 of the script's tuple lands in m[2], so the matrix is stored row by row.
  EXPECT_FLOAT_EQ(list->FindTool("P")->ChildSystem.m[2], 5.0f);
}

TEST_F(TScriptToolFixture, ResultDictionaryReadsLocalsOverResultsAndWritesSkipNaNAndBadEntries) {
  TCustomCheckerTool* t = Add("TProbeTool", "R");
  t->SetFloatValue("Val", 1.0);
  t->SetStringValue("Code", "abc");
  // An entry that cannot be used is skipped and the others are still written: NaN leaves Val at
  // 1.0 while the number 12 becomes the text "12", and the list [1] leaves 2.5 while Code becomes
  // "y". The text "2,5" counts as 2.5, with a decimal comma. A value that is no dictionary is
  // refused as a whole.
  Run(R"py(
r = GetTool("R")
d = r.result
assert d["Val"] == 1.0 and d["Code"] == "abc", d
r.result = {"Val": float("nan"), "Code": 12}
assert r.getFloatValue("Val") == 1.0 and r.getStringValue("Code") == "12"
r.result = {"Val": "2,5", "Code": "x"}
assert r.getFloatValue("Val") == 2.5
r.result = {"Val": [1], "Code": "y"}
assert r.getFloatValue("Val") == 2.5 and r.getStringValue("Code") == "y"
try:
    r.result = 5
    raise AssertionError("not refused")
except TypeError:
    pass
)py");
  // A local value of the same name as a result wins in the dictionary.
  t->Locals().Add(std::make_unique<TVectorItem>(&t->Locals(), "Val", "", "", 2));
  // The result of the same name still holds 2.5, so the 9.0 below can come from the local value
  // alone.
  t->Locals().FindItem("Val")->SetValue(9);
  Run("assert GetTool('R').result['Val'] == 9.0");
}

TEST_F(TScriptToolFixture, ExecuteRunsAnInactiveToolAndLeavesItInactive) {
  auto* t = static_cast<TProbeTool*>(Add("TProbeTool", "E"));
  // execute runs the tool in spite of this, and the tool must be inactive again afterwards, as the
  // state check shows.
  t->SetActive(false);
  Run("assert GetTool('E').execute() == 1");
  EXPECT_EQ(t->Runs, 1);
  EXPECT_EQ(t->State(), toolstate::Inactive);
  EXPECT_EQ(t->Rows, -1);  // image -1: no image
  // On its image of the cache, and on an array handed in through the buffer protocol.
  UseOwnImage();
  // Image 0 is now the 6 x 4 bitmap, where the first run had image -1 and therefore none.
  t->ImageIndex = 0;
  Run("assert GetTool('E').execute() == 1");
  EXPECT_EQ(t->Rows, 4);
  EXPECT_EQ(t->Cols, 6);
  // The 15 bytes are laid out as 3 rows of 5. The array given to execute takes the place of the
  // tool's own image, which would have shown 4 and 6.
  Run("buf = memoryview(bytearray(range(15))).cast('B', (3, 5))\nassert GetTool('E').execute(buf) == 1");
  EXPECT_EQ(t->Rows, 3);
  EXPECT_EQ(t->Cols, 5);
  // The script's buffer is its own: deleting the tool leaves it valid.
  list->DeleteTool(list->IndexOfTool("E"));
  // Byte 14 is the last of the buffer and still has its value 14, so neither the run nor the
  // deletion has touched the script's memory.
  Run("assert bytes(buf)[14] == 14 and GetTool('E').bound is False");
}

TEST_F(TScriptToolFixture, ExecuteGivesAToolThatWritesInPlaceTheCachesCopyNotTheBitmap) {
  // 8 columns: the cache's matrix lies over the bitmap's own rows.
  auto own = std::make_unique<TXBitmap>("g");
  own->SetPixelFormat(pf8bit);
  own->SetPalette(CreateGrayPalette());
  own->SetSize(8, 4);
  // Each of the 32 pixels gets a different value, because x stays below 10: row 1 begins with 10,
  // row 3 ends with 37. A changed or moved pixel would be noticed.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) own->ScanLine(y)[x] = static_cast<uint8_t>(10 * y + x);
  images.Add(std::move(own));
  cache = std::make_unique<TImageCache>(&images);
  list->SetImageCache(cache.get());
  // The lambda copies the pixels out row by row, so a picture taken before the run can be compared
  // with later ones.
  auto pixels = [&] {
    auto* bmp = static_cast<TXBitmap*>(images.GetBitmap(0));
    std::vector<uint8_t> p;
    for (int y = 0; y < 4; ++y) p.insert(p.end(), bmp->ScanLine(y), bmp->ScanLine(y) + 8);
    return p;
  };
  const std::vector<uint8_t> grabbed = pixels();
  Add("TWriterTool", "W")->ImageIndex = 0;
  // The tool overwrites its whole image with 200. Were it handed the matrix that lies over the
  // bitmap's rows, the grabbed pixels would be lost.
  Run("assert GetTool('W').execute() == 1");
  EXPECT_EQ(pixels(), grabbed);  // the bitmap keeps the grabbed pixels
  void* cached = cache->GetMatrix(0, 0);
  ASSERT_TRUE(cached && IsArray(cached));
  // Row 3, column 7 is the last pixel, so the tool has reached the end of the cached image.
  EXPECT_EQ(matrRow<uint8_t>(cached, 3)[7], 200);  // the cache holds the change
  // Committing it puts the change into the bitmap.
  ASSERT_TRUE(list->SetImage("g", ArrayToBitmap(cached)));
  // SetImage takes the bitmap by the name "g" given above; after that its 8 * 4 = 32 pixels are
  // 200.
  EXPECT_EQ(pixels(), std::vector<uint8_t>(32, 200));
}

TEST_F(TScriptToolFixture, ExecuteCommandAnswersTheToolsTextAndReportsParseErrors) {
  Add("TProbeTool", "C");
  // The answer is a list of a success flag and a text, so it compares equal to [1, ""] and not to
  // a tuple. A refused command sets the flag to 0 and does not raise.
  Run(R"py(
c = GetTool("C")
ok = c.executeCmd("RESET")
assert ok == [1, ""], ok
bad = c.executeCmd("NOSUCH", "A=1")
assert bad[0] == 0, bad
)py");
  // The broken command does not raise either; the parse error arrives as a message that names the
  // tool. It stands in a Run of its own so that the message is from this call.
  Run("GetTool('C').executeCmd('SET;=broken')");
  EXPECT_TRUE(Reported("ZylCmd ERROR for C - ")) << Joined();
}

// getObject answers the tool's text, "" when the tool takes the command with an empty answer,
// and None only when it refuses it.
TEST_F(TScriptToolFixture, GetObjectAnswersEmptyTextForAnAcceptedCommand) {
  Add("TProbeTool", "O");
  // A fresh probe tool has no local values, so the list of them is an empty text. That is
  // different from None, and a script has to test for None to see a refusal.
  Run(R"py(
o = GetTool("O")
assert o.getObject("PTS") == "{(1.5;2.5)(3;4)}", o.getObject("PTS")
assert o.getObject("LOCALS") == "", repr(o.getObject("LOCALS"))
assert o.getObject("NOSUCH") is None
)py");
}

TEST_F(TScriptToolFixture, ExecuteCommandTakesPointsFromAndGivesPointsToTheClipboard) {
  auto* t = static_cast<TProbeTool*>(Add("TProbeTool", "Clip"));
  // The text is placed there before the command, which hands the tool the clipboard's content as
  // VALUE. The source is written in mixed case below because keys and values are matched without
  // regard to case.
  ClipboardText().SetText("{(5;6)(7;8)}");
  Run("assert GetTool('Clip').executeCmd('SET', 'source=Clipboard') == [1, '']");
  int kind = -1;
  // The points are parsed back rather than compared as text, because the way they are written may
  // change on the way to the tool.
  XYfArr got = StrToXYfArrWithKind(t->LastValue, 0, kind);
  // The count has to be right before the elements are read by index.
  ASSERT_EQ(got.size(), 2u) << t->LastValue;
  EXPECT_FLOAT_EQ(got[1].x, 7);
  EXPECT_FLOAT_EQ(got[1].y, 8);
  // The answer in the list is the tool's own text; the clipboard gets the points.
  ClipboardText().SetText("");
  // The destination concerns the clipboard, which was emptied just before; the script still gets
  // the full answer in the list.
  Run("assert GetTool('Clip').executeCmd('GET', 'OBJECT=PTS;DESTINATION=CLIPBOARD') == [1, '{(1.5;2.5)(3;4)}']");
  got = StrToXYfArrWithKind(ClipboardText().GetText(), 0, kind);
  ASSERT_EQ(got.size(), 2u) << ClipboardText().GetText();
  EXPECT_FLOAT_EQ(got[0].x, 1.5f);
  EXPECT_FLOAT_EQ(got[1].y, 4);
  // No point list: the text goes as it stands.
  ClipboardText().SetText("plain");
  Run("GetTool('Clip').executeCmd('SET', 'SOURCE=CLIPBOARD')");
  EXPECT_EQ(t->LastValue, "plain");
  // The clipboard text is not part of the fixture and would still be there for the next test.
  ClipboardText().SetText("");
}

// A view whose checked reference system is pixels shifted by (100, 200) and doubled.
class TScaledView : public TOverlayImage {
 public:
  // The two mappings are the inverse of each other: pixel (115, 225) gives ((115 - 100) * 2, (225
  // - 200) * 2) = (30, 50), and RefToPix brings it back.
  XYf PixToRef(XYf p) override { return {(p.x - 100) * 2, (p.y - 200) * 2}; }
  XYf RefToPix(XYf p) override { return {p.x / 2 + 100, p.y / 2 + 200}; }
};

TEST_F(TScriptToolFixture, ExecuteCommandMapsClipboardPointsThroughTheViewsReferenceSystem) {
  auto* t = static_cast<TProbeTool*>(Add("TProbeTool", "Clip"));
  TScaledView view;
  auto saved = list->OnGetOverlayImage;
  // The hook refers to the view on this test's stack, so the saved hook has to be put back before
  // the test ends.
  list->OnGetOverlayImage = [&](TChecker&, int) -> TOverlayImage* { return &view; };
  // (30; 50) in the view's system is pixel (115; 225), which the tool takes as it is.
  ClipboardText().SetText("{(30;50)}");
  Run("assert GetTool('Clip').executeCmd('SET', 'SOURCE=CLIPBOARD') == [1, '']");
  int kind = -1;
  XYfArr got = StrToXYfArrWithKind(t->LastValue, 0, kind);
  ASSERT_EQ(got.size(), 1u) << t->LastValue;
  // The tool works in pixels, so the x of 30 arrives as 30 / 2 + 100 = 115.
  EXPECT_FLOAT_EQ(got[0].x, 115);
  EXPECT_FLOAT_EQ(got[0].y, 225);
  // The answer stays the tool's own; the clipboard gets the points in the view's system.
  Run("assert GetTool('Clip').executeCmd('GET', 'OBJECT=PTS;DESTINATION=CLIPBOARD') == [1, '{(1.5;2.5)(3;4)}']");
  // On the way out the points are mapped the other way: (1.5 - 100) * 2 = -197 and (2.5 - 200) * 2
  // = -395 for the first, -194 and -392 for the second.
  EXPECT_EQ(ClipboardText().GetText(), "{(-197;-395)(-194;-392)}");
  list->OnGetOverlayImage = saved;
  ClipboardText().SetText("");
}

TEST_F(TScriptToolFixture, LoadAndSaveUseTheListsFolderAndReportWriteFailures) {
  TCustomCheckerTool* t = Add("TProbeTool", "S");
  // The flag is saved as true and then switched off, so the load has to bring it back.
  t->ManualExecute = true;
  // The file holds the tool twice, once under its own name and once under "Part", and the load
  // below names the second. A missing file answers 0 without raising.
  Run(R"py(
s = GetTool("S")
assert s.load("missing.vrk") == 0
assert s.save("one.vrk") == 1
assert s.save("one.vrk", "Part") == 1
)py");
  ASSERT_TRUE(fs::exists(dir / "one.vrk"));
  t->ManualExecute = false;
  Run("assert GetTool('S').load('one.vrk', 'Part') == 1");
  EXPECT_TRUE(t->ManualExecute);
  // A folder where the file should be: the write fails and says so.
  Run("assert GetTool('S').save('no_such_folder/x.vrk') == 0");
  EXPECT_TRUE(Reported("Save error for tool S")) << Joined();
}

TEST_F(TScriptToolFixture, LoadingAToolOrEditingTheListFromARunningToolIsRefused) {
  Add("TProbeTool", "X");
  Add("TProbeTool", "Y");
  // The file is written beforehand so that the load inside the running list has a file to read and
  // its refusal is due to the run.
  Run("GetTool('X').save('x.vrk')");
  std::vector<std::string> answers;
  // The hook is called while the list is executing. These calls would delete or replace tools the
  // run still has to visit, so each must be turned down.
  list->OnBeforeTool = [&](TCustomCheckerTool& tool) {
    if (tool.GetName() != "Y") return;
    std::string r;
    for (const char* call : {"GetTool('X').load('x.vrk')", "GetToolList().delete('X')", "GetToolList().deleteAll()",
                             "GetToolList().load('x.vrk')"}) {
      module->EvalString("test", call, r);
      answers.push_back(r);
    }
  };
  messages.clear();
  list->ExecuteAll(-2);
  // The hook refers to local variables of this test and must not be called after they are gone.
  list->OnBeforeTool = nullptr;
  // A refusal is the answer 0 and not an exception; the reason is reported as a message.
  EXPECT_EQ(answers, (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(list->Count(), 2);
  EXPECT_TRUE(Reported("LoadToolSettings refused: the tool list is executing")) << Joined();
  EXPECT_TRUE(Reported("DeleteTool refused: the tool list is executing")) << Joined();
  EXPECT_TRUE(Reported("Clear refused: the tool list is executing")) << Joined();
  EXPECT_TRUE(Reported("LoadFromFile refused: the tool list is executing")) << Joined();
}

TEST_F(TScriptToolFixture, ConfigurationValuesGoThroughTheToolSetDocument) {
  TCustomCheckerTool* k = Add("TProbeTool", "K");
  core->RefreshToolSetDocument();
  // getConfigValue reads the document and not the tool, so the tool's settings have to be there
  // first.
  list->SaveToolSettings(core->ToolSetDocument(), "", *k);
  // A key that is not there reads as None, and writing it answers 0, so a script cannot add keys
  // this way. The value may come back in several forms, hence the list of accepted ones.
  Run(R"py(
k = GetTool("K")
assert k.getConfigValue("ManualExecute") in (False, 0, "0", "False"), k.getConfigValue("ManualExecute")
assert k.getConfigValue("NoSuchKey") is None
assert k.setConfigValue("NoSuchKey", 1) == 0
assert k.setConfigValue("ManualExecute", True) == 1
)py");
  // The write went to the tool in the list too, not just into the document.
  EXPECT_TRUE(list->FindTool("K")->ManualExecute);
  // Named by the tool and the key, without a tool object.
  Run("assert GetConfigValue('K.Tool') == 'TProbeTool', GetConfigValue('K.Tool')");
}

// ---- Tool: named values ----------------------------------------------------------------------

TEST_F(TScriptToolFixture, TheFortyTwoNamedValueMethodsComeFirstInTheirOrder) {
  Add("TProbeTool", "N");
  // The dictionary of a Python type keeps the order in which its members were defined. Names with
  // a leading underscore are left out, and the first 42 of the rest must be these.
  const std::string names = Eval(
      "','.join([n for n in type(GetTool('N')).__dict__ if not n.startswith('_')][:42])");
  // The order is 13 readers, 13 writers in the same order, then 8 readers and 8 writers of the
  // valid flag: 13 + 13 + 8 + 8 = 42.
  EXPECT_EQ(names,
            "getValue,getBoolValue,getIntValue,getFloatValue,getStringValue,getResultValue,"
            "getPointValue,getLineValue,getPointValue3D,getLineValue3D,getCircleValue,getSphereValue3D,"
            "getPlaneValue3D,setValue,setBoolValue,setIntValue,setFloatValue,setStringValue,setResultValue,"
            "setPointValue,setLineValue,setPointValue3D,setLineValue3D,setCircleValue,setSphereValue3D,"
            "setPlaneValue3D,getValid,getValidPoint,getValidLine,getValidPoint3D,getValidLine3D,"
            "getValidCircle,getValidSphere3D,getValidPlane3D,setValid,setValidPoint,setValidLine,"
            "setValidPoint3D,setValidLine3D,setValidCircle,setValidSphere3D,setValidPlane3D");
  EXPECT_EQ(Eval("GetTool('N').getValue.__doc__"), "GetValue(name)");
  EXPECT_EQ(Eval("GetTool('N').setLineValue3D.__doc__"), "setLineValue3D(name,value)");
}

TEST_F(TScriptToolFixture, TypedReadersConvertAsDefined) {
  TCustomCheckerTool* t = Add("TProbeTool", "V");
  t->SetStringValue("Code", "hello");
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Anything but
  // zero is true, so 0.25 is True. NaN has no whole number and answers None, as does an unknown
  // name.
  struct Case {
    double stored;
    const char* expr;
    const char* expected;
  } cases[] = {
      {2.5, "v.getIntValue('Val')", "2"},       {3.5, "v.getIntValue('Val')", "4"},
      {-2.5, "v.getIntValue('Val')", "-2"},     {0.0, "v.getBoolValue('Val')", "False"},
      {0.25, "v.getBoolValue('Val')", "True"},  {1.5, "v.getValue('The value')", "1.5"},
      {1.5, "v.getValid('The value')", "False"}, {1.5, "v.getValid('Val')", "True"},
      {1.5, "v.getValue('Code')", "hello"},     {1.5, "v.getFloatValue('Status')", "0.0"},
      {1.5, "v.getValue('none')", "None"},      {NAN, "v.getIntValue('Val')", "None"},
  };
  Run("v = GetTool('V')");
  for (const Case& c : cases) {
    // The script object v stays the same, so each row also shows that it reads the present value
    // and does not remember an old one.
    t->SetFloatValue("Val", c.stored);
    EXPECT_EQ(Eval(c.expr), c.expected) << c.expr << " of " << c.stored;
  }
}

TEST_F(TScriptToolFixture, TypedWritersTakeTwoArgumentsAndConvertibleValues) {
  TCustomCheckerTool* t = Add("TProbeTool", "W");
  // The rows build on each other, and the last column is what Val holds after the call. A refused
  // call therefore repeats the number above it: 'abc' leaves 3, the missing argument leaves 4.25
  // and None leaves 1. Whole numbers round as in the readers, 2.5 to 2, and a true value such as 7
  // is stored as 1.
  struct Case {
    const char* call;
    const char* answer;
    double stored;
  } cases[] = {
      {"w.setValue('Val', True)", "1", 1},      {"w.setValue('Val', 3)", "1", 3},
      {"w.setValue('Val', 'abc')", "0", 3},     {"w.setValue('Val', '4,25')", "1", 4.25},
      {"w.setValue('Val')", "0", 4.25},         {"w.setIntValue('Val', 2.5)", "1", 2},
      {"w.setFloatValue('Val', 0.5)", "1", 0.5}, {"w.setBoolValue('Val', 7)", "1", 1},
      {"w.setFloatValue('Val', None)", "0", 1},
  };
  Run("w = GetTool('W')");
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(c.call), c.answer) << c.call;
    EXPECT_DOUBLE_EQ(t->Results().FindItem("Val")->Value(), c.stored) << c.call;
  }
}

TEST_F(TScriptToolFixture, ResultValuesRoundTripAndParseLiteralsOnly) {
  TCustomCheckerTool* t = Add("TProbeTool", "L");
  // The text result holds the tuple as "(1, 2)", and getResultValue reads it back as a tuple,
  // while getStringValue shows the text itself.
  Run(R"py(
l = GetTool("L")
assert l.setResultValue("Code", (1, 2)) == 1
assert l.getResultValue("Code") == (1, 2)
assert l.getStringValue("Code") == "(1, 2)"
assert l.setResultValue("Code", "text") == 1 and l.getResultValue("Code") == "text"
assert l.getResultValue("Val") == 0.0
)py");
  // A stored text that is code never runs.
  t->SetStringValue("Code", "__import__('builtins').setattr(__import__('builtins'), 'zyl_ran', 1)");
  // A call is not a literal, so the answer is None. Had the text been evaluated, it would have
  // left the attribute zyl_ran on builtins, where any later script could see it.
  Run(R"py(
assert GetTool("L").getResultValue("Code") is None
import builtins
assert not hasattr(builtins, "zyl_ran")
)py");
}

TEST_F(TScriptToolFixture, GeometryValuesCreateLocalsAndKeepSinglePrecision) {
  Add("TProbeTool", "G");
  // Writing a point under a new name creates it; setting its valid flag does not, and answers
  // False. Clearing the flag keeps the coordinates. Coordinates are stored in single precision, so
  // 0.1 comes back as the nearest float, about 0.100000001, and the chained comparison checks both
  // that it is this float and that it is no longer 0.1.
  Run(R"py(
g = GetTool("G")
assert g.getValidPoint("Fresh") is False and g.setValidPoint("Fresh", 1) is False
assert g.setPointValue("Fresh", (1.5, 2.5)) == 1
assert g.getPointValue("Fresh") == (1.5, 2.5) and g.getValidPoint("Fresh") is True
assert g.setValidPoint("Fresh", 0) is True and g.getValidPoint("Fresh") is False
assert g.getPointValue("Fresh") == (1.5, 2.5)
g.setPointValue("Pt", (0.1, 0))
import struct
assert g.getPointValue("Pt")[0] == struct.unpack("f", struct.pack("f", 0.1))[0] != 0.1
assert g.setLineValue("Ln", ((1, 2), (0, 1))) == 1 and g.getLineValue("Ln") == ((1.0, 2.0), (0.0, 1.0))
assert g.setCircleValue("Ci", ((1, 2), 3)) == 1 and g.getCircleValue("Ci") == ((1.0, 2.0), 3.0)
assert g.setPointValue3D("P3", (1, 2, 3)) == 1 and g.getPointValue3D("P3") == (1.0, 2.0, 3.0)
assert g.setLineValue3D("L3", ((1, 2, 3), (0, 0, 1))) == 1 and g.getValidLine3D("L3")
assert g.setSphereValue3D("S3", ((1, 2, 3), 4)) == 1 and g.getSphereValue3D("S3") == ((1.0, 2.0, 3.0), 4.0)
assert g.setPlaneValue3D("Pl", (0, 0, 1, 2)) == 1 and g.getPlaneValue3D("Pl") == (0.0, 0.0, 1.0, 2.0)
assert g.setValidPlane3D("Pl", 0) and not g.getValidPlane3D("Pl")
assert g.getCircleValue("none") is None
for call, name in ((lambda: g.setPointValue("Fresh", 5), "TupleToXYf"),
                   (lambda: g.setCircleValue("Ci", (1, 2)), "TupleToCir2f"),
                   (lambda: g.getPointValue(3), "getPointValue(name)"),
                   (lambda: g.getValue(3), "Tool.GetValue(name)")):
    try:
        call()
        raise AssertionError(name)
    except TypeError as e:
        assert name in str(e), (name, str(e))
)py");
}

// ---- ToolList ----------------------------------------------------------------------------------

TEST_F(TScriptToolFixture, ToolListRangesCountAndFindTools) {
  // An empty list has no range to work on, so reset and execute answer 0.
  Run(R"py(
tl = GetToolList()
assert tl.count == 0 and tl.reset() == 0 and tl.execute() == 0 and tl.name == ""
)py");
  UseOwnImage();
  Add("TProbeTool", "A");
  auto* b = static_cast<TProbeTool*>(Add("TProbeTool", "B"));
  Add("TProbeTool", "C");
  // A tool marked this way is left out when execute gets 0 as its third argument, and runs when
  // the argument is missing.
  b->ManualExecute = true;
  b->ImageIndex = 0;
  // A range runs from the first name to the second. Names in the wrong order, such as C to A, or
  // an unknown name answer 0.
  Run(R"py(
tl = GetToolList()
assert repr(tl).startswith("<ToolList at 0x")
assert tl.count == 3 and tl.indexof("C") == 2 and tl.indexof("Z") == -1
assert tl.get("B").name == "B" and tl.get("Z") is None and tl.tool(2).name == "C" and tl.tool(3) is None
assert tl.reset("C", "A") == 0 and tl.reset("A", "Z") == 0 and tl.reset("A", "C") == 1
assert tl.execute("B", "B", 0) == 1
)py");
  // The call succeeded although the one tool in its range was left out.
  EXPECT_EQ(b->Runs, 0);
  Run("assert GetToolList().execute('B', 'B') == 1");
  EXPECT_EQ(b->Runs, 1);
  EXPECT_EQ(b->Rows, 4);
  EXPECT_EQ(b->Cols, 6);
  Run("assert GetToolList().clearOverlays() == 1 and GetToolList().changeNotify() == 1");
}

TEST_F(TScriptToolFixture, ToolListAddsByTypeNameOrIdAndDeletesOnlyFreeTools) {
  // A type can be given by its name, by its number or in hexadecimal after a dollar sign: $3B7 is
  // 3 * 256 + 11 * 16 + 7 = 951. A name in use, an unknown type and a negative position answer
  // None, while a position past the end, such as 99, appends.
  Run(R"py(
tl = GetToolList()
a = tl.add("ProbeTool", "One")
assert a.bound and a.type == "ProbeTool"
assert tl.add("951", "Two").type == "ProbeTool"
assert tl.add("$3B7", "Three").type == "ProbeTool"
assert tl.add("ProbeTool", "One") is None
assert tl.add("NoSuchType", "Four") is None
assert tl.insert(-1, "ProbeTool", "Five") is None
assert tl.insert(0, "ProbeTool", "First").name == "First" and tl.indexof("First") == 0
assert tl.insert(99, "ProbeTool", "Last") and tl.indexof("Last") == tl.count - 1
)py");
  // One, Two, Three, First and Last are there; the three refused calls have left nothing behind.
  EXPECT_EQ(list->Count(), 5);
  // Two now refers to One, so One cannot be deleted before Two is gone. The script checks the
  // refusal first and then deletes in the order that works.
  list->FindTool("Two")->SetReference(list->FindTool("One"));
  Run(R"py(
tl = GetToolList()
assert tl.delete("One") == 0 and tl.indexof("One") >= 0
assert tl.delete("Nope") == 0
assert tl.delete("Two", 0) == 1 and tl.delete("One") == 1
assert tl.deleteAll() == 1 and tl.count == 0
)py");
}

// notify 0 leaves the tool-set document as it was until the script announces its changes.
TEST_F(TScriptToolFixture, ToolListChangesWithNotifyZeroWaitForChangeNotify) {
  // The document is asked and not the list, because the list changes at once in either case.
  auto inDocument = [this](const char* name) { return core->ToolSetDocument().SectionExists(name); };
  Run("GetToolList().add('ProbeTool', 'Loud')");
  EXPECT_TRUE(inDocument("Loud"));
  Run(R"py(
tl = GetToolList()
assert tl.add("ProbeTool", "Quiet", 0).name == "Quiet"
assert tl.insert(0, "ProbeTool", "Quieter", 0).name == "Quieter"
assert tl.count == 3
)py");
  EXPECT_FALSE(inDocument("Quiet"));
  EXPECT_FALSE(inDocument("Quieter"));
  // The call writes the present state of the whole list, so both quiet additions appear together.
  Run("assert GetToolList().changeNotify() == 1");
  EXPECT_TRUE(inDocument("Quiet"));
  EXPECT_TRUE(inDocument("Quieter"));
  Run("assert GetToolList().delete('Quiet', 0) == 1");
  // The tool has left the list, but its section stays in the document until the next announcement.
  EXPECT_TRUE(inDocument("Quiet"));
  // An announced change brings the whole document up to date, so the section of Quiet disappears
  // along with that of Loud.
  Run("assert GetToolList().delete('Loud') == 1");
  EXPECT_FALSE(inDocument("Quiet"));
  EXPECT_FALSE(inDocument("Loud"));
  Run("assert GetToolList().deleteAll(0) == 1");
  // Quieter was the last tool left, so its section now describes an empty list until changeNotify
  // is called.
  EXPECT_TRUE(inDocument("Quieter"));
  Run("assert GetToolList().changeNotify() == 1");
  EXPECT_FALSE(inDocument("Quieter"));
  // Only the call's own changes are quiet: later ones are announced again.
  Run("GetToolList().add('ProbeTool', 'After')");
  EXPECT_TRUE(inDocument("After"));
}

TEST_F(TScriptToolFixture, ToolListPathsReachInnerAndOuterListsAndUnresolvedListsAnswerNone) {
  auto* box = static_cast<TCustomToolBox*>(Add("TBoxTool", "Box"));
  box->InnerList().AddTool(0, "TProbeTool", "In");
  // The path ":" is the outermost list. A list that cannot be found answers None for its
  // attributes, even for methods such as indexof, but writing to it raises with the path in the
  // text.
  Run(R"py(
inner = GetToolList("Box")
assert inner.name == "Box" and inner.count == 1 and inner.get("In").fullname == "Box.In"
assert GetToolList(":").count == 1
gone = GetToolList("Nope")
assert gone.count is None and gone.indexof is None and gone.next is None
try:
    gone.next = "A"
    raise AssertionError("write")
except Exception as e:
    assert "Nope" in str(e)
try:
    GetToolList().other = 1
    raise AssertionError("unknown")
except AttributeError as e:
    assert str(e) == 'Unknown attribute "other"'
)py");
  // Seen from the toolbox's script (its context), the empty path is its inner list; "." names
  // the toolbox that holds it, so its inner list again, and ".." the list one level up.
  module->PushContext(std::any(box));
  // The tool name "In" is also looked up from the toolbox, so it needs no "Box." in front.
  Run(R"py(
assert GetToolList().name == "Box", GetToolList().name
assert GetToolList().count == 1
assert GetToolList(".").name == "Box"
assert GetToolList("..").name == "" and GetToolList("..").get("Box").bound
assert GetToolList(":").name == ""
assert GetTool("In").bound
)py");
  // Each PushContext needs its PopContext, or later scripts would still resolve their paths from
  // the toolbox.
  module->PopContext();
}

TEST_F(TScriptToolFixture, WritingNextJumpsOverToolsOfTheRunningList) {
  auto* a = static_cast<TProbeTool*>(Add("TProbeTool", "A"));
  auto* b = static_cast<TProbeTool*>(Add("TProbeTool", "B"));
  auto* c = static_cast<TProbeTool*>(Add("TProbeTool", "C"));
  std::string seen, depth;
  // The hook runs before A executes, so next still names A itself. Writing C at this point does
  // not stop A; it changes where the list goes after it.
  list->OnBeforeTool = [&](TCustomCheckerTool& tool) {
    if (tool.GetName() != "A") return;
    module->EvalString("test", "GetToolList().next", seen);
    module->EvalString("test", "GetToolList().recursiveCount", depth);
    module->ExecString("test", "GetToolList().next = 'C'");
  };
  list->ExecuteAll(-2);
  list->OnBeforeTool = nullptr;
  EXPECT_EQ(seen, "A");
  // The depth is 1 inside the run and 0 outside it, as the script at the end checks.
  EXPECT_EQ(depth, "1");
  EXPECT_EQ(a->Runs, 1);
  // B lies between the running tool and the new target, so it is passed over.
  EXPECT_EQ(b->Runs, 0);
  EXPECT_EQ(c->Runs, 1);
  // An unknown name is refused even while the list is not running.
  Run(R"py(
try:
    GetToolList().next = "Nope"
    raise AssertionError("accepted")
except Exception as e:
    assert str(e) == "Undefined tool: Nope", str(e)
assert GetToolList().recursiveCount == 0
)py");
}

TEST_F(TScriptToolFixture, ToolListLoadAndSaveReportTheirFailures) {
  Add("TProbeTool", "A");
  Add("TProbeTool", "B");
  // A load that finds no file leaves the list as it is. Deleting the tools before the second load
  // shows that the two counted afterwards come from the file.
  Run(R"py(
tl = GetToolList()
assert tl.load("missing.vrk") == 0 and tl.count == 2
assert tl.save("set.vrk") == 1
assert tl.deleteAll() == 1
assert tl.load("set.vrk") == 1 and tl.count == 2
)py");
  // A folder already has this name, so the file cannot be written and save answers 0.
  fs::create_directories(dir / "folder.vrk");
  Run("assert GetToolList().save('folder.vrk') == 0");
  EXPECT_EQ(list->Count(), 2);
}

TEST_F(TScriptToolFixture, ToolClassListMapsClassNamesToIdsAndIdsToTypeNames) {
  // getId wants the class name with its leading T, in upper or lower case, so "ProbeTool" gives
  // -1. getClass answers the type name without the T, which is the form that add takes and
  // Tool.type shows, and an empty text for an unknown number.
  Run(R"py(
cl = GetToolClassList()
assert repr(cl).startswith("<ToolClassList at 0x")
assert cl.count >= 8
assert cl.getId("tprobetool") == 951 and cl.getId("TProbeTool") == 951
assert cl.getId("ProbeTool") == -1
assert cl.getClass(951) == "ProbeTool" and cl.getClass(123456) == ""
)py");
}
