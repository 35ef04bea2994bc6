// Tool-set sections: version-2 variant sections through load and save, and the section path
// of a tool-box tool asked from either list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XInifile.h"
#include "foundation/XVrk2.h"
#include "TestTools.h"

namespace zyl {
namespace {

// Variants "A", "B", "C"; the current one is stored with the tool.
class TSectionVariants : public TConfigVariantTool {
 public:
  using TConfigVariantTool::TConfigVariantTool;
  std::string ClassName() const override { return "TSectionVariants"; }
  void DefineItems() override { Switching = false; }
  bool Execute(void*) override { return true; }
  int VariantCount() const override { return 3; }
  // Index 2 gives "C". The letters follow the index, so positions 0 to 2 match the count of three.
  std::string VariantName(int i) const override { return std::string(1, char('A' + i)); }
  std::string CurrentVariant() const override { return Current; }
  std::string DefaultVariant() const override { return "A"; }
  void ReadConfig(IXInifile& store, const std::string& section) override {
    TConfigVariantTool::ReadConfig(store, section);
    // The present value serves as the default, so a section without this key leaves the variant
    // unchanged.
    Current = store.ReadString(section, "Current", Current);
  }
  void WriteConfig(IXInifile& store, const std::string& section) override {
    TConfigVariantTool::WriteConfig(store, section);
    store.WriteString(section, "Current", Current);
  }
  std::string Current = "A";
};

// Holds a single number that is stored with the settings. Giving each variant another Level makes
// it visible which variant's section was read or written.
class TSectionLevel : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TSectionLevel"; }
  void DefineItems() override {}
  bool Execute(void*) override { return true; }
  void ReadConfig(IXInifile& store, const std::string& section) override {
    TCustomCheckerTool::ReadConfig(store, section);
    // A missing key keeps the level the tool already has.
    Level = store.ReadInteger(section, "Level", Level);
  }
  void WriteConfig(IXInifile& store, const std::string& section) override {
    TCustomCheckerTool::WriteConfig(store, section);
    store.WriteInteger(section, "Level", Level);
  }
  int Level = 0;
};

struct ToolSetSectionsFixture : ::testing::Test {
  TVrkXXInifile store{"Vrk"};
  std::vector<std::string> messages;
  ToolSetSectionsFixture() {
    // The static initialiser runs once per process, while gtest builds a new fixture for each
    // test, so the two classes are registered a single time.
    static bool done = [] {
      RegisterCheckerTool(941, ToolClassOf<TSectionVariants>("TSectionVariants"), 1);
      RegisterCheckerTool(942, ToolClassOf<TSectionLevel>("TSectionLevel"), 1);
      return true;
    }();
    (void)done;
    testtools::RegisterTestTools();
  }
  void Hook(TChecker& l) {
    // The handlers refer to the fixture. Lists are locals of the tests and are gone before it is
    // destroyed.
    l.OnGetConfigStore = [this](TChecker&, IXInifile*& st, std::string& sec) {
      st = &store;
      sec = "Tools";
    };
    // OnInfo is not hooked, so messages holds only warnings and errors.
    auto note = [this](void*, const std::string& t) { messages.push_back(t); };
    l.OnWarning = note;
    l.OnError = note;
  }
  // Gives -1 for a missing section or key, which no test stores as a level; a lost variant is thus
  // told apart from level 0.
  int Level(const std::string& section) { return store.ReadInteger(section, "Level", -1); }
};

// Versions 2 and 3 share one layout: a version-2 set keeps every variant through load and save.
TEST_F(ToolSetSectionsFixture, VariantIndexIsThePositionOfTheCurrentVariant) {
  TChecker list;
  auto* v = static_cast<TSectionVariants*>(list.AddTool(0, "TSectionVariants", "V"));
  TCustomCheckerTool* u = list.AddTool(1, "TSectionLevel", "U");
  EXPECT_EQ(u->VariantIndex(), 0);  // no variant tool
  u->SetConfigVariant(v);
  // "Z" and the empty name match no variant and give 0, which is also the position of the default
  // "A".
  const std::pair<const char*, int> cases[] = {{"A", 0}, {"C", 2}, {"B", 1}, {"Z", 0}, {"", 0}};
  for (const auto& [current, index] : cases) {
    // The field is changed directly, without telling u, so the index has to be worked out from the
    // current name on each call.
    v->Current = current;
    EXPECT_EQ(u->VariantIndex(), index) << current;
  }
}

TEST_F(ToolSetSectionsFixture, Version2VariantsSurviveLoadAndSave) {
  // Version 2: U holds variant A in its own keys, B and C in "[:B]" and "[:C]".
  store.WriteInteger("Tools", "CfgVer", 2);
  store.WriteInteger("Tools.[:XIndex]", "V", 0);
  store.WriteInteger("Tools.[:XIndex]", "U", 1);
  store.WriteString("Tools.V", "Tool", "TSectionVariants");
  store.WriteString("Tools.V", "Current", "A");
  store.WriteString("Tools.U", "Tool", "TSectionLevel");
  store.WriteString("Tools.U", "ConfigVariant", "V");
  store.WriteInteger("Tools.U", "Level", 1);
  store.WriteString("Tools.U.[:B]", "Tool", "TSectionLevel");
  store.WriteInteger("Tools.U.[:B]", "Level", 7);
  store.WriteString("Tools.U.[:C]", "Tool", "TSectionLevel");
  store.WriteInteger("Tools.U.[:C]", "Level", 3);
  // Keeps the version 2 text, because the store is converted later and the second half of the test
  // needs the old form again.
  const std::string v2 = store.GetSectionXml("Tools");
  // These are the section names of the present layout. They differ from the literal "[:B]" and
  // "[:C]" written above.
  const std::string b = "Tools.U." + TChecker::VariantSection("B");
  const std::string c = "Tools.U." + TChecker::VariantSection("C");

  TChecker list;
  Hook(list);
  ASSERT_TRUE(list.LoadTools(store, "Tools"));
  ASSERT_EQ(list.Count(), 2);
  auto* u = dynamic_cast<TSectionLevel*>(list.FindTool("U"));
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->ConfigVariant(), list.FindTool("V"));
  // V's current variant is A, whose values lie in U's own keys, hence level 1.
  EXPECT_EQ(u->Level, 1);
  // Variant B is already found under its new name before anything is saved, so loading a version 2
  // set converts the store.
  EXPECT_EQ(Level(b), 7);
  list.SaveTools(store, "Tools");
  EXPECT_EQ(store.ReadInteger("Tools", "CfgVer", 0), 4);
  EXPECT_EQ(Level(b), 7);
  EXPECT_EQ(Level(c), 3);
  // After saving, A has a variant section as well, holding the same level as the tool itself.
  EXPECT_EQ(Level("Tools.U." + TChecker::VariantSection("A")), 1);

