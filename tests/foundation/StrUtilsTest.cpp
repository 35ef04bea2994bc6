/*
 * Pins the results of the string helpers with literal inputs, mostly at their edges: empty text,
 * indexes out of range, negative widths and numbers that do not fit. Token functions count fields
 * from one, and the list parsers report failure by their return value while filling an output
 * vector. Number tests switch the C locale through TLocaleGuard, because some helpers follow its
 * decimal separator and others take both.
 */
#include "foundation/StrUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "support/LocaleGuard.h"

using namespace zyl;

namespace {

}  // namespace

TEST(StrUtilsTokens, FieldsCountedFromOne) {
  EXPECT_EQ(TokenCount("a;b;c", ';'), 3);
  EXPECT_EQ(TokenCount("a;", ';'), 2);
  // Empty text has no fields at all, although a lone separator makes two empty ones.
  EXPECT_EQ(TokenCount("", ';'), 0);
  EXPECT_EQ(TokenCount(";", ';'), 2);

  // An index of 0 or past the last field gives an empty string, the same result as a field that is
  // really empty, so callers who must tell them apart need TokenCount.
  struct Case {
    const char* text;
    int n;
    const char* field;
  } cases[] = {
      {"a;b;c", 1, "a"}, {"a;b;c", 3, "c"}, {"a;b;c", 4, ""}, {"a;;c", 2, ""}, {"abc", 1, "abc"},
      {"abc", 2, ""},    {"a;b;", 3, ""},   {"a;b;c", 0, ""}, {"", 1, ""},     {";x", 2, "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetToken(c.text, c.n, ';'), c.field) << c.text << " " << c.n;

  // One separator goes with the field: "a;b;c" without field 2 is "a;c", and without field 3 it is
  // "a;b", so no stray separator stays at the end. An index past the end changes nothing.
  EXPECT_EQ(DeleteToken("a;b;c", 2, ';'), "a;c");
  EXPECT_EQ(DeleteToken("a;b;c", 1, ';'), "b;c");
  EXPECT_EQ(DeleteToken("a;b;c", 3, ';'), "a;b");
  EXPECT_EQ(DeleteToken("a;b;c", 5, ';'), "a;b;c");
  EXPECT_EQ(DeleteToken("a;;c", 2, ';'), "a;c");

  EXPECT_EQ(FirstToken("abc", '.'), "abc");
  EXPECT_EQ(FirstToken("a.b.c", '.'), "a");
  EXPECT_EQ(AfterFirstToken("a.b.c", '.'), "b.c");
  EXPECT_EQ(BeforeLastToken("a.b.c", '.'), "a.b");
  // Without a separator FirstToken returns the whole text, while these two return an empty string.
  EXPECT_EQ(AfterFirstToken("abc", '.'), "");
  EXPECT_EQ(BeforeLastToken("abc", '.'), "");
}

TEST(StrUtilsNumbers, IntListsRoundTrip) {
  std::vector<int32_t> v{3, -1, 20};
  std::string t = IntArrayToStr(v, ';');
  EXPECT_EQ(t, "3;-1;20");
  std::vector<int32_t> back;
  EXPECT_TRUE(StrToIntArray(t, ';', back));
  EXPECT_EQ(back, v);
  EXPECT_EQ(IntArrayToStr({}, ';'), "");

  std::vector<int32_t> bad{9};
  // A bad field makes the call return false, but the vector is still replaced and gets an entry
  // for each field, so the old 9 is gone and the size is 3.
  EXPECT_FALSE(StrToIntArray("1;x;3", ';', bad));
  ASSERT_EQ(bad.size(), 3u);
  EXPECT_EQ(bad[0], 1);
  EXPECT_FALSE(StrToIntArray("1;;3", ';', bad));  // empty field
  std::vector<int32_t> kept{7, 8};
  // Empty text also fails, but here the vector keeps its former contents.
  EXPECT_FALSE(StrToIntArray("", ';', kept));
  EXPECT_EQ(kept, (std::vector<int32_t>{7, 8}));
  // The value is above 2147483647, the largest int32_t.
  EXPECT_FALSE(StrToIntArray("99999999999", ';', kept));
}

TEST(StrUtilsNumbers, FloatListsUnderEitherLocale) {
  for (const char* loc : {"C", "de_DE.UTF-8"}) {
    test::TLocaleGuard g(loc);
    // A locale that is not installed is passed over, so the loop may run with "C" alone.
    if (!g.ok()) continue;
    std::vector<double> d;
    // Both decimal separators are read in one text and under either locale, unlike the writer
    // below, which follows the locale.
    EXPECT_TRUE(StrToDoubleArray("1,5;2.5", ';', d)) << loc;
    ASSERT_EQ(d.size(), 2u);
    EXPECT_DOUBLE_EQ(d[0], 1.5);
    EXPECT_DOUBLE_EQ(d[1], 2.5);
    std::vector<float> f;
    EXPECT_TRUE(StrToSingleArray("0.25|-3", '|', f)) << loc;
    ASSERT_EQ(f.size(), 2u);
    EXPECT_FLOAT_EQ(f[0], 0.25f);
    // 1e300 fits a double but overflows a float, so the single-precision reader refuses it.
    EXPECT_FALSE(StrToSingleArray("1|1e300", '|', f));
    EXPECT_FALSE(StrToDoubleArray("1;abc", ';', d));
  }
  test::TLocaleGuard c("C");
  // Two decimals are written for each value, so 0.126 is rounded to 0.13.
  EXPECT_EQ(FloatArrayToStr({1.5, -2, 0.126}, ';'), "1.50;-2.00;0.13");
  test::TLocaleGuard de("de_DE.UTF-8");
  if (!de.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
  EXPECT_EQ(FloatArrayToStr({1.5, -2}, ';'), "1,50;-2,00");
}

TEST(StrUtilsText, PaddingAndEnds) {
  EXPECT_EQ(PadLeft("7", '0', 3), "007");
  EXPECT_EQ(PadLeft("1234", '0', 3), "1234");
  EXPECT_EQ(PadRight("ab", '.', 4), "ab..");
  // A width below the text's length, even a negative one, adds nothing and cuts nothing.
  EXPECT_EQ(PadRight("ab", '.', -1), "ab");
  EXPECT_EQ(LeftChars("abcdef", 2), "ab");
  EXPECT_EQ(LeftChars("ab", 5), "ab");
  EXPECT_EQ(RightChars("abcdef", 2), "ef");
  EXPECT_EQ(RightChars("ab", 5), "ab");
  EXPECT_EQ(RightChars("ab", -1), "");

  EXPECT_TRUE(HasPrefix("abc", "abc"));
  // An empty prefix does not count as one. The whole text does count as its own prefix, but not as
  // its own suffix, which is why CutSuffix("abc", "abc") leaves the text alone.
  EXPECT_FALSE(HasPrefix("abc", ""));
  EXPECT_FALSE(HasPrefix("abc", "ABC"));
  EXPECT_FALSE(HasSuffix("abc", "abc"));
  EXPECT_TRUE(HasSuffix("abc", "bc"));
  EXPECT_EQ(CutPrefix("Tool.Value", "Tool."), "Value");
  EXPECT_EQ(CutPrefix("Tool.Value", "X"), "Tool.Value");
  EXPECT_EQ(CutSuffix("image.bmp", ".bmp"), "image");
  EXPECT_EQ(CutSuffix("abc", "abc"), "abc");

  std::string s = "a-b-c";
  ReplaceChar(s, '-', '_');
  EXPECT_EQ(s, "a_b_c");
  std::vector<std::string> items{"  a ", "\tb\r\n", "", "c"};
  TrimItems(items);
  EXPECT_EQ(items, (std::vector<std::string>{"a", "b", "", "c"}));
}

TEST(StrUtilsText, TrailingNumbers) {
  // start is the position, counted from one, of the first digit in the trailing run, or 0 without
  // one: "Blob12" gives 5. A text of digits alone has start 1 but has is false, since nothing
  // stands before the number; stripping and reading still work on it.
  struct Case {
    const char* text;
    int start;
    bool has;
    const char* stripped;
    int value;
  } cases[] = {
      {"Blob12", 5, true, "Blob", 12}, {"12", 1, false, "", 12}, {"Blob", 0, false, "Blob", 0},
      {"", 0, false, "", 0},           {"a1b2", 4, true, "a1b", 2}, {"X007", 2, true, "X", 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrailingDigitsStart(c.text), c.start) << c.text;
    EXPECT_EQ(HasTrailingNumber(c.text), c.has) << c.text;
    EXPECT_EQ(StripTrailingNumber(c.text), c.stripped) << c.text;
    EXPECT_EQ(TrailingNumber(c.text), c.value) << c.text;
  }
  // The digits are found, but their value does not fit the int result, and this is reported by an
  // exception instead of a clamped number.
  EXPECT_THROW(TrailingNumber("Blob99999999999"), EConvertError);
}

TEST(StrUtilsText, NumericFollowsLocale) {
  {
    test::TLocaleGuard g("C");
    EXPECT_TRUE(IsNumeric("12.5"));
    EXPECT_TRUE(IsNumeric("007"));
    // Digits and the locale's decimal separator are accepted, a sign is not.
    EXPECT_FALSE(IsNumeric("-1"));
    EXPECT_FALSE(IsNumeric(""));
    EXPECT_FALSE(IsNumeric("1,5"));
  }
  test::TLocaleGuard g("de_DE.UTF-8");
  if (!g.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
  EXPECT_FALSE(IsNumeric("12.5"));
  EXPECT_TRUE(IsNumeric("12,5"));
}

TEST(StrUtilsText, Hex) {
  EXPECT_EQ(HexEncode(std::string("\x0A\xFF", 2)), "0AFF");
  EXPECT_EQ(HexDecode("0AFF"), std::string("\x0A\xFF", 2));
  // Covers each byte value, including zero, which would end the text early if a C string were used
  // on the way.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(HexDecode(HexEncode(all)), all);
  EXPECT_EQ(HexEncode(""), "");
  EXPECT_EQ(HexDecode("0af"), std::string(1, '\0'));  // odd length: not decoded
  EXPECT_EQ(HexDecode("0aff"), std::string("\x0A\xFF", 2));
}

TEST(StrUtilsText, JoinDotted) {
  // An empty item inside or at the end still gets its dot, but leading empty ones vanish: {"", "",
  // "b", "c"} gives "b.c", as when a dot is added only after some text is there.
  EXPECT_EQ(JoinDotted({"a", "", "c"}), "a..c");
  EXPECT_EQ(JoinDotted({"", "", "b", "c"}), "b.c");
  EXPECT_EQ(JoinDotted({"a"}), "a");
  EXPECT_EQ(JoinDotted(std::vector<std::string>{}), "");
  EXPECT_EQ(JoinDotted(std::vector<std::string>{"Tool", "Value", ""}), "Tool.Value.");
}
