#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/VrkXXInifile.h"
#include "tests/tools/edge/WaferFixture.h"
#include "tools/edge/WaferProfile.h"
#include "tools/edge/WaferThickness.h"

namespace zyl::wafertest {
namespace {

using Values = std::vector<double>;

void ExpectValues(const Values& got, const Values& want, double tol = 1e-9) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << i;
}

TEST(WaferProfileFilters, MovingAverageAndMedians) {
  ExpectValues(MovingAverage({0, 3, 6, 9}, 3, 1), {1.5, 3, 6, 7.5});
  ExpectValues(MovingAverage({0, 3, 6, 9}, 3, 2), {2.25, 3.5, 5.5, 6.75});
  ExpectValues(MovingAverage({1, 2}, 5, 3), {1, 2});  // shorter than the window
  ExpectValues(MovingAverage({1, 5, 2}, 3, 0), {1, 5, 2});
  ExpectValues(MedianFilter({5, 1, 9, 2}, 3), {3, 5, 2, 5.5});
  ExpectValues(MedianFilter({5, 1}, 3), {5, 1});
  EXPECT_EQ(MedianOfVector({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(MedianOfVector({4, 1, 3}), 3);
}

TEST(WaferProfileFilters, TextForms) {
  EXPECT_EQ(ValueListText({1.5, 2}), "(1.5,2,)");
  EXPECT_EQ(ValueListText({}), "()");
  EXPECT_EQ(ValueListText({1.23456789e-9}), "(1.234568e-09,)");
  ExpectValues(*ReadValueList("(1.5,2,)"), {1.5, 2});
  ExpectValues(*ReadValueList(ValueListText({-0.25, 1e-8, 7})), {-0.25, 1e-8, 7});
  ExpectValues(*ReadValueList("(4,5,tail"), {4, 5});  // text after the last comma is ignored
  EXPECT_FALSE(ReadValueList("(1.5)"));
  EXPECT_THROW(ReadValueList("(1,x,)"), EConvertError);
  EXPECT_EQ(PointListText({{0.25, 0}, {0.5, 1.5}}), "((0.25,0),(0.5,1.5),)");
  const auto p = ReadPointList("((0.25,0),(0.5,1.5),)");
  ASSERT_TRUE(p);
  ASSERT_EQ(p->size(), 2u);
  EXPECT_EQ((*p)[1].x, 0.5);
  EXPECT_EQ((*p)[1].y, 1.5);
  EXPECT_FALSE(ReadPointList("((a,0),)"));
  ExpectValues(*ReadNumberList("[70,570;1070 9]", 3), {70, 570, 1070});
  EXPECT_FALSE(ReadNumberList("[70,570]", 3));
}

class WaferProfileTest : public WaferFixture {
 protected:
  void SetUp() override {
    WaferFixture::SetUp();
    t = Add<TWaferProfile>("TWaferProfile", "Profile");
    ASSERT_TRUE(t);
    // points of the light line 10 rows below and 20 rows above the reference row
    t->PointA->X->Constant = 280, t->PointA->Y->Constant = 10;
    t->PointB->X->Constant = 250, t->PointB->Y->Constant = 50;
    t->DistanceA->Constant = 2, t->DistanceB->Constant = 3;
  }
  // The end heights by the lamp geometry: (1 − d/(d + K))·distance·YLamp/XLamp.
  static double End(double d, double distance) {
    const double k = 100.0 * 110 / 60;
    return 60 * (1 - d / (d + k)) * distance / 100;
  }
  std::vector<XYd> Profile() {
    std::string s;
    bool valid;
    t->GetStringValue("Profile", s, valid);
    return ReadPointList(s).value_or(std::vector<XYd>{});
  }
  TWaferProfile* t = nullptr;
};

TEST_F(WaferProfileTest, HeightsBetweenTheEnds) {
  t->Sawmark->Constant = "(1,-2,4,0,3,)";  // micrometres
  ASSERT_TRUE(t->Execute(nullptr)) << Status(*t);
  const double hA = End(270 - 280, 2), hB = End(270 - 250, 3);
  const double v[] = {1, -2, 4, 0, 3};
  const std::vector<XYd> p = Profile();
  ASSERT_EQ(p.size(), 5u);
  for (int j = 0; j < 5; ++j) {
    EXPECT_NEAR(p[static_cast<size_t>(j)].x, v[j] / 1000 + ((4 - j) * hA + j * hB) / 4, 2e-6) << j;
    EXPECT_NEAR(p[static_cast<size_t>(j)].y, 10 + 10 * j, 1e-5) << j;
  }
  EXPECT_EQ(R(*t, "Base"), 0);
  // reversed: the values and the trend turn round, the linear term and the positions do not
  t->FlipWaf->Constant = true;
  ASSERT_TRUE(t->Execute(nullptr));
  const std::vector<XYd> q = Profile();
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(q[static_cast<size_t>(j)].x, v[4 - j] / 1000 + ((4 - j) * hA + j * hB) / 4, 2e-6) << j;
  // a trend shorter than the profile is extended by its last value
  t->FlipWaf->Constant = false;
  t->TrendText->Constant = "(1,1,2,)";
  t->RebuildTables();
  ASSERT_TRUE(t->Execute(nullptr));
  const std::vector<XYd> r = Profile();
  EXPECT_NEAR(r[3].x, (0.0 - 2) / 1000 + (1 * hA + 3 * hB) / 4, 2e-6);
  EXPECT_NEAR(r[4].x, (3.0 - 2) / 1000 + hB, 2e-6);
}

// After an offset calibration on the same input, both ends lie at the base and, without
// filters, the shape is gone: every height is the base.
TEST_F(WaferProfileTest, OffsetCalibration) {
  t->Sawmark->Constant = "(1,-2,4,0,3,)";
  t->LP->Constant = false;
  std::string answer = "x";
  TZylCmd cmd("offsetcalibrate");
  ASSERT_TRUE(t->ExecuteCmd(cmd, answer));
  EXPECT_EQ(answer, "");
  const double hA = End(-10, 2), hB = End(20, 3);
  EXPECT_NEAR(t->Base->Constant, hA, 1e-6);
  EXPECT_NEAR(t->Skew->Constant, hB - hA, 1e-6);
  EXPECT_EQ(t->DPos->Constant, 0);
  EXPECT_EQ(t->TrendText->Constant, "(1,-2,4,0,3,)");
  ASSERT_TRUE(t->Execute(nullptr));
  for (const XYd& p : Profile()) EXPECT_NEAR(p.x, hA, 1e-6);
  EXPECT_NEAR(R(*t, "Base"), hA, 1e-6);
  // "Use base": the offset to the kept base is stored instead
  t->BaseSelect->Constant = 1;
  t->Base->Constant = 0.5f;
  ASSERT_TRUE(t->ExecuteCmd(cmd, answer));
  EXPECT_NEAR(t->DPos->Constant, hA - 0.5, 1e-6);
  EXPECT_FLOAT_EQ(t->Base->Constant, 0.5f);
  // with the low pass the stored trend is the smoothed profile
  t->LP->Constant = true, t->LPL->Constant = 3, t->LPC->Constant = 1;
  ASSERT_TRUE(t->ExecuteCmd(cmd, answer));
  ExpectValues(*ReadValueList(t->TrendText->Constant), MovingAverage({1, -2, 4, 0, 3}, 3, 1), 1e-6);
  // and everything persists with the configuration, tables rebuilt on reading
  TVrkXXInifile store("Tools");
  t->WriteConfig(store, "P");
  auto* u = Add<TWaferProfile>("TWaferProfile", "U");
  u->ReadConfig(store, "P");
  EXPECT_EQ(u->TrendText->Constant, t->TrendText->Constant);
  EXPECT_EQ(u->Trend().size(), 5u);
  EXPECT_NEAR(u->DPos->Constant, t->DPos->Constant, 1e-7);
}

// A gain calibration whose measured values are twice the heights corrects each height to
// minus half of it (the target of height i is the nominal reading minus the height).
TEST_F(WaferProfileTest, GainCorrection) {
  t->NHeights->Constant = 3, t->NomHeight->Constant = 1, t->NPos->Constant = 3, t->MaxPix->Constant = 4;
  t->PixPos->Constant = "[0,1,3]";
  t->Heights->Constant = "[-0.5,0,0.5]";
  t->CorrData->Constant = "-1 -1 -1\n0 0 0\n1 1 1";
  t->RebuildTables();
  ASSERT_TRUE(t->HasGainTable());
  const std::vector<double> g = t->GainEntry(2);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_NEAR(g[0], 0, 1e-9);
  EXPECT_NEAR(g[1], -0.5, 1e-9);
  EXPECT_NEAR(g[2], 0, 1e-9);
  t->DistanceA->Constant = t->DistanceB->Constant = 0;
  t->Sawmark->Constant = "(100,200,300,400,500,600,)";
  ASSERT_TRUE(t->Execute(nullptr));
  const std::vector<XYd> p = Profile();
  ASSERT_EQ(p.size(), 6u);
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(p[static_cast<size_t>(j)].x, -0.05 * (j + 1), 1e-6) << j;
  EXPECT_NEAR(p[4].x, 0.5, 1e-6);  // beyond the table: not corrected
  // the linear model and the underside's sign
  t->Quadratic->Constant = false;
  t->FlipGain->Constant = true;
  t->RebuildTables();
  ASSERT_TRUE(t->Execute(nullptr));
  EXPECT_NEAR(Profile()[0].x, 0.05, 1e-6);
  // too few numbers: no table, no correction
  t->CorrData->Constant = "1 2 3";
  t->RebuildTables();
  EXPECT_FALSE(t->HasGainTable());
  // a table size that cannot be allocated is refused
  t->CorrData->Constant = "-1 -1 -1 0 0 0 1 1 1";
  t->MaxPix->Constant = 1 << 30;
  errors.clear();
  t->RebuildTables();
  EXPECT_FALSE(t->HasGainTable());
  EXPECT_FALSE(errors.empty());
}

TEST_F(WaferProfileTest, BadInputs) {
  t->Sawmark->Constant = "no list";
  EXPECT_FALSE(t->Execute(nullptr));
  EXPECT_EQ(Status(*t), "");
  t->Sawmark->Constant = "(5,)";
  EXPECT_FALSE(t->Execute(nullptr));
  EXPECT_EQ(Status(*t), "Profile needs at least two values");
  t->Sawmark->Constant = "(1,x,)";
  errors.clear();
  EXPECT_FALSE(t->Execute(nullptr));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("EXCEPTION: 'x' is not a valid floating point value"), std::string::npos) << errors.back();
  // YLamp 0: K is infinite and both end heights 0, a valid profile of the values alone
  t->Sawmark->Constant = "(1,2,)";
  t->YLamp->Constant = 0;
  ASSERT_TRUE(t->Execute(nullptr)) << Status(*t);
  const std::vector<XYd> p = Profile();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[0].x, 0.001, 1e-9);
  EXPECT_NEAR(p[1].x, 0.002, 1e-9);
  // a geometry whose heights are no numbers (XLamp and YLamp 0) is refused
  t->XLamp->Constant = 0;
  EXPECT_FALSE(t->Execute(nullptr));
  EXPECT_EQ(Status(*t), "Invalid lamp or camera geometry");
}

class WaferThicknessTest : public WaferFixture {
 protected:
  void SetUp() override {
    WaferFixture::SetUp();
    t = Add<TWaferThickness>("TWaferThickness", "Thick");
    ASSERT_TRUE(t);
    t->LP->Constant = false;
    t->Decimate->Constant = false;
  }
  // Points of height h(y) at y = from, from + step, … to.
  static std::string Points(double from, double to, double step, const std::function<double(double)>& h) {
    std::vector<XYd> p;
    for (double y = from; y <= to + 1e-9; y += step) p.push_back(XYd{h(y), y});
    return PointListText(p);
  }
  std::vector<XYd> Text(const char* name) {
    std::string s;
    bool valid;
    t->GetStringValue(name, s, valid);
    return ReadPointList(s).value_or(std::vector<XYd>{});
  }
  TWaferThickness* t = nullptr;
};

TEST_F(WaferThicknessTest, JoinCutsOverlapsHalfway) {
  auto line = [](double from, double to) {
    std::vector<XYd> p;
    for (double y = from; y <= to + 1e-9; y += 1) p.push_back(XYd{0, y});
    return p;
  };
  const std::vector<XYd> joined = JoinProfiles(line(0, 10), line(8, 20), line(18, 30));
  ASSERT_FALSE(joined.empty());
  EXPECT_EQ(joined.front().y, 0);
  for (size_t i = 1; i < joined.size(); ++i) EXPECT_GT(joined[i].y, joined[i - 1].y) << i;
  EXPECT_EQ(joined.size(), 31u);  // 0 … 8 from the first, 9 … 18 from the second, 19 … 30
  // without overlap the profiles follow each other, moved to start at 0
  const std::vector<XYd> apart = JoinProfiles(line(5, 7), line(9, 10), line(12, 12));
  ASSERT_EQ(apart.size(), 6u);
  EXPECT_EQ(apart.front().y, 0);
  EXPECT_EQ(apart.back().y, 7);
  // profiles that run from their end to their start join as the same positions
  auto reversed = [&](double from, double to) {
    std::vector<XYd> p = line(from, to);
    std::reverse(p.begin(), p.end());
    return p;
  };
  const std::vector<XYd> back = JoinProfiles(reversed(0, 10), reversed(8, 20), line(18, 30));
  ASSERT_EQ(back.size(), joined.size());
  for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i].y, joined[i].y) << i;
}

