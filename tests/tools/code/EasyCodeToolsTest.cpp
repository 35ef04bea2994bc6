/*
 * Tests the two tools TEasyBarCode and TEasyMatrixCode from outside: a code is drawn, placed in an
 * image and executed, and the results are then fetched by name and from the overlay. Further tests
 * cover the region of interest, its text commands and the stored configuration, including older
 * keys. Points and sizes of the tools hold the row in x and the column in y, whereas Place takes
 * column first. The images made by a test stay alive until TearDown deletes them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/codereader/CodeDrawing.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/code/CodeToolsRegistration.h"
#include "tools/code/EasyBarCode.h"
#include "tools/code/EasyMatrixCode.h"
#include "views/Overlay.h"

namespace zyl {
namespace {

using namespace testcodes;

class EasyCodeToolsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(RegisterCodeTools()); }
  void TearDown() override {
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }
  void* Image(const cv::Mat& m) {
    // The array type follows the channels: three go in as RGB, the rest as 8-bit grey. Another
    // pixel type has to be converted by the test itself, as BarCodeBadImages does.
    void* a = kravik::matToArr(GlobalArrState, m, m.channels() == 3 ? kravik::t::RGB : kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    images.push_back(a);
    return a;
  }
  static std::string S(TCustomCheckerTool* t, const std::string& n) {
    std::string s;
    bool valid = false;
    t->GetStringValue(n, s, valid);
    return s;
  }
  // Starts from 0, 0 and drops the valid flag, so a test should expect a position away from the
  // origin.
  static XYf P(TCustomCheckerTool* t, const std::string& n) {
    XYf p{0, 0};
    bool valid = false;
    t->GetPointValue(n, p, valid);
    return p;
  }
  // The text of the last "Code" overlay item; "" when there is none.
  static std::string OverlayText(TVisualCheckerTool* t) {
    std::string text;
    if (TOverlay* o = t->Overlay())
      for (int i = 0; i < o->GetCount(); ++i)
        if (auto* x = dynamic_cast<TOverlayText*>(o->GetItem(i)); x && x->name == "Code") text = x->text;
    return text;
  }
  // Adds the tool at the end of the list. The counter is shared with Matrix(), so names do not
  // repeat within a test: B1, then M2.
  TEasyBarCode* Bar() {
    return dynamic_cast<TEasyBarCode*>(list.AddTool(list.Count(), "TEasyBarCode", "B" + std::to_string(++made)));
  }
  TEasyMatrixCode* Matrix() {
    return dynamic_cast<TEasyMatrixCode*>(list.AddTool(list.Count(), "TEasyMatrixCode", "M" + std::to_string(++made)));
  }
  int made = 0;
  TChecker list;
  std::vector<void*> images;
};

// An EAN 13 centred at (row 100, column 300) of a 200 × 600 image.
cv::Mat Ean13(int module = 2, double degrees = 0) {
  // At module 2 the code covers 95 × 2 = 190 columns, from 205 to 395, and 80 rows, from 60 to
  // 140. The tests below choose their regions and damage by these numbers.
  return Place(DrawCode(ZXing::BarcodeFormat::EAN13, "590123412345", module, 80), {600, 200}, {300, 100}, degrees);
}

TEST_F(EasyCodeToolsTest, BarCodeInTheWholeImage) {
  TEasyBarCode* t = Bar();
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->Execute(Image(Ean13())));
  EXPECT_EQ(S(t, "Symbology"), "EAN 13");
  EXPECT_EQ(S(t, "Code"), "5901234123457");
  const XYf pos = P(t, "Position");
  EXPECT_NEAR(pos.x, 100, 30);  // rows: the read lines lie within the bars
  // The column is fixed by the two ends of the code and gets a narrow limit. The row may lie
  // anywhere along the bars, hence the 30 above.
  EXPECT_NEAR(pos.y, 300, 3);
  const XYf size = P(t, "Size");
  EXPECT_NEAR(size.y, 95 * 2, 6);  // along the code: 95 modules
  EXPECT_GE(size.x, 1);
  EXPECT_NEAR(t->GetResultFloat("Angle"), 0, 1);
  EXPECT_EQ(OverlayText(t), "EAN 13:5901234123457");
  // the child system has its origin on the code
  const XYf origin = TransformXYf(TransformXYf(pos, IdentityM33f), t->ChildSystem);
  EXPECT_NEAR(origin.x, 0, 1e-3);
  EXPECT_NEAR(origin.y, 0, 1e-3);
}

TEST_F(EasyCodeToolsTest, BarCodeSymbologiesTurnsAndTexts) {
  struct TCase {
    ZXing::BarcodeFormat Writer;
    const char* Text;
    const char* Switch;  // the one symbology enabled
    const char* Name;
    const char* Code;
  };
  // For UPC A and EAN 8 the expected code is one digit longer than the text, as the writer appends
  // the check digit. For 9638507 that is 3 × 24 + 14 = 86, so 4 makes it 90.
  const TCase cases[] = {
      {ZXing::BarcodeFormat::Code128, "Z-128", "Code 128", "Code 128", "Z-128"},
      {ZXing::BarcodeFormat::Code39, "Z39", "Code 39", "Code 39", "Z39"},
      {ZXing::BarcodeFormat::ITF, "123456", "Code 2/5 5 interleaved", "Code 2/5 5 interleaved", "123456"},
      {ZXing::BarcodeFormat::UPCA, "03600029145", "UPC A", "UPC A", "036000291452"},
      {ZXing::BarcodeFormat::EAN8, "9638507", "EAN 8", "EAN 8", "96385074"},
      {ZXing::BarcodeFormat::Code93, "Z93", "Code 93", "Code 93", "Z93"},
  };
  for (const TCase& c : cases)
    for (double deg : {0.0, 90.0, 180.0}) {
      TEasyBarCode* t = Bar();
      // One symbology is left on, found by its name in the table, so a read cannot come from a
      // different one.
      t->Symbologies.fill(false);
      for (size_t i = 0; i < kBarSymbologies.size(); ++i)
        if (std::string(kBarSymbologies[i].Name) == c.Switch) t->Symbologies[i] = true;
      const cv::Mat img = Place(DrawCode(c.Writer, c.Text, 2, 80), {400, 400}, {200, 200}, deg);
      ASSERT_TRUE(t->Execute(Image(img))) << c.Text << " " << deg;
      EXPECT_EQ(S(t, "Symbology"), c.Name);
      EXPECT_EQ(S(t, "Code"), c.Code);
      // the angle result follows the code's turn (screen counter-clockwise is towards smaller rows)
      const double expect = deg == 90 ? 90 : (deg == 180 ? 180 : 0);
      // The sign of the angle is dropped, and remainder() brings the difference into -180 to 180.
      // An angle of 359.5 thus counts as 0.5 away from 0, not as a miss.
      EXPECT_NEAR(std::remainder(std::fabs(t->GetResultFloat("Angle")) - expect, 360.0), 0, 2) << c.Text << " " << deg;
      const XYf pos = P(t, "Position");
      EXPECT_NEAR(pos.x, 200, 45);
      EXPECT_NEAR(pos.y, 200, 45);
      // Removes the tool of this round from the list; t must not be used after this.
      list.DeleteTool(list.IndexOf(t));
    }
}

TEST_F(EasyCodeToolsTest, BarCodeNotReadGivesNone) {
  TEasyBarCode* t = Bar();
  // symbology switched off
  for (size_t i = 0; i < kBarSymbologies.size(); ++i)
    if (std::string(kBarSymbologies[i].Name) == "EAN 13" || std::string(kBarSymbologies[i].Name) == "UPC A")
      t->Symbologies[i] = false;
  EXPECT_FALSE(t->Execute(Image(Ean13())));
  EXPECT_EQ(S(t, "Symbology"), "<none>");
  EXPECT_EQ(S(t, "Code"), "<none>");
  // damaged: a white band through the data
  t->Symbologies = TEasyBarCode::DefaultSymbologies();
  cv::Mat damaged = Ean13();
  // The band takes columns 250 to 274, about 12 modules within the left half of the code, which is
  // more than one digit.
  cv::rectangle(damaged, cv::Rect(250, 0, 25, 200), cv::Scalar(255), cv::FILLED);
  EXPECT_FALSE(t->Execute(Image(damaged)));
  EXPECT_EQ(S(t, "Code"), "<none>");
  // blur and noise still read
  EXPECT_TRUE(t->Execute(Image(Noise(Blur(Ean13(3), 1.0), 10))));
  EXPECT_EQ(S(t, "Code"), "5901234123457");
  // nothing enabled: both sets 0, nothing read
  t->Symbologies.fill(false);
  // The switches are split over two bit sets, and both must be 0 before the run to show that no
  // symbology is passed on.
  EXPECT_EQ(t->StandardSymbologies(), 0u);
  EXPECT_EQ(t->AdditionalSymbologies(), 0u);
  EXPECT_FALSE(t->Execute(Image(Ean13())));
}

TEST_F(EasyCodeToolsTest, BarCodeRegionAndOverlayTexts) {
  TEasyBarCode* t = Bar();
  t->WholePicture = false;
  // a region beside the code: nothing
  t->Center = {100, 60};
  // 180 rows by 100 columns around column 60 reach from column 10 to 110, while the code starts at
  // 205.
  t->Size = {180, 100};
  EXPECT_FALSE(t->Execute(Image(Ean13())));
  // a region around it, turned a little, sampled at 150 %: read, position in image coordinates
  t->Center = {100, 300};
  t->Size = {190, 300};
  t->Angle = 3;
  t->Percent = 150;
  ASSERT_TRUE(t->Execute(Image(Ean13())));
  EXPECT_EQ(S(t, "Code"), "5901234123457");
  // Position and size must have the turn of 3 degrees and the scale of 1.5 taken out again: column
  // 300 and 190 pixels, as in the unscaled image.
  EXPECT_NEAR(P(t, "Position").y, 300, 4);
  EXPECT_NEAR(P(t, "Size").y, 190, 8);
  t->IncludeSymbology = false;
  ASSERT_TRUE(t->Execute(Image(Ean13())));
  // The colon stands only between two parts, so it goes when one of them is left out.
  EXPECT_EQ(OverlayText(t), "5901234123457");
  t->IncludeCode = false;
  t->IncludeSymbology = true;
  ASSERT_TRUE(t->Execute(Image(Ean13())));
  // The overlay is built during Execute, so each change of the switches needs another run before
  // it shows.
  EXPECT_EQ(OverlayText(t), "EAN 13");
  // the code in the last columns of a region whose width is no multiple of 4 is read
  t->Angle = 0;
  t->Percent = 100;
  t->Center = {100, 300};
  t->Size = {190, 221};  // 221 columns; the code's last bar is 10 px from the edge
  // The last argument is the margin in modules: 5 × 2 = 10 pixels of white. The width 221 is 4 ×
  // 55 + 1, so one column is left over after the last full group of four.
  ASSERT_TRUE(t->Execute(Image(Place(DrawCode(ZXing::BarcodeFormat::EAN13, "590123412345", 2, 80, 5), {600, 200}, {300, 100}))));
  EXPECT_EQ(S(t, "Code"), "5901234123457");
}

TEST_F(EasyCodeToolsTest, BarCodeConfigurationRoundTripAndOlderKeys) {
  TEasyBarCode* t = Bar();
  // defaults: the nine standard symbologies
  EXPECT_EQ(t->StandardSymbologies(), 5u | 9 | 17 | 33 | 65 | 129 | 257 | 513 | 1025);
  // Each of the nine values above has bit 0 and one bit of its own, from 4 to 1024, which makes
  // 2045 together. None of the defaults belongs to the additional set.
  EXPECT_EQ(t->AdditionalSymbologies(), 0u);
  t->WholePicture = false;
  t->Center = {12.5f, 34.25f};
  t->Size = {56, 78};
  t->Percent = 50;
  t->Angle = -7.5f;
  t->PasteAngle = true;
  t->Checksum = true;
  t->IncludeSymbology = false;
  t->Symbologies[0] = false;
  // Entry 0 is Code 128 and entry 34 is RSS 14 Expanded, as the two key checks below show. A
  // change in the order of the table would break this test.
  t->Symbologies[34] = true;
  TVrkXXInifile store("x");
  t->WriteConfig(store, "T");
  EXPECT_EQ(store.ReadFloat("T.Center", "Y", 0), 34.25);
  // The fallback is the opposite of the expected value, so a missing key cannot pass.
  EXPECT_FALSE(store.ReadBool("T.Symbologies", "Code 128", true));
  EXPECT_TRUE(store.ReadBool("T.Symbologies", "RSS 14 Expanded", false));
  TEasyBarCode* u = Bar();
  ASSERT_TRUE(u);
  u->ReadConfig(store, "T");
  EXPECT_FALSE(u->WholePicture);
  EXPECT_EQ(u->Center.x, 12.5f);
  EXPECT_EQ(u->Center.y, 34.25f);
  EXPECT_EQ(u->Size.x, 56);
  EXPECT_EQ(u->Size.y, 78);
  EXPECT_EQ(u->Percent, 50);
  EXPECT_EQ(u->Angle, -7.5f);
  EXPECT_TRUE(u->PasteAngle);
  EXPECT_TRUE(u->Checksum);
  EXPECT_FALSE(u->IncludeSymbology);
  EXPECT_TRUE(u->IncludeCode);
  EXPECT_EQ(u->Symbologies, t->Symbologies);
  // 134217730 is 2^27 + 2: the one additional symbology switched on sets two bits, while the
  // standard ones add nothing here.
  EXPECT_EQ(u->AdditionalSymbologies(), 134217730u);
  // older keys are converted and deleted
  TVrkXXInifile old("y");
  old.WriteFloat("O", "X", 1);
  old.WriteFloat("O", "Y", 2);
  old.WriteFloat("O", "dX", 3);
  old.WriteFloat("O", "dY", 4);
  // In the older layout Size is the sampling percentage and dX, dY are the extent. In the new one
  // Size is a section with X and Y, so the old key has to be turned into Percent.
  old.WriteFloat("O", "Size", 25);
  u->ReadConfig(old, "O");
  EXPECT_EQ(u->Center.x, 1);
  EXPECT_EQ(u->Center.y, 2);
  EXPECT_EQ(u->Size.x, 3);
  EXPECT_EQ(u->Size.y, 4);
  EXPECT_EQ(u->Percent, 25);
  for (const char* k : {"X", "Y", "dX", "dY", "Size"}) EXPECT_FALSE(old.ValueExists("O", k)) << k;
  u->WriteConfig(old, "O");
  // Written again, the values stand under the new names: 25 as Percent and the old dY of 4 as Y in
  // O.Size.
  EXPECT_EQ(old.ReadFloat("O", "Percent", 0), 25);
  EXPECT_EQ(old.ReadFloat("O.Size", "Y", 0), 4);
}

TEST_F(EasyCodeToolsTest, RoiCommandsSetTheRegionAndClearTheCache) {
  TEasyBarCode* t = Bar();
  t->WholePicture = false;
  t->Center = {100, 300};
  t->Size = {190, 300};
  ASSERT_TRUE(t->Execute(Image(Ean13())));
  // After a run the cache holds the size of the image, here 200 rows. A value of -1 marks it as
  // empty.
  EXPECT_EQ(t->CachedSize().x, 200);
  std::string answer;
  // The four values are centre row, centre column, rows and columns. A new region makes the cached
  // data useless, so the command must empty it.
  TZylCmd set("SET;OBJECT=ROI;VALUE=100,300,150,260");
  ASSERT_TRUE(t->ExecuteCmd(set, answer));
  EXPECT_EQ(t->Center.x, 100);
  EXPECT_EQ(t->Center.y, 300);
  EXPECT_EQ(t->Size.x, 150);
  EXPECT_EQ(t->Size.y, 260);
  EXPECT_EQ(t->CachedSize().x, -1);
  TZylCmd get("GET;OBJECT=ROI");
  ASSERT_TRUE(t->ExecuteCmd(get, answer));
  // The corners are the centre less and plus half the size: 100 ∓ 75 gives rows 25 and 175, 300 ∓
  // 130 gives columns 170 and 430.
  EXPECT_EQ(answer, "[(25;170)(175;170)(175;430)(25;430)]");
  ASSERT_TRUE(t->Execute(Image(Ean13())));
  // an open frame takes the paste
  int pasted = 0;
  // The handler is called only while ConfigFrameOpen is set. The command itself succeeds either
  // way.
  t->PasteRoiHandler = [&] { ++pasted; };
  ASSERT_TRUE(t->ExecuteCmd(set, answer));
  EXPECT_EQ(pasted, 0);  // no frame open
  t->ConfigFrameOpen = true;
  ASSERT_TRUE(t->ExecuteCmd(set, answer));
  EXPECT_EQ(pasted, 1);
}

TEST_F(EasyCodeToolsTest, BarCodeBadImages) {
  TEasyBarCode* t = Bar();
  EXPECT_FALSE(t->Execute(nullptr));
  cv::Mat f(50, 50, CV_32F, cv::Scalar(0));
  // Image() makes 8-bit arrays, so this float array is built by hand and put into images for
  // TearDown to delete.
  void* a = kravik::matToArr(GlobalArrState, f, kravik::t::Float);
  kravik::_unchainArr(GlobalArrState, a);
  images.push_back(a);
  EXPECT_FALSE(t->Execute(a));
  EXPECT_EQ(S(t, "Code"), "<none>");
}

TEST_F(EasyCodeToolsTest, MatrixCodeResultsAndLineBreaks) {
  TEasyMatrixCode* t = Matrix();
  ASSERT_TRUE(t);
  const cv::Mat code = DrawCode(ZXing::BarcodeFormat::DataMatrix, "Line 1\r\nLine 2", 4, 0, 2);
  // Column 170 and row 140 differ, so a mix-up of the axes would show in Position below.
  ASSERT_TRUE(t->Execute(Image(Place(code, {300, 300}, {170, 140}))));
  EXPECT_EQ(S(t, "Family"), "ECC200");
  EXPECT_EQ(S(t, "Code"), "Line 1\r\nLine 2");
  // The code keeps its line break, while the overlay shows a single blank for the pair \r\n.
  EXPECT_EQ(OverlayText(t), "ECC200:Line 1 Line 2");
  EXPECT_EQ(t->GetResultFloat("Flipped"), 0);
  const XYf pos = P(t, "Position");
  EXPECT_NEAR(pos.x, 140, 3);
  EXPECT_NEAR(pos.y, 170, 3);
  const XYf size = P(t, "Size");
  // The drawn image has a margin of 2 modules of 4 pixels on both sides, 16 in all, which does not
  // belong to the code.
  EXPECT_NEAR(size.y, code.cols - 16, 6);
  EXPECT_NEAR(size.x, code.rows - 16, 6);
  t->IncludeFamily = false;
  ASSERT_TRUE(t->Execute(Image(Place(code, {300, 300}, {170, 140}))));
  EXPECT_EQ(OverlayText(t), "Line 1 Line 2");
}

TEST_F(EasyCodeToolsTest, MatrixCodeTurnedMirroredAndInRegion) {
  const cv::Mat code = DrawCode(ZXing::BarcodeFormat::DataMatrix, "HELLO", 5, 0, 2);
  TEasyMatrixCode* t = Matrix();
  const cv::Mat turned = Place(code, {300, 300}, {150, 150}, 30);
  ASSERT_TRUE(t->Execute(Image(turned)));
  EXPECT_EQ(S(t, "Code"), "HELLO");
  EXPECT_EQ(t->GetResultFloat("Flipped"), 0);
  // Kept now, because the next run overwrites the result. It is the reference for the run with a
  // turned region below.
  const float wholeAngle = static_cast<float>(t->GetResultFloat("Angle"));
  cv::Mat mirrored;
  // Flips left and right, which a turn cannot undo. The text must still be read, with Flipped set
  // to 1.
  cv::flip(turned, mirrored, 1);
  ASSERT_TRUE(t->Execute(Image(mirrored)));
  EXPECT_EQ(S(t, "Code"), "HELLO");
  EXPECT_EQ(t->GetResultFloat("Flipped"), 1);
  // a turned region: the same code angle in the tool's system, the child system turned by
  // the code's angle less the region's
  t->WholePicture = false;
  t->Center = {150, 150};
  t->Size = {200, 200};
  t->Angle = 10;
  ASSERT_TRUE(t->Execute(Image(turned)));
  // The region's 10 degrees must not enter the angle: the difference is about 0, not 10.
  EXPECT_NEAR(std::remainder(t->GetResultFloat("Angle") - wholeAngle, 360.0), 0, 2);
  EXPECT_NEAR(P(t, "Position").x, 150, 3);
  // no code
  cv::Mat blank(100, 100, CV_8U, cv::Scalar(255));
  // The region of 200 × 200 around 150, 150 is still set and reaches beyond this 100 × 100 image.
  // The run must fail with the placeholder results, not keep HELLO.
  EXPECT_FALSE(t->Execute(Image(blank)));
  EXPECT_EQ(S(t, "Family"), "<none>");
  EXPECT_EQ(S(t, "Code"), "<none>");
  // A number outside the known families gives a placeholder name; 0 is a valid family, not a
  // missing one.
  EXPECT_EQ(MatrixFamilyName(6), "<unknown>");
  EXPECT_EQ(MatrixFamilyName(0), "ECC000");
}

TEST_F(EasyCodeToolsTest, MatrixCodeConfigurationRoundTrip) {
  TEasyMatrixCode* t = Matrix();
  // The values differ from a new tool's own, so u can have them only from the store. IncludeCode
  // is left alone and must come back as true.
  t->IncludeFamily = false;
  t->Center = {5, 6};
  t->WholePicture = false;
  TVrkXXInifile store("x");
  t->WriteConfig(store, "M");
  TEasyMatrixCode* u = Matrix();
  ASSERT_TRUE(u);
  u->ReadConfig(store, "M");
  EXPECT_FALSE(u->IncludeFamily);
  EXPECT_TRUE(u->IncludeCode);
  EXPECT_FALSE(u->WholePicture);
  EXPECT_EQ(u->Center.y, 6);
}

}  // namespace
}  // namespace zyl
