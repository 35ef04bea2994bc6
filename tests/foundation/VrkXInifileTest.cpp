/*
 * Pins down how TVrkXInifile stores typed values in the document behind Vrk(). Tests usually write
 * through one side and check through the other, so the stored type and path count as much as the
 * value read. Reads take a default, which is written back if the key is missing and merely
 * returned if the stored value has the wrong type. The later tests cover the retry after a failed
 * write, section lists, dates kept as text, points and rectangles kept as sub-sections, and a save
 * and reload through a real file.
 */
#include "foundation/VrkXInifile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace zyl::vrktest {
using FailWhen = std::function<bool(std::string_view op, std::string_view a, std::string_view b)>;
// Declared by hand, without a shared header, so the alias and the parameter must stay the same as
// in the defining file. A difference in the parameter type would show up only at link time.
std::unique_ptr<IVrk2> MakeFailingVrk(FailWhen when);  // XVrk2Test.cpp
}  // namespace zyl::vrktest

namespace {

using namespace zyl;
namespace fs = std::filesystem;

// Collects error reports in the order they arrive. The handler captures this, so a Recorder must
// stay where it is for as long as the document may report.
struct Recorder {
  std::vector<std::string> msgs;
  void Attach(TXVrk2& d) {
    d.OnError = [this](TXVrk2*, const std::string& m) { msgs.push_back(m); };
  }
};

TEST(VrkXInifileRead, MissingKeysAreWrittenBackWithTheDefault) {
  TVrkXInifile ini;
  EXPECT_EQ(ini.ReadInteger("Main", "Count", 42), 42);
  // The name holds a two-byte UTF-8 character, and both the returned and the stored text must keep
  // those bytes unchanged.
  EXPECT_EQ(ini.ReadString("Main.Sub", "Name", "n\xC3\xA4me"), "n\xC3\xA4me");
  EXPECT_TRUE(ini.ReadBool("Main", "On", true));
  // An empty section name addresses the root of the document.
  EXPECT_EQ(ini.ReadFloat("", "Scale", 0.25), 0.25);
  EXPECT_EQ(ini.Vrk().PropertyType("Main", "Count"), vrkInteger);
  EXPECT_EQ(ini.Vrk().GetInteger("Main", "Count"), 42);
  EXPECT_EQ(ini.Vrk().GetText("Main.Sub", "Name"), "n\xC3\xA4me");
  EXPECT_EQ(ini.Vrk().PropertyType("Main", "On"), vrkBool);
  EXPECT_EQ(ini.Vrk().PropertyType("", "Scale"), vrkFloat);
  // Stored values win over later defaults.
  EXPECT_EQ(ini.ReadInteger("Main", "Count", 7), 42);
}

// The values are stored as integers, not booleans. Each default is the opposite of the expected
// answer, so a read that fell back on its default would fail here.
TEST(VrkXInifileRead, BooleansAreNonZero) {
  TVrkXInifile ini;
  ini.Vrk().WriteInteger("B", "Zero", 0);
  ini.Vrk().WriteInteger("B", "Two", 2);
  EXPECT_FALSE(ini.ReadBool("B", "Zero", true));
  EXPECT_TRUE(ini.ReadBool("B", "Two", false));
}

TEST(VrkXInifileRead, FailuresGiveTheDefaultAndAReport) {
  TVrkXInifile ini;
  Recorder rec;
  rec.Attach(ini);
  ini.Vrk().WriteText("S.T", "K", "abc");
  // A text read needs a binary value to fail on, as K already holds valid text.
  ini.Vrk().WriteBinary("S.T", "Bin", {1, 2});
  EXPECT_EQ(ini.ReadInteger("S.T", "K", 5), 5);
  EXPECT_EQ(ini.ReadFloat("S.T", "K", 1.5), 1.5);
  EXPECT_TRUE(ini.ReadBool("S.T", "K", true));
  EXPECT_EQ(ini.ReadString("S.T", "Bin", "d"), "d");
  // A report names the type asked for, not the type stored, followed by section and key joined
  // with a dot.
  EXPECT_EQ(rec.msgs, (std::vector<std::string>{"Error reading Integer S.T.K", "Error reading Float S.T.K",
                                                "Error reading Boolean S.T.K", "Error reading Text S.T.Bin"}));
  // The stored value is not overwritten by a failed read.
  EXPECT_EQ(ini.Vrk().GetText("S.T", "K"), "abc");
  // Without a handler the failure is silent.
  TVrkXInifile quiet;
  quiet.Vrk().WriteText("S", "K", "x");
  EXPECT_EQ(quiet.ReadInteger("S", "K", 9), 9);
}

TEST(VrkXInifileWrite, ARetryThatFailsTooKeepsTheOldValue) {
  // Declared before the document because the predicate holds a reference to it.
  int failures = 0;
  TVrkXInifile ini(vrktest::MakeFailingVrk([&](std::string_view op, std::string_view, std::string_view k) {
    // The order of the conditions matters: the counter goes down only for integer writes to K, so
    // the write to Other does not use up a failure. With failures at 1, the first attempt sees 1 >
    // 0 and fails, and the retry sees 0 > 0 and passes, leaving -1. That is why the counter is set
    // afresh before each case.
    return op == "WriteInteger" && k == "K" && failures-- > 0;
  }));
  Recorder rec;
  rec.Attach(ini);
  ini.WriteInteger("S", "K", 1);
  ini.WriteInteger("S", "Other", 2);

  failures = 1;  // the first attempt fails, the retry succeeds
  ini.WriteInteger("S", "K", 3);
  EXPECT_EQ(ini.Vrk().GetInteger("S", "K"), 3);
  EXPECT_EQ(rec.msgs, std::vector<std::string>{"Error writing Integer S.K"});

  failures = 2;  // both fail: the caller gets the error, the old value stays
  EXPECT_THROW(ini.WriteInteger("S", "K", 4), EVrkError);
  EXPECT_EQ(ini.Vrk().GetInteger("S", "K"), 3);
  // One report per failed call: the first attempt goes to the handler, while the failure of the
  // retry reaches the caller only as the exception.
  EXPECT_EQ(rec.msgs.size(), 2u);
}

// Names are created out of alphabetical order, so the expected lists prove that listing follows
// creation order. Only direct children are listed, by bare name and not by full path.
TEST(VrkXInifileSections, ListingAndErasing) {
  TVrkXInifile ini;
  ini.WriteInteger("Top.B", "k2", 1);
  ini.WriteInteger("Top.A", "k1", 1);
  ini.WriteInteger("Top", "z", 1);
  ini.WriteInteger("Top", "a", 1);
  ini.WriteInteger("Other", "x", 1);
  // The leftover entry shows that the list is replaced and not appended to.
  std::vector<std::string> l{"junk"};
  ini.ReadSections("", l);
  EXPECT_EQ(l, (std::vector<std::string>{"Top", "Other"}));
  ini.ReadSections("Top", l);
  EXPECT_EQ(l, (std::vector<std::string>{"B", "A"}));
  ini.ReadSections("Missing", l);
  EXPECT_TRUE(l.empty());
  ini.ReadSection("Top", l);
  EXPECT_EQ(l, (std::vector<std::string>{"z", "a"}));
  ini.ReadSection("Missing.Deeper", l);
  EXPECT_TRUE(l.empty());
  ini.WriteInteger("", "RootKey", 1);
  l = {"junk"};
  ini.ReadSection("", l);  // the root is no section of its own
  EXPECT_TRUE(l.empty());
  // Section and key lookups ignore case: the section was created as Top.A, and the key below as z.
  EXPECT_TRUE(ini.SectionExists("top.a"));
  EXPECT_FALSE(ini.SectionExists("Top.C"));
  EXPECT_TRUE(ini.ValueExists("Top", "Z"));
  EXPECT_FALSE(ini.ValueExists("Top", "q"));
  ini.EraseSection("Top.B");
  // Erasing a section or key that does not exist must pass quietly; an exception here would end
  // the test.
  ini.EraseSection("Top.Nope");
  ini.DeleteKey("Top", "z");
  ini.DeleteKey("Top", "nope");
  ini.ReadSections("Top", l);
  EXPECT_EQ(l, std::vector<std::string>{"A"});
  ini.ReadSection("Top", l);
  EXPECT_EQ(l, std::vector<std::string>{"a"});
  EXPECT_EQ(ini.GetObject(), &ini);
  EXPECT_EQ(ini.GetName(), "XVrk2");
}

// A date counts days from 30 December 1899, and the time is the fraction of a day. So 1 January
// 1900 is 2, and 14:05:09.250 is 50709.25 s / 86400, about 0.5869.
TEST(VrkXInifileDates, TextForms) {
  TDateTime leap = TVrkXInifile::MakeDate(2024, 2, 29);
  TDateTime t = TVrkXInifile::MakeTime(14, 5, 9, 250);
  EXPECT_EQ(TVrkXInifile::MakeDate(1899, 12, 30), 0);
  EXPECT_EQ(TVrkXInifile::MakeDate(1900, 1, 1), 2);
  EXPECT_EQ(TVrkXInifile::DateToText(leap), "20240229");
  EXPECT_EQ(TVrkXInifile::TimeToText(t), "140509:250");
  EXPECT_EQ(TVrkXInifile::DateTimeToText(leap + t), "20240229140509:250");
  struct {
    const char* text;
    double expected;
  } dates[] = {{"20240229", leap}, {"20240230", 0}, {"2024", 0}, {"2023022x", 0}, {"20241301", 0}, {"", 0}};
  // The bad entries are a day that the month lacks, a text too short, a letter among the digits,
  // month 13 and an empty text. Each one gives 0 and throws nothing.
  for (const auto& c : dates) EXPECT_EQ(TVrkXInifile::TextToDate(c.text), c.expected) << c.text;
  EXPECT_NEAR(TVrkXInifile::TextToTime("140509.250"), t, 1e-12);  // the separator is ignored
  EXPECT_EQ(TVrkXInifile::TextToTime("250509:250"), 0);
  EXPECT_EQ(TVrkXInifile::TextToTime("1405"), 0);
  // Each half of a date-time falls back on its own.
  EXPECT_NEAR(TVrkXInifile::TextToDateTime("20240229140509:250"), leap + t, 1e-9);
  // The unreadable date half counts as 0, which leaves the time alone.
  EXPECT_NEAR(TVrkXInifile::TextToDateTime("2024xx29140509:250"), t, 1e-9);
  EXPECT_EQ(TVrkXInifile::TextToDateTime("20240229"), leap);
  // Before 30 December 1899 the time is added to the date too, and written back the same.
  EXPECT_DOUBLE_EQ(TVrkXInifile::TextToDateTime("18991229060000:000"), -0.75);
  // The day must be rounded down, not toward zero: -0.75 lies in day -1, 29 December, with 0.25 of
  // a day left over, which is 06:00.
  EXPECT_EQ(TVrkXInifile::DateTimeToText(-0.75), "18991229060000:000");
  EXPECT_EQ(TVrkXInifile::DateToText(-1), "18991229");
}

TEST(VrkXInifileDates, ReadsAndWrites) {
  TVrkXInifile ini;
  TDateTime when = TVrkXInifile::MakeDate(2024, 2, 29) + TVrkXInifile::MakeTime(14, 5, 9, 250);
  ini.WriteDateTime("D", "When", when);
  // The same full date-time goes to all three writers; WriteTime must drop the day and WriteDate
  // the time, as the reads below confirm.
  ini.WriteTime("D", "At", when);
  ini.WriteDate("D", "Day", when);
  EXPECT_EQ(ini.Vrk().GetText("D", "When"), "20240229140509:250");
  TDateTime back = ini.ReadDateTime("D", "When", 0);
  // Turns the fraction of the day into whole milliseconds: 14:05:09.250 is 50709250, and the
  // remainder by 1000 is 250. Rounding is needed because the fraction is not exact in binary.
  EXPECT_EQ(std::llround(std::fmod(back, 1.0) * 86400000.0) % 1000, 250);
  EXPECT_NEAR(back, when, 1e-8);
  EXPECT_NEAR(ini.ReadTime("D", "At", 0), TVrkXInifile::MakeTime(14, 5, 9, 250), 1e-10);
  EXPECT_EQ(ini.ReadDate("D", "Day", 0), TVrkXInifile::MakeDate(2024, 2, 29));
  // A missing date is written back as text; a bad stored text reads as 0.
  EXPECT_EQ(ini.ReadDate("D", "New", TVrkXInifile::MakeDate(2000, 1, 2)), TVrkXInifile::MakeDate(2000, 1, 2));
  EXPECT_EQ(ini.Vrk().GetText("D", "New"), "20000102");
  ini.WriteString("D", "Bad", "2024");
  // The default of 100 is not used, because it stands in for a missing key and not for a text that
  // cannot be read.
  EXPECT_EQ(ini.ReadDate("D", "Bad", 100), 0);
}

TEST(VrkXInifilePoints, SubSectionsAndBounds) {
  TVrkXInifile ini;
  ini.WritePoint("Main", "Origin", {3, -4});
  EXPECT_EQ(ini.Vrk().GetInteger("Main.Origin", "X"), 3);
  EXPECT_EQ(ini.Vrk().GetInteger("Main.Origin", "Y"), -4);
  EXPECT_EQ(ini.ReadPoint("Main", "Origin", {}), (TPoint{3, -4}));
  EXPECT_EQ(ini.ReadPoint("", "P", {1, 2}), (TPoint{1, 2}));
  // An empty section joined with the name gives the path .P, which means the same as P: the list
  // below shows a plain P under the root.
  EXPECT_EQ(ini.Vrk().GetInteger(".P", "Y"), 2);
  EXPECT_EQ(ini.Vrk().SectionNames(""), (std::vector<std::string>{"Main", "P"}));

  // Takes left, top, width and height but stores two corners, so the right edge is 10 + 100 = 110
  // and the bottom edge 20 + 50 = 70.
  ini.WriteBounds("W", "Form", 10, 20, 100, 50);
  EXPECT_EQ(ini.Vrk().GetInteger("W.Form.TopLeft", "X"), 10);
  EXPECT_EQ(ini.Vrk().GetInteger("W.Form.BottomRight", "X"), 110);
  EXPECT_EQ(ini.Vrk().GetInteger("W.Form.BottomRight", "Y"), 70);
  EXPECT_EQ(ini.ReadRect("W", "Form", {}), (TRect{10, 20, 110, 70}));
  int32_t l, t, w, h;
  ini.ReadBounds("W", "Form", {}, l, t, w, h);
  EXPECT_EQ((std::vector<int32_t>{l, t, w, h}), (std::vector<int32_t>{10, 20, 100, 50}));
  // The default is given as corners and comes back as a size: 4 - 1 = 3 wide and 8 - 2 = 6 high.
  ini.ReadBounds("W", "Missing", {1, 2, 4, 8}, l, t, w, h);
  EXPECT_EQ((std::vector<int32_t>{l, t, w, h}), (std::vector<int32_t>{1, 2, 3, 6}));
}

TEST(VrkXInifileFiles, AConfigurationReloadsTheSame) {
  // The process id keeps test runs going on at the same time from sharing one file.
  fs::path file = fs::temp_directory_path() / ("vrkxini-" + std::to_string(::getpid()) + ".vrk");
  {
    TVrkXInifile ini("Config");
    ini.WriteInteger("ImageView", "CfgVer", 2);
    ini.WriteString("ImageView", "Active", "Main");
    for (const char* v : {"Zoom", "Cam2", "Cam1"}) ini.WriteBool(std::string("ImageView.Views.") + v, "Visible", true);
    // Brackets and a colon are legal in a section name; only the dot splits a path.
    ini.WriteInteger("ImageView.[:XIndex]", "Second", 1);
    ini.WriteInteger("ImageView.[:XIndex]", "First", 0);
    // One third has no exact decimal form, so the file must hold enough digits to give back the
    // identical double.
    ini.WriteFloat("Tools.T1", "Gain", 1.0 / 3.0);
    // Quotes and angle brackets need escaping in XML, and so do the carriage returns, since an XML
    // reader may turn a plain CR LF into LF.
    ini.WriteString("Tools.T1", "Script", "a = 1\r\nprint(\"<ok>\")\r\n");
    // Called only for its side effect: the missing key is added with 11, saved with the rest, and
    // found again after the reload.
    ini.ReadInteger("Tools.T1", "Defaulted", 11);
    ASSERT_TRUE(ini.SaveToFile(file.string()));
  }
  TVrkXInifile back;
  ASSERT_TRUE(back.LoadFromFile(file.string()));
  fs::remove(file);
  std::vector<std::string> l;
  back.ReadSections("ImageView", l);
  EXPECT_EQ(l, (std::vector<std::string>{"Views", "[:XIndex]"}));
  back.ReadSections("ImageView.Views", l);
  EXPECT_EQ(l, (std::vector<std::string>{"Zoom", "Cam2", "Cam1"}));
  back.ReadSection("ImageView.[:XIndex]", l);
  EXPECT_EQ(l, (std::vector<std::string>{"Second", "First"}));
  back.ReadSection("Tools.T1", l);
  EXPECT_EQ(l, (std::vector<std::string>{"Gain", "Script", "Defaulted"}));
  EXPECT_EQ(back.GetName(), "Config");
  EXPECT_EQ(back.ReadInteger("ImageView", "CfgVer", 0), 2);
  EXPECT_EQ(back.ReadString("ImageView", "Active", ""), "Main");
  EXPECT_EQ(back.ReadFloat("Tools.T1", "Gain", 0), 1.0 / 3.0);
  EXPECT_EQ(back.ReadString("Tools.T1", "Script", ""), "a = 1\r\nprint(\"<ok>\")\r\n");
  EXPECT_EQ(back.ReadInteger("Tools.T1", "Defaulted", 0), 11);
  EXPECT_EQ(back.ReadInteger("ImageView.[:XIndex]", "Second", -1), 1);
}

}  // namespace
