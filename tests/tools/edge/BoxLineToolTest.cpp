// What both rectangle line finders share: the trace line spacing, the length and gradient
// filters and the profile chart of the chosen trace lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/tools/edge/EdgeToolsFixture.h"
#include "tools/edge/LineFinder2.h"
#include "tools/edge/SingleLineFinder.h"

namespace zyl::edgetest {
namespace {

// Records what a finder shows in its profile chart.
struct TChartLog : edge::IProfileChart {
  int Clears = 0;
  std::vector<int> Modes;
  std::vector<std::string> Titles;
  std::vector<size_t> Lengths;
  std::vector<double> Scales;
  std::vector<int> ThresholdModes;
  std::vector<double> Maxima;  // of SetThresholds
  void ClearSeries() override {
    ++Clears;
    Modes.clear(), Titles.clear(), Lengths.clear(), Scales.clear(), ThresholdModes.clear(), Maxima.clear();
  }
  void SetMode(int mode) override { Modes.push_back(mode); }
  void AddProfile(const std::vector<float>& values, const std::string& title, double scale) override {
    Titles.push_back(title);
    Lengths.push_back(values.size());
    Scales.push_back(scale);
  }
  void SetThreshold(int mode, double) override { ThresholdModes.push_back(mode); }
  void SetThresholds(int mode, double, double maximum) override {
    ThresholdModes.push_back(mode);
    Maxima.push_back(maximum);
  }
};

template <class T>
class BoxLineToolTest : public EdgeToolsFixture {
 protected:
  void SetUp() override {
    EdgeToolsFixture::SetUp();
    f = Add<T>(T::ToolClassName, "Box");
    ASSERT_TRUE(f);
    f->Center->X->Constant = 60;
    f->Center->Y->Constant = 60;
    f->Size->X->Constant = 50;
    f->Size->Y->Constant = 20;
    img = DrawEdge(120, 120, XYf{60.3f, 59.6f}, 0, 1.0);
  }
  // The first line's result (numbered in line finder 2).
  double R(const std::string& name) {
    return f->GetResultFloat(std::is_same_v<T, TLineFinder2> ? TCustomCheckerTool::IndexedName(name, 1) : name);
  }
  T* f = nullptr;
  void* img = nullptr;
};

using TFinders = ::testing::Types<TLineFinder2, TSingleLineFinder>;
TYPED_TEST_SUITE(BoxLineToolTest, TFinders);

// By count, by distance and every sample step: the number of trace lines across 50 pixels.
TYPED_TEST(BoxLineToolTest, TraceLineSpacing) {
  struct Case {
    int Mode;
    int Count;
    float Dist;
    int Expected;
  };
  for (const Case& c : {Case{0, 21, 0, 21}, Case{0, 2, 0, 2}, Case{1, 0, 5, 11}, Case{1, 0, 7, 8}, Case{2, 0, 0, 51}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.Mode << " count " << c.Count << " distance " << c.Dist);
    this->f->TraceLineMode->Constant = c.Mode;
    this->f->TraceLineCount->Constant = c.Count;
    this->f->TraceLineDist->Constant = c.Dist;
    this->f->GoodCount->Constant = 2;
    ASSERT_TRUE(this->f->Execute(this->img)) << this->Status(*this->f);
    EXPECT_EQ(this->f->GetResultFloat("TraceLines"), c.Expected);
  }
  this->f->TraceLineMode->Constant = 0;
  this->f->TraceLineCount->Constant = 1;
  EXPECT_FALSE(this->f->Execute(this->img));
  EXPECT_EQ(this->Status(*this->f), "Trace line count below 2");
}

// The line found is 50 long with a falling gradient g: each filter keeps it only inside its
// range, the gradient's taken as it is or as its magnitude.
TYPED_TEST(BoxLineToolTest, LengthAndGradientFilters) {
  this->img = this->DrawEdge(120, 120, XYf{60.3f, 59.6f}, 180, 1.0);
  ASSERT_TRUE(this->f->Execute(this->img)) << this->Status(*this->f);
  const double len = this->R("Length"), g = this->R("Gradient");
  ASSERT_NEAR(len, 50, 1);
  ASSERT_LT(g, -2);
  const double a = -g;
  struct Case {
    bool Length;
    float LenMin, LenMax;
    bool Gradient, Abs;
    double GMin, GMax;
    bool Kept;
  };
  const float l = static_cast<float>(len);
  for (const Case& c : {Case{true, l - 1, l + 1, false, false, 0, 0, true},
                        Case{true, 10, l - 1, false, false, 0, 0, false},
                        Case{true, l + 1, l + 20, false, false, 0, 0, false},
                        Case{false, 0, 0, true, false, g - 1, g + 1, true},
                        Case{false, 0, 0, true, false, a - 1, a + 1, false},
                        Case{false, 0, 0, true, true, a - 1, a + 1, true},
                        Case{false, 0, 0, true, true, g - 1, g + 1, false},
                        Case{false, 0, 0, true, true, a + 1, a + 10, false},
                        Case{true, l - 1, l + 1, true, true, a + 1, a + 10, false}}) {
    SCOPED_TRACE(testing::Message() << "length " << c.Length << " [" << c.LenMin << ", " << c.LenMax << "] gradient "
                                    << c.Gradient << " abs " << c.Abs << " [" << c.GMin << ", " << c.GMax << "]");
    this->f->LinLenActive->Constant = c.Length;
    this->f->LinLen->X->Constant = c.LenMin;
    this->f->LinLen->Y->Constant = c.LenMax;
    this->f->GradientActive->Constant = c.Gradient;
    this->f->GradientAbs->Constant = c.Abs;
    this->f->Gradient->X->Constant = static_cast<float>(c.GMin);
    this->f->Gradient->Y->Constant = static_cast<float>(c.GMax);
    this->f->FailIfNone->Constant = true;
    EXPECT_EQ(this->f->Execute(this->img), c.Kept);
  }
}

// The chart shows the middle, the first, middle and last, or the selected trace lines (sorted,
// those outside the comb left out), in the chart mode of the polarity, after being cleared.
TYPED_TEST(BoxLineToolTest, ProfileChartOfTheChosenTraceLines) {
  TChartLog chart;
  this->f->ProfileChart = &chart;
  this->f->TraceLineCount->Constant = 11;
  struct Case {
    int SampleMode;
    const char* Selection;
    int Polarity;
    std::vector<std::string> Titles;
    int ChartMode;
  };
  const std::vector<Case> cases{
      {0, "1", 3, {"Middle trace line"}, 2},
      {1, "1", 1, {"First trace line", "Middle trace line", "Last trace line"}, 0},
      {2, "9,2,0,12", 2, {"Trace line 2", "Trace line 9"}, 1},
      {2, "not a number", 3, {}, 2},
      {3, "1", 3, {}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sample mode " << c.SampleMode << " selection " << c.Selection);
    this->f->SampleMode->Constant = c.SampleMode;
    this->f->Selection->Constant = c.Selection;
    this->f->Polarity->Constant = c.Polarity;
    const int clears = chart.Clears;
    this->f->Execute(this->img);
    EXPECT_EQ(chart.Clears, clears + 1);
    EXPECT_EQ(chart.Titles, c.Titles);
    EXPECT_EQ(chart.Modes, std::vector<int>{c.ChartMode});
    EXPECT_EQ(chart.ThresholdModes, std::vector<int>{c.ChartMode});
    for (size_t i = 0; i < chart.Titles.size(); ++i) {
      EXPECT_GT(chart.Lengths[i], 15u);  // the 20 pixels across, less what the filter takes
      EXPECT_GT(chart.Scales[i], 0);
      EXPECT_DOUBLE_EQ(chart.Scales[i], chart.Scales[0]);  // one filter: one scale
    }
  }
  this->f->ProfileChart = nullptr;
}

// An active maximum threshold is drawn with the threshold, except in threshold mode.
TYPED_TEST(BoxLineToolTest, ProfileChartDrawsAnActiveMaximum) {
  TChartLog chart;
  this->f->ProfileChart = &chart;
  this->f->MaxThresholdActive->Constant = true;
  this->f->MaxThreshold->Constant = 120;
  this->f->Execute(this->img);
  EXPECT_EQ(chart.Maxima, std::vector<double>{120});
  EXPECT_EQ(chart.ThresholdModes.size(), 1u);
  this->f->EdgeMode->Constant = 1;
  this->f->Execute(this->img);
  EXPECT_TRUE(chart.Maxima.empty());
  EXPECT_EQ(chart.ThresholdModes, std::vector<int>{1});
  this->f->EdgeMode->Constant = 0;
  this->f->MaxThresholdActive->Constant = false;
  this->f->Execute(this->img);
  EXPECT_TRUE(chart.Maxima.empty());
  this->f->ProfileChart = nullptr;
}

}  // namespace
}  // namespace zyl::edgetest
