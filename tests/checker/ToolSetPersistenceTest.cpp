/*
 * Saves tool sets to a store and to files, loads them back, and compares both the tools and the
 * stored text. The fixture ties a list to the "Tools" section of a store and gathers warnings,
 * errors and infos in one vector, so tests can require exact message counts as well as results.
 * Tests that need a second list give it a store of its own through Hook. The template tests at the
 * end use no fixture and check which names and files are accepted as templates.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolTemplates.h"
#include "foundation/SectionPath.h"
#include "foundation/VrkXXInifile.h"
#include "TestTools.h"

namespace zyl {
namespace {

using namespace testtools;
namespace fs = std::filesystem;

struct PersistFixture : ::testing::Test {
  // Declared before the list and therefore destroyed after it; the list's handlers hold references
  // to the store and to the messages.
  TVrkXXInifile store{"Vrk"};
  std::vector<std::string> messages;
  TChecker list;
  PersistFixture() {
    RegisterTestTools();
    Hook(list, store);
  }
  void Hook(TChecker& l, TVrkXXInifile& s) {
    l.OnGetConfigStore = [&s](TChecker&, IXInifile*& st, std::string& sec) {
      st = &s;
      sec = "Tools";
    };
    auto note = [this](void*, const std::string& t) { messages.push_back(t); };
    l.OnWarning = note;
    l.OnError = note;
    l.OnInfo = note;
  }
  // Counts the messages that contain the text, not its occurrences: a message that holds it twice
  // still adds 1.
  int Count(const std::string& part) const {
    int n = 0;
    for (auto& m : messages) n += m.find(part) != std::string::npos;
    return n;
  }
};

TEST_F(PersistFixture, ToolSetVersion4ReloadsIdentically) {
  auto* v = list.AddTool(0, "TValueTool", "V");
  auto* r = list.AddTool(1, "TRefTool", "R");
  auto* s = list.AddTool(2, "TShapeTool", "S");
  ASSERT_TRUE(v && r && s);
  s->SetReference(r);
  s->SetResultReference(v);
  s->SetGuardText("V");
  s->Description = "a shape, with \"quotes\"";
  s->ImageIndex = 2;
  s->Scripts().FindScript("afterExecute")->Lines = {"def afterExecute(self):", "  return 1"};
  list.SaveTools(store, "Tools");
  std::string first = store.GetSectionXml("Tools");
  EXPECT_EQ(store.ReadInteger("Tools", "CfgVer", 0), 4);
  // The index records each tool's position under its name; S was added third and so stands at 2.
  EXPECT_EQ(store.ReadInteger("Tools.[:XIndex]", "S", -1), 2);

  TVrkXXInifile other("Vrk");
  // The text goes into a separate store and list, so nothing seen below can be left over from the
  // first pair.
  other.SetSectionXml("Tools", first);
  TChecker list2;
  Hook(list2, other);
  ASSERT_TRUE(list2.LoadTools(other, "Tools"));
  ASSERT_EQ(list2.Count(), 3);
  TCustomCheckerTool* s2 = list2.FindTool("S");
  ASSERT_NE(s2, nullptr);
  // References are compared with the tools of the second list: names have to be resolved to the
  // newly created objects.
  EXPECT_EQ(s2->Reference(), list2.FindTool("R"));
  EXPECT_EQ(s2->ResultReference(), list2.FindTool("V"));
  EXPECT_EQ(s2->GetGuardText(), "V");
  EXPECT_EQ(s2->Description, "a shape, with \"quotes\"");
  EXPECT_EQ(s2->Scripts().FindScript("afterExecute")->Lines.size(), 2u);
  list2.SaveTools(other, "Tools");
  // Saving again must give the same text. This covers the rest of the stored state too, beyond the
  // properties checked one by one above.
  EXPECT_EQ(other.GetSectionXml("Tools"), first);
  EXPECT_TRUE(messages.empty());
}

TEST_F(PersistFixture, ToolSetVersion1IsReadAndConverted) {
  // Version 1 keeps a tool count, numbered sections and the name as a key. There is no CfgVer
  // here, and ConfigVersion answers 1 for this layout.
  store.WriteInteger("Tools", "NoOfTools", 2);
  store.WriteString("Tools.Tool0", "Tool", "TValueTool");
  store.WriteString("Tools.Tool0", "Name", "First");
  store.WriteString("Tools.Tool1", "Tool", "TRefTool");
  store.WriteString("Tools.Tool1", "Name", "Second");
  store.WriteString("Tools.Tool1", "Reference", "First");
  EXPECT_EQ(TChecker::ConfigVersion(store, "Tools"), 1);
  ASSERT_TRUE(list.LoadTools(store, "Tools"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetTool(0)->GetName(), "First");
  EXPECT_EQ(list.GetTool(1)->Reference(), list.GetTool(0));
  std::string path;
  // Asked after loading but before saving, the path still has the numbered form, so loading has
  // left the old layout in the store.
  list.ToolSectionPath(store, "Tools", path, list.GetTool(1));
  EXPECT_EQ(path, "Tools.Tool1");
  // Saving is the step that converts: sections are now named after the tools, and the count and
  // the numbered sections are gone.
  list.SaveTools(store, "Tools");
  EXPECT_EQ(TChecker::ConfigVersion(store, "Tools"), 4);
  EXPECT_FALSE(store.ValueExists("Tools", "NoOfTools"));
  EXPECT_FALSE(store.SectionExists("Tools.Tool0"));
  EXPECT_EQ(store.ReadString("Tools.Second", "Reference", ""), "First");
}

TEST_F(PersistFixture, ToolSetEmptyAndUnindexedSectionsLoadNothing) {
  // A store without the section counts as an empty set, not as a failure.
  EXPECT_TRUE(list.LoadTools(store, "Tools"));
  EXPECT_EQ(list.Count(), 0);
  store.WriteString("Tools.A", "Tool", "TValueTool");  // no [:XIndex]
  // The index decides what is loaded. A tool section without an entry there is passed over, and
  // the result is still true.
  EXPECT_TRUE(list.LoadTools(store, "Tools"));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(PersistFixture, ToolSetBadInputLoadsWhatItCanAndReportsEachProblemOnce) {
  // Writes the two parts that make a tool loadable, its class and its index position. An empty
  // class gives a damaged entry.
  auto tool = [&](const std::string& name, const std::string& cls, int pos) {
    store.WriteString(JoinSectionPath({"Tools", name}), "Tool", cls);
    store.WriteInteger("Tools.[:XIndex]", name, pos);
  };
  tool("A", "TValueTool", 0);
  // A is loaded before B exists, so this name is unknown and A ends up without a reference. B can
  // then refer to A, which leaves no cycle.
  store.WriteString("Tools.A", "Reference", "B");  // forward (and, with B, cyclic)
  tool("B", "TRefTool", 1);
  store.WriteString("Tools.B", "Reference", "A");
  tool("U", "TNoSuchTool", 2);
  tool("C", "TShapeTool", 3);
  // C has two bad links but a valid class, so it is loaded without them and each link gives its
  // own message.
  store.WriteString("Tools.C", "Reference", "Missing");
  store.WriteString("Tools.C", "ConfigVariant", "A");  // not a variant tool
  tool("D", "", 4);                                      // damaged: no class
  ASSERT_TRUE(list.LoadTools(store, "Tools"));
  // A, B and C remain; U has an unknown class and D has none.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.FindTool("A")->Reference(), nullptr);
  EXPECT_EQ(list.FindTool("B")->Reference(), list.FindTool("A"));
  EXPECT_EQ(list.FindTool("C")->Reference(), nullptr);
  EXPECT_EQ(Count("unknown state B"), 1);
  EXPECT_EQ(Count("unknown state Missing"), 1);
  EXPECT_EQ(Count("unknown type variant A"), 1);
  EXPECT_EQ(Count("TNoSuchTool"), 1);
  EXPECT_EQ(Count("Duplicate or unknown tool name D"), 1);
  // The total rules out extra messages: one each for B, Missing, the variant A, TNoSuchTool and D.
  EXPECT_EQ(messages.size(), 5u);
  // Saving drops what did not load.
  list.SaveTools(store, "Tools");
  EXPECT_FALSE(store.SectionExists("Tools.U"));
  EXPECT_FALSE(store.ValueExists("Tools.[:XIndex]", "U"));
}

TEST_F(PersistFixture, ToolSetFilesReportWriteFailures) {
  list.AddTool(0, "TValueTool", "V");
  fs::path dir = fs::temp_directory_path() / ("zyl_exec_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string file = (dir / "set.vrk").string();
  list.SaveTools(store, "Tools");  // the file gets what the store holds
  EXPECT_TRUE(list.SaveToFile(file, "Set"));
  // Other sections of an existing file stay.
  TVrkXXInifile f("Tools");
  ASSERT_TRUE(f.LoadFromFile(file));
  // Adds a section the tool set knows nothing about. The next SaveToFile must replace only its own
  // section for "Keep" to survive.
  f.WriteString("Keep", "K", "1");
  ASSERT_TRUE(f.SaveToFile(file));
  EXPECT_TRUE(list.SaveToFile(file, "Set"));
  TChecker list2;
  TVrkXXInifile store2("Vrk");
  // LoadFromFile gets a second list with its own store, so the single tool counted below can only
  // come from the file.
  Hook(list2, store2);
  EXPECT_TRUE(list2.LoadFromFile(file, "Set"));
  EXPECT_EQ(list2.Count(), 1);
  TVrkXXInifile g("Tools");
  ASSERT_TRUE(g.LoadFromFile(file));
  EXPECT_EQ(g.ReadString("Keep", "K", ""), "1");
  // Drops earlier messages, so the count below belongs to the failing save alone.
  messages.clear();
  // The parent folders do not exist, so the file cannot be created. The message has to name both
  // the path and the set.
  std::string bad = (dir / "no" / "such" / "dir" / "x.vrk").string();
  EXPECT_FALSE(list.SaveToFile(bad, "Set"));
  EXPECT_EQ(Count("SaveToFile : " + bad + " [Set] failed"), 1);
  fs::remove_all(dir);
}

TEST_F(PersistFixture, ToolSettingsForeignClassIsReportedOnce) {
  auto* v = list.AddTool(0, "TValueTool", "V");
  v->Description = "kept";
  store.WriteString("Tools.V", "Tool", "TRefTool");
  store.WriteString("Tools.V", "Description", "changed");
  // The store names another class for V, so the settings are refused as a whole: the description
  // stays "kept", although a new value stands beside the wrong class.
  v->ReadSettings(store, "Tools.V");
  EXPECT_EQ(v->Description, "kept");
  EXPECT_EQ(Count("Configuration error - unknown tool TRefTool or wrong name V"), 1);
  EXPECT_EQ(messages.size(), 1u);
}

TEST(ToolTemplatesTest, NamesNeverLeaveTheFolder) {
  // Backslash and drive forms are refused whatever the platform's separator is, and "a..b" is
  // refused although it names no parent folder. Each refusal gives a reason, and TemplateFileName
  // answers with an empty path instead of building one.
  for (const char* bad : {"", "..", ".", "../x", "a/b", "a\\b", "/etc/passwd", "C:x", "a..b"}) {
    std::string why;
    EXPECT_FALSE(IsValidTemplateName(bad, &why)) << bad;
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(TemplateFileName("/tmp/t", bad), "") << bad;
  }
  EXPECT_TRUE(IsValidTemplateName("Blob 2 (wide)"));
  EXPECT_EQ(TemplateFileName("/tmp/t", "Blob"), "/tmp/t/Blob.vrk");
}

TEST(ToolTemplatesTest, SaveListAndRefuseEscapes) {
  RegisterTestTools();
  fs::path dir = fs::temp_directory_path() / ("zyl_tmpl_" + std::to_string(::getpid()));
  TToolTemplateList templates;
  TChecker list(nullptr, &templates);
  // Templates are kept in a "Templates" folder below this path, which does not exist yet.
  list.BasePath = dir.string();
  std::vector<std::string> warnings;
  list.OnWarning = [&](void*, const std::string& t) { warnings.push_back(t); };
  auto* v = list.AddTool(0, "TVariantTool", "V");
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(SaveToolTemplateAs(*v, "../escape", "d", true, {}));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Template name may not contain path separators"), std::string::npos);
  // Seen from the Templates folder, "../escape" would land directly in dir, so that is where the
  // test looks for a stray file.
  EXPECT_FALSE(fs::exists(dir / "escape.vrk"));
  EXPECT_TRUE(SaveToolTemplateAs(*v, "Good", "desc", true, {}));  // creates the folder
  ASSERT_EQ(templates.Count(), 1);
  EXPECT_EQ(templates.GetTemplate(0)->Description(), "desc");
  EXPECT_EQ(templates.GetTemplate(0)->ToolClass()->ClassName, "TVariantTool");
  EXPECT_FALSE(templates.GetTemplate(0)->Rename("../../up"));
  // The name is taken, so the callback is asked, and its false declines the overwrite. The old
  // description must remain.
  EXPECT_FALSE(SaveToolTemplateAs(*v, "Good", "other", true, [](const std::string&) { return false; }));
  EXPECT_EQ(templates.GetTemplate(0)->Description(), "desc");
  // A file with two tool sections is no template.
  TVrkXXInifile two("Tools");
  two.WriteString("A", "Tool", "TValueTool");
  two.WriteString("B", "Tool", "TValueTool");
  two.WriteInteger("[:XIndex]", "A", 0);
  two.WriteInteger("[:XIndex]", "B", 1);
  ASSERT_TRUE(two.SaveToFile((dir / "Templates" / "Two.vrk").string()));
  // Reads the folder again. The new file has two index entries and is left out, so "Good" is still
  // the only template.
  templates.Refresh();
  EXPECT_EQ(templates.Count(), 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zyl
