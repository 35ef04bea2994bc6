/*
 * Checks the text form of commands, a name followed by key=value fields separated by ";", mostly
 * through tables of input and expected result. The splitter is tested alone first: where a field
 * ends, and how groups and character references keep a separator inside it. TZylCmd then has to
 * parse such texts, rebuild them through GetText and answer queries by index and by key. Errors do
 * not throw here but reach a handler passed to the constructor, which Recorder supplies.
 */
#include "foundation/ZylCmd.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

using namespace zyl;

namespace {

// Event() hands out a callback that holds this, so a Recorder has to stay in place and outlive the
// command using it; the tests declare it before the command for that.
struct Recorder {
  std::vector<std::string> msgs;
  TZylCmd* sender = nullptr;
  TZylCmd::TErrorEvent Event() {
    return [this](TZylCmd* s, const std::string& m) {
      sender = s;
      msgs.push_back(m);
    };
  }
};

std::vector<std::string> Split(const std::string& text, char sep) {
  // Openers and closers pair by position: the third opener "(" ends at the third closer ")", and a
  // quote ends at the same quote.
  TTokenSplitter s(text, sep, "\"'({[<", "\"')}]>");
  return std::vector<std::string>(s.begin(), s.end());
}

}  // namespace

TEST(TTokenSplitterTest, FieldsAndGroups) {
  using V = std::vector<std::string>;
  // Runs of separators give no empty fields, but one single separator at the end does: "a;b;" has
  // three fields, "a;b;;" two. A ";" that completes a character reference belongs to the field, so
  // in "&apos;;w" the first stays and the second splits.
  struct Case {
    const char* text;
    V fields;
  } cases[] = {
      {"", {}},
      {";;;", {}},
      {"a;b;", {"a", "b", ""}},
      {"a;b;;", {"a", "b"}},
      {";;a;;b", {"a", "b"}},
      {"x=(1;2);y", {"x=(1;2)", "y"}},
      {"'a;b';c", {"'a;b'", "c"}},
      {"(a[;]b);c", {"(a[;]b)", "c"}},  // groups do not nest: first ")" closes
      {"(a;(b);c);d", {"(a;(b)", "c)", "d"}},
      {"<a;b>;\"c;d\"", {"<a;b>", "\"c;d\""}},
      {"a;(b;c", {"a", "(b;c"}},  // never closed: runs to the end
      // an escaped text keeps its character references whole
      {"<r>&lt;Pixels&gt;</r>;b", {"<r>&lt;Pixels&gt;</r>", "b"}},
      {"x&amp;y&quot;z&apos;;w", {"x&amp;y&quot;z&apos;", "w"}},
      {"a&#59;b&#x3B;c;d", {"a&#59;b&#x3B;c", "d"}},
      {"a&b;c&lt", {"a&b", "c&lt"}},  // no reference: the separator counts
      {"a&#;b&#x;c&#123456789;d", {"a&#", "b&#x", "c&#123456789", "d"}},
      {"a&lt;", {"a&lt;"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.text, ';'), c.fields) << c.text;
}

TEST(TTokenSplitterTest, SplitReplacesContent) {
  TTokenSplitter s(',', "(", ")");
  s.Split("a,b,c");
  ASSERT_EQ(s.size(), 3u);
  s.Split("(x,y)");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0], "(x,y)");
  s.Split("");
  EXPECT_TRUE(s.empty());
}

