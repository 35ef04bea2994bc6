/*
 * Checks the classification model on its own, without tools or images; a map supplies the results
 * that its parameters read. Most tests add parameters, teach classes with reference values,
 * classify a vector and read best class, distance, separation and quality back from the model.
 * With weights of 1 and no conversion, a distance is 100 times the mean absolute difference over
 * the parameters taking part. Separation is 20 · log10 of the second class's distance over the
 * best one. Classifying also reorders the classes by nearness, so an index means a rank
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "foundation/VrkXInifile.h"
#include "tools/colour/Classification.h"

namespace zyl {
namespace {

// A model whose parameter results are the entries of a map ("tool.item" → value).
class ClassificationTest : public ::testing::Test {
 protected:
  // Declared before the model, whose look-up reads it, so it is built first and destroyed last.
  std::map<std::string, double> results;
  // Returns false for an unknown name and leaves v alone; the model then falls back to 0, as the
  // limit "X.none" and the parameter "Gone.item" show.
  TClassification model{[this](const void*, const std::string& name, double& v) {
    auto it = results.find(name);
    if (it == results.end()) return false;
    v = it->second;
    return true;
  }};

  // Parameters p0, p1, ... reading "T.p0", "T.p1", ...
  void Parameters(int n) {
    for (int i = 0; i < n; ++i) {
      const std::string name = "p" + std::to_string(i);
      // The entry has to exist before SetParameter, because a parameter whose result cannot be
      // read becomes psError.
      results["T." + name] = 0;
      model.AddParameter(name)->SetParameter("T." + name);
    }
    model.SetupChanged();
  }
  // Finds or creates the class, then adds one reference to it. Convert has to follow the
  // assignment, as it derives ConvertedValues from Values. The class keeps the reference; the
  // returned pointer is for further edits in the test.
  TClassReference* Teach(const std::string& cls, const std::string& name, const TAttributeArr& values) {
    TClassificationClass* c = model.FindClass(cls);
    if (!c) c = model.AddClass(cls);
    TClassReference* r = c->NewReference(name);
    r->Values = values;
    r->Convert();
    return r;
  }
  bool Classify(const TAttributeArr& v, TParameterStateArr states = {}) {
    if (states.empty()) states.assign(v.size(), psValid);
    return model.Classify(v, states);
  }
};

TEST_F(ClassificationTest, NearestReferenceDistanceSeparationAndRanks) {
  Parameters(2);
  // B is taught first yet ends at index 1, because classifying sorts by distance. B lies at (9 +
  // 17.5) / 2 · 100 = 1325, the second reference of A at (4 + 2.5) / 2 · 100 = 325.
  Teach("B", "000", {10, 20});
  Teach("A", "000", {1, 2});
  Teach("A", "001", {5, 5});
  EXPECT_TRUE(Classify({1, 2.5}));
  ASSERT_TRUE(model.GetBestClass());
  EXPECT_EQ(model.GetBestClass()->Name, "A");
  EXPECT_EQ(model.GetBestClass()->GetReference(0)->Name, "000");
  EXPECT_DOUBLE_EQ(model.GetBestDistance(), 25);  // (0 + 0.5) / 2 · 100
  // The rival is the nearest other class at 1325, not A's own second reference at 325.
  EXPECT_NEAR(model.GetSeparation(), 20 * std::log10(1325.0 / 25), 1e-9);
  EXPECT_DOUBLE_EQ(model.GetClass(0)->GetReference(1)->Distance, 325);  // ranked within the class
  EXPECT_EQ(model.GetClass(1)->Name, "B");
  EXPECT_DOUBLE_EQ(model.Quality, 100);
}

TEST_F(ClassificationTest, LimitsAndTheirEdges) {
  Parameters(1);
  Teach("A", "000", {0.1});  // distance 10 from 0
  Teach("B", "000", {1});    // distance 100
  // separation of 10 and 100 is 20 dB
  EXPECT_TRUE(Classify({0}));
  EXPECT_NEAR(model.GetSeparation(), 20, 1e-9);
  struct {
    const char* limit;
    const char* value;
    bool pass;
  } cases[] = {
      {"max", "10", false},     // a best distance exactly at the maximum fails, state 2
      {"max", "10.5", true},    {"sep", "20", false},  {"sep", "19.9", true},
      {"max", "T.limit", true},  // a result name: its value (50)
      {"max", "X.none", false},  // no such result: the default 0
      {"max", "-5", false},      // not a plain number: looked up, the default 0
  };
  results["T.limit"] = 50;
  for (auto c : cases) {
    TClassificationLimit& l = std::string(c.limit) == "max" ? model.Setup.MaxDistance : model.Setup.MinSeparation;
    // Both limits go off before the chosen one goes on, so each case is decided by one limit
    // alone.
    model.Setup.MaxDistance.Used = model.Setup.MinSeparation.Used = false;
    l.Used = true;
    l.ValueText = c.value;
    // The best distance is 10 and the separation 20 in every case. Both limits are strict: 10 is
    // below 10.5 and 50 but not below 10 or 0, and 20 exceeds 19.9 but not 20.
    EXPECT_EQ(Classify({0}), c.pass) << c.limit << " " << c.value;
  }
  model.Setup.MinSeparation.Used = false;
  model.Setup.MaxDistance.ValueText = "10";
  Classify({0});
  // State 2 marks the nearest reference when a limit rejects it, state 1 when it is accepted.
  EXPECT_EQ(model.FindClass("A")->GetReference(0)->State, 2);
  model.Setup.MaxDistance.ValueText = "10,5";  // either decimal separator
  Classify({0});
  EXPECT_EQ(model.FindClass("A")->GetReference(0)->State, 1);
}

TEST_F(ClassificationTest, QualityAndInclusionOfFailedParameters) {
  Parameters(3);
  Teach("A", "000", {1, 1, 1});
  // one erroneous parameter of three, not always included
  model.Setup.GetParameter(2)->AlwaysIncluded = false;
  // Two valid parameters of three give a quality of 66.7. The distance averages over those two
  // alone; with the 5 counted it would be 4 / 3 · 100.
  Classify({1, 1, 5}, {psValid, psValid, psError});
  EXPECT_NEAR(model.Quality, 200.0 / 3, 1e-9);
  EXPECT_DOUBLE_EQ(model.GetBestDistance(), 0);  // the third value stays out
  // always included: quality 100 and the value (0 for an error) enters the distance
  model.Setup.GetParameter(2)->AlwaysIncluded = true;
  model.Setup.GetParameter(2)->State = psValid;
  // The erroneous 0 now counts against the reference's 1: (0 + 0 + 1) / 3 · 100 is 33.3.
  Classify({1, 1, 0}, {psValid, psValid, psError});
  EXPECT_DOUBLE_EQ(model.Quality, 100);
  EXPECT_NEAR(model.GetBestDistance(), 100.0 / 3, 1e-9);
  // the quality minimum in use
  model.Setup.MinQuality.Used = true;
  model.Setup.GetParameter(2)->AlwaysIncluded = false;
  EXPECT_FALSE(Classify({1, 1, 1}, {psValid, psValid, psInvalid}));
  // all disabled: quality 0, the classification fails with the minimum in use
  for (int i = 0; i < 3; ++i) model.Setup.GetParameter(i)->State = psDisabled;
  // The states passed in are all psValid, so it is the parameters' own psDisabled that keeps them
  // out. With none left the distance is 0, not a division by zero.
  EXPECT_FALSE(Classify({1, 1, 1}));
  EXPECT_DOUBLE_EQ(model.Quality, 0);
  EXPECT_DOUBLE_EQ(model.GetBestDistance(), 0);
}

TEST_F(ClassificationTest, SeparationSpecialCases) {
  Parameters(1);
  Teach("A", "000", {0});
  Teach("A", "001", {3});
  model.AddClass("Empty");
  Classify({1});
  EXPECT_EQ(model.GetSeparation(), 100);  // the other class has no references
  model.Setup.MinSeparation.Used = true;
  model.Setup.MinSeparation.ValueText = "99";
  EXPECT_TRUE(Classify({1}));
  model.Setup.MinSeparation.ValueText = "100";
  // A separation of 100 does not exceed a minimum of 100, so even the fixed value can be refused.
  EXPECT_FALSE(Classify({1}));
  Teach("B", "000", {7});
  model.Setup.MinSeparation.Used = false;
  // The ratio 700 / 0 has no finite logarithm, so separation takes the fixed value 100 here too.
  Classify({0});  // a best distance of 0
  EXPECT_EQ(model.GetSeparation(), 100);
}

TEST_F(ClassificationTest, ConversionsAndNormalisation) {
  TClassificationParameter p(nullptr, "p");
  p.Convert = true;
  // Method 1 squares, 2 takes the square root but returns the negative -4 unchanged, 3 maps 16 to
  // 2, and 0 and the unknown 9 return their input.
  struct {
    int meth;
    double x, y;
  } conv[] = {{3, 16, 2}, {2, -4, -4}, {1, -3, 9}, {2, 0, 0}, {3, 0, 0}, {0, 7, 7}, {9, 7, 7}};
  for (auto c : conv) {
    p.ConvMeth = uint8_t(c.meth);
    EXPECT_DOUBLE_EQ(p.ConvertValue(c.x), c.y) << c.meth << " " << c.x;
  }
  p.Convert = false;
  p.ConvMeth = 1;
  EXPECT_DOUBLE_EQ(p.ConvertValue(-3), -3);

  Parameters(2);
  Teach("A", "000", {4, 2});
  model.Setup.NormMeth = 2;
  model.Setup.ComputeNormWeights();  // one reference: std is the value
  EXPECT_DOUBLE_EQ(model.Setup.GetParameter(0)->NormWeight, 0.25);
  Teach("A", "001", {4, 6});
  model.Setup.GetParameter(0)->NormWeight = 3;
  model.Setup.NormMeth = 1;
  model.Setup.ComputeNormWeights();  // equal values in p0 keep its weight
  EXPECT_DOUBLE_EQ(model.Setup.GetParameter(0)->NormWeight, 3);
  // Method 1 divides by the range: p1 holds 2 and 6, which gives 1 / (6 - 2). In p0 both values
  // are 4, and a range of 0 cannot be divided by.
  EXPECT_DOUBLE_EQ(model.Setup.GetParameter(1)->NormWeight, 0.25);
  EXPECT_DOUBLE_EQ(model.Weights[1], 0.25);  // the classification's weights follow
  model.Setup.NormMeth = 3;
  model.Setup.ComputeNormWeights();
  // Method 3 takes three standard deviations with n - 1 as the divisor: the variance is ((2 - 4)²
  // + (6 - 4)²) / 1 = 8.
  EXPECT_NEAR(model.Setup.GetParameter(1)->NormWeight, 1 / (3 * std::sqrt(8.0)), 1e-12);
  const TParameterStatistics st = model.ParameterStatistics(1);
  EXPECT_DOUBLE_EQ(st.Min, 2);
  EXPECT_DOUBLE_EQ(st.Max, 6);
  EXPECT_DOUBLE_EQ(st.Mean, 4);
  // automatic weights follow every change of the references, once after an update bracket
  model.Setup.AutoNormalize = true;
  model.Setup.NormMeth = 1;
  // Filled and converted before it is handed over, so the automatic weights see complete values:
  // 2, 6 and 10 span 8. AddReference takes ownership and r is empty afterwards.
  auto r = std::make_unique<TClassReference>(model.FindClass("A"), "002");
  r->Values = {4, 10};
  r->Convert();
  model.FindClass("A")->AddReference(std::move(r));
  EXPECT_DOUBLE_EQ(model.Setup.GetParameter(1)->NormWeight, 1.0 / 8);
  model.FindClass("A")->DeleteReference(2);
  EXPECT_DOUBLE_EQ(model.Setup.GetParameter(1)->NormWeight, 0.25);
}

TEST_F(ClassificationTest, ParameterEditsKeepReferenceValuesInStep) {
  Parameters(3);
  TClassReference* r = Teach("A", "000", {1, 2, 3});
  // r stays valid through the edits below while its values follow them: index 1 leaves, a new
  // parameter appends 0, and a move takes the value along.
  model.DeleteParameter(1);
  EXPECT_EQ(r->Values, (TAttributeArr{1, 3}));
  EXPECT_EQ(model.Values.size(), 2u);
  model.AddParameter("q");
  EXPECT_EQ(r->Values, (TAttributeArr{1, 3, 0}));
  model.MoveParameter(2, 1);
  EXPECT_EQ(r->Values, (TAttributeArr{1, 0, 3}));
  EXPECT_EQ(model.Setup.GetParameter(1)->Name, "q");
  EXPECT_EQ(model.AddParameter("q"), nullptr);
  // a parameter whose result cannot be read is psError and reads 0
  TClassificationParameter* q = model.Setup.GetParameter(1);
  q->SetParameter("Gone.item");
  EXPECT_EQ(q->State, psError);
  EXPECT_EQ(q->GetValue(), 0);
}

TEST_F(ClassificationTest, NoParametersAndOrdersAreTotal) {
  Teach("A", "000", {});
  Teach("B", "000", {});
  model.AddClass("C");
  // Without parameters both taught classes lie at distance 0 and tie for nearest, so each of their
  // references gets state 1.
  EXPECT_TRUE(Classify({}));
  EXPECT_EQ(model.Quality, 0);
  for (int c = 0; c < 2; ++c) EXPECT_EQ(model.GetClass(c)->GetReference(0)->State, 1);
  model.Setup.MaxDistance.Used = true;
  Classify({});
  EXPECT_EQ(model.GetClass(0)->GetReference(0)->State, 2);  // a maximum of 0 does not exceed 0
  // states 0 (never classified) and 2 are ordered too: classes with references before the empty
  Teach("D", "000", {});
  model.SortClasses(false);
  EXPECT_EQ(model.GetClass(3)->Name, "C");
  TClassificationClass* d = model.FindClass("D");
  EXPECT_EQ(d->GetReference(0)->State, 0);
  for (int i = 0; i < model.Count(); ++i)
    for (int j = 0; j < model.Count(); ++j) {
      // Compares every pair both ways: a class equals only itself, and swapping the arguments
      // flips the sign. Sorting needs this for a defined order, even among tied or never
      // classified classes.
      const int a = CompareClasses(*model.GetClass(i), *model.GetClass(j));
      const int b = CompareClasses(*model.GetClass(j), *model.GetClass(i));
      EXPECT_EQ(a == 0, i == j);
      EXPECT_EQ(a < 0, b > 0);
    }
}

TEST_F(ClassificationTest, StoreRoundTripAndFeatureTexts) {
  Parameters(2);
  model.Setup.GetParameter(1)->Convert = true;
  model.Setup.GetParameter(1)->ConvMeth = 2;
  model.Setup.GetParameter(1)->State = psDisabled;
  model.Setup.MaxDistance.Used = true;
  model.Setup.MaxDistance.ValueText = "T.limit";
  model.Setup.NormMeth = 3;
  Teach("b", "001", {1.5, 4})->Created = 45000.5;
  Teach("b", "000", {2.25, 9});
  Teach("A", "000", {-1, 16});
  model.FindClass("A")->Code = 7;
  TVrkXInifile store("Tools");
  model.Save(store, "T.Classification");
  // The raw values are stored, not the converted ones: the second stays 4 although its parameter
  // converts it to 2.
  EXPECT_EQ(store.ReadString("T.Classification.Classes.b.001", "Features", ""), "1.500000;4.000000");
  EXPECT_TRUE(store.SectionExists("T.Classification.Setup.[:XIndex]"));
  // stale sections are erased on the next save
  store.WriteInteger("T.Classification.Classes.Gone", "Code", 1);
  store.WriteString("T.Classification.Setup.Stale", "Parameter", "");
  model.Save(store, "T.Classification");
  EXPECT_FALSE(store.SectionExists("T.Classification.Classes.Gone"));
  EXPECT_FALSE(store.SectionExists("T.Classification.Setup.Stale"));

  // This look-up always fails, so what the loaded model holds can come from the store alone.
  TClassification other{[](const void*, const std::string&, double&) { return false; }};
  other.Load(store, "T.Classification");
  ASSERT_EQ(other.Setup.Count(), 2);
  EXPECT_EQ(other.Setup.GetParameter(0)->Name, "p0");
  EXPECT_EQ(other.Setup.GetParameter(0)->State, psValid);  // "Active" decides, not the failed look-up
  EXPECT_EQ(other.Setup.GetParameter(1)->State, psDisabled);
  EXPECT_EQ(other.Setup.GetParameter(1)->ConvMeth, 2);
  EXPECT_TRUE(other.Setup.MaxDistance.Used);
  EXPECT_EQ(other.Setup.MaxDistance.ValueText, "T.limit");
  EXPECT_EQ(other.Setup.NormMeth, 3);
  ASSERT_EQ(other.Count(), 2);
  TClassificationClass* b = other.FindClass("b");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->Count(), 2);
  const TClassReference* r001 = b->GetReference(b->IndexOfReference("001"));
  EXPECT_EQ(r001->Values, (TAttributeArr{1.5, 4}));
  // Loading converts again: the second value becomes the square root of 4, even though its
  // parameter is disabled.
  EXPECT_EQ(r001->ConvertedValues, (TAttributeArr{1.5, 2}));
  EXPECT_DOUBLE_EQ(r001->Created, 45000.5);
  EXPECT_EQ(other.FindClass("A")->Code, 7);

  // unreadable feature texts leave the values as they were
  for (const char* bad : {"1;2;", "1;x", ""}) {
    store.WriteString("T.Classification.Classes.b.001", "Features", bad);
    TClassReference probe(b, "p");
    // The marker values reveal a partial read too: "1;x" must not leave its 1 behind.
    probe.Values = {9, 9};
    probe.LoadFeatures(store, "T.Classification.Classes.b.001");
    EXPECT_EQ(probe.Values, (TAttributeArr{9, 9})) << bad;
  }
  store.WriteString("T.Classification.Classes.b.001", "Features", "3,5;7;8");  // a comma, surplus
  TClassReference probe(b, "p");
  probe.LoadFeatures(store, "T.Classification.Classes.b.001");
  EXPECT_EQ(probe.Values, (TAttributeArr{3.5, 7}));
}

TEST_F(ClassificationTest, AssignCopiesModelAndOutcome) {
  Parameters(2);
  Teach("A", "000", {1, 2});
  Teach("B", "000", {10, 20});
  Classify({1, 2.5});
  TClassification copy{[](const void*, const std::string&, double&) { return false; }};
  copy.Assign(model);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetBestClass()->Name, "A");
  // No Classify runs on the copy, so the distance of 25 is part of what Assign carries over.
  EXPECT_DOUBLE_EQ(copy.GetBestDistance(), 25);
  // Owners have to point into the copy, or its classes and parameters would refer to the original
  // model.
  EXPECT_EQ(copy.GetClass(0)->Owner(), &copy);
  EXPECT_EQ(copy.Setup.GetParameter(0)->Owner(), &copy.Setup);
  copy.FindClass("A")->DeleteReference(0);  // the original keeps its reference
  EXPECT_EQ(model.FindClass("A")->Count(), 1);
}

}  // namespace
}  // namespace zyl
