// Mutated command strings, bracket lists, tuple texts, number lists and script value texts.
// These parsers have no error path beyond their documented answers: they must simply
// finish on any text, read nothing outside it, and keep their answers self-consistent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mutator.h"
#include "foundation/ArrBinding.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/ZylCmd.h"
#include "scripting/ScriptConvert.h"

using namespace zyl;

namespace {

// Mutated variants of every seed plus plain noise; `check` runs on each.
template <class Check>
void ForVariants(std::initializer_list<const char*> seeds, uint32_t seed, int perSeed, Check check) {
  // The fixed seed repeats the same mutations on each run. A fatal assertion inside check ends
  // only that one call, so the remaining texts are still tried.
  fuzz::Mutator mut(seed);
  for (const char* s : seeds) {
    const std::string base = s;
    check(base);
    // The whole text was checked just above, so the cuts stop one short of it; Cmd gives the empty
    // text, C and Cm.
    for (size_t n = 0; n < base.size(); ++n) check(base.substr(0, n));
    for (int i = 0; i < perSeed; ++i) check(mut.Text(base));
  }
  // Noise comes once after all seeds, not per seed: five seeds at 1500 give 7500 mutated texts and
  // 1500 of noise, each at most 40 characters long.
  for (int i = 0; i < perSeed; ++i) check(mut.Noise(40));
}

}  // namespace

TEST(TextFuzz, CommandStrings) {
  ForVariants({"SetRoi;X=10;Y=(1;2);Name=\"a;b=c\";F=1.5", "Cmd", "A;B=;=C;;D==E;'x;y'=[1;2]",
               "Grab;Count=2147483647;Neg=-2147483648;F=1e39;G=nan", "Set;V=&lt==;W=&#x3C==;X=&apos;=="},
              11, 1500, [](const std::string& text) {
                // Parsing may already report errors through this event, which is why the index
                // checks below compare with a saved count and not with zero.
                int errors = 0;
                TZylCmd cmd(text, [&](TZylCmd*, const std::string& msg) {
                  ++errors;
                  EXPECT_FALSE(msg.empty());
                });
                // Keys and values are parallel lists, so one index has to fit both.
                ASSERT_EQ(cmd.Keys().size(), cmd.Values().size());
                for (int i = 0; i < cmd.GetCount(); ++i) {
                  const std::string key = cmd.Keys()[static_cast<size_t>(i)];
                  // Only some index is asked for, not i itself, because a key that occurs twice
                  // has two places and the lookup gives one answer.
                  EXPECT_NE(cmd.IndexOfKey(key), -1);
                  (void)cmd.GetIntDef(key, 7);
                  (void)cmd.GetFloat(key);
                  (void)cmd.GetParam(i);
                }
                // Bad indexes report through the event and give "".
                const int before = errors;
                EXPECT_EQ(cmd.GetParam(-1), "");
                // The count is one past the last index; with no parameters this asks for index 0.
                EXPECT_EQ(cmd.GetParam(cmd.GetCount()), "");
                EXPECT_EQ(errors, before + 2);
                // The written text parses again to the same parameters.
                TZylCmd again(cmd.GetText());
                // The written text may differ from the input in form, so the parsed parts are
                // compared and not the texts themselves.
                EXPECT_EQ(again.GetCount(), cmd.GetCount()) << text << " -> " << cmd.GetText();
                EXPECT_EQ(again.Name(), cmd.Name()) << text << " -> " << cmd.GetText();
                EXPECT_EQ(again.Keys(), cmd.Keys()) << text << " -> " << cmd.GetText();
                EXPECT_EQ(again.Values(), cmd.Values()) << text << " -> " << cmd.GetText();
                TTokenSplitter split(text, ';', "(\"[", ")\"]");
                (void)split.size();
              });
}

TEST(TextFuzz, BracketListsAndPoints) {
  ForVariants({"{(1;2)(3.5;4)}", "[(1,5;2)(3;4;5)]", "((1)(2)(3))", "(1;2;3)", "{(1e38;-1e-38)(nan;inf)}",
               "{(1;2)}{(3;4)}[(5;6)]"},
              12, 1500, [](const std::string& text) {
                int stop = 0;
                (void)ScanFloat(text, stop);
                EXPECT_GE(stop, 0);
                // One past the size is still accepted: for a text of 3 characters stop may be 0 to
                // 4.
                EXPECT_LE(stop, static_cast<int>(text.size()) + 1);
                (void)StrToXYf(text);
                (void)StrToXYZf(text);
                (void)StrToCir2f(text);
                (void)StrToCir3f(text);
                (void)StrToFloatScan(text);
                (void)StrToLin2f(text);
                (void)StrToLin3f(text);
                for (int index : {-1, 0, 1, 1000}) {
                  int kind = -7;
                  (void)StrToXYfArrWithKind(text, index, kind);
                  (void)StrToXYZfArrWithKind(text, index, kind);
                  (void)StrToFloatArrWithKind(text, index, kind);
                  std::string inner = ExtractList(text, index, kind);
                  std::string outer = ExtractListWithBrackets(text, index, kind);
                  // An extracted part, with or without its brackets, cannot be longer than the
                  // text it came from.
                  EXPECT_LE(inner.size(), text.size());
                  EXPECT_LE(outer.size(), text.size());
                }
                (void)IsBracketList(text);
                (void)GetListKind(text);
                for (int kind : {-1, 0, 1, 2, 9}) (void)SetListKind(text, kind);
                EXPECT_GE(CountGroups(text), 0);
              });
}

