/*
 * Moves checker tools between tool lists through the text clipboard and checks what arrives. A
 * TCheckerClipboard bound to one list writes the chosen tools as a document into the shared
 * clipboard text, and a second one bound to another list reads that text, validates it and pastes
 * from it. Numbers passed to a copy are list indices, while those passed to PasteTools are
 * positions in the clipboard document. The clipboard text outlives a single test, so the fixture
 * empties it before and after.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestTools.h"
#include "checker/Checker.h"
#include "checker/ToolClipboard.h"
#include "foundation/VrkXXInifile.h"

using namespace zyl;
using namespace zyl::testtools;

namespace {

// The stores are declared before the checkers so that they are destroyed after them, because the
// checkers' callbacks hold references to the stores.
struct ToolClipboardFixture : ::testing::Test {
  TVrkXXInifile sourceStore{"Vrk"}, targetStore{"Vrk"};
  TChecker source, target;
  std::vector<std::string> errors;
  int changed = 0;

  ToolClipboardFixture() {
    // Tools are created here by class name, so the test classes have to be registered before the
    // first Add.
    RegisterTestTools();
    Hook(source, sourceStore);
    Hook(target, targetStore);
    // Release lets the subscription outlast the temporary connection object, so the counter still
    // runs in the test bodies.
    target.OnChanged.Connect([this](TChecker&) { ++changed; }).Release();
    ClipboardText().SetText("");
  }
  ~ToolClipboardFixture() override { ClipboardText().SetText(""); }
  // Gives a checker its own store under the section "Tools". Errors and warnings land in the same
  // vector, so an empty `errors` rules out both.
  void Hook(TChecker& l, TVrkXXInifile& s) {
    l.OnGetConfigStore = [&s](TChecker&, IXInifile*& st, std::string& sec) {
      st = &s;
      sec = "Tools";
    };
    auto note = [this](void*, const std::string& t) { errors.push_back(t); };
    l.OnError = note;
    l.OnWarning = note;
  }
  // Appends at the end, so the order of the Add calls gives the indices the tests use. The result
  // may be null, hence the ASSERT_TRUE around the calls.
  static TCustomCheckerTool* Add(TChecker& l, const char* cls, const char* name,
                                 const std::string& description = "") {
    TCustomCheckerTool* t = l.AddTool(l.Count(), cls, name);
    if (t) t->Description = description;
    return t;
  }
  static std::vector<std::string> Names(TChecker& l) {
    std::vector<std::string> n;
    for (int i = 0; i < l.Count(); ++i) n.push_back(l.GetTool(i)->GetName());
    return n;
  }
};

TEST_F(ToolClipboardFixture, ToolClipboardCopyWritesOrderAndFormerIndices) {
  for (const char* n : {"A", "B", "C", "D", "E"}) ASSERT_TRUE(Add(source, "TValueTool", n));
  TCheckerClipboard clip(&source);

  EXPECT_EQ(clip.CopyToClipboard({0, 1, 2, 3, 4}), 5);
  // Copying the whole list in its own order leaves no former indices in the document; the
  // reordered part {3, 1} below does record them.
  EXPECT_FALSE(clip.Document().SectionExists("[:XIndex].Origin"));
  EXPECT_EQ(clip.Document().ReadInteger("", "CfgVer", 0), 4);

  EXPECT_EQ(clip.CopyToClipboard({3, 1}), 2);
  EXPECT_EQ(clip.ToolCount(), 2);
  EXPECT_EQ(clip.ToolName(0), "D");
  EXPECT_EQ(clip.ToolName(1), "B");
  EXPECT_EQ(clip.ToolOrigin(0), 3);
  EXPECT_EQ(clip.ToolOrigin(1), 1);
  // Two tools were copied, so position 2 has no origin and gives -1.
  EXPECT_EQ(clip.ToolOrigin(2), -1);
  EXPECT_EQ(clip.ToolClassName(0), "TValueTool");

  // Another clipboard object of another process would see the same tools.
  TCheckerClipboard reader;
  // The reader is bound to no list, so the names and origins it gives can come only from the
  // clipboard.
  ASSERT_TRUE(reader.IsValidContent());
  EXPECT_EQ(reader.ToolName(0), "D");
  EXPECT_EQ(reader.ToolOrigin(0), 3);
}

TEST_F(ToolClipboardFixture, ToolClipboardNamesFollowTheStoredPositions) {
  for (const char* n : {"A", "B", "C"}) ASSERT_TRUE(Add(source, "TValueTool", n));
  TCheckerClipboard clip(&source);
  clip.CopyTools({0, 1, 2});
  clip.WriteOrder({"C", "A", "B"});
  std::vector<std::string> names;
  clip.GetToolNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B"}));
  // Positions beyond the end are limited to the last index, negative ones ignored.
  clip.Document().WriteInteger("[:XIndex]", "C", 99);
  clip.Document().WriteInteger("[:XIndex]", "A", -4);
  clip.Document().WriteInteger("[:XIndex]", "B", 0);
  clip.GetToolNames(names);
  EXPECT_EQ(names.back(), "C");
  EXPECT_EQ(names.front(), "B");
}

TEST_F(ToolClipboardFixture, ToolClipboardContentNeedsTypedRequiredKeys) {
  ASSERT_TRUE(Add(source, "TValueTool", "A"));
  TCheckerClipboard clip(&source);
  EXPECT_FALSE(clip.IsValidContent());  // empty clipboard
  ClipboardText().SetText("plain text, no tools");
  EXPECT_FALSE(clip.IsValidContent());
  clip.CopyToClipboard({0});
  EXPECT_TRUE(clip.IsValidContent());
  // Each case below starts from this valid text, so exactly one defect is tested at a time.
  const std::string good = ClipboardText().GetText();

  struct Case {
    const char* what;
    void (*spoil)(TVrkXXInifile&);
  };
  // The stored type counts as well as the value: ImageIndex "0" as text and Active as an integer
  // are both refused. Erasing section A leaves its entry in the order without a tool behind it.
  const Case cases[] = {
      {"missing key", [](TVrkXXInifile& d) { d.DeleteKey("A", "Guard"); }},
      {"text image index", [](TVrkXXInifile& d) { d.WriteString("A", "ImageIndex", "0"); }},
      {"integer Active", [](TVrkXXInifile& d) { d.WriteInteger("A", "Active", 1); }},
      {"only the order", [](TVrkXXInifile& d) { d.EraseSection("A"); }},
  };
  for (const Case& c : cases) {
    TVrkXXInifile doc("Tools");
    doc.SetXml(good);
    c.spoil(doc);
    ClipboardText().SetText(doc.GetXml());
    EXPECT_FALSE(clip.IsValidContent()) << c.what;
  }
}

TEST_F(ToolClipboardFixture, ToolClipboardPasteKeepsClipboardOrderAroundExistingTools) {
  ASSERT_TRUE(Add(source, "TValueTool", "A", "a"));
  ASSERT_TRUE(Add(source, "TShapeTool", "B", "pasted"));
  ASSERT_TRUE(Add(source, "TRefTool", "C", "c"));
  TCheckerClipboard copier(&source);
  copier.CopyToClipboard({0, 1, 2});

  ASSERT_TRUE(Add(target, "TValueTool", "X"));
  TCustomCheckerTool* b = Add(target, "TShapeTool", "B", "own");
  ASSERT_TRUE(Add(target, "TValueTool", "Y"));
  TCheckerClipboard clip(&target);
  ASSERT_TRUE(clip.IsValidContent());
  // The Add calls on the target may have counted too; from here one whole paste must give a single
  // notice.
  changed = 0;
  // Preset to the opposite, so the check below proves that the paste writes the flag.
  bool replaced = true;
  EXPECT_TRUE(clip.PasteTools(0, {0, 1, 2}, replaced));
  EXPECT_FALSE(replaced);
  // The target was X, B, Y. A goes in at index 0, B stays where it is, and C follows B as in the
  // clipboard, which puts it before Y.
  EXPECT_EQ(Names(target), (std::vector<std::string>{"A", "X", "B", "C", "Y"}));
  EXPECT_EQ(target.FindTool("B"), b);  // kept, with the pasted settings
  EXPECT_EQ(b->Description, "pasted");
  EXPECT_EQ(target.FindTool("A")->Description, "a");
  EXPECT_EQ(target.FindTool("C")->ClassName(), "TRefTool");
  EXPECT_EQ(changed, 1);

  // Only the selected clipboard tools; a same-named tool of another class is replaced in place.
  TChecker other;
  TVrkXXInifile otherStore("Vrk");
  Hook(other, otherStore);
  ASSERT_TRUE(Add(other, "TValueTool", "P"));
  ASSERT_TRUE(Add(other, "TValueTool", "B"));
  ASSERT_TRUE(Add(other, "TValueTool", "Q"));
  TCheckerClipboard clip2(&other);
  ASSERT_TRUE(clip2.IsValidContent());
  // Index 3 is the end of the list, yet B keeps index 1, since a tool of that name already stands
  // there.
  EXPECT_TRUE(clip2.PasteTools(3, {1}, replaced));
  EXPECT_TRUE(replaced);
  EXPECT_EQ(Names(other), (std::vector<std::string>{"P", "B", "Q"}));
  EXPECT_EQ(other.FindTool("B")->ClassName(), "TShapeTool");
  EXPECT_EQ(other.FindTool("B")->Description, "pasted");
  EXPECT_TRUE(errors.empty());
}

TEST_F(ToolClipboardFixture, ToolClipboardPasteOntoChecksClassesAndKeepsReferences) {
  ASSERT_TRUE(Add(source, "TValueTool", "V", "from clipboard"));
  ASSERT_TRUE(Add(source, "TShapeTool", "S", "shape"));
  TCheckerClipboard copier(&source);

  TCustomCheckerTool* ref = Add(target, "TRefTool", "R");
  TCustomCheckerTool* v1 = Add(target, "TValueTool", "V1", "one");
  TCustomCheckerTool* v2 = Add(target, "TValueTool", "V2", "two");
  TCustomCheckerTool* s1 = Add(target, "TShapeTool", "S1");
  ASSERT_TRUE(ref && v1 && v2 && s1);
  TCheckerClipboard clip(&target);

  copier.CopyToClipboard({0});
  EXPECT_TRUE(clip.CanPasteOnto({1}));
  // The counts must match for this check, although PasteOnto itself spreads one tool over two
  // targets further down.
  EXPECT_FALSE(clip.CanPasteOnto({1, 2}));  // one clipboard tool, two selected
  EXPECT_FALSE(clip.CanPasteOnto({3}));     // another class
  copier.CopyToClipboard({0, 1});
  EXPECT_TRUE(clip.CanPasteOnto({1, 3}));
  // Classes are compared pair by pair in the given order: V would meet S1 and S would meet V1.
  EXPECT_FALSE(clip.CanPasteOnto({3, 1}));

  // One clipboard tool onto two targets; their own links stay.
  copier.CopyToClipboard({0});
  v1->SetReference(ref);
  v1->ImageIndex = 3;
  v2->ImageIndex = 5;
  ASSERT_TRUE(clip.IsValidContent());
  // Keeping the targets' links must not alter the clipboard document, or a later paste would carry
  // them along.
  const std::string before = clip.Document().GetXml();
  clip.PasteOnto({1, 2}, true);
  EXPECT_EQ(v1->Description, "from clipboard");
  EXPECT_EQ(v2->Description, "from clipboard");
  EXPECT_EQ(v1->Reference(), ref);
  EXPECT_EQ(v1->ImageIndex, 3);
  EXPECT_EQ(v2->Reference(), nullptr);
  EXPECT_EQ(v2->ImageIndex, 5);
  EXPECT_EQ(clip.Document().GetXml(), before);

  // Without keeping, the clipboard tool's links and image come along.
  clip.PasteOnto({1}, false);
  EXPECT_EQ(v1->Reference(), nullptr);
  EXPECT_EQ(v1->ImageIndex, 0);
}

TEST_F(ToolClipboardFixture, ToolClipboardRenameDeleteAndFiles) {
  for (const char* n : {"A", "B", "C"}) ASSERT_TRUE(Add(source, "TValueTool", n));
  TCheckerClipboard clip(&source);
  clip.CopyTools({0, 1, 2});
  EXPECT_FALSE(clip.RenameTool(0, "b"));  // another tool's name in another case
  EXPECT_FALSE(clip.RenameTool(3, "Z"));
  EXPECT_FALSE(clip.RenameTool(0, "A.B"));
  EXPECT_EQ(clip.ToolName(0), "A");
  EXPECT_TRUE(clip.RenameTool(1, "Bee"));
  std::vector<std::string> names;
  clip.GetToolNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "Bee", "C"}));
  clip.DeleteTool(0);
  clip.DeleteTool(7);
  clip.GetToolNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Bee", "C"}));

  auto dir = std::filesystem::temp_directory_path() / ("clipboard_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "tools.vrk").string();
  // Saving takes the tools from the source list, not from the edited document: index 0 is still A,
  // although A was deleted from the document above.
  ASSERT_TRUE(clip.SaveToFile({2, 0}, file));
  TCheckerClipboard loaded(&target);
  ASSERT_TRUE(loaded.LoadFromFile(file));
  loaded.GetToolNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(loaded.ToolOrigin(0), 2);
  // A missing file still counts as loaded and leaves no tools, so the earlier content does not
  // linger.
  ASSERT_TRUE(loaded.LoadFromFile((dir / "missing.vrk").string()));
  EXPECT_EQ(loaded.ToolCount(), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