TEST(ZylCmdTest, ParsesNameAndParameters) {
  // keys and values run in parallel. A first field with "=" in it is a parameter, not the name,
  // and the rebuilt text then starts with ";" to mark the empty name.
  struct Case {
    const char* text;
    const char* name;
    std::vector<std::string> keys, values;
    const char* rebuilt;
  } cases[] = {
      {"Grab;Index=2;;", "Grab", {"Index"}, {"2"}, "Grab;Index=2"},
      {"Set;Roi=(1;2;3;4)", "Set", {"Roi"}, {"(1;2;3;4)"}, "Set;Roi=(1;2;3;4)"},
      {"Set;Text='a;b=c'", "Set", {"Text"}, {"'a;b=c'"}, "Set;Text='a;b=c'"},
      {"Name=Cam1;Exposure=10", "", {"Name", "Exposure"}, {"Cam1", "10"}, ";Name=Cam1;Exposure=10"},
      {"Run;a=", "Run", {"a"}, {""}, "Run;a="},
      {"Run;a==b", "Run", {"a"}, {"b"}, "Run;a=b"},
      {"Run;v=[1;2", "Run", {"v"}, {"[1;2"}, "Run;v=[1;2"},
      // A value a ";" would end in a character reference is written closed by "==" so it
      // reads back the same; a closing reference keeps its ";".
      {"Run;a=&apos==;b=1", "Run", {"a", "b"}, {"&apos", "1"}, "Run;a=&apos==;b=1"},
      {"Run;a=&#60==;b=&lt;x", "Run", {"a", "b"}, {"&#60", "&lt;x"}, "Run;a=&#60==;b=&lt;x"},
      {"Run;a=&lt;==", "Run", {"a"}, {"&lt;"}, "Run;a=&lt;"},
      {"Run;a=&lt;;;", "Run", {"a"}, {"&lt;"}, "Run;a=&lt;"},
      {"Run&#59;", "Run&#59;", {}, {}, "Run&#59;"},
      {"Run;a=&lt;;b=&amp", "Run", {"a", "b"}, {"&lt;", "&amp"}, "Run;a=&lt;;b=&amp"},
      {"", "", {}, {}, ""},
      {"Only", "Only", {}, {}, "Only"},
  };
  for (const Case& c : cases) {
    Recorder r;
    TZylCmd cmd(c.text, r.Event());
    EXPECT_EQ(cmd.Name(), c.name) << c.text;
    EXPECT_EQ(cmd.Keys(), c.keys) << c.text;
    EXPECT_EQ(cmd.Values(), c.values) << c.text;
    EXPECT_EQ(cmd.GetCount(), static_cast<int>(c.keys.size())) << c.text;
    EXPECT_EQ(cmd.GetText(), c.rebuilt) << c.text;
    // An unclosed group and a doubled "=" are accepted without a report.
    EXPECT_TRUE(r.msgs.empty()) << c.text;
  }
}

// An XML text escaped for commands travels as one value, semicolons of its references kept.
TEST(ZylCmdTest, EscapedXmlValueStaysWhole) {
  const std::string xml = "<?xml version=\"1.0\"?><LOCALS><Reference>&lt;Pixels&gt;</Reference><N>a&#59;b&#61;c</N></LOCALS>";
  TZylCmd cmd("SET;OBJECT=LOCALS;VALUE=" + xml + ";X=1");
  ASSERT_EQ(cmd.GetCount(), 3);
  EXPECT_EQ(cmd.GetValue("VALUE"), xml);
  EXPECT_EQ(cmd.GetValue("X"), "1");
  EXPECT_EQ(TZylCmd(cmd.GetText()).GetValue("VALUE"), xml);
}

TEST(ZylCmdTest, BadFieldsAreReportedAndDropped) {
  // Three ways to be malformed: no "=", no key, and a second "=" after the value has begun.
  // "a==b", with the two side by side, is still good.
  for (const char* text : {"Run;flag", "Run;=5", "Run;a=b=c"}) {
    Recorder r;
    TZylCmd cmd(text, r.Event());
    EXPECT_EQ(cmd.Name(), "Run");
    EXPECT_EQ(cmd.GetCount(), 0) << text;
    ASSERT_EQ(r.msgs.size(), 1u) << text;
    EXPECT_EQ(r.msgs[0], std::string("TZylCmd: bad format \"") + text + "\"");
    EXPECT_EQ(r.sender, &cmd);
  }
  // Good parameters around a bad field survive; without a handler nothing happens.
  TZylCmd quiet("Run;a=1;junk;b=2");
  EXPECT_EQ(quiet.GetText(), "Run;a=1;b=2");
}

