/*
 * Checks how match records are thinned out and put in order, without any picture or search. Pairs
 * of score and centre become records, FilterAndOrder turns them into emitted entries, and the
 * tests compare the Record indices of those entries, which point back into the input list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tools/template/TemplateFinder2Filter.h"

namespace zyl {
namespace {

std::vector<TTF2MatchRecord> Records(std::initializer_list<std::pair<float, XYf>> list) {
  std::vector<TTF2MatchRecord> v;
  for (auto [score, centre] : list) {
    TTF2MatchRecord r;
    r.Score = score;
    r.Center = centre;
    v.push_back(r);
  }
  return v;
}

std::vector<int> Indices(const std::vector<TTF2Emitted>& e) {
  std::vector<int> v;
  for (const TTF2Emitted& x : e) v.push_back(x.Record);
  return v;
}

const auto kIdentity = [](XYf p) { return p; };

TEST(TF2FilterTest, GridOrderTakesRunsByTheFirstKey) {
  // The centres at x = 0 and x = 4 lie within 10 of each other and form one run, ordered by y: 10
  // before 50, so record 1 precedes record 0. x = 30 starts the next run.
  auto r = Records({{200, {0, 50}}, {200, {4, 10}}, {200, {30, 5}}});
  TTF2FilterSettings s;
  s.AutoMinDist = 1;
  s.SortOrder = 3;
  s.DistThreshold = 10;
  EXPECT_EQ(Indices(FilterAndOrder(r, s, kIdentity)), (std::vector<int>{1, 0, 2}));
  s.SortOrder = 1;
  s.AscendingX = false;
  EXPECT_EQ(Indices(FilterAndOrder(r, s, kIdentity)), (std::vector<int>{2, 1, 0}));
}

TEST(TF2FilterTest, KeepStrongestDecidesWhichMatchesTheCountKeeps) {
  // The centres are at least 10 apart, well over the distance of 1, so the count alone decides
  // what is dropped.
  const auto base = Records({{150, {10, 0}}, {250, {30, 0}}, {200, {20, 0}}, {180, {40, 0}}});
  TTF2FilterSettings s;
  s.AutoMinDist = 1;
  s.MaxCountActive = true;
  s.MaxCount = 2;
  s.SortOrder = 1;
  auto r = base;
  EXPECT_EQ(Indices(FilterAndOrder(r, s, kIdentity)), (std::vector<int>{2, 1}));  // the two strongest, by x
  s.KeepStrongest = false;
  r = base;
  EXPECT_EQ(Indices(FilterAndOrder(r, s, kIdentity)), (std::vector<int>{0, 2}));  // the first two by x
  // MaxCount 0: never reached without KeepStrongest, nothing with it
  s.MaxCount = 0;
  r = base;
  EXPECT_EQ(FilterAndOrder(r, s, kIdentity).size(), 4u);
  s.KeepStrongest = true;
  r = base;
  EXPECT_TRUE(FilterAndOrder(r, s, kIdentity).empty());
}

TEST(TF2FilterTest, LowMatchesCentreLimitsAndDistance) {
  TTF2FilterSettings s;
  s.AutoMinDist = 0.75f * 20;  // templates of 40 x 60 and 20 x 20: 15 pixels
  s.Threshold = 100;
  auto r = Records({{90, {0, 0}}, {120, {100, 0}}, {110, {110, 0}}, {130, {300, 0}}, {200, {100, 10}}});
  const auto out = FilterAndOrder(r, s, kIdentity);
  // (100, 0) and (110, 0) fall within 15 pixels of the best (100, 10)
  ASSERT_EQ(out.size(), 3u);
  // (110, 0) is √200 ≈ 14.1 away from (100, 10), just inside the 15.
  EXPECT_EQ(out[0].Record, 4);
  EXPECT_EQ(out[0].Number, 1);
  EXPECT_EQ(out[1].Record, 3);
  EXPECT_EQ(out[2].Record, 0);
  EXPECT_EQ(out[2].Number, 0);  // below the threshold: a low match
  // The limit drops record 1 although it scores higher, and it does not come back as a low match
  // either.
  s.MaxCenterXActive = true;
  s.MaxCenterX = 200;
  r = Records({{150, {100, 0}}, {160, {300, 0}}});
  const auto limited = FilterAndOrder(r, s, kIdentity);
  ASSERT_EQ(limited.size(), 1u);
  EXPECT_EQ(limited[0].Record, 0);
  // an explicit distance in reference coordinates, or in pixels through the mapping
  s = TTF2FilterSettings{};
  s.MinDistActive = true;
  s.MinDist = 10;
  r = Records({{150, {0, 0}}, {140, {0, 6}}});
  // Centres 6 apart are closer than 10, so the weaker one goes; doubled by the mapping below they
  // are 12 apart and both stay.
  EXPECT_EQ(FilterAndOrder(r, s, kIdentity).size(), 1u);
  s.MinDistPix = true;
  r = Records({{150, {0, 0}}, {140, {0, 6}}});
  EXPECT_EQ(FilterAndOrder(r, s, [](XYf p) { return XYf{p.x * 2, p.y * 2}; }).size(), 2u);
}

}  // namespace
}  // namespace zyl
