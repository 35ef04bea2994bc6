/*
 * Draws barcodes with a known text, hands them to ReadCodes and compares the format, text,
 * direction and mirroring that come back. DrawCode makes the symbol, Place puts it on a white
 * canvas, Blur and Noise spoil it, and View wraps the finished cv::Mat for the reader. Other cases
 * expect an empty result, for damaged symbols and formats not asked for, or an exception, for
 * impossible image descriptions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/codereader/CodeReader.h"
#include "platform/codereader/CodeDrawing.h"

namespace zyl::codereader {
namespace {

using namespace testcodes;

// Copies no pixels: the result points into m, which must outlive it. The row step comes from the
// matrix, so windows cut out of a larger image are described correctly too.
TCodeImage View(const cv::Mat& m) {
  return {m.data, m.cols, m.rows, static_cast<ptrdiff_t>(m.step), m.channels()};
}

struct TCase {
  ZXing::BarcodeFormat Writer;
  TCodeFormat Format;
  const char* Text;
  const char* Expected;
};

TEST(CodeReader, ReadsEachLinearFormatAtSeveralModuleWidths) {
  // Text is what the writer gets and Expected what the reader must return. The retail codes gain a
  // check digit: for 590123412345 the digits weighted 1 and 3 in turn give 17 + 66 = 83, and 7
  // fills up to 90. Codabar loses its start and stop letters.
  const TCase cases[] = {
      {ZXing::BarcodeFormat::EAN13, cfEAN13, "590123412345", "5901234123457"},
      {ZXing::BarcodeFormat::EAN8, cfEAN8, "9638507", "96385074"},
      {ZXing::BarcodeFormat::UPCA, cfUPCA, "03600029145", "036000291452"},
      {ZXing::BarcodeFormat::Code128, cfCode128, "ZylOstrel-42", "ZylOstrel-42"},
      {ZXing::BarcodeFormat::Code39, cfCode39, "ABC-123", "ABC-123"},
      {ZXing::BarcodeFormat::Code93, cfCode93, "CODE93", "CODE93"},
      {ZXing::BarcodeFormat::ITF, cfITF, "12345678", "12345678"},
      {ZXing::BarcodeFormat::Codabar, cfCodabar, "A123456A", "123456"},
  };
  for (const TCase& c : cases)
    for (int module : {1, 2, 3}) {
      const cv::Mat img = Place(DrawCode(c.Writer, c.Text, module), {640, 200}, {320, 100});
      TReadOptions o;
      // All linear formats compete, so a symbol taken for a related one, such as UPC-A for EAN-13
      // with a leading zero, shows up in the Format check.
      o.Formats = cfLinear;
      const auto r = ReadCodes(View(img), o);
      ASSERT_EQ(r.size(), 1u) << c.Text << " module " << module;
      EXPECT_EQ(r[0].Format, c.Format) << c.Text;
      EXPECT_EQ(r[0].Text, c.Expected) << c.Text;
    }
}

TEST(CodeReader, ReadsTurnedBlurredAndNoisyCodes) {
  const cv::Mat code = DrawCode(ZXing::BarcodeFormat::Code128, "ROT-17", 3, 100);
  for (double deg : {0.0, 90.0, 180.0, 270.0, 5.0, -5.0}) {
    // Noise is added after the blur, since blurring afterwards would smooth it away. Its default
    // seed is fixed, so the images are the same on every run.
    const cv::Mat img = Noise(Blur(Place(code, {520, 520}, {260, 260}, deg), 0.8), 8);
    TReadOptions o;
    o.Formats = cfCode128;
    const auto r = ReadCodes(View(img), o);
    ASSERT_EQ(r.size(), 1u) << deg;
    EXPECT_EQ(r[0].Text, "ROT-17");
    // the reading direction follows the quarter turns
    if (std::fmod(deg, 90.0) != 0) continue;
    // Rows grow downwards, so dy is negated to make counter-clockwise angles positive as in Place.
    // atan2 reports a turn of 270 as about -90; the difference of -360 is brought to 0 by
    // remainder.
    const double dx = r[0].Corners[1].x - r[0].Corners[0].x, dy = r[0].Corners[1].y - r[0].Corners[0].y;
    const double seen = std::atan2(-dy, dx) * 180 / M_PI;
    EXPECT_NEAR(std::remainder(seen - deg, 360.0), 0, 6) << deg;
  }
}

TEST(CodeReader, DamagedOrMissingCodesGiveNothing) {
  cv::Mat img = Place(DrawCode(ZXing::BarcodeFormat::EAN13, "590123412345", 2), {400, 160}, {200, 80});
  TReadOptions o;
  o.Formats = cfEAN13;
  // The intact symbol has to read first, otherwise the empty results below would prove nothing.
  ASSERT_EQ(ReadCodes(View(img), o).size(), 1u);
  // a white band through the middle of the symbol's data
  cv::rectangle(img, cv::Rect(150, 0, 30, 160), cv::Scalar(255), cv::FILLED);
  // The symbol covers columns 105 to 294 at two pixels a module, so the band of 30 columns wipes
  // out 15 modules of the left half.
  EXPECT_TRUE(ReadCodes(View(img), o).empty());
  cv::Mat blank(100, 100, CV_8U, cv::Scalar(128));
  EXPECT_TRUE(ReadCodes(View(blank), o).empty());
  // the formats not asked for are not read
  cv::Mat code39 = Place(DrawCode(ZXing::BarcodeFormat::Code39, "XYZ", 2), {400, 160}, {200, 80});
  EXPECT_TRUE(ReadCodes(View(code39), o).empty());
  // No format selected means that nothing is read, not that everything is tried.
  o.Formats = 0;
  EXPECT_TRUE(ReadCodes(View(code39), o).empty());
}

TEST(CodeReader, QuietZoneViolationIsNotReadAsAnotherCode) {
  // bars drawn right against the symbol's edges: either no code or the right one
  cv::Mat code = DrawCode(ZXing::BarcodeFormat::EAN13, "590123412345", 2, 60, 0);
  cv::Mat img(100, code.cols + 40, CV_8U, cv::Scalar(255));
  code.copyTo(img(cv::Rect(20, 20, code.cols, code.rows)));
  // The bar covers columns 14 to 17 and the symbol starts at 20, which leaves a single white
  // module between them. The next bar does the same on the right.
  cv::rectangle(img, cv::Rect(14, 20, 4, 60), cv::Scalar(0), cv::FILLED);
  cv::rectangle(img, cv::Rect(code.cols + 22, 20, 4, 60), cv::Scalar(0), cv::FILLED);
  TReadOptions o;
  o.Formats = cfLinear;
  // An empty result passes as well; what must not appear is another text.
  for (const auto& r : ReadCodes(View(img), o)) EXPECT_EQ(r.Text, "5901234123457");
}

TEST(CodeReader, SubImageWithItsRowStepAndFullWidth) {
  // the code ends in the last columns of a window cut out of a larger image
  const cv::Mat code = DrawCode(ZXing::BarcodeFormat::Code128, "EDGE", 2, 60, 4);
  // The surroundings are black, so reading beyond the window would bring dark pixels into the
  // quiet zone.
  cv::Mat big(300, 700, CV_8U, cv::Scalar(0));
  const cv::Rect window(101, 50, code.cols, code.rows + 20);
  big(window).setTo(255);
  code.copyTo(big(cv::Rect(window.x, window.y + 10, code.cols, code.rows)));
  const cv::Mat sub = big(window);
  // The test means something only if the rows do not follow each other in memory.
  ASSERT_FALSE(sub.isContinuous());
  TReadOptions o;
  o.Formats = cfCode128;
  const auto r = ReadCodes(View(sub), o);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Text, "EDGE");
  // the same window handed over as if its rows followed each other reads nothing sensible
  TCodeImage wrong = View(sub);
  // Each row now starts too early by the difference of the two steps, which shears the picture.
  // The smaller step keeps the reads within big's buffer.
  wrong.RowStep = sub.cols;
  for (const auto& x : ReadCodes(wrong, o)) EXPECT_EQ(x.Text, "EDGE");
}

TEST(CodeReader, DataMatrixTextMirroringAndColour) {
  TReadOptions o;
  o.Formats = cfDataMatrix;
  // line breaks are kept
  const cv::Mat lines = Place(DrawCode(ZXing::BarcodeFormat::DataMatrix, "Line 1\r\nLine 2", 4, 0, 2), {300, 300}, {150, 150});
  auto r = ReadCodes(View(lines), o);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Text, "Line 1\r\nLine 2");
  // The 0 for the bar height has no effect on a matrix code, whose height comes from its modules.
  const cv::Mat img = Place(DrawCode(ZXing::BarcodeFormat::DataMatrix, "HELLO", 4, 0, 2), {300, 300}, {150, 150}, 30);
  r = ReadCodes(View(img), o);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Text, "HELLO");
  EXPECT_FALSE(r[0].Mirrored);
  cv::Mat mirrored;
  // Flip code 1 swaps left and right, a change that no rotation can undo, so the reader has to
  // report it in Mirrored.
  cv::flip(img, mirrored, 1);
  r = ReadCodes(View(mirrored), o);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Text, "HELLO");
  EXPECT_TRUE(r[0].Mirrored);
  cv::Mat rgb;
  cv::cvtColor(img, rgb, cv::COLOR_GRAY2RGB);
  r = ReadCodes(View(rgb), o);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Text, "HELLO");
}

TEST(CodeReader, RefusesImagesThatDescribeNoPixels) {
  // In turn: no pixel pointer, a row step of 1 for rows of 2 bytes, two channels with a step that
  // holds just one, and a width of 0.
  uint8_t px[4] = {};
  TReadOptions o;
  EXPECT_THROW(ReadCodes({nullptr, 2, 2, 2, 1}, o), ECodeReaderError);
  EXPECT_THROW(ReadCodes({px, 2, 2, 1, 1}, o), ECodeReaderError);
  EXPECT_THROW(ReadCodes({px, 2, 2, 2, 2}, o), ECodeReaderError);
  EXPECT_THROW(ReadCodes({px, 0, 2, 2, 1}, o), ECodeReaderError);
}

}  // namespace
}  // namespace zyl::codereader
