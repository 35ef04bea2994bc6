/*
 * Checks how a tool list keeps separate settings per variant. One tool names the variants and the
 * current one, a second is linked to it, and a third is not and must stay untouched. On a switch
 * the list stores the linked tool's settings under the old variant and reads those of the new one,
 * all in a store that it gets through a callback. Renaming, deleting and the conversion of version
 * 3 sets work on the same stored sections, and shared counters record the events of each
 * operation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XInifile.h"
#include "foundation/XVrk2.h"

using namespace zyl;

namespace {

// Variants by name; the current one is stored with the tool.
class TNamedVariants : public TConfigVariantTool {
 public:
  using TConfigVariantTool::TConfigVariantTool;
  std::string ClassName() const override { return "TNamedVariants"; }
  void DefineItems() override { Switching = false; }
  bool Execute(void*) override { return true; }
  int VariantCount() const override { return static_cast<int>(Names.size()); }
  std::string VariantName(int i) const override { return Names.at(i); }
  std::string CurrentVariant() const override { return Current; }
  std::string DefaultVariant() const override { return Names.empty() ? "" : Names.front(); }
  void ReadConfig(IXInifile& store, const std::string& section) override {
    // The base class reads and writes its own settings first; the current variant is added on top.
    TConfigVariantTool::ReadConfig(store, section);
    Current = store.ReadString(section, "Current", Current);
  }
  void WriteConfig(IXInifile& store, const std::string& section) override {
    TConfigVariantTool::WriteConfig(store, section);
    store.WriteString(section, "Current", Current);
  }
  std::vector<std::string> Names{"A", "B", "C"};
  std::string Current = "A";
};

// One setting that follows the variant and one that must not change on a switch.
class TLevelTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TLevelTool"; }
  void DefineItems() override {}
  bool Execute(void*) override { return true; }
  // Level is read every time, Fixed only outside a switch. WriteConfig stores both in either case,
  // so it is this reader that keeps Fixed from following the variant.
  void ReadConfig(IXInifile& store, const std::string& section) override {
    TCustomCheckerTool::ReadConfig(store, section);
    Level = store.ReadInteger(section, "Level", Level);
    if (VariantSwitching()) ++ReadsWhileSwitching;
    else Fixed = store.ReadInteger(section, "Fixed", Fixed);
  }
  void WriteConfig(IXInifile& store, const std::string& section) override {
    TCustomCheckerTool::WriteConfig(store, section);
    store.WriteInteger(section, "Level", Level);
    store.WriteInteger(section, "Fixed", Fixed);
  }
  int Level = 0;
  int Fixed = 0;
  int ReadsWhileSwitching = 0;
};

void RegisterVariantTools() {
  // A local static is initialised once per process, so the classes are registered once although
  // each fixture calls this.
  static bool done = [] {
    RegisterCheckerTool(931, ToolClassOf<TNamedVariants>("TNamedVariants"), 1);
    RegisterCheckerTool(932, ToolClassOf<TLevelTool>("TLevelTool"), 1);
    return true;
  }();
  (void)done;
}

struct ToolVariantsFixture : ::testing::Test {
  // Declared before the list so that it is destroyed after it, as the callback hands out its
  // address.
  TVrkXXInifile store{"Vrk"};
  TChecker list;
  int changed = 0, variantChanged = 0;
  std::vector<std::string> messages;
  TNamedVariants* variants = nullptr;
  TLevelTool* user = nullptr;
  TLevelTool* other = nullptr;

  ToolVariantsFixture() {
    RegisterVariantTools();
    Hook(list);
  }
  // Further lists are hooked up in the same way, so they all use one store and add to the same
  // counters and messages.
  void Hook(TChecker& l) {
    // Lets the list find its section by itself, since SwitchVariant, RenameVariant and
    // DeleteVariant are not given a store.
    l.OnGetConfigStore = [this](TChecker&, IXInifile*& st, std::string& sec) {
      st = &store;
      sec = "Tools";
    };
    l.OnChanged.Connect([this](TChecker&) { ++changed; }).Release();
    l.OnVariantChanged = [this](TChecker&, TConfigVariantTool&) { ++variantChanged; };
    auto note = [this](void*, const std::string& t) { messages.push_back(t); };
    l.OnWarning = note;
    l.OnError = note;
  }
  // V (variants), U (uses them), O (does not).
  void Build() {
    variants = static_cast<TNamedVariants*>(list.AddTool(0, "TNamedVariants", "V"));
    user = static_cast<TLevelTool*>(list.AddTool(1, "TLevelTool", "U"));
    other = static_cast<TLevelTool*>(list.AddTool(2, "TLevelTool", "O"));
    ASSERT_TRUE(variants && user && other);
    // The link must exist before the set is saved and switched, because it alone makes the tool
    // follow the variants.
    user->SetConfigVariant(variants);
    ASSERT_EQ(user->ConfigVariant(), variants);
    user->Level = 1;
    user->Fixed = 42;
    other->Level = 9;
    list.SaveTools(store, "Tools");
  }
  void Switch(const std::string& to) {
    // The old name has to be taken before it is overwritten. The list finds the new variant in the
    // tool and needs the old one to know where to store the settings in use.
    std::string old = variants->Current;
    variants->Current = to;
    list.SwitchVariant(*variants, old);
  }
  // -1 stands for a missing key, as no test uses it as a level.
  int StoredLevel(const std::string& section) { return store.ReadInteger(section, "Level", -1); }
  static std::string VariantOf(const std::string& tool, const std::string& variant) {
    return "Tools." + tool + "." + TChecker::VariantSection(variant);
  }
};

TEST_F(ToolVariantsFixture, ToolVariantsSwitchKeepsEachVariantsSettings) {
  Build();
  Switch("B");  // B has no section yet: the default variant A is applied
  // Leaving A stored its level of 1, and the tool still has 1 because B had nothing of its own to
  // load.
  EXPECT_EQ(StoredLevel(VariantOf("U", "A")), 1);
  EXPECT_EQ(user->Level, 1);
  user->Level = 7;  // edited while B is current
  Switch("A");
  EXPECT_EQ(StoredLevel(VariantOf("U", "B")), 7);
  EXPECT_EQ(user->Level, 1);
  EXPECT_EQ(StoredLevel("Tools.U"), 1);  // the tool's own keys hold the current variant
  Switch("B");
  EXPECT_EQ(user->Level, 7);
  EXPECT_EQ(StoredLevel("Tools.U"), 7);

  // The link survives, the switch is visible to the tool's reader, and nothing else moved.
  EXPECT_EQ(user->ConfigVariant(), variants);
  // Shows that VariantSwitching was true while the settings were read, which is why Fixed is still
  // 42.
  EXPECT_GT(user->ReadsWhileSwitching, 0);
  EXPECT_FALSE(variants->Switching);
  EXPECT_EQ(user->Fixed, 42);
  EXPECT_EQ(other->Level, 9);
  // The tool without a link gets no variant section at all.
  EXPECT_FALSE(store.SectionExists(VariantOf("O", "A")));
  // Three switches, each raising both events once.
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(variantChanged, 3);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ToolVariantsFixture, ToolVariantsRenameAndDeleteTouchOnlyTheNamedVariant) {
  Build();
  Switch("B");
  user->Level = 7;
  Switch("A");
  ASSERT_TRUE(store.SectionExists(VariantOf("U", "B")));
  // The two switches above were counted too; from here only rename, switch and delete count.
  changed = 0;

  list.RenameVariant(*variants, "B", "Bee");
  EXPECT_FALSE(store.SectionExists(VariantOf("U", "B")));
  EXPECT_EQ(StoredLevel(VariantOf("U", "Bee")), 7);
  EXPECT_EQ(StoredLevel(VariantOf("U", "A")), 1);
  // Renaming a variant that no tool stored changes nothing but still tells the owner.
  list.RenameVariant(*variants, "Missing", "Other");
  EXPECT_FALSE(store.SectionExists(VariantOf("U", "Other")));
  EXPECT_EQ(changed, 2);

  // RenameVariant moved the stored sections only, so the names and the current variant are set
  // here before the switch.
  variants->Names = {"A", "Bee", "C"};
  variants->Current = "Bee";
  list.SwitchVariant(*variants, "A");
  EXPECT_EQ(user->Level, 7);

  list.DeleteVariant(*variants, "A");
  EXPECT_FALSE(store.SectionExists(VariantOf("U", "A")));
  EXPECT_TRUE(store.SectionExists(VariantOf("U", "Bee")));
  // Deleting removes the stored section of A; the settings in use belong to Bee and stay at 7.
  EXPECT_EQ(user->Level, 7);
  // Two renames, one switch and one delete.
  EXPECT_EQ(changed, 4);
}

TEST_F(ToolVariantsFixture, ToolVariantsOperationsIgnoreToolsThatAreNoVariantTool) {
  Build();
  // Comparing the whole text catches a change anywhere in the set, not just in the linked tool.
  std::string before = store.GetSectionXml("Tools");
  list.SwitchVariant(*other, "A");
  list.RenameVariant(*other, "A", "Z");
  list.DeleteVariant(*other, "A");
  EXPECT_EQ(store.GetSectionXml("Tools"), before);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(variantChanged, 0);
}

// A version-3 set keeps the other variants in "[:name]" beside the tool's own keys.
TEST_F(ToolVariantsFixture, ToolVariantsVersion3SetIsConvertedOnLoadAndSave) {
  Build();
  Switch("B");
  user->Level = 7;
  Switch("C");
  user->Level = 3;
  // Ends on A, with levels 1 for A, 7 for B and 3 for C. Being distinct, they show later which
  // section a value came from.
  Switch("A");
  list.SaveTools(store, "Tools");
  // Rewrite as version 3: A current in the tool's keys, B and C as "[:B]" and "[:C]".
  TXVrk2* doc = store.GetObject();
  ASSERT_NE(doc, nullptr);
  for (const char* v : {"B", "C"})
    doc->CopySection(VariantOf("U", v), std::string("Tools.U.[:") + v + "]");
  // Must follow the copying, as B and C are taken from this section. Without it only the version 3
  // layout remains.
  store.EraseSection("Tools.U.[:Variants]");
  store.WriteInteger("Tools", "CfgVer", 3);
  // Kept for the last part, because loading converts the store in place.
  const std::string v3 = store.GetSectionXml("Tools");

  TChecker loaded;
  Hook(loaded);
  ASSERT_TRUE(loaded.LoadTools(store, "Tools"));
  ASSERT_EQ(loaded.Count(), 3);
  auto* u = dynamic_cast<TLevelTool*>(loaded.FindTool("U"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->ConfigVariant(), loaded.FindTool("V"));
  EXPECT_EQ(u->Level, 1);
  // In the old layout A existed only in the tool's own keys, so the conversion has to create its
  // section as well.
  EXPECT_EQ(StoredLevel(VariantOf("U", "A")), 1);
  EXPECT_EQ(StoredLevel(VariantOf("U", "B")), 7);
  EXPECT_EQ(StoredLevel(VariantOf("U", "C")), 3);
  EXPECT_FALSE(store.SectionExists("Tools.U.[:B]"));
  EXPECT_FALSE(store.SectionExists("Tools.U.[:C]"));

  // Saving writes version 4 and keeps every variant.
  loaded.SaveTools(store, "Tools");
  EXPECT_EQ(store.ReadInteger("Tools", "CfgVer", 0), 4);
  EXPECT_EQ(StoredLevel(VariantOf("U", "B")), 7);
  EXPECT_EQ(StoredLevel(VariantOf("U", "C")), 3);
  auto* v = dynamic_cast<TNamedVariants*>(loaded.FindTool("V"));
  ASSERT_NE(v, nullptr);
  v->Current = "C";
  loaded.SwitchVariant(*v, "A");
  EXPECT_EQ(u->Level, 3);

  // Saving straight over the version-3 text converts before it writes: no variant is lost.
  TChecker plain;
  Hook(plain);
  auto* pv = static_cast<TNamedVariants*>(plain.AddTool(0, "TNamedVariants", "V"));
  auto* pu = static_cast<TLevelTool*>(plain.AddTool(1, "TLevelTool", "U"));
  ASSERT_TRUE(pv && pu);
  pu->SetConfigVariant(pv);
  pu->Level = 1;
  // Restores the old text after the new list is built. That list knows only level 1 of the current
  // variant, so B and C can come from nowhere but this text.
  store.SetSectionXml("Tools", v3);
  plain.SaveTools(store, "Tools");
  EXPECT_EQ(StoredLevel(VariantOf("U", "A")), 1);
  EXPECT_EQ(StoredLevel(VariantOf("U", "B")), 7);
  EXPECT_EQ(StoredLevel(VariantOf("U", "C")), 3);
  EXPECT_FALSE(store.SectionExists("Tools.U.[:B]"));
  EXPECT_TRUE(messages.empty());
}

}  // namespace
