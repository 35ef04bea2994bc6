// Mutated tool-set documents: loading never crashes or throws, and every indexed tool that
// does not come back is named in a reported message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolTemplates.h"
#include "foundation/SectionPath.h"
#include "foundation/VrkXXInifile.h"
#include "TestTools.h"

namespace zyl {
namespace {

using namespace testtools;

// A few text mutations of a document: cut, flipped byte, duplicated or deleted piece, and
// the characters that unbalance XML and reference lists.
std::string Mutate(std::mt19937& rng, std::string s) {
  // Returns 0 for n = 0 instead of dividing by zero, so a text that an earlier step emptied can
  // still be mutated.
  auto below = [&](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
  // Besides markup characters the tokens include 2147483648, one more than a signed 32-bit integer
  // holds, and the byte 0xFF, which cannot occur in valid UTF-8.
  static const char* kTokens[] = {"<", ">", "\"", "&", "=", ";", "(", ")", ".", "[:XIndex]", "-1",
                                  "2147483648", "99999", "nan", "\xff", "Tool", "Reference"};
  for (int k = 0, n = 1 + static_cast<int>(below(3)); k < n; ++k) {
    // The position may equal the length. That suits resize, insert and erase, which accept the end
    // of the string; only indexing needs a smaller value.
    size_t p = below(s.size() + 1);
    switch (below(5)) {
      case 0: s.resize(p); break;
      case 1:
        // The modulo folds the end position back into range, and the shift flips exactly one bit
        // of that byte.
        if (!s.empty()) s[p % s.size()] ^= static_cast<char>(1 << below(8));
        break;
      case 2: s.erase(p, 1 + below(24)); break;
      // substr makes a copy first, so inserting a piece of the string into itself is well defined.
      // On an empty string the piece is empty.
      case 3: s.insert(p, s.substr(below(s.size()), 1 + below(80))); break;
      default: s.insert(p, kTokens[below(sizeof kTokens / sizeof *kTokens)]); break;
    }
  }
  return s;
}

struct ToolSetFuzz : ::testing::Test {
  std::vector<std::string> messages;
  ToolSetFuzz() { RegisterTestTools(); }
  // The handlers keep a reference to the store, so it has to outlive the list. The tests therefore
  // declare the store first.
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
  // A plain substring search over the messages gathered since the last clear; the wording around
  // the name does not matter.
  bool Mentioned(const std::string& name) const {
    for (const std::string& m : messages)
      if (m.find(name) != std::string::npos) return true;
    return false;
  }
  // A tool set document with references, a guard, scripts and several classes.
  std::string Seed() {
    TVrkXXInifile store("Vrk");
    TChecker list;
    Hook(list, store);
    auto* v = list.AddTool(0, "TValueTool", "ValOne");
    auto* r = list.AddTool(1, "TRefTool", "RefTwo");
    auto* s = list.AddTool(2, "TShapeTool", "ShapeThree");
    list.AddTool(3, "TDynTool", "DynFour");
    list.AddTool(4, "TBoxTool", "BoxFive");
    // The shape at index 2 refers only to tools at lower indexes, so each name can be resolved
    // while the set loads in order.
    s->SetReference(r);
    s->SetResultReference(v);
    s->SetGuardText("ValOne");
    s->Description = "a shape, with \"quotes\"";
    s->Scripts().FindScript("afterExecute")->Lines = {"def afterExecute(self):", "  return 1"};
    list.SaveTools(store, "Tools");
    return store.GetSectionXml("Tools");
  }
};

}  // namespace

TEST_F(ToolSetFuzz, MutatedDocumentsLoadOrReport) {
  const std::string seed = Seed();
  ASSERT_FALSE(seed.empty());
  // A fixed seed makes a failing round repeatable; the mutated text is printed with the failure as
  // well.
  std::mt19937 rng(2024);
  int loaded = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string text = Mutate(rng, seed);
    TVrkXXInifile store("Vrk");
    try {
      store.SetSectionXml("Tools", text);
    } catch (const std::exception&) {
      // Refused texts are not counted as loaded. The check after the loop needs more than 60 that
      // were, so the test cannot pass by having nearly all texts refused.
      continue;  // the store refused the text
    }
    messages.clear();
    TChecker list;
    Hook(list, store);
    bool ok = false;
    ASSERT_NO_THROW(ok = list.LoadTools(store, "Tools")) << text;
    // LoadTools answers true even for a damaged set; what went wrong is told through messages.
    ASSERT_TRUE(ok);
    ++loaded;
    std::vector<std::string> names;
    if (OrderedSections(store, "Tools", names)) {
      for (const std::string& name : names) {
        EXPECT_TRUE(list.FindTool(name) || Mentioned(name))
            << "tool " << name << " vanished without a message in\n" << text;
      }
    }
    // Whatever loaded saves and loads again.
    ASSERT_NO_THROW(list.SaveTools(store, "Tools"));
    TChecker again;
    Hook(again, store);
    ASSERT_NO_THROW(again.LoadTools(store, "Tools"));
    // The counts must agree: a tool that survived the damaged load has to be written in a form
    // that loads again.
    EXPECT_EQ(again.Count(), list.Count()) << text;
  }
  EXPECT_GT(loaded, 60);
}

// Well-formed documents with damaged content: keys rewritten with junk, index positions out
// of range, sections and keys removed, class names swapped.
TEST_F(ToolSetFuzz, DamagedContentLoadsOrReports) {
  const std::string seed = Seed();
  std::mt19937 rng(2026);
  auto below = [&](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
  // "XSix" names no tool of the seed, so some writes create a section the index does not list. The
  // bounds 7, 6 and 14 in the loop are the lengths of these arrays and have to change with them.
  const char* kNames[] = {"ValOne", "RefTwo", "ShapeThree", "DynFour", "BoxFive", "XSix", ""};
  const char* kKeys[] = {"Tool", "Reference", "ResultReference", "Guard", "ConfigVariant", "Description"};
  const char* kValues[] = {"", "ValOne", "ShapeThree", "Missing", "TValueTool", "TBoxTool", "TNoSuchTool", "ValOne;RefTwo", "((",
                           "\"", "-1", "2147483648", "ShapeThree.X", "[:XIndex]"};
  for (int i = 0; i < 1500; ++i) {
    TVrkXXInifile store("Vrk");
    store.SetSectionXml("Tools", seed);
    for (int k = 0, n = 1 + static_cast<int>(below(4)); k < n; ++k) {
      const std::string tool = kNames[below(7)];
      const std::string sec = JoinSectionPath({"Tools", tool});
      switch (below(5)) {
        case 0: store.WriteString(sec, kKeys[below(6)], kValues[below(14)]); break;
        // The position is any 32-bit value, negative ones included. An empty name becomes "Q",
        // giving an index entry for which the seed has no section.
        case 1: store.WriteInteger("Tools.[:XIndex]", tool.empty() ? "Q" : tool, int32_t(rng())); break;
        case 2: store.EraseSection(sec); break;
        case 3: store.DeleteKey(sec, kKeys[below(6)]); break;
        // Yields versions from -1 to 4: below(6) gives 0 to 5, less one.
        default: store.WriteInteger("Tools", "CfgVer", static_cast<int32_t>(below(6)) - 1); break;
      }
    }
    messages.clear();
    TChecker list;
    Hook(list, store);
    bool ok = false;
    ASSERT_NO_THROW(ok = list.LoadTools(store, "Tools"));
    ASSERT_TRUE(ok);
    std::vector<std::string> names;
    // The promise about indexed tools is checked from version 2 on. The version 1 layout counts
    // its tools with NoOfTools and does not use the index.
    if (store.ReadInteger("Tools", "CfgVer", 0) >= 2 && OrderedSections(store, "Tools", names)) {
      for (const std::string& name : names) {
        EXPECT_TRUE(list.FindTool(name) || Mentioned(name))
            << "tool " << name << " vanished without a message in\n" << store.GetSectionXml("Tools");
      }
    }
    ASSERT_NO_THROW(list.SaveTools(store, "Tools"));
  }
}

TEST_F(ToolSetFuzz, MutatedFilesFailWithAWarning) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("zyl_toolset_fuzz_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "set.vrk").string();
  {
    TVrkXXInifile store("Vrk");
    store.SetSectionXml("Tools", Seed());
    TChecker list;
    Hook(list, store);
    // The set is loaded before saving, so the file is produced from a list that really holds the
    // tools.
    ASSERT_TRUE(list.LoadTools(store, "Tools"));
    ASSERT_TRUE(list.SaveToFile(file, "Set"));
  }
  // Read in binary mode so the mutations start from the exact bytes on disk.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  in.close();
  std::mt19937 rng(2025);
  for (int i = 0; i < 300; ++i) {
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before LoadFromFile opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << Mutate(rng, bytes);
    messages.clear();
    TVrkXXInifile store("Vrk");
    TChecker list;
    Hook(list, store);
    bool ok = false;
    ASSERT_NO_THROW(ok = list.LoadFromFile(file, "Set"));
    // Either outcome is accepted for a mutated file, but a failure has to leave a message naming
    // LoadFromFile.
    if (!ok) {
      EXPECT_TRUE(Mentioned("LoadFromFile")) << "failed load without a warning";
    }
  }
  fs::remove_all(dir);
}

}  // namespace zyl
