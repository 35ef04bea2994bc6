/*
 * Runs TBarCodeReader as a tool of a checker: it is created by its class name, executed on drawn
 * images, and judged by its named results, its log lines and its stored configuration. The log
 * arrives through a plain function, so the lines are kept in one static list that the tests share
 * and that SetUp empties. Registration has to come before the tool is added.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/codereader/CodeDrawing.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/code/BarCodeReader.h"
#include "tools/code/CodeToolsRegistration.h"

namespace zyl {
namespace {

using namespace testcodes;

// _setLogFunc is given a plain function, which cannot carry the fixture along. The list is
// therefore static and outlives each test.
std::vector<std::string>& Log() {
  static std::vector<std::string> lines;
  return lines;
}
void Collect(const char* text) { Log().push_back(text); }

class BarCodeReaderTest : public ::testing::Test {
 protected:
  // Runs for every test, so RegisterCodeTools must also return true when the classes are
  // registered already. The region is 230 long for a code of 95 × 2 = 190 pixels, centred on row
  // 100 and column 200 like the image from Ean().
  void SetUp() override {
    ASSERT_TRUE(RegisterCodeTools());
    t = dynamic_cast<TBarCodeReader*>(list.AddTool(0, "TBarCodeReader", "R"));
    ASSERT_TRUE(t);
    kravik::_setLogFunc(t->ArrState, &Collect);
    Log().clear();
    t->Settings.CenterX = 100;
    t->Settings.CenterY = 200;
    t->Settings.Length = 230;
    t->Settings.Width = 40;
  }
  void TearDown() override {
    // Takes the log function off while t still exists; the fixture's list is destroyed only after
    // TearDown.
    kravik::_setLogFunc(t->ArrState, nullptr);
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }
  void* Image(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    images.push_back(a);
    return a;
  }
  // The valid flag is dropped, so a test that compares with "" does not learn whether the value
  // was valid.
  std::string S(const std::string& n) {
    std::string s;
    bool valid = false;
    t->GetStringValue(n, s, valid);
    return s;
  }
  // Lines must match in full. Those that arrive here end with a line feed, so the expected text
  // needs it too.
  static bool Has(const std::string& line) {
    for (const auto& l : Log())
      if (l == line) return true;
    return false;
  }
  TChecker list;
  TBarCodeReader* t = nullptr;
  std::vector<void*> images;
};

cv::Mat Ean() {
  return Place(DrawCode(ZXing::BarcodeFormat::EAN13, "590123412345", 2, 90), {400, 200}, {200, 100});
}

TEST_F(BarCodeReaderTest, ReadsWithResultsAndLog) {
  t->Settings.Statistics = true;
  ASSERT_TRUE(t->Execute(Image(Ean())));
  EXPECT_EQ(S("Symbology"), "EAN-13");
  EXPECT_EQ(S("Code"), "5901234123457");
  EXPECT_TRUE(Has("Start BarCodeReader\n"));
  EXPECT_TRUE(Has("EAN-13: 5901234123457\n"));
  EXPECT_TRUE(Has("Exit BarCodeReader\n"));
  // nothing read: false with empty results
  cv::Mat blank(200, 400, CV_8U, cv::Scalar(255));
  // The run before left a code in the results, so the empty strings below show that a failed run
  // clears them.
  EXPECT_FALSE(t->Execute(Image(blank)));
  EXPECT_EQ(S("Code"), "");
  EXPECT_EQ(S("Symbology"), "");
  EXPECT_TRUE(Has("No code found\n"));
  // all switches off: nothing logged
  t->Settings.Statistics = false;
  t->LogResult = false;
  // The lines of the two runs above must go first, or the list could not be empty afterwards.
  Log().clear();
  ASSERT_TRUE(t->Execute(Image(Ean())));
  EXPECT_TRUE(Log().empty());
  // separation changes nothing; a bad image is refused
  t->Separation = 40;
  EXPECT_TRUE(t->Execute(Image(Ean())));
  EXPECT_FALSE(t->Execute(nullptr));
}

TEST_F(BarCodeReaderTest, ConfigurationRoundTripDefaultsAndCommands) {
  TVrkXXInifile store("x");
  // missing keys take their defaults and are written back
  t->ReadConfig(store, "B");
  EXPECT_EQ(t->Settings.TraceLineCount, 11);
  EXPECT_EQ(t->Settings.MaxTries, 1024);
  EXPECT_TRUE(t->Settings.EAN13);
  // The fallback given here is 0, so 11 can come only from a key that ReadConfig wrote into the
  // empty store. The next line does the same with false.
  EXPECT_EQ(store.ReadInteger("B.TraceLine", "TraceLineCount", 0), 11);
  EXPECT_TRUE(store.ReadBool("B.Log", "Result", false));
  t->Settings.Mode = 1;
  // 12.5 and 0.5 are exact in binary, so the values read back can be compared for equality.
  t->Settings.Angle = 12.5f;
  t->Settings.Step = 0.5f;
  t->Settings.SmoothBase = 3;
  t->Settings.UPCA = true;
  t->Settings.Progress = true;
  t->Settings.ActivityThreshold = 40;
  t->Separation = 5;
  t->WriteConfig(store, "B");
  // A second tool does the reading, so that values still held by t cannot hide a key that was not
  // stored.
  auto* u = dynamic_cast<TBarCodeReader*>(list.AddTool(1, "TBarCodeReader", "U"));
  ASSERT_TRUE(u);
  u->ReadConfig(store, "B");
  EXPECT_EQ(u->Settings.Mode, 1);
  EXPECT_EQ(u->Settings.Angle, 12.5f);
  EXPECT_EQ(u->Settings.Step, 0.5f);
  EXPECT_EQ(u->Settings.SmoothBase, 3);
  EXPECT_TRUE(u->Settings.UPCA);
  EXPECT_TRUE(u->Settings.Progress);
  EXPECT_EQ(u->Separation, 5);
  // t had 40 when it was written, yet u keeps 15.
  EXPECT_EQ(u->Settings.ActivityThreshold, 15);  // not stored
  // no ROI commands
  std::string answer;
  TZylCmd set("SET;OBJECT=ROI;VALUE=100,100,20,40");
  // The region command is refused by this tool and must return false.
  EXPECT_FALSE(t->ExecuteCmd(set, answer));
}

}  // namespace
}  // namespace zyl