// Known surfaces: the top bows by 2 µm, the bottom is flat: the thickness profile, TTV, mean and
// standard deviation of BaseHeight − top − bottom.
TEST_F(WaferThicknessTest, ThicknessStatistics) {
  auto bow = [](double y) { return 0.002 * std::sin(y * 3.14159265358979 / 30); };
  auto flat = [](double) { return 0.01; };
  const std::string top[3] = {Points(0, 10, 0.5, bow), Points(8, 20, 0.5, bow), Points(18, 30, 0.5, bow)};
  for (int i = 0; i < 3; ++i) t->Profile[i]->Constant = top[i];
  t->Profile[3]->Constant = Points(0, 10, 0.5, flat);
  t->Profile[4]->Constant = Points(10.5, 20, 0.5, flat);
  t->Profile[5]->Constant = Points(20.5, 30, 0.5, flat);
  ASSERT_TRUE(t->Execute(nullptr)) << Status(*t);
  const std::vector<XYd> profile = Text("Profile");
  ASSERT_EQ(profile.size(), 61u);
  double lo = 1e9, hi = -1e9, sum = 0, sq = 0;
  for (const XYd& p : profile) {
    EXPECT_NEAR(p.x, 4 - bow(p.y) - 0.01, 1e-6);
    lo = std::min(lo, p.x), hi = std::max(hi, p.x), sum += p.x, sq += p.x * p.x;
  }
  EXPECT_NEAR(R(*t, "Min"), lo, 1e-6);
  EXPECT_NEAR(R(*t, "Max"), hi, 1e-6);
  EXPECT_NEAR(R(*t, "TTV"), 0.002, 1e-5);
  EXPECT_NEAR(R(*t, "Mean"), sum / 61, 1e-6);
  EXPECT_NEAR(R(*t, "Std"), std::sqrt(sq / 61 - (sum / 61) * (sum / 61)), 1e-5);
  EXPECT_EQ(Text("Top").size(), 61u);
  EXPECT_EQ(Text("Bot").size(), 61u);
  // a constant thickness has no TTV; decimated by 8 the 61 points are 7
  for (int i = 0; i < 3; ++i) t->Profile[i]->Constant = Points(10 * i, 10 * i + 9.5, 0.5, flat);
  t->Decimate->Constant = true;
  ASSERT_TRUE(t->Execute(nullptr));
  EXPECT_NEAR(R(*t, "TTV"), 0, 1e-9);
  EXPECT_NEAR(R(*t, "Std"), 0, 1e-12);
  EXPECT_EQ(Text("Profile").size(), 7u);
}

