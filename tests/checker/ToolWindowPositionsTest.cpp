/*
 * Saves tool window positions from one list, carries the store over as XML text and checks that a
 * second list loads the same values.
 */
#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/VrkXXInifile.h"
#include "TestTools.h"

namespace zyl {
namespace {

TEST(ToolWindowPositions, StoredUnderGuiConfigAndResultsAndReloaded) {
  testtools::RegisterTestTools();
  TVrkXXInifile store{"Vrk"};
  TChecker list;
  // The list gets a bare pointer to the store, so the store is declared first and outlives it.
  list.OnGetConfigStore = [&store](TChecker&, IXInifile*& st, std::string& sec) {
    st = &store;
    sec = "Tools";
  };
  auto* v = list.AddTool(0, "TValueTool", "V");
  ASSERT_TRUE(v);
  v->ConfigPositions.Store("1920x1080", 10, 20, 640, 480);
  // A size of 0 by 0 means position only: no "W" key is written, and reading gives 0 again.
  v->ResultPositions.Store("1920x1080", 30, 40, 0, 0);
  v->ResultPositions.Store("1280x1024", 1, 2, 0, 0);
  list.SaveTools(store, "Tools");
  // The section joins list section, tool name, window kind and resolution; "T" holds the second
  // number stored, here 2.
  EXPECT_EQ(store.ReadInteger("Tools.V.GUI.Config.1920x1080", "W", -1), 640);
  EXPECT_EQ(store.ReadInteger("Tools.V.GUI.Results.1280x1024", "T", -1), 2);
  EXPECT_FALSE(store.ValueExists("Tools.V.GUI.Results.1920x1080", "W"));

  TVrkXXInifile other{"Vrk"};
  other.SetXml(store.GetXml());
  TChecker again;
  again.OnGetConfigStore = [&other](TChecker&, IXInifile*& st, std::string& sec) {
    st = &other;
    sec = "Tools";
  };
  ASSERT_TRUE(again.LoadTools(other, "Tools"));
  auto* w = again.FindTool("V");
  ASSERT_TRUE(w);
  // Counts are asserted before Find's result is dereferenced.
  ASSERT_EQ(w->ConfigPositions.Count(), 1);
  EXPECT_EQ(w->ConfigPositions.Find("1920x1080")->Height, 480);
  ASSERT_EQ(w->ResultPositions.Count(), 2);
  EXPECT_EQ(w->ResultPositions.Find("1920x1080")->Left, 30);
  EXPECT_EQ(w->ResultPositions.Find("1280x1024")->Width, 0);
}

}  // namespace
}  // namespace zyl
