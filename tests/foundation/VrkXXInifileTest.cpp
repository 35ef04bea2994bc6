/*
 * Checks how TVrkXXInifile lays out matrices, points, lines and boxes as sub-sections with one
 * property per number. A record's key becomes a section below the one given, and boxes and lines
 * add a further level for their two points. Components are read one by one, so a record that is
 * partly missing or wrong is filled up from the default instead of being rejected.
 */
#include "foundation/VrkXXInifile.h"

#include <gtest/gtest.h>

namespace {

using namespace zyl;
using namespace kravik;

TEST(VrkXXInifileRead, MissingMatrixIsWrittenBackAsIdentity) {
  TVrkXXInifile ini;
  M33f id{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  M33f r = ini.ReadM33f("Tool", "Trans", id);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r.m[i], id.m[i]);
  // The names appear in the order the components were written back, row by row.
  EXPECT_EQ(ini.Vrk().PropertyNames("Tool.Trans"),
            (std::vector<std::string>{"m11", "m12", "m13", "m21", "m22", "m23", "m31", "m32", "m33"}));
  EXPECT_EQ(ini.Vrk().GetFloat("Tool.Trans", "m22"), 1.0);
  EXPECT_EQ(ini.Vrk().GetFloat("Tool.Trans", "m23"), 0.0);
}

// P lacks its Y and Q has a text where X should be a number. Both take only that component from
// the default, but just the wrong type is reported; a missing value is filled in silently.
TEST(VrkXXInifileRead, MissingAndBadComponentsTakeTheDefaultsOne) {
  TVrkXXInifile ini;
  std::vector<std::string> msgs;
  ini.OnError = [&](TXVrk2*, const std::string& m) { msgs.push_back(m); };
  ini.Vrk().WriteFloat("S.P", "X", 7.5);
  XYf p = ini.ReadXYf("S", "P", {1, 2});
  EXPECT_EQ(p.x, 7.5f);
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(ini.Vrk().GetFloat("S.P", "Y"), 2.0);
  ini.Vrk().WriteText("S.Q", "X", "left");
  ini.Vrk().WriteInteger("S.Q", "Y", 4);
  XYi q = ini.ReadXYi("S", "Q", {-1, -2});
  EXPECT_EQ(q.x, -1);
  EXPECT_EQ(q.y, 4);
  EXPECT_EQ(msgs, std::vector<std::string>{"Error reading Integer S.Q.X"});
}

TEST(VrkXXInifileWrite, LayoutOfNestedRecords) {
  TVrkXXInifile ini;
  ini.WriteBox2i("S", "Roi", {{1, 2}, {30, 40}});
  // With an empty section the record's own section sits directly under the root.
  ini.WriteXYZf("", "P", {1, 2, 3});
  ini.WriteLin2f("S", "L", {{0.5f, 1.5f}, {2.5f, 3.5f}});
  ini.WriteLin3f("S", "L3", {{1, 2, 3}, {4, 5, 6}});
  ini.WriteBox2f("S", "B", {{-1, -2}, {3, 4}});
  IVrk2& v = ini.Vrk();
  EXPECT_EQ(v.GetInteger("S.Roi.Min", "X"), 1);
  EXPECT_EQ(v.GetInteger("S.Roi.Min", "Y"), 2);
  EXPECT_EQ(v.GetInteger("S.Roi.Max", "X"), 30);
  EXPECT_EQ(v.GetInteger("S.Roi.Max", "Y"), 40);
  EXPECT_EQ(v.PropertyType("S.Roi.Max", "Y"), vrkInteger);
  EXPECT_EQ(v.SectionNames(""), (std::vector<std::string>{"S", "P"}));
  EXPECT_EQ(v.PropertyNames("P"), (std::vector<std::string>{"X", "Y", "Z"}));
  EXPECT_EQ(v.PropertyType("P", "Z"), vrkFloat);
  EXPECT_EQ(v.GetFloat("S.L.Start", "Y"), 1.5);
  // The second point is stored as given, not added to the first: 2.5 and not 0.5 + 2.5 = 3.
  EXPECT_EQ(v.GetFloat("S.L.Stop", "X"), 2.5);
  EXPECT_EQ(v.GetFloat("S.L3.Stop", "Z"), 6.0);
  EXPECT_EQ(v.GetFloat("S.B.Min", "Y"), -2.0);
}

// Comparing for exact equality is sound because a single widens to a double without loss and
// narrows back to the same value.
TEST(VrkXXInifileRoundTrip, EveryRecordReadsBackAsWritten) {
  TVrkXXInifile ini;
  M44f m44;
  for (int i = 0; i < 16; ++i) m44.m[i] = 0.1f * static_cast<float>(i) - 0.7f;
  M33f m33{{0.1f, 0.2f, 0.3f, 1e-7f, -5, 6, 7, 8, 1e30f}};
  ini.WriteM44f("T", "M", m44);
  ini.WriteM33f("T", "N", m33);
  ini.WriteLin3f("T", "L", {{1.1f, 2.2f, 3.3f}, {-4, 5e-3f, 6}});
  M44f r44 = ini.ReadM44f("T", "M", {});
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r44.m[i], m44.m[i]) << i;
  // Row 4, column 3 is index 3 * 4 + 2 = 14, so the array runs row by row; column by column it
  // would be index 11.
  EXPECT_EQ(ini.Vrk().GetFloat("T.M", "m43"), static_cast<double>(m44.m[14]));
  M33f r33 = ini.ReadM33f("T", "N", {});
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r33.m[i], m33.m[i]) << i;
  Lin3f l = ini.ReadLin3f("T", "L", {});
  // The members p and d correspond to the Start and Stop sections.
  EXPECT_EQ(l.p.y, 2.2f);
  EXPECT_EQ(l.d.y, 5e-3f);
  // A double stored as 0.1 reads as the single nearest to it.
  ini.Vrk().WriteFloat("T.X", "X", 0.1);
  EXPECT_EQ(ini.ReadXYf("T", "X", {}).x, 0.1f);
}

}  // namespace