// A profile linked to a tool that failed is a missing profile: the other side is still joined
// and the run stays true.
TEST_F(WaferThicknessTest, FailedLinkedProfileSuppressesOnlyItsSide) {
  auto* failed = Add<TWaferProfile>("TWaferProfile", "Failed");
  ASSERT_TRUE(failed);
  list.MoveTool(list.IndexOfTool("Failed"), 0);
  EXPECT_FALSE(failed->Execute(nullptr));  // no "Sawmark" list: no "Profile"
  auto zero = [](double) { return 0.0; };
  t->Profile[0]->FromText("Failed.Profile");
  ASSERT_TRUE(t->Profile[0]->LinkedItem());
  t->Profile[1]->Constant = Points(10, 19.5, 0.5, zero);
  t->Profile[2]->Constant = Points(20, 29.5, 0.5, zero);
  for (int i = 3; i < 6; ++i) t->Profile[i]->Constant = Points(10 * (i - 3), 10 * (i - 3) + 9.5, 0.5, zero);
  ASSERT_TRUE(t->Execute(nullptr)) << Status(*t);
  EXPECT_EQ(Status(*t), "");
  EXPECT_FALSE(Assigned(*t, "Top"));
  EXPECT_EQ(Text("Bot").size(), 60u);
  EXPECT_FALSE(Assigned(*t, "Profile"));
}

