/*
 * Runs the classifier as a tool in a list, fed by two number tools, and checks its results, its
 * commands and its stored configuration. SetUp builds the three tools and teaches one reference
 * each for A and B. Run sets both inputs, marks them executed, then resets and executes the
 * classifier. The parameters read the inputs by result name, so the state of a source tool decides
 * whether its value counts. Limits, classes and further references are set through Model() between
 * runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/ToolChecks.h"
#include "tests/tools/colour/ColourFixture.h"
#include "tools/colour/Classifier.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/ExternalScalar.h"

namespace zyl {
namespace {

using test::RunCmd;

// Two number tools X and Y and a classifier C over them; classes A (1, 2) and B (10, 20).
class ClassifierTest : public ::testing::Test, protected test::TColourFixture {
 protected:
  void SetUp() override {
    // Both registrations have to come first, because AddTool creates the tools from their class
    // names.
    ASSERT_TRUE(RegisterColourTools());
    ASSERT_TRUE(RegisterDataTools());
    x = dynamic_cast<TExternalScalar*>(list.AddTool(0, "TExternalScalar", "X"));
    y = dynamic_cast<TExternalScalar*>(list.AddTool(1, "TExternalScalar", "Y"));
    c = dynamic_cast<TClassifier*>(list.AddTool(2, "TClassifier", "C"));
    ASSERT_TRUE(x && y && c);
    TClassification& m = c->Model();
    m.AddParameter("x")->SetParameter("X.Value");
    m.AddParameter("y")->SetParameter("Y.Value");
    m.SetupChanged();
    Teach("A", "000", {1, 2});
    Teach("B", "000", {10, 20});
  }
  void Teach(const std::string& cls, const std::string& name, const TAttributeArr& v) {
    TClassificationClass* k = c->Model().FindClass(cls);
    if (!k) k = c->Model().AddClass(cls);
    TClassReference* r = k->NewReference(name);
    r->Values = v;
    r->Convert();
  }
  bool Run(double vx, double vy) {
    x->SetValue(vx), y->SetValue(vy);
    // The sources are not executed here, so their state is set by hand; a source in error would
    // make its parameter invalid.
    x->SetState(toolstate::Executed), y->SetState(toolstate::Executed);
    c->Reset();
    return c->Execute(nullptr);
  }
  TChecker list;
  TExternalScalar *x = nullptr, *y = nullptr;
  TClassifier* c = nullptr;
};

TEST_F(ClassifierTest, NearestClassResultsAndLiteralTexts) {
  ASSERT_TRUE(Run(1, 2.5));
  EXPECT_EQ(R(c, "Distance"), 25);
  EXPECT_EQ(Text(c, "Class"), "A");
  EXPECT_EQ(Text(c, "Reference"), "000");
  EXPECT_EQ(R(c, "Match"), 1);
  EXPECT_EQ(R(c, "Quality"), 100);
  EXPECT_NEAR(R(c, "Separation"), 34.4855, 1e-4);
  EXPECT_EQ(Text(c, "Classes"), "(('A'),('B'))");
  EXPECT_EQ(Text(c, "Distance[]"), "((25),(1325))");
  c->BuildFeatureText();
  EXPECT_EQ(c->FeatureText(), "{'A':{'000':(1.00,2.00),},'B':{'000':(10.00,20.00),},}");
  c->Model().FindClass("A")->Code = 4;
  // B is off by 1 in each value, a distance of 100; A is off by 8 and 19, so (8 + 19) / 2 · 100 =
  // 1350. The lists follow that order, nearest first.
  ASSERT_TRUE(Run(9, 21));
  EXPECT_EQ(Text(c, "Class"), "B");
  // The code 4 belongs to A; the winner B was given none and reports 0.
  EXPECT_EQ(R(c, "Code"), 0);
  EXPECT_EQ(Text(c, "Classes"), "(('B'),('A'))");
  EXPECT_EQ(Text(c, "Distance[]"), "((100),(1350))");
}

TEST_F(ClassifierTest, SourceStatesQualityAndLimits) {
  // a failed source tool gives psInvalid; not always included, it lowers the quality
  c->Model().Setup.GetParameter(1)->AlwaysIncluded = false;
  // Written out instead of calling Run, which would mark y as executed.
  x->SetValue(1), y->SetValue(2.5);
  x->SetState(toolstate::Executed), y->SetState(toolstate::Error);
  c->Reset();
  EXPECT_TRUE(c->Execute(nullptr));
  EXPECT_EQ(R(c, "Quality"), 50);
  EXPECT_EQ(R(c, "Distance"), 0);
  c->Model().Setup.MinQuality.Used = true;
  c->Reset();
  EXPECT_FALSE(c->Execute(nullptr));
  c->Model().Setup.MinQuality.Used = false;
  // a third parameter naming no result is psError: a third of the quality gone
  c->Model().AddParameter("z")->SetParameter("Nobody.Value");
  c->Model().Setup.GetParameter(2)->AlwaysIncluded = false;
  c->Model().SetupChanged();
  // Run marks y as executed again, so two of the three parameters are valid.
  ASSERT_TRUE(Run(1, 2.5));
  EXPECT_NEAR(R(c, "Quality"), 200.0 / 3, 1e-9);
  EXPECT_EQ(c->Model().Setup.GetParameter(2)->State, psError);
  // the nearest class beyond the maximum distance: Match 0, the class set, the run fails
  c->Model().Setup.MaxDistance.Used = true;
  // The distance is (0 + 0.5) / 2 · 100 = 25, exactly the limit, and a distance has to stay below
  // it.
  c->Model().Setup.MaxDistance.ValueText = "25";
  EXPECT_FALSE(Run(1, 2.5));
  EXPECT_EQ(R(c, "Match"), 0);
  EXPECT_EQ(Text(c, "Class"), "A");
}

TEST_F(ClassifierTest, OneClassOnlyAndNoClasses) {
  c->Model().DeleteClass(c->Model().IndexOfClass("B"));
  c->Model().AddClass("Empty");
  Teach("A", "001", {2, 2});
  // The empty class is no rival and A's second reference does not count as one, so separation
  // takes its fixed value of 100.
  ASSERT_TRUE(Run(1, 2));
  EXPECT_EQ(R(c, "Match"), 1);
  EXPECT_EQ(R(c, "Separation"), 100);
  c->Model().Setup.MinSeparation.Used = true;
  c->Model().Setup.MinSeparation.ValueText = "100";
  EXPECT_FALSE(Run(1, 2));
  c->Model().Clear();
  EXPECT_FALSE(Run(1, 2));
  EXPECT_EQ(Text(c, "Classes"), "()");
  EXPECT_EQ(Text(c, "Distance[]"), "()");
  // With no class left the lists become "()" while these single results turn invalid.
  for (const char* r : {"Match", "Class", "Code", "Reference", "Distance", "Separation"}) EXPECT_FALSE(Valid(c, r)) << r;
}

TEST_F(ClassifierTest, Commands) {
  Teach("A", "001", {3, 3});
  std::string a;
  // The object name is accepted in either case, as the upper-case form further down shows; class
  // names have to match exactly.
  EXPECT_TRUE(RunCmd(*c, "GET;OBJECT=classnames", &a));
  EXPECT_EQ(a, "(\"A\",\"B\",)");
  EXPECT_TRUE(RunCmd(*c, "GET;OBJECT=REFERENCENAMES;CLASS=A", &a));
  EXPECT_EQ(a, "(\"000\",\"001\",)");
  EXPECT_FALSE(RunCmd(*c, "GET;OBJECT=REFERENCENAMES;CLASS=a"));  // names exactly
  EXPECT_TRUE(RunCmd(*c, "DELETE;OBJECT=REFERENCE;CLASS=A;NAME=000"));
  EXPECT_EQ(c->Model().FindClass("A")->Count(), 1);
  EXPECT_FALSE(RunCmd(*c, "DELETE;OBJECT=CLASS;NAME=Nobody"));
  // DELETEALL does not take NAME, so nothing is removed; ignoring the key would have wiped the
  // whole model.
  EXPECT_FALSE(RunCmd(*c, "DELETEALL;NAME=A"));
  EXPECT_EQ(c->Model().FindClass("A")->Count(), 1);
  EXPECT_TRUE(RunCmd(*c, "DELETEALL;CLASS=A"));
  EXPECT_EQ(c->Model().FindClass("A")->Count(), 0);
  // without keys the whole model goes; any other key deletes nothing
  EXPECT_FALSE(RunCmd(*c, "DELETEALL;CONFIRM=YES"));
  EXPECT_EQ(c->Model().Count(), 2);
  EXPECT_TRUE(RunCmd(*c, "DELETEALL"));
  EXPECT_EQ(c->Model().Count(), 0);
  EXPECT_TRUE(RunCmd(*c, "GET;OBJECT=CLASSNAMES", &a));
  EXPECT_EQ(a, "()");
  Teach("K", "000", {0, 0});
  int refreshed = 0;
  c->OnConfigFrameChanged = [&] { ++refreshed; };
  EXPECT_TRUE(RunCmd(*c, "DELETE;OBJECT=CLASS;NAME=K"));
  // Deleting K together with its reference calls the callback once.
  EXPECT_EQ(refreshed, 1);
}

TEST_F(ClassifierTest, StoredModelReplacesTheOldAndDependencies) {
  c->Model().Setup.MaxDistance.ValueText = "X.Value";
  EXPECT_TRUE(c->DependsOn(x));
  EXPECT_TRUE(c->DependsOn(y));
  TVrkXXInifile store("Tools");
  c->WriteConfig(store, "Tools.C");
  EXPECT_TRUE(store.SectionExists("Tools.C.Classification.Setup"));
  EXPECT_TRUE(store.SectionExists("Tools.C.Classification.Classes.B.000"));
  // Added after writing, so reading has to remove both this class and the parameter w; merging
  // would leave three of each.
  Teach("Extra", "000", {0, 0});
  c->Model().AddParameter("w");
  c->ReadConfig(store, "Tools.C");
  EXPECT_EQ(c->Model().Count(), 2);
  EXPECT_EQ(c->Model().Setup.Count(), 2);
  EXPECT_FALSE(c->Model().FindClass("Extra"));
  EXPECT_EQ(c->FeatureText(), "{'A':{'000':(1.00,2.00),},'B':{'000':(10.00,20.00),},}");
  // the limit names a result of X alone
  c->Model().Setup.GetParameter(0)->Parameter = "";
  c->Model().Setup.GetParameter(1)->Parameter = "";
  EXPECT_TRUE(c->DependsOn(x));
  EXPECT_FALSE(c->DependsOn(y));
  // the whole tool list round trip keeps the model
  c->Model().Setup.GetParameter(0)->Parameter = "X.Value";
  test::LoadToolsXml(list, test::SaveToolsXml(list));
  // Found by name instead of through c, as loading may have put new objects in the list.
  auto* loaded = dynamic_cast<TClassifier*>(list.FindTool("C"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Model().Count(), 2);
  EXPECT_EQ(loaded->Model().Setup.GetParameter(0)->Parameter, "X.Value");
}

}  // namespace
}  // namespace zyl
