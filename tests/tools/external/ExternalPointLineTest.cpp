#include <cmath>

#include "ExternalFixture.h"
#include "tools/external/ExternalLine.h"
#include "tools/external/ExternalPoint.h"

namespace zyl::externaltest {
namespace {

using PointLine = ExternalFixture;

TEST_F(PointLine, PointExecutesAtItsValueAndProvidesSystemThere) {
  auto* p = Add<TExternalPoint>("P");
  p->SetValue({12, -3});
  EXPECT_TRUE(Run(*p));
  EXPECT_TRUE(Near(Origin(*p), {12, -3}));
  EXPECT_TRUE(Near(FromOwn(*p, {1, 0}), {13, -3}));  // axes stay those of the incoming system
  EXPECT_EQ(CountItems(*p, "Value"), 1);
  // A second run redraws instead of adding.
  EXPECT_TRUE(Run(*p));
  EXPECT_EQ(CountItems(*p, "Value"), 1);
}

TEST_F(PointLine, PointGetRoiAnswersInitialValueNotCurrent) {
  auto* p = Add<TExternalPoint>("P");
  p->InitialValue = {1.5f, 2};
  p->SetValue({100, 200});
  std::string answer;
  EXPECT_TRUE(Cmd(*p, "GET;OBJECT=ROI", &answer));
  EXPECT_NE(answer.find("1.5"), std::string::npos) << answer;
  EXPECT_EQ(answer.find("100"), std::string::npos) << answer;
  // Without an open frame SET ROI is an illegal command of the base.
  EXPECT_FALSE(Cmd(*p, "SET;OBJECT=ROI;VALUE=(1,2)"));
  int pasted = 0;
  p->OnFramePasteRoi = [&] { ++pasted; };
  EXPECT_TRUE(Cmd(*p, "SET;OBJECT=ROI;VALUE=(1,2)"));
  EXPECT_EQ(pasted, 1);
}

TEST_F(PointLine, PointPersistanceDecidesWhatLoadingRestores) {
  struct Case {
    bool persistant;
    XYf expected;
  } cases[] = {{true, {7, 8}}, {false, {1, 2}}};
  for (const Case& c : cases) {
    list.Clear();
    auto* p = Add<TExternalPoint>("P");
    p->Persistant = c.persistant;
    p->InitialValue = {1, 2};
    p->SetValue({7, 8});
    Load(Save());
    auto* q = dynamic_cast<TExternalPoint*>(list.FindTool("P"));
    ASSERT_NE(q, nullptr);
    bool valid = false;
    EXPECT_TRUE(Near(q->Value(&valid), c.expected)) << c.persistant;
    EXPECT_TRUE(valid);
  }
}

TEST_F(PointLine, ResetRestoresInitialValueOnlyWhenAsked) {
  auto* p = Add<TExternalPoint>("P");
  auto* l = Add<TExternalLine>("L");
  p->InitialValue = {1, 1};
  l->InitialValue = {{2, 2}, {3, 4}};
  p->SetValue({9, 9});
  l->SetValue({{9, 9}, {1, 0}});
  list.ResetAll();
  EXPECT_TRUE(Near(p->Value(), {9, 9}));  // kept over reset
  p->InitValueOnReset = l->InitValueOnReset = true;
  list.ResetAll();
  EXPECT_TRUE(Near(p->Value(), {1, 1}));
  XYf q{};
  double len = 0, angle = 0;
  bool valid = false;
  Lin2f v{};
  ASSERT_TRUE(l->GetLineExValue("Value", v, q, len, angle, valid));
  EXPECT_TRUE(Near(v.p, {2, 2}));
  EXPECT_TRUE(Near(q, {5, 6}));
  EXPECT_NEAR(len, 5.0, 1e-5);
}

TEST_F(PointLine, MakeLineByModeTable) {
  struct Case {
    int mode;
    double s1, s2;
    XYf v;
  } cases[] = {{0, 3, 4, {3, 4}}, {1, 4, 6, {3, 4}}, {2, 5, 90, {0, 5}}, {2, 2, 180, {-2, 0}}};
  for (const Case& c : cases) {
    const Lin2f l = MakeLineByMode({1, 2}, c.mode, c.s1, c.s2);
    EXPECT_TRUE(Near(l.p, {1, 2}));
    EXPECT_TRUE(Near(l.d, c.v)) << c.mode;
    double a = 0, b = 0;
    LineSecondPair(l, c.mode, a, b);
    EXPECT_NEAR(a, c.s1, 1e-4) << c.mode;
    EXPECT_NEAR(std::remainder(b - c.s2, c.mode == 2 ? 360.0 : 1e9), 0, 1e-4) << c.mode;
  }
}

// A script that sets only the end point counts in mode "End points (q)" and is overwritten
// from p and v in mode "Vector (v)"; length/angle count in mode 2.
TEST_F(PointLine, LineModeDecidesWhichComponentsCount) {
  struct Case {
    int mode;
    XYf expectedEnd;
  } cases[] = {{0, {10, 0}}, {1, {0, 10}}, {2, {0, 0}}};
  for (const Case& c : cases) {
    list.Clear();
    auto* l = Add<TExternalLine>("L");
    l->LineMode = c.mode;
    l->SetValue({{0, 0}, {10, 0}});
    // What a script would do: change components one by one.
    l->SetFloatValue("Value_q_x", 0);
    l->SetFloatValue("Value_q_y", 10);
    l->SetFloatValue("Value_Length", 0);
    EXPECT_TRUE(Run(*l));
    const Lin2f v = l->Value();
    EXPECT_TRUE(Near({v.p.x + v.d.x, v.p.y + v.d.y}, c.expectedEnd)) << c.mode;
  }
}

TEST_F(PointLine, LineSystemAlongItsDirectionZeroLengthOnlyTranslates) {
  auto* l = Add<TExternalLine>("L");
  l->LineMode = 0;
  l->SetValue({{5, 5}, {0, 3}});
  EXPECT_TRUE(Run(*l));
  EXPECT_TRUE(Near(Origin(*l), {5, 5}));
  EXPECT_TRUE(Near(FromOwn(*l, {1, 0}), {5, 6}));  // own x axis along v
  l->SetValue({{5, 5}, {0, 0}});
  EXPECT_TRUE(Run(*l));
  EXPECT_TRUE(Near(FromOwn(*l, {1, 0}), {6, 5}));
  for (float m : l->ChildSystem.m) EXPECT_TRUE(std::isfinite(m));
}

TEST_F(PointLine, LineModeDefaultsAndOldStoredTools) {
  auto* l = Add<TExternalLine>("L");
  EXPECT_EQ(l->LineMode, 1);  // a new tool works on end points
  const std::string xml = Save();
  // A tool stored before the line modes: "Persistant" but no "LineMode".
  TVrkXXInifile store("Tools");
  store.SetXml(xml);
  std::string sec;
  list.ToolSectionPath(store, "Tools", sec, l);
  ASSERT_TRUE(store.ValueExists(sec, "LineMode")) << sec;
  store.DeleteKey(sec, "LineMode");
  ASSERT_TRUE(list.LoadTools(store, "Tools"));
  auto* m = dynamic_cast<TExternalLine*>(list.FindTool("L"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->LineMode, 0);
}

TEST_F(PointLine, LineGetRoiAnswersInitialEndPoints) {
  auto* l = Add<TExternalLine>("L");
  l->InitialValue = {{10, 10}, {0, 20}};
  std::string answer;
  EXPECT_TRUE(Cmd(*l, "GET;OBJECT=ROI", &answer));
  EXPECT_NE(answer.find("30"), std::string::npos) << answer;  // end point (10, 30)
}

}  // namespace
}  // namespace zyl::externaltest
