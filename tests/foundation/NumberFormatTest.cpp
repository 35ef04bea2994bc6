#include "foundation/NumberFormat.h"

#include <gtest/gtest.h>

#include <string>

#include "support/LocaleGuard.h"

using namespace zyl;

TEST(NumberFormat, WritesAPointInEveryLocale) {
  for (const char* loc : {"C", test::kCommaLocale}) {
    test::TLocaleGuard g(loc);
    if (!g.ok()) continue;
    EXPECT_EQ(FormatNumber("%.2f;%g;%d", 1.255, -0.5, 3), "1.25;-0.5;3") << loc;
    EXPECT_EQ(NumberToText(3.14159, 2), "3.14") << loc;
    EXPECT_EQ(NumberToText(0.1), "0.1") << loc;
    EXPECT_EQ(NumberToText(1e308 * 10, 3), "inf") << loc;
    std::string longText = FormatNumber("%300.1f", 2.5);  // beyond the short buffer
    EXPECT_EQ(longText.size(), 300u);
    EXPECT_EQ(longText.substr(297), "2.5");
  }
  test::TLocaleGuard g(test::kCommaLocale);
  if (g.ok()) {
    EXPECT_EQ(LocaleDecimalPoint(), ',');
  }
}

TEST(NumberFormat, ReadsAPointOrACommaInEveryLocale) {
  struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", true, 1.5},   {"1,5", true, 1.5},     {" -2e3 ", true, -2000}, {"+0.25", true, 0.25},
      {"7", true, 7},       {"", false, 0},         {"  ", false, 0},        {"1.5.1", false, 0},
      {"1,5,1", false, 0},  {"+-1", false, 0},      {"++1", false, 0},       {"1.5x", false, 0},
      {"abc", false, 0},    {"1e999", false, 0},    {"-0", true, 0},
  };
  for (const char* loc : {"C", test::kCommaLocale}) {
    test::TLocaleGuard g(loc);
    if (!g.ok()) continue;
    for (const auto& c : cases) {
      double v = 42;
      EXPECT_EQ(ParseNumber(c.text, v), c.ok) << '"' << c.text << "\" " << loc;
      EXPECT_DOUBLE_EQ(v, c.ok ? c.value : 42) << c.text;
      EXPECT_DOUBLE_EQ(NumberOrDefault(c.text, -1), c.ok ? c.value : -1) << c.text;
    }
  }
}
