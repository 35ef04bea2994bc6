/*
 * Feeds computed dot positions to DetectDotGrid and checks the row and column counts, the angle
 * and the sorted indices. The positions come from Grid, which can turn the grid and leave dots
 * out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/calib/DotGridDetect.h"

namespace zyl {
namespace {

// Dots lie 20 apart and turn about the first one, which stays at (100, 50). Pairs in missing are
// (row, column).
std::vector<kravik::XYf> Grid(int rows, int cols, double angle, std::vector<std::pair<int, int>> missing = {}) {
  std::vector<kravik::XYf> p;
  // Listed column-major so the list order is not the row order.
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i) {
      if (std::find(missing.begin(), missing.end(), std::make_pair(i, j)) != missing.end()) continue;
      const double x = 100 + 20 * i, y = 50 + 20 * j;
      p.push_back(kravik::XYf{static_cast<float>(100 + (x - 100) * std::cos(angle) + (y - 50) * std::sin(angle)),
                              static_cast<float>(50 - (x - 100) * std::sin(angle) + (y - 50) * std::cos(angle))});
    }
  return p;
}

TEST(DotGridDetect, PerfectGridGivesSizeAngleAndSortedRows) {
  const double angle = 0.1;
  const auto p = Grid(7, 7, angle);
  const TGridDetection d = DetectDotGrid(p, 30);
  ASSERT_TRUE(d.Success);
  EXPECT_EQ(d.Rows, 7);
  EXPECT_EQ(d.Cols, 7);
  EXPECT_NEAR(d.Angle, angle, 1e-4);  // rows run along y, rising in x by sin(angle)
  ASSERT_EQ(d.Sorted.size(), 7u);
  for (size_t i = 0; i < d.Sorted.size(); ++i) {
    ASSERT_EQ(d.Sorted[i].size(), 7u);
    // Sorted holds indices into the input list. That list runs column by column, so row 2, column
    // 3 is entry 3 · 7 + 2 = 23.
    for (size_t j = 0; j < 7; ++j) EXPECT_EQ(d.Sorted[i][j], static_cast<int>(j * 7 + i));
  }
  // Not square.
  const TGridDetection e = DetectDotGrid(Grid(5, 8, 0), 30);
  EXPECT_EQ(e.Rows, 5);
  EXPECT_EQ(e.Cols, 8);
  EXPECT_EQ(e.Sorted.size(), 5u);
  EXPECT_EQ(e.Angle, 0);
}

TEST(DotGridDetect, MissingDotMakesTheGridImperfectAndFewDotsFail) {
  const TGridDetection d = DetectDotGrid(Grid(7, 7, 0, {{2, 5}}), 30);
  ASSERT_TRUE(d.Success);
  EXPECT_EQ(d.Rows, 7);
  EXPECT_EQ(d.Cols, 7);
  // With 48 of 49 dots the counts are still found, but Sorted stays empty, so callers must check
  // it apart from Success.
  EXPECT_TRUE(d.Sorted.empty());
  const TGridDetection f = DetectDotGrid(Grid(2, 4, 0), 30);
  EXPECT_FALSE(f.Success);
  EXPECT_EQ(f.Rows, 0);
  EXPECT_EQ(f.Cols, 0);
  EXPECT_EQ(f.Angle, 0);
}

}  // namespace
}  // namespace zyl
