/*
 * Checks a classifier that compares a feature vector with stored references and picks the class of
 * the nearest one. Most tests build a small TFeatureList, add classes with references, call
 * Classify and then read best class, distance and separation, which hold the result of that last
 * call. IsAccepted and ViolatesLimits judge that stored result against the current settings, so
 * flags and limits can change between checks without a new Classify. The later tests cover
 * per-feature statistics and weights, dominance by running totals, and saving to and loading from
 * XML, where a failed load must leave the list as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "checker/FeatureList.h"
#include "foundation/VrkXInifile.h"

using namespace zyl;

namespace {

// Vectors for this list need two values; Classify answers any other length tried here with no
// class.
TFeatureList TwoFeatures() { return TFeatureList("TestList", {"Area", "Length"}); }

TEST(FeatureList, EmptyListClassifiesToNoClass) {
  TFeatureList list = TwoFeatures();
  list.Classify({1, 2});
  EXPECT_EQ(list.GetBestClass(), nullptr);
  // With no class to compare, the distance reads 0 and the separation 100, so a distance of 0
  // alone does not mean a perfect match; GetBestClass has to be checked as well.
  EXPECT_EQ(list.GetBestDistance(), 0);
  EXPECT_EQ(list.GetSeparation(), 100);
  list.ConstraintsActive = false;
  EXPECT_TRUE(list.IsAccepted());
  list.ConstraintsActive = true;
  EXPECT_TRUE(list.IsAccepted());
  // ConstraintsActive is true at this point and still accepts a missing class. Asking for active
  // classes turns the same empty result into a refusal.
  list.ActiveClassesOnly = true;
  EXPECT_FALSE(list.IsAccepted());
}

TEST(FeatureList, NearestReferenceTable) {
  TFeatureList list = TwoFeatures();
  list.AddClass("Small")->AddReference({1, 1}, "s1");
  list.AddClass("Large")->AddReference({10, 10}, "l1");
  TFeatureClass* mid = list.AddClass("Mid");
  mid->AddReference({5, 5}, "m1");
  mid->AddReference({6, 4}, "m2")->Enabled = false;  // takes no part
  struct TCase {
    std::vector<float> x;
    const char* best;
    float distance;
  };
  // Distances are sums of absolute differences: {9, 12} is 1 + 2 = 3 from l1. {6, 4} would be 0
  // from m2, but with that reference disabled it is 1 + 1 = 2 from m1. {3, 3} is 4 from both s1
  // and m1, and s1 was added first.
  for (const TCase& c : {TCase{{0, 0}, "Small", 2}, TCase{{9, 12}, "Large", 3}, TCase{{6, 4}, "Mid", 2},
                         TCase{{3, 3}, "Small", 4}}) {  // a tie keeps the earlier reference
    list.Classify(c.x);
    ASSERT_NE(list.GetBestClass(), nullptr);
    EXPECT_EQ(list.GetBestClass()->Name, c.best) << c.x[0] << "," << c.x[1];
    EXPECT_FLOAT_EQ(list.GetBestDistance(), c.distance);
  }
  // The loop left "Small" as best class, so the null below shows that a refused vector clears the
  // earlier result instead of leaving it readable.
  list.Classify({1, 2, 3});  // wrong length
  EXPECT_EQ(list.GetBestClass(), nullptr);
}

// Each term |f(x) - f(y)| * w is taken in full precision; only the running sum is rounded to
// float after each term.
TEST(FeatureList, DistanceRoundsTheSumAfterEachTerm) {
  TFeatureList list("TestList", {"a", "b", "c"});
  list.SetFeatureFuncType(1, ffSquareRoot);
  // A fixed seed repeats the same sequence on each run, so the case number in a failure message
  // leads back to the same values.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-100, 100), weight(0.01f, 3);
  int checked = 0;
  for (int n = 0; n < 200; ++n) {
    // Classes from the round before would compete with the new one; with a single reference left,
    // the best distance is the distance to y.
    list.ClearClasses();
    // The second feature goes through the square root, which hands negative numbers back
    // unchanged, so fabs makes sure the root is really taken.
    std::vector<float> y = {value(rng), std::fabs(value(rng)), value(rng)};
    list.AddClass("One")->AddReference(y, "001");
    for (int k = 0; k < 3; ++k) list.SetFeatureWeight(k, weight(rng));
    const std::vector<float> x = {value(rng), std::fabs(value(rng)), value(rng)};
    float expected = 0;
    for (int k = 0; k < 3; ++k) {
      const float fx = ApplyFeatureFunc(list.GetFeatureFuncType(k), x[k]);
      const float fy = ApplyFeatureFunc(list.GetFeatureFuncType(k), y[k]);
      // The cast lifts both the difference and the product to double. In plain float each would be
      // rounded on its own, and the exact comparison below could miss by a last bit.
      expected = static_cast<float>(expected + std::fabs((static_cast<double>(fx) - fy) * list.GetFeatureWeight(k)));
    }
    list.Classify(x);
    ASSERT_EQ(list.GetBestDistance(), expected) << "case " << n;
    ++checked;
  }
  EXPECT_EQ(checked, 200);
}

TEST(FeatureList, SeparationAndLimits) {
  TFeatureList list("T", {"v"});
  list.AddClass("A")->AddReference({0}, "a");
  list.Classify({5});
  EXPECT_EQ(list.GetSeparation(), 100);  // one class only
  list.AddClass("B")->AddReference({105}, "b");
  // Separation is 20 * log10(second distance / best distance), here 20 * log10(104 / 1), about
  // 40.3.
  list.Classify({1});  // distances 1 and 104
  EXPECT_NEAR(list.GetSeparation(), 20 * std::log10(104.0), 1e-4);
  // The value is written straight into the stored reference, and the list takes it into account at
  // the next Classify.
  list.GetClass(1)->GetReference(0)->Values[0] = 101;  // distances 1 and 100: 40 dB
  list.Classify({1});
  EXPECT_NEAR(list.GetSeparation(), 40, 1e-4);
  list.MinSeparationActive = true;
  list.MinSeparation = 30;
  EXPECT_TRUE(list.IsAccepted());
  // The separation is still 40 dB from the last Classify, so a minimum of 30 passes and one of 50
  // fails.
  list.MinSeparation = 50;
  EXPECT_FALSE(list.IsAccepted());
  EXPECT_TRUE(list.ViolatesLimits());
  list.ConstraintsActive = false;
  EXPECT_TRUE(list.IsAccepted());
  EXPECT_TRUE(list.ViolatesLimits());  // regardless of the constraints
  list.ConstraintsActive = true;
  list.MinSeparationActive = false;
  // The separation check is switched off first, so the refusal below can only come from the
  // distance: the best one is 1, above the limit of 0.5.
  list.MaxDistanceActive = true;
  list.MaxDistance = 0.5f;
  EXPECT_FALSE(list.IsAccepted());
  list.GetClass(0)->Included = false;  // not included: accepted unless only active classes
  EXPECT_TRUE(list.IsAccepted());
}

TEST(FeatureList, StaticFeaturesTransformsWeights) {
  TFeatureList list("T", {"a", "b"});
  list.AddClass("A")->AddReference({0, 0}, "r");
  list.AddClass("B")->AddReference({4, 100}, "r");
  list.SetFeatureStatic(1, true);
  // A static feature is compared with this value instead of the references' own. For input 10 it
  // adds |10 - 7| = 3 to both classes, so A gets 1 + 3 = 4 and B 3 + 3 = 6, whatever 0 and 100
  // say.
  list.SetFeatureValue(1, 7);  // the same term for every reference
  list.Classify({1, 10});
  EXPECT_FLOAT_EQ(list.GetBestDistance(), 1 + 3);
  list.SetFeatureWeight(0, 2);
  // An inactive feature adds nothing, static or not. What remains for A is |1 - 0| * 2 = 2.
  list.SetFeatureActive(1, false);
  list.Classify({1, 10});
  EXPECT_FLOAT_EQ(list.GetBestDistance(), 2);
  EXPECT_EQ(ApplyFeatureFunc(ffSquareRoot, 9), 3);
  // Negative input has no real square root and comes back as it is rather than as NaN, which would
  // spoil every comparison of distances.
  EXPECT_EQ(ApplyFeatureFunc(ffSquareRoot, -4), -4);
  EXPECT_EQ(ApplyFeatureFunc(ffCubeRoot, 0), 0);
  EXPECT_NEAR(ApplyFeatureFunc(ffCubeRoot, 27), 3, 1e-5);
  EXPECT_EQ(ApplyFeatureFunc(ffSquare, -3), 9);
  EXPECT_EQ(ApplyFeatureFunc(ffCube, -2), -8);
  // out-of-range feature indices read empty and are ignored
  EXPECT_EQ(list.GetFeatureName(5), "");
  list.SetFeatureWeight(-1, 9);
  EXPECT_EQ(list.GetFeatureWeight(-1), 0);
}

TEST(FeatureList, StatisticsAndSelectedWeights) {
  TFeatureList list("T", {"a", "b"});
  TFeatureClass* c = list.AddClass("A");
  c->AddReference({1, 5}, "1");
  EXPECT_EQ(list.FeatureStd(0), 0);
  c->AddReference({3, 5}, "2");
  // The deviation divides by the number of values: 1 and 3 lie 1 from their mean 2, giving sqrt((1
  // + 1) / 2) = 1. Dividing by n - 1 would give 1.41.
  EXPECT_FLOAT_EQ(list.FeatureStd(0), 1);
  EXPECT_FLOAT_EQ(list.FeatureMean(0), 2);
  EXPECT_FLOAT_EQ(list.FeatureRange(0), 2);
  list.SelectedWeight = 0;
  // The call overwrites the weights of both features, and it is made again after SelectedWeight
  // changes: for the same values 1 and 3, the weight of "a" goes from 0.5 to 1/3.
  list.ApplySelectedWeights();
  EXPECT_FLOAT_EQ(list.GetFeatureWeight(0), 0.5f);
  EXPECT_FLOAT_EQ(list.GetFeatureWeight(1), 1);  // equal values: weight 1
  list.SelectedWeight = 2;
  list.ApplySelectedWeights();
  EXPECT_FLOAT_EQ(list.GetFeatureWeight(0), 1.0f / 3);
}

TEST(FeatureList, DominantClasses) {
  TFeatureList list("T", {"a"});
  list.AddClass("A")->AddToTotal(10);
  list.AddClass("B")->AddToTotal(1);
  list.AddClass("C");
  // Dominance is worked out from the totals at this call, so it is repeated after the totals
  // change. Totals 10 and 1 give 20 * log10(10 / 1) = 20 dB; C has no total and takes neither
  // place.
  list.FindDominantClasses();
  EXPECT_EQ(list.DominantClass()->Name, "A");
  EXPECT_EQ(list.SecondDominantClass()->Name, "B");
  EXPECT_NEAR(list.DominantSeparation(), 20, 1e-9);
  list.ResetTotals();
  list.FindDominantClasses();
  EXPECT_EQ(list.DominantClass(), nullptr);
  EXPECT_EQ(list.DominantSeparation(), 0);
  // With a total in one class only there is no second to divide by, and the separation is 100, the
  // same value a single class gets from Classify.
  list.GetClass(2)->AddToTotal(3);
  list.FindDominantClasses();
  EXPECT_EQ(list.DominantSeparation(), 100);
}

TEST(FeatureList, XmlRoundTripAndShorterOrLongerDocuments) {
  TFeatureList a("Blob", {"f0", "f1", "f2"});
  a.MaxDistance = 12.5f;
  a.MinSeparationActive = true;
  a.SelectedWeight = 2;
  a.SetFeatureFuncType(1, ffCube);
  a.SetFeatureStatic(2, true);
  a.SetFeatureValue(2, 3.25f);
  TFeatureClass* c = a.AddClass("Good");
  c->DisplayColor = 0xFF00;
  c->AddReference({1, 2, 3}, "r1");
  c->AddReference({4, 5, 6}, "r2")->Enabled = false;
  a.AddClass("Bad")->Included = false;
  const std::string xml = a.SaveToXML();
  ASSERT_FALSE(xml.empty());

  TFeatureList b("Blob", {"x", "y", "z"});
  ASSERT_TRUE(b.LoadFromXML(xml));
  // Comparing the two texts covers the stored settings in one go; the checks after it read a few
  // of them directly.
  EXPECT_EQ(b.SaveToXML(), xml);
  EXPECT_EQ(b.GetFeatureName(0), "f0");
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(b.GetClass(0)->DisplayColor, 0xFF00u);
  EXPECT_FALSE(b.GetClass(0)->GetReference(1)->Enabled);
  EXPECT_FALSE(b.GetClass(1)->Included);

  // longer stored vector: no classes, the old settings stay
  TFeatureList shorter("Blob", {"p", "q"});
  shorter.MaxDistance = 7;
  shorter.AddClass("Old");
  // The load reports success although the document has three features and the list two. "Old" is
  // gone all the same, so the return value does not tell whether classes were taken over.
  ASSERT_TRUE(shorter.LoadFromXML(xml));
  EXPECT_EQ(shorter.Count(), 0);
  EXPECT_EQ(shorter.MaxDistance, 7);
  EXPECT_EQ(shorter.GetFeatureName(0), "p");

  // shorter stored vector: references padded with zeros
  TFeatureList longer("Blob", {"a", "b", "c", "d", "e"});
  ASSERT_TRUE(longer.LoadFromXML(xml));
  EXPECT_EQ(longer.GetClass(0)->GetReference(0)->Values, std::vector<float>({1, 2, 3, 0, 0}));
  EXPECT_EQ(longer.GetFeatureName(4), "e");
}

TEST(FeatureList, DocumentWithoutAutoWeightSwitchesItOff) {
  TFeatureList a("T", {"v"});
  TVrkXInifile doc("x");
  doc.SetXml(a.SaveToXML());
  // A missing key reads as false instead of keeping the current setting, which is why b is first
  // shown to start with AutoWeight on.
  doc.DeleteKey("", "AutoWeight");
  TFeatureList b("T", {"v"});
  ASSERT_TRUE(b.AutoWeight);
  ASSERT_TRUE(b.LoadFromXML(doc.GetXml()));
  EXPECT_FALSE(b.AutoWeight);
}

TEST(FeatureList, DamagedDocumentsLeaveTheListUnchanged) {
  TFeatureList a("T", {"v"});
  a.AddClass("A")->AddReference({1}, "r");
  a.AddClass("B");
  TVrkXInifile doc("x");
  doc.SetXml(a.SaveToXML());
  doc.EraseSection("Class1");  // a missing class

  // b holds a class and a limit of its own. Class 0 of the damaged document is intact, so a loader
  // that filled the list while reading would already have replaced "Mine" before it found class 1
  // missing.
  TFeatureList b("T", {"v"});
  b.AddClass("Mine")->AddReference({9}, "keep");
  b.MaxDistance = 3;
  std::string error;
  EXPECT_FALSE(b.LoadFromXML(doc.GetXml(), &error));
  EXPECT_NE(error.find("class 1 is missing"), std::string::npos) << error;
  EXPECT_FALSE(b.LoadFromXML("<VRK name=\"FeatureList\"><Integer", &error));
  EXPECT_FALSE(error.empty());
  ASSERT_EQ(b.Count(), 1);
  EXPECT_EQ(b.GetClass(0)->Name, "Mine");
  EXPECT_EQ(b.MaxDistance, 3);
}

}  // namespace
