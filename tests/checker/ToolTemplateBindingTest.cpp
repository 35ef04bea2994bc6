/*
 * Exercises binding checker tools to templates kept as files: a tool's settings are saved as a
 * template, other tools bind to it and take those settings, and a change notice makes the bound
 * tools load the file again. One temporary folder, template list and message log are shared by the
 * tools of a test, so a refusal is seen both in the tool and in the logged text. The second line
 * of a script mostly serves as the visible setting, which shows whether a tool loaded, kept or
 * reloaded its state. The last test needs none of this and checks only the copying of a template
 * file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolTemplates.h"
#include "foundation/AsciiCase.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "foundation/VrkXXInifile.h"
#include "TestTools.h"

namespace zyl {
namespace {

using namespace testtools;
namespace fs = std::filesystem;

// Leaves out the template name that follows, so counting this text finds refusals of whichever
// template.
constexpr const char* kRecursive = "Recursive Template error. Template ";

// A template tool with a centre (stored as "X") through the command protocol.
class TCentreTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  // The same string is passed to AddTool below, so a rename has to change both.
  static constexpr const char* ToolClassName = "TCentreTool";
  static bool ClassSupportsTemplates() { return true; }
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override {}
  bool Execute(void*) override { return true; }
  // The current fields serve as defaults, so a key that is not in the store leaves its field as it
  // was.
  void ReadConfig(IXInifile& store, const std::string& section) override {
    X = static_cast<float>(store.ReadFloat(section, "X", X));
    Size = static_cast<float>(store.ReadFloat(section, "Size", Size));
  }
  void WriteConfig(IXInifile& store, const std::string& section) override {
    store.WriteFloat(section, "X", X);
    store.WriteFloat(section, "Size", Size);
  }
  // Handles GET and SET only for the object CENTER and hands everything else to the base class.
  // GET answers with six decimals, so 5 gives "5.000000", and SET needs a VALUE that std::stof can
  // parse, because it throws otherwise.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override {
    if (SameText(cmd.GetValue("OBJECT"), "CENTER")) {
      if (cmd.IsCommand("GET")) {
        answer = std::to_string(X);
        return true;
      }
      if (cmd.IsCommand("SET")) {
        X = std::stof(cmd.GetValue("VALUE"));
        return true;
      }
    }
    return TCustomCheckerTool::ExecuteCmd(cmd, answer);
  }
  float X = 0, Size = 0;
};

struct BindingFixture : ::testing::Test {
  fs::path dir;
  // Declared before the list, which holds its address: members are destroyed in reverse order, so
  // the template list outlives the tools bound to its templates.
  TToolTemplateList templates;
  TChecker list{nullptr, &templates};
  std::vector<std::string> messages;

  BindingFixture() {
    RegisterTestTools();
    // The counter separates fixtures within one process and the process id separates parallel
    // runs, so no test sees another's template files.
    static int n = 0;
    dir = fs::temp_directory_path() /
          ("zyl_bind_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    list.BasePath = dir.string();
    auto note = [this](void*, const std::string& t) { messages.push_back(t); };
    list.OnWarning = note;
    list.OnError = note;
    list.OnInfo = note;
  }
  ~BindingFixture() override {
    // With an error code remove_all does not throw, which a destructor must not do. A folder that
    // was never created is no error either.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Replaces the whole script, header line included. The tool must already have an "afterExecute"
  // script, as the result of the lookup is dereferenced at once.
  static void SetScript(TCustomCheckerTool* t, const std::string& line) {
    t->Scripts().FindScript("afterExecute")->Lines = {"def afterExecute(self):", line};
  }
  // Returns just the body line set by SetScript, or an empty string when the script has no second
  // line.
  static std::string Script(TCustomCheckerTool* t) {
    const auto& l = t->Scripts().FindScript("afterExecute")->Lines;
    return l.size() > 1 ? l[1] : std::string();
  }
  // Writes the file first and refreshes afterwards, because the template list can only find what
  // is in its folder by then. The folder is set on the first save only. The result is null if the
  // name is not found, which callers check where it matters.
  TToolTemplate* Save(TCustomCheckerTool* t, const std::string& name) {
    std::string file = TemplateFileName(list.TemplateFolder(), name);
    EXPECT_TRUE(SaveToolTemplate(*t, file, "d"));
    if (templates.Folder().empty()) templates.SetFolder(list.TemplateFolder());
    templates.Refresh();
    return templates.FindTemplate(name);
  }
  int Count(const std::string& part) const {
    int k = 0;
    // The comparison adds 0 or 1, so a message counts once even if it holds the text twice.
    for (auto& m : messages) k += m.find(part) != std::string::npos;
    return k;
  }
};

TEST_F(BindingFixture, BindingLoadsAndSavingAgainReloadsBoundTools) {
  auto* src = list.AddTool(0, "TDynTool", "Src");
  auto* bound = list.AddTool(1, "TDynTool", "Bound");
  auto* loose = list.AddTool(2, "TDynTool", "Loose");
  ASSERT_TRUE(src && bound && loose);
  SetScript(src, "  return 1");
  SetScript(loose, "  return 9");
  TToolTemplate* t = Save(src, "Gauge");
  ASSERT_NE(t, nullptr);

  EXPECT_TRUE(bound->CanUseTemplate(t));
  bound->SetTemplate(t);
  EXPECT_EQ(bound->TemplateName(), "Gauge");
  EXPECT_EQ(Script(bound), "  return 1");  // loaded on binding
  // From here on the source is a bound tool too, so only its role as sender can spare it from the
  // reload below.
  src->SetTemplate(t);

  // Saved again from the source tool: every other bound tool reloads, the sender does not.
  SetScript(src, "  return 2");
  // The file now holds "return 2" while the source moves on to 3; had the sender reloaded, it
  // would fall back to 2.
  ASSERT_TRUE(SaveToolTemplate(*src, t->FileName(), "d"));
  SetScript(src, "  return 3");  // edited after saving: the sender keeps its own state
  t->NotifyChanged(src);
  EXPECT_EQ(Script(bound), "  return 2");
  EXPECT_EQ(Script(src), "  return 3");
  EXPECT_EQ(Script(loose), "  return 9");

  // A change of another template leaves the tool alone.
  auto* other = list.AddTool(3, "TDynTool", "Other");
  SetScript(other, "  return 5");
  TToolTemplate* t2 = Save(other, "Other");
  ASSERT_NE(t2, nullptr);
  SetScript(src, "  return 4");
  // The file of the first template now differs from what the bound tool holds, so a reload caused
  // by the wrong template would show as "return 4".
  ASSERT_TRUE(SaveToolTemplate(*src, t->FileName(), "d"));
  t2->NotifyChanged(other);
  EXPECT_EQ(Script(bound), "  return 2");
  EXPECT_EQ(Count(kRecursive), 0);
}

TEST_F(BindingFixture, AttachingWithKeepingKeepsTheToolsOwnCentre) {
  ASSERT_TRUE(RegisterCheckerTool(9201, ToolClassOf<TCentreTool>(), static_cast<TToolGroup>(0)));
  auto* src = static_cast<TCentreTool*>(list.AddTool(0, "TCentreTool", "Src"));
  ASSERT_NE(src, nullptr);
  src->X = 1, src->Size = 7;
  TToolTemplate* t = Save(src, "Centred");
  ASSERT_NE(t, nullptr);
  // Both modes run against one template; list.Count() as the index appends the new tool at the
  // end.
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    auto* tool = static_cast<TCentreTool*>(list.AddTool(list.Count(), "TCentreTool", keep ? "Kept" : "Taken"));
    // Neither number equals the template's X of 1 and Size of 7, so the origin of each value can
    // be told. Keeping gives X 5 and Size 7, not keeping gives X 1 and Size 7.
    tool->X = 5, tool->Size = 2;
    ASSERT_TRUE(AttachToolTemplate(*tool, t, keep));
    EXPECT_EQ(tool->TemplateName(), "Centred");
    EXPECT_FLOAT_EQ(tool->Size, 7);  // the template's settings
    EXPECT_FLOAT_EQ(tool->X, keep ? 5 : 1);
  }
}

TEST_F(BindingFixture, TemplateOfAnotherClassIsRefusedAndOwnSettingsStay) {
  auto* value = list.AddTool(0, "TValueTool", "V");
  auto* dyn = list.AddTool(1, "TDynTool", "D");
  SetScript(value, "  return 1");
  SetScript(dyn, "  return 2");
  TToolTemplate* foreign = Save(value, "ValueTmpl");
  ASSERT_NE(foreign, nullptr);
  // No template is acceptable to a tool, whatever its class.
  EXPECT_TRUE(dyn->CanUseTemplate(nullptr));
  EXPECT_FALSE(dyn->CanUseTemplate(foreign));
  // SetTemplate makes the check itself, so a caller that ignores CanUseTemplate still cannot bind
  // a foreign template.
  dyn->SetTemplate(foreign);
  EXPECT_EQ(dyn->TemplateName(), "");
  EXPECT_EQ(Script(dyn), "  return 2");
  // The query and the refused binding together log one message. A class mismatch is reported with
  // the same text as a real recursion.
  EXPECT_EQ(Count("Recursive Template error. Template ValueTmpl is used in parent tool chain"), 1);
  // Later saves of that template do not reach the refused tool.
  foreign->NotifyChanged(value);
  EXPECT_EQ(Script(dyn), "  return 2");
}

TEST_F(BindingFixture, StoredForeignTemplateNameKeepsTheToolsOwnSettings) {
  auto* value = list.AddTool(0, "TValueTool", "V");
  auto* dyn = list.AddTool(1, "TDynTool", "D");
  SetScript(value, "  return 1");
  SetScript(dyn, "  return 2");
  ASSERT_NE(Save(value, "ValueTmpl"), nullptr);
  TVrkXXInifile store("Vrk");
  list.SaveTools(store, "Tools");
  // Puts the foreign name straight into the stored section, a state that SetTemplate would have
  // refused to create.
  store.WriteString("Tools.D", "ToolTemplate", "ValueTmpl");

  TChecker again(nullptr, &templates);
  again.BasePath = dir.string();
  again.OnWarning = [this](void*, const std::string& t) { messages.push_back(t); };
  again.OnError = again.OnWarning;
  // Drops what was logged before, so the count below covers the loading alone.
  messages.clear();
  again.LoadTools(store, "Tools");
  TCustomCheckerTool* d = again.FindTool("D");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->TemplateName(), "");
  EXPECT_EQ(Script(d), "  return 2");
  EXPECT_EQ(Count(kRecursive), 1);
}

TEST_F(BindingFixture, StoredBindingSurvivesASaveAndLoad) {
  auto* src = list.AddTool(0, "TDynTool", "Src");
  auto* bound = list.AddTool(1, "TDynTool", "Bound");
  SetScript(src, "  return 1");
  TToolTemplate* t = Save(src, "Gauge");
  bound->SetTemplate(t);
  TVrkXXInifile store("Vrk");
  list.SaveTools(store, "Tools");
  // The template changed while the set was stored: the loaded tool takes the file's state.
  SetScript(src, "  return 6");
  // The stored set still has "return 1" for the bound tool, so reading 6 after the load proves
  // that the template file wins over the stored settings.
  ASSERT_TRUE(SaveToolTemplate(*src, t->FileName(), "d"));

  TChecker again(nullptr, &templates);
  again.BasePath = dir.string();
  again.LoadTools(store, "Tools");
  TCustomCheckerTool* b = again.FindTool("Bound");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->TemplateName(), "Gauge");
  EXPECT_EQ(Script(b), "  return 6");
}

TEST_F(BindingFixture, EnclosingToolBoxBoundToTheTemplateRefusesIt) {
  auto* box = list.AddTool(0, "TBoxTool", "Box");
  ASSERT_NE(box, nullptr);
  TToolTemplate* t = Save(box, "BoxTmpl");
  ASSERT_NE(t, nullptr);
  box->SetTemplate(t);
  ASSERT_EQ(box->TemplateName(), "BoxTmpl");
  TChecker& innerList = static_cast<TBoxTool*>(box)->InnerList();
  // The inner list has its own handlers; without forwarding them the refusal would not reach the
  // counted messages.
  innerList.OnWarning = list.OnWarning;
  innerList.OnError = list.OnError;
  auto* inner = innerList.AddTool(0, "TBoxTool", "Inner");
  ASSERT_NE(inner, nullptr);
  // The class fits here, but the enclosing box is already bound to this template, and using it
  // inside would make the template contain itself.
  EXPECT_FALSE(inner->CanUseTemplate(t));
  inner->SetTemplate(t);
  EXPECT_EQ(inner->TemplateName(), "");
  EXPECT_EQ(Count("Recursive Template error. Template BoxTmpl is used in parent tool chain"), 1);
  // A second box at the top level may use it.
  auto* box2 = list.AddTool(1, "TBoxTool", "Box2");
  EXPECT_TRUE(box2->CanUseTemplate(t));
}

TEST_F(BindingFixture, DestroyedToolIsNoLongerNotified) {
  auto* src = list.AddTool(0, "TDynTool", "Src");
  auto* bound = list.AddTool(1, "TDynTool", "Bound");
  TToolTemplate* t = Save(src, "Gauge");
  bound->SetTemplate(t);
  // Index 1 is the bound tool. The source at index 0 stays alive and can still be named as sender.
  list.DeleteTool(1);
  t->NotifyChanged(src);  // must not touch the freed tool
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
// Copying a template into another folder replaces a link planted under its name there and
// never writes through it.
TEST(ToolTemplateFiles, CopyNeverWritesThroughALink) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zyl_tpl_copy_" + std::to_string(::getpid()));
  // Clears leftovers of an earlier run that had the same process id, as an existing link would
  // make create_symlink throw.
  fs::remove_all(dir);
  fs::create_directories(dir / "from");
  fs::create_directories(dir / "to");
  { std::ofstream(dir / "from" / "Part.vrk") << "template"; }
  { std::ofstream(dir / "victim") << "victim"; }
  // The link has the very name that the copy will use. Opening that path for writing would follow
  // it and overwrite the other file.
  fs::create_symlink(dir / "victim", dir / "to" / "Part.vrk");
  TToolTemplate t(nullptr, "d", nullptr, (dir / "from" / "Part.vrk").string());
  ASSERT_TRUE(t.CopyTo((dir / "to").string()));
  // Reads one word, which is enough because both files hold a single word.
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    in >> s;
    return s;
  };
  // The copy has to leave the linked file alone and put a regular file in place of the link;
  // checking the text at the target alone would not tell the two apart.
  EXPECT_EQ(read(dir / "victim"), "victim");
  EXPECT_FALSE(fs::is_symlink(dir / "to" / "Part.vrk"));
  EXPECT_EQ(read(dir / "to" / "Part.vrk"), "template");
  fs::remove_all(dir);
}

}  // namespace zyl