TEST(ZylCmdTest, IndexedAccessAndRangeErrors) {
  Recorder r;
  TZylCmd cmd("Cmd;a=1;b=2;c=3", r.Event());
  EXPECT_EQ(cmd.GetParam(1), "b=2");
  EXPECT_EQ(cmd.GetParam(3), "");
  EXPECT_EQ(cmd.GetParam(-1), "");
  ASSERT_EQ(r.msgs.size(), 2u);
  EXPECT_EQ(r.msgs[0], "TZylCmd: index out of range (3)");
  EXPECT_EQ(r.msgs[1], "TZylCmd: index out of range (-1)");

  cmd.SetParam(0, "x=(1;2)");
  // Without "=" the text becomes a key with an empty value here, whereas the same field in a
  // parsed command is reported and dropped.
  cmd.SetParam(2, "lonely");
  // There are three parameters, so index 5 is reported and nothing is appended.
  cmd.SetParam(5, "y=1");
  EXPECT_EQ(cmd.GetText(), "Cmd;x=(1;2);b=2;lonely=");
  cmd.Delete(1);
  cmd.Delete(7);
  EXPECT_EQ(cmd.GetText(), "Cmd;x=(1;2);lonely=");
  EXPECT_EQ(r.msgs.size(), 4u);
}

TEST(ZylCmdTest, KeysAndTypedGetters) {
  TZylCmd cmd("grab;Index=2;Mode=Fast;Bad=12x;Neg=-7;Big=99999999999;Gain=1.5;Name=");
  EXPECT_TRUE(cmd.IsCommand("GRAB"));
  EXPECT_FALSE(cmd.IsCommand("grabber"));
  EXPECT_EQ(cmd.IndexOfKey("INDEX"), 0);
  EXPECT_EQ(cmd.GetValue("index"), "2");
  EXPECT_EQ(cmd.IndexOfKey("Missing"), -1);
  EXPECT_FALSE(cmd.HasKey("Missing"));
  EXPECT_TRUE(cmd.HasKey("name"));
  EXPECT_TRUE(cmd.ValueEquals("mode", "FAST"));
  // A missing key compares like an empty value; HasKey tells the two apart.
  EXPECT_TRUE(cmd.ValueEquals("Missing", ""));
  EXPECT_TRUE(cmd.ValueEquals("Name", ""));
  EXPECT_EQ(cmd.GetInt("Index"), 2);
  EXPECT_EQ(cmd.GetInt("Neg"), -7);
  EXPECT_EQ(cmd.GetInt("Bad"), 0);
  // Too large for a 32-bit int: the result is 0, not a clamped number. "12x" likewise gives no
  // partial 12.
  EXPECT_EQ(cmd.GetInt("Big"), 0);
  EXPECT_EQ(cmd.GetIntDef("Missing", 42), 42);
  EXPECT_EQ(cmd.GetIntDef("Bad", 5), 5);
  EXPECT_EQ(cmd.GetFloat("Missing"), 0.0f);
  EXPECT_EQ(cmd.GetFloat("Mode"), 0.0f);
}

// A host's command reads the same whatever the process locale: "." or ",".
TEST(ZylCmdTest, FloatReadsEitherSeparatorInEveryLocale) {
  // E starts with a good number, yet the whole text has to convert: it reads as 0, not 1.5. The
  // blanks around D and its plus sign are allowed.
  TZylCmd cmd("Set;A=1.5;B=1,5;C=-2e3;D= +0.25 ;E=1.5.1;F=+-1;G=");
  for (const char* loc : {"C", test::kCommaLocale}) {
    test::TLocaleGuard g(loc);
    if (!g.ok()) continue;
    EXPECT_FLOAT_EQ(cmd.GetFloat("A"), 1.5f) << loc;
    EXPECT_FLOAT_EQ(cmd.GetFloat("B"), 1.5f) << loc;
    EXPECT_FLOAT_EQ(cmd.GetFloat("C"), -2000.0f) << loc;
    EXPECT_FLOAT_EQ(cmd.GetFloat("D"), 0.25f) << loc;
    EXPECT_EQ(cmd.GetFloat("E"), 0.0f) << loc;
    EXPECT_EQ(cmd.GetFloat("F"), 0.0f) << loc;
    EXPECT_EQ(cmd.GetFloat("G"), 0.0f) << loc;
  }
}
