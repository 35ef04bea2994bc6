/*
 * Checks that number formatting and parsing give the same results under the C locale and a comma
 * locale. A locale that the guard cannot set is skipped, so on a machine without the comma one
 * these loops test less and still pass. Expected texts for fixed decimals come from snprintf at
 * run time, collected under C before the calls they are compared with.
 */
#include "foundation/NumberFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/LocaleGuard.h"

using namespace zyl;

TEST(NumberFormat, WritesAPointInEveryLocale) {
  for (const char* loc : {"C", test::kCommaLocale}) {
    test::TLocaleGuard g(loc);
    if (!g.ok()) continue;
    EXPECT_EQ(FormatNumber("%.2f;%g;%d", 1.255, -0.5, 3), "1.25;-0.5;3") << loc;
    EXPECT_EQ(NumberToText(3.14159, 2), "3.14") << loc;
    EXPECT_EQ(NumberToText(0.1), "0.1") << loc;
    // The product overflows to infinity, for which the three decimals mean nothing.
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

// Fixed decimals as printf writes them: halves rounded to even, signed zeros, the largest
// and the subnormal values, infinities and NaN, floats as the edge tools give them.
TEST(NumberFormat, FixedTextIsPrintfsText) {
  // 0.125 and 0.375 are exact in binary, so at two decimals they are true ties and give 0.12 and
  // 0.38; 2.675 is stored slightly low and gives 2.67.
  std::vector<double> values = {0.0, -0.0, 0.125, 0.375, 2.675, 0.005, 0.015, 1.5, 2.5, -2.5, 1e22, 1e300, -1e308,
                                4.9e-324, 1e-310, 123456789.125, 1.0 / 3, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::nan(""), -std::nan("")};
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-3000, 3000);
  for (int i = 0; i < 3000; ++i) {
    values.push_back(u(rng));
    values.push_back(static_cast<float>(u(rng)));
    values.push_back(std::ldexp(u(rng), static_cast<int>(rng() % 200) - 100));
  }
  // printf's texts in the C locale; ours in whatever locale the program has
  std::vector<std::string> want;
  {
    test::TLocaleGuard c("C");
    ASSERT_TRUE(c.ok());
    for (double v : values)
      for (int precision : {0, 1, 2, 3, 6, 17, 40, 100, 150}) {
        char text[1024];
        // For 150 the expected text is the one for 100, so NumberToText has to cap its precision
        // there.
        std::snprintf(text, sizeof text, "%.*f", std::min(precision, 100), v);
        want.push_back(text);
      }
  }
  // k walks want in the order it was filled, so both loops must list the same precisions in the
  // same sequence.
  size_t k = 0;
  for (double v : values)
    for (int precision : {0, 1, 2, 3, 6, 17, 40, 100, 150}) ASSERT_EQ(NumberToText(v, precision), want[k++]) << precision;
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
      // The 42 must survive a rejected text: 1e999, too large for a double, returns false and
      // leaves v alone.
      double v = 42;
      EXPECT_EQ(ParseNumber(c.text, v), c.ok) << '"' << c.text << "\" " << loc;
      EXPECT_DOUBLE_EQ(v, c.ok ? c.value : 42) << c.text;
      EXPECT_DOUBLE_EQ(NumberOrDefault(c.text, -1), c.ok ? c.value : -1) << c.text;
    }
  }
}