TEST_F(WaferThicknessTest, LengthsMissingProfilesAndFactor) {
  auto zero = [](double) { return 0.0; };
  // 100 top points and 90 bottom points in three stretches each
  t->Profile[0]->Constant = Points(0, 15.5, 0.5, zero);
  t->Profile[1]->Constant = Points(16, 31.5, 0.5, zero);
  t->Profile[2]->Constant = Points(32, 49.5, 0.5, zero);
  t->Profile[3]->Constant = Points(0, 14.5, 0.5, zero);
  t->Profile[4]->Constant = Points(15, 29.5, 0.5, zero);
  t->Profile[5]->Constant = Points(30, 44.5, 0.5, zero);
  ASSERT_TRUE(t->Execute(nullptr));
  EXPECT_EQ(Text("Top").size(), 100u);
  EXPECT_EQ(Text("Profile").size(), 90u);
  // an empty text, "()" or "" alike, is no profile: what needs it stays unset
  for (const char* empty : {"()", ""}) {
    SCOPED_TRACE(empty);
    const std::string kept = t->Profile[1]->Constant;
    t->Profile[1]->Constant = empty;
    t->Reset();
    ASSERT_TRUE(t->Execute(nullptr)) << Status(*t);
    EXPECT_FALSE(Assigned(*t, "Top"));
    EXPECT_TRUE(Assigned(*t, "Bot"));
    EXPECT_FALSE(Assigned(*t, "Profile"));
    EXPECT_FALSE(Assigned(*t, "TTV"));
    t->Profile[1]->Constant = kept;
  }
  // an unreadable profile leaves out only what needs it
  t->Profile[4]->Constant = "((x,1),)";
  t->Reset();
  ASSERT_TRUE(t->Execute(nullptr));
  EXPECT_TRUE(Assigned(*t, "Top"));
  EXPECT_FALSE(Assigned(*t, "Bot"));
  EXPECT_FALSE(Assigned(*t, "TTV"));
  // a decimation factor below 1
  t->Decimate->Constant = true;
  t->Factor->Constant = 0;
  EXPECT_FALSE(t->Execute(nullptr));
  EXPECT_EQ(Status(*t), "Invalid decimation factor");
  t->Decimate->Constant = false;
  // the lengths of a filter that is switched off are not used
  t->Profile[4]->Constant = Points(15, 29.5, 0.5, zero);
  t->LP->Constant = false, t->LPL->Constant = -3, t->LPC->Constant = 1000000;
  t->Median->Constant = false, t->MedianL->Constant = -1;
  t->Reset();
  ASSERT_TRUE(t->Execute(nullptr)) << Status(*t);
  EXPECT_TRUE(Assigned(*t, "TTV"));
  t->Median->Constant = true;
  EXPECT_FALSE(t->Execute(nullptr));
  EXPECT_EQ(Status(*t), "Invalid filter length or count");
  t->Median->Constant = false;
  std::string answer;
  TZylCmd cmd("future_cmd");
  EXPECT_TRUE(t->ExecuteCmd(cmd, answer));
}

}  // namespace
}  // namespace zyl::wafertest
