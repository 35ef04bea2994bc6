/*
 * Pins down the text forms and conversions of the COM base types: GUIDs to and from text, error
 * messages kept beside a result code, and variants turned into numbers, booleans and texts. The
 * tests call the functions directly and share no fixture, but the error message and the locale
 * outlive a call, so the tests that use them clear or restore them.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"

using namespace zyl::com;

TEST(GuidText, RoundTripsAndReadsEitherCase) {
  GUID g = MakeGuid("{bafdc9ed-863b-46b8-8ce0-4df879de3d46}");
  EXPECT_EQ(g.Data1, 0xBAFDC9EDu);
  EXPECT_EQ(g.Data2, 0x863B);
  // The last two text groups fill Data4 byte by byte in reading order, from 8C to 46.
  EXPECT_EQ(g.Data4[0], 0x8C);
  EXPECT_EQ(g.Data4[7], 0x46);
  EXPECT_EQ(GuidToString(g), "{BAFDC9ED-863B-46B8-8CE0-4DF879DE3D46}");
  GUID h;
  // The braces may be left out, but only as a pair: the next test refuses a text that lacks just
  // the closing one.
  ASSERT_TRUE(GuidFromString("BAFDC9ED-863B-46B8-8CE0-4DF879DE3D46", h));
  EXPECT_EQ(g, h);
}

TEST(GuidText, RefusesMalformedTexts) {
  // The last text lacks a hyphen and has an extra X, so its length is right and a length check
  // alone would accept it.
  const char* bad[] = {"", "{}", "{BAFDC9ED-863B-46B8-8CE0-4DF879DE3D4}", "{BAFDC9ED-863B-46B8-8CE0-4DF879DE3D46",
                       "{BAFDC9ED_863B-46B8-8CE0-4DF879DE3D46}", "{BAFDC9EG-863B-46B8-8CE0-4DF879DE3D46}",
                       "{BAFDC9ED-863B-46B88CE0-4DF879DE3D46X}"};
  for (const char* t : bad) {
    GUID g;
    EXPECT_FALSE(GuidFromString(t, g)) << t;
  }
  EXPECT_THROW(MakeGuid("nonsense"), std::invalid_argument);
}

TEST(ErrorInfo, IsHandedOverOncePerThread) {
  // Drops a message that an earlier test may have left on this thread.
  ClearErrorInfo();
  std::string msg;
  EXPECT_FALSE(GetErrorInfo(msg));
  EXPECT_EQ(ReportError(E_FAIL, "broken"), E_FAIL);
  ASSERT_TRUE(GetErrorInfo(msg));
  EXPECT_EQ(msg, "broken");
  // The successful read above took the message away, so a second one finds nothing.
  EXPECT_FALSE(GetErrorInfo(msg));
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_EQ(HResultText(REGDB_E_CLASSNOTREG), "REGDB_E_CLASSNOTREG");
  // A code without a known name is shown as hexadecimal digits.
  EXPECT_EQ(HResultText(Hr(0x80001234)), "0x80001234");
}

TEST(Variant, ConvertsAsDispatchArgumentsAre) {
  EXPECT_EQ(TVariant().Type(), VT_EMPTY);
  EXPECT_EQ(TVariant(true).Type(), VT_BOOL);
  EXPECT_EQ(TVariant(int32_t{3}).Type(), VT_I4);
  EXPECT_EQ(TVariant(2.5).Type(), VT_R8);
  // A char pointer converts to bool by a built-in rule, so a text could easily end up as VT_BOOL.
  EXPECT_EQ(TVariant("x").Type(), VT_BSTR);
  EXPECT_EQ(TVariant(TVariant::TTexts{"a", "b"}).Type(), VT_ARRAY_BSTR);

  EXPECT_EQ(TVariant("12").ToInt(), 12);
  EXPECT_EQ(TVariant("2,5").ToDouble(), 2.5);
  EXPECT_EQ(TVariant(" 2.5 ").ToDouble(), 2.5);
  // Rounds to the nearest integer; cutting off would give 2.
  EXPECT_EQ(TVariant(2.6).ToInt(), 3);
  EXPECT_TRUE(TVariant("TRUE").ToBool());
  EXPECT_FALSE(TVariant("0").ToBool());
  EXPECT_TRUE(TVariant(int32_t{-1}).ToBool());
  EXPECT_EQ(TVariant(true).ToText(), "True");
  EXPECT_EQ(TVariant(0.1).ToText(), "0.1");
  EXPECT_EQ(TVariant(int32_t{15}).ToText(), "15");
  EXPECT_EQ(TVariant("one").ToTexts(), TVariant::TTexts{"one"});

  EXPECT_THROW(TVariant("abc").ToInt(), EVariantError);
  EXPECT_THROW(TVariant("maybe").ToBool(), EVariantError);
  // 1e12 does not fit into 32 bits and is refused instead of wrapped.
  EXPECT_THROW(TVariant(1e12).ToInt(), EVariantError);
  EXPECT_THROW(TVariant(TVariant::TTexts{"a"}).ToText(), EVariantError);
}

TEST(Variant, NumbersIgnoreTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The pointer from setlocale may change with the next call, so the name is copied before the
  // locale is switched.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
  // German writes a decimal comma, so formatting that followed the locale would give 1,5.
  EXPECT_EQ(TVariant(1.5).ToText(), "1.5");
  EXPECT_EQ(TVariant("1.5").ToDouble(), 1.5);
  std::setlocale(LC_NUMERIC, saved.c_str());
}
