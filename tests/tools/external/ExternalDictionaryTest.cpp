/*
 * Checks the dictionary text on its own and then the tool that works on it. ParseDictionaryText
 * and DictionaryToText convert between the text and an ordered list of name and ID pairs. The tool
 * takes that text through its string value "Dictionary" and keeps one entry current, while "Value"
 * and "ID" can be set by name or by ID. The remaining tests cover stored indices, descriptions,
 * and image files named in commands.
 */
#include "ExternalFixture.h"
#include "foundation/VrkXXInifile.h"
#include "tools/external/ExternalDictionary.h"
#include "tests/support/PyLiteralEval.h"
#include <unistd.h>

#include <filesystem>

#include "foundation/XBitmap.h"

namespace zyl::externaltest {
namespace {

using Dictionary = ExternalFixture;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Malformed text raises no error in these cases; the parser keeps what it can. A doubled quote
// inside a quoted name stands for one quote. An entry without a colon keeps its name with an empty
// ID, while an entry with an empty name is dropped.
TEST(DictionaryText, ReadsTheDefinedForms) {
  struct Case {
    const char* text;
    Entries expected;
  } cases[] = {
      {"{}", {}},
      {"{'Red':1,'Dark blue':'B 2'}", {{"Red", "1"}, {"Dark blue", "B 2"}}},
      {"{ 'a' : 1 , 'b':'x' }", {{"a", "1"}, {"b", "x"}}},
      {"{'a': 'x'}", {{"a", "'x'"}}},  // the ID part starts with a blank: kept as it is
      {"{'it''s':2}", {{"it's", "2"}}},
      {"{a:1}", {{"a", "1"}}},
      {"'a':1", {}},  // no braces: nothing
      {"{noColon,'b':2}", {{"noColon", ""}, {"b", "2"}}},  // positions counted in the rest
      {"{:1,'b':2}", {{"b", "2"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDictionaryText(c.text), c.expected) << c.text;
}

TEST(DictionaryText, WritesAndReadsBackNamesAndIdsWithSeparators) {
  const Entries entries = {{"Red", "1"}, {"a,b", "x:y"}, {"c:d", "1,5"}, {"q'uote", "it's"}, {"e", ""}};
  const std::string text = DictionaryToText(entries);
  // rfind with start 0 finds the text only at the very beginning, so this is a prefix test. It
  // also fixes that a numeric ID is written without quotes.
  EXPECT_EQ(text.rfind("{'Red':1,", 0), 0u) << text;
  EXPECT_EQ(ParseDictionaryText(text), entries) << text;
}

// The text is a Python dictionary literal: ast.literal_eval gives every name and ID back,
// quotes, backslashes, separators and non-ASCII letters included; our reader does too.
TEST(DictionaryText, IsAPythonLiteralThatReadsBack) {
  // The IDs "007" and "1.2.3" look numeric but are no Python numbers; written without quotes they
  // would make the whole literal unreadable. A name ending in a backslash would swallow its
  // closing quote if the backslash were not escaped.
  const Entries entries = {{"say \"hi\"", "1"},       {"ends\\", "x\\"},       {"a,b:c", "2.5"},
                           {"it's \"both\"", "'"},     {"\xc3\xa9t\xc3\xa9", "\xe2\x82\xac"}, {"'}); import os #", "007"},
                           {"tab\there", "1.2.3"}};
  const std::string text = DictionaryToText(entries);
  EXPECT_EQ(ParseDictionaryText(text), entries) << text;
  EXPECT_EQ(DictionaryToText({{"Red", "1"}, {"Dark blue", "B 2"}}), "{'Red':1,'Dark blue':'B 2'}");
  // The skip ends the test here, so the checks that need no interpreter come first.
  if (!test::HavePython3()) GTEST_SKIP() << "no /usr/bin/python3";
  std::vector<std::string> back;
  ASSERT_TRUE(test::LiteralEvalStrings(text, back)) << text;
  std::vector<std::string> expected;
  for (const auto& [name, id] : entries) expected.insert(expected.end(), {name, id});  // "1", "2.5": numbers
  EXPECT_EQ(back, expected) << text;
}

// The steps build on each other: every call starts from the entry, value and ID that the one
// before left behind.
TEST_F(Dictionary, SettingValueAndIdFollowTheEntries) {
  auto* d = Add<TExternalDictionary>("Dict");
  EXPECT_FALSE(Run(*d));  // empty dictionary
  int switches = 0;
  list.OnVariantChanged = [&](TChecker&, TConfigVariantTool&) { ++switches; };
  d->SetStringValue("Dictionary", "{'A':1,'B':2,'C':2}");
  EXPECT_EQ(d->VariantCount(), 3);
  EXPECT_TRUE(Run(*d));
  std::string s;
  bool v;
  // Setting the name moves the current entry as well: the index becomes 1 and "ID" follows to 2.
  d->SetStringValue("Value", "B");
  d->GetStringValue("ID", s, v);
  EXPECT_EQ(s, "2");
  EXPECT_EQ(d->CurrentIndex(), 1);
  // An unknown name falls back to the current entry.
  d->SetStringValue("Value", "Nope");
  d->GetStringValue("Value", s, v);
  EXPECT_EQ(s, "B");
  // A known ID changes "Value" but neither the current entry nor the variants.
  const int before = switches;
  // From here "Value" and the current entry differ on purpose: the value is A while entry 1, B,
  // stays current.
  d->SetStringValue("ID", "1");
  d->GetStringValue("Value", s, v);
  EXPECT_EQ(s, "A");
  EXPECT_EQ(d->CurrentIndex(), 1);
  EXPECT_EQ(switches, before);
  // An unknown ID is set back to the current entry's.
  d->SetStringValue("ID", "77");
  d->GetStringValue("ID", s, v);
  // The fallback is the ID of the current entry B, not the "1" that was set just before.
  EXPECT_EQ(s, "2");
}

TEST_F(Dictionary, DroppingTheCurrentEntryMakesEntryZeroCurrent) {
  auto* d = Add<TExternalDictionary>("Dict");
  d->SetStringValue("Dictionary", "{'A':1,'B':2}");
  d->SetStringValue("Value", "B");
  // The new text still has an entry 1, but it is C instead of B. The current entry is thus
  // followed by name, not by position, and falls back to entry 0.
  d->SetStringValue("Dictionary", "{'A':1,'C':3}");
  EXPECT_EQ(d->CurrentIndex(), 0);
  EXPECT_EQ(d->CurrentVariant(), "A");
  std::string s;
  bool v;
  d->GetStringValue("Dictionary", s, v);
  EXPECT_EQ(s, "{'A':1,'C':3}");
  d->SetStringValue("Dictionary", "no braces");
  EXPECT_EQ(d->VariantCount(), 0);
  EXPECT_FALSE(Run(*d));
  // An empty dictionary has no current entry to fall back to, so the value ends up empty.
  d->SetStringValue("Value", "A");
  d->GetStringValue("Value", s, v);
  EXPECT_EQ(s, "");
}

// With three entries, a stored 9 is limited to the last index, 2, without a message, while a
// negative index becomes 0 and is reported as refused.
TEST_F(Dictionary, StoredIndicesAreCheckedBeforeUse) {
  struct Case {
    int stored;
    int expected;
    bool refused;
  } cases[] = {{1, 1, false}, {9, 2, false}, {-1, 0, true}, {-100000, 0, true}};
  for (const Case& c : cases) {
    list.Clear();
    // Without this, the message left by the case -1 would let the case -100000 pass even if it
    // reported nothing.
    errors.clear();
    auto* d = Add<TExternalDictionary>("Dict");
    d->SetStringValue("Dictionary", "{'A':1,'B':2,'C':3}");
    TVrkXXInifile store("Tools");
    // The tool is saved normally first, then only its two indices are overwritten, so the rest of
    // the section stays valid for loading.
    list.SaveTools(store, "Tools");
    std::string sec;
    list.ToolSectionPath(store, "Tools", sec, d);
    store.WriteInteger(sec, "Current", c.stored);
    store.WriteInteger(sec, "Default", c.stored);
    ASSERT_TRUE(list.LoadTools(store, "Tools"));
    auto* e = dynamic_cast<TExternalDictionary*>(list.FindTool("Dict"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->CurrentIndex(), c.expected) << c.stored;
    EXPECT_EQ(e->DefaultIndex(), c.expected) << c.stored;
    EXPECT_EQ(HasError("refused"), c.refused) << c.stored;
    std::string id;
    bool v;
    e->GetStringValue("ID", id, v);
    // The IDs are 1 to 3 in entry order, so index 2 must answer "3": the ID follows the corrected
    // index, not the stored one.
    EXPECT_EQ(id, std::to_string(c.expected + 1));
  }
}

TEST_F(Dictionary, SaveLoadKeepsEntriesDescriptionsAndSeparators) {
  auto* d = Add<TExternalDictionary>("Dict");
  d->SetStringValue("Dictionary", DictionaryToText({{"a,b", "1"}, {"c", "x:y"}}));
  EXPECT_TRUE(Cmd(*d, "SET;OBJECT=DESCRIPTION;NAME=c;VALUE=second"));
  // These three fail for different reasons: an unknown entry name, an unknown object, and a file
  // that cannot be loaded.
  EXPECT_FALSE(Cmd(*d, "SET;OBJECT=DESCRIPTION;NAME=zz;VALUE=x"));
  EXPECT_FALSE(Cmd(*d, "SET;OBJECT=OTHER;NAME=c;VALUE=x"));
  EXPECT_FALSE(Cmd(*d, "SET;OBJECT=IMAGE;NAME=c;VALUE=/no/such/file.bmp"));
  d->SetStringValue("Value", "c");
  Load(Save());
  auto* e = dynamic_cast<TExternalDictionary*>(list.FindTool("Dict"));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->VariantCount(), 2);
  EXPECT_EQ(e->VariantName(0), "a,b");
  EXPECT_EQ(e->Dictionary().Item(1).ID, "x:y");
  EXPECT_EQ(e->CurrentVariant(), "c");
  std::string answer;
  // The keywords are in lower case here: commands do not depend on their case.
  EXPECT_TRUE(Cmd(*e, "get;object=description;name=c", &answer));
  EXPECT_EQ(answer, "second");
}

}  // namespace
}  // namespace zyl::externaltest

namespace zyl::externaltest {
namespace {

// Image files named by commands lie in the configuration's folder: a name leaving it is
// refused, for reading and for writing.
TEST_F(Dictionary, ImageFilesOfCommandsStayInTheConfigurationFolder) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("dictimg_" + std::to_string(::getpid()));
  // Removes what an aborted run may have left; a failed ASSERT below skips the cleanup at the end,
  // and an old written.bmp would spoil the checks.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "cfg");
  list.BasePath = (root / "cfg").string();
  TBitmap bmp;
  bmp.SetSize(4, 3);
  bmp.SaveToFile((root / "cfg" / "in.bmp").string());
  // This file exists and is a valid bitmap, so the refusals below come from its location and not
  // from a failed read.
  bmp.SaveToFile((root / "outside.bmp").string());
  auto* d = Add<TExternalDictionary>("Dict");
  d->SetStringValue("Dictionary", "{'a':1}");
  EXPECT_FALSE(Cmd(*d, "SET;OBJECT=IMAGE;NAME=a;VALUE=../outside.bmp"));
  EXPECT_FALSE(Cmd(*d, "SET;OBJECT=IMAGE;NAME=a;VALUE=" + (root / "outside.bmp").string()));
  EXPECT_TRUE(HasError("refused"));
  EXPECT_EQ(d->Dictionary().Item(0).Image, nullptr);
  EXPECT_TRUE(Cmd(*d, "SET;OBJECT=IMAGE;NAME=a;VALUE=in.bmp"));
  ASSERT_NE(d->Dictionary().Item(0).Image, nullptr);
  EXPECT_EQ(d->Dictionary().Item(0).Image->Width(), 4);
  // Asked only after the entry has an image, so the refusal cannot be due to a missing one.
  EXPECT_FALSE(Cmd(*d, "GET;OBJECT=IMAGE;NAME=a;FILENAME=../written.bmp"));
  EXPECT_FALSE(std::filesystem::exists(root / "written.bmp"));
  EXPECT_TRUE(Cmd(*d, "GET;OBJECT=IMAGE;NAME=a;FILENAME=written.bmp"));
  EXPECT_TRUE(std::filesystem::exists(root / "cfg" / "written.bmp"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace zyl::externaltest
