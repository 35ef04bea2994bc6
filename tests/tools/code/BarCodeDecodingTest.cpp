/*
 * Checks the reading of EAN-13 and UPC-A bar codes on two levels. The plain tests feed bits,
 * widths and module counts straight to the table and decoding functions. The fixture tests draw a
 * code, place it in an image and run DecodeBarCode on it with a host tool. Decode() fills the
 * fixture's symbology, text and log, and the tests read these before the next call. Settings give
 * the centre as row and column, while Place takes column and row, so {200, 100} there matches
 * CenterX 100 and CenterY 200 here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "foundation/ArrBinding.h"
#include "platform/codereader/CodeDrawing.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "views/Overlay.h"
#include "tools/code/BarCodeDecoding.h"

namespace zyl::barcode {
namespace {

using namespace testcodes;

// A host for the pass: its array state, overlays and mapping.
class TDecodeHost : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return "TDecodeHost"; }
  bool Execute(void*) override { return false; }
};

class BarCodeDecodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = static_cast<TDecodeHost*>(list.InsertTool(0, CreateCheckerTool<TDecodeHost>(list, "H")));
  }
  // The images are unchained in Image(), so they are deleted here by hand, on the same state that
  // made them.
  void TearDown() override {
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }
  void* Image(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    images.push_back(a);
    return a;
  }
  // The chain opened on the host's state takes the arrays of this one call. The result is stored
  // first, so that DeleteUnkept can run before the return. The input image belongs to
  // GlobalArrState and is not part of that chain. The log starts empty on each call.
  bool Decode(const cv::Mat& m, const TBarCodeSettings& s) {
    kravik::_newArrChain(host->ArrState);
    log.clear();
    const bool ok = DecodeBarCode(*host, s, Image(m), symbology, text, [this](const std::string& l) { log.push_back(l); });
    DeleteUnkept(host->ArrState, 1);
    return ok;
  }
  // Compares whole lines, so a blank or a line end too many counts as not logged.
  bool Logged(const std::string& line) const {
    for (const auto& l : log)
      if (l == line) return true;
    return false;
  }
  TChecker list;
  TDecodeHost* host = nullptr;
  std::vector<void*> images;
  std::vector<std::string> log;
  std::string symbology, text;
};

// Code centre at row 100, column 200; bars along the rows (bar direction 0).
TBarCodeSettings Around(int module) {
  TBarCodeSettings s;
  s.CenterX = 100;
  s.CenterY = 200;
  // A code is 95 modules long, and 14 more leave 7 at each end. Module 2 gives 218 and module 3
  // gives 327, which still fits the 400 columns around column 200.
  s.Length = 95.0f * module + 14 * module;
  s.Width = 40;
  s.AutoAngle = false;
  s.Angle = 0;
  return s;
}

cv::Mat Code(ZXing::BarcodeFormat f, const char* t, int module, double deg = 0) {
  return Place(DrawCode(f, t, module, 90), {400, 200}, {200, 100}, deg);
}

TEST(EanTables, DigitsAndHypotheses) {
  EXPECT_EQ(EanDigit(0b0001101)->Digit, 0);
  EXPECT_EQ(EanDigit(0b0001101)->Set, 'A');
  // 0010111 read backwards is 1110100. Both mean 9, and the set, B or C, tells the two apart.
  EXPECT_EQ(EanDigit(0b0010111)->Set, 'B');
  EXPECT_EQ(EanDigit(0b1110100)->Digit, 9);
  EXPECT_EQ(EanDigit(0b1110100)->Set, 'C');
  EXPECT_FALSE(EanDigit(0b1111111));
  // Elements 1 to 3 are 0, 1, 1. With the highest bit first that is 3; lowest first would give 6.
  EXPECT_EQ(BitsToValue({1, 0, 1, 1}, 1, 3), 3);
  // The counts start with a dark run and alternate: 2, 1, 3 becomes 11 0 111.
  EXPECT_EQ(ModulesToBits({2, 1, 3}), (std::vector<int>{1, 1, 0, 1, 1, 1}));
  // clean ratios: one hypothesis; 0 counts as 1, above 4 as 4, without forks
  auto h = ModuleHypotheses({2, 4, 6, 0.4f, 20}, 4);
  // At a width of 2 per module the input is 1, 2, 3, 0.2 and 10 modules. 0.2 rounds to 0 and is
  // raised to 1, and 10 is cut to 4.
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0], (TModules{1, 2, 3, 1, 4}));
  // an undecided ratio forks
  h = ModuleHypotheses({2, 3}, 4);
  ASSERT_EQ(h.size(), 2u);
  // 3 against 2 is 1.5, midway between one and two modules. The order is part of the check: the
  // wider reading comes first.
  EXPECT_EQ(h[0], (TModules{1, 2}));
  EXPECT_EQ(h[1], (TModules{1, 1}));
  // never more than 64
  std::vector<float> w(40);
  // Twenty of the forty widths are 1.5. If each forked, there would be 2^20 hypotheses, over a
  // million, which is why the limit matters.
  for (size_t i = 0; i < w.size(); ++i) w[i] = i % 2 ? 1.5f : 1.0f;
  EXPECT_EQ(ModuleHypotheses(w, 4).size(), 64u);
}

TEST(EanTables, Ean13AndUpcAOnModules) {
  // modules of 5901234123457 from the writer's bits
  const cv::Mat m = DrawCode(ZXing::BarcodeFormat::EAN13, "590123412345", 1, 1, 0);
  TModules modules;
  int run = 0;
  for (int c = 0; c < m.cols; ++c) {
    ++run;
    // The test for the last column comes first, so column c + 1 is not read past the row's end and
    // the last run is still closed. The comma keeps the reset of run under the same condition.
    if (c + 1 == m.cols || m.at<uint8_t>(0, c + 1) != m.at<uint8_t>(0, c)) modules.push_back(run), run = 0;
  }
  // 3 runs for each outer guard, 5 for the centre and 4 for each of the 12 drawn digits: 3 + 24 +
  // 5 + 24 + 3 = 59.
  ASSERT_EQ(modules.size(), 59u);
  std::string t;
  ASSERT_TRUE(DecodeEan13(modules, t));
  EXPECT_EQ(t, "5901234123457");
  // against the trace direction
  TModules rev(modules.rbegin(), modules.rend());
  std::vector<std::string> lines;
  ASSERT_TRUE(DecodeEan13(rev, t, [&](const std::string& l) { lines.push_back(l); }));
  EXPECT_EQ(t, "5901234123457");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  Testing reverse direction"), lines.end());
  // UPC-A matches an EAN-13 whose first digit is 0; this one starts with 5.
  EXPECT_FALSE(DecodeUpcA(modules, t));
  // one module too many
  modules[10] += 1;
  EXPECT_FALSE(DecodeEan13(modules, t));
  // a wrong check digit
  const cv::Mat bad = DrawCode(ZXing::BarcodeFormat::UPCA, "03600029145", 1, 1, 0);
  TModules um;
  run = 0;
  for (int c = 0; c < bad.cols; ++c) {
    ++run;
    if (c + 1 == bad.cols || bad.at<uint8_t>(0, c + 1) != bad.at<uint8_t>(0, c)) um.push_back(run), run = 0;
  }
  // The writer is given 11 digits and appends the 2: 3 × 14 + 16 = 58, and 2 more make 60.
  ASSERT_TRUE(DecodeUpcA(um, t));
  EXPECT_EQ(t, "036000291452");
  ASSERT_TRUE(DecodeEan13(um, t));
  // Read as EAN-13, the same runs give the 12 digits with a 0 in front.
  EXPECT_EQ(t, "0036000291452");
}

TEST_F(BarCodeDecodingTest, ReadsEan13AtSeveralModuleWidths) {
  for (int module : {2, 3}) {
    TBarCodeSettings s = Around(module);
    ASSERT_TRUE(Decode(Code(ZXing::BarcodeFormat::EAN13, "590123412345", module), s)) << module;
    EXPECT_EQ(symbology, "EAN-13");
    EXPECT_EQ(text, "5901234123457");
  }
}

// The same UPC-A image is read under both names. With EAN13 on and UPCA off it comes out with 13
// digits, with the switches the other way round with 12.
TEST_F(BarCodeDecodingTest, UpcASymbologiesAndReverse) {
  TBarCodeSettings s = Around(2);
  const cv::Mat upc = Code(ZXing::BarcodeFormat::UPCA, "03600029145", 2);
  ASSERT_TRUE(Decode(upc, s));
  EXPECT_EQ(symbology, "EAN-13");
  EXPECT_EQ(text, "0036000291452");
  s.EAN13 = false;
  s.UPCA = true;
  ASSERT_TRUE(Decode(upc, s));
  EXPECT_EQ(symbology, "UPC-A");
  EXPECT_EQ(text, "036000291452");
  // turned half round: read against the trace direction
  s.EAN13 = true;
  // Both symbologies are on here. The leading 5 rules out UPC-A, so the result can come only from
  // EAN-13.
  ASSERT_TRUE(Decode(Code(ZXing::BarcodeFormat::EAN13, "590123412345", 2, 180), s));
  EXPECT_EQ(text, "5901234123457");
}

TEST_F(BarCodeDecodingTest, AutoAngleBlurAndNoise) {
  TBarCodeSettings s = Around(2);
  s.AutoAngle = true;
  s.Length = 230;
  const cv::Mat turned = Place(DrawCode(ZXing::BarcodeFormat::EAN13, "590123412345", 2, 200), {400, 400}, {200, 200}, 90);
  // This image has 400 rows instead of 200, so the centre row moves to 200. The column from
  // Around() fits already.
  s.CenterX = 200;
  ASSERT_TRUE(Decode(turned, s));
  EXPECT_EQ(text, "5901234123457");
  // a slight tilt: the coarse search finds 0, the refinement the tilt
  s = Around(2);
  s.AutoAngle = true;
  s.Statistics = true;
  s.Length = 240;
  const cv::Mat tilted = Place(DrawCode(ZXing::BarcodeFormat::EAN13, "590123412345", 2, 120), {400, 200}, {200, 100}, 6);
  ASSERT_TRUE(Decode(tilted, s));
  EXPECT_EQ(text, "5901234123457");
  int refined = 0;
  for (const auto& l : log) {
    if (l.rfind("Refined angle: ", 0) == 0) {
      ++refined;
      // The prefix is 15 characters long and the number follows it. The sign is dropped, so the
      // check holds for either sense of turning.
      EXPECT_NEAR(std::fabs(std::stod(l.substr(15))), 6, 2) << l;
    }
  }
  EXPECT_EQ(refined, 1);
  s = Around(3);
  // The noise is added after the blur, since a blur would smooth it away again.
  ASSERT_TRUE(Decode(Noise(Blur(Code(ZXing::BarcodeFormat::EAN13, "590123412345", 3), 0.7), 6), s));
  EXPECT_EQ(text, "5901234123457");
}

TEST_F(BarCodeDecodingTest, UnreadableCodesGiveNothing) {
  TBarCodeSettings s = Around(2);
  cv::Mat damaged = Code(ZXing::BarcodeFormat::EAN13, "590123412345", 2);
  // The white band covers columns 170 to 189, 10 modules in the left half of the code. That is
  // more than the 7 of one digit, so data is lost while both ends stay intact.
  cv::rectangle(damaged, cv::Rect(170, 0, 20, 200), cv::Scalar(255), cv::FILLED);
  s.Statistics = true;
  EXPECT_FALSE(Decode(damaged, s));
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(Logged("No code found"));
  // other symbologies are not decoded
  EXPECT_FALSE(Decode(Code(ZXing::BarcodeFormat::Code128, "NOPE", 2), s));
  // modes, counts and tries that read nothing
  const cv::Mat good = Code(ZXing::BarcodeFormat::EAN13, "590123412345", 2);
  // Each case starts from a fresh copy of s, so the changes of the case before it cannot be the
  // cause of a failure to read.
  TBarCodeSettings x = s;
  x.Mode = 2;
  EXPECT_FALSE(Decode(good, x));
  x = s;
  x.TraceLineCount = 0;
  EXPECT_FALSE(Decode(good, x));
  x = s;
  x.MaxTries = 0;
  EXPECT_FALSE(Decode(good, x));
  x = s;
  x.Collapse = false;
  x.Single = false;
  EXPECT_FALSE(Decode(good, x));
  x = s;
  x.Width = 0;
  EXPECT_FALSE(Decode(good, x));
  // a single line still reads
  x = s;
  x.TraceLineCount = 1;
  x.AutoAngle = true;
  EXPECT_TRUE(Decode(good, x));
  EXPECT_TRUE(Logged("Cannot refine angle: too few tracelines"));
}


// Names of the overlay items, in order, with the count of vertices each holds.
std::vector<std::pair<std::string, size_t>> Items(TVisualCheckerTool& t) {
  std::vector<std::pair<std::string, size_t>> out;
  if (TOverlay* o = t.Overlay())
    for (int i = 0; i < o->GetCount(); ++i) {
      TOverlayItem* x = o->GetItem(i);
      size_t n = 0;
      // Items that are not polygons keep a count of 0. A tool without an overlay gives an empty
      // list.
      if (auto* p = dynamic_cast<TOverlayPolygon*>(x)) n = p->vertices.size();
      out.emplace_back(x->name, n);
    }
  return out;
}

TEST_F(BarCodeDecodingTest, CombBelowTwoLinesStillDrawsBothEnds) {
  const cv::Mat good = Code(ZXing::BarcodeFormat::EAN13, "590123412345", 2);
  for (int n : {1, 0, -3}) {
    SCOPED_TRACE(n);
    TBarCodeSettings s = Around(2);
    s.TraceLineCount = n;
    // The host is shared by all three rounds, and the checks below go by position, so items of an
    // earlier round must not remain.
    host->Overlay()->Clear();
    EXPECT_EQ(Decode(good, s), n == 1);
    const auto items = Items(*host);
    // Stops the test before items[0] and items[1] are read from a list that is too short.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0], std::make_pair(std::string("ROI"), size_t(4)));
    EXPECT_EQ(items[1], std::make_pair(std::string("TraceLines"), size_t(2)));  // one marker vertex per line
    // only the first line is traced, and none below one line
    size_t raw = 0;
    for (const auto& it : items) raw += it.first == "Lines raw";
    EXPECT_EQ(raw, n == 1 ? 1u : 0u);
    EXPECT_EQ(items.back().first, n == 1 ? "Code" : "Error");
  }
}

TEST_F(BarCodeDecodingTest, ProgressRowsOfModuleCounts) {
  TBarCodeSettings s = Around(2);
  s.Progress = true;
  ASSERT_TRUE(Decode(Code(ZXing::BarcodeFormat::EAN13, "590123412345", 2), s));
  size_t rows = 0;
  // Written as i + 2 < size because size() is unsigned: size() - 2 would wrap round for a log of
  // fewer than two lines.
  for (size_t i = 0; i + 2 < log.size(); ++i) {
    if (log[i] != "Decoding bit pattern") continue;
    ++rows;
    // dark: counts with single blanks between; light: a blank, then each count and a blank
    EXPECT_TRUE(std::regex_match(log[i + 1], std::regex("[1-4]( [1-4])*"))) << log[i + 1];
    EXPECT_TRUE(std::regex_match(log[i + 2], std::regex(" ([1-4] )+"))) << "'" << log[i + 2] << "'";
    // A code starts and ends dark, so it has one dark run more than light ones. For 30 dark and 29
    // light runs the first row has 29 blanks, plus 1 is 30; the second has 29 + 1 = 30.
    EXPECT_EQ(std::count(log[i + 1].begin(), log[i + 1].end(), ' ') + 1,
              std::count(log[i + 2].begin(), log[i + 2].end(), ' '));
  }
  // Without this the test would pass even if no pattern had been logged.
  EXPECT_GE(rows, 1u);
}

}  // namespace
}  // namespace zyl::barcode