  // Saving straight over the version-2 text converts first as well.
  store.SetSectionXml("Tools", v2);
  // The tool in memory holds only variant A's level. The 7 and the 3 can therefore only come from
  // the old text, which has to be converted before the save writes over it.
  list.SaveTools(store, "Tools");
  EXPECT_EQ(Level(b), 7);
  EXPECT_EQ(Level(c), 3);
  EXPECT_FALSE(store.SectionExists("Tools.U.[:B]"));
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// A tool of a toolbox lies under the toolbox's section and the inner list's section name,
// whichever list is asked.
TEST_F(ToolSetSectionsFixture, ToolboxToolSectionPathFromEitherList) {
  TChecker list;
  Hook(list);
  auto* box = dynamic_cast<TCustomToolBox*>(list.AddTool(0, "TBoxTool", "Box"));
  ASSERT_NE(box, nullptr);
  // The inner tool is added to the box's own list; the outer list holds only the box.
  TCustomCheckerTool* inner = box->InnerList().AddTool(0, "TValueTool", "In");
  ASSERT_NE(inner, nullptr);
  list.SaveTools(store, "Tools");
  // Built from the parts: the set's section, the box, the inner list's section name, then the
  // tool.
  const std::string want = "Tools.Box." + box->InnerList().SectionName + ".In";
  std::string path;
  // Asked from the inside, the path must still start at the outermost section and include the box.
  box->InnerList().ToolSectionPath(store, "Tools", path, inner);
  EXPECT_EQ(path, want);
  // Emptied so that the second result cannot be the text left by the first call.
  path.clear();
  // The outer list does not hold this tool directly, yet it must give the same path, passing
  // through the box.
  list.ToolSectionPath(store, "Tools", path, inner);
  EXPECT_EQ(path, want);
}

}  // namespace
}  // namespace zyl
