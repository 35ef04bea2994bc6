/*
 * Checks how window positions, keyed by screen resolution, travel between a TPositionManager and
 * an in-memory TVrkXInifile. Each resolution is a child section of the given one, with L and T for
 * the position and W and H for an optional size. The tests inspect the ini after loading as well
 * as after saving, because both can change it.
 */
#include "foundation/PositionManager.h"

#include <gtest/gtest.h>

#include "foundation/VrkXInifile.h"

using namespace zyl;

TEST(PositionManager, LoadsChildrenPerResolution) {
  TVrkXInifile ini;
  ini.WriteInteger("Tool.GUI.Config.1920x1080", "L", 100);
  ini.WriteInteger("Tool.GUI.Config.1920x1080", "T", 50);
  ini.WriteInteger("Tool.GUI.Config.1920x1080", "W", 640);
  ini.WriteInteger("Tool.GUI.Config.1920x1080", "H", 480);
  ini.WriteInteger("Tool.GUI.Config.1280x1024", "L", 7);  // no T, no size
  TPositionManager m;
  m.LoadFromConfig(ini, "Tool.GUI.Config");
  ASSERT_EQ(m.Count(), 2);
  const TDataItem* big = m.Find("1920x1080");
  // Find returns null for an unknown key, so the test stops here before dereferencing.
  ASSERT_TRUE(big);
  EXPECT_EQ(big->Left, 100);
  EXPECT_EQ(big->Height, 480);
  const TDataItem* small = m.Find("1280x1024");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->Top, 0);
  EXPECT_EQ(small->Width, 0);
  // The typed read wrote the default back.
  EXPECT_TRUE(ini.ValueExists("Tool.GUI.Config.1280x1024", "T"));
  // A missing size reads as 0 but, unlike T, is not written back.
  EXPECT_FALSE(ini.ValueExists("Tool.GUI.Config.1280x1024", "W"));
  EXPECT_EQ(m.Find("800x600"), nullptr);
  EXPECT_EQ(m.Find("1920X1080"), nullptr);  // keys compare exactly
}

TEST(PositionManager, StoreReplacesPerKeyAndSavesSizeOnlyWhenKept) {
  TPositionManager m;
  m.Store("1920x1080", 1, 2, 300, 200);
  // The zero size marks a position without a size, so saving must also remove the old W of 999
  // planted below.
  m.Store("1920x1080", 5, 6, 0, 0);  // same resolution: replaced
  m.Store("1280x1024", 9, 8, 100, 90);
  ASSERT_EQ(m.Count(), 2);
  EXPECT_EQ(m.Find("1920x1080")->Left, 5);

  TVrkXInifile ini;
  ini.WriteInteger("S.1920x1080", "W", 999);  // left from an earlier sizeable window
  ini.WriteInteger("S.640x480", "L", 3);      // not in the list: stays
  m.SaveToConfig(ini, "S");
  EXPECT_EQ(ini.ReadInteger("S.1920x1080", "L", -1), 5);
  EXPECT_FALSE(ini.ValueExists("S.1920x1080", "W"));
  EXPECT_FALSE(ini.ValueExists("S.1920x1080", "H"));
  EXPECT_EQ(ini.ReadInteger("S.1280x1024", "H", -1), 90);
  EXPECT_EQ(ini.ReadInteger("S.640x480", "L", -1), 3);

  TPositionManager back;
  back.LoadFromConfig(ini, "S");
  // Two saved resolutions plus 640x480, which the save left in place.
  EXPECT_EQ(back.Count(), 3);
  EXPECT_EQ(back.Find("1280x1024")->Width, 100);
  EXPECT_EQ(ScreenResolutionKey(1920, 1080), "1920x1080");
}