TEST(TextFuzz, TupleTexts) {
  // Nothing is compared in this test: it passes when the calls return without an exception or a
  // sanitizer report.
  ForVariants({"(1.5,2.5,)", "((1.0,2.0),(3.0,4.0),)", "(((1,2),),((3,4),(5,6),),)", "(((1,2,3),),)",
               "((1,2,),(3,),)", "(1e999,-nan,inf,)"},
              13, 1500, [](const std::string& text) {
                (void)IsTupleText(text);
                (void)IsFlatTuple(text);
                (void)ListToTuple(text);
                for (int kind : {0, 1, 2, 5}) (void)TupleToList(text, kind);
                (void)StrToFloatArrArr(text);
                (void)StrToXYfArrArr(text);
                (void)StrToXYZfArrArr(text);
              });
}

TEST(TextFuzz, StringUtilityParsers) {
  ForVariants({"1;2;3", "1,5;-2,25;3e2", "a,b,\"c d\",\"e\"\"f\"", "Tool12", "Name99999999999", "00ff7FAB",
               " -2147483648 ", "2147483648", "a.b..c"},
              14, 1500, [](const std::string& text) {
                for (char sep : {';', ',', '.'}) {
                  const int n = TokenCount(text, sep);
                  EXPECT_GE(n, 0);
                  // Indexes at both edges and just past them: a count of 3 gives -1, 0, 1, 3 and
                  // 4.
                  for (int i : {-1, 0, 1, n, n + 1}) {
                    (void)GetToken(text, i, sep);
                    (void)DeleteToken(text, i, sep);
                  }
                  (void)FirstToken(text, sep);
                  (void)AfterFirstToken(text, sep);
                  (void)BeforeLastToken(text, sep);
                  std::vector<int32_t> ints;
                  std::vector<double> doubles;
                  std::vector<float> floats;
                  (void)StrToIntArray(text, sep, ints);
                  (void)StrToDoubleArray(text, sep, doubles);
                  (void)StrToSingleArray(text, sep, floats);
                }
                int32_t v = 0;
                (void)TryStrToInt(text, v);
                const int start = TrailingDigitsStart(text);
                EXPECT_GE(start, 0);
                EXPECT_LE(start, static_cast<int>(text.size()));
                (void)HasTrailingNumber(text);
                (void)StripTrailingNumber(text);
                // The digits at the end may not fit an int, as in Name99999999999, so
                // EConvertError is an accepted answer; another exception fails the test.
                try {
                  (void)TrailingNumber(text);
                } catch (const EConvertError&) {
                }
                (void)IsNumeric(text);
                // Two digits make one byte; the extra 1 leaves room for an odd digit, so 3
                // characters may give 2 bytes.
                EXPECT_LE(HexDecode(text).size(), text.size() / 2 + 1);
                (void)TrimText(text);
                (void)FromCommaText(text);
                // The comparison starts from the parsed list, since different texts can stand for
                // the same list; writing that list and reading it back has to return it unchanged.
                EXPECT_EQ(FromCommaText(ToCommaText(FromCommaText(text))), FromCommaText(text)) << text;
                // Covers a negative count, zero, and a count far longer than the seeds.
                for (int n : {-5, 0, 3, 1000}) {
                  (void)LeftChars(text, n);
                  (void)RightChars(text, n);
                  (void)PadLeft(text, '0', n);
                  (void)PadRight(text, ' ', n);
                }
              });
}

TEST(TextFuzz, ScriptValueTexts) {
  ForVariants({"$0000FF", "0xff00", "clRed", "Red", "$FFFFFFFFFF", "0x", "$",
               "  File \"<string>\", line 12, in f", "line 2147483648 offset 99999999999", "def f(a,b):"},
              15, 1500, [](const std::string& text) {
                (void)TextToColor(text);
                TColor c = 0;
                (void)ColorFromName(text, c);
                (void)PythonQuote(text);
                (void)PythonStringLiteral(text);
                (void)ToPythonIdentifier(text);
                (void)IsIdentifierList(text, ",");
                std::string name, params, result;
                (void)ParseDefLine(text, name, params);
                int number = 0;
                // number is used only when the search succeeds, so the replacement depends on it;
                // a found 12 is to be replaced by 6.
                if (FindNumberAfter(text, "line", number))
                  ReplaceNumberAfter(text, "line", number, result, number / 2);
                (void)ErrorLineOf(text);
                ShiftErrorLine(text, 5, result);
                // Shifts near both ends of the 32-bit range: 12 - 2147483647 is -2147483635 and
                // still fits, while a positive offset plus 2147483647 does not.
                ShiftErrorLine(text, -2147483647, result);
                ShiftErrorOffset(text, 2147483647, result);
              });
}
