// The profile chart: profiles and threshold lines read back from the chart's series.
#include <QLineSeries>

#include <gtest/gtest.h>

#include "toolui/SampleDlg.h"

namespace zyl {

namespace {
// Takes the y values in point order, so the exact double comparisons rely on inputs that scale
// without rounding. The series must not be null.
std::vector<double> Ys(QLineSeries* s) {
  std::vector<double> out;
  for (const QPointF& p : s->points()) out.push_back(p.y());
  return out;
}
}  // namespace

TEST(SampleDlg, ProfileAndBothThresholdsWithAxisMargin) {
  TSampleDlg dlg(nullptr, "Sample");
  // The factor 2 scales {1, -2, 4} to {2, -4, 8}; x is the sample index, so three samples end at
  // 2.
  dlg.AddProfile({1, -2, 4}, "trace 1", 2.0);
  dlg.SetThreshold(2, 3);
  QLineSeries* p = dlg.FindSeries("trace 1");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Ys(p), (std::vector<double>{2, -4, 8}));
  EXPECT_EQ(p->points().back().x(), 2);
  QLineSeries* neg = dlg.FindSeries("neg_threshold");
  QLineSeries* pos = dlg.FindSeries("pos_threshold");
  ASSERT_TRUE(neg && pos);
  EXPECT_EQ(Ys(neg), (std::vector<double>{-3, -3}));
  EXPECT_EQ(Ys(pos), (std::vector<double>{3, 3}));
  EXPECT_EQ(pos->points().front().x(), 0);
  EXPECT_EQ(pos->points().back().x(), 2);
  // The data span -4 to 8 and enclose both lines at -3 and 3, so the margin is a tenth of 12, or
  // 1.2.
  EXPECT_DOUBLE_EQ(dlg.AxisMin(), -4 - 1.2);
  EXPECT_DOUBLE_EQ(dlg.AxisMax(), 8 + 1.2);
}

TEST(SampleDlg, ValuesEqualToTheThresholdGiveAPlusMinusTenRange) {
  TSampleDlg dlg(nullptr, "Sample");
  dlg.AddProfile({5, 5, 5}, "flat", 1.0);
  // Mode 1 counts only the upper line: data and line all lie at 5, the span is zero, and the axis
  // becomes 5 - 10 to 5 + 10.
  dlg.SetThreshold(1, 5);
  EXPECT_DOUBLE_EQ(dlg.AxisMin(), -5);
  EXPECT_DOUBLE_EQ(dlg.AxisMax(), 15);
}

TEST(SampleDlg, AbsoluteModeDrawsOnlyThePositiveLine) {
  TSampleDlg dlg(nullptr, "Sample");
  // Mode 3 is set before the profile is added, and the values -1 and -3 are drawn as 1 and 3.
  dlg.SetMode(3);
  dlg.AddProfile({-1, -3}, "p", 1.0);
  dlg.SetThreshold(3, 2);
  EXPECT_EQ(Ys(dlg.FindSeries("p")), (std::vector<double>{1, 3}));
  EXPECT_TRUE(dlg.FindSeries("neg_threshold")->points().isEmpty());
  EXPECT_EQ(dlg.FindSeries("pos_threshold")->points().size(), 2);
}

TEST(SampleDlg, WithoutProfilesTheLinesSpanZeroToOneAndRedrawingKeepsOneSeries) {
  TSampleDlg dlg(nullptr, "Sample");
  dlg.SetThreshold(1, 4);
  dlg.SetThreshold(1, 6);
  // The two series are the negative and the positive line; the second call must not add another
  // pair.
  EXPECT_EQ(dlg.Series().size(), 2);
  QLineSeries* pos = dlg.FindSeries("pos_threshold");
  EXPECT_EQ(pos->points().front().x(), 0);
  EXPECT_EQ(pos->points().back().x(), 1);
  EXPECT_EQ(Ys(pos), (std::vector<double>{6, 6}));
}

TEST(SampleDlg, MaximumThresholdsInRed) {
  TSampleDlg dlg(nullptr, "Sample");
  dlg.AddProfile({0, 1}, "p", 1.0);
  dlg.SetThresholds(0, 2, 5);
  EXPECT_EQ(Ys(dlg.FindSeries("neg_maxthreshold")), (std::vector<double>{-5, -5}));
  EXPECT_TRUE(dlg.FindSeries("pos_maxthreshold")->points().isEmpty());
  EXPECT_EQ(dlg.FindSeries("neg_maxthreshold")->color(), QColor(Qt::red));
  // Here the maximum line at -5 sets the lower end: from -5 to the data's 1 is 6, giving a margin
  // of 0.6.
  EXPECT_DOUBLE_EQ(dlg.AxisMin(), -5 - 0.6);
  dlg.ClearSeries();
  EXPECT_TRUE(dlg.Series().isEmpty());
}

}  // namespace zyl
