#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tools/edge/CorrelationCurve.h"

namespace zyl::edge {
namespace {

TEST(CorrelationCurve, ModelCurvesAndShifts) {
  double shift = 0;
  TCurveModel m;  // step: ten 0s, ten 1s
  std::vector<float> c = ModelCurve(m, shift);
  EXPECT_EQ(c, ParseCurveValues(m.CustomCurve));
  EXPECT_DOUBLE_EQ(shift, 9.5);
  m.SlopeWidth = 2;
  c = ModelCurve(m, shift);
  ASSERT_EQ(c.size(), 22u);
  EXPECT_FLOAT_EQ(c[9], 0);
  EXPECT_FLOAT_EQ(c[10], 1.0f / 3);
  EXPECT_FLOAT_EQ(c[11], 2.0f / 3);
  EXPECT_FLOAT_EQ(c[12], 1);
  EXPECT_DOUBLE_EQ(shift, 10 - 1 + 1.5);
  m.CorrMode = 1;  // pulse: lead 10, slope 2, top 5, slope 2, trail 10
  m.Leading = 3;
  m.PulseWidth = 2;
  m.Trailing = 2;
  c = ModelCurve(m, shift);
  EXPECT_EQ(c, (std::vector<float>{0, 0, 0, 1.0f / 3, 2.0f / 3, 1, 1, 2.0f / 3, 1.0f / 3, 0, 0}));
  EXPECT_DOUBLE_EQ(shift, 3 + 2 - 1 + 1.5);  // the middle of the top
  m.CorrMode = 2;
  m.CustomCurve = "0 0 1 1";
  m.CustomShift = 1.5f;
  c = ModelCurve(m, shift);
  EXPECT_EQ(c, (std::vector<float>{0, 0, 1, 1}));
  EXPECT_DOUBLE_EQ(shift, 1.5);
}

TEST(CorrelationCurve, CurveTextFields) {
  EXPECT_EQ(ParseCurveValues("1  2"), (std::vector<float>{1, 0, 2}));  // an empty field between two blanks
  EXPECT_EQ(ParseCurveValues("1\r\n2"), (std::vector<float>{1, 0, 2}));
  EXPECT_EQ(ParseCurveValues("1\n2,5 x"), (std::vector<float>{1, 2.5f, 0}));
  EXPECT_EQ(ParseCurveValues(" 3"), (std::vector<float>{0, 3}));
  EXPECT_TRUE(ParseCurveValues("").empty());
}

// Against OpenCV's normalised cross-correlation of a template over a row.
TEST(CorrelationCurve, MatchesOpenCvAndScales) {
  const std::vector<float> c{0, 0.2f, 1, 0.7f, 0};
  std::vector<float> x;
  for (int i = 0; i < 40; ++i) x.push_back(static_cast<float>(10 + 20 * std::sin(0.37 * i) + (i % 7)));
  const std::vector<float> r = CorrelateWithCurve(c, x, TCorrelation{false, 0, true});
  ASSERT_EQ(r.size(), x.size() - c.size() + 1);
  cv::Mat res;
  cv::matchTemplate(cv::Mat(1, 40, CV_32F, x.data()), cv::Mat(1, 5, CV_32F, const_cast<float*>(c.data())), res,
                    cv::TM_CCOEFF_NORMED);
  for (size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i], 255 * res.at<float>(0, static_cast<int>(i)), 0.05) << i;
  // a perfect match: 255 normalised, the window mean otherwise
  std::vector<float> p{5, 5, 5, 5, 5, 7, 9, 15, 12, 7, 5};
  const std::vector<float> model{5, 7, 9, 15, 12, 7};
  EXPECT_NEAR(CorrelateWithCurve(model, p, TCorrelation{false, 0, true})[4], 255, 1e-3);
  EXPECT_NEAR(CorrelateWithCurve(model, p, TCorrelation{false, 0, false})[4], 55.0 / 6, 1e-4);
  // a flat window gives 0, with and without the deviation gate; the gate also drops weak windows
  EXPECT_EQ(CorrelateWithCurve(model, std::vector<float>(8, 3), TCorrelation{})[0], 0);
  EXPECT_EQ(CorrelateWithCurve(model, p, TCorrelation{true, 100, false})[4], 0);
  EXPECT_TRUE(CorrelateWithCurve(model, std::vector<float>(3, 1), TCorrelation{}).empty());
}

}  // namespace
}  // namespace zyl::edge
