// Point filters and saved views of the scene view: the filter test and the stored form.
#include <gtest/gtest.h>

#include "platform/vrk/Vrk2.h"
#include "views/ui/SceneFilters.h"

namespace zyl {
namespace {

// The limits build up on one filter, so each check also depends on those set above it. Both bounds
// are inclusive: 10 passes a minimum of 10, and 2 passes a maximum of 2.
TEST(SceneFilters, RangesPassWhatTheyShould) {
  TViewFilter f("F");
  EXPECT_TRUE(f.Passes(-1e30, 0, 1e30));  // a new filter passes everything
  f.X.UseMin = true;
  f.X.Min = 10;
  EXPECT_FALSE(f.Passes(9.999, 0, 0));
  EXPECT_TRUE(f.Passes(10, 0, 0));
  f.P5.UseMax = true;
  f.P5.Max = 2;
  EXPECT_FALSE(f.Passes(10, 0, 0, 0, 2.5));  // five values: dropped by P5
  EXPECT_TRUE(f.Passes(10, 0, 0, 0, 2));
  EXPECT_TRUE(f.Passes(10, 0, 0));  // three values never are
  // Double-precision points compare in double precision.
  f.X.Min = 0.1f;
  // Neighbouring floats near 0.1 lie about 7e-9 apart, so a point narrowed to float would round
  // back to 0.1f and pass; only a comparison in double sees the 1e-12.
  EXPECT_FALSE(f.Passes(double(0.1f) - 1e-12, 0, 0));
}

TEST(SceneFilters, NamesIgnoreCaseAndDeletedFiltersLeaveViews) {
  TViewFilterList filters;
  TSceneSetupList views(filters);
  TViewFilter* a = filters.Add("Near");
  filters.Add("Far");
  EXPECT_EQ(filters.IndexOf("NEAR"), 0);
  TSceneSetup* v = views.Add("Default");
  v->Filter = a;
  EXPECT_EQ(views.IndexOf("default"), 0);
  // Deletion goes through the view list because views hold plain pointers to filters: the pointer
  // to "Near" must become null, not dangle.
  views.DeleteFilter(0);
  EXPECT_EQ(v->Filter, nullptr);
  EXPECT_EQ(filters.Count(), 1);
}

TEST(SceneFilters, StoredFormRoundTrips) {
  TViewFilterList filters;
  TSceneSetupList views(filters);
  TViewFilter* f = filters.Add("Band");
  // Fractions such as -1.5 and 2.25 are exact in binary, so the checks after reading can ask for
  // equality.
  f->Z = {-1.5f, 2.25f, true, true};
  f->P4.UseMax = true;
  f->P4.Max = 7;
  TSceneSetup* v = views.Add("Default");
  v->CenterX = 1.5f;
  v->Radius = 80;
  v->Alpha = -12.5f;
  v->PointSize = 3;
  v->Filter = f;
  views.Add("Plain");
  auto doc = CreateVrk2();
  doc->AddSection("", "Views");
  doc->AddSection("", "Filters");
  WriteFilters(*doc, filters);
  WriteSetups(*doc, views);
  EXPECT_EQ(doc->SectionNames("Filters.Band"), (std::vector<std::string>{"X", "Y", "Z", "P4", "P5"}));

  TViewFilterList f2;
  TSceneSetupList v2(f2);
  // Filters are read before views, because a view's filter must resolve to an object in f2, not to
  // the one in the first list.
  ReadFilters(*doc, f2);
  ReadSetups(*doc, v2);
  ASSERT_EQ(f2.Count(), 1);
  EXPECT_EQ(f2.Get(0)->Z.Min, -1.5f);
  EXPECT_EQ(f2.Get(0)->Z.Max, 2.25f);
  EXPECT_TRUE(f2.Get(0)->P4.UseMax);
  EXPECT_EQ(f2.Get(0)->P4.Max, 7);
  ASSERT_EQ(v2.Count(), 2);
  EXPECT_EQ(v2.Get(0)->CenterX, 1.5f);
  EXPECT_EQ(v2.Get(0)->Radius, 80);
  EXPECT_EQ(v2.Get(0)->Alpha, -12.5f);
  EXPECT_EQ(v2.Get(0)->PointSize, 3);
  EXPECT_EQ(v2.Get(0)->Filter, f2.Get(0));
  EXPECT_EQ(v2.Get(1)->Filter, nullptr);
  EXPECT_EQ(v2.Get(1)->FocalLength, 100);  // defaults for what is absent
}

}  // namespace
}  // namespace zyl
